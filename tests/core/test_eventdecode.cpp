/*
 * Checks the one-line text that DecodeEvent makes from a four-byte event record, and the unrolling
 * of a 256-entry event ring into newest-first order. The fixture fills the LCD image and the
 * settings image with names that tell their kind and number, so an expected line also proves which
 * name was looked up. DecodeEvent is given only the record and takes the panel type from the
 * shared DeviceType, which has to be set before the call. The ring tests need no fixture: they
 * build buffers whose entries carry their slot number as a tag.
 */
#include <gtest/gtest.h>
#include <vector>
#include "core/EventDecode.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"

namespace {
// PutName reads sixteen bytes, so a name must be padded to that width. The words have no Polish
// letters because toLatin1 could not carry all of them.
QString Name(const char *kind, int n) { return QStringLiteral("%1 %2").arg(kind).arg(n).leftJustified(16, ' '); }
QString In(int n) { return Name("Wejscie", n); }
QString Part(int n) { return Name("Strefa", n); }
QString User(int slot) { return Name("Uzytkownik", slot); }
QString We(int n) { return Name("Linia", n); }
QString Uz(int n) { return Name("Osoba", n); }

void PutName(std::uint8_t *bytes, const QString &name)
{
    const QByteArray b = name.toLatin1();
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(b[i]);
}

TEventRecord Ev(int b0, int b1, int b2, int b3)
{
    TEventRecord e;
    e.B[0] = std::uint8_t(b0), e.B[1] = std::uint8_t(b1), e.B[2] = std::uint8_t(b2), e.B[3] = std::uint8_t(b3);
    return e;
}

QString Q30() { return QString(30, '?'); }
QString P30(const char *s) { return QString::fromUtf8(s).leftJustified(30, ' '); }
QString U(const char *s) { return QString::fromUtf8(s); }

struct Case {
    int deviceType;
    TEventRecord e;
    QString expected;
};

class EventDecoding : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedData();
        auto &lcd = LcdImages[0];
        for (int n = 1; n <= 16; ++n) PutName(&lcd[LcdInputNamesAddr + (n - 1) * 16], In(n));
        for (int n = 1; n <= 4; ++n) PutName(&lcd[LcdPartitionNamesAddr + (n - 1) * 16], Part(n));
        // The 52 slots are thirteen users for each of four partitions. In the KV-10 lines user u
        // of partition p is slot (p - 1) * 13 + u + 1, so U12 of S3 is 2 * 13 + 13 = 39. The KV-6
        // lines use slot u + 1 for both partitions.
        for (int n = 1; n <= 52; ++n) PutName(&lcd[LcdUserNamesAddr + (n - 1) * 16], User(n));
        SelectKv5Names();
    }
    // KV-5 names in the settings image: inputs at OpisWe0, users from OpisUz1.
    void SelectKv5Names();
    void Run(const std::vector<Case> &cases)
    {
        for (const Case &c : cases) {
            DeviceType = static_cast<TDeviceType>(c.deviceType);
            const QString line = DecodeEvent(c.e);
            EXPECT_EQ(line, c.expected) << "type " << c.deviceType << " bytes " << int(c.e.B[0]) << ' '
                                        << int(c.e.B[1]) << ' ' << int(c.e.B[2]) << ' ' << int(c.e.B[3]);
        }
    }
};

void EventDecoding::SelectKv5Names()
{
    BuildKv5VarTable();
    for (int n = 1; n <= 8; ++n) PutName(&PanelImage[pv::OpisWe0.a + (n - 1) * 16], We(n));
    for (int n = 1; n <= 6; ++n) PutName(&PanelImage[pv::OpisUz1.a + (n - 1) * 16], Uz(n));
}

const QString D = QStringLiteral(" 5/03  9:05 ");  // date part of 0x32 0x21, day 5, and its blank
}

