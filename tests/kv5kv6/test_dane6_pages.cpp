// KV-6 editor, names, monitoring and notification pages through the window.
#include <QDir>
#include <QTimer>
#include "core/Encodings.h"
#include "core/PagerKeys.h"
#include "kv10/UnitPager.h"
#include "tests/kv5kv6/Dane6Fixture.h"
#include "tests/common/Shots.h"

namespace {
// Reads the name in one 16-byte slot of the first LCD image. Slots count from 1, so slot 4 covers
// the bytes 48 to 63 after base. A name shorter than 16 characters comes back with its trailing
// blanks, which the expected strings must therefore carry.
QString Slot(int base, int slot) { return ReadLcdName16(TBytesIn(LcdImages[0].data(), LcdImages[0].size()), base, slot); }
}

// Runs the names page on three panel types. The image is cleared after Open, so the default names
// expected in the grids cannot come from the panel data and must be made by the page itself.
TEST_F(Dane6Test, NamesEmptySlotsShowDefaultsAndStoreThemOnlyOnAnEdit)
{
    // Each turn opens its own window, then deletes it and clears form, so no pointer to a
    // destroyed window is left behind. ASSERT_NO_FATAL_FAILURE matters here because a failed
    // ASSERT inside Open would only return from Open, and the test would go on with an unusable
    // form.
    for (int type : {98, 100, 102}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Open(type));
        // Blanks and zero bytes alike are empty; one visible character is a name.
        std::memset(LcdImages[0].data(), 0, LcdImages[0].size());
        WriteLcdName16(TBytesOut(LcdImages[0].data(), LcdImages[0].size()), LcdInputNamesAddr, 2, QString(16, QLatin1Char(' ')));
        WriteLcdName16(TBytesOut(LcdImages[0].data(), LcdImages[0].size()), LcdUserNamesAddr, 5, QStringLiteral("x"));
        // Taken after the two slots are written and before the page is shown, so the comparison
        // catches a default name that was stored merely by being displayed.
        const auto before = LcdImages[0];
        Page(form->TabSheetLCD);
        EXPECT_TRUE(LcdImages[0] == before);
        // A default name ends in the two-character label of its row: "Wejście" with " 1",
        // "Użytkownik " with "10". The users start with "M", so row 13 is labelled 12. Row 5 of
        // the users holds the stored "x", which must appear with its padding to 16 characters and
        // not as a default.
        struct Row { TStringGrid *g; int row; const char *label, *name; };
        const Row rows[] = {
            {form->SGwe, 1, " 1", "Wejście 1"},        {form->SGwe, 2, " 2", "Wejście 2"},
            {form->SGwe, 8, " 8", "Wejście 8"},        {form->SGwy, 5, " 5", "Wyjście 5"},
            {form->SGstr, 1, " A", "Strefa  A"},       {form->SGstr, 2, " B", "Strefa  B"},
            {form->SGusr, 1, " M", "Użytkownik  M"},   {form->SGusr, 2, " 1", "Użytkownik  1"},
            {form->SGusr, 5, " 4", "x               "}, {form->SGusr, 10, " 9", "Użytkownik  9"},
            {form->SGusr, 11, "10", "Użytkownik 10"},  {form->SGusr, 13, "12", "Użytkownik 12"},
        };
        for (const Row &r : rows) {
            EXPECT_EQ(r.g->Cells(0, r.row), QString::fromUtf8(r.label));
            EXPECT_EQ(r.g->Cells(1, r.row), QString::fromUtf8(r.name)) << r.g->objectName().toStdString() << r.row;
        }
        // The counts include the header row: 8 inputs, 5 outputs, 2 zones and 13 users ("M" and 1
        // to 12). They are the same for the three types tried.
        EXPECT_EQ(form->SGwe->RowCount(), 9);
        EXPECT_EQ(form->SGwy->RowCount(), 6);
        EXPECT_EQ(form->SGstr->RowCount(), 3);
        EXPECT_EQ(form->SGusr->RowCount(), 14);
        EXPECT_EQ(form->SGusr->Cells(1, 0), QStringLiteral("Nazwa użytkownika"));
        EXPECT_EQ(form->SGwy->Cells(1, 0), QStringLiteral("Nazwa wyjścia"));
        // The file name does not carry the type, so one type is enough; the others would write
        // over the same picture.
        if (type == 98) KeepShot(form, QStringLiteral("kv6_names.png"));
        delete form;
        form = nullptr;
    }
}

// Types a name into each of the four grids and reads it back from the LCD image, then checks that
// an edit writes no byte outside its own slot.
TEST_F(Dane6Test, NamesTypedTextFillsItsSlotInMazovia)
{
    ASSERT_NO_FATAL_FAILURE(Open(102));
    Page(form->TabSheetLCD);
    // The stored form is always 16 characters: "Drzwi" has 5 and gets 11 blanks, while the 16
    // characters typed into the outputs grid fill the slot exactly and must lose nothing at the
    // end.
    struct Case { TStringGrid *TFormKV6::*g; int base, row; QString typed, stored; };
    const Case cases[] = {
        {&TFormKV6::SGwe, LcdInputNamesAddr, 3, QStringLiteral("Drzwi"), QStringLiteral("Drzwi") + QString(11, QLatin1Char(' '))},
        {&TFormKV6::SGwy, LcdOutputNamesAddr, 2, QStringLiteral("0123456789ABCDEF"), QStringLiteral("0123456789ABCDEF")},
        {&TFormKV6::SGstr, LcdPartitionNamesAddr, 2, QStringLiteral("Biuro"), QStringLiteral("Biuro") + QString(11, QLatin1Char(' '))},
        {&TFormKV6::SGusr, LcdUserNamesAddr, 13, QStringLiteral("Łucja"), QStringLiteral("Łucja") + QString(11, QLatin1Char(' '))},
    };
    for (const Case &c : cases) {
        TStringGrid *g = form->*c.g;
        // The cell is emptied first, so that the result depends on the typed text alone and not on
        // the name shown there before.
        g->SetCells(1, c.row, QString());
        ASSERT_NO_FATAL_FAILURE(TypeInto(g, 1, c.row, c.typed));
        EXPECT_EQ(Slot(c.base, c.row), c.stored) << g->objectName().toStdString();
    }
    // The panel's code page: "Ł" of Mazovia is 9C hex.
    EXPECT_EQ(LcdImages[0][LcdUserNamesAddr + 12 * 16], 0x9C);
    // A neighbouring slot is untouched.
    const auto before = LcdImages[0];
    // The snapshot above already holds the four earlier edits, so only this one can make a
    // difference in the loop below.
    ASSERT_NO_FATAL_FAILURE(TypeInto(form->SGwe, 1, 4, QStringLiteral("A")));
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Slot 4 begins (4 - 1) * 16 = 48 bytes after the base and ends before 64. Its own bytes
        // are left out of the comparison because the typed name is meant to change them.
        const bool inSlot4 = i >= LcdInputNamesAddr + 48u && i < LcdInputNamesAddr + 64u;
        if (!inSlot4) {
            // ASSERT stops at the first differing byte; one stray write could otherwise report a
            // failure for a long run of bytes.
            ASSERT_EQ(LcdImages[0][i], before[i]) << i;
        }
    }
}

