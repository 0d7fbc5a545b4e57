/*
 * Keeps the working copy and the reference copy of a controller's configuration side by side and
 * translates its bytes to and from texts. PanelImage pairs with PanelImageRef, and LcdImages[0]
 * with LcdImages[1] for the names. Stored blocks go to the reference and normally to both copies;
 * edits such as RbzSetName touch the working copy alone, so RbzBlockChanged finds them,
 * RbzBlockBytes supplies the bytes and RbzBlockToReference settles them. For the configuration
 * byte, ConfigKindOf picks the form that the cell text, mask, shown text and edit functions share.
 * Positions count from 1, blocks and offsets from 0.
 */
#include "wireless/RbzImage.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/ValueTexts.h"
#include "platform/T10Error.h"

using u8 = std::uint8_t;

namespace {
// 768 bytes are 48 names of 16 characters, and also the 96 blocks 81..176 of 8 bytes.
std::span<u8> NamesSpan(bool reference) { return {LcdImages[reference ? 1 : 0].data(), 768}; }

// Both 0 and 49 are out of range. 49 is what FindFreeDeviceSlot returns for a full table, so its
// result must be tested before it is used as a position.
void CheckPosition(int p)
{
    if (p < 1 || p > rbz::Positions) RaiseRangeError("device position", p, 1, rbz::Positions);
}

void CheckBlock(int n)
{
    if (n < 0 || n >= rbz::BlockCount) RaiseRangeError("controller block", n, 0, rbz::BlockCount - 1);
}

// The digit at 1-based character n of an edited text (0 when none).
int DigitAt(const QString &t, int n)
{
    // The length is tested first because t.at() must not be called past the end; n must be at
    // least 1. In "3-2-1" the digits are characters 1, 3 and 5.
    return n <= t.size() && t.at(n - 1).isDigit() ? t.at(n - 1).digitValue() : 0;
}

// Takes the part before the first hyphen, or the whole text when there is none: "4-2" gives 4.
int FirstNumber(const QString &t) { return StrToIntDef0(t.section(QLatin1Char('-'), 0, 0).trimmed()); }

// Turns a shown value counted from 1 into a stored one counted from 0. With most = 3, both 0 and 1
// give 0, 4 gives 3 and 9 gives 3 too, so a typed 0 can't wrap into the neighbouring bits.
int MinusOne(int n, int most) { return std::min(std::max(n - 1, 0), most); }

// The stored steps 0, 1, 2, 3 stand for 1, 3, 6 and 9 minutes.
QString Minutes(int t, const QString &sep) { return (t == 0 ? QStringLiteral("1") : QString::number(3 * t)) + sep + Tekst(txt::dnMin); }

// Words of the configuration cells and bus modes, line n of their list.
enum { cCzulosc, cNiska, cSrednia, cWysoka, cDzwiek, cCzas, cKontaktronDolny, cKontaktronBoczny, cImp, cTemp, cOpt, cTest,
       // The values are line numbers of the text list, so both must keep the same order. cNiska,
       // cSrednia and cWysoka must stay adjacent, as ConfigShownText adds 0 to 2 to cNiska.
       cMagistralaWylaczona, cModul, cModuly, cModulow, cAdres, cKv10Ekspander, cWejscia, cWejsc, cKv64Ekspander, cSolvaraEkspander };
QString C(int n) { return TekstLine(txt::rbConfigTexts, n); }
}  // namespace

// Returns a reference into the buffer, so callers also write through it; the range check therefore
// guards writes as well as reads.
u8 &RbzNameByte(int offset, bool reference)
{
    if (offset < 0 || offset >= 768) RaiseRangeError("name offset", offset, 0, 767);
    return LcdImages[reference ? 1 : 0][offset];
}

QString RbzName(int position, bool reference)
{
    CheckPosition(position);
    return ReadName16(NamesSpan(reference), 0, position);
}

void RbzSetName(int position, const QString &text)
{
    CheckPosition(position);
    // leftJustified pads a short text but leaves a long one whole, so left(16) does the cutting.
    // The blanks also overwrite the tail of a longer name stored before.
    WriteName16(NamesSpan(false), 0, position, text.leftJustified(16, QLatin1Char(' ')).left(16));
}

