// KV-10 editor: window and tabs, options, inputs, partitions and outputs pages.
#include "tests/common/UnshownCells.h"
#include "tests/kv10/Dane10Fixture.h"
#include "kv10/Dane10Shared.h"
#include "tests/devices/Pty.h"
#include "core/MyTools.h"
#include "core/ValueTexts.h"
#include "platform/VclTypes.h"

// ---- window ---------------------------------------------------------------------------------
TEST_F(Dane10Test, TabsInOrderServiceTabHiddenTelimByType)
{
    Open(5);
    QStringList caps;
    for (int i = 0; i < form->PC1->PageCount(); ++i) caps << form->PC1->Pages(i)->Caption();
    EXPECT_EQ(caps, (QStringList{"Informacje", "Opcje", "Manipulatory LCD", "Wejścia", "Strefy", "Wyjścia",
                                 "Monitoring", "Powiadamianie", "_LCD_"}));
    EXPECT_FALSE(form->TabSheetLCDtbl->TabVisible());
    form->PC1Change();
    EXPECT_FALSE(form->TabSheetTelim->TabVisible());
    DeviceType = 6;
    form->PC1Change();
    EXPECT_TRUE(form->TabSheetTelim->TabVisible());
    ProgUsers[1].Rights = 0;
    form->PC1Change();
    EXPECT_FALSE(form->Edit2->Enabled());
    EXPECT_FALSE(form->Edit3->Enabled());
}

TEST_F(Dane10Test, RawLcdViewShowsHexAndText)
{
    Open(4);
    LcdImages[2][0x20] = 0xAB;
    for (int i = 0; i < 16; ++i) LcdImages[2][0x30 + i] = std::uint8_t('A' + i);
    form->TC1->SetActivePageIndex(2);
    form->TC1Change();
    EXPECT_EQ(form->SG1->Cells(1, 3), "AB");
    EXPECT_EQ(form->SG1->Cells(17, 4), "ABCDEFGHIJKLMNOP");
}

// Every editable grid keeps the press position and sizes a value column on a header double-click.
TEST_F(Dane10Test, GridsKeepMousePosAndSizeColumnsFromHeader)
{
    Open(6);
    struct Case {
        TTabSheet *page;
        TStringGrid *grid;
    };
    const Case cases[] = {{form->TabSheetOpc, form->SG_T},       {form->TabSheetOpc, form->SG_L},
                          {form->TabSheetOpc, form->SG_TMR},
                          {form->TabSheetMon, form->SG_ID},      {form->TabSheetTel, form->SG_KomPg},
                          {form->TabSheetTel, form->SG_tel},     {form->TabSheetWe, form->SG_we}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.grid->objectName().toStdString());
        Page(k.page);
        if (k.grid == form->SG_ID) form->PageControl2->SetActivePage(form->TabSheetStations);
        QApplication::processEvents();
        TStringGrid *g = k.grid;
        const QPoint p = g->CellRect(1, g->RowCount() - 1).ToQRect().center();
        form->GridMousePos = QPoint(-1, -1);
        ui::Click(g->viewport(), p);
        EXPECT_EQ(form->GridMousePos, p);
        if (g->FixedRows() < 1) continue;
        g->SetColWidths(1, 3);
        const QPoint h = g->CellRect(1, 0).ToQRect().center();
        ui::Click(g->viewport(), h);
        ui::DoubleClick(g->viewport(), h);
        EXPECT_GT(g->ColWidths(1), g->Canvas()->TextWidth(g->Cells(1, 0)));
    }
}

