/*
 * Plays a radio receiver on a pseudo-terminal for tests. Bytes from the line collect in Input,
 * which cuts out frames whose sum is right and hands them to Take. Take logs the operation, stores
 * a write or builds an answer, applies the requested faults and passes the answer to Send, or
 * writes it byte by byte itself. With PaceBaud set, Paced keeps a model of when the line is free,
 * and the delays come from it.
 */
#include "tests/devices/WrReceiver.h"
#include <algorithm>
#include <QTimer>

TWrReceiver::TWrReceiver(TPty &pty) : m_pty(pty)
{
    m_clock.start();
    m_pty.OnData = [this](const QByteArray &b) { Input(b); };
}

// The callback captures this, so it is taken off the line before the object goes.
TWrReceiver::~TWrReceiver() { m_pty.OnData = nullptr; }

std::uint8_t TWrReceiver::Sum(const QByteArray &bytes)
{
    unsigned s = 0;
    for (char c : bytes) s += std::uint8_t(c);
    return std::uint8_t(s);
}

// Address 8 gives 1 and 2042 gives 340. Address 2 would divide to 0, the channel record's number,
// so everything from 1 to 7 is refused first.
int TWrReceiver::RecordOf(int address)
{
    if (address == 0) return 0;
    if (address < 8 || (address - 2) % 6 != 0) return -1;
    const int n = (address - 2) / 6;
    return n <= 340 ? n : -1;
}

// n must lie within 0 to 340. Option 2 with serial 0x1234567 gives the bytes 21 23 45 67, then the
// counter, high byte first.
void TWrReceiver::SetRemote(int n, std::uint32_t serial, int option, std::uint16_t counter)
{
    auto &r = Records[std::size_t(n)];
    r[0] = std::uint8_t((option & 3) << 4 | ((serial >> 24) & 0x0F));
    r[1] = std::uint8_t(serial >> 16);
    r[2] = std::uint8_t(serial >> 8);
    r[3] = std::uint8_t(serial);
    r[4] = std::uint8_t(counter >> 8);
    r[5] = std::uint8_t(counter);
}

void TWrReceiver::Press(std::uint32_t serial, std::uint16_t counter, bool lowBattery)
{
    QByteArray b;
    b += char(lowBattery ? 0xFF : 0x00);
    b += char((serial >> 24) & 0x0F);
    b += char(serial >> 16);
    b += char(serial >> 8);
    b += char(serial);
    b += char(counter >> 8);
    b += char(counter);
    b += char(0);
    m_presses << b;
}

QByteArray TWrReceiver::Answer(std::uint8_t code, const QByteArray &eight) const
{
    QByteArray a;
    a += char(code);
    // Pads with zeros or cuts to exactly eight, so an answer is always ten bytes with its sum at
    // index 9.
    a += eight.leftJustified(8, '\0', true);
    a += char(Sum(a));
    return a;
}

void TWrReceiver::Input(const QByteArray &bytes)
{
    m_in += bytes;
    for (;;) {
        const int start = int(m_in.indexOf(char(0x55)));
        if (start < 0) {
            m_in.clear();
            return;
        }
        m_in.remove(0, start);
        if (m_in.size() < 2) return;
        const std::uint8_t op = std::uint8_t(m_in[1]);
        const int len = op == 0x01 ? 11 : 5;
        // No such operation: only the 55 is dropped, and the search goes on from the byte after
        // it.
        if (op > 1) {
            m_in.remove(0, 1);
            continue;
        }
        if (m_in.size() < len) return;
        const QByteArray f = m_in.left(len);
        if (Sum(f.left(len - 1)) != std::uint8_t(f[len - 1])) {
            ++BadFrames;
            // One byte goes, not the whole frame, since a real frame may start inside the refused
            // bytes.
            m_in.remove(0, 1);
            continue;
        }
        m_in.remove(0, len);
        // Logged before Take, because answers find their request as the last index of Requests.
        Requests << f;
        RequestUs << NowUs();
        BytesIn += f.size();
        Take(f);
    }
}

// The line at PaceBaud: the request is heard once its own bytes have passed
// (after whatever occupied the line before it), then the answer's bytes pass.
// Gives the delay of the answer from now; a late answer's delay holds the line
// only with LateHoldsLine.
int TWrReceiver::Paced(int answerBytes, int lateMs)
{
    const double byteMs = 10.0 * 1000.0 / PaceBaud;
    if (!m_line.isValid()) m_line.start();
    const double now = double(m_line.nsecsElapsed()) / 1e6;
    // A request that comes while the line is busy waits for it to be free.
    const double heard = std::max(now, m_lineFree) + m_frameBytes * byteMs;
    m_lineFree = heard + (answerBytes > 0 ? TurnaroundMs : 0) + answerBytes * byteMs;
    // The delay runs to the end of the answer: on an idle line at 9600, 5 request and 10 answer
    // bytes take 15.6 ms, rounded to 16.
    const int delay = int(m_lineFree - now + 0.5) + lateMs;
    if (LateHoldsLine) m_lineFree += lateMs;
    return delay;
}

