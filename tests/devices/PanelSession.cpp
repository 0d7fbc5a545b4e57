#include "tests/devices/PanelSession.h"
#include <QFile>

TPanelSession::TPanelSession(const QString &keyFile)
{
    QFile f(keyFile);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray k = f.readAll();
    if (k.size() != 3200) return;
    for (int i = 0; i < 128; ++i) m_modem[i] = std::uint8_t(k[i]);
    for (int t = 0; t < 12; ++t)
        for (int i = 0; i < 256; ++i) m_kv5[t][i] = std::uint8_t(k[128 + t * 256 + i]);
    m_keysOk = true;
}

std::uint8_t TPanelSession::Random()
{
    m_seed = m_seed * 1103515245u + 12345u;
    return std::uint8_t((m_seed >> 16) % 127);
}

// The panel's keystream: entry (status & 0x7F) + 1 for the first byte after the start.
void TPanelSession::Modem(QByteArray &b, int last, int start) const
{
    int j = std::uint8_t(b[start]) & 0x7F;
    for (int k = start + 1; k <= last; ++k) {
        j = (j + 1) % 128;
        b[k] = char(std::uint8_t(b[k]) ^ m_modem[j]);
    }
}

void TPanelSession::Kv5(QByteArray &b, int last, int start, int table) const
{
    int r = std::uint8_t(b[start]);
    for (int k = start + 1; k <= last; ++k) {
        const std::uint8_t key = table >= 0 ? m_kv5[table][r] : std::uint8_t(0x3C + r);
        b[k] = char(std::uint8_t(b[k]) ^ key);
        r = (r + 1) % 256;
    }
}

QByteArray TPanelSession::Hello()
{
    if (Type == 80) {
        QByteArray h = QByteArray("\x01", 1) + Kv5Header;
        h += char(Random());
        h += Identifier.left(8).leftJustified(8, '\0');
        std::uint8_t x = 0;
        for (int i = 1; i <= 11; ++i) x ^= std::uint8_t(h[i]);
        h += char(x);
        Kv5(h, 11, 3, Kv5Table);
        return Noise + h;
    }
    QByteArray h(13, '\0');
    h[0] = 1;
    h[1] = LowerHi ? 'h' : 'H';
    h[2] = LowerHi ? 'i' : 'I';
    h[3] = char(Type);
    const std::uint8_t s = Random();
    h[4] = char(s);
    for (int i = 0; i < 3; ++i) h[5 + i] = Identifier.at(i);
    h[8] = 0x11;
    h[9] = 0x22;
    h[10] = 0x33;
    h[11] = char(SpoilCopy ? s ^ 1 : s);
    h[12] = 0x44;
    Modem(h, 12, 4);
    return Noise + h;
}

QByteArray TPanelSession::Header(const char st[2], std::uint8_t cmd, std::uint8_t status)
{
    QByteArray h(16, '\0');
    h[0] = 1;
    h[1] = st[0];
    h[2] = st[1];
    h[3] = 0x07;
    h[4] = char(status);
    h[5] = 0x61;
    h[6] = 0x62;
    h[7] = 0x63;
    h[8] = char(cmd);
    h[9] = '*';
    h[10] = '*';
    Modem(h, 15, 4);
    return h;
}

QByteArray TPanelSession::Kv5Reply(const char letters[2])
{
    QByteArray r = QByteArray("\x01", 1) + letters[0] + letters[1];
    r += char(Random());
    r += QByteArray::fromHex("0102030405060708");
    std::uint8_t x = 0;
    for (int i = 1; i <= 11; ++i) x ^= std::uint8_t(r[i]);
    r += char(x);
    Kv5(r, 11, 3, Kv5Table);
    return r;
}

void TPanelSession::Send(const QByteArray &reply)
{
    if (!Output) return;
    const QByteArray all = reply + Trailer;
    if (SplitAt > 0 && SplitAt < all.size()) Output({all.left(SplitAt), all.mid(SplitAt)});
    else Output({all});
}

void TPanelSession::Input(const QByteArray &bytes)
{
    m_in += bytes;
    for (;;) {
        const int at = m_in.indexOf(QByteArray("\x01\x01\x01", 3));
        if (at < 0) {
            if (m_in.size() > 2) m_in = m_in.right(2);
            return;
        }
        m_in.remove(0, at);
        if (Type == 80) {
            if (m_in.size() < 18) return;
            QByteArray f = m_in.left(18);
            m_in.remove(0, 18);
            Kv5(f, 13, 5, Kv5Table);
            std::uint8_t x = 0;
            for (int i = 3; i <= 13; ++i) x ^= std::uint8_t(f[i]);
            const QString cmd = QString::fromLatin1(f.mid(3, 2));
            if (x != std::uint8_t(f[14]) || f.mid(15, 3) != QByteArray(3, char(0xFF))) {
                Commands << QStringLiteral("?");
                continue;
            }
            Commands << cmd;
            if (Silent) continue;
            const bool pwdOk = f.mid(6, 8) == Password.left(8);
            if (!pwdOk) ++WrongPasswords;
            if (cmd == QLatin1String("ST")) {
                if (IgnoreStarts || (IgnoreKeepAlives && Commands.count(cmd) > 1)) continue;
                if (!pwdOk || NgCode >= 0) Send(Kv5Reply("ng"));
                else Send(Kv5Reply(CallBack ? "sd" : "st"));
            } else if (cmd == QLatin1String("SP")) {
                Send(Kv5Reply("sp"));
            } else if (cmd == QLatin1String("SZ")) {
                Send(Kv5Reply("sz"));
            }
            continue;
        }
        if (m_in.size() < 21) return;
        const int end = m_in.indexOf(QByteArray(3, char(0xFF)), 17);
        if (end < 0) return;
        QByteArray f = m_in.left(end + 3);
        m_in.remove(0, end + 3);
        const bool data = f.size() > 18 && f[17] != '!';
        Modem(f, data ? int(f.size()) - 4 : 16, 6);
        const std::uint8_t cmd = std::uint8_t(f[3]);
        if (f.mid(10, 7) != f.mid(3, 7)) {
            Commands << QStringLiteral("?");
            continue;
        }
        Commands << (cmd == 0xAA ? QStringLiteral("AA") : QString(QChar(cmd)));
        if (Silent) continue;
        const bool pwdOk = f.mid(7, 3) == Password.left(3);
        if (!pwdOk) ++WrongPasswords;
        if (cmd == '1') {
            if (IgnoreStarts) continue;
            if (!pwdOk) Send(Header("NG", cmd, 0x80 | 4));
            else if (NgCode >= 0) Send(Header("NG", cmd, std::uint8_t(0x80 | NgCode)));
            else if (CallBack) Send(Header("OK", cmd, Random()));
            else Send(Header("ST", cmd, Random()));
        } else if (cmd == 0xAA) {
            if (!IgnoreKeepAlives) Send(Header("OK", cmd, Random()));
        } else if (cmd == 'A' || cmd == '&') {
            Send(Header("OK", cmd, Random()));
        }
    }
}
