// CMX frames, family rules and field encodings, without a line.
#include <gtest/gtest.h>
#include "cmx/CmxCodecs.h"
#include "cmx/CmxLink.h"
#include "cmx/CmxRules.h"
#include "cmx/UnitGSM.h"
#include "comm/SerialLink.h"
#include "core/CmxFields.h"
#include "core/CommLog.h"
#include "core/Encodings.h"
#include "core/UnitConst.h"
#include "shell/UnitTbl.h"
#include "platform/FieldBinding.h"
#include "tests/shell/ShellTestUtil.h"

namespace {
// The code under test works on process-wide state: PanelImage, the field offsets, the character
// sets, the log and the static DataVersion. A test that applies a module version changes this
// state for whatever runs next, so the fixture puts it back before each test. Tests may therefore
// rely on a fresh start, but not on anything an earlier test left.
struct CmxUnit : ::testing::Test {
    void SetUp() override
    {
        ResetSharedData();
        ResetCmxValues();
        ResetCmxFieldOffsets();
        LogClear();
        TFormCMX4::DataVersion.clear();
    }
    // The offsets are also reset afterwards, so that a layout applied by the last test here does
    // not stay in force for tests that use another fixture.
    void TearDown() override { ResetCmxFieldOffsets(); }
};
}

TEST_F(CmxUnit, RequestsBecomeFrameCharacters)
{
    // A frame is "$", the payload as upper-case hex, two checksum digits, CR and LF. The checksum
    // is 255 minus the low byte of the sum of the hex characters, not of the payload bytes. For
    // payload 05 the characters '0' and '5' give 0x30 + 0x35 = 0x65, and 0xFF - 0x65 = 0x9A, hence
    // "$059A". In the last row the sum is 0x215, so the carry is dropped and 0xFF - 0x15 = 0xEA.
    struct {
        QByteArray payload;
        const char *frame;
    } rows[] = {{QByteArray::fromHex("00"), "$009F\r\n"},
                {QByteArray::fromHex("05"), "$059A\r\n"},
                {QByteArray::fromHex("0D"), "$0D8B\r\n"},
                {QByteArray::fromHex("030000"), "$030000DC\r\n"},
                {QByteArray::fromHex("80342E3039"), "$80342E3039EA\r\n"}};
    for (const auto &r : rows) EXPECT_EQ(CmxFrameChars(r.payload), QByteArray(r.frame)) << r.frame;
    // Building a frame also writes it to the log, one hex pair per character sent. "$009F" with CR
    // LF is therefore seven pairs, not the single payload byte.
    CmxBuildFrame(QByteArray::fromHex("00"));
    EXPECT_EQ(LogLines().last(), QStringLiteral("Tx : 24 30 30 39 46 0D 0A "));
}

TEST_F(CmxUnit, ReceivedFramesDecodeOrAreRefused)
{
    // The parser gets the frame without CR LF and takes the last two characters as the checksum. A
    // frame that lost its checksum is thus judged by its last data pair: "$85010203" is measured
    // against 03 and refused.
    struct {
        const char *frame;  // "$" up to CR
        bool ok;
        const char *payload;
    } rows[] = {{"$80342E3039EA", true, "80342e3039"},
                {"$80342e3039", false, ""},        // lower case changes the sum: its own checksum needed
                {"$80342E3039EB", false, ""},      // checksum off by one
                {"$0", false, ""},                 // too short for a checksum
                {"$85010203", false, ""}};
    for (const auto &r : rows) {
        const TCmxRxFrame f = CmxParseFrame(QByteArray(r.frame));
        EXPECT_EQ(f.Ok, r.ok) << r.frame;
        if (r.ok) {
            EXPECT_EQ(f.Payload.toHex(), QByteArray(r.payload)) << r.frame;
        }
    }
    // A byte that is no digit (a 0x00 from a framing error or a break, a CR) adds nothing to the sum
    // or shifts the pairs after it: the frame is refused wherever it sits.
    const QByteArray good = CmxFrameChars(QByteArray::fromHex("8301020304050607080910111213141516")).chopped(2);
    // One stray character is put into each position after the "$", including between and behind
    // the checksum digits. Position 0 is left out because the parser expects "$" there.
    for (const char bad : {'\0', '\r', ' ', 'G'})
        for (int at = 1; at < good.size(); ++at) {
            QByteArray f = good;
            f.insert(at, bad);
            EXPECT_FALSE(CmxParseFrame(f).Ok) << at << " " << int(bad);
        }
    // The untouched frame must still pass, otherwise the refusals in the loop would prove nothing.
    EXPECT_TRUE(CmxParseFrame(good).Ok);
    // Lower-case digits with the checksum over the characters as sent decode like upper-case ones.
    QByteArray lower = "$80342e3039";
    // The sum leaves out the "$". The lower-case 'e' adds 0x65 instead of 0x45, so the low byte is
    // 0x35 rather than 0x15 and the checksum becomes "ca" instead of "EA". QByteArray::number does
    // not pad with zeros, which is harmless here because the result has two digits.
    int sum = 0;
    for (char c : lower.mid(1)) sum += std::uint8_t(c);
    lower += QByteArray::number(255 - (sum & 0xFF), 16);
    const TCmxRxFrame f = CmxParseFrame(lower);
    ASSERT_TRUE(f.Ok);
    EXPECT_EQ(f.Payload, QByteArray::fromHex("80342E3039"));
}