// ---- options ----------------------------------------------------------------------------------
TEST_F(Dane10Test, OptionsControlsToImage)
{
    Open(6);
    Page(form->TabSheetOpc);
    struct Case {
        const char *what;
        std::function<void()> act;
        int addr;
        std::uint8_t mask, want;
    } cases[] = {
        {"CheckBox1 bit 4", [&] { form->CheckBox(1)->SetChecked(!form->CheckBox(1)->Checked()); }, 11, 0x10,
         std::uint8_t(~PanelImage[11] & 0x10)},
        {"RG_PA Even", [&] { form->RG_PA->SetItemIndex(2); }, 11, 0x03, 0x03},
        {"RG_56 LV&BY", [&] { form->RG_56->SetItemIndex(3); }, 13, 0x03, 0x01},
        {"RG_56 sets OUT5/6 bit", [&] { form->RG_56->SetItemIndex(3); }, 12, 0x02, 0x02},
        {"CheckBox25 extended byte", [&] { form->CheckBox(25)->SetChecked(true); }, 816, 0x08, 0x08},
        {"clock -7", [&] { form->SpinEdit_kor->SetValue(-7); }, 15, 0xFF, 0x87},
        {"telephone delay 42 as BCD", [&] { form->SE_tdel->SetValue(42); }, 752, 0xFF, 0x42},
        {"rings", [&] { form->SE_dz->SetValue(5); }, 224, 0xFF, 5},
        {"entry time typed 45", [&] { TypeInCell(form->SG_T, 1, 0, "45"); }, 18, 0xFF, 0x45},
        {"counter max 9 -> 7", [&] { TypeInCell(form->SG_L, 1, 1, "9"); }, 21, 0xFF, 7},
        {"count time 300 -> 255", [&] { TypeInCell(form->SG_L, 2, 2, "300"); }, 754, 0xFF, 255},
        {"timer 1 function C -> 0", [&] { TypeInCell(form->SG_TMR, 3, 1, "C"); }, 240, 0xF0, 0x00},
        {"timer 2 function 7", [&] { TypeInCell(form->SG_TMR, 3, 2, "7"); }, 240, 0x0F, 0x07},
        {"timer 3 on 12:30", [&] { TypeInCell(form->SG_TMR, 1, 3, "1230"); }, 232, 0xFF, 0x12},
        {"timer P bit of row 1", [&] { Space(form->SG_TMR, 4, 1); }, 14, 0x08, std::uint8_t(~PanelImage[14] & 0x08)},
    };
    for (auto &c : cases) {
        c.act();
        EXPECT_EQ(PanelImage[c.addr] & c.mask, c.want) << c.what;
    }
    EXPECT_EQ(form->Edit1->Text(), "87");
    EXPECT_EQ(PanelImage[233], 0x30);
    EXPECT_EQ(form->TimerCellText(3, 2), TimerFunctionName(7, true) + " B");
}