// ---- block map -------------------------------------------------------------

void RbzBlockBytes(int block, u8 out[8])
{
    CheckBlock(block);
    // Block 80 ends at image byte 647. Block 81 starts again at names offset 0 and block 176
    // covers offsets 760..767, the end of the area.
    for (int k = 0; k < 8; ++k)
        out[k] = block <= rbz::LastImageBlock ? PanelImage[8 * block + k] : RbzNameByte(8 * (block - 81) + k);
}

// With workingToo false only the reference is refreshed: unsent edits in the working copy survive,
// and RbzBlockChanged then compares them with the newly stored bytes.
void RbzStoreBlock(int block, const u8 data[8], bool workingToo)
{
    CheckBlock(block);
    for (int k = 0; k < 8; ++k) {
        if (block <= rbz::LastImageBlock) {
            PanelImageRef[8 * block + k] = data[k];
            if (workingToo) PanelImage[8 * block + k] = data[k];
            continue;
        }
        RbzNameByte(8 * (block - 81) + k, true) = data[k];
        if (workingToo) RbzNameByte(8 * (block - 81) + k) = data[k];
        if (block <= 125) {  // a copy the images carry; never written back
            // Block 125 ends at image byte 1007. RbzBlockBytes and RbzBlockChanged take these
            // blocks from the names area, and RbzSetName does not update this copy, so it is no
            // source for the current name.
            PanelImageRef[8 * block + k] = data[k];
            if (workingToo) PanelImage[8 * block + k] = data[k];
        }
    }
}

bool RbzBlockChanged(int block)
{
    CheckBlock(block);
    for (int k = 0; k < 8; ++k) {
        // The choice of buffer must match RbzBlockBytes, or a block could be reported as changed
        // while other bytes are sent.
        const bool differs = block <= rbz::LastImageBlock
                                 ? PanelImage[8 * block + k] != PanelImageRef[8 * block + k]
                                 : RbzNameByte(8 * (block - 81) + k) != RbzNameByte(8 * (block - 81) + k, true);
        if (differs) return true;
    }
    return false;
}

void RbzBlockToReference(int block)
{
    CheckBlock(block);
    for (int k = 0; k < 8; ++k) {
        if (block <= rbz::LastImageBlock) PanelImageRef[8 * block + k] = PanelImage[8 * block + k];
        else RbzNameByte(8 * (block - 81) + k, true) = RbzNameByte(8 * (block - 81) + k);
    }
}

// Image and names offsets overlap: blocks 0 and 81 both give 0, so the offset alone does not
// identify a block.
int RbzBlockOffset(int block) { return block <= rbz::LastImageBlock ? 8 * block : 8 * (block - 81); }

// ---- device records --------------------------------------------------------

int RbzRecordAddr(int position)
{
    CheckPosition(position);
    // A record fills exactly one transfer block: position 1 is at 256, block 32, and position 48
    // at 632, block 79.
    return rbz::RecordAddr + 8 * (position - 1);
}

// The low byte comes first and the top four bits of the third byte are dropped: 45 23 F1 (hex)
// gives 0x12345.
std::uint32_t RbzSerialOf(const u8 *r) { return (r[0] | (r[1] << 8) | (r[2] << 16)) & 0xFFFFFu; }

std::uint32_t RbzSerial(int position, const TPanelImage &img)
{
    const int a = RbzRecordAddr(position);
    const u8 r[3] = {img[a], img[a + 1], img[a + 2]};
    return RbzSerialOf(r);
}

u8 RbzDeviceStatus(int position) { return PanelImage[RbzRecordAddr(position) + 5]; }

bool RbzStoreDeviceStatus(int position, u8 s)
{
    const int a = RbzRecordAddr(position) + 5;
    const bool changed = PanelImage[a] != s;
    // Writing both images keeps a reported status from making the record's block look edited. The
    // change is judged against the working image, before it is overwritten.
    PanelImage[a] = PanelImageRef[a] = s;
    return changed;
}