TEST_F(EventDecoding, DateTimeAndGaps)
{
    const QString desc = U("A!!!   Alarm z czujki        !!!- W3: ") + In(3);
    const QString unknownDate = QStringLiteral("\?\?/\?\? \?\?:\?\? ");
    // Byte 0 has the month in its high nibble; its low nibble and byte 1 form the minute of the
    // day: 0x32 0x21 is month 3 and 0x221 = 545, which is 9:05. The low five bits of byte 2 are
    // the day. One value out of range, such as minute 1440, turns the whole date part into
    // question marks but leaves the description. Four zero bytes are a gap, shown without a date.
    Run({
        {4, Ev(0, 0, 0, 0), QString(13, ' ') + U("NIECIĄGŁOŚĆ PAMIĘCI ZDARZEŃ ")},
        {80, Ev(0, 0, 0, 0), QString(13, ' ') + U("NIECIĄGŁOŚĆ PAMIĘCI ZDARZEŃ ")},
        {4, Ev(0x32, 0x21, 0x05, 0x02), D + desc},
        {4, Ev(0xC5, 0x9F, 0x1F, 0x02), QStringLiteral("31/12 23:59 ") + desc},
        {4, Ev(0x10, 0x00, 0x01, 0x02), QStringLiteral(" 1/01  0:00 ") + desc},
        {4, Ev(0x32, 0x21, 0x00, 0x02), unknownDate + desc},   // day 0
        {4, Ev(0x02, 0x21, 0x05, 0x02), unknownDate + desc},   // month 0
        {4, Ev(0xD2, 0x21, 0x05, 0x02), unknownDate + desc},   // month 13
        {4, Ev(0x35, 0xA0, 0x05, 0x02), unknownDate + desc},   // minute 1440
        {4, Ev(0x3F, 0xFF, 0x05, 0x02), unknownDate + desc},   // minute 4095
    });
}

TEST_F(EventDecoding, Kv10Lines)
{
    const QString s1 = U("- S1: ") + Part(1);
    const QString s2 = U("- S2: ") + Part(2);
    // The top three bits of byte 2 are the class: 0 for inputs, 1 to 4 for that partition, 5 for
    // system events. For an input, byte 3 is a code and a number from 0: 0x1F is code 1, W16. For
    // a partition, a low nibble up to 12 is the user, D is entry, E timer, and F quick arming or,
    // with code 1, downloading. The guard round counts users backwards: 0xF3 gives 15 - 3 = 12.
    // For a system event the whole byte is the code.
    Run({
        // inputs: code 13 and codes from 0xE0 have no description
        {4, Ev(0x32, 0x21, 0x05, 0x1F), D + U("A!!! Alarm sabotażowy czujki !!!- W16: ") + In(16)},
        {6, Ev(0x32, 0x21, 0x05, 0xC0), D + U("COdblokowanie linii             - W1: ") + In(1)},
        {4, Ev(0x32, 0x21, 0x05, 0xD5), D + Q30() + U("- W6: ") + In(6)},
        {4, Ev(0x32, 0x21, 0x05, 0xE0), D + Q30()},
        // partitions: guard round with the reversed user number, sources, no source from code 8
        {4, Ev(0x32, 0x21, 0x25, 0xF3), D + U("OWejście/wyjście (obchód wart.) ") + s1 + U("- U12: ") + User(13)},
        {4, Ev(0x32, 0x21, 0x65, 0xF3), D + U("OWejście/wyjście (obchód wart.) - S3: ") + Part(3) + U("- U12: ") + User(39)},
        {4, Ev(0x32, 0x21, 0x25, 0xF2), D + U("OWejście/wyjście (obchód wart.) ") + s1 + U("- wejście")},
        {4, Ev(0x32, 0x21, 0x25, 0xF0), D + U("CWył. czuwania str. wewnętrznej ") + s1},
        {4, Ev(0x32, 0x21, 0x25, 0x8D), D + U("A!!!Alarm pożarowy (z manip.)!!!") + s1},
        {4, Ev(0x32, 0x21, 0x45, 0x0D), D + U("CZałączenie czuwania            ") + s2 + U("- wejście")},
        {4, Ev(0x32, 0x21, 0x45, 0x0E), D + U("CZałączenie czuwania            ") + s2 + U("- timer")},
        {4, Ev(0x32, 0x21, 0x45, 0x0F), D + U("CZałączenie czuwania            ") + s2 + U("- szybkie")},
        {4, Ev(0x32, 0x21, 0x45, 0x2F), D + U("CZał. czuwania z blokadą wejść  ") + s2 + U("- szybkie")},
        {4, Ev(0x32, 0x21, 0x45, 0x1F), D + U("CZałączenie czuwania cichego    ") + s2 + U("- downloading")},
        {4, Ev(0x32, 0x21, 0x45, 0x40), D + U("CWyłączenie czuwania            ") + s2 + U("- U0: ") + User(14)},
        {4, Ev(0x32, 0x21, 0x85, 0x7C), D + U("FBlokowanie wejść               - S4: ") + Part(4) + U("- U12: ") + User(52)},
        // system events and classes without a table
        {4, Ev(0x32, 0x21, 0xA5, 0x05), D + U(" Test komunikacji tel           - (S)")},
        {4, Ev(0x32, 0x21, 0xA5, 44), D + U("TPowrót obciążenia zas. manip.  - (S)")},
        {4, Ev(0x32, 0x21, 0xA5, 45), D + Q30()},
        {4, Ev(0x32, 0x21, 0xC5, 0x01), D + Q30()},
        {4, Ev(0x32, 0x21, 0xE5, 0x01), D + Q30()},
    });
}