TEST_F(Dane10Test, OptionsImageToControlsShowingStoresNothing)
{
    Open(6);
    PanelImage[11] = (PanelImage[11] & ~0x03) | 0x01;  // parity 01: no item shows it
    PanelImage[15] = 0x3F;                             // magnitude bits 0x1F
    PanelImage[18] = 0x30;
    PanelImage[21] = 0x0E;                             // counter max: whole byte drawn
    PanelImage[224] = 0xFD;                            // rings: low 3 bits
    PanelImage[752] = 0x3A;                            // not two decimal digits
    PanelImage[12] |= 0x02;
    PanelImage[13] |= 0x03;                            // both format bits: "Format UA"
    PanelImage[208] = 0x21;                            // download number, older form unused by type 6
    PanelImage[209] = 0xA3;
    PanelImageRef = PanelImage;
    const TPanelImage before = PanelImage;
    Page(form->TabSheetOpc);
    EXPECT_EQ(form->RG_PA->ItemIndex(), 0);
    EXPECT_EQ(form->SpinEdit_kor->Value(), 19);
    EXPECT_EQ(form->Edit1->Text(), "3F");
    EXPECT_EQ(form->SG_T->Cells(1, 0), "30 sek.");
    EXPECT_EQ(form->CountersCellText(1, 1), "14");
    EXPECT_EQ(form->SE_dz->Value(), 5);
    EXPECT_EQ(form->SE_tdel->Value(), 3);
    EXPECT_EQ(form->RG_56->ItemIndex(), 2);
    // The refresh and the report that runs it leave the image as it was, unmarked.
    form->PC1Change();
    form->PrintOptionsZones();
    EXPECT_TRUE(PanelImage == before);
    EXPECT_EQ(form->RG_PA->Color(), clBtnFace);
    EXPECT_EQ(form->RG_56->Color(), clBtnFace);
    EXPECT_EQ(form->SE_tdel->Color(), clWindow);
    EXPECT_EQ(form->SE_dz->Color(), clWindow);
    EXPECT_EQ(form->SpinEdit_kor->Color(), clWindow);
    EXPECT_EQ(form->TelDwnlPC->Color(), clWindow);
    // A change by the user stores what the control shows.
    form->SE_tdel->SetValue(4);
    EXPECT_EQ(PanelImage[752], 0x04);
    EXPECT_EQ(form->SE_tdel->Color(), clChanged);
    form->RG_PA->SetItemIndex(1);
    form->RG_PA->SetItemIndex(0);
    EXPECT_EQ(PanelImage[11] & 0x03, 0);
    EXPECT_EQ(form->RG_PA->Color(), clChanged);
    form->RG_56->SetItemIndex(1);
    form->RG_56->SetItemIndex(2);
    EXPECT_EQ(PanelImage[13] & 0x03, 0x02);
    EXPECT_EQ(form->RG_56->Color(), clBtnFace);  // the reference selects "Format UA" too
}

TEST_F(Dane10Test, OptionsByDeviceType)
{
    Open(3);
    PanelImage[14] |= 0x80;  // CheckBox17's bit in a layout without it
    form->CheckBox(17)->SetChecked(true);  // left over from another file
    Page(form->TabSheetOpc);
    for (int n : {17, 18, 19, 21, 22, 23, 24, 25, 26, 27}) {
        EXPECT_FALSE(form->CheckBox(n)->Enabled()) << n;
        EXPECT_FALSE(form->CheckBox(n)->Checked()) << n;
    }
    EXPECT_TRUE(form->CheckBox(12)->Enabled());
    EXPECT_FALSE(form->RG_PRatio->Enabled());
    EXPECT_FALSE(form->SpinEdit_kor->Enabled());
    bool can = true;
    form->SG_TMR->OnSelectCell(form->SG_TMR, 4, 1, can);
    EXPECT_FALSE(can);
    // Another layout in the same window: the table follows it.
    LoadKv10Template(6);
    PanelImage[14] |= 0x80;
    form->PC1Change();
    EXPECT_TRUE(form->CheckBox(17)->Enabled());
    EXPECT_TRUE(form->CheckBox(17)->Checked());
    EXPECT_TRUE(form->SpinEdit_kor->Enabled());
    form->CheckBox(17)->SetChecked(false);
    EXPECT_EQ(PanelImage[14] & 0x80, 0);
    delete form;
    form = nullptr;

    Open(5);
    const int ext = pv::_zd_str0.a + 5;
    PanelImage[ext] = 0x20;
    Page(form->TabSheetOpc);
    EXPECT_TRUE(form->CheckBox(21)->Checked());
    EXPECT_FALSE(form->CheckBox(25)->Enabled());
    form->CheckBox(22)->SetChecked(true);
    EXPECT_EQ(PanelImage[ext], 0x60);
}

