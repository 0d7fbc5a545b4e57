/*
 * Answers a program's serial protocol as an alarm panel would, for tests, and spoils chosen
 * answers on request. Input gathers bytes into frames, unscrambles and checks them, records them
 * in lists a test can read, and replies through Send, which hands the bytes to Output. Type 80
 * speaks the KV-5 framing with its own cipher; the other types use Modem and 16-byte headers.
 * Running counters that start a command's handling pick the faults by position. All replies draw
 * on one random sequence, so an added or dropped draw changes the bytes of later replies.
 */
#include "tests/devices/PanelSession.h"
#include <QFile>
#include <QTimer>

TPanelSession::TPanelSession(const QString &keyFile)
{
    QFile f(keyFile);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray k = f.readAll();
    // 3200 is 128 modem bytes plus 12 tables of 256. A file of another size leaves m_keysOk unset
    // and no table filled from it.
    if (k.size() != 3200) return;
    for (int i = 0; i < 128; ++i) m_modem[i] = std::uint8_t(k[i]);
    for (int t = 0; t < 12; ++t)
        for (int i = 0; i < 256; ++i) m_kv5[t][i] = std::uint8_t(k[128 + t * 256 + i]);
    m_keysOk = true;
}

// A linear congruential step, so a given seed repeats the same replies. The result lies in 0..126:
// bit 7 stays clear, which keeps these statuses apart from the NG ones, built as 0x80 | code.
std::uint8_t TPanelSession::Random()
{
    m_seed = m_seed * 1103515245u + 12345u;
    return std::uint8_t((m_seed >> 16) % 127);
}

// The panel's keystream: entry (status & 0x7F) + 1 for the first byte after the start.
void TPanelSession::Modem(QByteArray &b, int last, int start) const
{
    // The byte at start picks the key and stays in the clear, so a second call with the same range
    // undoes the first. A status of 0x84 gives j = 4, and the next byte takes entry 5; 0x7F wraps
    // to entry 0.
    int j = std::uint8_t(b[start]) & 0x7F;
    for (int k = start + 1; k <= last; ++k) {
        j = (j + 1) % 128;
        b[k] = char(std::uint8_t(b[k]) ^ m_modem[j]);
    }
}

// Like Modem this is its own inverse, but the first byte uses entry r itself, not r + 1. A
// negative table needs no key file: with a start byte of 5 the keys run 0x41, 0x42 and so on.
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
        // Drawn even when HelloRandom replaces it, so forcing the byte does not shift the random
        // sequence of the replies that follow.
        const std::uint8_t r = Random();
        h += char(HelloRandom >= 0 ? std::uint8_t(HelloRandom) : r);
        h += Identifier.left(8).leftJustified(8, '\0');
        std::uint8_t x = 0;
        // The fixed indices count on Kv5Header being two bytes: random at 3, identifier at 4..11,
        // check at 12. The check is taken over the clear bytes, before Kv5 scrambles 4..11, and
        // itself goes out in the clear.
        for (int i = 1; i <= 11; ++i) x ^= std::uint8_t(h[i]);
        h += char(x);
        Kv5(h, 11, 3, Kv5Table);
        // Applied after the check and the scrambling, so the damage hits the byte as sent and the
        // check no longer fits it. The index counts from the 01 byte, not from Noise.
        if (HelloDamageAt >= 0 && HelloDamageAt < h.size()) h[HelloDamageAt] = char(std::uint8_t(h[HelloDamageAt]) ^ HelloDamage);
        return Noise + h;
    }
    QByteArray h(13, '\0');
    h[0] = 1;
    h[1] = LowerHi ? 'h' : 'H';
    h[2] = LowerHi ? 'i' : 'I';
    h[3] = char(Type);
    const std::uint8_t s = Random();
    h[4] = char(s);
    // Identifier must hold at least three bytes here; the KV-5 branch pads a short one instead.
    for (int i = 0; i < 3; ++i) h[5 + i] = Identifier.at(i);
    h[8] = 0x11;
    h[9] = 0x22;
    h[10] = 0x33;
    // The status goes out twice, clear at 4 and scrambled here. SpoilCopy flips the lowest bit so
    // that the two disagree.
    h[11] = char(SpoilCopy ? s ^ 1 : s);
    h[12] = 0x44;
    Modem(h, 12, 4);
    return Noise + h;
}