u8 RbzDeviceCounter(int position) { return PanelImage[RbzRecordAddr(position) + 6]; }

void RbzStoreDeviceCounter(int position, u8 c)
{
    const int a = RbzRecordAddr(position) + 6;
    // Stored in both images for the same reason as the status: a counter is no edit to send.
    PanelImage[a] = PanelImageRef[a] = c;
}

u8 RbzJamState() { return PanelImage[rbz::JamAddr]; }
u8 RbzJamLevel() { return PanelImage[rbz::JamLevelAddr]; }
u8 RbzJamCount() { return PanelImage[rbz::JamCountAddr]; }
u8 RbzExpanderTamper() { return PanelImage[rbz::ExpanderTamperAddr]; }
int RbzPollPeriod(bool reference) { return (reference ? PanelImageRef : PanelImage)[rbz::PollPeriodAddr]; }

double RbzTestStart()
{
    double t = 0;
    // On a little-endian machine byte 247 holds the sign and upper exponent bits of the double at
    // 240..247. Above 64 the value is negative, not a number, or at least 131072 days, so such
    // bytes, eight FF for instance, read as 0, the unset value.
    if (PanelImage[247] <= 64) std::memcpy(&t, &PanelImage[rbz::TestStartAddr], 8);
    return t;
}

// Changes the working image only, so block 30 (240 / 8) counts as changed while the reference
// holds other bytes.
void RbzSetTestStart(double t) { std::memcpy(&PanelImage[rbz::TestStartAddr], &t, 8); }

bool RbzBlockHolds(int block, const u8 data[8])
{
    u8 now[8];
    // Goes through RbzBlockBytes, so the comparison is with the working data, for names blocks
    // too.
    RbzBlockBytes(block, now);
    return std::memcmp(now, data, 8) == 0;
}

u8 RbzBusAddressByte() { return PanelImage[rbz::BusAddrAddr]; }

void RbzSetBusAddressBit(int bit, bool on)
{
    u8 &b = PanelImage[rbz::BusAddrAddr];
    // Only the working image changes here; the byte is in block 0. The bit must be 0..7, as the
    // result is cut back to one byte.
    b = on ? u8(b | (1u << bit)) : u8(b & ~(1u << bit));
}

// Keeps all 24 bits, unlike RbzSerial. A record holding 0x100000 therefore counts as used although
// its 20-bit serial is 0.
static std::uint32_t Serial24(int position)
{
    const int a = RbzRecordAddr(position);
    return PanelImage[a] | (PanelImage[a + 1] << 8) | (PanelImage[a + 2] << 16);
}

u8 RbzType(int position)
{
    CheckPosition(position);
    // Types lie in a table of their own, one byte a position: 128 for position 1 up to 175 for
    // position 48.
    return PanelImage[rbz::TypeAddr + position - 1];
}

bool DevicePositionUsed(int position) { return Serial24(position) != 0; }

bool SerialNotRegistered(std::uint32_t serial)
{
    // Compares the low 20 bits only. Without the test for a used position, serial 0 would match an
    // empty record.
    for (int p = 1; p <= rbz::Positions; ++p)
        if (DevicePositionUsed(p) && RbzSerial(p) == (serial & 0xFFFFFu)) return false;
    return true;
}

u8 DeviceTypeOfSerial(std::uint32_t serial)
{
    // Records of type 0 are passed over, so a device that spans several positions is answered by
    // the one that carries its type.
    for (int p = 1; p <= rbz::Positions; ++p)
        if (Serial24(p) == serial && RbzType(p) != 0) return RbzType(p);
    return 0;
}

int FindFreeDeviceSlot(u8 type)
{
    const int n = DevicePositionsCount(type);
    // Looks for the first run of n unused positions that still ends within the table: a device of
    // four can start at 45 at the latest.
    for (int p = 1; p + n - 1 <= rbz::Positions; ++p) {
        bool free = true;
        for (int q = p; q < p + n && free; ++q) free = !DevicePositionUsed(q);
        if (free) return p;
    }
    return 49;
}