TEST_F(Dane10Test, TimerPColumnDoubleClickAndRefusedCell)
{
    Open(4);
    Page(form->TabSheetOpc);
    TStringGrid *g = form->SG_TMR;
    const QPoint p = g->CellRect(4, 2).ToQRect().center();
    const std::uint8_t before = PanelImage[14];
    ui::Click(g->viewport(), p);
    ui::DoubleClick(g->viewport(), p);
    EXPECT_EQ(PanelImage[14], before ^ 0x04);  // bit (4 - row) of ee_swtch4
    delete form;
    form = nullptr;

    Open(3);  // no "P" column: a refused cell leaves the editing of the current one as it was
    Page(form->TabSheetOpc);
    g = form->SG_TMR;
    ASSERT_TRUE(g->FocusCell(3, 1));
    EXPECT_FALSE(g->FocusCell(4, 1));
    EXPECT_EQ(g->Col(), 3);
    EXPECT_TRUE(g->Options() & goEditing);
}

TEST_F(Dane10Test, HighlightFollowsOwnBitsOnly)
{
    Open(6);
    Page(form->TabSheetOpc);
    TCheckBox *cb = form->CheckBox(2);
    EXPECT_EQ(cb->Color(), clBtnFace);
    cb->SetChecked(!cb->Checked());
    EXPECT_EQ(cb->Color(), clChanged);
    PanelImageRef[11] ^= 0x01;  // another bit of the same byte differs
    cb->SetChecked(!cb->Checked());
    EXPECT_EQ(cb->Color(), clBtnFace);
}

// ---- inputs ------------------------------------------------------------------------------------
TEST_F(Dane10Test, InputsCellsToImage)
{
    Open(4);
    Page(form->TabSheetWe);
    TStringGrid *g = form->SG_we;
    struct Case {
        int col, row;
        const char *typed;
        int addr;
        std::uint8_t want;
    } cases[] = {
        {5, 1, "4095", 96, 255},  {5, 2, "23", 97, 1},    {5, 3, "0", 98, 1},   {6, 1, "9", 112, 5},
        {7, 1, "20", 128, 0x20},  {7, 2, "33", 129, 0x20}, {8, 1, "45", 176, 0x45}, {9, 1, "300", 144, 255},
        {10, 1, "77", 160, 77},
    };
    for (const Case &c : cases) {
        TypeInCell(g, c.col, c.row, c.typed);
        EXPECT_EQ(PanelImage[c.addr], c.want) << c.col << "," << c.row << " " << c.typed;
    }
    const std::uint8_t b27 = PanelImage[27], b194 = PanelImage[194];
    Space(g, 2, 9);  // input 9 in partition B: high byte of B's word
    EXPECT_EQ(PanelImage[27], b27 ^ 0x01);
    Space(g, 18, 3);  // RD of input 3
    EXPECT_EQ(PanelImage[194], b194 ^ 0x01);
}

TEST_F(Dane10Test, InputsImageToTextsAndHighlight)
{
    Open(6);
    PanelImage[96] = PanelImageRef[96] = 0;
    PanelImage[97] = PanelImageRef[97] = 10;
    PanelImage[113] = PanelImageRef[113] = 3;
    PanelImage[129] = PanelImageRef[129] = 0x20;
    PanelImage[176] = PanelImageRef[176] = 0x15;
    PanelImage[160] = PanelImageRef[160] = 200;
    Page(form->TabSheetWe);
    TStringGrid *g = form->SG_we;
    EXPECT_EQ(g->Cells(5, 1), "16 ms.");
    EXPECT_EQ(g->Cells(5, 2), "160 ms.");
    EXPECT_EQ(g->Cells(6, 2), InputWiringName(3, true));
    EXPECT_EQ(g->Cells(7, 2), InputTypeName(20, true));
    EXPECT_EQ(g->Cells(8, 1), "15 sek.");
    EXPECT_EQ(g->Cells(10, 1), "200 godz.");
    EXPECT_EQ(CellFill(g, 5, 1), clWindow);
    // The editor starts from the plain number, and an unchanged edit stores nothing.
    ASSERT_TRUE(g->FocusCell(6, 2));
    g->ShowEditor();
    EXPECT_EQ(g->InplaceEditor()->Text(), "3");
    g->HideEditor();
    EXPECT_EQ(PanelImage[113], 3);
    TypeInCell(g, 5, 2, "320");
    EXPECT_EQ(CellFill(g, 5, 2), clChanged);
    TypeInCell(g, 5, 2, "160");
    EXPECT_EQ(CellFill(g, 5, 2), clWindow);
}

