/*
 * Answers a framed request protocol on the pseudo-terminal and spoils its replies on demand. Input
 * gathers bytes into checked frames, Answer takes a reply from Reply or Wrong and applies the
 * counted faults, and Send delays, splits and writes it. Each fault counter drops by one when its
 * fault is used, so a test sets how many replies suffer. The terminal must outlive this object,
 * whose destructor clears the callbacks.
 */
#include "tests/devices/Tru100.h"
#include <QTimer>

TTru100::TTru100(TPty &pty) : m_pty(pty)
{
    m_clock.start();
    m_pty.OnData = [this](const QByteArray &b) { Input(b); };
    m_pty.OnWritten = [this](const QByteArray &) { WriteUs << NowUs(); };
}

TTru100::~TTru100()
{
    m_pty.OnData = nullptr;
    m_pty.OnWritten = nullptr;
}

std::uint8_t TTru100::Sum(const QByteArray &bytes)
{
    unsigned s = 0;
    for (char c : bytes) s += std::uint8_t(c);
    return std::uint8_t(s);
}

// The length counts the command, the data and the check byte, so a whole frame is length + 3
// bytes. The check is the sum of everything before it modulo 256: command 0x0A without data gives
// FF FF 02 0A, sum 0x20A, check byte 0A.
QByteArray TTru100::Frame(std::uint8_t cmd, const QByteArray &data)
{
    QByteArray f("\xFF\xFF", 2);
    f += char(data.size() + 2);
    f += char(cmd);
    f += data;
    f += char(Sum(f));
    return f;
}

void TTru100::ViolateTamper(std::uint32_t serial24, std::uint8_t type)
{
    m_tamper = true;
    m_tamperSerial = serial24;
    m_tamperType = type;
}

void TTru100::StreamLevels(const QByteArray &bytes)
{
    if (Streaming) m_pty.Write(bytes);
}

void TTru100::Input(const QByteArray &bytes)
{
    if (Streaming) {
        Streaming = false;  // the first byte from the program ends the stream
    }
    // A frame's rest comes within a few characters' time: a part left over a pause is dropped.
    const qint64 now = NowUs();
    if (now - m_lastInUs > 30000) m_in.clear();
    m_lastInUs = now;
    m_in += bytes;
    for (;;) {
        const int start = m_in.indexOf(QByteArray("\xFF\xFF", 2));
        if (start < 0) {
            m_in.clear();
            return;
        }
        m_in.remove(0, start);
        if (m_in.size() < 3) return;
        const int len = std::uint8_t(m_in[2]);
        // A block write is the longest request: command, block number, eight data bytes and check
        // make 11.
        if (len < 2 || len > 11) {
            // No request is longer: a damaged length, the search goes on at the next start.
            ++BadFrames;
            // Only one byte goes, so a good frame that begins inside the bad one is still found.
            // In FF FF FF 02 0A 0A the length first reads as 255; one byte less and the frame
            // lines up.
            m_in.remove(0, 1);
            continue;
        }
        if (m_in.size() < len + 3) return;
        const QByteArray f = m_in.left(len + 3);
        if (Sum(f.left(len + 2)) != std::uint8_t(f[len + 2]) || len < 2) {
            ++BadFrames;
            m_in.remove(0, 1);
            continue;
        }
        m_in.remove(0, len + 3);
        Requests << f;
        RequestUs << NowUs();
        BytesIn += f.size();
        // Called before the answer is made, so a fault set in the callback already applies to this
        // request.
        if (OnRequest) OnRequest(f);
        Answer(f);
    }
}

