/*
 * Simulates the module from received bytes to timed answers. Input cuts frames out of the stream
 * and checks them, Request records each one and builds the answer, and Answer applies the frame
 * faults and either writes at once or queues bytes in m_out. Transmit empties that queue by due
 * time, driven by m_txTimer. All times are microseconds on m_clock, and m_lineFreeUs keeps queued
 * answers in order.
 */
#include "tests/devices/CmxModule.h"
#include <algorithm>
#include <QPointer>
#include <QTimer>

TCmxModule::TCmxModule(TPty &pty) : m_pty(pty)
{
    m_pty.OnData = [this](const QByteArray &b) { Input(b); };
    m_clock.start();
    m_txTimer.setSingleShot(true);
    m_txTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_txTimer, &QTimer::timeout, this, [this] { Transmit(); });
    m_trickle.setTimerType(Qt::PreciseTimer);
    connect(&m_trickle, &QTimer::timeout, this, [this] { m_pty.Write(QByteArrayLiteral("#")); });
}

void TCmxModule::Trickle(int everyMs)
{
    if (everyMs > 0) m_trickle.start(everyMs);
    else m_trickle.stop();
}

// Image, the fault settings, the counters and the recorded requests stay. With m_lastAnswerEndUs
// at -1 the next request adds no gap.
void TCmxModule::Replace()
{
    m_loggedIn = false;
    m_in.clear();
    m_held.clear();
    m_out.clear();
    m_txTimer.stop();
    m_lineFreeUs = 0;
    m_lastAnswerEndUs = -1;
}

QByteArray TCmxModule::Frame(const QByteArray &payload, bool lower)
{
    QByteArray digits = payload.toHex().toUpper();
    // The sum runs over the ASCII digits, not the payload bytes: payload 00 gives "00", 0x30 +
    // 0x30 = 96, 255 - 96 = 159, so the frame is "$009F" and CR LF.
    int sum = 0;
    for (char c : digits) sum += std::uint8_t(c);
    QByteArray check = QByteArray::number(255 - (sum & 0xFF), 16).rightJustified(2, '0').toUpper();
    if (lower) {
        // Lower-case digits: the checksum is over the characters as sent.
        digits = digits.toLower();
        sum = 0;
        for (char c : digits) sum += std::uint8_t(c);
        check = QByteArray::number(255 - (sum & 0xFF), 16).rightJustified(2, '0');
    }
    return '$' + digits + check + "\r\n";
}

void TCmxModule::Input(const QByteArray &bytes)
{
    const qint64 now = NowUs();
    CharsIn += bytes.size();
    // Only a "$" ends the gap, so noise before a request does not. The reset to -1 gives at most
    // one gap per answer.
    if (m_lastAnswerEndUs >= 0 && bytes.contains('$')) {
        Gaps << now - m_lastAnswerEndUs;
        m_lastAnswerEndUs = -1;
    }
    if (m_in.isEmpty()) m_inStartUs = now;
    m_in += bytes;
    for (;;) {
        const int s = int(m_in.indexOf('$'));
        if (s < 0) {
            m_in.clear();
            return;
        }
        const int e = int(m_in.indexOf("\r\n", s));
        if (e < 0) {
            m_in = m_in.mid(s);
            return;
        }
        const QByteArray f = m_in.mid(s + 1, e - s - 1);
        m_in = m_in.mid(e + 2);
        // Paced: heard when its last byte would have come over the line.
        const qint64 startUs = m_inStartUs;
        // e + 2 counts everything up to and including CR LF, also garbage before the "$". A login
        // with a six-character code has 19 characters; at 4800 baud each takes 2083 us, so it is
        // heard 39577 us after its first byte.
        const qint64 heardUs = Pace ? std::max(now, m_inStartUs + (e + 2) * CharUs()) : now;
        // A further frame in the same buffer can only begin where this one ended.
        m_inStartUs = heardUs;
        // A frame needs at least one payload byte and the checksum, two digits each.
        if (f.size() < 4 || f.size() % 2) continue;
        int sum = 0;
        for (int i = 0; i < f.size() - 2; ++i) sum += std::uint8_t(f[i]);
        if (((sum & 0xFF) + f.right(2).toInt(nullptr, 16)) != 255) continue;
        Request(QByteArray::fromHex(f.left(f.size() - 2)), heardUs);
        // Request appends its record before any return, so last() is this one. BeforeAnswer still
        // sees AtUs as 0.
        Requests.last().AtUs = startUs;
    }
}