bool TPanelSession::Kv5HelloPasses(const QByteArray &hello, int table) const
{
    // The last 13 bytes are the hello itself, whatever Noise came before it.
    QByteArray h = hello.right(13);
    Kv5(h, 11, 3, table);
    std::uint8_t x = 0;
    // The range includes the check byte, so an intact hello gives 0 with the right table. Another
    // table passes too if its eight key bytes happen to XOR to the same value.
    for (int i = 1; i <= 12; ++i) x ^= std::uint8_t(h[i]);
    return x == 0;
}

QByteArray TPanelSession::Header(const char st[2], std::uint8_t cmd, std::uint8_t status, std::uint8_t wb,
                                 std::uint8_t nb)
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
    h[9] = char(wb);
    h[10] = char(nb);
    // Scrambles bytes 5..15; the status at 4 stays clear because the receiver needs it to find the
    // key entry.
    Modem(h, 15, 4);
    return h;
}

QByteArray TPanelSession::SessionReply(const QByteArray &name)
{
    if (Type == 80) return Kv5Reply(name.constData());
    if (name == "ST") return Header("ST", '1', Random());
    // Needs a non-empty name: apart from "AA", its first character is the command echoed.
    return Header("OK", name == "AA" ? 0xAA : std::uint8_t(name.at(0)), Random());
}

TPanelSession::TLateSession::TLateSession(TPanelSession &p, int k) : panel(p), leader(p.Leader), trailer(p.Trailer)
{
    // k is the caller's own counter, so an entry at 2 matches the third transfer and the third
    // on-line frame alike.
    if (!p.LateSessionAt.contains(k)) return;
    // The extra reply travels in Leader or Trailer, so it leaves only if the command sends
    // something while this object lives. A command left silent drops it.
    const QByteArray late = p.SessionReply(p.LateSessionAt.value(k));
    if (p.LateSessionBehind) p.Trailer += late;
    else p.Leader = late + p.Leader;
}

TPanelSession::TLateSession::~TLateSession()
{
    // Puts back the values saved before the late reply was added, on every return path of the
    // caller, so it cannot stick to the next command.
    panel.Leader = leader;
    panel.Trailer = trailer;
}

// The transfer commands: "u" reads 16 shl WB bytes from block NB, 165 and "Z"
// carry the same data twice (a block is stored only when both agree), "R" ends.
void TPanelSession::Transfer(std::uint8_t cmd, int wb, int nb, const QByteArray &data)
{
    // Counted before any fault is looked up, so silent and refused transfers use up a number as
    // well.
    const int k = Transfers++;
    const TLateSession late(*this, k);
    // For example "u 0A 2" is a read of block 10 with WB 2; the block is in hex and WB in decimal.
    Runs << (cmd == 'R' ? QStringLiteral("R")
                        : QString::fromLatin1(cmd == 0xA5 ? "A5" : cmd == 'u' ? "u" : "Z") + QLatin1Char(' ') +
                              QString::number(nb, 16).rightJustified(2, '0').toUpper() + QLatin1Char(' ') +
                              QString::number(wb));
    if (SilentAt.contains(k)) return;
    if (NgAt.contains(k)) {
        Send(Header("NG", cmd, std::uint8_t(0x80 | XferNgCode), std::uint8_t(wb), std::uint8_t(nb)));
        return;
    }
    int ewb = wb, enb = nb;
    // Only the echoed numbers change. For a read the data follows them too, so asking for block 5
    // returns a reply that is consistent in itself but belongs to block 6. A store still uses the
    // requested wb and nb.
    if (WrongEchoAt.contains(k)) {
        if (EchoWb3) {
            ewb = 3;
            enb = 127;
        } else {
            enb = nb + 1;
        }
    }
    const int n = 16 << ewb;
    if (cmd == 'u') {
        // Blocks from 64 up lie in Events, counted from its start: block 66 begins at byte 32.
        // Bytes past the end of either store read as zero.
        const int from = 16 * (enb >= 64 ? enb - 64 : enb);
        const QByteArray &src = enb >= 64 ? Events : Image;
        QByteArray d = src.mid(from, n).leftJustified(n, '\0');
        // The mask is never zero and depends on k: reading 3 is XORed with 0x43. Two spoiled
        // readings of one block therefore differ unless their counters are a multiple of 64 apart.
        if (SpoilAt.contains(k)) d[n / 2] = char(d[n / 2] ^ (0x40 | (k & 0x3F)));  // each spoiled reading its own
        QByteArray r = Header("OK", cmd, Random(), std::uint8_t(ewb), std::uint8_t(enb));
        Modem(r, 15, 4);  // back to the clear: the header and the data go in one run
        r += d;
        // The key entries run on from the header into the data, so data byte 0, at index 16, takes
        // entry (status + 12) % 128.
        Modem(r, 15 + n, 4);
        Send(r);
        return;
    }
    if (cmd == 0xA5) {
        m_pendWb = wb;
        m_pendNb = nb;
        m_pendData = data;
    } else if (cmd == 'Z') {
        // A store needs the same WB, block and data as the 165 frame held before it, and must fit
        // the 1024 bytes of Image.
        if (wb == m_pendWb && nb == m_pendNb && data == m_pendData && nb < 64 && 16 * nb + data.size() <= 1024) {
            Image.replace(16 * nb, int(data.size()), data);
            // Stored counts in 16-byte blocks: WB 2 at block 8 adds 8, 9, 10 and 11.
            for (int b = 0; b < (1 << wb); ++b) Stored << nb + b;
        }
        // Cleared whether or not the pair agreed, so another "Z" needs a new 165 frame first; -1
        // can match no received byte.
        m_pendWb = m_pendNb = -1;
    }
    // The answer is OK even when a "Z" did not match its 165 frame; Stored and Image show what was
    // really taken.
    Send(Header("OK", cmd, Random(), std::uint8_t(ewb), std::uint8_t(enb)));
}