TEST_F(CmxUnit, LogInRequestCarriesTheCodeButTheLogShowsStars)
{
    TFormCMX4 form;
    form.ApplyModuleVersion(QStringLiteral("4.05"));
    // The layout and the session version are set separately: ApplyModuleVersion gives the password
    // its offset 756, while the session's ModuleVersion decides how the code is read and padded.
    form.Session().ModuleVersion = QStringLiteral("4.05");
    // The zero byte is copied as well, because it ends the password. With 4.05 the two digits are
    // padded to six characters with spaces, with 4.09 they are used as they are.
    std::memcpy(PanelImage.data() + 756, "12\0", 3);
    EXPECT_EQ(CmxLoginCode(), QStringLiteral("12    "));  // padded below 4.09
    form.Session().ModuleVersion = QStringLiteral("4.09");
    EXPECT_EQ(CmxLoginCode(), QStringLiteral("12"));      // a password that ends early
    CmxSendLogin();
    const QString line = LogLines().last();
    // The command digits 30 31 stay readable, and stars fill the whole space up to CR LF. That
    // covers the checksum too, which is a sum over the hidden characters and would otherwise tell
    // something about them.
    EXPECT_EQ(line, QStringLiteral("Tx : 24 30 31 * * * * * * 0D 0A "));
    form.Session().ModuleVersion = QStringLiteral("2.10");
    // For LT-2 the code does not come from the panel image: the "12" still stored at 756 is
    // ignored, and the separately set access code is used instead.
    EXPECT_EQ(CmxLoginCode(), QStringLiteral("000000"));
    SetCmxLtAccessCode(QStringLiteral("A1B2C3"));
    EXPECT_EQ(CmxLoginCode(), QStringLiteral("A1B2C3"));
    // The access code is not part of the form, so the value found at the start is put back for the
    // tests that follow.
    SetCmxLtAccessCode(QStringLiteral("000000"));
}

TEST_F(CmxUnit, StatusRequestsAlternateFrom404Only)
{
    TFormCMX4 form;
    auto codes = [&](const char *v) {
        form.Session().ModuleVersion = QString::fromLatin1(v);
        // The toggle outlives a call of the lambda. Without this reset the sequence for a version
        // would begin in whatever phase the previous one ended.
        CmxStatusToggle = 0;
        QString s;
        for (int i = 0; i < 4; ++i) {
            CmxSendStatus();
            // Skips "Tx : " and the pair for "$", eight characters together, and takes the next
            // two pairs, which are the command digits. "30 44" is command 0D and "30 35" is
            // command 05, so 4.04 starts with 0D and then alternates.
            s += LogLines().last().mid(8, 5);
        }
        return s;
    };
    EXPECT_EQ(codes("4.04"), QStringLiteral("30 4430 3530 4430 35"));
    EXPECT_EQ(codes("4.03"), QStringLiteral("30 3530 3530 3530 35"));
    EXPECT_EQ(codes("1.09"), QStringLiteral("30 3530 3530 3530 35"));
}