void TCmxModule::Request(const QByteArray &p, qint64 heardUs)
{
    const std::uint8_t code = std::uint8_t(p[0]);
    // The high byte comes first: 01 20 is address 288.
    const int addr = (code == 3 || code == 4) && p.size() >= 3 ? (std::uint8_t(p[1]) << 8 | std::uint8_t(p[2])) : -1;
    const int lineBaud = m_pty.SlaveBaud();
    // A request at another speed reaches the module as garbage.
    const bool heard = lineBaud == Baud && !Silent;
    Requests << TRequest{code, addr, lineBaud, false, p, 0};
    if (!heard) return;
    // Runs before the fault counters are looked at, so a fault armed here already hits this
    // request.
    if (BeforeAnswer) BeforeAnswer(Requests.last());
    if (DropCount > 0) {
        --DropCount;
        return;
    }
    QByteArray a;
    switch (code) {
    case 0x00:
        a = QByteArray(1, char(0x80)) + (Identification.size() == 49 ? Identification : Version.left(4));
        break;
    case 0x01:
        // A wrong code also ends a login that was in force.
        m_loggedIn = p.mid(1) == AccessCode;
        if (m_loggedIn) ++LoginsAccepted;
        a = QByteArray(1, char(m_loggedIn ? 0x81 : 0x82));
        break;
    case 0x03:
        // The last address that fits a block is 1008. Refused requests get no answer and keep
        // Answered false.
        if (!m_loggedIn || addr < 0 || addr + 16 > 1024) return;
        a = QByteArray(1, char(0x83)) + QByteArray(reinterpret_cast<const char *>(Image.data() + addr), 16);
        break;
    case 0x04:
        if (!m_loggedIn || addr < 0 || addr + 16 > 1024 || p.size() != 19) return;
        for (int i = 0; i < 16; ++i) Image[std::size_t(addr + i)] = std::uint8_t(p[3 + i]);
        ++BlocksWritten;
        a = QByteArray(1, char(0x84));
        break;
    case 0x05:
        if (!m_loggedIn) return;
        a = QByteArray(1, char(0x85)) + char(Inputs) + char(Outputs) + char(Flags);
        break;
    case 0x0D: {
        if (!m_loggedIn) return;
        a = QByteArray(29, '\0');
        a[0] = char(0x8D);
        a[20] = char(0x37);  // level 7, value 3
        break;
    }
    default:
        return;
    }
    Requests.last().Answered = true;
    // This cut answer goes straight to the line: it passes neither the queue nor OnAnswerSent,
    // though the request counts as answered.
    if (FaultCode == code) {
        if (CutChars > 0) m_pty.Write(Frame(a).left(CutChars));
        return;
    }
    // The code faults add up in this order: unknown, then short, then late, each using up one of
    // its own count.
    if (UnknownCount > 0) {
        --UnknownCount;
        a = QByteArray(1, char(0x99));
    }
    if (ShortCount > 0) {
        --ShortCount;
        a = a.left(1);
    }
    if (LateCount > 0) {
        --LateCount;
        Answer(a, heardUs + qint64(LateMs) * 1000);
        return;
    }
    Answer(a, heardUs);
}