// The same layout as Kv5Frame with an eight-byte body: 13 bytes, with 4..11 scrambled and the
// check at 12 clear.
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

void TPanelSession::Later(qint64 dueUs, std::function<void()> f)
{
    // Rounds up so that nothing leaves early: 1300 µs ahead waits 2 ms, and a time already past
    // waits 0. The clock must be running before the call.
    const qint64 ms = std::max<qint64>(0, (dueUs - m_clock.nsecsElapsed() / 1000 + 999) / 1000);
    // With m_pace as the context, Qt drops a waiting callback once m_pace is destroyed.
    QTimer::singleShot(int(ms), Qt::PreciseTimer, &m_pace, std::move(f));
}

void TPanelSession::Send(const QByteArray &reply)
{
    if (!Output) return;
    // Leader and Trailer are copied in now, so a paced reply keeps its late session reply after
    // TLateSession has restored them.
    const QByteArray all = Leader + reply + Trailer;
    BytesOut += all.size();
    if (BitRate > 0) {
        // The reply leaves in pieces as the line carries them.
        if (!m_clock.isValid()) m_clock.start();
        // Starts when the line is free, not merely now, so a second reply queues behind the pieces
        // of the first.
        qint64 t = std::max(m_clock.nsecsElapsed() / 1000, m_txFreeUs);
        for (int at = 0; at < all.size(); at += 16) {
            const QByteArray piece = all.mid(at, 16);
            t += LineUs(piece.size());
            Later(t, [this, piece] {
                if (Output) Output({piece});
            });
        }
        m_txFreeUs = t;
        return;
    }
    // Both parts go in one Output call as two chunks. Splitting applies only to the unpaced path.
    if (SplitAt > 0 && SplitAt < all.size()) Output({all.left(SplitAt), all.mid(SplitAt)});
    else Output({all});
}