// Twenty bits reach 1048575, so seven digits are enough: 1234 becomes "0001234".
QString SerialText(std::uint32_t serial) { return QString::number(serial & 0xFFFFFu).rightJustified(7, QLatin1Char('0')); }

int RbzFirstPosition(int position)
{
    // Walks back at most three positions, enough for the widest devices of four, and needs the
    // same serial as well as a type. With an expander at 9..12, position 12 gives 9; with no match
    // the position stands for itself.
    const std::uint32_t s = RbzSerial(position);
    for (int q = position; q >= std::max(1, position - 3); --q)
        if (RbzType(q) != 0 && RbzSerial(q) == s) return q;
    return position;
}

// ---- device types ----------------------------------------------------------

QString WirelessDeviceTypeName(int code)
{
    auto par = [](const QString &model, int id) { return model + QStringLiteral(" (") + Tekst(id) + QLatin1Char(')'); };
    switch (code) {
    case 0: return QStringLiteral("^");
    case 1: return QStringLiteral("KLV-100 (PIR)");
    case 2: return par(QStringLiteral("MDT-100"), txt::rbKontaktron);
    case 3: return par(Tekst(txt::rbMdt101), txt::rbKontaktron);
    case 4: return par(QStringLiteral("TSG-100"), txt::rbTesterZasiegu);
    case 5: return par(Tekst(txt::rbTrx200), txt::rbEkspander);
    case 6: return par(Tekst(txt::rbSrn105), txt::rbSygnAkust);
    case 7: return par(QStringLiteral("HVR-100"), txt::rbSterownik);
    case 10: return par(QStringLiteral("SRN-205"), txt::rbSygnalizator);
    case 11: return QStringLiteral("DRKN-150 (PIR+MW)");
    case 12: return par(QStringLiteral("BQL-100"), txt::rbCzZbicia);
    case 13: return par(QStringLiteral("WNZ-100"), txt::rbCzZalania);
    case 14: return QStringLiteral("MDT-100.(") + Tekst(txt::rbKontaktron) + QLatin1Char(')');
    case 15: return QStringLiteral("MDT-101.(") + Tekst(txt::rbKontaktron) + QLatin1Char(')');
    case 16: return par(QStringLiteral("JTM-100"), txt::rbCzWibr);
    case 17: return par(QStringLiteral("TRX-201"), txt::rbEkspander);
    case 18: return par(QStringLiteral("FXH-100"), txt::rbCzDymu);
    default: return QStringLiteral("???");
    }
}

int DevicePositionsCount(int code)
{
    switch (code) {
    case 3: case 6: case 10: case 15: case 16: return 2;
    // A count above 4 would also need a longer search in RbzFirstPosition, which looks back only
    // three positions.
    case 5: case 17: return 4;
    default: return 1;
    }
}

bool DeviceTypeRegistrable(int code, const QString &v)
{
    if ((code >= 1 && code <= 7) || code == 10) return true;
    // A comparison of texts, which orders versions correctly while their parts are single digits,
    // as in "1.06".
    return code >= 11 && code <= 18 && v >= QStringLiteral("1.06");
}

// ---- configuration byte ----------------------------------------------------

TConfigKind ConfigKindOf(int position)
{
    const int t = RbzType(position);
    switch (t) {
    case 1: case 12: return TConfigKind::Sensitivity;
    case 7: return TConfigKind::Mode;
    case 6: return TConfigKind::Siren6;
    case 10: return TConfigKind::Siren10;
    case 11: return TConfigKind::PirMw;
    case 18: return TConfigKind::Smoke;
    case 14: case 15: case 16: return TConfigKind::Reed;
    case 2: case 3: case 4: case 8: case 13: return TConfigKind::None;
    case 5: case 17: return TConfigKind::Expander;
    // Type 0 can still belong to a device that starts earlier, so the neighbours decide below.
    case 0: break;
    default: return TConfigKind::Empty;
    }
    const int first = RbzFirstPosition(position);
    const int ft = RbzType(first);
    // All positions of an expander have an input setting, so those after the first, found by
    // serial, take its form too.
    if (first != position && (ft == 5 || ft == 17)) return TConfigKind::Expander;
    // Types 10 and 16 span two positions and are recognised by the type just before, without
    // comparing serials. The second byte of type 16 has a form of its own (Vibration), while its
    // first is Reed.
    if (position > 1 && RbzType(position - 1) == 10) return TConfigKind::Siren10;
    if (position > 1 && RbzType(position - 1) == 16) return TConfigKind::Vibration;
    return TConfigKind::Empty;
}

