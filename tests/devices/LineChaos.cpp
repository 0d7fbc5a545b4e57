/*
 * Damages the traffic between a device and the program on a TPty, with faults drawn from a seed or
 * armed by a test, and keeps a journal of it. Begin starts a round. DeviceWrite then applies the
 * faults to each device reply and passes it on through Enqueue, Drain and PutOnLine, while
 * ProgramBytes handles the other direction and returns what the device gets. After a line end
 * m_lineDown drops new bytes both ways until LineBack or the next Begin. The journal functions
 * find the entries around a byte, a time or the first fault.
 */
#include "tests/devices/LineChaos.h"
#include <algorithm>
#include <QStringList>

const char *FaultName(TChaosKind kind)
{
    switch (kind) {
    case TChaosKind::Cut: return "cut";
    case TChaosKind::Lose: return "lose";
    case TChaosKind::Flip: return "flip";
    case TChaosKind::Insert: return "insert";
    case TChaosKind::Twice: return "twice";
    case TChaosKind::Late: return "late";
    case TChaosKind::Silence: return "silence";
    case TChaosKind::LineEnd: return "line-end";
    case TChaosKind::Noise: return "noise";
    case TChaosKind::ReqLose: return "req-lose";
    case TChaosKind::ReqFlip: return "req-flip";
    case TChaosKind::ReqDrop: return "req-drop";
    }
    return "?";
}

