/*
 * Turns four-byte event records into one-line texts and puts the ring memory in newest-first
 * order. DecodeEvent picks the path from the global DeviceType: EventTextKV5 for KV5 types,
 * otherwise EventText, which splits into Kv10Description and Kv6Description. Wording comes from
 * Tekst tables, names from LcdImages[0] or PanelImage, so DeviceType and these images must already
 * match the panel the events came from.
 */
#include "core/EventDecode.h"
#include <QStringList>
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/Encodings.h"
#include "core/UnitVAR.h"

// Precondition: i is 0..255. A larger index would read the address groups, which start at byte
// 1024.
TEventRecord EventAt(const TEventReadBuffer &buf, int i)
{
    TEventRecord e;
    for (int k = 0; k < EventRecordSize; ++k) e.B[k] = buf[i * EventRecordSize + k];
    return e;
}

TEventRecord EventRecordOf(const std::uint8_t *event4)
{
    TEventRecord e;
    for (int k = 0; k < EventRecordSize; ++k) e.B[k] = event4[k];
    return e;
}

bool UnrollEventRing(const TEventReadBuffer &ring, TEventReadBuffer &target)
{
    const TEventReadBuffer src = ring;  // ring and target may be one buffer
    // The newest entry is the one just before a gap, so the search takes the first used entry
    // whose successor, modulo 256, is a gap. A full or erased ring has no gap and an empty one no
    // used entry; n then stays -1.
    int n = -1;
    for (int i = 0; i < EventCount && n < 0; ++i)
        if (!EventAt(src, i).IsGap() && EventAt(src, (i + 1) % EventCount).IsGap()) n = i;
    if (n < 0) return false;
    TEventReadBuffer out;
    for (int i = 0; i < EventCount; ++i) {
        for (int k = 0; k < EventRecordSize; ++k)
            out[i * EventRecordSize + k] = src[n * EventRecordSize + k];
        for (int k = 0; k < EventAddrGroup; ++k)
            out[EventAddrOfs + i * EventAddrGroup + k] = src[EventAddrOfs + n * EventAddrGroup + k];
        // Walking backwards gives ever older entries: from n = 2 the order is 2, 1, 0, 255, 254
        // and so on down to 3.
        n = n == 0 ? EventCount - 1 : n - 1;
    }
    target = out;
    return true;
}

namespace {
QString Unknown30() { return QString(30, QLatin1Char('?')); }

// One text id holds a whole table, one line per code. count limits the codes, and the second check
// covers a text with fewer lines than that.
QString TableLine(int id, int code, int count)
{
    if (code < 0 || code >= count) return Unknown30();
    const QStringList lines = Tekst(id).split(QLatin1Char('\n'));
    return code < lines.size() ? lines[code] : Unknown30();
}

QString Dash(int markId) { return QStringLiteral("- ") + Tekst(markId); }

// Name slots: a slot whose bytes do not lie in the image gives no name.
QString LcdName(int base, int slot)
{
    // Slots count from 1 and end at base + slot * 16, so with base 2032 slot 1 still fits the 2048
    // bytes and slot 2 does not.
    if (slot < 1 || base + slot * 16 > 2048) return QString();
    const TLcdKeypadImage &lcd = LcdImages[0];
    return ReadLcdName16(TBytesIn(lcd.data(), lcd.size()), base, slot);
}

QString ImageName(const Dl_Dt &var, int slot)
{
    const int base = var.a;
    if (base >= NoVarAddress || slot < 1 || base + slot * 16 > 1024) return QString();
    return ReadName16(TBytesIn(PanelImage.data(), PanelImage.size()), base, slot);
}
}

QString ZoneEventText(int code) { return TableLine(txt::evZoneTexts, code, 13); }
QString PartitionEventText(int code) { return TableLine(txt::evPartitionTexts, code, 20); }
QString SystemEventText(int code) { return TableLine(txt::evSystemTexts, code, 45); }