u8 ConfigNormalised(int type, u8 b)
{
    const u8 hi = b & 0x80, v = b & 0x7F;
    switch (type) {
    // Types 1 and 7 turn a value above 2 into 0, whereas type 12 looks at two bits and lowers 3 to
    // 2: 0x83 becomes 0x80 for type 1 but 0x82 for type 12. Bit 7 is kept in both cases.
    case 1: case 7: return u8(hi | (v > 2 ? 0 : v));
    case 12: return u8(hi | std::min<int>(v & 3, 2));
    case 6: return u8(b & 0x0F);
    default: return b;
    }
}

QString ConfigCellText(TConfigKind k, u8 b)
{
    const int v = b & 0x7F;
    switch (k) {
    case TConfigKind::Sensitivity: return QString::number(std::min(v, 2) + 1);
    case TConfigKind::Mode: return QString::number(std::min(v, 2));
    // Bits 2-3 come first and bits 0-1 second, both shown from 1: 0x0D gives "4-2".
    case TConfigKind::Siren6: return QStringLiteral("%1-%2").arg(((b >> 2) & 3) + 1).arg((b & 3) + 1);
    case TConfigKind::Siren10: return QStringLiteral("%1-%2-%3").arg((b & 3) + 1).arg((b >> 2) & 3).arg((b >> 4) & 1);
    // Three fields of 2, 3 and 2 bits from the bottom up, the last shown from 0: 0x2D gives
    // "2-4-1".
    case TConfigKind::PirMw: return QStringLiteral("%1-%2-%3").arg((b & 3) + 1).arg(((b >> 2) & 7) + 1).arg((b >> 5) & 3);
    case TConfigKind::Smoke: return QStringLiteral("%1-%2-%3").arg(b & 3).arg((b >> 2) & 3).arg((b >> 4) & 3);
    case TConfigKind::Reed: return QString::number(b & 1);
    case TConfigKind::Vibration: return QStringLiteral("%1-%2").arg((b & 7) + 1).arg((b >> 3) & 7);
    // The wiring takes the top three bits, bit 7 included, and the threshold step the lower five:
    // 0x68 is wiring 3 and step 8, shown as "3-500".
    case TConfigKind::Expander: return QStringLiteral("%1-%2").arg(b >> 5).arg(ThresholdMs(b & 31));
    case TConfigKind::None: return QStringLiteral("-");
    case TConfigKind::Empty: return QString();
    }
    return QString();
}

QString ConfigEditMask(TConfigKind k)
{
    switch (k) {
    case TConfigKind::Sensitivity: case TConfigKind::Mode: case TConfigKind::Reed: return QStringLiteral("9");
    case TConfigKind::Siren6: case TConfigKind::Vibration: return QStringLiteral("0-0");
    case TConfigKind::Siren10: case TConfigKind::PirMw: case TConfigKind::Smoke: return QStringLiteral("9-9-9");
    // Four places after the hyphen hold the largest threshold, 5100, and match the four characters
    // ConfigFromEdit reads there.
    case TConfigKind::Expander: return QStringLiteral("0-9990");
    default: return QString();
    }
}

QString SmokeHeatClassName(int h)
{
    switch (h) {
    case 0: return QStringLiteral("-");
    case 1: return QStringLiteral("A1");
    case 2: return QStringLiteral("A2");
    case 3: return QStringLiteral("B");
    default: return QStringLiteral("??");
    }
}