// This is the SplitMix64 step: the same pair gives the same value each time, and different n give
// separate streams for one round seed. The n + 1 keeps seed 0 with n 0 from starting at zero,
// which the mixing would leave at zero.
uint64_t ChaosMix(uint64_t seed, uint64_t n)
{
    uint64_t z = seed + 0x9e3779b97f4a7c15ULL * (n + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

namespace {

QString Dump(const QByteArray &b)
{
    constexpr int Max = 96;
    QString hex, text;
    for (int i = 0; i < b.size() && i < Max; ++i) {
        const auto c = static_cast<quint8>(b[i]);
        hex += QString::asprintf("%02x ", c);
        text += (c >= 0x20 && c < 0x7f) ? QChar(c) : QChar('.');
    }
    if (b.size() > Max) hex += QStringLiteral("...(+%1) ").arg(b.size() - Max);
    return QStringLiteral("%1| %2").arg(hex, text);
}

} // namespace

QString TChaosRates::Text() const
{
    QStringList s;
    auto add = [&](const char *name, double v) {
        if (v > 0) s << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(v, 0, 'g', 3);
    };
    add("cut", cut);
    add("lose", lose);
    add("flip", flip);
    add("insert", insert);
    add("twice", twice);
    if (twice > 0) s << QStringLiteral("twiceGap=0..%1ms").arg(twiceGapMaxMs);
    add("late", late);
    if (late > 0) s << QStringLiteral("lateMs=%1..%2").arg(lateMinMs).arg(lateMaxMs);
    add("silence", silence);
    add("lineEnd", lineEnd);
    add("noisePerSec", noisePerSec);
    add("reqLose", reqLose);
    add("reqFlip", reqFlip);
    add("reqDrop", reqDrop);
    return s.isEmpty() ? QStringLiteral("none") : s.join(' ');
}

// Chooses one to three of the kinds and a rate for each between 0.05 and maxRate; a maxRate below
// 0.05 still gives 0.05. Kinds not chosen keep their default rates, and an empty list leaves them
// all so.
TChaosRates TChaosRates::Pick(uint64_t seed, const QList<TChaosKind> &kinds, double maxRate, int lateMaxMs)
{
    TChaosRates r;
    if (kinds.isEmpty()) return r;
    std::mt19937_64 rng(ChaosMix(seed, 0x7a7e));
    QList<TChaosKind> k = kinds;
    std::shuffle(k.begin(), k.end(), rng);
    const int n = std::uniform_int_distribution<int>(1, std::min<int>(3, k.size()))(rng);
    for (int i = 0; i < n; ++i) {
        const double rate = 0.05 + std::uniform_real_distribution<double>(0, 1)(rng) * std::max(0.0, maxRate - 0.05);
        switch (k[i]) {
        case TChaosKind::Cut: r.cut = rate; break;
        case TChaosKind::Lose: r.lose = rate; break;
        case TChaosKind::Flip: r.flip = rate; break;
        case TChaosKind::Insert: r.insert = rate; break;
        case TChaosKind::Twice:
            r.twice = rate;
            r.twiceGapMaxMs = (rng() & 1) ? 0 : std::uniform_int_distribution<int>(1, 500)(rng);
            break;
        case TChaosKind::Late:
            r.late = rate;
            r.lateMinMs = 0;
            // The bounds stay in order for small limits: lateMaxMs 200 draws from 50 to 200,
            // lateMaxMs 30 gives 30.
            r.lateMaxMs = std::uniform_int_distribution<int>(std::min(50, lateMaxMs), std::max(0, lateMaxMs))(rng);
            break;
        case TChaosKind::Silence: r.silence = rate; break;
        case TChaosKind::LineEnd: r.lineEnd = rate; break;
        // A number per second, not a chance per reply: 0.1 becomes 2 a second.
        case TChaosKind::Noise: r.noisePerSec = rate * 20; break;
        // ReqLose and ReqFlip are tried on each byte the program sends, not once a reply, so the
        // rate is lowered: 0.1 becomes 0.02.
        case TChaosKind::ReqLose: r.reqLose = rate / 5; break;
        case TChaosKind::ReqFlip: r.reqFlip = rate / 5; break;
        case TChaosKind::ReqDrop: r.reqDrop = rate / 5; break;
        }
    }
    return r;
}

TLineChaos::TLineChaos(TPty &pty, bool attach) : m_pty(pty)
{
    m_clock.start();
    m_drain.setSingleShot(true);
    m_drain.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_drain, &QTimer::timeout, [this] { Drain(); });
    m_noise.setSingleShot(true);
    QObject::connect(&m_noise, &QTimer::timeout, [this] { NoiseNow(); });
    Attach(attach);
}

TLineChaos::~TLineChaos()
{
    Attach(false);
}

// Takes the filter off only if it is still this object, so another one set in between stays.
void TLineChaos::Attach(bool on)
{
    if (on) m_pty.SetFilter(this);
    else if (m_pty.Filter() == this) m_pty.SetFilter(nullptr);
}

// Faults have to be armed after this call, which clears both lists and restarts the reply and byte
// counts at 0. The queue is emptied first also because its due times belong to the clock restarted
// here.
void TLineChaos::Begin(uint64_t seed, const TChaosRates &rates)
{
    // Replies still waiting belong to the round before: out now, before its journal goes.
    while (!m_queue.empty()) {
        const TOut o = m_queue.front();
        // Taken off the queue first, because PutOnLine may call OnLineEnd and a handler may add to
        // the queue.
        m_queue.erase(m_queue.begin());
        PutOnLine(o);
    }
    m_drain.stop();
    m_seed = seed;
    m_rates = rates;
    m_quiet = false;
    // With a generator for each use, noise, which depends on timing, does not shift the draws for
    // replies or requests.
    m_rngReply.seed(ChaosMix(seed, 1));
    m_rngReq.seed(ChaosMix(seed, 2));
    m_rngChunk.seed(ChaosMix(seed, 3));
    m_rngNoise.seed(ChaosMix(seed, 4));
    m_clock.restart();
    m_lineDown = false;
    m_replies = 0;
    m_progIndex = 0;
    m_armed.clear();
    m_armedReq.clear();
    m_lastDueMs = 0;
    // Far enough back that the 30 ms idle rule in NoiseNow holds from the start.
    m_lastLineMs = -1000;
    m_lineBytes.clear();
    m_deviceGot.clear();
    m_journal.clear();
    Log('F', 0, {}, QStringLiteral("round seed=%1 rates: %2").arg(seed).arg(rates.Text()));
    ScheduleNoise();
}

// Ends the drawn faults and forgets the armed ones. Replies already queued still go out, a line
// that is down stays down, and faults armed after this call still act.
void TLineChaos::Quiet()
{
    m_quiet = true;
    m_armed.clear();
    m_armedReq.clear();
    m_noise.stop();
}

// Replies count from 0 since Begin, and a negative number means the next one: after three replies,
// -1 stands for 3. A number already passed never matches.
void TLineChaos::Arm(int reply, const TChaosFault &fault)
{
    m_armed.append(qMakePair(reply < 0 ? m_replies : reply, fault));
}

// fault.at is the index of a program byte counted from Begin, lost bytes included.
void TLineChaos::ArmRequest(const TChaosFault &fault)
{
    m_armedReq.append(fault);
}

void TLineChaos::InjectLineEnd()
{
    Fault({TChaosKind::LineEnd}, QStringLiteral("line-end now"));
    // Set before Enqueue, which may call OnLineEnd at once; a LineBack from that handler must not
    // be undone.
    m_lineDown = true;
    Enqueue(m_lineEndText, 0, true);
}

void TLineChaos::LineBack()
{
    m_lineDown = false;
    Log('F', m_lineBytes.size(), {}, QStringLiteral("line back"));
}

// The meaning of index depends on dir: the reply number for 'D', the position of the first byte in
// its own stream for 'P', '<' and '>', and a position in the line's bytes for 'F'.
void TLineChaos::Log(char dir, qint64 index, const QByteArray &bytes, const QString &text)
{
    m_journal.push_back({NowUs(), dir, index, bytes, text});
}

// With 500 bytes on the line, a fault at byte 20 of a reply is logged at 520.
void TLineChaos::Fault(const TChaosFault &f, const QString &what)
{
    Log('F', m_lineBytes.size() + f.at, {}, QStringLiteral("FAULT %1 %2").arg(QLatin1String(FaultName(f.kind)), what));
}

QByteArray TLineChaos::Piece(std::mt19937_64 &rng)
{
    static const QByteArray texts[] = {"NO CARRIER", "OK\r\n"};
    const int fixed = 4;
    // Without specials the picks run from 0 to 5: four single bytes, then a part of one of the two
    // texts. Starting at 3 in "NO CARRIER", the part is 1 to 7 bytes long.
    const int pick = Range(rng, 0, fixed + static_cast<int>(m_specials.size()) + 1);
    if (pick < fixed) return QByteArray(1, "\0\r\n$"[pick]);
    if (pick < fixed + m_specials.size()) return m_specials[pick - fixed];
    const QByteArray &t = texts[pick - fixed - m_specials.size()];
    const int from = Range(rng, 0, static_cast<int>(t.size()) - 1);
    const int len = Range(rng, 1, static_cast<int>(t.size()) - from);
    return t.mid(from, len);
}

// Silence comes first because DeviceWrite stops at it. Positions are drawn for the undamaged size;
// DeviceWrite clamps them to what the earlier faults have left.
QList<TChaosFault> TLineChaos::DrawReply(int size)
{
    QList<TChaosFault> out;
    if (size <= 0) return out;
    auto &g = m_rngReply;
    const TChaosRates &r = m_rates;
    // One draw per kind and reply, in this order, whatever the outcome.
    const double u[8] = {U(g), U(g), U(g), U(g), U(g), U(g), U(g), U(g)};
    if (u[0] < r.silence) out.append(TChaosFault {TChaosKind::Silence});
    if (u[1] < r.flip) out.append(TChaosFault {TChaosKind::Flip, Range(g, 0, size - 1), 0, static_cast<quint8>(Range(g, 1, 255))});
    if (u[2] < r.lose) out.append(TChaosFault {TChaosKind::Lose, Range(g, 0, size - 1)});
    if (u[3] < r.insert) out.append(TChaosFault {TChaosKind::Insert, Range(g, 0, size), 0, 0, Piece(g)});
    if (u[4] < r.cut) out.append(TChaosFault {TChaosKind::Cut, Range(g, 0, size - 1)});
    if (u[5] < r.lineEnd) out.append(TChaosFault {TChaosKind::LineEnd, Range(g, 0, size)});
    if (u[6] < r.twice) out.append(TChaosFault {TChaosKind::Twice, 0, Range(g, 0, r.twiceGapMaxMs)});
    if (u[7] < r.late) out.append(TChaosFault {TChaosKind::Late, 0, Range(g, r.lateMinMs, r.lateMaxMs)});
    return out;
}

void TLineChaos::DeviceWrite(const QByteArray &bytes)
{
    // The number is used up even when the line is down, so armed numbers count every reply the
    // device writes.
    const int reply = m_replies++;
    Log('D', reply, bytes);
    if (m_lineDown) {
        Log('F', m_lineBytes.size(), {}, QStringLiteral("reply %1 dropped: the line is down").arg(reply));
        return;
    }
    QList<TChaosFault> faults;
    bool armed = false;
    for (qsizetype i = 0; i < m_armed.size();) {
        if (m_armed[i].first == reply) {
            faults.append(m_armed[i].second);
            m_armed.removeAt(i);
            armed = true;
        } else {
            ++i;
        }
    }
    // Armed faults replace the drawn ones for this reply, and they act after Quiet too.
    if (!armed && !m_quiet) faults = DrawReply(static_cast<int>(bytes.size()));

    QByteArray b = bytes;
    int delay = 0;
    int twiceGap = -1;
    bool lineEnd = false;
    for (TChaosFault f : faults) {
        // A position equal to the size is the end of the reply, which suits Insert and Cut; Flip
        // and Lose then do nothing.
        const int at = std::clamp(f.at, 0, static_cast<int>(b.size()));
        switch (f.kind) {
        case TChaosKind::Silence:
            Fault(f, QStringLiteral("reply %1 (%2 bytes) never sent").arg(reply).arg(bytes.size()));
            return;
        case TChaosKind::Flip:
            if (at < b.size()) {
                if (!f.mask) f.mask = static_cast<quint8>(Range(m_rngReply, 1, 255));
                const auto was = static_cast<quint8>(b[at]);
                b[at] = static_cast<char>(was ^ f.mask);
                Fault(f, QStringLiteral("reply %1 byte %2: %3 ^ %4 = %5").arg(reply).arg(at)
                             .arg(was, 2, 16, QChar('0')).arg(f.mask, 2, 16, QChar('0'))
                             .arg(static_cast<quint8>(b[at]), 2, 16, QChar('0')));
            }
            break;
        case TChaosKind::Lose:
            if (at < b.size()) {
                Fault(f, QStringLiteral("reply %1 byte %2 (%3) lost").arg(reply).arg(at)
                             .arg(static_cast<quint8>(b[at]), 2, 16, QChar('0')));
                b.remove(at, 1);
            }
            break;
        case TChaosKind::Insert: {
            if (f.bytes.isEmpty()) f.bytes = Piece(m_rngReply);
            b.insert(at, f.bytes);
            Fault(f, QStringLiteral("reply %1 at %2: %3").arg(reply).arg(at).arg(Dump(f.bytes)));
            break;
        }
        case TChaosKind::Cut:
            Fault(f, QStringLiteral("reply %1 cut after %2 of %3 bytes").arg(reply).arg(at).arg(b.size()));
            b.truncate(at);
            break;
        case TChaosKind::LineEnd:
            Fault(f, QStringLiteral("reply %1 cut after %2 of %3 bytes, then the line's end").arg(reply).arg(at).arg(b.size()));
            b.truncate(at);
            lineEnd = true;
            break;
        case TChaosKind::Twice:
            twiceGap = std::max(0, f.ms);
            Fault(f, QStringLiteral("reply %1 again %2 ms after").arg(reply).arg(twiceGap));
            break;
        case TChaosKind::Late:
            delay += std::max(0, f.ms);
            Fault(f, QStringLiteral("reply %1 %2 ms late").arg(reply).arg(f.ms));
            break;
        default: break; // program-side and noise kinds are not a reply's
        }
    }
    if (lineEnd) {
        m_lineDown = true;
        if (!b.isEmpty()) Enqueue(b, delay);
        // The delay is spent once, on the remaining bytes if there are any, else on the end text,
        // which Enqueue keeps behind them. A Twice on the same reply is not carried out.
        Enqueue(m_lineEndText, b.isEmpty() ? delay : 0, true);
        return;
    }
    Enqueue(b, delay);
    if (twiceGap >= 0) Enqueue(b, twiceGap, false, true);
}

// Nothing overtakes, as due is never earlier than that of the item before. With now at 100 and a
// first copy due at 300, a gap of 50 gives 350 with afterLast, but only 300 without it.
void TLineChaos::Enqueue(const QByteArray &bytes, int delayMs, bool lineEnd, bool afterLast)
{
    const qint64 now = m_clock.elapsed();
    const qint64 base = afterLast ? std::max(now, m_lastDueMs) : now;
    const qint64 due = std::max(base + delayMs, m_lastDueMs);
    m_lastDueMs = due;
    if (m_queue.empty() && due <= now) {
        PutOnLine({due, bytes, lineEnd});
        return;
    }
    m_queue.push_back({due, bytes, lineEnd});
    if (!m_drain.isActive()) Drain();
}

void TLineChaos::Drain()
{
    while (!m_queue.empty() && m_queue.front().dueMs <= m_clock.elapsed()) {
        const TOut o = m_queue.front();
        m_queue.erase(m_queue.begin());
        PutOnLine(o);
    }
    if (!m_queue.empty()) m_drain.start(static_cast<int>(std::max<qint64>(0, m_queue.front().dueMs - m_clock.elapsed())));
}

void TLineChaos::PutOnLine(const TOut &out)
{
    if (!out.bytes.isEmpty()) {
        // Logged before the append, so that the index is the position of the first byte.
        Log('>', m_lineBytes.size(), out.bytes);
        m_lineBytes += out.bytes;
        m_pty.WriteRaw(out.bytes);
    }
    m_lastLineMs = m_clock.elapsed();
    if (out.lineEnd && OnLineEnd) OnLineEnd();
}

void TLineChaos::ScheduleNoise()
{
    if (m_quiet || m_rates.noisePerSec <= 0) return;
    // The gaps average 1 / rate, so 2 a second means 500 ms, and are held between 5 ms and one
    // minute.
    const double s = std::exponential_distribution<double>(m_rates.noisePerSec)(m_rngNoise);
    m_noise.start(std::clamp(static_cast<int>(s * 1000), 5, 60000));
}

void TLineChaos::NoiseNow()
{
    QByteArray b;
    // The bytes are drawn before the idle check, so a call that sends nothing uses the same draws
    // as one that does and the later noise keeps its content.
    if (Range(m_rngNoise, 0, 2) == 0) {
        const int n = Range(m_rngNoise, 1, 4);
        for (int i = 0; i < n; ++i) b += static_cast<char>(Range(m_rngNoise, 0, 255));
    } else {
        b = Piece(m_rngNoise);
    }
    // Idle: nothing queued and nothing on the line for a while.
    if (!m_quiet && !m_lineDown && m_queue.empty() && m_clock.elapsed() - m_lastLineMs >= 30) {
        Fault({TChaosKind::Noise}, QStringLiteral("between replies: %1").arg(Dump(b)));
        PutOnLine({m_clock.elapsed(), b});
    }
    ScheduleNoise();
}

QByteArray TLineChaos::ProgramBytes(const QByteArray &bytes)
{
    const qint64 first = m_progIndex;
    m_progIndex += bytes.size();
    Log('P', first, bytes);
    if (m_lineDown) {
        Log('F', m_lineBytes.size(), {}, QStringLiteral("program bytes %1..%2 dropped: the line is down").arg(first).arg(m_progIndex - 1));
        return {};
    }
    auto here = [&](const TChaosFault &f) { return f.at >= first && f.at < m_progIndex; };
    bool drop = false;
    for (const TChaosFault &f : std::as_const(m_armedReq))
        if (f.kind == TChaosKind::ReqDrop && here(f)) drop = true;
    if (!m_quiet && U(m_rngChunk) < m_rates.reqDrop) drop = true;
    if (drop) {
        Log('F', m_lineBytes.size(), {}, QStringLiteral("FAULT req-drop program bytes %1..%2 lost").arg(first).arg(m_progIndex - 1));
        // These positions will not come again, so armed faults of the other kinds in this range go
        // too.
        m_armedReq.removeIf(here);
        return {};
    }
    QByteArray out;
    for (int i = 0; i < bytes.size(); ++i) {
        const qint64 idx = first + i;
        bool lose = false;
        quint8 mask = 0;
        if (!m_quiet) {
            // Drawn for each byte, hit or not, so that one loss does not shift the draws for the
            // bytes after it.
            const double u1 = U(m_rngReq), u2 = U(m_rngReq);
            const auto m = static_cast<quint8>(Range(m_rngReq, 1, 255));
            lose = u1 < m_rates.reqLose;
            if (u2 < m_rates.reqFlip) mask = m;
        }
        for (const TChaosFault &f : std::as_const(m_armedReq)) {
            if (f.at != idx) continue;
            if (f.kind == TChaosKind::ReqLose) lose = true;
            if (f.kind == TChaosKind::ReqFlip) mask = f.mask ? f.mask : 0x01;
        }
        const auto c = static_cast<quint8>(bytes[i]);
        if (lose) {
            Log('F', m_lineBytes.size(), {}, QStringLiteral("FAULT req-lose program byte %1 (%2) lost").arg(idx).arg(c, 2, 16, QChar('0')));
            continue;
        }
        if (mask) {
            Log('F', m_lineBytes.size(), {}, QStringLiteral("FAULT req-flip program byte %1: %2 ^ %3 = %4").arg(idx)
                                                 .arg(c, 2, 16, QChar('0')).arg(mask, 2, 16, QChar('0'))
                                                 .arg(static_cast<quint8>(c ^ mask), 2, 16, QChar('0')));
        }
        out += static_cast<char>(c ^ mask);
    }
    m_armedReq.removeIf(here);
    if (!out.isEmpty()) {
        // This position falls behind the one under 'P' with each loss: after one lost byte,
        // program byte 10 is device byte 9.
        Log('<', m_deviceGot.size(), out);
        m_deviceGot += out;
    }
    return out;
}

// The round entry, the "line back" entry and drops on a line that is down also have dir 'F', but
// lack the "FAULT" prefix and are left out.
QStringList TLineChaos::Faults() const
{
    QStringList s;
    for (const TEntry &e : m_journal)
        if (e.dir == 'F' && e.text.startsWith(QLatin1String("FAULT"))) s << e.text;
    return s;
}

// Entry 5 with 2 lines shows entries 3 to 7 and marks 5. Both ends are clamped, so an empty
// journal gives an empty string, even for entry -1.
QString TLineChaos::Around(int entry, int lines) const
{
    QString s;
    const int n = static_cast<int>(m_journal.size());
    const int from = std::max(0, entry - lines), to = std::min(n, entry + lines + 1);
    for (int i = from; i < to; ++i) {
        const TEntry &e = m_journal[i];
        QString what;
        switch (e.dir) {
        // Dump goes in last, as its text may hold a "%1" that a later arg would replace.
        case 'D': what = QStringLiteral("dev   reply %1: %2").arg(e.index).arg(Dump(e.bytes)); break;
        case '>': what = QStringLiteral("line  @%1: %2").arg(e.index).arg(Dump(e.bytes)); break;
        case 'P': what = QStringLiteral("prog  @%1: %2").arg(e.index).arg(Dump(e.bytes)); break;
        case '<': what = QStringLiteral("got   @%1: %2").arg(e.index).arg(Dump(e.bytes)); break;
        default: what = QStringLiteral("----  ") + e.text; break;
        }
        s += QStringLiteral("%1%2 us  %3\n").arg(i == entry ? QStringLiteral("=> ") : QStringLiteral("   "))
                 .arg(e.us, 10).arg(what);
    }
    return s;
}

QString TLineChaos::Journal() const
{
    return Around(0, static_cast<int>(m_journal.size()));
}

// With line entries at 0 (9 bytes) and 9 (266 bytes), byte 20 finds the second. A position past
// the end finds the last one; without line entries the start of the journal is shown.
QString TLineChaos::JournalAroundByte(qint64 lineByte, int lines) const
{
    int best = -1;
    for (int i = 0; i < static_cast<int>(m_journal.size()); ++i) {
        const TEntry &e = m_journal[i];
        if (e.dir != '>') continue;
        if (e.index <= lineByte) best = i;
        if (lineByte < e.index + e.bytes.size()) break;
    }
    return best < 0 ? Around(0, lines) : Around(best, lines);
}

// Finds the last entry at or before us, relying on time order, which holds because Log only
// appends. A time before the first entry shows the first.
QString TLineChaos::JournalAroundUs(qint64 us, int lines) const
{
    int i = 0;
    while (i + 1 < static_cast<int>(m_journal.size()) && m_journal[i + 1].us <= us) ++i;
    return Around(i, lines);
}

QString TLineChaos::JournalAroundFirstFault(int lines) const
{
    for (int i = 0; i < static_cast<int>(m_journal.size()); ++i)
        if (m_journal[i].dir == 'F' && m_journal[i].text.startsWith(QLatin1String("FAULT"))) return Around(i, lines);
    // Without a fault the end of the journal is shown.
    return Around(static_cast<int>(m_journal.size()) - 1, lines);
}

// Gives -1 without a fault. A request fault has no byte of its own on the line, so its value is
// the number of line bytes sent by then.
qint64 TLineChaos::FirstFaultByte() const
{
    for (const TEntry &e : m_journal)
        if (e.dir == 'F' && e.text.startsWith(QLatin1String("FAULT"))) return e.index;
    return -1;
}

qint64 TLineChaos::FirstFaultUs() const
{
    for (const TEntry &e : m_journal)
        if (e.dir == 'F' && e.text.startsWith(QLatin1String("FAULT"))) return e.us;
    return -1;
}
