// Monitoring event-code sub-tabs: image -> grids, typed codes and flags -> image,
// per-type rules, the Telim form and hints, the test transmission and AC delay.
#include "core/Encodings.h"
#include "core/ValueTexts.h"
#include "kv10/Kv10Fields.h"
#include "platform/MaskEdit.h"
#include "tests/kv10/Dane10Fixture.h"
#include "tests/common/Shots.h"

namespace {
// Stored in the format_s1 byte, this value makes code cells read as channel-event: the byte 0x12
// shows as "2-1" instead of "21".
constexpr int Telim = 13;

// Replaces the low two bits of the monitoring options byte and keeps the other six. The mode is
// OR-ed in unmasked, so it must lie in 0..3. Call it from a `prepare` step, after the template is
// loaded, or the load would overwrite it.
void SetMode(int mode)
{
    const int om = A(pv::opcje_mon);
    PanelImage[om] = std::uint8_t((PanelImage[om] & ~3) | mode);
}
}  // namespace

// Each test plants bytes in a template's image, opens the editor over it and then compares grid
// text with image bytes in either direction. OpenWith overwrites the form pointer without freeing
// the old editor, so a test that opens several deletes `form` before each further call.
class CodesTest : public Dane10Test {
public:
    // Opens the editor of a template after `prepare` has changed its image.
    template <class F>
    void OpenWith(int type, F prepare)
    {
        // The order matters: the template fills the whole image, `prepare` then changes single
        // bytes, and only after that is the form built, so its first fill already sees the
        // prepared bytes.
        LoadKv10Template(type);
        prepare();
        form = new TFormDn();
        FormDn = form;
        form->resize(1200, 800);
        form->show();
        // Lets the events queued by showing the window run before the test touches any control.
        QApplication::processEvents();
    }
    // Chooses the sub-tab first and shows the monitoring tab afterwards, so the tab comes up with
    // the wanted sub-tab already active.
    void Sub(TTabSheet *sub)
    {
        form->PageControl2->SetActivePage(sub);
        Page(form->TabSheetMon);
    }
    // Keeps a picture only when a shots directory is set; in an ordinary run it does nothing.
    void Shot(const char *name)
    {
        if (!ShotsDir().isEmpty()) KeepShot(form, QLatin1String(name) + QStringLiteral(".png"));
    }
};

// A code byte holds its first digit in the low half and its second in the high half: 0x12 shows as
// "21". A zero digit shows as a blank in the plain form, so 0x04 gives "4 " and 0x30 gives " 3",
// while the Telim form writes it out as "4-0". Flag bytes run from bit 0 for row 1, so 0x81 marks
// row 1 and the rows on bit 7.
TEST_F(CodesTest, ImageToGridsPerType)
{
    struct Case {
        int type, format, revDate;
        int weRows;
        const char *inCode, *blockCode, *zoneRow17;
        bool omTest, omTestCZ;
    } cases[] = {
        {4, 0, 70, 8, "21", "", " 3", false, false},
        {5, 0, 70, 8, "21", "", " 3", true, false},
        {6, 0, 65, 10, "21", "4 ", " 3", true, false},
        {6, 0, 66, 10, "21", "4 ", " 3", true, true},
        {6, Telim, 66, 10, "2-1", "4-0", " 3", true, true},  // rows 17-18 keep the plain form
    };
    for (const Case &c : cases) {
        // Packs the case into one number for the failure message: type 6, format 13, revision 66
        // gives 6000 + 130 + 66 = 6196.
        SCOPED_TRACE(c.type * 1000 + c.format * 10 + c.revDate);
        delete form;
        OpenWith(c.type, [&] {
            PanelImage[A(pv::format_s1)] = std::uint8_t(c.format);
            PanelImage[A(pv::_alarm_lin, 2)] = 0x12;  // input 3
            PanelImage[784] = 0x04;
            PanelImage[A(pv::_wewy_us, 1)] = 0x30;
            PanelImage[A(pv::ac_trdel)] = 0x45;
            PanelImage[A(pv::czas_tlm)] = 0x12;
            PanelImage[A(pv::czas_tlm, 1)] = 0x30;
            PanelImage[A(pv::zd_we_s1)] = 0x81;
            PanelRevDate = std::uint8_t(c.revDate);
        });
        // Taken once the editor is open, so the final comparison covers the filling of the three
        // sub-tabs visited below.
        const TPanelImage before = PanelImage;
        Sub(form->TabSheetCodesIn);
        TStringGrid *we = form->SG_KodyWE;
        EXPECT_EQ(we->RowCount(), c.weRows);
        EXPECT_EQ(we->Cells(3, 1), QString::fromLatin1(c.inCode));
        EXPECT_EQ(we->Cells(17, 1), " X");
        // The two extra rows exist only in the ten-row layout; for the eight-row types `blockCode`
        // is left empty and not looked at.
        if (c.weRows == 10) {
            EXPECT_EQ(we->Cells(0, 8), QStringLiteral("Zablokowanie linii").leftJustified(31));
            EXPECT_EQ(we->Cells(1, 8), QString::fromLatin1(c.blockCode));
            EXPECT_EQ(we->Cells(17, 8), " X");
            EXPECT_EQ(we->Cells(17, 9), " X");  // shares bit 7 with row 8
        }
        Sub(form->TabSheetCodesZone);
        EXPECT_EQ(form->SG_KodySTR->Cells(4, 17), QString::fromLatin1(c.zoneRow17));
        Sub(form->TabSheetCodesSys);
        EXPECT_EQ(form->SG_Sys1->Cells(0, 1), SystemEventName(304));
        EXPECT_EQ(form->SG_Sys1->Cells(4, 1), "304");
        EXPECT_EQ(form->SG_sys2->Cells(2, 9), "756");
        // The delay is stored as two decimal digits, one in each half: 0x45 reads as 45, not 69.
        EXPECT_EQ(form->SE_ACdel->Value(), 45);
        EXPECT_EQ(form->MaskEdit1->Text(), "12:30");
        EXPECT_EQ(form->ME_OMtest->isEnabled(), c.omTest);
        EXPECT_EQ(form->ME_OMtestCZ->isEnabled(), c.omTestCZ);
        EXPECT_EQ(PanelImage, before);  // viewing stores nothing
    }
}