QString ConfigShownText(TConfigKind k, u8 b, const QString &cell)
{
    const QString czulosc = C(cCzulosc);
    const QString dzwiek = C(cDzwiek);
    const QString czas = C(cCzas);
    const QString min = Tekst(txt::dnMin);
    switch (k) {
    case TConfigKind::Sensitivity:
        return cell + QStringLiteral(": ") + czulosc + QLatin1Char(' ') + C(cNiska + std::min(b & 0x7F, 2));
    case TConfigKind::Mode:
        return cell + QStringLiteral(": ") + Tekst(txt::rbTryb).toLower() + QLatin1Char(' ') + QString::number(std::min(b & 0x7F, 2));
    case TConfigKind::Siren6:
        return cell + QStringLiteral(": ") + dzwiek + QLatin1Char(' ') + QString::number(((b >> 2) & 3) + 1) +
               QStringLiteral(" - ") + czas + QLatin1Char(' ') + Minutes(b & 3, QString());
    case TConfigKind::Siren10: {
        const int t = b & 3;
        QString s = cell + QLatin1Char(':') + czas + (t == 0 ? QStringLiteral("1 ") + min : QLatin1Char(' ') + Minutes(t, QString())) +
                    QStringLiteral(" - ") + dzwiek + QLatin1Char(' ') + QString::number((b >> 2) & 3);
        if (b & 16) s += QStringLiteral(" +") + C(cOpt);
        return s;
    }
    case TConfigKind::PirMw: {
        static const char *const test[] = {"PIR+MW", "PIR", "MW", "??"};
        return cell + QStringLiteral(": ") + czulosc + QStringLiteral(" PIR:") + QString::number((b & 3) + 1) + QStringLiteral(" - ") +
               czulosc + QStringLiteral(" MW:") + QString::number(((b >> 2) & 7) + 1) + QStringLiteral(" - ") + C(cTest) +
               QStringLiteral(": ") + QString::fromLatin1(test[(b >> 5) & 3]);
    }
    case TConfigKind::Smoke: {
        const int h = b & 3, n = (b >> 2) & 3, t = (b >> 4) & 3;
        QString s = cell + QStringLiteral(": ");
        // A zero field is left out of the text, so with both h and n at 0 just the cell and its
        // colon remain.
        if (h != 0) s += C(cTemp) + QLatin1Char(' ') + SmokeHeatClassName(h);
        if (n != 0)
            s += QStringLiteral(" - ") + dzwiek + QLatin1Char(' ') + QString::number(n) + QStringLiteral(" - ") + czas +
                 (t == 0 ? QStringLiteral(" 1 ") : QLatin1Char(' ') + QString::number(3 * t) + QLatin1Char(' ')) + min;
        return s;
    }
    case TConfigKind::Reed:
        return QString::number(b & 1) + QLatin1Char(':') + C((b & 1) ? cKontaktronBoczny : cKontaktronDolny);
    case TConfigKind::Vibration:
        return cell + QStringLiteral(": ") + czulosc + QLatin1Char(' ') + QString::number((b & 7) + 1) + QStringLiteral(" - ") +
               QString::number((b >> 3) & 7) + QLatin1Char(' ') + C(cImp);
    case TConfigKind::Expander:
        return InputWiringName(b >> 5, true) + QStringLiteral(" - ") + QString::number(ThresholdMs(b & 31)) + QStringLiteral("ms.");
    case TConfigKind::None: return QStringLiteral("-");
    case TConfigKind::Empty: return cell;
    }
    return cell;
}