namespace {
// Shows one tab of the monitoring page and fills it from the image. The tests call it again after
// changing PanelImage directly, since the controls have to be filled anew before they can be
// checked. PageControl2Change is called here, so the fill does not rest on SetActivePage raising
// it, and the events are processed so that layout and painting are done before a test looks.
void Monitor(Dane6Test &t, TFormKV6 *f, TTabSheet *sub)
{
    t.Page(f->TabSheetMon);
    f->PageControl2->SetActivePage(sub);
    f->PageControl2Change();
    QApplication::processEvents();
}
}

// The fill of an identifier cell, the other one focused.
static TColor IdentFill(TStringGrid *g, int col)
{
    // The identifiers are in columns 1 and 2, so 3 - col is the other one: 2 for column 1, 1 for
    // column 2. Without moving the focus the selection colour could cover the fill being measured.
    g->FocusCell(3 - col, 1);
    // The colour is read from the painted viewport, near the lower right corner of the cell, so
    // the test checks what the user sees and not a value kept by the grid.
    const QImage img = g->viewport()->grab().toImage();
    const TRect r = g->CellRect(col, 1);
    return FromQColor(img.pixelColor(r.Right - 3, r.Bottom - 3));
}

// Checks that a stored format missing from the list of a type is shown as no choice and is not
// replaced in the image until the user chooses another one.
TEST_F(Dane6Test, StationsFormatsByTypeAndAnUnlistedFormatKept)
{
    for (int type : {98, 100, 102}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Open(type));
        // 0E hex is beyond the 13 formats of type 98 but is item 14 for the others; 0C hex is the
        // last item that all three types have. The two bytes thus cover a listed and an unlisted
        // format in the same turn.
        PanelImage[A(pv::format_s1)] = 0x0E;
        PanelImage[A(pv::format_s2)] = 0x0C;
        Settle();
        Monitor(*this, form, form->TabSheet13);
        // Type 98 lists the formats 00 to 0C, the other two 00 to 0F. The position in the list is
        // the format number itself, so item 12 must be "0C".
        const int n = type == 98 ? 13 : 16;
        EXPECT_EQ(form->ComboBox_FS1->Items().Count(), n);
        EXPECT_EQ(form->ComboBox_FS2->Items().Strings(0), QStringLiteral("00: Ademco slow (10 BPS)"));
        EXPECT_EQ(form->ComboBox_FS2->Items().Strings(12), QStringLiteral("0C: Radionics 2300, extended"));
        if (n == 16) {
            EXPECT_EQ(form->ComboBox_FS2->Items().Strings(15), QStringLiteral("0F: Contact ID (wszystkie kody)"));
        }
        // With type 98 there is no item 14 to select, hence -1. The byte must still be 0E hex
        // afterwards, which is checked two lines below.
        EXPECT_EQ(form->ComboBox_FS1->ItemIndex(), type == 98 ? -1 : 14);
        EXPECT_EQ(form->ComboBox_FS2->ItemIndex(), 12);
        EXPECT_EQ(PanelImage[A(pv::format_s1)], 0x0E);
        EXPECT_EQ(form->ComboBox_FS2->Color(), clWindow);
        form->ComboBox_FS1->SetItemIndex(3);  // as a user's choice: index set, then the handler
        form->ComboBox_FS1Change();
        EXPECT_EQ(PanelImage[A(pv::format_s1)], 3);
        EXPECT_EQ(form->ComboBox_FS1->Color(), clChanged);
        delete form;
        form = nullptr;
    }
}

// The two low bits of the options byte hold the station mode and the upper bits hold separate
// options, so each edit has to change its own bits and leave the rest.
TEST_F(Dane6Test, StationModeOptionsAndSuspendBox)
{
    ASSERT_NO_FATAL_FAILURE(Open(100));
    const int om = A(pv::opcje_mon);
    // The items are not in the order of the stored values: items 0, 1, 2 and 3 stand for the modes
    // 1, 2, 0 and 3. Using the item index as the mode would store wrong bits for the first three.
    struct Case { std::uint8_t bits; int item; };
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{0, 2}, Case{3, 3}}) {
        // A0 hex sets bits 5 and 7 beside the mode, so boxes 5 and 7 must be checked and box 6
        // clear in every round, whatever the mode is.
        PanelImage[om] = std::uint8_t(0xA0 | c.bits);
        Settle();
        Monitor(*this, form, form->TabSheet13);
        EXPECT_EQ(form->RGStacje->ItemIndex(), c.item) << int(c.bits);
        EXPECT_EQ(PanelImage[om], 0xA0 | c.bits);
        EXPECT_EQ(form->CB_Mb5->Checked(), true);
        EXPECT_EQ(form->CB_Mb6->Checked(), false);
        EXPECT_EQ(form->CB_Mb7->Checked(), true);
    }
    // Mode 0 chosen again stores 0; the other bits stay.
    form->RGStacje->SetItemIndex(2);
    EXPECT_EQ(PanelImage[om], 0xA0);
    EXPECT_EQ(form->RGStacje->Color(), clChanged);
    // The loop ended with A3 hex as the settled value. Choosing mode 3 again brings the byte back
    // to it, and the highlight must go: it depends on the bits being different now, not on the
    // control having been used.
    form->RGStacje->SetItemIndex(3);
    EXPECT_EQ(PanelImage[om], 0xA3);
    EXPECT_EQ(form->RGStacje->Color(), clBtnFace);
    form->RGStacje->SetItemIndex(2);
    // From A0 hex, bit 4 set gives B0 and bit 7 cleared gives 30 hex. Box 5 was not touched and
    // keeps its plain colour although it shares the byte with two changed boxes.
    form->CB_Mb4->SetChecked(true);
    form->CB_Mb7->SetChecked(false);
    EXPECT_EQ(PanelImage[om], 0x30);
    EXPECT_EQ(form->CB_Mb4->Color(), clChanged);
    EXPECT_EQ(form->CB_Mb5->Color(), clBtnFace);
    const int sw = A(pv::ee_swtch1);
    // The starting state is read from the image and then inverted, so the check holds whichever
    // way the opened data have bit 4 set.
    const bool on = (PanelImage[sw] >> 4) & 1;
    EXPECT_EQ(form->CheckBox(30)->Checked(), on);
    form->CheckBox(30)->SetChecked(!on);
    EXPECT_EQ((PanelImage[sw] >> 4) & 1, on ? 0 : 1);
    EXPECT_EQ(form->CheckBox(30)->Color(), clChanged);
}