// Plants bytes whose shown form cannot be turned back into them. A fill that stored what the
// control displays would, for instance, turn the delay 0x4A into 0x04, and the image comparison
// would catch it.
TEST_F(CodesTest, ViewingKeepsBytesThatDoNotShowBack)
{
    OpenWith(6, [] {
        PanelImage[A(pv::czas_tlm)] = 0x25;  // no time of day
        PanelImage[A(pv::czas_tlm, 1)] = 0x70;
        PanelImage[A(pv::ac_trdel)] = 0x4A;  // not decimal digits
    });
    const TPanelImage before = PanelImage;
    Sub(form->TabSheetCodesSys);
    EXPECT_EQ(form->SE_ACdel->Value(), 4);  // the decimal reading stops at the letter
    EXPECT_EQ(PanelImage, before);
}

// Typed digits go in swapped: "3A" puts 3 in the low half and A in the high half, giving 0xA3. A
// single digit counts as the second one, so "7" is taken as "07" and stored as 0x70.
TEST_F(CodesTest, TypedCodesGoToTheirBytes)
{
    struct Case {
        int format;
        int grid;  // 0 inputs, 1 partitions, 2 system 1, 3 system 2
        int col, row;
        const char *typed;
        int addrOf;  // resolved below
        int want;
        const char *cellAfter;
    };
    // Indices into `addrs` below; the two must keep the same order, as a case names its target
    // byte only by this number.
    const int in5 = 0, zoneC = 1, sysRow3 = 2, sys2Row10 = 3, blockRow = 4, zoneRow18 = 5;
    const Case cases[] = {
        {0, 0, 5, 2, "3A", in5, 0xA3, nullptr},
        {0, 0, 5, 2, "7", in5, 0x70, nullptr},  // a one-digit code: the first digit is 0
        {0, 0, 1, 8, "9", blockRow, 0x90, nullptr},
        {0, 1, 7, 4, "B2", zoneC, 0x2B, nullptr},
        {0, 1, 10, 18, "1", zoneRow18, 0x10, nullptr},
        {0, 2, 1, 3, "64", sysRow3, 0x46, nullptr},
        {0, 3, 1, 10, "5", sys2Row10, 0x50, nullptr},
        {Telim, 0, 5, 2, "21", in5, 0x12, "2-1"},
        {Telim, 0, 5, 2, "D3", in5, 0x00, "  "},  // no Telim channel D: no code
        {Telim, 1, 7, 4, "D3", zoneC, 0x3D, "D-3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " grid " + std::to_string(c.grid));
        delete form;
        OpenWith(6, [&] {
            PanelImage[A(pv::format_s1)] = std::uint8_t(c.format);
            // Gives the input cell a non-zero start, so the case that expects 0x00 proves that the
            // refused code was really stored as no code and not just left alone.
            PanelImage[A(pv::_tamp_lin, 4)] = 0x55;
        });
        TStringGrid *grids[4] = {form->SG_KodyWE, form->SG_KodySTR, form->SG_Sys1, form->SG_sys2};
        TTabSheet *pages[4] = {form->TabSheetCodesIn, form->TabSheetCodesZone, form->TabSheetCodesSys,
                               form->TabSheetCodesSys};
        // Array indices count from 0 while grid rows and input columns count from 1: input column
        // 5 is entry 4, partition row 4 is entry 3. A partition takes three columns, its code and
        // two station flags, so the codes of A to D stand in columns 1, 4, 7 and 10.
        const int addrs[6] = {A(pv::_tamp_lin, 4), A(pv::_zd_str2, 3), A(pv::_batt_trbl), A(pv::_ovl_o4res), 784,
                              A(pv::_tm_kktr, 3)};
        Sub(pages[c.grid]);
        TStringGrid *g = grids[c.grid];
        TypeInto(g, c.col, c.row, QString::fromLatin1(c.typed));
        EXPECT_EQ(PanelImage[addrs[c.addrOf]], c.want);
        if (c.cellAfter) {
            EXPECT_EQ(g->Cells(c.col, c.row), QString::fromLatin1(c.cellAfter));
        }
    }
}

// A key that is no hex digit must not even open the cell editor. In "bz" only the B survives, and
// as a lone digit it becomes the second one: 0xB0.
TEST_F(CodesTest, KeyFilterKeepsHexDigits)
{
    OpenWith(6, [] {});
    Sub(form->TabSheetCodesIn);
    TStringGrid *g = form->SG_KodyWE;
    ASSERT_TRUE(g->FocusCell(2, 1));
    ui::Type(g, "z");
    EXPECT_FALSE(g->EditorMode());
    TypeInto(g, 2, 1, QStringLiteral("bz"));  // b upper-cased, z dropped
    EXPECT_EQ(PanelImage[A(pv::_alarm_lin, 1)], 0xB0);
}

TEST_F(CodesTest, StationFlags)
{
    OpenWith(6, [] {
        // Mode 3 makes the flag columns of both stations available; in mode 1 some of them refuse
        // focus.
        SetMode(3);
        PanelImage[A(pv::zd_we_s1)] = 0;
        PanelImage[A(pv::zd_str1_s2, 1)] = 0;
        PanelImage[A(pv::zd_sys2_s1)] = 0;
    });
    Sub(form->TabSheetCodesIn);
    TStringGrid *we = form->SG_KodyWE;
    // Rows 8 and 9 share bit 7 of the same byte, so setting the flag in one must also mark and
    // colour the other, and clearing it through row 8 must empty row 9.
    Space(we, 17, 9);
    EXPECT_EQ(PanelImage[A(pv::zd_we_s1)], 0x80);
    EXPECT_EQ(we->Cells(17, 8), " X");
    EXPECT_EQ(CellFill(we, 17, 8), clChanged);
    Space(we, 17, 8);
    EXPECT_EQ(PanelImage[A(pv::zd_we_s1)], 0x00);
    EXPECT_EQ(we->Cells(17, 9), "");
    EXPECT_EQ(CellFill(we, 17, 8), clBtnHighlight);

    Sub(form->TabSheetCodesZone);
    Space(form->SG_KodySTR, 6, 10);  // partition B, S2, row 10: second byte, bit 1
    EXPECT_EQ(PanelImage[A(pv::zd_str1_s2, 1)], 0x02);
    EXPECT_FALSE(form->SG_KodySTR->FocusCell(5, 17));  // rows 17-18 have no flags

    Sub(form->TabSheetCodesSys);
    // Row 12 is bit 11 counted from row 1, which is bit 3 of the second flag byte: 0x08.
    Space(form->SG_Sys1, 2, 12);
    EXPECT_EQ(PanelImage[A(pv::zd_sys2_s1)], 0x08);
    EXPECT_FALSE(form->SG_Sys1->FocusCell(4, 1));  // address column
}

// With one station, input column 18, partition columns 2 and 3 and system column 3 cannot be
// entered, and the arrow keys step over the partition flags. The flag bits set beforehand must
// stay in the image although they are hidden.
TEST_F(CodesTest, OneStationHidesAndKeepsFlags)
{
    OpenWith(6, [] {
        SetMode(1);
        PanelImage[A(pv::zd_we_s2)] = 0x01;
        PanelImage[A(pv::zd_str0_s1)] = 0x01;
    });
    const TPanelImage before = PanelImage;
    Sub(form->TabSheetCodesIn);
    EXPECT_FALSE(form->SG_KodyWE->FocusCell(18, 1));
    EXPECT_EQ(CellFill(form->SG_KodyWE, 18, 1), clBtnFace);
    Sub(form->TabSheetCodesZone);
    TStringGrid *z = form->SG_KodySTR;
    EXPECT_FALSE(z->FocusCell(2, 1));
    ASSERT_TRUE(z->FocusCell(1, 1));
    ui::Key(z, Qt::Key_Right);  // over the hidden flags to partition B
    EXPECT_EQ(z->Col(), 4);
    ui::Key(z, Qt::Key_Left);
    EXPECT_EQ(z->Col(), 1);
    Sub(form->TabSheetCodesSys);
    EXPECT_FALSE(form->SG_Sys1->FocusCell(3, 1));
    EXPECT_EQ(PanelImage, before);
}

// Partition row 6 is not used in type 5. Its code and flag bytes are made non-zero here to show
// that the row stays grey and closed whatever they hold, with the arrows going from row 5 to 7 and
// back.
TEST_F(CodesTest, RowsOutOfUse)
{
    OpenWith(5, [] {
        SetMode(3);
        PanelImage[A(pv::_zd_str0, 5)] = 0x42;
        PanelImage[A(pv::zd_str0_s1)] = 0x20;  // row 6's flag bit
    });
    Sub(form->TabSheetCodesZone);
    TStringGrid *z = form->SG_KodySTR;
    EXPECT_FALSE(z->FocusCell(1, 6));
    EXPECT_FALSE(z->FocusCell(2, 6));
    for (int c : {1, 2, 3}) EXPECT_EQ(CellFill(z, c, 6), clBtnFace) << c;
    ASSERT_TRUE(z->FocusCell(1, 5));
    ui::Key(z, Qt::Key_Down);
    EXPECT_EQ(z->Row(), 7);
    ui::Key(z, Qt::Key_Up);
    EXPECT_EQ(z->Row(), 5);

    delete form;
    // In type 3 the second system grid ends its usable rows at 8, and row 8 takes a code but no
    // station flag.
    OpenWith(3, [] {});
    Sub(form->TabSheetCodesSys);
    EXPECT_FALSE(form->SG_sys2->FocusCell(1, 9));
    EXPECT_TRUE(form->SG_sys2->FocusCell(1, 8));
    EXPECT_FALSE(form->SG_sys2->FocusCell(2, 8));
}

// The byte 0x10 normally shows as " 1"; with the option on, the leading blank goes and a plus
// follows, "1+". On partitions this holds for rows 1-8 only, so row 9, holding the same byte,
// keeps the plain form.
TEST_F(CodesTest, ShownFormWithPlusOption)
{
    OpenWith(6, [] {
        const int om = A(pv::opcje_mon);
        PanelImage[om] = std::uint8_t(PanelImage[om] | 0x30);  // "+" on input and partition codes
        for (int k = 0; k < 16; ++k) PanelImage[A(pv::_alarm_lin, k)] = 0x10;
        PanelImage[A(pv::_zd_str0)] = 0x10;
        PanelImage[A(pv::_zd_str0, 8)] = 0x10;
    });
    Sub(form->TabSheetCodesIn);
    EXPECT_EQ(form->InputCodeShown(1, 1), "1+");
    EXPECT_EQ(form->InputCodeShown(16, 1), "1+");  // input 16 like the others
    Sub(form->TabSheetCodesZone);
    EXPECT_EQ(form->ZoneCodeShown(1, 1), "1+");
    EXPECT_EQ(form->ZoneCodeShown(1, 9), " 1");  // only rows 1-8
    Shot("codes_zones");
}

TEST_F(CodesTest, TelimHints)
{
    OpenWith(6, [] {
        PanelImage[A(pv::format_s1)] = Telim;
        PanelImage[769] = 0x00;  // not a Telim event code unless the table says so
        PanelImage[770] = 0xFF;
    });
    // The expected text is worked out from the event table, so the check holds whether or not 0x00
    // is a listed code.
    const int slot1 = TelimCodeIndex(PanelImage[769]);
    EXPECT_EQ(form->TelimCellHint("2-1"),
              "Kanal  : 2\nMeldung: " + (slot1 >= 0 ? TelimEventName(slot1) : QStringLiteral("????")));
    EXPECT_EQ(form->TelimCellHint("9-2"), "Kanal: S1 (Batterie)\nMeldung: ????");
    EXPECT_TRUE(form->TelimCellHint("A-3").startsWith("Kanal: S2 (Netz)\n"));
    EXPECT_TRUE(form->TelimCellHint("B-3").startsWith("Kanal: S3\n"));
    EXPECT_EQ(form->TelimCellHint("21"), "");
    Sub(form->TabSheetCodesIn);
    Shot("codes_inputs_telim");
}

TEST_F(CodesTest, TestTransmissionAndAcDelay)
{
    struct Case {
        int type;
        // Type 5 keeps days, hours and minutes 16 bytes apart, type 6 in three bytes side by side.
        int d, h, m;  // period bytes
    } cases[] = {{5, 453, 469, 485}, {6, 817, 818, 819}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        delete form;
        OpenWith(c.type, [] { PanelRevDate = 66; });
        Sub(form->TabSheetCodesSys);
        form->SE_ACdel->setFocus();
        form->SE_ACdel->SetValue(37);
        EXPECT_EQ(PanelImage[A(pv::ac_trdel)], 0x37);

        TMaskEdit *p = form->ME_OMtest;
        p->setFocus();
        p->SelectAll();
        // The six digits fill the mask from the left, two for each byte: 02 days, 15 hours, 30
        // minutes, stored as decimal digits.
        ui::Type(p, "021530");
        EXPECT_EQ(PanelImage[c.d], 0x02);
        EXPECT_EQ(PanelImage[c.h], 0x15);
        EXPECT_EQ(PanelImage[c.m], 0x30);
        EXPECT_EQ(p->Color(), clChanged);
        p->SetEditText("12 dni _2 godz. 03 min.");  // an empty position keeps the digits in place
        EXPECT_EQ(PanelImage[c.d], 0x12);
        EXPECT_EQ(PanelImage[c.h], 0x02);
        EXPECT_EQ(PanelImage[c.m], 0x03);

        TMaskEdit *t = form->MaskEdit1;
        t->setFocus();
        t->SelectAll();
        // Deleting the whole time stores 0x99 in both bytes, the value that then shows as blank
        // once the focus has left the field.
        ui::Key(t, Qt::Key_Delete);
        EXPECT_EQ(PanelImage[A(pv::czas_tlm)], 0x99);
        EXPECT_EQ(PanelImage[A(pv::czas_tlm, 1)], 0x99);
        form->SE_ACdel->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(t->Text().trimmed(), ":");  // blank after leaving
    }
    // Uses the editor left open by the last loop pass, so the type 6 case must stay last: it is
    // the layout, with revision 66, where this field is enabled.
    TMaskEdit *cz = form->ME_OMtestCZ;
    ASSERT_TRUE(cz->isEnabled());
    cz->setFocus();
    cz->SelectAll();
    ui::Type(cz, "010000");
    EXPECT_EQ(PanelImage[828], 0x01);
    Shot("codes_system");
}

// Esc after typing gives every edit of the page its bytes back as read, also where the text it
// returns to cannot show them (a time no clock has, hexadecimal digits in a period's BCD bytes).
TEST_F(CodesTest, EscapeGivesBackBytesTheEditCannotShow)
{
    struct Case {
        int type;
        TMaskEdit *TFormDn::*edit;
        // Addresses and planted bytes go in pairs, so both lists of a case need the same length.
        std::vector<int> at;
        std::vector<std::uint8_t> bytes;
    };
    const int tm = pv::czas_tlm.a;
    const Case cases[] = {
        {6, &TFormDn::MaskEdit1, {tm, tm + 1}, {0x25, 0x70}},
        {6, &TFormDn::MaskEdit1, {tm, tm + 1}, {0x12, 0x3A}},
        {5, &TFormDn::ME_OMtest, {453, 469, 485}, {0x4A, 0x0B, 0xC0}},
        {6, &TFormDn::ME_OMtest, {817, 818, 819}, {0x4A, 0x0B, 0xC0}},
        {6, &TFormDn::ME_OMtestCZ, {828, 829, 830}, {0xFF, 0x99, 0x0E}},
    };
    for (const Case &c : cases) {
        delete form;
        OpenWith(c.type, [&] {
            PanelRevDate = 66;
            for (std::size_t i = 0; i < c.at.size(); ++i) PanelImage[c.at[i]] = c.bytes[i];
        });
        Sub(form->TabSheetCodesSys);
        TMaskEdit *e = form->*c.edit;
        SCOPED_TRACE(::testing::Message() << c.type << " " << e->objectName().toStdString());
        const TPanelImage before = PanelImage;
        const QString shown = e->EditText();
        e->setFocus();
        // Lets the focus change be handled before the caret is placed, so that it cannot move the
        // caret afterwards.
        QApplication::processEvents();
        e->SetSelStart(0);
        ui::Type(e, "1");
        // Without a stored change there would be nothing for Esc to undo, and the checks after it
        // would pass without proving anything.
        ASSERT_NE(PanelImage, before) << "typing stores";
        ui::Key(e, Qt::Key_Escape, QString(QChar(27)));
        EXPECT_EQ(e->EditText(), shown);
        EXPECT_EQ(PanelImage, before);
        form->SE_ACdel->setFocus();  // leaving shows the bytes as they are
        QApplication::processEvents();
        EXPECT_EQ(e->EditText(), shown);
        EXPECT_EQ(PanelImage, before);
    }
}

// Another file in the same window: a period its panel lacks is disabled and empty, never the
// other file's; one it has shows its own bytes again.
TEST_F(CodesTest, PeriodsOfAnotherLayoutDoNotShow)
{
    struct Case {
        int type, revDate;
        bool own, armed;  // the periods the panel has
    } cases[] = {{4, 70, false, false}, {5, 70, true, false}, {6, 65, true, false}, {6, 66, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.revDate);
        delete form;
        // Starts from the one layout here that has both periods and fills them with 07, so any
        // text left over from this file would be seen as "070707".
        OpenWith(6, [] {
            PanelRevDate = 66;
            for (int a : {817, 818, 819, 828, 829, 830}) PanelImage[a] = 0x07;
        });
        Sub(form->TabSheetCodesSys);
        ASSERT_EQ(form->ME_OMtest->Text(), "070707");
        ASSERT_EQ(form->ME_OMtestCZ->Text(), "070707");
        // Swaps the image underneath the open form, as loading another file does; the window and
        // its controls stay the same.
        LoadKv10Template(c.type);
        PanelRevDate = std::uint8_t(c.revDate);
        int d = 817, h = 818, m = 819;
        if (c.type == 5) d = 453, h = 469, m = 485;
        if (c.own) PanelImage[d] = 0x01, PanelImage[h] = 0x02, PanelImage[m] = 0x03;
        if (c.armed) PanelImage[828] = 0x04, PanelImage[829] = 0x05, PanelImage[830] = 0x06;
        // Taken after the new periods are planted, so it also shows that the refresh does not
        // write the old file's text into the new image.
        const TPanelImage before = PanelImage;
        // Has the open form read the new image; a fresh form would have no old text and could not
        // show the problem.
        form->PC1Change();
        QApplication::processEvents();
        EXPECT_EQ(form->ME_OMtest->isEnabled(), c.own);
        EXPECT_EQ(form->ME_OMtest->Text(), c.own ? "010203" : "");
        EXPECT_EQ(form->ME_OMtestCZ->isEnabled(), c.armed);
        EXPECT_EQ(form->ME_OMtestCZ->Text(), c.armed ? "040506" : "");
        for (TMaskEdit *e : {form->ME_OMtest, form->ME_OMtestCZ})
            if (!e->isEnabled()) {
                EXPECT_EQ(e->Color(), clBtnFace) << e->objectName().toStdString();
            }
        EXPECT_EQ(PanelImage, before);
    }
}