TEST_F(EventDecoding, Kv6LinesAndOtherTypes)
{
    const QString s1 = U("- S1: ") + Part(1);
    const QString s2 = U("- S2: ") + Part(2);
    // With eight inputs, byte 3 has three bits for the input: 10 is code 1, W3, and 55 is code 6,
    // W8. The sources sit one higher than in KV-10: E is entry and F is timer. System codes 38 to
    // 50 carry the user in the code itself, from 38 - 38 = 0 to 50 - 38 = 12, and 51 is
    // downloading. Types 98 and 100 differ in the text for disarming.
    Run({
        {98, Ev(0x32, 0x21, 0x25, 0x1E), D + U("CWyłączenie czuwania/alarmu     ") + s1 + U("- wejście")},
        {100, Ev(0x32, 0x21, 0x25, 0x1E), D + U("CWyłączenie czuwania            ") + s1 + U("- wejście")},
        {102, Ev(0x32, 0x21, 0x45, 0x0F), D + U("CZałączenie czuwania            ") + s2 + U("- timer")},
        {100, Ev(0x32, 0x21, 0x45, 0x05), D + U("CZałączenie czuwania            ") + s2 + U("- U5: ") + User(6)},
        {100, Ev(0x32, 0x21, 0x45, 0x42), D + U("CZałączenie czuwania cichego    ") + s2},
        {100, Ev(0x32, 0x21, 0x25, 0xA3), D + U("CSkasowanie alarmu              ") + s1 + U("- U3: ") + User(4)},
        {100, Ev(0x32, 0x21, 0x25, 0xB0), D + Q30()},
        {100, Ev(0x32, 0x21, 0x65, 0x01), D + Q30()},   // partition 3 does not exist
        {100, Ev(0x32, 0x21, 0x05, 0x0A), D + U("A!!! Alarm sabotażowy czujki !!!- W3: ") + In(3)},
        {100, Ev(0x32, 0x21, 0x05, 55), D + U("ANaruszenie czujki              - W8: ") + In(8)},
        {100, Ev(0x32, 0x21, 0x05, 56), D + Q30()},
        {100, Ev(0x32, 0x21, 0xA5, 32), D + U("TBłąd pamięci EEPROM            - (S)")},
        {100, Ev(0x32, 0x21, 0xA5, 33), D + U("A!!!Alarm pożarowy (z manip.)!!!")},
        {100, Ev(0x32, 0x21, 0xA5, 37), D + U("A!!! Alarm - 3 błędne hasła  !!!")},
        {100, Ev(0x32, 0x21, 0xA5, 38), D + U("FProgramowanie czasu            - U0: ") + User(1)},
        {100, Ev(0x32, 0x21, 0xA5, 50), D + U("FProgramowanie czasu            - U12: ") + User(13)},
        {100, Ev(0x32, 0x21, 0xA5, 51), D + U("FProgramowanie czasu            - downloading")},
        {100, Ev(0x32, 0x21, 0xA5, 52), D + Q30()},
        // type 96 and other device types have no description
        {96, Ev(0x32, 0x21, 0x05, 0x0A), D},
        {225, Ev(0x32, 0x21, 0x05, 0x0A), D},
    });
}