QByteArray TTru100::Reply(const QByteArray &f)
{
    const std::uint8_t cmd = std::uint8_t(f[3]);
    // In a five-byte frame f[4] is the check byte, not an argument; -1 stands for "none" and fails
    // the range checks below.
    const int arg = f.size() > 5 ? std::uint8_t(f[4]) : -1;
    auto arr = [](const std::uint8_t *p, int n) { return QByteArray(reinterpret_cast<const char *>(p), n); };
    switch (cmd) {
    case 0x00:
        if (arg < 0 || arg > 176) return {};
        if (arg == 14 && Syncing) {
            // The bit is set in a copy: the stored block stays as it was.
            QByteArray b = arr(Block(arg), 8);
            b[0] = char(std::uint8_t(b[0]) | 0x08);
            return Frame(0, QByteArray(1, char(arg)) + b);
        }
        return Frame(0, QByteArray(1, char(arg)) + arr(Block(arg), 8));
    case 0x01:
        // A full write has 14 bytes: data at 5 to 12, check at 13. Block 176, the last, fills
        // bytes 1408 to 1415 of Memory.
        if (arg < 0 || arg > 176 || f.size() < 14) return {};
        std::copy(f.begin() + 5, f.begin() + 13, Memory.begin() + 8 * arg);
        Written << arg;
        return Frame(1, QByteArray(1, char(arg)));
    case 0x02:
        if (arg < 0 || arg > 5) return {};
        return Frame(2, QByteArray(1, char(arg)) + arr(Status[std::size_t(arg)].data(), 8));
    case 0x03: return Frame(3, arr(Outputs.data(), 6) + char(ExpanderTampers));
    case 0x04:
        TestMode = arg == 1;
        return Frame(4, {});
    case 0x05:
        if (arg == 6) return Frame(5, QByteArray(1, char(6)) + char(ControllerLevel) + char(NoiseLevel));
        if (arg < 0 || arg > 5) return {};
        return Frame(5, QByteArray(1, char(arg)) + arr(Levels[std::size_t(arg)].data(), 8));
    case 0x06:
        // A tamper is reported once, then the reply is empty until the next ViolateTamper. The
        // serial goes low byte first: 0x123456 is sent as 56 34 12, followed by the type.
        if (!m_tamper) return Frame(6, {});
        m_tamper = false;
        return Frame(6, QByteArray(1, char(m_tamperSerial & 0xFF)) + char((m_tamperSerial >> 8) & 0xFF) +
                            char((m_tamperSerial >> 16) & 0xFF) + char(m_tamperType));
    case 0x07: return Frame(7, arr(Inputs.data(), 3));
    case 0x08:
        return Frame(8, arr(Version, 3) + char(Voltage) + char(BusMode) + char(BusAddress) + char(TestMode ? 1 : 0));
    case 0x09: return Frame(9, arr(Violations.data(), 6));
    case 0x0A: return Frame(0x0A, {});
    case 0x0B:
        if (arg < 0 || arg > 5) return {};
        return Frame(0x0B, QByteArray(1, char(arg)) + arr(Counters[std::size_t(arg)].data(), 8));
    case 0x0C:
        ++SyncCount;
        // Synchronising for a while: bit 3 of the jamming state in block 14's reply.
        Syncing = true;
        QTimer::singleShot(SyncMs, this, [this] { Syncing = false; });
        return Frame(0x0C, {});
    case 0x0D: {
        QByteArray d;
        // High byte first, unlike the tamper serial: 0x1234 goes out as 12 34.
        for (std::uint16_t v : {StatA, StatB, StatC}) d += char(v >> 8), d += char(v & 0xFF);
        d += char(StatN);
        return Frame(0x0D, d);
    }
    case 0x0F:
        // No reply frame: from here StreamLevels writes to the line, until the program sends
        // anything.
        Streaming = true;
        return {};
    default: return {};
    }
}