struct FamilyRow {
    const char *version;
    TCmxFamily family;
    int lastBlock;
    int notifyTest;  // -1: not set by this family
    bool quoteInText, plusInNumbers;
    bool cmx4Tabs;
};

TEST_F(CmxUnit, FamilyRulesInSequence)
{
    // One form serves for all rows, because what a family leaves untouched is part of the check.
    // LT-1 does not set the text characters, so its rows allow the quote just because an LT-2 row
    // ran before them. Directly after 4.03 they would still have the restricted set. A new row
    // must be placed with its predecessor in mind.
    TFormCMX4 form;
    // Run in this order: each call keeps what the earlier left where its family sets nothing.
    const FamilyRow rows[] = {
        {"4.09", TCmxFamily::Cmx4, 63, 955, true, true, true},
        {"4.05", TCmxFamily::Cmx4, 63, 918, false, false, true},
        {"4.03", TCmxFamily::Cmx4, 63, 918, false, false, true},
        {"2.10", TCmxFamily::Lt2, 48, 157, true, true, false},
        {"2.09", TCmxFamily::Lt2, 48, 157, true, true, false},
        {"2.08", TCmxFamily::Lt1, 9, 157, true, true, false},   // LT-1 keeps the text set and the test offset
        {"1.07", TCmxFamily::Lt1, 4, 157, true, true, false},
        {"1.05", TCmxFamily::Lt1, 4, 157, true, false, false},
        {"1.08", TCmxFamily::Lt1, 6, 157, true, true, false},
        {"1.10", TCmxFamily::Lt1, 9, 157, true, true, false},
        {"3.99", TCmxFamily::Lt1, 9, 157, true, true, false},
        {"4.10", TCmxFamily::Cmx4, 63, 955, true, true, true},
    };
    for (const FamilyRow &r : rows) {
        const QString v = QString::fromLatin1(r.version);
        form.ApplyModuleVersion(v);
        EXPECT_EQ(CmxFamilyOf(v), r.family) << r.version;
        EXPECT_EQ(CmxLastBlock, r.lastBlock) << r.version;
        EXPECT_EQ(int(CmxNotifyTest), r.notifyTest) << r.version;
        EXPECT_EQ(CmxHas(CmxTextChars, QLatin1Char('"')), r.quoteInText) << r.version;
        EXPECT_EQ(CmxHas(CmxNumberKeys, QLatin1Char('+')), r.plusInNumbers) << r.version;
        EXPECT_EQ(form.TabSheet1->TabVisible(), r.cmx4Tabs) << r.version;
        EXPECT_EQ(form.TabSheet3->TabVisible(), !r.cmx4Tabs) << r.version;
        EXPECT_EQ(form.TabSheet_GPRS->TabVisible(), r.family == TCmxFamily::Lt2) << r.version;
        // Tabs are hidden and shown by family, so the page that was active may vanish. The form
        // must then have moved to a visible one.
        EXPECT_TRUE(form.PageControl1->ActivePage()->TabVisible()) << r.version;
    }
    // Controls of the pages are reached by name: 4.04 enables "Fax/Modem" but not the line switch;
    // every family, LT-2 included, gets the modem formats of its engine (GM47 without an identification).
    auto named = [&](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto *fax = named(new TCheckBox(form.TabSheet1), "CheckBox14");
    auto *plo5 = named(new TCheckBox(form.TabSheet1), "CB_Plo5");
    auto *formats = named(new TComboBox(form.TabSheet3), "ComboBox2");
    form.ApplyModuleVersion(QStringLiteral("4.04"));
    EXPECT_TRUE(fax->isEnabled());
    EXPECT_FALSE(plo5->isEnabled());
    form.ApplyModuleVersion(QStringLiteral("4.05"));
    EXPECT_TRUE(plo5->isEnabled());
    form.ApplyModuleVersion(QStringLiteral("2.10"));
    EXPECT_EQ(formats->Items().Count(), 17);
    // The engine code is the character at index 48, behind 48 characters of text. Code 26 has
    // seven modem formats, the same count that CmxModemFormats gives for it directly.
    form.Session().ModuleIdentification = QString(48, QLatin1Char(' ')) + QChar(26);
    form.ApplyModuleVersion(QStringLiteral("2.10"));
    EXPECT_EQ(formats->Items().Count(), 7);

    // The layouts stay where a family sets nothing: LT-1 after CMX-4 keeps the CMX-4 password offset.
    form.ApplyModuleVersion(QStringLiteral("4.09"));
    form.ApplyModuleVersion(QStringLiteral("1.09"));
    EXPECT_EQ(int(CmxDwnlPassword), 756);
    EXPECT_EQ(int(CmxSmsTextIn1Viol), 0);
}

TEST_F(CmxUnit, VersionsSupportedAndCaptions)
{
    // The values sit on the edges of the supported ranges. Belonging to a family does not mean
    // being supported: 2.08 and 3.99 count as LT-1 in the family test, yet are refused here.
    for (const char *v : {"1.00", "1.10", "2.09", "2.10", "4.00", "4.10"}) EXPECT_TRUE(CmxVersionSupported(QString::fromLatin1(v))) << v;
    for (const char *v : {"", "1.11", "2.08", "2.11", "3.99", "4.11"}) EXPECT_FALSE(CmxVersionSupported(QString::fromLatin1(v))) << v;
    EXPECT_EQ(CmxModuleCaption(QStringLiteral("4.09")), QStringLiteral("Moduł: CMX-4 wersja: 4.09"));
    EXPECT_EQ(CmxModuleCaption(QStringLiteral("2.10")), QStringLiteral("Moduł: CMX LT-2 wersja: 2.10"));
    EXPECT_EQ(CmxModuleCaption(QStringLiteral("3.00")), QStringLiteral("???"));
    EXPECT_EQ(CmxEngineName(40), QStringLiteral("SIM300CZ"));
    QStringList l;
    CmxModemFormats(40, l);
    EXPECT_EQ(l, QStringList{QStringLiteral("???")});
    CmxModemFormats(26, l);
    EXPECT_EQ(l.size(), 7);
    EXPECT_EQ(CmxEngineName(99), QStringLiteral("???"));
}

TEST_F(CmxUnit, StatusStripCaptionsAndColours)
{
    TFormCMX4 form;
    EXPECT_EQ(form.ST1->Caption(), QStringLiteral("Moduł: GSM - brak połączenia "));
    EXPECT_EQ(form.ST1->Color(), clBtnFace);
    form.Session().ModuleVersion = QStringLiteral("4.11");
    form.ShowModuleStatus();
    EXPECT_EQ(form.ST1->Caption(), QStringLiteral("Moduł: CMX-4 wersja: 4.11 - program nie obsługuje tej wersji.  "));
    EXPECT_EQ(form.ST1->Color(), clYellow);
    form.Session().ModuleVersion = QStringLiteral("4.09");
    // The fields have fixed places: the version in the first four characters, the module name up
    // to the dash at index 15, the description from 16 to 47 and the engine code at 48. The spaces
    // before the code are needed to keep it there, which is why the length of 49 is asserted
    // before the caption is checked. The description goes to the hint without its trailing spaces.
    form.Session().ModuleIdentification = QStringLiteral("4.09CMX-4 GSM  -Test module, serial 12345       ") + QChar(27);
    ASSERT_EQ(form.Session().ModuleIdentification.size(), 49);
    form.Session().LoggedIn = true;
    form.ShowModuleStatus();
    EXPECT_EQ(form.ST1->Caption(), QStringLiteral("Moduł: CMX-4 wersja: 4.09 CMX-4 GSM (SIM300CZ) -  połączony "));
    EXPECT_EQ(form.ST1->Hint(), QStringLiteral("Test module, serial 12345"));
    EXPECT_EQ(form.ST1->Color(), clLime);
}

TEST_F(CmxUnit, ShortAndUnknownAnswersAreOnlySignsOfLife)
{
    TFormCMX4 form;
    form.Session().ReadBlock = 3;
    form.Session().SilentTicks = 2;
    PanelImage[48] = 0x11;
    // These are answers cut short, plus codes that are not handled. A complete version answer is
    // 80 34 2E 30 39, which spells "4.09", so 8034 has just the "4" and must not set a version.
    // Likewise 83 with two data bytes must not be stored as a block or move ReadBlock on.
    for (const char *hex : {"83", "83AABB", "80", "8034", "85", "8D00", "99"}) {
        // Set anew in each pass, so that every answer has to clear the counter itself.
        form.Session().SilentTicks = 2;
        const QByteArray p = QByteArray::fromHex(hex);
        form.Session().HandleReply(p, int(p.size()));
        EXPECT_EQ(form.Session().SilentTicks, 0) << hex;
    }
    EXPECT_EQ(PanelImage[48], 0x11);
    EXPECT_EQ(form.Session().ReadBlock, 3);
    EXPECT_TRUE(form.Session().ModuleVersion.isEmpty());
    EXPECT_FALSE(form.Session().LoggedIn);
}

TEST_F(CmxUnit, NotificationKindsAndTexts)
{
    TFormCMX4 form;
    // Four kinds share the byte, two bits each, with the first in the lowest bits. 0x1B is 00 01
    // 10 11 in binary, so kinds 1 to 4 have the values 3, 2, 1 and 0, read as "", "s", "c" and
    // "v". The LT reading has no "v" and gives an empty text for 0.
    PanelImage[100] = 0x1B;
    QStringList cmx4, lt;
    for (int t = 1; t <= 4; ++t) {
        cmx4 << CmxNotifyKindText(PanelImage, 100, t);
        lt << CmxNotifyKindTextLt(PanelImage, 100, t);
    }
    EXPECT_EQ(cmx4, (QStringList{"", "s", "c", "v"}));
    EXPECT_EQ(lt, (QStringList{"", "s", "c", ""}));
    form.Session().ModuleVersion = QStringLiteral("4.02");
    EXPECT_EQ(CmxNotifyKindText(PanelImage, 100, 3), QString());
    CmxSetNotifyKind(QStringLiteral("v"), 100, 1);
    // Writing "v" clears the two lowest bits and leaves the three other kinds alone: 0x1B becomes
    // 0x18.
    EXPECT_EQ(PanelImage[100], 0x18);

    form.Session().ModuleVersion = QStringLiteral("4.09");
    CmxTextChars = CmxCharRange(32, 127);
    CmxWriteText(QStringLiteral("ALARM"), 200, 32);
    // The filling depends on the version: zero bytes for 4.09, spaces for 4.05. Either way the
    // whole field is written, so no rest of a longer old text remains.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data() + 200), 32), QByteArray("ALARM") + QByteArray(27, '\0'));
    form.Session().ModuleVersion = QStringLiteral("4.05");
    CmxTextChars = CmxRestrictedTextChars();
    CmxWriteText(QStringLiteral("AL\"ARM"), 200, 32);  // a pasted quote is dropped
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data() + 200), 32), QByteArray("ALARM") + QByteArray(27, ' '));
    EXPECT_EQ(CmxReadText(PanelImage, 200, 32), QStringLiteral("ALARM").leftJustified(32));
}