QString EventDatePart(const TEventRecord &e)
{
    const QString unknown = QStringLiteral("\?\?/\?\? \?\?:\?\?");
    const int day = e.Day(), month = e.Month(), m = e.MinuteOfDay();
    // Month 13 to 15 and minutes from 1440 up fit the bit fields but no clock or calendar. Bytes
    // 0x52 0x1C mean month 5 and minute 2 * 256 + 28 = 540, so 9:00. Both results have 11
    // characters, which keeps the class letter at index 12.
    if (day == 0 || month == 0 || month > 12 || m >= 1440) return unknown;
    return QStringLiteral("%1/%2 %3:%4")
        .arg(day, 2)
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(m / 60, 2)
        .arg(m % 60, 2, 10, QLatin1Char('0'));
}

namespace {
QString GapLine() { return QString(13, QLatin1Char(' ')) + Tekst(txt::evGap); }

QString UserSuffix(int slot, int number)
{
    return Dash(txt::evUserMark) + QString::number(number) + QStringLiteral(": ") +
           LcdName(LcdUserNamesAddr, slot);
}

QString Kv10Description(int c, int b)
{
    if (c == 0) {
        if (b >= 0xE0) return Unknown30();
        const int n = (b & 15) + 1;
        return ZoneEventText(b >> 4) + Dash(txt::evInputMark) + QString::number(n) + QStringLiteral(": ") +
               LcdName(LcdInputNamesAddr, n);
    }
    if (c >= 1 && c <= 4) {
        int e = b >> 4, v = b & 15;
        QString t;
        // High nibble 15 with a nonzero low nibble is event 18 with its source stored as 15 - v:
        // 0xF5 gives source 10. Setting e to 0 lets the source suffix below run, which codes from
        // 8 up skip.
        if (e == 15 && v != 0) {
            t = PartitionEventText(18);
            v = 15 - v;
            e = 0;
        } else {
            t = PartitionEventText(e);
        }
        t += Dash(txt::evPartitionMark) + QString::number(c) + QStringLiteral(": ") + LcdName(LcdPartitionNamesAddr, c);
        // Sources 0 to 12 are users, with 13 name slots per partition: partition 2, user 3 reads
        // slot 17. The values 13 to 15 name other sources.
        if (e < 8) {
            if (v == 13) t += Tekst(txt::evSrcInput);
            else if (v == 14) t += Tekst(txt::evSrcTimer);
            else if (v == 15) t += Tekst(e == 0 || e == 2 ? txt::evSrcQuick : txt::evSrcDownloading);
            else t += UserSuffix((c - 1) * 13 + v + 1, v);
        }
        return t;
    }
    if (c == 5) return b >= 45 ? Unknown30() : SystemEventText(b);
    return Unknown30();
}

QString Kv6Description(int c, int b)
{
    if (c == 0) {
        if (b >= 56) return Unknown30();
        const int n = (b & 7) + 1;
        return ZoneEventText(b >> 3) + Dash(txt::evInputMark) + QString::number(n) + QStringLiteral(": ") +
               LcdName(LcdInputNamesAddr, n);
    }
    if (c == 1 || c == 2) {
        if (b >= 0xB0) return Unknown30();
        // Maps the high nibble to a line of the partition table; the check above keeps it in
        // 0..10. Nibble 1 becomes 4 instead of 5 when IsKv6Plus holds.
        static const int kMap[11] = {0, 5, 7, 13, 1, 2, 16, 17, 18, 19, 3};
        int code = kMap[b >> 4];
        if ((b >> 4) == 1 && IsKv6Plus(DeviceType)) code = 4;
        QString t = PartitionEventText(code) + Dash(txt::evPartitionMark) + QString::number(c) +
                    QStringLiteral(": ") + LcdName(LcdPartitionNamesAddr, c);
        switch (code) {
        case 0: case 3: case 4: case 5: case 7: case 13: case 18: {
            const int r = b & 15;
            if (r == 14) t += Tekst(txt::evSrcInput);
            else if (r == 15) t += Tekst(txt::evSrcTimer);
            else t += UserSuffix(r + 1, r);
            break;
        }
        default: break;
        }
        return t;
    }
    if (c == 5) {
        // One byte packs several ranges: 33..37 become partition texts 8..12, 38..50 users 0..12
        // with name slots 1..13, and 51 downloading. Higher values fall through to the unknown
        // text.
        if (b <= 32) return SystemEventText(b);
        if (b <= 37) return PartitionEventText(b - 25);
        if (b <= 50) return PartitionEventText(6) + UserSuffix(b - 37, b - 38);
        if (b == 51) return PartitionEventText(6) + Tekst(txt::evSrcDownloading);
    }
    return Unknown30();
}
}