void TTru100::Answer(const QByteArray &f)
{
    if (Silent) return;
    if (SilentCount > 0) {
        --SilentCount;
        return;
    }
    const std::uint8_t asked = std::uint8_t(f[3]);
    QByteArray r;
    // Requests other than block reads and writes are answered normally and use up none of the
    // count.
    if (WrongCount > 0 && (asked == 0x00 || asked == 0x01) && f.size() > 5) {
        --WrongCount;
        r = Wrong(f);
    } else {
        r = Reply(f);
    }
    // Without a reply the faults below keep their counts for the next one.
    if (r.isEmpty()) return;
    const std::uint8_t cmd = std::uint8_t(r[3]);
    // At most one of these three hits a reply. The changed length leaves the old check byte, so
    // the sum fails too; the two block faults build new frames whose sums hold.
    if (Len12Count > 0) {
        --Len12Count;
        r[2] = char(12);
    } else if (Block177Count > 0 && cmd == 0) {
        --Block177Count;
        r = Frame(0, QByteArray(1, char(177)) + QByteArray(8, '\0'));
    } else if (OtherBlockCount > 0 && cmd == 0) {
        --OtherBlockCount;
        const int other = (std::uint8_t(r[4]) + 1) % 177;
        r = Frame(0, QByteArray(1, char(other)) + QByteArray(reinterpret_cast<const char *>(Block(other)), 8));
    }
    if (BadSumCount > 0) {
        --BadSumCount;
        r[r.size() - 1] = char(std::uint8_t(r[r.size() - 1]) + 1);
    }
    int cutLate = 0;
    if (CutCount > 0) {
        --CutCount;
        r.truncate(CutBytes);
        cutLate = CutLateMs;
    }
    // Added after the cut, so CutBytes counts bytes of the reply alone. The noise holds a single
    // 0xFF, never the pair that starts a frame.
    if (NoiseCount > 0) {
        --NoiseCount;
        r.prepend(QByteArray("\x13\x37\xFF\x00", 4));
    }
    // Ten bits a byte for request and reply together: a 6-byte block read and its 14-byte reply at
    // 9600 baud give 20 ms.
    int delay = (PaceBaud > 0 ? int((f.size() + r.size()) * 10 * 1000 / PaceBaud) : 0) + cutLate;
    if (LateCount > 0) {
        --LateCount;
        delay += LateMs;
    }
    Send(r, delay);
    if (DuplicateCount > 0) {
        --DuplicateCount;
        Send(r, delay + 5);
    }
}

QByteArray TTru100::Wrong(const QByteArray &f)
{
    const std::uint8_t cmd = std::uint8_t(f[3]);
    const int n = std::uint8_t(f[4]);
    const auto block = [this](int b) { return Frame(0, QByteArray(1, char(b)) + QByteArray(reinterpret_cast<const char *>(Block(b)), 8)); };
    const auto ack = [](int b) { return Frame(1, QByteArray(1, char(b))); };
    switch (WrongReply) {
    case TWrongReply::OtherBlock: return cmd == 0 ? block((n + 1) % 177) : ack((n + 1) % 177);
    // Adding 176 modulo 177 steps one back without going negative: 5 gives 4, and 0 gives 176.
    case TWrongReply::PreviousBlock: return cmd == 0 ? block((n + 176) % 177) : ack((n + 176) % 177);
    // A request built here and put through Reply yields a well-formed answer to a question the
    // program did not ask.
    case TWrongReply::Status: return Reply(Frame(0x02, QByteArray(1, '\0')));
    case TWrongReply::Version: return Reply(Frame(0x08, {}));
    case TWrongReply::Counters: return Reply(Frame(0x0B, QByteArray(1, '\0')));
    case TWrongReply::OtherPass: return cmd == 0 ? ack(n) : block(n);
    }
    return {};
}

void TTru100::Send(QByteArray bytes, int delayMs)
{
    // Runs when the reply is due, so BytesOut and ReplyUs tell of sending, not of scheduling; the
    // lambda holds its own copy of the bytes.
    auto go = [this, bytes] {
        BytesOut += bytes.size();
        ReplyUs << NowUs();
        if (SplitParts <= 1 || bytes.size() < SplitParts) {
            m_pty.Write(bytes);
            return;
        }
        QList<QByteArray> pieces;
        // The last piece takes the remainder: 14 bytes in 4 parts go out as 3, 3, 3 and 5.
        const int step = int(bytes.size()) / SplitParts;
        for (int i = 0; i < SplitParts; ++i) pieces << (i + 1 < SplitParts ? bytes.mid(i * step, step) : bytes.mid(i * step));
        m_pty.WriteChunks(pieces, SplitDelayMs);
    };
    if (delayMs <= 0) go();
    else QTimer::singleShot(delayMs, this, go);
}