TEST_F(CmxUnit, PhonesTimesAndSmallFields)
{
    TFormCMX4 form;
    form.Session().ModuleVersion = QStringLiteral("4.09");
    // Phone numbers are stored one character per half byte, high half first: A is "#", B is "*", C
    // is "+" and F ends the number. C4 8A BF therefore reads as "+48#*".
    struct {
        const char *bytes;
        const char *text;
    } reads[] = {{"98765FFF", "98765"}, {"C48ABF", "+48#*"}, {"FFFF", ""}, {"C48B1AFFFFFFFFFF", "+48*1#"}};
    for (const auto &r : reads) {
        const QByteArray b = QByteArray::fromHex(r.bytes);
        std::memcpy(PanelImage.data() + 10, b.constData(), size_t(b.size()));
        EXPECT_EQ(CmxReadPhone(PanelImage, 10, int(b.size())), QString::fromLatin1(r.text)) << r.bytes;
    }
    CmxNumberKeys = CmxChars(QStringLiteral("#*+0123456789"));
    CmxWritePhone(QStringLiteral("+48*1#"), 10, 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data() + 10), 8).toHex().toUpper(), QByteArray("C48B1AFFFFFFFFFF"));
    // Writing drops characters that are not in CmxNumberKeys and closes the gap, so "98 76" is
    // stored as 98 76 FF. After the set is reduced to digits, the "+" of "+48" goes the same way.
    CmxWritePhone(QStringLiteral("98 76"), 10, 3);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data() + 10), 3).toHex().toUpper(), QByteArray("9876FF"));
    CmxNumberKeys = CmxCharRange('0', '9');
    CmxWritePhone(QStringLiteral("+48"), 10, 3);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(PanelImage.data() + 10), 3).toHex().toUpper(), QByteArray("48FFFF"));

    // Bit 7 selects the unit and the lower seven bits hold the number. The same byte 0x85 means 5
    // minutes in one field and 5 hours in the other, since the unit depends on the field.
    PanelImage[CmxCounterResetTime] = 0x85;
    PanelImage[CmxAutoBlockTime] = 0x85;
    EXPECT_EQ(CmxTimeUnitText(CmxCounterResetTime, 1, PanelImage), QStringLiteral("5 min."));
    EXPECT_EQ(CmxTimeUnitText(CmxAutoBlockTime, 1, PanelImage), QStringLiteral("5 godz."));
    // 200 does not fit into seven bits and is limited to 127. The unit bit is kept, giving 0x80 +
    // 0x7F = 0xFF, and toggling the unit afterwards clears just that bit.
    CmxSetTimeValue(CmxAutoBlockTime, 1, 200);
    EXPECT_EQ(PanelImage[CmxAutoBlockTime], 0xFF);
    CmxToggleTimeUnit(CmxAutoBlockTime, 1);
    EXPECT_EQ(PanelImage[CmxAutoBlockTime], 0x7F);

    // The text must match exactly, including the leading space that brings it to six characters.
    // Without the space it is not recognised and gives code 0.
    EXPECT_EQ(CmxReactionTimeCode(QStringLiteral(" 250ms")), 8);
    EXPECT_EQ(CmxReactionTimeCode(QStringLiteral("250ms")), 0);
    EXPECT_EQ(CmxReactionTimeText(16), QStringLiteral("???"));
    CmxSetSensitivityCode(9, 1);
    CmxSetSensitivityCode(3, 2);
    CmxSetSensitivityText(QStringLiteral("1275ms"), 4);
    // Two inputs share a byte: input 1 has the high half, input 2 the low half, so codes 9 and 3
    // make 0x93. Setting one must leave the other as it was.
    EXPECT_EQ(PanelImage[CmxInputSensitivity[1]], 0x93);
    EXPECT_EQ(CmxSensitivityText(4), QStringLiteral("1275ms"));

    // Zero means no blocking input and is stored as three set bits, not as zero bits.
    CmxSetBlockingInput(0);
    EXPECT_EQ(PanelImage[CmxOptionBits2] & 0xE0, 0xE0);
    EXPECT_EQ(CmxBlockingInput(PanelImage), 0);
    CmxSetBlockingInput(3);
    EXPECT_EQ(CmxBlockingInput(PanelImage), 3);

    // Hours and minutes are BCD, one byte each, so 0x23 0x59 reads as 23 and 59. An hour such as
    // 0xA5, which is not valid BCD, is shown as 99, and two zero bytes give an empty text, not
    // midnight.
    PanelImage[400] = 0x23;
    PanelImage[401] = 0x59;
    EXPECT_EQ(CmxHourMinuteText(400), QStringLiteral("23") + TimeSeparator() + QStringLiteral("59"));

    PanelImage[401] = 0x00;
    PanelImage[400] = 0xA5;
    EXPECT_EQ(CmxHourMinuteText(400), QStringLiteral("99") + TimeSeparator() + QStringLiteral("00"));
    PanelImage[400] = 0;
    EXPECT_EQ(CmxHourMinuteText(400), QString());

    // CLIP modes of both word sets, command code addresses.
    struct {
        const char *version;
        const char *text;
        int bits;
    } clips[] = {{"4.05", "bm", 0}, {"4.05", "b", 1}, {"4.05", "m", 2}, {"4.05", "", 3},
                 {"4.09", "0", 1}, {"4.09", "1", 2}, {"4.09", "", 3}};
    for (const auto &c : clips) {
        // The session still says 4.09 here, so the word set follows the applied version. The mode
        // takes two bits at the given shift: with shift 2 it lies in bits 2 and 3.
        form.ApplyModuleVersion(QString::fromLatin1(c.version));
        CmxSetClipMode(QString::fromLatin1(c.text), 500, 2);
        EXPECT_EQ((PanelImage[500] >> 2) & 3, c.bits) << c.version << c.text;
        EXPECT_EQ(CmxClipModeText(PanelImage, 500, 2), QString::fromLatin1(c.text)) << c.version << c.text;
    }
    // 65535 is the answer for a command that has no code address, so a caller must test for it
    // before using the result as an index.
    EXPECT_EQ(CmxCommandCodeAddress(1, 19), 65535);
    EXPECT_EQ(CmxCommandCodeAddress(2, 20), int(CmxDtmfCommand20));
    EXPECT_EQ(CmxCommandCodeAddress(1, 12), 630);
    EXPECT_EQ(CmxCommandCodeAddress(2, 21), 65535);
    form.ApplyModuleVersion(QStringLiteral("2.10"));
    EXPECT_EQ(CmxLtCommandCodeAddress(1, 11), 416 + 60);
    EXPECT_EQ(CmxLtCommandCodeAddress(2, 12), 65535);
}