void TPanelSession::Input(const QByteArray &bytes)
{
    // m_arrived is set only while a delayed chunk is handed back in, which keeps it from being
    // counted or delayed a second time.
    if (!m_arrived) BytesIn += bytes.size();
    if (BitRate > 0 && !m_arrived) {
        // Taken once its last byte has crossed the line.
        if (!m_clock.isValid()) m_clock.start();
        // Receiving has its own free time, apart from m_txFreeUs, so the two directions do not
        // hold each other up.
        m_rxFreeUs = std::max(m_clock.nsecsElapsed() / 1000, m_rxFreeUs) + LineUs(bytes.size());
        Later(m_rxFreeUs, [this, bytes] {
            m_arrived = true;
            Input(bytes);
            m_arrived = false;
        });
        return;
    }
    m_in += bytes;
    for (;;) {
        const int at = m_in.indexOf(QByteArray("\x01\x01\x01", 3));
        if (at < 0) {
            // The last two bytes may be the beginning of a start mark whose rest comes in the next
            // chunk.
            if (m_in.size() > 2) m_in = m_in.right(2);
            return;
        }
        m_in.remove(0, at);
        if (Type == 80) {
            if (m_in.size() < 5) return;
            // The letters are in the clear: "RD" carries 1 payload byte, "WR" 33, the session commands 8.
            const QByteArray letters = m_in.mid(3, 2);
            const int p = letters == "RD" ? 1 : letters == "WR" ? 33 : letters == "OL" ? 9 : 8;
            // The ten are three start bytes, two letters, the random byte, the check and three
            // 0xFF. So "RD" takes 11 bytes, "WR" 43, "OL" 19 and a session command 18.
            const int size = 10 + p;
            if (m_in.size() < size) return;
            QByteArray f = m_in.left(size);
            m_in.remove(0, size);
            Kv5(f, 5 + p, 5, Kv5Table);
            std::uint8_t x = 0;
            // The check covers the letters, the random byte and the payload in the clear, so
            // unscrambling must come first.
            for (int i = 3; i <= 5 + p; ++i) x ^= std::uint8_t(f[i]);
            const QString cmd = QString::fromLatin1(f.mid(3, 2));
            if (x != std::uint8_t(f[6 + p]) || f.mid(7 + p, 3) != QByteArray(3, char(0xFF))) {
                // A bad frame is noted but gets no answer. It has already left m_in, so the search
                // goes on behind it.
                Commands << QStringLiteral("?");
                continue;
            }
            Commands << cmd;
            if (Silent) continue;
            if (cmd == QLatin1String("RD") || cmd == QLatin1String("WR") || cmd == QLatin1String("OL")) {
                Kv5Transfer(cmd, f.mid(6, p));
                continue;
            }
            const bool pwdOk = f.mid(6, 8) == Password.left(8);
            if (!pwdOk) ++WrongPasswords;
            if (cmd == QLatin1String("ST")) {
                // "ST" both opens the session and keeps it alive. The command is already in the
                // list, so the first one counts 1 and only later ones are ignored as keep-alives.
                if (IgnoreStarts || (IgnoreKeepAlives && Commands.count(cmd) > 1)) continue;
                if (!pwdOk || NgCode >= 0) Send(Kv5Reply("ng"));
                else Send(Kv5Reply(CallBack ? "sd" : "st"));
            } else if (cmd == QLatin1String("SP")) {
                // Counts down: with 2, the first two "SP" get no answer and the third does.
                if (IgnoreEnds > 0) --IgnoreEnds;
                else Send(Kv5Reply("sp"));
            } else if (cmd == QLatin1String("SZ")) {
                Send(Kv5Reply("sz"));
            }
            continue;
        }
        if (m_in.size() < 21) return;
        // A data frame (165, "Z") has 16 shl WB bytes after "="; its length comes from WB (in the clear).
        const std::uint8_t c0 = std::uint8_t(m_in[3]);
        // WB of 4 or more is not taken as a data length; such a frame is measured by its closing
        // 0xFF bytes instead.
        const bool data = (c0 == 0xA5 || c0 == 'Z') && std::uint8_t(m_in[4]) < 4;
        int size = 0;
        if (c0 == 'Y' || c0 == 'i' || c0 == 0x96) {
            // On-line frames: 21 bytes (33 with the clock), scrambled from byte 7 up to the FF FF FF.
            size = c0 == 0x96 ? 33 : 21;
            if (m_in.size() < size) return;
            const QByteArray f = m_in.left(size);
            m_in.remove(0, size);
            Online(f);
            continue;
        }
        if (data) {
            // 18 bytes stand before the data and three 0xFF after it: WB 2 makes 21 + 64 = 85.
            size = 21 + (16 << std::uint8_t(m_in[4]));
            if (m_in.size() < size) return;
        } else {
            // The search starts at 17 because the scrambled bytes 7..16 may themselves hold 0xFF.
            // Without the three closing bytes the frame waits for more input.
            const int end = m_in.indexOf(QByteArray(3, char(0xFF)), 17);
            if (end < 0) return;
            size = end + 3;
        }
        QByteArray f = m_in.left(size);
        m_in.remove(0, size);
        // Byte 6 is the key start. A data frame is scrambled up to the closing 0xFF bytes, the
        // others only through 16.
        Modem(f, data ? int(f.size()) - 4 : 16, 6);
        const std::uint8_t cmd = std::uint8_t(f[3]);
        // Bytes 10..16 must repeat 3..9, which hold the command, its two parameters, the key byte
        // and the password.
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
            // A wrong password answers code 4 ahead of any NgCode set by the test.
            if (!pwdOk) Send(Header("NG", cmd, 0x80 | 4));
            else if (NgCode >= 0) Send(Header("NG", cmd, std::uint8_t(0x80 | NgCode)));
            else if (CallBack) Send(Header("OK", cmd, Random()));
            else Send(Header("ST", cmd, Random()));
        } else if (cmd == 0xAA) {
            if (!IgnoreKeepAlives) Send(Header("OK", cmd, Random()));
        } else if (cmd == 'u' || cmd == 0xA5 || cmd == 'Z' || cmd == 'R') {
            // A wrong password never reaches Transfer, so it does not use up a transfer number.
            if (pwdOk) Transfer(cmd, std::uint8_t(f[4]), std::uint8_t(f[5]), data ? f.mid(18, f.size() - 21) : QByteArray());
            else Send(Header("NG", cmd, 0x80 | 4));
        } else if (cmd == 'A' && IgnoreEnds > 0) {
            --IgnoreEnds;
        } else if (cmd == 'A' || cmd == '&') {
            Send(Header("OK", cmd, Random()));
        }
    }
}