u8 ConfigFromEdit(TConfigKind k, const QString &text, u8 old)
{
    // Bit 7 is not part of the edited value in most forms, so it is carried over from the old
    // byte. Typed values beyond a field's range are limited to it, so they can't spill into the
    // next field.
    const u8 hi = old & 0x80;
    const int n = StrToIntDef0(text.trimmed());
    switch (k) {
    case TConfigKind::Sensitivity: return u8(hi | MinusOne(n, 2));
    case TConfigKind::Mode: return u8(hi | std::min(std::max(n, 0), 2));
    // The reverse of ConfigCellText: "3-2" stores 2 * 4 + 1 = 9, plus the old bit 7.
    case TConfigKind::Siren6: return u8(hi | MinusOne(FirstNumber(text), 3) * 4 | MinusOne(DigitAt(text, 3), 3));
    case TConfigKind::Siren10:
        return u8(hi | MinusOne(DigitAt(text, 1), 3) | std::min(DigitAt(text, 3), 3) * 4 | (DigitAt(text, 5) != 0 ? 16 : 0));
    case TConfigKind::PirMw:
        return u8(hi | MinusOne(DigitAt(text, 1), 3) | MinusOne(DigitAt(text, 3), 7) * 4 | std::min(DigitAt(text, 5), 2) * 32);
    case TConfigKind::Smoke:
        return u8(hi | std::min(DigitAt(text, 1), 3) | std::min(DigitAt(text, 3), 3) * 4 | std::min(DigitAt(text, 5), 3) * 16);
    case TConfigKind::Reed: return u8(hi | std::min(std::max(n, 0), 1));
    // Uses bits 0 to 5 only, so bit 6 is kept along with bit 7: "5-3" stores 4 + 24 = 28.
    case TConfigKind::Vibration: return u8((old & 0xC0) | MinusOne(FirstNumber(text), 7) | std::min(DigitAt(text, 3), 7) * 8);
    case TConfigKind::Expander: {
        int w = FirstNumber(text);
        // Three bits could hold 6 and 7, but an entry above 5 becomes wiring 0.
        if (w > 5 || w < 0) w = 0;
        // Nothing of the old byte is kept, as the two fields fill all eight bits. The threshold
        // starts at the third character, so the wiring must be a single digit: "3-450" rounds up
        // to 500 ms and stores 3 * 32 + 8 = 104.
        return u8(w * 32 + ThresholdIndex(StrToIntDef0(text.mid(2, 4).trimmed())));
    }
    default: return old;
    }
}

int ThresholdMs(int index)
{
    if (index < 0 || index >= ThresholdCount) RaiseRangeError("threshold index", index, 0, ThresholdCount - 1);
    // Steps 0..6 run from 20 to 140 ms by 20, then 7..31 from 300 to 5100 ms by 200.
    return index < 7 ? 20 + 20 * index : 300 + 200 * (index - 7);
}

int ThresholdIndex(int ms)
{
    // Picks the first step not below the wanted time: 150 gives step 7 (300 ms). Zero or less
    // gives step 0, more than 5100 gives 31, and an exact step comes back unchanged.
    for (int i = 0; i < ThresholdCount; ++i)
        if (ThresholdMs(i) >= ms) return i;
    return 31;
}

// ---- bus modes -------------------------------------------------------------

