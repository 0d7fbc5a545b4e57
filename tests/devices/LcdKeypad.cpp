/*
 * Plays the keypad's end of the line for tests. Input cuts the byte stream into frames and hands
 * those with a fitting check byte to Take, which records them, reads or writes Image and answers
 * through Reply, where the frame is built and spoiled if asked.
 */
#include "tests/devices/LcdKeypad.h"

TLcdKeypad::TLcdKeypad(TPty &pty) : m_pty(pty)
{
    m_pty.OnData = [this](const QByteArray &b) { Input(b); };
}

TLcdKeypad::~TLcdKeypad() { m_pty.OnData = nullptr; }

// Runs from the last byte to the first, starting at 0x59: rotate left by one, add 13 and the byte,
// keep 8 bits. The body 40 gives B2 + 0D + 40 = FF.
std::uint8_t TLcdKeypad::Check(const QByteArray &body)
{
    std::uint8_t c = 0x59;
    for (int i = int(body.size()) - 1; i >= 0; --i) {
        c = std::uint8_t(((c << 1) | (c >> 7)) + 13 + std::uint8_t(body[i]));
    }
    return c;
}

QByteArray TLcdKeypad::Frame(const QByteArray &body)
{
    return QByteArray(1, '\xFF') + body + char(Check(body));
}

void TLcdKeypad::Input(const QByteArray &bytes)
{
    m_in += bytes;
    for (;;) {
        const int start = int(m_in.indexOf('\xFF'));
        if (start < 0) {
            m_in.clear();
            return;
        }
        m_in.remove(0, start);
        if (m_in.size() < 2) return;
        // Command 36 gives n = 6, so 9 bytes in all with the 0xFF, the command and the check byte.
        const int n = std::uint8_t(m_in[1]) & 0x0F;
        if (m_in.size() < n + 3) return;
        const QByteArray body = m_in.mid(1, n + 1);
        if (std::uint8_t(m_in[n + 2]) != Check(body)) {
            ++BadFrames;
            // Drops only the 0xFF, as a good frame may start inside the refused bytes.
            m_in.remove(0, 1);
            continue;
        }
        m_in.remove(0, n + 3);
        Take(body);
    }
}

void TLcdKeypad::Take(const QByteArray &body)
{
    const std::uint8_t cmd = std::uint8_t(body[0]);
    const int addr = body.size() >= 3 ? std::uint8_t(body[1]) | (std::uint8_t(body[2]) << 8) : -1;
    Requests.append({cmd, cmd == 0x40 ? -1 : addr});
    // The frame just recorded counts, so SilentAfter = 2 answers two frames and not the third.
    if (SilentAfter >= 0 && Requests.size() > SilentAfter) Silent = true;
    if (Silent) return;
    const bool wrong = WrongReplyCount > 0 && Requests.size() > WrongAt;
    if (wrong) --WrongReplyCount;
    if (cmd == 0x22 && body.size() == 3) {
        if (wrong) {
            Reply(QByteArray(1, '\x30'));
            return;
        }
        QByteArray r(1, '\x24');
        for (int i = 0; i < 4; ++i) {
            // Counted per byte: a read at 1550 gives two image bytes and two zeros, and adds 2 to
            // OutOfRange.
            if (addr + i < Size) {
                r += char(Image[std::size_t(addr + i)]);
            } else {
                ++OutOfRange;
                r += '\0';
            }
        }
        Reply(r);
    } else if (cmd == 0x36 && body.size() == 7) {
        if (wrong) {
            Reply(QByteArray("\x24\0\0\0\0", 5));
            return;
        }
        for (int i = 0; i < 4; ++i) {
            if (addr + i < Size)
                Image[std::size_t(addr + i)] = std::uint8_t(body[3 + i]);
            else
                ++OutOfRange;
        }
        Reply(QByteArray(1, '\x30'));
    } else if (cmd == 0x40 && body.size() == 1) {
        Reply(wrong ? QByteArray(1, '\x30') : QByteArray(1, '\x40'));
    }
}

void TLcdKeypad::Reply(const QByteArray &body)
{
    QByteArray f = Frame(body);
    if (CorruptCount > 0) {
        --CorruptCount;
        f[f.size() - 1] = char(f[f.size() - 1] ^ 0x5A);
    }
    m_pty.Write(Noise + f);
}