void TCmxModule::Answer(QByteArray payload, qint64 startUs)
{
    bool lower = false;
    if (LowerCaseCount > 0) {
        --LowerCaseCount;
        lower = true;
    }
    QByteArray f = Frame(payload, lower);
    if (BadChecksumCount > 0) {
        --BadChecksumCount;
        // The third character from the end is the last checksum digit, just before CR LF: "$009F"
        // becomes "$0090".
        f[f.size() - 3] = f[f.size() - 3] == '0' ? '1' : '0';
    }
    if (InsertCount > 0) {
        --InsertCount;
        f.insert(std::clamp<int>(InsertAt, 0, int(f.size())), InsertBytes);
    }
    if (TwiceCount > 0) {
        --TwiceCount;
        // Copied before noise and held frames are put in front, so the repeat carries neither. It
        // bypasses the queue and is not added to CharsOut.
        const QByteArray again = f;
        QPointer<TCmxModule> self(this);
        QTimer::singleShot(TwiceGapMs, this, [self, again] {
            if (self) self->m_pty.Write(again);
        });
    }
    if (NoiseCount > 0) {
        --NoiseCount;
        f.prepend("\x13\x7f~#");
    }
    if (JoinCount > 0) {
        --JoinCount;
        // Several held frames pile up here until an answer is sent; OnAnswerSent then reports only
        // that answer's payload.
        m_held += f;
        return;
    }
    f.prepend(m_held);
    m_held.clear();
    CharsOut += f.size();
    if (Pace) {
        // Each byte leaves at the line speed, after what the module is still sending.
        qint64 due = std::max(startUs, m_lineFreeUs);
        for (int i = 0; i < f.size(); ++i) {
            due += CharUs();
            // Only the last byte carries the payload, which tells Transmit when the answer is
            // complete.
            m_out.push_back(TOut{f[i], due, i == f.size() - 1, i == f.size() - 1 ? payload : QByteArray()});
        }
        m_lineFreeUs = due;
        if (!m_txTimer.isActive()) Transmit();
        return;
    }
    // Without pacing all bytes of the answer share one due time, so they leave together. Anything
    // already queued forces this path, or a prompt answer would overtake a late one.
    if (!m_out.empty() || startUs > NowUs()) {
        // Late, or behind a late one: the module answers in the order of the requests.
        const qint64 due = std::max(startUs, m_lineFreeUs);
        for (int i = 0; i < f.size(); ++i)
            m_out.push_back(TOut{f[i], due, i == f.size() - 1, i == f.size() - 1 ? payload : QByteArray()});
        m_lineFreeUs = due;
        if (!m_txTimer.isActive()) Transmit();
        return;
    }
    if (SplitCount > 0) {
        --SplitCount;
        m_pty.WriteChunks({f.left(f.size() / 2), f.mid(f.size() / 2)}, SplitMs);
        QPointer<TCmxModule> self(this);
        // The answer counts as ended only when its second half is due.
        QTimer::singleShot(SplitMs, this, [self, payload] {
            if (!self) return;
            self->m_lastAnswerEndUs = self->NowUs();
            if (self->OnAnswerSent) self->OnAnswerSent(payload);
        });
        return;
    }
    m_pty.Write(f);
    m_lastAnswerEndUs = NowUs();
    if (OnAnswerSent) OnAnswerSent(payload);
}

void TCmxModule::Transmit()
{
    for (;;) {
        if (m_out.empty()) return;
        const qint64 now = NowUs();
        const TOut &next = m_out.front();
        if (next.DueUs > now) {
            const qint64 wait = next.DueUs - now;
            // The last byte of an answer leaves on time: the last part of a millisecond is waited out here.
            if (next.Last && wait < 1500) {
                while (NowUs() < next.DueUs) {
                }
                continue;
            }
            // Rounding down wakes the timer early rather than late: 2600 us becomes 2 ms, and the
            // loop then looks at the rest again.
            m_txTimer.start(int(std::max<qint64>(1, wait / 1000)));
            return;
        }
        QByteArray chunk;
        QList<QByteArray> ended;
        while (!m_out.empty() && m_out.front().DueUs <= now) {
            chunk += m_out.front().Byte;
            // Payloads are collected first and reported after the write, so the callbacks find the
            // bytes sent and the queue already shortened.
            if (m_out.front().Last) ended << m_out.front().Payload;
            m_out.pop_front();
        }
        m_pty.Write(chunk);
        if (!ended.isEmpty()) {
            m_lastAnswerEndUs = NowUs();
            for (const QByteArray &p : ended)
                if (OnAnswerSent) OnAnswerSent(p);
        }
    }
}