// An identifier is four digits in two bytes, the low half of each byte first. The test follows it
// from bytes to cell text, from there to the cell editor, and from typed text back to bytes.
TEST_F(Dane6Test, StationIdentifiersShownTypedAndEditedFromBothDigits)
{
    ASSERT_NO_FATAL_FAILURE(Open(102));
    const int id1 = A(pv::id_s1), id2 = A(pv::id_s2);
    PanelImage[id1] = 0x12;
    PanelImage[id1 + 1] = 0x03;
    PanelImage[id2] = 0x00;
    PanelImage[id2 + 1] = 0x00;
    Settle();
    Monitor(*this, form, form->TabSheet13);
    // 12 hex gives "2" then "1", and 03 hex gives "3" then "0". The cell shows a zero digit as a
    // blank, hence "213 "; the editor below must bring the zero back.
    EXPECT_EQ(form->SG_ID->Cells(1, 1), QStringLiteral("213 "));
    EXPECT_EQ(form->SG_ID->Cells(0, 1), QStringLiteral("Identyfikatory:"));
    EXPECT_EQ(form->SG_ID->Cells(2, 0), QStringLiteral("Stacja 2"));
    // The cell editor starts from all four digits; leaving it unchanged stores nothing.
    ASSERT_TRUE(form->SG_ID->FocusCell(1, 1));
    form->SG_ID->setFocus();
    ui::Key(form->SG_ID, Qt::Key_F2);
    ASSERT_TRUE(form->SG_ID->EditorMode());
    EXPECT_EQ(form->SG_ID->InplaceEditor()->text(), QStringLiteral("2130"));
    ui::Key(form->SG_ID->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(PanelImage[id1], 0x12);
    EXPECT_EQ(PanelImage[id1 + 1], 0x03);
    // Three digits get a leading zero; two store nothing.
    form->SG_ID->SetCells(2, 1, QString());
    ASSERT_NO_FATAL_FAILURE(TypeInto(form->SG_ID, 2, 1, QStringLiteral("abc")));
    // "abc" becomes 0ABC: the digits 0 and A give A0 hex, B and C give CB hex. The leading zero is
    // shown as a blank, so the cell reads " ABC".
    EXPECT_EQ(PanelImage[id2], 0xA0);
    EXPECT_EQ(PanelImage[id2 + 1], 0xCB);
    EXPECT_EQ(form->SG_ID->Cells(2, 1), QStringLiteral(" ABC"));
    EXPECT_EQ(IdentFill(form->SG_ID, 2), clChanged);
    const TPanelImage before = PanelImage;
    form->SG_ID->SetCells(1, 1, QString());
    // The handler is called directly, so the only thing tested is its own refusal of a two-digit
    // text. The bytes stay equal to the reference, and the cell must not be marked either.
    form->SG_ID->OnSetEditText(form->SG_ID, 1, 1, QStringLiteral("12"));
    EXPECT_TRUE(PanelImage == before);
    EXPECT_EQ(IdentFill(form->SG_ID, 1), clWindow);
}

// Checks the two station numbers on a type that keeps "#" in a number and on one that drops it,
// together with the limit of 16 digits.
TEST_F(Dane6Test, StationPhonesFormLengthAndShowingStoresNothing)
{
    for (int type : {98, 102}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Open(type));
        const int a = A(pv::nr_tel_s1);
        // Eight bytes of 21 hex are 16 digits with no end mark among them, so the number fills its
        // whole field. Showing such a number must not rewrite any of it.
        std::memset(&PanelImage[a], 0x21, 8);  // digits after the number are not "A"
        PanelImage[a] = 0x21;
        Settle();
        const TPanelImage shownOn = PanelImage;
        Monitor(*this, form, form->TabSheet13);
        EXPECT_TRUE(PanelImage == shownOn);
        EXPECT_EQ(form->EditTS1->Color(), clWindow);
        form->EditTS1->SetText(QString());
        form->EditTS1->setFocus();
        ui::Type(form->EditTS1, "12#3");
        EXPECT_EQ(TFormKV6::ReadPhoneAt(PanelImage, a), type == 102 ? QStringLiteral("12#3") : QStringLiteral("123"));
        EXPECT_EQ(form->EditTS1->Color(), clChanged);
        // Sixteen digits are exactly what eight bytes hold and are accepted. A seventeenth makes
        // the whole entry refused: the image stays, the field returns to the last accepted number
        // and one message appears. Nothing is cut off silently.
        form->EditTS2->SetText(QStringLiteral("1234567890123456"));
        EXPECT_EQ(TFormKV6::ReadPhoneAt(PanelImage, A(pv::nr_tel_s2)), QStringLiteral("1234567890123456"));
        const TPanelImage img = PanelImage;
        // The list is emptied just before the refused entry, so the count of one belongs to that
        // entry alone.
        g_messages.clear();
        form->EditTS2->SetText(QStringLiteral("12345678901234567"));
        EXPECT_TRUE(PanelImage == img);
        EXPECT_EQ(form->EditTS2->Text(), QStringLiteral("1234567890123456"));
        EXPECT_EQ(g_messages.size(), 1);
        delete form;
        form = nullptr;
    }
}

// Shows each of the three tabs in turn and compares the whole image once at the end, so a byte
// written by the fill of one tab is found even if it belongs to another.
TEST_F(Dane6Test, ShowingEveryMonitoringSubTabLeavesTheImageByteIdentical)
{
    for (int type : {98, 100, 102}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Open(type));
        // For type 98 this format is not in the list, so a fill that stored its own selection
        // would alter it. The second byte is the last one of the second station number, the end of
        // that field.
        PanelImage[A(pv::format_s1)] = 0x0F;
        PanelImage[A(pv::nr_tel_s2, 7)] = 0x55;
        const TPanelImage before = PanelImage;
        int k = 0;
        for (TTabSheet *sub : {form->TabSheet13, form->TabSheet14, form->TabSheet16}) {
            Monitor(*this, form, sub);
            KeepShot(form, QStringLiteral("kv6_mon_%1_%2.png").arg(type).arg(k++));
        }
        EXPECT_TRUE(PanelImage == before);
        delete form;
        form = nullptr;
    }
}