// ---- partitions ------------------------------------------------------------------------------------
TEST(Dane10Zones, BitOrdinalText)
{
    const struct {
        unsigned mask;
        int col;
        const char *want;
    } cases[] = {{0x112, 2, " 1"}, {0x112, 5, " 2"}, {0x112, 9, " 3"}, {0x113, 2, " 2"}, {0x112, 3, ""},
                 {0, 1, ""},       {0x1FFF, 13, " ?"}, {0x0FFF, 12, "12"}, {0x112, 0, ""}};
    for (const auto &c : cases) EXPECT_EQ(TFormDn::BitOrdinalText(c.mask, c.col), c.want) << c.mask << " " << c.col;
}

TEST_F(Dane10Test, ZonesGridsToImageAndTexts)
{
    Open(4);
    PanelImage[32] = 0x12;  // LED row of partition A: inputs 2, 5
    PanelImage[33] = 0x01;  // and 9
    PanelImage[52] = 0x05;  // partition C options: rows 1 and 3
    Page(form->TabSheetStr);
    EXPECT_EQ(form->ZoneCellText(form->SG_Str, 2, 4), " 1");
    EXPECT_EQ(form->ZoneCellText(form->SG_Str, 9, 4), " 3");
    EXPECT_EQ(form->ZoneCellText(form->SG_SO, 3, 1), " A");
    EXPECT_EQ(form->ZoneCellText(form->SG_SO, 3, 3), " D");
    Space(form->SG_Str, 1, 4);
    EXPECT_EQ(PanelImage[32], 0x13);
    EXPECT_EQ(form->ZoneCellText(form->SG_Str, 2, 4), " 2");
    const std::uint8_t m = PanelImage[43];
    Space(form->SG_Str, 16, 6);  // auto-block of partition B, input 16
    EXPECT_EQ(PanelImage[43], m ^ 0x80);
    Space(form->SG_SO, 4, 16);  // partition D, key confirmation: bit 15
    EXPECT_EQ(PanelImage[55] & 0x80, (PanelImageRef[55] & 0x80) ^ 0x80);
    EXPECT_EQ(CellFill(form->SG_SO, 4, 16), clChanged);
}

TEST_F(Dane10Test, ZonesToggleFlipsOnlyItsOwnBit)
{
    Open(4);
    Page(form->TabSheetStr);
    // The image changes while the page shows (the hex table): a toggle keeps that change.
    PanelImage[24] ^= 0x01;  // partition A, input 1
    PanelImage[49] ^= 0x80;  // partition A option bit 15
    const std::uint8_t a = PanelImage[24], o = PanelImage[49];
    Space(form->SG_Str, 3, 1);
    EXPECT_EQ(PanelImage[24], a ^ 0x04);
    EXPECT_EQ(form->SG_Str->Cells(1, 1), (a & 0x01) ? " X" : "");
    Space(form->SG_SO, 1, 2);
    EXPECT_EQ(PanelImage[48] & 0x02, (PanelImageRef[48] & 0x02) ^ 0x02);
    EXPECT_EQ(PanelImage[49], o);
    // Another key changes nothing.
    const TPanelImage before = PanelImage;
    ASSERT_TRUE(form->SG_Str->FocusCell(5, 2));
    ui::Key(form->SG_Str, Qt::Key_A, QStringLiteral("a"));
    EXPECT_TRUE(PanelImage == before);
}