// A KV-5 reply: 01, letters, random, body, check over 1..last body byte; body scrambled.
QByteArray TPanelSession::Kv5Frame(const char letters[2], const QByteArray &body, bool spoil)
{
    QByteArray r = QByteArray("\x01", 1) + letters[0] + letters[1];
    r += char(Random());
    r += body;
    std::uint8_t x = 0;
    for (int i = 1; i < r.size(); ++i) x ^= std::uint8_t(r[i]);
    // Flipping one bit of the check leaves the body intact but makes the frame fail.
    r += char(spoil ? x ^ 1 : x);
    Kv5(r, int(r.size()) - 2, 3, Kv5Table);
    return r;
}

void TPanelSession::Kv5Transfer(const QString &cmd, const QByteArray &payload)
{
    const int k = Kv5Transfers++;
    const TLateSession lateSession(*this, k);
    const int b = std::uint8_t(payload[0]);
    if (cmd == QLatin1String("RD")) Kv5Reads << b;
    if (cmd == QLatin1String("OL")) OnlineCommands << payload;
    const bool spoil = Kv5BadCheckAt.contains(k);
    // Builds the block or query number and its 32 bytes. QueryReplies wins over all else, and the
    // four status letters come before Image5, where block 2 would start at byte 64.
    const auto body = [&](int x) {
        QByteArray d(1, char(x));
        if (QueryReplies.contains(x)) d += QueryReplies.value(x).leftJustified(32, '\0');
        else if (x == 'A' || x == 'C' || x == 'E' || x == 'G') d += Kv5StatusReply(x);
        else d += Image5.mid(32 * x, 32).leftJustified(32, '\0');
        return d;
    };
    QByteArray late = Kv5LateQueryAt.contains(k) ? Kv5Frame("rd", body(Kv5LateQueryAt.value(k)), false)
                                                   : QByteArray();
    if (Kv5LateWrAt.contains(k)) late += Kv5Frame("wr", QByteArray(1, char(0xFF)), false);
    if (Kv5SilentAt.contains(k)) {
        if (!late.isEmpty()) Send(late);  // silent, but an earlier reply still comes
        return;
    }
    if (Kv5NgAt.contains(k)) {
        Send(late + Kv5Reply("ng"));
        return;
    }
    if (cmd == QLatin1String("OL")) {
        const QString fault = OlFaults.isEmpty() ? QString() : OlFaults.takeFirst();
        if (fault == QLatin1String("silent")) return;
        if (fault == QLatin1String("late")) {
            // Built at once, so a clock command takes effect now and only the sending waits. By
            // then lateSession is gone, so no late session reply goes with it.
            const QByteArray a = Kv5Frame("ol", Kv5OnlineAnswer(payload), false);
            QTimer::singleShot(OlLateMs, &m_pace, [this, a] { Send(a); });
            return;
        }
        if (fault == QLatin1String("ng")) Send(Kv5Reply("ng"));
        else if (fault == QLatin1String("check") || spoil) Send(Kv5Frame("ol", QByteArray::fromHex("08C000000000000000"), true));
        else Send(Kv5Frame("ol", Kv5OnlineAnswer(payload), false));
        return;
    }
    const bool forged = Kv5ForgedAt.contains(k);
    if (cmd == QLatin1String("RD")) {
        QByteArray d = body(b);
        // Changed before the check is computed, so the frame passes its check with wrong data.
        if (forged) d[1] = char(d[1] ^ 0x5A);
        Send(late + Kv5Frame("rd", d, spoil));
        return;
    }
    // "WR": the first frame of a block is answered 0xFF, the repeat stores it and answers its number.
    if (m_wrPending != b || Kv5EndlessFF) {
        // Block 7 gets 0xFF first and 7 on its repeat; a write to another block in between starts
        // over. Only the number is compared, and the repeat's data is what gets stored.
        m_wrPending = b;
        Send(late + Kv5Frame("wr", QByteArray(1, char(forged ? b : 0xFF)), spoil));
        return;
    }
    m_wrPending = -1;
    if (!spoil) {
        Image5.replace(32 * b, 32, payload.mid(1, 32));
        Kv5Written << b;
    } else {
        // Pending again, so the next write of this block counts as a repeat and can store it.
        m_wrPending = b;  // a reply the computer will not take: the block is not counted
    }
    // A forged answer swaps the two replies, here 0xFF in place of the number, though the block
    // has been stored.
    Send(late + Kv5Frame("wr", QByteArray(1, char(forged ? 0xFF : b)), spoil));
}

