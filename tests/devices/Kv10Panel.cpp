/*
 * Plays the panel's end of a serial line for tests. Input gathers the bytes from the TPty in m_in
 * and cuts them into command frames, clock bytes or data blocks; Command picks the answer, and
 * answers leave through Reply, where line faults and timing are applied. m_clockBytes and
 * m_dataBlock carry state between calls: a command that announces more bytes sets one of them, and
 * Input then takes those bytes before it looks for another frame. Tests set the public fault
 * counters, which go down as the faults are given.
 */
#include "tests/devices/Kv10Panel.h"
#include <QTimer>

TKv10Panel::TKv10Panel(TPty &pty) : m_pty(pty)
{
    m_clock.start();
    m_pty.OnData = [this](const QByteArray &b) { Input(b); };
}

// The callback holds a pointer to this panel, so it has to go before the panel does.
TKv10Panel::~TKv10Panel() { m_pty.OnData = nullptr; }

std::uint8_t TKv10Panel::Xor(const std::uint8_t *data, int n)
{
    std::uint8_t x = 0;
    for (int i = 0; i < n; ++i) x ^= data[i];
    return x;
}

// The parts are 7 + 1 + 1 + 256 + 1 = 266 bytes: the digit is at index 7, the data start at 9 and
// the check byte is at 265, places Command relies on. block must be 0 to 7; block 5 reads from
// Events + 256.
QByteArray TKv10Panel::BlockReply(int block) const
{
    QByteArray r("\x01OK.PCF", 7);
    r += char('0' + block);
    r += '\r';
    const std::uint8_t *src = block < 4 ? Image.data() + block * 256 : Events.data() + (block - 4) * 256;
    QByteArray data(reinterpret_cast<const char *>(src), 256);
    if (block == 0 && ReportedType >= 0) {
        // Padded to two digits, so 10 is shown as "0A". Done before the Xor below, so that the
        // check byte matches the changed data.
        const QByteArray hex = QByteArray::number(ReportedType, 16).toUpper().rightJustified(2, '0');
        data[4] = hex[0];
        data[5] = hex[1];
    }
    r += data;
    r += char(Xor(reinterpret_cast<const std::uint8_t *>(data.constData()), 256));
    return r;
}

QByteArray TKv10Panel::Ack(char digit, char last) const
{
    QByteArray r("\x01OK.PCF", 7);
    r += digit;
    r += last;
    return r;
}

QByteArray TKv10Panel::Ng(char digit) const
{
    QByteArray r("\x01NG.PCF", 7);
    r += digit;
    r += '\r';
    return r;
}

// Each call uses up one of OtherDigitCount. The other digit wraps round: block 7 gives '0'.
char TKv10Panel::Digit(int block)
{
    if (OtherDigitCount > 0) {
        --OtherDigitCount;
        return char('0' + (block + 1) % 8);
    }
    return char('0' + block);
}

void TKv10Panel::Reply(QByteArray bytes)
{
    // Only the first entry for this command counts. While its after is above 0 it is counted down
    // and the reply goes out whole; then the entry is removed and applied.
    for (int i = 0; i < LineFaults.size(); ++i) {
        const TLineFault f = LineFaults[i];
        if (f.command != m_command) continue;
        if (f.after > 0) {
            --LineFaults[i].after;
            break;
        }
        LineFaults.removeAt(i);
        if (f.cut) bytes.truncate(f.at);
        else if (f.at >= 0 && f.at < bytes.size()) bytes.remove(f.at, 1);
        if (bytes.isEmpty()) return;
        break;
    }
    // Copied because a later command may change both members before a timer fires.
    const QString command = m_command;
    const qint64 requestEnd = m_requestEnd;
    if (ReplyDelayMs > 0) {
        QTimer::singleShot(ReplyDelayMs, this, [this, bytes, command, requestEnd] {
            ++Written;
            Begun(command, requestEnd);
            m_pty.Write(bytes);
        });
        return;
    }
    ++Written;
    if (LineBaud > 0) {
        // A 9-byte command with a 266-byte reply at 9600 takes 275 * 11 * 1000 / 9600 = 315 ms.
        const int ms = (m_commandBytes + int(bytes.size())) * 11 * 1000 / LineBaud;
        QTimer::singleShot(ms, this, [this, bytes, command, requestEnd] {
            Begun(command, requestEnd);
            m_pty.Write(bytes);
        });
        return;
    }
    Begun(command, requestEnd);
    if (SplitParts <= 1 || bytes.size() < SplitParts) {
        m_pty.Write(bytes);
        return;
    }
    QList<QByteArray> pieces;
    // The last piece takes the remainder: 266 bytes in 4 parts go as 66, 66, 66 and 68.
    const int step = static_cast<int>(bytes.size()) / SplitParts;
    for (int i = 0; i < SplitParts; ++i)
        pieces << (i + 1 < SplitParts ? bytes.mid(i * step, step) : bytes.mid(i * step));
    m_pty.WriteChunks(pieces, SplitDelayMs);
}

// 7 + 2 + 2 + 1 + 16 + 6 + 1 + 6 + 1 = 42 bytes. p must be 0 to 3; Command checks the digit before
// it calls this.
QByteArray TKv10Panel::StateReply(int p) const
{
    QByteArray r("\x01OK.PCF", 7);
    r += QByteArray(2, '\0');
    r += char(Hour);
    r += char(Minute);
    r += '\0';
    for (std::uint8_t b : Inputs) r += char(b);
    for (std::uint8_t b : Outputs) r += char(b);
    r += char(PartitionStates[p]);
    for (std::uint8_t b : LedBytes[p]) r += char(b);
    r += '\0';
    return r;
}