void TWrReceiver::Take(const QByteArray &f)
{
    m_frameBytes = int(f.size());
    // Runs before the fault counters are read, so a handler can still set a fault for this very
    // request.
    if (OnRequest) OnRequest(f);
    if (PaceBaud > 0 && f[1] == 0x01) Paced(0);  // a write occupies the line, unanswered
    const int address = std::uint8_t(f[2]) << 8 | std::uint8_t(f[3]);
    const char kind = Four ? 4 : 2;
    if (f[1] == 0x01) {
        const int n = RecordOf(address);
        Ops << TOp{'W', n};
        if (IgnoreWriteCount > 0) {
            --IgnoreWriteCount;
            return;
        }
        if (n >= 0) std::copy(f.begin() + 4, f.begin() + 10, Records[std::size_t(n)].begin());
        return;
    }
    QByteArray answer;
    if (address == 0xFFFF) {
        Ops << TOp{'P', -1};
        const bool press = !m_presses.isEmpty();
        // Returns ahead of the fault counters, so an unanswered poll uses none of them up.
        if (!press && !NoCode) return;  // nothing pressed yet: no answer
        answer = Answer(std::uint8_t(0xB0 | kind), QByteArray(1, press ? char(0xFF) : char(0x00)));
        // The code of the press follows the status a moment later.
        if (press) {
            // Each poll takes one press, oldest first. Sent on its own, the code escapes the
            // faults below, which then touch only the status.
            const QByteArray code = Answer(std::uint8_t(0xA0 | kind), m_presses.takeFirst());
            if (CodeWithStatus) answer += code;
            else Send(code, CodeDelayMs);
        }
    } else {
        const int n = RecordOf(address);
        Ops << TOp{'R', n};
        if (n < 0) return;
        QByteArray eight;
        eight += f[2];
        eight += f[3];
        eight += QByteArray(reinterpret_cast<const char *>(Records[std::size_t(n)].data()), 6);
        answer = Answer(std::uint8_t(0xC0 | kind), eight);
    }
    if (SilentCount > 0) {
        --SilentCount;
        return;
    }
    // An answer uses up one of these two faults at most, the unknown code first; lateness can come
    // on top.
    if (UnknownCount > 0) {
        --UnknownCount;
        answer = Answer(0x0D, answer.mid(1, 8));
    } else if (BadSumCount > 0) {
        --BadSumCount;
        answer[9] = char(answer[9] + 1);
        answer += char(0x77);  // the byte after the spoilt answer
    }
    int delay = 0;
    if (LateCount > 0) {
        --LateCount;
        delay = LateMs;
    }
    if (PaceBaud > 0 && ByteByByte) {
        // The first byte once the request has been heard and the turnaround passed, then one per byte time.
        const int byteMs = int(10 * 1000 / PaceBaud);
        // Paced gives the end of the answer, so the bytes' own time is taken off to get its start:
        // at 9600, 16 - 10 * 1 = 6 ms.
        delay = Paced(int(answer.size()), delay) - int(answer.size()) * byteMs;
        QList<QByteArray> pieces;
        for (char c : answer) pieces << QByteArray(1, c);
        BytesOut += answer.size();
        const qint64 dueUs = NowUs() + qint64(std::max(delay, 0)) * 1000;
        QTimer::singleShot(std::max(delay, 0), this, [this, pieces, byteMs, request = int(Requests.size()) - 1, dueUs] {
            AnswersBegun.append({request, dueUs, NowUs()});
            m_pty.WriteChunks(pieces, byteMs);
        });
        return;
    }
    if (PaceBaud > 0) delay = Paced(int(answer.size()), delay);
    Send(answer, delay);
}

void TWrReceiver::Send(const QByteArray &bytes, int delayMs)
{
    const qint64 dueUs = NowUs() + qint64(std::max(delayMs, 0)) * 1000;
    // The request's index is fixed now, as more requests may arrive before a delayed answer goes
    // out.
    auto go = [this, bytes, request = int(Requests.size()) - 1, dueUs] {
        AnswersBegun.append({request, dueUs, NowUs()});
        BytesOut += bytes.size();
        if (SplitParts <= 1 || bytes.size() < SplitParts) {
            m_pty.Write(bytes);
            return;
        }
        QList<QByteArray> pieces;
        const int step = int(bytes.size()) / SplitParts;
        // The last piece takes the remainder: 10 bytes in 3 parts go as 3, 3 and 4.
        for (int i = 0; i < SplitParts; ++i) pieces << (i + 1 < SplitParts ? bytes.mid(i * step, step) : bytes.mid(i * step));
        m_pty.WriteChunks(pieces, SplitDelayMs);
    };
    // Without a delay the answer is written at once, before Input looks at the next frame.
    if (delayMs <= 0) {
        go();
        return;
    }
    ++m_pending;
    QTimer::singleShot(delayMs, this, [this, go] {
        --m_pending;
        go();
    });
}