TEST_F(Dane10Test, ZonesOutputBlockRowsByDeviceType)
{
    Open(2);
    Page(form->TabSheetStr);
    const int a = pv::we_blks_s0.a;
    ASSERT_NE(a, NoVarAddress);
    const std::uint8_t before = PanelImage[a];
    bool can = true;
    form->SG_Str->OnSelectCell(form->SG_Str, 1, 3, can);
    EXPECT_FALSE(can);
    TKeyChar k(' ');
    form->SG_Str->FocusCell(1, 2);
    form->SG_Str->OnKeyPress(form->SG_Str, k);  // row 2 works
    EXPECT_EQ(CellFill(form->SG_Str, 1, 3), clBtnFace);
    EXPECT_EQ(PanelImage[a], before);
}

// ---- outputs ---------------------------------------------------------------------------------------
TEST_F(Dane10Test, OutputsTypesScopesAndTriggers)
{
    Open(6);
    PanelImage[71] = 0x05;  // output 3 trigger inputs
    PanelImage[74] = (PanelImage[74] & 0xF0) | 0x02;  // and partition B
    Page(form->TabSheetWy);
    TStringGrid *g = form->SG_wy;
    TypeInCell(g, 1, 1, "45");
    EXPECT_EQ(PanelImage[60], 0x00);
    EXPECT_TRUE(form->RadioButton1->Checked());
    EXPECT_FALSE(form->RadioButton1->Enabled());
    EXPECT_FALSE(form->RadioButton3->Enabled());
    TypeInCell(g, 1, 3, "13");
    EXPECT_EQ(PanelImage[70], 0x13);
    EXPECT_TRUE(form->RadioButton2->Checked());
    EXPECT_EQ(PanelImage[71], 0);
    EXPECT_EQ(PanelImage[72], 0);
    TypeInCell(g, 1, 2, "23");
    EXPECT_EQ(PanelImage[65], 0x23);
    EXPECT_EQ(form->SG_wy->Tag, 2);
    EXPECT_TRUE(form->RadioButton1->Enabled());
    EXPECT_TRUE(form->RadioButton2->Enabled());
    EXPECT_TRUE(form->RadioButton3->Enabled());
    TypeInCell(g, 2, 2, "99");
    EXPECT_EQ(PanelImage[68], 0x99);
    Space(g, 5, 2);  // minutes
    EXPECT_EQ(PanelImage[69] & 0x20, (PanelImageRef[69] & 0x20) ^ 0x20);
    EXPECT_TRUE(g->Cells(2, 2).startsWith("99 "));
    EXPECT_EQ(CellFill(g, 5, 2), clChanged);
}

TEST_F(Dane10Test, OutputsImageToTexts)
{
    Open(6);
    PanelImage[60] = 0x41;  // read as 41, mask 2
    PanelImage[65] = 0x09;
    PanelImage[66] = 0x06;  // output 2: inputs 2,3
    PanelImage[69] = 0x03;  // and partitions 1,2
    PanelImage[68] = 0x30;
    Page(form->TabSheetWy);
    TStringGrid *g = form->SG_wy;
    EXPECT_EQ(g->Cells(1, 1), OutputTypeName(41, true));
    EXPECT_EQ(TFormDn::OutputTypeMask(41), 2);
    EXPECT_TRUE(form->RadioButton1->Checked());
    EXPECT_FALSE(form->RadioButton1->Enabled());
    EXPECT_TRUE(g->Cells(7, 2).startsWith("Wejścia:"));
    EXPECT_EQ(g->Cells(2, 2), "30 sek.");
    ASSERT_TRUE(g->FocusCell(2, 2));
    EXPECT_TRUE(form->RadioButton3->Checked());
    // Checked by code: nothing is cleared.
    form->RadioButton1->SetChecked(true);
    EXPECT_EQ(PanelImage[66], 0x06);
    // Checked by the user: the triggers go.
    form->activateWindow();
    form->RadioButton1->setFocus();
    ASSERT_TRUE(form->RadioButton1->Focused());
    form->RadioButton1Click(form->RadioButton1);
    EXPECT_EQ(PanelImage[66], 0x00);
    EXPECT_EQ(PanelImage[69] & 0x0F, 0);
    EXPECT_EQ(g->Cells(7, 2), "Wszystko");
}