// The 32 bytes after the query letter (reply byte i is element i - 5).
QByteArray TPanelSession::Kv5StatusReply(int letter) const
{
    QByteArray d(32, '\0');
    // Takes positions in the whole reply, where 0..4 are the 01, letters, random byte and query
    // letter. Valid ones run from 5 to 36, the month being the last.
    auto at = [&](int i, int v) { d[i - 5] = char(v); };
    const TKv5Status &s = Kv5State;
    if (letter == 'A') {
        at(7, s.SystemFlags);
        at(10, s.OutputBits1);
        at(13, s.OutputBits2);
        at(15, s.Byte15);
        at(16, s.Byte16);
        // Words go low byte first: 0x0102 puts 02 at 18 and 01 at 19.
        at(18, s.TroubleWord & 0xFF);
        at(19, s.TroubleWord >> 8);
        at(23, s.TamperMemory);
        at(24, s.AlarmMemory);
        at(25, s.Fire);
        at(26, s.Alarm);
        at(27, s.ExitTime);
    } else if (letter == 'C') {
        at(11, s.TroubleMemory & 0xFF);
        at(12, s.TroubleMemory >> 8);
    } else if (letter == 'E') {
        for (int z = 0; z < 5; ++z) {
            at(16 + z, s.Zones[z]);
            at(21 + z, s.Entry[z]);
        }
    } else if (letter == 'G') {
        at(32, s.Second);
        at(33, s.Minute);
        at(34, s.Hour);
        at(35, s.Day);
        at(36, s.Month);
    }
    return d;
}

// The "ol" body: code, four parameters, four unused bytes.
QByteArray TPanelSession::Kv5OnlineAnswer(const QByteArray &command)
{
    QByteArray a;
    if (!OlAnswers.isEmpty()) {
        // A prepared answer comes first, and then a clock command leaves Kv5State as it was.
        a = OlAnswers.takeFirst();
    } else if (std::uint8_t(command[0]) == 0xFF) {
        // "FF" minute hour day month year: the clock is set.
        Kv5State.Minute = std::uint8_t(command[1]);
        Kv5State.Hour = std::uint8_t(command[2]);
        Kv5State.Day = std::uint8_t(command[3]);
        Kv5State.Month = std::uint8_t(command[4]);
        Kv5State.Second = 0;
        a = QByteArray(1, char(0xFF));
    } else {
        a = QByteArray(1, char(8)) + OlBeep;
    }
    // Pads or cuts to exactly nine bytes, whatever the length of a prepared answer or OlBeep.
    return a.leftJustified(9, '\0', true);
}