TEST_F(CmxUnit, SecretsHiddenInTheHexTableWithoutTheRight)
{
    DeviceType = 244;
    CurrentUser = 1;
    // The user has every right except the one for passwords, so the refusal below can come from
    // that bit alone.
    ProgUsers[1].Rights = 0xFFFF & ~(1 << urCommPasswords);
    struct {
        TCmxFamily family;
        int address;
        bool secret;
    } rows[] = {{TCmxFamily::Cmx4, 756, true},  {TCmxFamily::Cmx4, 765, true}, {TCmxFamily::Cmx4, 766, false},
                {TCmxFamily::Cmx4, 855, true},  {TCmxFamily::Cmx4, 30, false}, {TCmxFamily::Lt1, 34, true},
                {TCmxFamily::Lt1, 608, false},  {TCmxFamily::Lt2, 608, true},  {TCmxFamily::Lt2, 620, false},
                {TCmxFamily::Lt2, 727, true},   {TCmxFamily::Lt2, 728, false}};
    for (const auto &r : rows) {
        // Which addresses are secret depends on the family: 608 is secret for LT-2 but not for
        // LT-1. The rows around 765 and 727 check the last secret byte and the first open one
        // after it.
        CmxCurrentFamily = r.family;
        EXPECT_EQ(TFormTbl::SecretByte(r.address), r.secret) << r.address;
    }
    EXPECT_FALSE(TFormTbl::SecretsAllowed());
    ProgUsers[1].Rights = 0xFFFF;
    EXPECT_TRUE(TFormTbl::SecretsAllowed());
}