QByteArray TKv10Panel::TroubleReply() const
{
    QByteArray r("\x01OK.PCF", 7);
    r += QByteArray(5, '\0');
    r += char(Troubles & 0xFF);
    r += char(Troubles >> 8);
    r += '=';
    return r;
}

void TKv10Panel::Input(const QByteArray &bytes)
{
    if (!Powered) return;
    const qint64 before = m_received;
    m_received += bytes.size();
    // The "?" calls come outside the command frames.
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '?' || m_dataBlock >= 0 || m_in.contains('\x01')) continue;
        ++Questions;
        m_requestEnd = before + i + 1;
        m_command = QStringLiteral("?");
        if (!Silent) Reply(ShortPositive ? QByteArray("\x01OK.PCF?\r\xFE\x55\xAA", 12) : StateReply());
    }
    m_in += bytes;
    for (;;) {
        if (m_clockBytes) {
            if (m_in.size() < 12) return;
            ClockBytes = m_in.left(12);
            m_in.remove(0, 12);
            // m_received counts all bytes so far, so taking off what is still unread gives the
            // stream position just past this request.
            m_requestEnd = m_received - m_in.size();
            m_clockBytes = false;
            if (IgnoreClockCount > 0) {
                --IgnoreClockCount;
            } else {
                Hour = std::uint8_t(ClockBytes[0]);
                Minute = std::uint8_t(ClockBytes[1]);
            }
            if (!Silent) Reply(StateReply(0));
            continue;
        }
        if (m_dataBlock >= 0) {
            // Taken by count whatever the bytes are, so a 0x01 in the data starts no frame.
            if (m_in.size() < 257) return;
            const QByteArray block = m_in.left(257);
            m_in.remove(0, 257);
            m_requestEnd = m_received - m_in.size();
            const int n = m_dataBlock;
            // Cleared before the answer, so a refused block needs a new WR.PCF command first.
            m_dataBlock = -1;
            const auto *d = reinterpret_cast<const std::uint8_t *>(block.constData());
            if (block[0] == '\x01' && block[3] == '.' && block[8] == '\r') ++CommandsAsData;
            if (Xor(d, 256) != d[256]) {
                ++BadBlocks;
                if (!Silent) Reply(Ng(char('0' + n)));
                continue;
            }
            std::copy(d, d + 256, Image.begin() + n * 256);
            ++BlocksStored;
            char digit = Digit(n);
            if (OtherDataDigitCount > 0) {
                --OtherDataDigitCount;
                digit = char('0' + (n + 1) % 8);
            }
            QByteArray ack = Ack(digit);
            if (DataAckCut >= 0) ack.truncate(DataAckCut);
            if (!Silent && !SilentData && !ack.isEmpty()) Reply(ack);
            continue;
        }
        const int start = static_cast<int>(m_in.indexOf('\x01'));
        if (start < 0) {
            m_in.clear();
            return;
        }
        m_in.remove(0, start);
        if (m_in.size() < 9) return;
        const QByteArray frame = m_in.left(9);
        if (frame[3] != '.' || frame[8] != '\r') {
            m_in.remove(0, 1);  // not a command: look for the next start
            continue;
        }
        m_in.remove(0, 9);
        m_requestEnd = m_received - m_in.size();
        Command(frame);
    }
}

void TKv10Panel::Command(const QByteArray &frame)
{
    QString cmd = QString::fromLatin1(frame.mid(1, 7));
    const bool online = cmd.startsWith(QLatin1String("ON.LN"));
    if (online) cmd = cmd.left(6);  // the key byte is kept in Keys
    Commands << cmd;
    m_command = cmd;
    const bool clock = cmd == QLatin1String("WR.RTCK");
    m_commandBytes = clock ? 21 : 9;
    if (clock) m_clockBytes = true;  // the reply follows the clock bytes
    // Called before the Silent and NgCount checks, so a fault set here already acts on this
    // command.
    if (OnCommand) OnCommand(cmd);
    const char last = frame[7];
    if (Silent) return;
    if (clock) return;
    // A WR.PCF refused here leaves m_dataBlock at -1, so bytes sent after it are searched for
    // commands.
    if (NgCount > 0) {
        --NgCount;
        Reply(Ng(last));
        return;
    }
    if (cmd.startsWith(QLatin1String("RD.PCF")) && last >= '0' && last <= '7') {
        const int block = last - '0';
        QByteArray r = BlockReply(block);
        r[7] = Digit(block);
        if (CorruptCount > 0) {
            --CorruptCount;
            // XOR with a non-zero value is sure to change the check byte. It must come before the
            // prepend below, which moves the block by 9 bytes.
            r[265] = char(r[265] ^ 0x5A);
        }
        if (NgBeforeReplyCount > 0) {
            --NgBeforeReplyCount;
            r.prepend(Ng(last));
        }
        Reply(r);
    } else if (cmd.startsWith(QLatin1String("WR.PCF")) && last >= '0' && last <= '3') {
        m_dataBlock = last - '0';
        Reply(Ack(Digit(m_dataBlock)));
    } else if (online && frame[6] >= '0' && frame[6] <= '3') {
        // A key counts once the panel has taken the frame.
        const int key = static_cast<std::uint8_t>(frame[7]);
        if (key != 0xFF) Keys.append({frame[6] - '0', key});
        Reply(StateReply(frame[6] - '0'));
    } else if (cmd == QLatin1String("RD.TRBL")) {
        Reply(TroubleReply());
    } else if (cmd == QLatin1String("EX.DWNL") || cmd == QLatin1String("EX.ONLN")) {
        Reply(Ack(last));
    } else if (cmd == QLatin1String("WM.RSTX")) {
        Reply(Ack('X'));
    } else {
        Reply(Ng(last));
    }
}