TEST_F(EventDecoding, Kv5Lines)
{
    // Bits 6 and 5 of byte 2 are the group, printed as two binary digits in the KOD form; bit 7
    // selects the other text of a pair, often the end of the event. In groups 00, 01 and 11 the
    // low three bits of byte 3 are the code and the bits above them a number: 0x2A is code 2,
    // number 5, hence W5. In group 01, code 1 with number 7 is the service user, while number 8
    // names no source.
    Run({
        {80, Ev(0x32, 0x21, 0x45, 0x1E), D + U("F") + P30("Program. zegara RTC") + U("- U3: ") + Uz(3)},
        {80, Ev(0x32, 0x21, 0xC5, 0x1E), D + U("TProblem z zegarem RTC")},
        {80, Ev(0x32, 0x21, 0x45, 0x10), D + U("O* KOD: 10/10 * ")},
        {80, Ev(0x32, 0x21, 0x45, 0x1F), D + U("FStart fabryczny")},
        {80, Ev(0x32, 0x21, 0x45, 0x08), D + U(" Wykonanie oddzwonienia")},
        {80, Ev(0x32, 0x21, 0x45, 0x0F), D + U("TProblem z linią tel.")},
        {80, Ev(0x32, 0x21, 0xC5, 0x0F), D + U("TLinia tel. sprawna")},
        {80, Ev(0x32, 0x21, 0xC5, 0x07), D + U("O* KOD: 10/07 * RESTORE *")},
        {80, Ev(0x32, 0x21, 0x05, 0x13), D + U("A") + P30("Alarm napadowy cichy") + U("- W2: ") + We(2)},
        {80, Ev(0x32, 0x21, 0x85, 0x13), D + U("A") + P30("Koniec alarmu napadowego") + U("- W2: ") + We(2)},
        {80, Ev(0x32, 0x21, 0x05, 0x37), D + U("A") + P30("Alarm - sabotaż czujki") + U("- z manipulatora")},
        {80, Ev(0x32, 0x21, 0x25, 0x2A), D + U("C") + P30("Wyłączenie czuwania (wejście)") + U("- W5: ") + We(5)},
        {80, Ev(0x32, 0x21, 0xA5, 0x2A), D + U("C") + P30("Załączenie czuwania (wejście)") + U("- W5: ") + We(5)},
        {80, Ev(0x32, 0x21, 0x25, 0x39), D + U("C") + P30("Wyłączenie czuwania") + U("- U : Serwis")},
        {80, Ev(0x32, 0x21, 0xA5, 0x31), D + U("C") + P30("Załączenie czuwania") + U("- U : ") + Uz(6)},
        {80, Ev(0x32, 0x21, 0x25, 0x01), D + U("C") + P30("Wyłączenie czuwania") + U("- U0: ")},
        {80, Ev(0x32, 0x21, 0x25, 0x43), D + U("C") + P30("Skasowanie alarmu") + U("- wejście")},
        {80, Ev(0x32, 0x21, 0x25, 0x41), D + U("C") + P30("Wyłączenie czuwania")},
        {80, Ev(0x32, 0x21, 0x25, 0x2B), D + U("C") + P30("Skasowanie alarmu") + U("- U5: ") + Uz(5)},
        {80, Ev(0x32, 0x21, 0xA5, 0x1B), D + U("O* KOD: 01/03 * RESTORE *")},
        {80, Ev(0x32, 0x21, 0x25, 0x0C), D + U("AAlarm - przymus")},
        {80, Ev(0x32, 0x21, 0x65, 0x20), D + U("C") + P30("Zablokowanie linii") + U("- W4: ") + We(4)},
        {80, Ev(0x32, 0x21, 0xE5, 0x20), D + U("C") + P30("Odblokowanie linii") + U("- W4: ") + We(4)},
        {80, Ev(0x32, 0x21, 0x65, 0x21), D + U("O* KOD: 11/01 * ")},
        {80, Ev(0x02, 0x21, 0x65, 0x21), U("\?\?/\?\? \?\?:\?\? O* KOD: 11/01 * ")},
    });
}

TEST_F(EventDecoding, ClassLetterIsTheThirteenthCharacter)
{
    // every entry of every decoder: a letter of the class set, or the unknown form
    const QString letters = QStringLiteral("ACTFO ?");
    // One type stands for each decoder. The date part is twelve characters wide even when unknown,
    // which puts the class letter at index 12. The blank in the set is the letter of events such
    // as the telephone test.
    for (int type : {4, 100, 80}) {
        DeviceType = static_cast<TDeviceType>(type);
        for (int b2 = 0; b2 < 256; b2 += 0x20)
            for (int b3 = 0; b3 < 256; ++b3) {
                const QString line = DecodeEvent(Ev(0x32, 0x21, b2 | 5, b3));
                ASSERT_GT(line.size(), EventClassColumn) << type << ' ' << b2 << ' ' << b3;
                EXPECT_TRUE(letters.contains(line[EventClassColumn])) << type << ' ' << b2 << ' ' << b3;
            }
    }
}

TEST_F(EventDecoding, DescriptionTablesHaveFixedWidths)
{
    // A width of 32 keeps the part that follows, such as "- W3: ", in a fixed column; system texts
    // add the five characters of "- (S)" and reach 37. A code outside its table, -1 included, gets
    // the thirty question marks.
    for (int c = 0; c <= 12; ++c) EXPECT_EQ(ZoneEventText(c).size(), 32) << c;
    for (int c = 0; c <= 19; ++c) EXPECT_EQ(PartitionEventText(c).size(), 32) << c;
    for (int c = 0; c <= 44; ++c) {
        EXPECT_EQ(SystemEventText(c).size(), 37) << c;
        EXPECT_TRUE(SystemEventText(c).endsWith(QStringLiteral("- (S)"))) << c;
    }
    EXPECT_EQ(ZoneEventText(13), Q30());
    EXPECT_EQ(PartitionEventText(20), Q30());
    EXPECT_EQ(SystemEventText(45), Q30());
    EXPECT_EQ(SystemEventText(-1), Q30());
}