TEST_F(Dane10Test, OutputsShowingAndSelectingKeepTriggerInputs)
{
    Open(6);
    PanelImage[70] = 0x13;  // output 3: partitions only (mask 98)
    PanelImage[71] = 0x05;  // yet trigger inputs 1 and 3
    PanelImage[75] = 0x4A;  // output 4: not two decimal digits, read as 4
    const TPanelImage before = PanelImage;
    Page(form->TabSheetWy);
    TStringGrid *g = form->SG_wy;
    ASSERT_TRUE(g->FocusCell(2, 3));
    EXPECT_EQ(g->Tag, 3);
    EXPECT_TRUE(form->RadioButton2->Enabled());
    EXPECT_FALSE(form->RadioButton3->Enabled());
    EXPECT_EQ(g->Cells(7, 3), "Wejścia:" + BitsToList(BytesOf(PanelImage, 71, 2)));
    form->ShowOutputs();
    form->PrintInputsOutputs();
    EXPECT_TRUE(PanelImage == before);
    // Output 4's type as a number: its hexadecimal digits read as decimal.
    EXPECT_EQ(form->OutputCellText(1, 4), OutputTypeName(4, true));
    ASSERT_TRUE(g->FocusCell(1, 4));
    form->OpenPickList(g);
    EXPECT_EQ(form->ListBox2->ItemIndex(), 4);
    ui::Key(form->ListBox2, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_TRUE(PanelImage == before);
    // Setting the type is an edit: the trigger inputs go.
    TypeInCell(g, 1, 3, "13");
    EXPECT_EQ(PanelImage[71], 0);
    EXPECT_EQ(PanelImage[72], 0);
}

// The trigger matrix edits the trigger's own bits: the zones in the option byte's low bits (its
// other options kept), the inputs in their bytes; the trigger cell lights by exactly those bits.
TEST_F(Dane10Test, TriggerMatrixEditsTheTriggersOwnBits)
{
    Open(6);
    constexpr int Type2 = 65, Inputs2 = 66, Options2 = 69;
    PanelImage[Type2] = PanelImageRef[Type2] = 0x23;  // every scope
    PanelImage[Options2] = PanelImageRef[Options2] = 0xA0;
    PanelImage[Inputs2] = PanelImageRef[Inputs2] = 0;
    PanelImage[Inputs2 + 1] = PanelImageRef[Inputs2 + 1] = 0;
    Page(form->TabSheetWy);
    TStringGrid *g = form->SG_wy;
    ASSERT_TRUE(g->FocusCell(2, 2));
    form->activateWindow();
    struct Step {
        const char *what;
        TRadioButton *TFormDn::*scope;
        int col, row;  // the matrix cell toggled; -1: none
        std::uint8_t options, in0, in1;
        const char *text;
    } steps[] = {
        {"zone 2", &TFormDn::RadioButton2, 1, 0, 0xA2, 0, 0, "Strefy:2"},
        {"zone 4", &TFormDn::RadioButton2, 3, 0, 0xAA, 0, 0, "Strefy:2,4"},
        {"zone 2 again", &TFormDn::RadioButton2, 1, 0, 0xA8, 0, 0, "Strefy:4"},
        {"input 7", &TFormDn::RadioButton3, 2, 1, 0xA8, 0x40, 0, "Wejścia:7"},
        {"input 16", &TFormDn::RadioButton3, 3, 3, 0xA8, 0x40, 0x80, "Wejścia:7,16"},
        {"all", &TFormDn::RadioButton1, -1, -1, 0xA0, 0, 0, "Wszystko"},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.what);
        TRadioButton *r = form->*st.scope;
        if (!r->Checked()) {
            r->setFocus();
            ASSERT_TRUE(r->Focused());
            r->SetChecked(true);  // the user's choice
        }
        if (st.col >= 0) Space(form->SG_wzw, st.col, st.row);
        EXPECT_EQ(PanelImage[Options2], st.options);
        EXPECT_EQ(PanelImage[Inputs2], st.in0);
        EXPECT_EQ(PanelImage[Inputs2 + 1], st.in1);
        EXPECT_EQ(g->Cells(7, 2).remove(QLatin1Char(' ')), QString::fromUtf8(st.text));
        const bool changed = PanelImage[Options2] != PanelImageRef[Options2] || PanelImage[Inputs2] || PanelImage[Inputs2 + 1];
        EXPECT_EQ(CellFill(g, 7, 2), changed ? clChanged : clBtnFace);
    }
    // An option bit of the byte that is not the trigger's does not light the trigger cell.
    PanelImageRef[Options2] ^= 0x80;
    g->Invalidate();
    EXPECT_EQ(CellFill(g, 7, 2), clBtnFace);
    EXPECT_EQ(CellFill(g, 3, 2), clChanged);
}