QString BusModeText(int mode)
{
    if (mode == 0) return C(cMagistralaWylaczona);
    if (mode >= 1 && mode <= 5) {
        QStringList a;
        for (int i = 0; i < mode; ++i) a << QString::number(i);
        // The word has separate forms for one, for two to four and for five modules. Mode 3 lists
        // the addresses 0,1,2.
        const QString word = C(mode == 1 ? cModul : mode == 5 ? cModulow : cModuly);
        return QString::number(mode) + QLatin1Char(' ') + word + QStringLiteral(" (") + C(cAdres) + QLatin1Char(' ') +
               a.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    switch (mode) {
    case 6: return C(cKv10Ekspander) + QStringLiteral(" - 2 ") + C(cWejscia);
    case 7: return C(cKv10Ekspander) + QStringLiteral(" - 4 ") + C(cWejscia);
    case 8: return C(cKv10Ekspander) + QStringLiteral(" - 6 ") + C(cWejsc);
    case 9: return C(cKv64Ekspander);
    case 10: return C(cSolvaraEkspander);
    // Items 11-14 are the layout's own.
    case 11: return QStringLiteral("Kv64 ekspander - 24 wejsa radiowych");
    case 12: return QStringLiteral("Kv64 ekspander - 32 wejsa radiowych");
    case 13: return QStringLiteral("Kv64 ekspander - 40 wejsc radiowych");
    case 14: return QStringLiteral("Kv64 ekspander - 48 wejsc radiowych");
    default: return QString();
    }
}

int ActiveOutputCount(int mode)
{
    // Eight outputs plus eight for each module: 16 for mode 1, 48 for mode 5. Modes 11..14 below
    // give 24, 32, 40 and 48, and modes 0, 9 and unknown ones fall to 8.
    if (mode >= 1 && mode <= 5) return 8 * mode + 8;
    if ((mode >= 6 && mode <= 8) || mode == 10) return 16;
    if (mode >= 11 && mode <= 14) return 8 * (mode - 8);
    return 8;
}

int ActiveInputCount(int mode) { return mode >= 1 && mode <= 5 ? 4 * mode + 4 : 4; }

// The output counts from 0, while the gap below is reckoned in numbers from 1. Mode 6 leaves out
// 9..14, mode 7 9..12 and mode 8 9..10, so 2, 4 or 6 of the upper eight outputs stay in use.
bool OutputInUse(int mode, int output)
{
    if (output >= ActiveOutputCount(mode)) return false;
    // Kv10 expander modes leave outputs 9 .. 8 + 2 (9 - mode) unused.
    if (mode >= 6 && mode <= 8 && output + 1 >= 9 && output + 1 <= 8 + 2 * (9 - mode)) return false;
    return true;
}

// ---- values ------------------------------------------------------------------

u8 SignalPercent(u8 raw)
{
    if (raw < 20) return 0;
    // Raw values 20 to 60 spread over 0 to 100 percent: 40 gives (80 - 40) * 10 / 8 = 50. The
    // upper limit of 120 keeps stronger signals at 100.
    const int v = std::min(std::max(2 * int(raw), 40), 120);
    return u8((v - 40) * 10 / 8);
}

u8 LinkQualityPercent(int misses, int periodSeconds, double start, const QDateTime &now)
{
    // 255 stands for no result, which can't be mixed up with a percentage. It covers an unset
    // start, a period of 0, which would divide by zero, and a start later than now.
    if (start == 0 || misses > 254 || periodSeconds <= 0) return 255;
    const QDateTime from = DateTimeFrom(start);
    if (!from.isValid() || now < from) return 255;
    // One contact is expected in four periods. After 3600 s with a period of 30 s that is 30, so e
    // is 29 and 2 misses give 27 / 29, cut to 93 percent. At least 5 expected contacts keep e from
    // being 0.
    const qint64 expected = from.secsTo(now) / periodSeconds / 4;
    if (expected < 5) return 255;
    const qint64 e = expected - 1;
    if (misses > e) return 255;
    return u8(std::trunc(double(e - misses) / double(e) * 100.0));
}

static const QDateTime &Epoch()
{
    static const QDateTime e(QDate(1899, 12, 30), QTime(0, 0));
    return e;
}

// Whole days with the time as a fraction: 1.5 is noon on 1899-12-31.
double DateTimeValue(const QDateTime &t) { return Epoch().msecsTo(t) / 86400000.0; }

QDateTime DateTimeFrom(double value)
{
    // Checked before the conversion, as rounding a value that is not finite or does not fit 64
    // bits gives no usable number. Rounding rather than cutting keeps a time from slipping a
    // millisecond when DateTimeValue's result is turned back.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return QDateTime();
    return Epoch().addMSecs(qint64(std::llround(value * 86400000.0)));
}

QString ShortDateTimeText(double value)
{
    const QDateTime t = DateTimeFrom(value);
    if (!t.isValid()) return QStringLiteral("??.??:??");
    return t.toString(QStringLiteral("MM.dd HH:mm"));
}

// There is no dot between b and c: 1, 0, 6 gives "1.06", the form the version comparisons expect.
QString RbzVersionText(u8 a, u8 b, u8 c) { return QString::number(a) + QLatin1Char('.') + QString::number(b) + QString::number(c); }

// "1.06" is both the highest supported version and the lowest at which DeviceTypeRegistrable
// accepts types 11 to 18.
bool RbzVersionSupported(const QString &v) { return v >= QStringLiteral("1.01") && v <= QStringLiteral("1.06"); }