QString EventText(const TEventRecord &e)
{
    if (e.IsGap()) return GapLine();
    QString line = EventDatePart(e) + QLatin1Char(' ');
    if (IsKv10(DeviceType)) line += Kv10Description(e.Class(), e.Code());
    else if (DeviceType >= 97 && DeviceType <= 111) line += Kv6Description(e.Class(), e.Code());
    return line;
}

namespace {
// One code's letter and text for each state of the restore flag; a text of 0 marks a combination
// that EventTextKV5 reports as unknown.
struct Kv5Entry {
    char letter;
    int text;        // 0: unknown code
    char letterR;
    int textR;       // with the restore flag
};

// By class h (0..3) and code l.
const Kv5Entry kKv5Input[8] = {
    {'A', txt::evKv5InLine, 'A', txt::evKv5LineEnd},       {'A', txt::evKv5InInterior, 'A', txt::evKv5LineEnd},
    {'A', txt::evKv5InEntry, 'A', txt::evKv5LineEnd},      {'A', txt::evKv5PanicSilent, 'A', txt::evKv5PanicEnd},
    {'A', txt::evKv5PanicLoud, 'A', txt::evKv5PanicEnd},   {'A', txt::evKv5Fire, 'A', txt::evKv5LineEnd},
    {'A', txt::evKv5Tamper24, 'A', txt::evKv5LineEnd},     {'A', txt::evKv5DetTamper, 'A', txt::evKv5DetTamperEnd}};
const Kv5Entry kKv5User[8] = {
    {'C', txt::evKv5QuickArm, 'C', txt::evKv5QuickArm},   {'C', txt::evKv5Disarm, 'C', txt::evKv5Arm},
    {'C', txt::evKv5DisarmEntry, 'C', txt::evKv5ArmEntry}, {'C', txt::evKv5Reset, 0, 0},
    {'A', txt::evKv5Duress, 0, 0},                         {'A', txt::evKv5Code3, 0, 0},
    {'A', txt::evKv5Med, 0, 0},                            {'A', txt::evKv5KbdTamper, 'A', txt::evKv5KbdTamperEnd}};
const Kv5Entry kKv5System[16] = {
    {'T', txt::evKv5AcTrbl, 'T', txt::evKv5AcRest},     {'T', txt::evKv5BattTrbl, 'T', txt::evKv5BattRest},
    {'T', txt::evKv5FuseTrbl, 'T', txt::evKv5FuseRest}, {'T', txt::evKv5SirenTrbl, 'T', txt::evKv5SirenRest},
    {'T', txt::evKv5BusTrbl, 'T', txt::evKv5BusRest},   {'T', txt::evKv5MonTrbl, 'T', txt::evKv5MonRest},
    {'F', txt::evKv5RtcProg, 'T', txt::evKv5RtcErr},    {'T', txt::evKv5Restart, 0, 0},
    {' ', txt::evKv5CallBack, 0, 0},                    {' ', txt::evKv5DwnlOk, 0, 0},
    {' ', txt::evKv5DwnlFail, 0, 0},                    {' ', txt::evKv5Test, 0, 0},
    {'F', txt::evKv5ServiceOn, 0, 0},                   {'F', txt::evKv5ServiceOff, 0, 0},
    {0, 0, 0, 0},                                       {'T', txt::evKv5LineTrbl, 'T', txt::evKv5LineRest}};
const Kv5Entry kKv5Factory = {'F', txt::evKv5Factory, 0, 0};

QString Pad30(const QString &s) { return s.leftJustified(30, QLatin1Char(' ')); }

QString Kv5InputSuffix(int k)
{
    if (k == 6) return Tekst(txt::evSrcKeypad);
    return Dash(txt::evInputMark) + QString::number(k) + QStringLiteral(": ") + ImageName(pv::OpisWe0, k);
}

QString Kv5UserSuffix(int code, int k)
{
    if (k == 6) return Dash(txt::evUserMark) + QStringLiteral(" : ") + ImageName(pv::OpisUz1, 6);
    if (k == 7) return Tekst(txt::evSrcService);
    if (k == 8) return code == 3 ? Tekst(txt::evSrcInput) : QString();
    if (k == 0) return Dash(txt::evUserMark) + QStringLiteral("0: ");
    return Dash(txt::evUserMark) + QString::number(k) + QStringLiteral(": ") + ImageName(pv::OpisUz1, k);
}
}