namespace {
// A slot has four data bytes and, from EventAddrOfs on, an eight-byte address entry. The 0x11
// bytes keep slot 0, whose tag is 0, from looking like a gap. The address is slot * 4, low byte
// first: slot 250 gives 1000, stored as 0xE8 0x03.
void FillEntry(TEventReadBuffer &b, int slot, int tag)
{
    for (int k = 0; k < 4; ++k) b[slot * 4 + k] = std::uint8_t(k == 3 ? tag : 0x11);
    b[EventAddrOfs + slot * 8] = std::uint8_t(slot * 4);
    b[EventAddrOfs + slot * 8 + 1] = std::uint8_t((slot * 4) >> 8);
    b[EventAddrOfs + slot * 8 + 7] = std::uint8_t(tag);
}
int TagAt(const TEventReadBuffer &b, int i) { return b[i * 4 + 3]; }
int AddrAt(const TEventReadBuffer &b, int i) { return b[EventAddrOfs + i * 8] | (b[EventAddrOfs + i * 8 + 1] << 8); }
}

TEST(EventRing, UnrollFindsTheNewestEntry)
{
    struct RingCase { std::vector<int> used; int newest; };
    std::vector<int> all1to255, all0to254, wrap;
    for (int i = 1; i < 256; ++i) all1to255.push_back(i);
    for (int i = 0; i < 255; ++i) all0to254.push_back(i);
    for (int i = 250; i < 256; ++i) wrap.push_back(i);
    for (int i = 0; i < 10; ++i) wrap.push_back(i);
    // Each ring has a single run of used slots, which passes the end of the ring in the third
    // case, and the newest entry is the last one before a gap. One free slot is enough to find it:
    // slot 0 after 255, or slot 255 after 254.
    const RingCase cases[] = {{all1to255, 255}, {all0to254, 254}, {wrap, 9}, {{7}, 7}};
    for (const RingCase &c : cases) {
        TEventReadBuffer ring;
        ring.fill(0);
        for (int s : c.used) FillEntry(ring, s, s);
        TEventReadBuffer out;
        out.fill(0xAA);
        ASSERT_TRUE(UnrollEventRing(ring, out)) << c.newest;
        for (int i = 0; i < 256; ++i) {
            // Entry i lies i slots back from the newest. Adding 256 and taking % again corrects a
            // negative remainder: 9 - 15 = -6 becomes slot 250.
            const int slot = ((c.newest - i) % 256 + 256) % 256;
            EXPECT_EQ(out[i * 4 + 3], ring[slot * 4 + 3]) << c.newest << " entry " << i;
            EXPECT_EQ(AddrAt(out, i), AddrAt(ring, slot)) << c.newest << " entry " << i;
        }
        EXPECT_EQ(TagAt(out, 0), c.newest);
        EXPECT_TRUE(EventAt(out, 255).IsGap());
    }
    // the wrapped ring: newest 9 down to 0, then 255 down to 250, then the gaps
    TEventReadBuffer ring;
    ring.fill(0);
    for (int s : wrap) FillEntry(ring, s, s);
    // Source and target are the same buffer, so no entry may be overwritten before it has been
    // moved.
    UnrollEventRing(ring, ring);  // in place
    EXPECT_EQ(TagAt(ring, 0), 9);
    EXPECT_EQ(TagAt(ring, 9), 0);
    EXPECT_EQ(TagAt(ring, 10), 255);
    EXPECT_EQ(TagAt(ring, 15), 250);
    EXPECT_EQ(AddrAt(ring, 15), 1000);
    EXPECT_TRUE(EventAt(ring, 16).IsGap());
}

TEST(EventRing, EmptyFullOrErasedRingIsRefusedAndTargetKept)
{
    // None of these rings has a border between used slots and a gap, so no entry can be told to be
    // the newest. The 0x5C fill then shows that a refusal writes nothing.
    TEventReadBuffer empty, erased, full, out;
    empty.fill(0);
    erased.fill(0xFF);
    full.fill(0);
    for (int s = 0; s < 256; ++s) FillEntry(full, s, s);
    for (TEventReadBuffer *ring : {&empty, &erased, &full}) {
        out.fill(0x5C);
        EXPECT_FALSE(UnrollEventRing(*ring, out));
        for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 0x5C) << i;
    }
}