// The import button over the main window's open dialog: a KV-6 file gives its monitoring
// ranges only; a KV-5 file is refused and nothing changes.
TEST_F(Dane6Test, ImportMonitoringFromKv6OnlyThroughTheButton)
{
    // The same file is read here without the editor, which gives the values that the import must
    // produce.
    TDataFileRecord rec{};
    ASSERT_TRUE(ReadDataFile(QStringLiteral("kv6v4.wzr"), rec, DefaultFilePassword(), false));
    ASSERT_NO_FATAL_FAILURE(Open(102));
    Monitor(*this, form, form->TabSheet13);
    EXPECT_TRUE(form->TabSheet13->isAncestorOf(form->BitBtn7));
    const int fs = A(pv::format_s1), sw = A(pv::ee_swtch2);
    // Inverting two bits of the file's value makes sure the byte differs from it beforehand;
    // otherwise the import could do nothing and still pass. The switch byte is altered as well,
    // because it lies outside the monitoring ranges and must keep its altered value.
    PanelImage[fs] = std::uint8_t(rec[DfOfs::Image + fs] ^ 0x05);
    PanelImage[sw] ^= 0x40;
    const TPanelImage before = PanelImage;
    QString file = QStringLiteral("Kv5v1.wzr");
    // The answerer holds a reference to file, so assigning another name later is enough to change
    // what the dialog returns. For the same reason it has to be removed before file goes out of
    // scope at the end of the test.
    T10Dlg::SetFileAnswerer([&file](const T10Dlg::TFileQuery &) { return QDir::current().absoluteFilePath(file); });
    g_messages.clear();
    ui::Click(form->BitBtn7);
    // Two messages are expected for either file, and the second tells the outcome. The count is an
    // ASSERT because the next line reads element 1, which must exist.
    ASSERT_EQ(g_messages.size(), 2);
    EXPECT_TRUE(g_messages[1].startsWith(QString::fromUtf8("Wersja danych różni się"))) << g_messages[1].toStdString();
    EXPECT_TRUE(PanelImage == before);

    file = QStringLiteral("kv6v4.wzr");
    g_messages.clear();
    ui::Click(form->BitBtn7);
    ASSERT_EQ(g_messages.size(), 2);
    EXPECT_EQ(g_messages[1], QString::fromUtf8("Wczytano dane monitorowania."));
    EXPECT_EQ(PanelImage[fs], rec[DfOfs::Image + fs]);
    EXPECT_EQ(PanelImage[sw], before[sw]);
    T10Dlg::SetFileAnswerer(nullptr);
}

namespace {
// Fill of a cell with another cell focused (no selection colour over it).
TColor FillAt(TStringGrid *g, int col, int row, int focusCol, int focusRow)
{
    // The caller has to name a cell that can take the focus and is not the measured one. If the
    // focus stayed on the measured cell, its selection colour would be read instead of its fill.
    g->FocusCell(focusCol, focusRow);
    const QImage img = g->viewport()->grab().toImage();
    const TRect r = g->CellRect(col, row);
    return FromQColor(img.pixelColor(r.Right - 3, r.Bottom - 3));
}
}

// A code is one byte with the first digit in the low half and the second in the high half. The
// test checks the cell text, the text drawn over it with the optional "+", and the bytes made from
// typed codes.
TEST_F(Dane6Test, CodeCellsShownTypedAndPlusRules)
{
    ASSERT_NO_FATAL_FAILURE(Open(102));
    const int om = A(pv::opcje_mon);
    // Bits 4 and 5 are set and the two mode bits are 0, so the rows below that show no "+" lack it
    // by their own rule and not because an option is off.
    PanelImage[om] = 0x30;  // both "+" options, station mode 0
    PanelImage[A(pv::_alarm_lin, 2)] = 0x13;
    PanelImage[A(pv::_tamp_lin, 0)] = 0x30;
    PanelImage[A(pv::_arm_s0, 0)] = 0x50;   // row 1: "+"
    PanelImage[A(pv::_arm_s1, 6)] = 0x50;   // row 7: none
    PanelImage[A(pv::v_KasAlarmuStr1, 1)] = 0x70;  // row 11 of zone B
    PanelImage[A(pv::_ac_trbl)] = 0x30;
    PanelImage[A(pv::_rtc_prog)] = 0x40;
    PanelImage[A(pv::_restart)] = 0x40;
    Settle();
    const TPanelImage before = PanelImage;
    Monitor(*this, form, form->TabSheet14);
    // The grid keeps the plain two-place text while the drawn text may differ: 30 hex is " 3" in
    // the cell and "3+" on the screen in row 2 of the inputs, and 50 hex in zone row 7 is drawn as
    // "5" without the plus.
    struct Shown { TStringGrid *g; int col, row; const char *cell, *drawn; };
    const Shown shown[] = {
        {form->SG_KodyWE, 3, 1, "31", "31"},  {form->SG_KodyWE, 1, 2, " 3", "3+"},
        {form->SG_KodySTR, 1, 1, " 5", "5+"}, {form->SG_KodySTR, 4, 7, " 5", "5"},
        {form->SG_KodySTR, 4, 11, " 7", "7"},
    };
    for (const Shown &s : shown) {
        EXPECT_EQ(s.g->Cells(s.col, s.row), QString::fromLatin1(s.cell)) << s.g->objectName().toStdString() << s.row;
        // The inputs grid and the zones grid have separate methods for the drawn text, so the grid
        // decides which one is asked.
        const QString d = s.g == form->SG_KodyWE ? form->InputCodeShown(s.col, s.row) : form->ZoneCodeShown(s.col, s.row);
        EXPECT_EQ(d, QString::fromLatin1(s.drawn)) << s.row;
    }
    Monitor(*this, form, form->TabSheet16);
    EXPECT_EQ(form->SG_Sys1->Cells(1, 1), QStringLiteral(" 3"));
    EXPECT_EQ(form->SysCodeShown(form->SG_Sys1, 1, 1), QStringLiteral(" 3"));
    EXPECT_EQ(form->SG_Sys1->Cells(0, 1), QStringLiteral("Awaria zasilania AC"));
    EXPECT_EQ(form->SG_sys2->Cells(0, 9), QStringLiteral("Program. zegara RTC"));
    EXPECT_EQ(form->SysCodeShown(form->SG_sys2, 1, 9), QStringLiteral("4+"));
    EXPECT_EQ(form->SysCodeShown(form->SG_sys2, 1, 7), QStringLiteral("4"));
    EXPECT_TRUE(PanelImage == before);

    // Typed forms: "31" is 13 hex, one digit is the high place.
    Monitor(*this, form, form->TabSheet14);
    // The byte is found through the variable and an offset: in the inputs grid column 8 is offset
    // 7. "AB" gives BA hex, the first digit going to the low half, while a single "c" gives C0
    // hex.
    struct Typed { TStringGrid *TFormKV6::*g; int col, row; const Dl_Dt *v; int off; const char *text; int byte; };
    const Typed typed[] = {
        {&TFormKV6::SG_KodyWE, 8, 5, &pv::_tmplin_res, 7, "31", 0x13},
        {&TFormKV6::SG_KodyWE, 1, 1, &pv::_alarm_lin, 0, "3", 0x30},
        {&TFormKV6::SG_KodySTR, 4, 9, &pv::kont_s1, 1, "AB", 0xBA},
        {&TFormKV6::SG_KodySTR, 1, 10, &pv::nkont_s1, 0, "c", 0xC0},
        {&TFormKV6::SG_KodySTR, 4, 11, &pv::v_KasAlarmuStr1, 1, "2", 0x20},
    };
    for (const Typed &t : typed) {
        TStringGrid *g = form->*t.g;
        g->SetCells(t.col, t.row, QString());
        ASSERT_NO_FATAL_FAILURE(TypeInto(g, t.col, t.row, QString::fromLatin1(t.text)));
        EXPECT_EQ(PanelImage[A(*t.v, t.off)], t.byte) << g->objectName().toStdString() << t.row;
    }
    Monitor(*this, form, form->TabSheet16);
    form->SG_Sys1->SetCells(1, 19, QString());
    ASSERT_NO_FATAL_FAILURE(TypeInto(form->SG_Sys1, 1, 19, QStringLiteral("9")));
    EXPECT_EQ(PanelImage[A(pv::_alrm_3h)], 0x90);
    form->SG_sys2->SetCells(1, 2, QString());
    // With x dropped, the digits 1 and 2 remain and give 21 hex.
    ASSERT_NO_FATAL_FAILURE(TypeInto(form->SG_sys2, 1, 2, QStringLiteral("1x2")));  // x dropped
    EXPECT_EQ(PanelImage[A(pv::_bzp_res)], 0x21);
}