TEST_F(CmxUnit, KeyFiltersFollowTheSetsAndPagesFillOnlyWhenActive)
{
    TFormCMX4 form;
    form.ApplyModuleVersion(QStringLiteral("4.05"));
    struct {
        bool number;
        char key;
        bool passes;
    } keys[] = {{false, 'A', true}, {false, '"', false}, {false, '~', false}, {false, 8, true},
                {true, '5', true},  {true, '#', true},   {true, '+', false},  {true, 'a', false}, {true, 13, true}};
    for (const auto &k : keys) {
        // A filter refuses a key by setting it to null through the reference. Backspace (8) and
        // Enter (13) are in no character set but have to pass, or editing would be blocked.
        TKeyChar c(k.key);
        (k.number ? TFormCMX4::NumberKeyFilter : TFormCMX4::TextKeyFilter)(nullptr, c);
        EXPECT_EQ(!c.isNull(), k.passes) << int(k.key);
    }

    // A page's bindings are refreshed when it becomes active, never written by showing.
    auto *e1 = new TEdit(form.TabSheet1);
    auto *e2 = new TEdit(form.TabSheet2);
    // The notification page makes its own table when first shown; e2 joins it.
    form.PageControl1->SetActivePage(form.TabSheet2);
    form.PageControl1Change();
    form.PageFields(form.TabSheet1).Bind(e1, {40, 1});
    form.PageFields(form.TabSheet2).Bind(e2, {41, 1});
    PanelImage[40] = 7;
    PanelImage[41] = 9;
    // The copy is taken after the two test bytes are set, so any later difference would come from
    // showing the pages.
    const TPanelImage before = PanelImage;
    form.PageControl1->SetActivePage(form.TabSheet1);
    form.PageControl1Change();
    EXPECT_EQ(e1->Text(), QStringLiteral("7"));
    // The second field is bound and its byte is already 9, but its page is not active, so it stays
    // empty until the switch below.
    EXPECT_TRUE(e2->Text().isEmpty());
    form.PageControl1->SetActivePage(form.TabSheet2);
    form.PageControl1Change();
    EXPECT_EQ(e2->Text(), QStringLiteral("9"));
    EXPECT_TRUE(PanelImage == before);
}