// Cells holding bytes their editor's mask cannot show stay as read unless the user types.
TEST_F(Dane10Test, CellsTheirMaskCannotShowStayAsReadUnlessTheUserTypes)
{
    ASSERT_NO_FATAL_FAILURE(Open(6));
    Page(form->TabSheetOpc);
    form->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form; }));
    ui::CheckCellsTheirMaskCannotShow(form);
}

// The options page's Tab order is its reading order: the print and dialer groups, the 5/6
// choice below them, the options, the global grids, then the clock, download, service and
// keypad groups; hidden and disabled controls are passed over by Qt itself.
TEST_F(Dane10Test, OptionsTabOrderIsThePagesReadingOrder)
{
    Open(6);
    Page(form->TabSheetOpc);
    QStringList order = {"CheckBox1", "CheckBox2", "RG_BPS", "RG_PA"};
    for (int i = 3; i <= 11; ++i) order << QStringLiteral("CheckBox%1").arg(i);
    order << "RG_TP" << "RG_PRatio" << "SE_dz" << "SE_tdel" << "RG_56";
    for (int i : {12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27}) order << QStringLiteral("CheckBox%1").arg(i);
    order << "SG_T" << "SG_L" << "SG_TMR" << "SpinEdit_kor" << "Edit1" << "EditTelDwnl" << "TelDwnlPC" << "Edit2"
          << "Edit3" << "Edit4" << "SG_ADR";
    QWidget *page = form->TabSheetOpc;
    // A control the page shows disabled or hidden takes no focus, nor one Tab passes over (the
    // service password); a radio group takes it in its buttons.
    order.removeIf([&](const QString &n) {
        QWidget *c = page->findChild<QWidget *>(n);
        return !c || !c->isEnabled() || !c->isVisibleTo(page) ||
               (!(c->focusPolicy() & Qt::TabFocus) && c->findChildren<QRadioButton *>().isEmpty());
    });
    ASSERT_GT(order.size(), 40);
    // The named control each widget of the chain belongs to (itself or an ancestor on the page).
    const auto owner = [&](QWidget *w) -> QString {
        for (; w && w != page; w = w->parentWidget())
            if (order.contains(w->objectName())) return w->objectName();
        return QString();
    };
    QWidget *first = form->findChild<QWidget *>(QStringLiteral("CheckBox1"));
    ASSERT_TRUE(first);
    QStringList seen;
    QWidget *w = first;
    for (int guard = 0; guard < 2000; ++guard) {
        if ((w->focusPolicy() & Qt::TabFocus) && page->isAncestorOf(w)) {
            const QString o = owner(w);
            if (!o.isEmpty() && !seen.contains(o)) seen << o;  // a grid's own parts come again later
        }
        w = w->nextInFocusChain();
        if (w == first) break;
    }
    EXPECT_EQ(seen, order) << seen.join(' ').toStdString();
}