// A key typed in a code cell, then Escape: the byte is as before and the cell shows the page's
// own text for it (not the editor's digits), whichever key then leaves the cell. Each code
// grid of the monitoring pages (inputs, zones, system codes 1 and 2) × a code of one digit in
// either place and of two × Tab, Down, Return, Escape again. (Flag cells take no typed keys.)
TEST_F(Dane6Test, EscapeInACodeCellShowsThePagesOwnTextWhateverLeavesIt)
{
    // One window serves all 48 rounds (4 cells, 3 bytes, 4 keys), so each round writes its byte,
    // settles and fills the page again before it begins.
    ASSERT_NO_FATAL_FAILURE(Open(102));
    struct Cell { TStringGrid *TFormKV6::*g; TTabSheet *TFormKV6::*page; int col, row; const Dl_Dt *v; int off; };
    const Cell cells[] = {
        {&TFormKV6::SG_KodyWE, &TFormKV6::TabSheet14, 4, 3, &pv::_viol_lin, 3},
        {&TFormKV6::SG_KodySTR, &TFormKV6::TabSheet14, 1, 1, &pv::_arm_s0, 0},
        {&TFormKV6::SG_Sys1, &TFormKV6::TabSheet16, 1, 1, &pv::_ac_trbl, 0},
        {&TFormKV6::SG_sys2, &TFormKV6::TabSheet16, 1, 9, &pv::_rtc_prog, 0},
    };
    // These appear as "C ", " 5" and "5C". The blank place makes the difference visible: an editor
    // starts from both digits, so its text for the first would be "C0".
    const std::uint8_t bytes[] = {0x0C, 0x50, 0xC5};
    const int leave[] = {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape};
    for (const Cell &c : cells)
        for (const std::uint8_t byte : bytes)
            for (const int key : leave) {
                TStringGrid *g = form->*c.g;
                SCOPED_TRACE(::testing::Message() << g->objectName().toStdString() << " byte " << int(byte) << " key " << key);
                PanelImage[A(*c.v, c.off)] = byte;
                Settle();
                Monitor(*this, form, form->*c.page);
                const TPanelImage before = PanelImage;
                const QString own = CodeByteText(byte, false);
                // Confirms the expected text against the cell before any key is pressed, so the
                // later comparisons really mean a return to the first state.
                ASSERT_EQ(g->Cells(c.col, c.row), own);
                ASSERT_TRUE(g->FocusCell(c.col, c.row));
                g->setFocus();
                ui::Key(g, Qt::Key_7, QStringLiteral("7"));
                ASSERT_TRUE(g->EditorMode());
                // If the key had stored nothing, the check after Escape would pass without
                // anything having been given back.
                ASSERT_NE(PanelImage, before) << "typing stores";
                ui::Key(g->InplaceEditor(), Qt::Key_Escape, QString(QChar(27)));
                EXPECT_EQ(PanelImage, before);
                EXPECT_EQ(g->Cells(c.col, c.row), own);
                // This key goes to the grid, no longer to the cell editor. Leaving the cell must
                // not store the abandoned digit or put the editor's text into the cell, so bytes
                // and text are compared once more afterwards.
                ui::Key(g, key, key == Qt::Key_Tab ? QStringLiteral("\t") : key == Qt::Key_Return ? QStringLiteral("\r") : QString());
                QApplication::processEvents();
                EXPECT_EQ(PanelImage, before);
                EXPECT_EQ(g->Cells(c.col, c.row), own);
                // Tab or Down may have moved the focus, so it is put back on the tested cell.
                g->FocusCell(c.col, c.row);
            }
}