QString EventTextKV5(const TEventRecord &e)
{
    if (e.IsGap()) return GapLine();
    // Bit 7 of B[2] is the restore flag here, so Class() would mix it in: 0xC7 is restore, class
    // 2, day 7.
    const int h = (e.B[2] >> 5) & 3;
    const bool restore = (e.B[2] & 0x80) != 0;
    const int b = e.B[3];
    int l = b & 7;
    const int k = b >> 3;
    // System codes use five bits, except that low bits 110 always mean code 6 and leave the upper
    // five for the user. 0x0F becomes code 15, while 0x36 stays 6 with k = 6.
    if (h == 2 && l != 6) l = b & 0x1F;

    const QString line = EventDatePart(e) + QLatin1Char(' ');
    // These take their wording from the zone table; the letter is split off first so that padding
    // the rest to 30 lines up the input column.
    if (h == 3 && l == 0) {
        const QString t = ZoneEventText(restore ? 12 : 11);
        return line + t.left(1) + Pad30(t.mid(1).trimmed()) + Dash(txt::evInputMark) + QString::number(k) +
               QStringLiteral(": ") + ImageName(pv::OpisWe0, k);
    }
    const Kv5Entry *entry = nullptr;
    if (h == 0) entry = &kKv5Input[l];
    else if (h == 1) entry = &kKv5User[l];
    else if (h == 2 && l < 16) entry = &kKv5System[l];
    else if (h == 2 && l == 31) entry = &kKv5Factory;
    const char letter = entry ? (restore ? entry->letterR : entry->letter) : 0;
    const int text = entry ? (restore ? entry->textR : entry->text) : 0;
    if (text == 0) {
        static const char *const kClass[4] = {"00", "01", "10", "11"};
        return line + Tekst(txt::evUnknownCode) + QLatin1String(kClass[h]) + QLatin1Char('/') +
               QString::asprintf("%02X", l) + (restore ? Tekst(txt::evUnknownRestore) : QStringLiteral(" * "));
    }
    QString d = Tekst(text);
    // k names an input for class 0 and user code 2, and a user for user codes 1 and 3 and for
    // system code 6 without the restore flag; elsewhere it is dropped.
    if (h == 0 || (h == 1 && l == 2)) d = Pad30(d) + Kv5InputSuffix(k);
    else if ((h == 1 && (l == 1 || l == 3)) || (h == 2 && l == 6 && !restore)) d = Pad30(d) + Kv5UserSuffix(l, k);
    return line + QLatin1Char(letter) + d;
}

QString DecodeEvent(const TEventRecord &e) { return IsKv5(DeviceType) ? EventTextKV5(e) : EventText(e); }