// An on-line frame: the poll's partition and key, the trouble word, the clock.
void TPanelSession::Online(const QByteArray &frame)
{
    QByteArray f = frame;
    const int size = int(f.size());
    // Works on a copy, since poll.Frame keeps the bytes as they came. Bytes 7..17 are scrambled in
    // a 21-byte frame and 7..29 in one of 33.
    Modem(f, size - 4, 6);
    const std::uint8_t cmd = std::uint8_t(f[3]);
    const char end = cmd == 0x96 ? '=' : '!';
    if (f.mid(10, 7) != f.mid(3, 7) || f[17] != end || f.right(3) != QByteArray(3, char(0xFF))) {
        Commands << QStringLiteral("?");
        return;
    }
    Commands << QString(QChar(cmd));
    const int k = Onlines++;
    TOnlinePoll poll;
    poll.Command = cmd;
    poll.Partition = std::uint8_t(f[4]);
    poll.Key = std::uint8_t(f[5]);
    poll.Frame = frame;
    OnlinePolls << poll;
    if (cmd == 0x96) ClockBytes = f.mid(18, 12);
    // Runs after the poll is recorded but before the fault settings are read, so the callback can
    // still choose how this very frame is answered.
    if (OnOnline) OnOnline(k, poll);
    const TLateSession late(*this, k);
    if (Silent || OnlineSilentAt.contains(k)) return;
    if (f.mid(7, 3) != Password.left(3)) {
        ++WrongPasswords;
        Send(Header("NG", cmd, 0x80 | 4));
        return;
    }
    if (OnlineNgAt.contains(k)) {
        Send(Header("NG", cmd, std::uint8_t(0x80 | XferNgCode)));
        return;
    }
    // 0xFF stands for a poll without a key. Keys of silent or refused frames are not counted as
    // taken.
    if (cmd == 'Y' && poll.Key != 0xFF) KeysTaken << poll.Key;
    if (cmd == 0x96) {
        // The panel's clock takes the hour and the minute sent.
        ClockHour = std::uint8_t(f[18]);
        ClockMinute = std::uint8_t(f[19]);
    }
    const int n = cmd == 'Y' ? 44 : cmd == 'i' ? 18 : 16;
    QByteArray r(n, '\0');
    r[0] = 1;
    r[1] = 'O';
    r[2] = 'K';
    r[3] = 0x07;
    const std::uint8_t status = Random();
    r[4] = char(status);
    r[5] = 0x61;
    r[6] = 0x62;
    r[7] = 0x63;
    r[8] = char(cmd);
    if (cmd == 'Y') {
        // 4 is outside the valid 0..3; the lookups below mask it, so the rest of the reply then
        // describes partition 0.
        const int p = OnlineBadPartitionAt.contains(k) ? 4 : poll.Partition & 3;
        r[9] = char(p);
        r[11] = char(OnlineSpoilCopyAt.contains(k) ? status ^ 1 : status);
        r[12] = char(ClockHour);
        r[13] = char(ClockMinute);
        for (int i = 0; i < 16; ++i) r[16 + i] = char(OnlineInputs[i]);
        for (int i = 0; i < 6; ++i) r[32 + i] = char(OnlineOutputs[i]);
        r[38] = char(OnlinePartitionStates[p & 3]);
        for (int i = 0; i < 4; ++i) r[39 + i] = char(OnlineLedBytes[p & 3][i]);
    } else if (cmd == 'i') {
        r[11] = char(status);
        // Low byte first, as in the KV-5 status replies.
        r[16] = char(TroubleWord & 0xFF);
        r[17] = char(TroubleWord >> 8);
    } else {
        r[11] = char(status);
        r[12] = char(ClockHour);
        r[13] = char(ClockMinute);
    }
    // Scrambles from byte 5 to the end in one run, so the fields must all be filled in before
    // this.
    Modem(r, n - 1, 4);
    Send(r);
}