// A code cell starts its editor from both digits; a typed code equal to the reference
// byte is not marked; an absent code variable is grey and stores nothing.
TEST_F(Dane6Test, CodeCellsEditFromStoredDigitsHighlightByBytesAbsentStoreNothing)
{
    ASSERT_NO_FATAL_FAILURE(Open(100));
    const int a = A(pv::_viol_lin, 3);
    // The low half holds the 3, so the cell reads "3 " and the editor "30". Return then stores the
    // same 03 hex; an editor that lost the position of the blank would turn it into 30 hex.
    PanelImage[a] = 0x03;
    PanelImage[A(pv::_ac_rest)] = 0x30;
    Settle();
    Monitor(*this, form, form->TabSheet14);
    TStringGrid *g = form->SG_KodyWE;
    EXPECT_EQ(g->Cells(4, 3), QStringLiteral("3 "));
    ASSERT_TRUE(g->FocusCell(4, 3));
    g->setFocus();
    ui::Key(g, Qt::Key_F2);
    ASSERT_TRUE(g->EditorMode());
    EXPECT_EQ(g->InplaceEditor()->text(), QStringLiteral("30"));
    ui::Key(g->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(PanelImage[a], 0x03);

    Monitor(*this, form, form->TabSheet16);
    TStringGrid *s = form->SG_Sys1;
    s->SetCells(1, 2, QString());
    ASSERT_NO_FATAL_FAILURE(TypeInto(s, 1, 2, QStringLiteral("3")));  // the reference byte 30 hex
    EXPECT_EQ(PanelImage[A(pv::_ac_rest)], 0x30);
    // The focus goes to row 5 to uncover the cell. It was emptied and typed anew, yet its byte
    // equals the reference, so it keeps the plain colour; the "4" typed next gives 40 hex and is
    // marked.
    EXPECT_EQ(FillAt(s, 1, 2, 1, 5), clWindow);
    s->SetCells(1, 2, QString());
    ASSERT_NO_FATAL_FAILURE(TypeInto(s, 1, 2, QStringLiteral("4")));
    EXPECT_EQ(FillAt(s, 1, 2, 1, 5), clChanged);

    // The variable is made absent while the window is open, so the page has to be filled again
    // before the cell in row 4 follows.
    pv::_ovr_stm.a = NoVarAddress;
    Monitor(*this, form, form->TabSheet16);
    const TPanelImage img = PanelImage;
    EXPECT_TRUE(form->SG_sys2->Cells(1, 4).isEmpty());
    EXPECT_FALSE(form->SG_sys2->FocusCell(1, 4));
    // The cell refuses the focus, so no key can reach it; calling the handler directly shows that
    // the store itself also does nothing for an absent variable.
    form->SG_sys2->OnSetEditText(form->SG_sys2, 1, 4, QStringLiteral("77"));
    EXPECT_TRUE(PanelImage == img);
    EXPECT_EQ(FillAt(form->SG_sys2, 1, 4, 1, 1), clBtnFace);
}

// The station flags can be edited only when both mode bits are set. In another mode they are kept
// in the image and in the cell text, but are covered in grey and cannot be entered.
TEST_F(Dane6Test, StationFlagsOnlyInModeThree)
{
    ASSERT_NO_FATAL_FAILURE(Open(102));
    const int om = A(pv::opcje_mon);
    PanelImage[om] = 0x01;
    // In the inputs grid the bit is the row less one: 04 hex is bit 2, row 3. The zone flags
    // continue in another variable from row 9, so 02 hex there is bit 1, row 10.
    PanelImage[A(pv::zd_we_s2)] = 0x04;       // row 3 of S2
    PanelImage[A(pv::zd_str1_s1)] = 0x80;     // zone B row 8
    PanelImage[A(pv::KK_S2_ST1)] = 0x02;      // zone A row 10, S2
    PanelImage[A(pv::zd_sys3_s2)] = 0x10;     // row 19
    Settle();
    Monitor(*this, form, form->TabSheet14);
    EXPECT_EQ(form->SG_KodyWE->Cells(10, 3), QStringLiteral(" X"));
    EXPECT_EQ(form->SG_KodySTR->Cells(5, 8), QStringLiteral(" X"));
    EXPECT_EQ(form->SG_KodySTR->Cells(3, 10), QStringLiteral(" X"));
    // Mode 1: flags hidden and not selectable; Right in zone A's code goes to zone B's.
    EXPECT_FALSE(form->SG_KodyWE->FocusCell(9, 1));
    EXPECT_EQ(FillAt(form->SG_KodyWE, 10, 3, 1, 1), clBtnFace);
    ASSERT_TRUE(form->SG_KodySTR->FocusCell(1, 2));
    form->SG_KodySTR->setFocus();
    // In zone A the code is column 1 and its flags are 2 and 3. As those cannot be entered now,
    // Right has to pass over them to column 4, the code of zone B.
    ui::Key(form->SG_KodySTR, Qt::Key_Right);
    EXPECT_EQ(form->SG_KodySTR->Col(), 4);
    const TPanelImage img = PanelImage;
    ui::Key(form->SG_KodySTR, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(PanelImage == img);

    // Only the mode changes; the flag bytes stay and are settled with it. The flag set in row 3
    // therefore counts as unchanged and gets the normal flag fill, while the one switched next is
    // marked.
    PanelImage[om] = 0x03;
    Settle();
    Monitor(*this, form, form->TabSheet14);
    ASSERT_NO_FATAL_FAILURE(Space(form->SG_KodyWE, 9, 5));
    EXPECT_EQ(PanelImage[A(pv::zd_we_s1)] & 0x10, 0x10);
    EXPECT_EQ(FillAt(form->SG_KodyWE, 9, 5, 1, 1), clChanged);
    EXPECT_EQ(FillAt(form->SG_KodyWE, 10, 3, 1, 1), clBtnHighlight);
    // This flag was already set, so Space clears it and the byte becomes 0. The earlier press on a
    // clear flag set it, so both directions are covered.
    ASSERT_NO_FATAL_FAILURE(Space(form->SG_KodySTR, 3, 10));
    EXPECT_EQ(PanelImage[A(pv::KK_S2_ST1)], 0x00);
    ASSERT_NO_FATAL_FAILURE(Space(form->SG_KodySTR, 6, 11));
    EXPECT_EQ(PanelImage[A(pv::KK_S2_ST2)] & 0x04, 0x04);
    Monitor(*this, form, form->TabSheet16);
    EXPECT_EQ(form->SG_Sys1->Cells(3, 19), QStringLiteral(" X"));
    ASSERT_NO_FATAL_FAILURE(Space(form->SG_Sys1, 2, 9));
    EXPECT_EQ(PanelImage[A(pv::zd_sys2_s1)] & 0x01, 0x01);
    EXPECT_FALSE(form->SG_Sys1->FocusCell(4, 1));
}

// The times and the delay are stored as decimal digits, two to a byte. Values outside what a
// control can show must appear without being rewritten.
TEST_F(Dane6Test, TestTransmissionsAndAcDelay)
{
    for (int type : {98, 100, 102}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Open(type));
        const int t = A(pv::czas_tlm), p = A(pv::maxcz_tlm), ac = A(pv::ac_trdel);
        PanelImage[t] = 0x25;  // no time of day
        PanelImage[t + 1] = 0x10;
        PanelImage[p] = 0x01;
        PanelImage[p + 1] = 0x12;
        PanelImage[p + 2] = 0x30;
        PanelImage[ac] = 0x00;
        Settle();
        const TPanelImage before = PanelImage;
        Monitor(*this, form, form->TabSheet16);
        EXPECT_TRUE(PanelImage == before);  // neither the invalid time nor the AC delay 0 is rewritten
        // The byte is 0 but the control shows 1. The field must not be marked, because the
        // highlight compares the bytes and not the value displayed.
        EXPECT_EQ(form->SE_ACdel->Value(), 1);
        EXPECT_EQ(form->SE_ACdel->Color(), clWindow);
        EXPECT_EQ(form->ME_OMtest->Text(), QStringLiteral("011230"));
        EXPECT_EQ(form->ME_OMtestCZ->Enabled(), type == 102);
        EXPECT_EQ(form->CheckBox(34)->Enabled(), type == 102);
        EXPECT_EQ(form->CheckBox(34)->Checked(), bool((PanelImage[A(pv::ee_swtch1)] >> 3) & 1));
        EXPECT_EQ(form->GroupBox4->Caption(), QStringLiteral("Transmisje testowe"));

        form->SE_ACdel->SetValue(15);
        // The decimal 15 is stored as 15 hex, one digit in each half, and not as 0F hex.
        EXPECT_EQ(PanelImage[ac], 0x15);
        EXPECT_EQ(form->SE_ACdel->Color(), clChanged);
        form->MaskEdit1->SetText(QStringLiteral("0730"));
        EXPECT_EQ(PanelImage[t], 0x07);
        EXPECT_EQ(PanelImage[t + 1], 0x30);
        EXPECT_EQ(form->MaskEdit1->Color(), clChanged);
        form->ME_OMtest->setFocus();
        form->ME_OMtest->SetText(QStringLiteral("010000"));
        EXPECT_EQ(PanelImage[p], 0x01);
        EXPECT_EQ(PanelImage[p + 1], 0x00);
        EXPECT_EQ(PanelImage[p + 2], 0x00);
        delete form;
        form = nullptr;
    }
    // A valid time stays as it is; "gdy czuwa:" absent is disabled and empty.
    ASSERT_NO_FATAL_FAILURE(Open(102));
    // The counterpart of 25:10 above: 23 and 59 are the last valid hour and minute and must be
    // shown unchanged.
    PanelImage[A(pv::czas_tlm)] = 0x23;
    PanelImage[A(pv::czas_tlm, 1)] = 0x59;
    pv::v_TrTestPoArmed.a = NoVarAddress;
    const TPanelImage before = PanelImage;
    Monitor(*this, form, form->TabSheet16);
    EXPECT_EQ(form->MaskEdit1->Text(), QStringLiteral("23:59"));
    EXPECT_FALSE(form->ME_OMtestCZ->Enabled());
    EXPECT_TRUE(form->ME_OMtestCZ->Text().trimmed().isEmpty());
    // The exit handler is called although the field is disabled, to show that leaving it with
    // empty text writes nothing for an absent variable.
    form->ME_OMtestCZExit();
    EXPECT_TRUE(PanelImage == before);
}

TEST_F(Dane6Test, NotificationShownStoresNothingAndEditsStore)
{
    ASSERT_NO_FATAL_FAILURE(Open(102));
    const int kol = A(pv::ee_kol), sk = A(pv::str_kom);
    // The high half, 9, is the repetition count. The low half, B hex, is 3 with bit 3 set, and
    // only the lower three bits are shown.
    PanelImage[kol] = 0x9B;
    // Bits 7 and 6 mark the two left columns. In the low half bit 3 means message 1 and bit 2
    // message 2, with bit 3 deciding when both are set: 8 hex and F hex give message 1, 4 hex
    // gives 2, and 3 hex gives 0.
    const std::uint8_t strKom[4] = {0x88, 0x44, 0x43, 0x0F};
    for (int i = 0; i < 4; ++i) PanelImage[sk + i] = strKom[i];
    Settle();
    const TPanelImage before = PanelImage;
    Page(form->TabSheetTel);
    EXPECT_TRUE(PanelImage == before);  // bit 3 of ee_kol stays until an edit
    EXPECT_EQ(form->SE_kol->Value(), 3);
    EXPECT_EQ(form->SE_powt->Value(), 9);
    EXPECT_EQ(form->SE_kol->Color(), clWindow);
    struct Row { int row; const char *a, *b, *msg; };
    for (const Row r : {Row{1, " X", "", "1: pager kom. 1"}, Row{2, "", " X", "2: pager kom. 2"},
                        Row{3, "", " X", "0: Syntezer"}, Row{4, "", "", "1: pager kom. 1"}}) {
        EXPECT_EQ(form->SG_tel->Cells(0, r.row), QString::fromLatin1(r.a)) << r.row;
        EXPECT_EQ(form->SG_tel->Cells(1, r.row), QString::fromLatin1(r.b)) << r.row;
        EXPECT_EQ(form->SG_tel->Cells(3, r.row), QString::fromUtf8(r.msg)) << r.row;
    }
    EXPECT_EQ(form->SG_tel->Cells(2, 0), QStringLiteral("Numery telefonów"));
    EXPECT_EQ(form->StringGrid1->Cells(0, 0), QStringLiteral("Strefa "));

    form->SE_kol->SetValue(5);
    // The edit replaces the whole low half, so B hex becomes 5 and the extra bit goes, while the 9
    // in the high half stays. The next edit changes the high half only.
    EXPECT_EQ(PanelImage[kol], 0x95);
    EXPECT_EQ(form->SE_kol->Color(), clChanged);
    form->SE_powt->SetValue(2);
    EXPECT_EQ(PanelImage[kol], 0x25);
    // A repetition nibble of 12 shows as 9; stored only by an edit.
    PanelImage[kol] = 0xC1;
    Page(form->TabSheetTel);
    EXPECT_EQ(form->SE_powt->Value(), 9);
    EXPECT_EQ(PanelImage[kol], 0xC1);

    form->SG_tel->SetCells(3, 4, QString());
    ASSERT_NO_FATAL_FAILURE(TypeInto(form->SG_tel, 3, 4, QStringLiteral("2")));
    // From 0F hex the low half is written anew as 4; merely setting bit 2 would leave bit 3 on and
    // the row would still show message 1.
    EXPECT_EQ(PanelImage[sk + 3], 0x04);
    form->SG_tel->Repaint();
    EXPECT_EQ(form->SG_tel->Cells(3, 4), QStringLiteral("2: pager kom. 2"));
    ASSERT_TRUE(form->SG_tel->FocusCell(3, 3));
    form->SG_tel->setFocus();
    ui::Type(form->SG_tel, QStringLiteral("3"));  // dropped: message 0 kept
    EXPECT_EQ(PanelImage[sk + 2], 0x43);
    ASSERT_NO_FATAL_FAILURE(Space(form->SG_tel, 1, 4));
    // Space switches one bit and keeps the message: 04 hex becomes 44 here, and in row 1 the 88
    // hex becomes 08.
    EXPECT_EQ(PanelImage[sk + 3], 0x44);
    ASSERT_NO_FATAL_FAILURE(Space(form->SG_tel, 0, 1));
    EXPECT_EQ(PanelImage[sk], 0x08);
}

TEST_F(Dane6Test, NotificationNumbersByType)
{
    for (int type : {98, 102}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Open(type));
        Page(form->TabSheetTel);
        form->SG_tel->SetCells(2, 2, QString());
        ASSERT_NO_FATAL_FAILURE(TypeInto(form->SG_tel, 2, 2, QStringLiteral("1*2#ab")));
        const QString stored = TFormKV6::ReadPhoneAt(PanelImage, A(pv::nr_tel0, 8));
        // Both types drop the "a" and store "b" as a capital. Type 98 drops "*" and "#" as well,
        // which leaves "12B". The number of row 2 lies 8 bytes after the first.
        EXPECT_EQ(stored, type == 102 ? QStringLiteral("1*2#B") : QStringLiteral("12B"));
        EXPECT_EQ(form->SG_tel->Cells(2, 2), stored);
        delete form;
        form = nullptr;
    }
    ASSERT_NO_FATAL_FAILURE(Open(102));
    Page(form->TabSheetTel);
    form->SG_tel->OnSetEditText(form->SG_tel, 2, 1, QStringLiteral("1234567890123456"));
    const TPanelImage img = PanelImage;
    g_messages.clear();
    // Fifteen digits and a "*" are only 16 characters, but the star takes two places, so the limit
    // has to be counted in stored digits. The entry is refused whole and the earlier number comes
    // back.
    form->SG_tel->OnSetEditText(form->SG_tel, 2, 1, QStringLiteral("123456789012345*"));  // 17 digits
    EXPECT_TRUE(PanelImage == img);
    EXPECT_EQ(g_messages.size(), 1);
    EXPECT_EQ(form->SG_tel->Cells(2, 1), QStringLiteral("1234567890123456"));
}