TEST_F(CmxUnit, DoubleClickOnAMarkingGridActsOnTheCellOfTheLastPress)
{
    TFormCMX4 form;
    auto *g = new TStringGrid(form.TabSheet1);
    g->SetColCount(3);
    g->SetRowCount(3);
    g->resize(300, 200);
    QList<QPoint> toggled;
    form.HookMarkingGrid(g, [&](int c, int r) { toggled << QPoint(c, r); });
    const TRect cell = g->CellRect(2, 1);
    // A double click brings no coordinates, so the hook must remember the cell of the press before
    // it. Pressing a few pixels inside the cell avoids its border.
    g->OnMouseDown(g, mbLeft, {}, cell.Left + 3, cell.Top + 3);
    g->OnDblClick(g);
    const TRect fixed = g->CellRect(0, 0);
    g->OnMouseDown(g, mbLeft, {}, fixed.Left + 2, fixed.Top + 2);
    g->OnDblClick(g);  // a fixed cell: nothing
    EXPECT_EQ(toggled, (QList<QPoint>{QPoint(2, 1)}));
}

// CMX-4 data while a CMX LT-1 module was identified and then forgotten: the LT-1 layout stays
// applied, so the pages stay disabled and unfilled until data and layout agree again.
TEST_F(CmxUnit, DataOfAnotherFamilyAreNotShownAfterTheModuleIsForgotten)
{
    TFormCMX4 form;
    // The version of the data is held apart from the version of the module and from the applied
    // layout. Pages are enabled when the data fit the layout, which holds here although no module
    // has answered.
    TFormCMX4::DataVersion = QStringLiteral("4.09");
    form.ApplyModuleVersion(QStringLiteral("4.09"));
    form.PageControl1Change();
    EXPECT_TRUE(form.TabSheet1->isEnabled());
    form.Session().ModuleVersion = QStringLiteral("1.09");
    form.ApplyModuleVersion(form.Session().ModuleVersion);
    form.PageControl1Change();
    EXPECT_FALSE(form.TabSheet3->isEnabled());
    form.Session().ModuleVersion.clear();  // no answer: the version is forgotten
    // Forgetting the module does not bring the CMX-4 layout back. With an empty version, the
    // comparison still has to be made against the LT-1 layout in force.
    form.PageControl1Change();
    EXPECT_FALSE(form.TabSheet3->isEnabled());
    EXPECT_FALSE(form.DataMatchesModule());
    // Data of the layout's own family: the next tick shows them again, without a page change.
    form.show();
    DeviceType = 244;
    TFormCMX4::DataVersion = QStringLiteral("1.09");
    // The tick alone must enable the page, so PageControl1Change is deliberately not called
    // between the new DataVersion and the check.
    form.Session().Timer1Timer();
    EXPECT_TRUE(form.TabSheet3->isEnabled());
    TFormCMX4::DataVersion = QStringLiteral("4.09");
    form.ApplyModuleVersion(TFormCMX4::DataVersion);  // a file of the data's own family
    form.PageControl1Change();
    EXPECT_TRUE(form.TabSheet1->isEnabled());
}
