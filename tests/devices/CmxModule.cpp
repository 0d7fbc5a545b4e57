#include "tests/devices/CmxModule.h"
#include <QPointer>
#include <QTimer>

TCmxModule::TCmxModule(TPty &pty) : m_pty(pty)
{
    m_pty.OnData = [this](const QByteArray &b) { Input(b); };
}

QByteArray TCmxModule::Frame(const QByteArray &payload, bool lower)
{
    QByteArray digits = payload.toHex().toUpper();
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
    CharsIn += bytes.size();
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
        if (f.size() < 4 || f.size() % 2) continue;
        int sum = 0;
        for (int i = 0; i < f.size() - 2; ++i) sum += std::uint8_t(f[i]);
        if (((sum & 0xFF) + f.right(2).toInt(nullptr, 16)) != 255) continue;
        Request(QByteArray::fromHex(f.left(f.size() - 2)));
    }
}

void TCmxModule::Request(const QByteArray &p)
{
    const std::uint8_t code = std::uint8_t(p[0]);
    const int addr = (code == 3 || code == 4) && p.size() >= 3 ? (std::uint8_t(p[1]) << 8 | std::uint8_t(p[2])) : -1;
    const int lineBaud = m_pty.SlaveBaud();
    // A request at another speed reaches the module as garbage.
    const bool heard = lineBaud == Baud && !Silent;
    Requests << TRequest{code, addr, lineBaud, false};
    if (!heard) return;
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
        m_loggedIn = p.mid(1) == AccessCode;
        if (m_loggedIn) ++LoginsAccepted;
        a = QByteArray(1, char(m_loggedIn ? 0x81 : 0x82));
        break;
    case 0x03:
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
        QPointer<TCmxModule> self(this);
        QTimer::singleShot(LateMs, this, [self, a] {
            if (self) self->Answer(a);
        });
        return;
    }
    Answer(a);
}

void TCmxModule::Answer(QByteArray payload)
{
    bool lower = false;
    if (LowerCaseCount > 0) {
        --LowerCaseCount;
        lower = true;
    }
    QByteArray f = Frame(payload, lower);
    if (BadChecksumCount > 0) {
        --BadChecksumCount;
        f[f.size() - 3] = f[f.size() - 3] == '0' ? '1' : '0';
    }
    if (NoiseCount > 0) {
        --NoiseCount;
        f.prepend("\x13\x7f~#");
    }
    if (JoinCount > 0) {
        --JoinCount;
        m_held += f;
        return;
    }
    f.prepend(m_held);
    m_held.clear();
    CharsOut += f.size();
    QList<QByteArray> parts{f};
    if (SplitCount > 0) {
        --SplitCount;
        parts = {f.left(f.size() / 2), f.mid(f.size() / 2)};
    }
    const int delay = Pace ? int(f.size() * 10 * 1000 / Baud) : 0;
    if (delay == 0 && parts.size() == 1) {
        m_pty.Write(f);
        return;
    }
    QPointer<TCmxModule> self(this);
    QTimer::singleShot(delay, this, [self, parts] {
        if (self) self->m_pty.WriteChunks(parts, 30);
    });
}