// A message is stored as pager keys in both modes; the box decides whether the cell shows and
// takes text or the keys themselves.
TEST_F(Dane6Test, NotificationPagerMessagesTextAndKeys)
{
    ASSERT_NO_FATAL_FAILURE(Open(100));
    Page(form->TabSheetTel);
    const int k1 = A(pv::kom1), k2 = A(pv::kom2);
    EXPECT_EQ(form->SG_KomPg->RowCount(), 3);
    form->SG_KomPg->SetCells(1, 1, QString());
    ASSERT_NO_FATAL_FAILURE(TypeInto(form->SG_KomPg, 1, 1, QStringLiteral("alarm 1")));
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, PagerMessageBytes, k1), TextToPagerKeys(QStringLiteral("ALARM 1")));
    form->CB_txt->SetChecked(false);
    // Only the display changes with the box: the same stored message now appears as its keys.
    EXPECT_EQ(form->SG_KomPg->Cells(1, 1), TextToPagerKeys(QStringLiteral("ALARM 1")));
    form->SG_KomPg->SetCells(1, 2, QString());
    // In keys mode "e" becomes a capital and "x", not being a key, is dropped.
    ASSERT_NO_FATAL_FAILURE(TypeInto(form->SG_KomPg, 1, 2, QStringLiteral("12eE#x")));
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, PagerMessageBytes, k2), QStringLiteral("12EE#"));
    // Keys mode takes all 80 places.
    form->SG_KomPg->SetCells(1, 2, QString());
    ASSERT_NO_FATAL_FAILURE(TypeInto(form->SG_KomPg, 1, 2, QString(85, QLatin1Char('7'))));
    EXPECT_EQ(ReadPagerKeys(PanelImage, 255, PagerMessageBytes, k2), QString(80, QLatin1Char('7')));
    // Text mode: a key whose text would need more than 80 keys is refused; the end "#" stays.
    form->CB_txt->SetChecked(true);
    form->SG_KomPg->SetCells(1, 2, QString());
    ASSERT_NO_FATAL_FAILURE(TypeInto(form->SG_KomPg, 1, 2, QString(80, QLatin1Char('B'))));
    const PagerKeys keys = ReadPagerKeys(PanelImage, 255, PagerMessageBytes, k2);
    // Of the 80 letters typed 75 are kept, because the keys that close the message need room too.
    // Cutting the keys at 80 instead would lose the end checked on the next line.
    EXPECT_EQ(keys, TextToPagerKeys(QString(75, QLatin1Char('B'))));
    EXPECT_TRUE(keys.endsWith(QStringLiteral("0##")));
    EXPECT_EQ(FillAt(form->SG_KomPg, 1, 2, 1, 1), clChanged);
}

// "Pager" opens the pager dialog over the KV-6's identification bytes; OK stores the typed digits, Cancel nothing.
TEST_F(Dane6Test, PagerButtonShowsAndStoresTheIdentification)
{
    ASSERT_NO_FATAL_FAILURE(Open(102));
    const int a = A(pv::ee_spgr);
    const QByteArray id = QByteArray::fromHex("123456789ABC");
    for (int i = 0; i < 6; ++i) PanelImage[a + i] = std::uint8_t(id[i]);
    Settle();
    Page(form->TabSheetTel);
    // Cancel comes first: it leaves the bytes as they were, so the second round must show the same
    // identification again before OK replaces it.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        QString shown;
        // The click below does not return until the dialog is closed, so the work on the dialog is
        // queued beforehand and runs from the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            ASSERT_NE(FormPager, nullptr);
            ASSERT_TRUE(FormPager->isVisible());
            shown = FormPager->ME_par->Text();
            KeepShot(FormPager, QStringLiteral("kv6_pager.png"));
            FormPager->CBx_Name->SetItemIndex(0);
            FormPager->ME_par->SetText("A1B2C3D4E5F6");
            (ok ? FormPager->BitBtn1 : FormPager->BitBtn2)->click();
        });
        form->BitBtn6->click();
        // The field separates the digits with dashes, which are removed to compare the digits
        // alone.
        EXPECT_EQ(shown.remove(QLatin1Char('-')), "123456789ABC");
        const QByteArray now(reinterpret_cast<const char *>(&PanelImage[a]), 6);
        EXPECT_EQ(now.toHex().toUpper(), ok ? QByteArray("A1B2C3D4E5F6") : id.toHex().toUpper());
    }
}

// The number a refused entry goes back to is the one the last fill showed: after the user's
// "123", a file with "555" filled into the page; a too-long entry then leaves "555".
TEST_F(Dane6Test, TooLongPhoneAfterARefillGoesBackToTheFilledNumber)
{
    for (int type : {98, 102}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Open(type));
        const int a = A(pv::nr_tel_s1);
        Monitor(*this, form, form->TabSheet13);
        form->EditTS1->SetText(QStringLiteral("555"));
        // This copy holds "555" in its stored form and later plays the part of the opened file.
        const TPanelImage file = PanelImage;
        form->EditTS1->SetText(QStringLiteral("123"));
        // Image and reference are replaced together, as when data are loaded, so the field is
        // unmarked after the fill and must still be unmarked after the refused entry.
        PanelImage = PanelImageRef = file;
        Monitor(*this, form, form->TabSheet13);
        ASSERT_EQ(form->EditTS1->Text(), QStringLiteral("555"));
        g_messages.clear();
        form->EditTS1->SetText(QStringLiteral("12345678901234567"));
        EXPECT_EQ(g_messages.size(), 1);
        // A field that remembered only what the user last typed would go back to "123" here and
        // store it over the loaded number.
        EXPECT_EQ(form->EditTS1->Text(), QStringLiteral("555"));
        EXPECT_EQ(TFormKV6::ReadPhoneAt(PanelImage, a), QStringLiteral("555"));
        EXPECT_EQ(form->EditTS1->Color(), clWindow);
        delete form;
        form = nullptr;
    }
}
