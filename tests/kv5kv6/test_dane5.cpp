// KV-5 editor through its window: shown values, edits into bytes, version
// gates, highlight by bytes, and showing that never changes the image.
#include "tests/kv5kv6/Dane5Fixture.h"
#include <QMouseEvent>
#include "core/Encodings.h"
#include "kv10/Dane10Import.h"
#include "shell/Unit1.h"
#include "core/UnitPrn.h"

namespace {
// An image with values that a refresh would normalise, had it stored them.
void DirtyImage()
{
    // Shown as 3 although the byte holds 11, so a refresh that stored the shown value would turn
    // 0x0B into 0x03.
    PanelImage[pv::IleDzwonk.a] = 0x0B;
    // The list shows the low digit only, item 3 here; the high digit F must outlive the showing.
    PanelImage[pv::iFormatS1.a] = 0xF3;
    PanelImage[pv::iFormatS2.a] = 0x4E;
    PanelImage[pv::CzasTMO.a] = 0x0A;  // not a time
    PanelImage[pv::CzasTMO.a + 1] = 0x00;
    PanelImage[pv::IdCentr.a] = 0x12;
    PanelImage[pv::IdCentr.a + 1] = 0x30;
    // A digit A inside the number tells the versions apart: up to 9 it ends the text, giving
    // "123", while version 10 reads A4 as "c", goes on to 5 and stops at A7, giving "123c5".
    const std::uint8_t phone[8] = {0x12, 0x3A, 0x45, 0xA7, 0xAA, 0x11, 0xAA, 0xAA};
    for (int i = 0; i < 8; ++i) PanelImage[pv::NrStacji1.a + i] = PanelImage[pv::NrKomp.a + i] = phone[i];
    PanelImage[pv::HasloSerw.a] = 0x4B;
    PanelImage[pv::HasloSerw.a + 1] = 0x7A;
    PanelImage[pv::HasloSerw.a + 2] = 0xAA;
    PanelImage[pv::kor_RTC.a] = 0x7A;   // bits 5, 6 and a magnitude above 19
    PanelImage[pv::iOpcje5.a] = 0xFF;
    PanelImage[pv::iOpcje4.a] = 0xFF;
    PanelImage[pv::iOpcje4.a - 1] = 0xA5;
    // Past the end of the type list, so no item can stand for it and a stored selection would lose
    // it.
    PanelImage[pv::TypOut2.a] = 20;
    PanelImage[pv::TypCzWe0.a] = 0xF7;  // bit 7, line type 7
    PanelImage[pv::KodyAlWe.a] = 0x10;
    PanelImage[pv::OkresTMO.a] = 0x75;  // minutes above 59 stay
    PanelImage[pv::OpisUz1.a + 16 * 2] = 0x05;  // a control character in a name
}

// Delivers press and release straight to the widget, so its handlers have run on return. The
// events may live on the stack because sendEvent, unlike postEvent, does not take ownership of
// them.
void Click(QWidget *w)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// The focus comes first because some fields behave differently while focused, such as the
// identifier, which then shows all its digits.
void TypeEdit(QWidget *e, const QString &text)
{
    e->setFocus();
    ui::Type(e, text);
}
}  // namespace

class Dane5Versions : public Dane5Test, public ::testing::WithParamInterface<int> {};

// Fills the image with awkward values, shows the pages and builds the reports, then compares the
// whole image with a copy. The checks after it confirm that the odd bytes were really read and
// shown in normalised form, not skipped.
TEST_P(Dane5Versions, ShowingEveryPageAndReportKeepsTheImage)
{
    Open(GetParam());
    DirtyImage();
    // The reference takes the same odd values, so a field lit below would be comparing its
    // normalised value instead of its bytes.
    PanelImageRef = PanelImage;
    Refresh();
    const auto before = PanelImage;
    // The second round comes back to pages that have been left once, so a write made on leaving or
    // on showing again is caught too.
    for (int round = 0; round < 2; ++round)
        for (TTabSheet *p : {form->TabSheet2, form->TabSheet3, form->TabSheet4, form->TabSheet1}) Page(p);
    for (auto s : {TReportSection::Info, TReportSection::OptionsZones, TReportSection::Monitoring})
        EXPECT_TRUE(BuildReport(s));
    EXPECT_EQ(PanelImage, before);
    // Nothing shows as changed.
    Page(form->TabSheet2);
    for (TCheckBox *cb : form->Kv5OptionBoxes)
        if (cb->isEnabled()) {
            EXPECT_NE(cb->Color(), clChanged) << cb->objectName().toStdString();
        }
    EXPECT_EQ(form->SE_dz->Value(), 3);
    EXPECT_EQ(form->SE_dz->Color(), clWindow);
    // In 0x7A bit 4 counts ten and the low digit is 10, which makes 20 and is shown as the limit,
    // 19. The text field beside it shows the raw byte.
    EXPECT_EQ(form->SpinEdit_kor->Value(), 19);
    EXPECT_EQ(form->Edit1->Text(), "7A");
    Page(form->TabSheet4);
    EXPECT_EQ(form->ComboBox_FS1->ItemIndex(), 3);
    // The last digit of 12 30 is zero and shows as a blank; the same holds for the code 0x10,
    // shown as "1 ".
    EXPECT_EQ(form->KV_ID->Text(), "123 ");
    EXPECT_EQ(form->ME_TMtest->Text().remove(QLatin1Char(':')).trimmed(), "");
    EXPECT_EQ(form->TelS1->Text(), GetParam() > 9 ? "123c5" : "123");
    EXPECT_EQ(form->SG_KodyWe->Cells(1, 1), "1 ");
    Page(form->TabSheet3);
    EXPECT_EQ(form->ComboBox_O2->ItemIndex(), -1);
}

// Versions on both sides of each gate used here: 8 and 9 keep some options in different bits, and
// 10 widens the telephone characters.
INSTANTIATE_TEST_SUITE_P(Versions, Dane5Versions, ::testing::Values(7, 8, 9, 10));

// Checks that a box edits the one bit its version assigns to it. Every row loads a fresh template,
// clicks once and compares all 1024 bytes, then clicks again and expects the image and the colour
// back.
TEST_F(Dane5Test, RetaggedBoxesEditTheirBitsByVersion)
{
    // The variable is held by pointer, so its address is read after the row's template has been
    // loaded; off then moves to a neighbouring byte.
    struct Row { int version; TCheckBox *TFormKV5::*box; const Dl_Dt *var; int off; int bit; };
    // The same box can mean different bits: CB7_1 is bit 1 of iOpcje5 in version 8 but bit 1 of
    // iOpcje4 in version 9, and CB6_3 moves from bit 3 of iOpcje4 to bit 0 of the byte before it.
    const Row rows[] = {
        {8, &TFormKV5::CB7_1, &pv::iOpcje5, 0, 1},   {9, &TFormKV5::CB7_1, &pv::iOpcje4, 0, 1},
        {9, &TFormKV5::CB7_1n, &pv::iOpcje5, 0, 1},  {8, &TFormKV5::CB6_3, &pv::iOpcje4, 0, 3},
        {9, &TFormKV5::CB6_3, &pv::iOpcje4, -1, 0},  {10, &TFormKV5::CB6_2, &pv::iOpcje4, -1, 4},
        {10, &TFormKV5::CB7_4, &pv::iOpcje4, -1, 2}, {7, &TFormKV5::CB6_1, &pv::iOpcje4, 0, 1},
        {10, &TFormKV5::CB5_2, &pv::iOpcjeT1, 1, 2}, {10, &TFormKV5::CB2_1, &pv::iOpcje2, 0, 1},
        {10, &TFormKV5::CB7_2n, &pv::iOpcje5, 0, 2}, {10, &TFormKV5::CB6_4, &pv::iOpcje4, 0, 4},
    };
    Open(8);
    for (const Row &r : rows) {
        // Reloading drops the edits of the row before and makes reference and image equal again,
        // which the colour checks need.
        LoadKv5Template(r.version);
        Refresh();
        TCheckBox *cb = form->*r.box;
        // The box's own page has to be in front before it is clicked.
        Page(cb == form->CB5_2 || cb == form->CB6_4 ? form->TabSheet4
             : (cb == form->CB6_1 || cb == form->CB6_2 || cb == form->CB6_3 || cb == form->CB7_4) ? form->TabSheet3
                                                                                                 : form->TabSheet2);
        ASSERT_TRUE(cb->isEnabled()) << cb->objectName().toStdString() << " v" << r.version;
        const auto before = PanelImage;
        Click(cb);
        const int a = r.var->a + r.off;
        // Only the target byte may differ, and only in its bit: for bit 1 the mask is 0x02, so
        // 0x41 would become 0x43.
        for (int i = 0; i < 1024; ++i)
            EXPECT_EQ(PanelImage[i], i == a ? std::uint8_t(before[i] ^ (1u << r.bit)) : before[i])
                << cb->objectName().toStdString() << " v" << r.version << " at " << i;
        EXPECT_EQ(cb->Color(), clChanged);
        Click(cb);
        EXPECT_EQ(PanelImage, before);
        EXPECT_EQ(cb->Color(), clBtnFace);
    }
}

// A box the version does not have must be disabled and unchecked even when its bit is set, and
// showing it so must not clear that bit.
TEST_F(Dane5Test, BoxesTheVersionLacksShowClearAndKeepTheirBits)
{
    Open(7);
    // All bits are set, so a box that read its bit in spite of the version would show checked.
    PanelImage[pv::iOpcje5.a] = 0xFF;
    PanelImage[pv::iOpcje4.a] = 0x06;
    Page(form->TabSheet2);
    for (TCheckBox *cb : {form->CB7_0, form->CB7_1, form->CB7_2, form->CB7_1n, form->CB7_2n}) {
        EXPECT_FALSE(cb->isEnabled()) << cb->objectName().toStdString();
        EXPECT_FALSE(cb->Checked()) << cb->objectName().toStdString();
    }
    Page(form->TabSheet3);
    EXPECT_FALSE(form->CB7_3->isEnabled());
    EXPECT_FALSE(form->SE_TO2->isEnabled());
    EXPECT_FALSE(form->CheckBox1->isVisible());
    EXPECT_EQ(form->ComboBox_O2->Items().Count(), 16);  // up to code 15
    EXPECT_EQ(PanelImage[pv::iOpcje5.a], 0xFF);
    // Version 8: CB7_1 shows bit 1 of iOpcje5, CB7_1n (disabled) shows nothing.
    Kv5Version = 8;
    // Only bit 1 is set, the bit that CB7_1 uses in version 8 and CB7_1n from version 9, so the
    // two boxes must now differ.
    PanelImage[pv::iOpcje5.a] = 0x02;
    Page(form->TabSheet2);
    EXPECT_TRUE(form->CB7_1->Checked());
    EXPECT_FALSE(form->CB7_1n->isEnabled());
    EXPECT_FALSE(form->CB7_1n->Checked());
    // Checking CB4_0 shows on the monitoring page too.
    Click(form->CB4_0);
    Page(form->TabSheet4);
    EXPECT_TRUE(form->CB4_0b->Checked());
    EXPECT_EQ(form->CB4_0b->Color(), clChanged);
}

TEST_F(Dane5Test, OptionsPageEditsIntoBytes)
{
    Open(10);
    // Bits 0 and 6 are set outside the group's own bits. Item 3 adds bits 3 and 4, 0x18, so 0x41
    // becomes 0x59 with both neighbours kept.
    PanelImage[pv::iOpcje2.a] = 0x41;
    PanelImageRef = PanelImage;
    Page(form->TabSheet2);
    form->RG2_34->SetItemIndex(3);
    EXPECT_EQ(PanelImage[pv::iOpcje2.a], 0x59);
    EXPECT_EQ(form->RG2_34->Color(), clChanged);
    form->RG_T1_4->SetItemIndex(1);
    EXPECT_EQ(PanelImage[pv::iOpcjeT1.a] & 0x10, 0x10);
    form->SE_dz->SetValue(5);
    EXPECT_EQ(PanelImage[pv::IleDzwonk.a], 5);
    // The sign is bit 7 and the magnitude is stored as decimal digits: -1 gives 0x81, and 19 gives
    // 0x19, not 0x13.
    form->SpinEdit_kor->SetValue(-1);
    EXPECT_EQ(PanelImage[pv::kor_RTC.a], 0x81);
    EXPECT_EQ(form->Edit1->Text(), "81");
    form->SpinEdit_kor->SetValue(19);
    EXPECT_EQ(PanelImage[pv::kor_RTC.a], 0x19);
    // Communication password: fifteen characters store nothing, the sixteenth all eight bytes.
    const auto before = PanelImage;
    form->Edit2->SetText(QString());
    TypeEdit(form->Edit2, "0123456789abcde");
    EXPECT_EQ(PanelImage, before);
    TypeEdit(form->Edit2, "f");
    // Two characters make one byte, so the text 0123456789abcdef runs from 0x01 to 0xEF, with
    // small letters read as hexadecimal digits.
    EXPECT_EQ(PanelImage[pv::HasCent.a], 0x01);
    EXPECT_EQ(PanelImage[pv::HasCent.a + 7], 0xEF);
    EXPECT_EQ(form->Edit2->Color(), clWindow);  // never highlighted
    // A typed name is padded with blanks.
    TypeInto(form->SG_NazwyU, 1, 3, "Ala");
    // Row 3 of the grid is name 2 of OpisUz1, since row 1 belongs to the separate name at OpisUzM.
    // The grid row is one ahead of the user number.
    EXPECT_EQ(ReadName16(TBytesIn(PanelImage.data(), 1024), pv::OpisUz1.a, 2), "Ala             ");
    TypeInto(form->SG_NazwyU, 1, 1, "Szef");
    EXPECT_EQ(ReadName16(TBytesIn(PanelImage.data(), 1024), pv::OpisUzM.a, 1).trimmed(), "Szef");
    EXPECT_EQ(CellFill(form->SG_NazwyU, 1, 3), clChanged);
    EXPECT_EQ(CellFill(form->SG_NazwyU, 1, 4), clWindow);
    // The number for the computer: "#" from version 10, over 16 digits refused.
    std::vector<QString> messages;
    // The answerer holds a reference to the local list, so it has to be removed before the test
    // ends.
    T10Dlg::SetAnswerer([&messages](const QString &t, T10Dlg::Kind) { messages.push_back(t); return T10Dlg::Ok; });
    form->TelDwnlPC->SetText(QString());
    TypeEdit(form->TelDwnlPC, "12#");
    EXPECT_EQ(PanelImage[pv::NrKomp.a], 0x12);
    // "#" takes two digits, A and 1, so "12#" fills four of the sixteen.
    EXPECT_EQ(PanelImage[pv::NrKomp.a + 1], 0xA1);
    TypeEdit(form->TelDwnlPC, "*************");
    EXPECT_FALSE(messages.empty());
    // "12#" leaves twelve digits and each "*" takes two, so six of the thirteen typed stars fit
    // and the others are refused.
    EXPECT_EQ(ReadPhoneNumberKV5(TBytesIn(PanelImage.data(), 1024), pv::NrKomp.a), "12#******");
    T10Dlg::SetAnswerer(nullptr);
}

// Without the right, the secret fields are disabled and the button does not uncover the password.
TEST_F(Dane5Test, SecretsNeedTheRight)
{
    Open(10);
    ProgUsers[2].Rights = 0;
    CurrentUser = 2;
    Page(form->TabSheet2);
    EXPECT_FALSE(form->Edit2->isEnabled());
    EXPECT_FALSE(form->Edit3->isEnabled());
    EXPECT_FALSE(form->Edit4->isEnabled());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), form->SpeedButton1->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // No release is sent, so the check sees the field while the button is held down.
    QApplication::sendEvent(form->SpeedButton1, &press);
    EXPECT_EQ(form->Edit2->PasswordChar(), QChar('*'));
    // Showing the page keeps a service code with letters as it was written.
    PanelImage[pv::HasloSerw.a] = 0x4B;
    PanelImage[pv::HasloSerw.a + 1] = 0x7A;
    PanelImage[pv::HasloSerw.a + 2] = 0xAA;
    const auto before = PanelImage;
    Page(form->TabSheet2);
    // Of the stored digits 4, B, 7, A only 4 and 7 can be shown. Storing the shown text would
    // change the code, hence the comparison of the whole image.
    EXPECT_EQ(form->Edit4->Text(), "47");
    EXPECT_EQ(PanelImage, before);
}

// An input's record is four bytes long, with line type and reaction in the first, the time in the
// second and options in the last two. Row 2 therefore starts at offset 4 and the time of row 5 is
// at offset 17. The filters lie in a table of their own, one byte per input.
TEST_F(Dane5Test, InputGridEditsIntoTheRecord)
{
    Open(8);
    PanelImage[pv::TypCzWe0.a] = 0x83;  // bit 7, line 0, reaction 3
    PanelImageRef = PanelImage;
    Page(form->TabSheet3);
    EXPECT_EQ(form->SG_We5->Cells(3, 1), "16 ms.");
    // Line type 7 is not accepted and leaves the byte as it was. Type 3 goes into the high digit
    // beside bit 7: 0x80 + 0x30 + 3 = 0xB3.
    TypeInto(form->SG_We5, 2, 1, "7");
    EXPECT_EQ(PanelImage[pv::TypCzWe0.a], 0x83);
    TypeInto(form->SG_We5, 2, 1, "3");
    EXPECT_EQ(PanelImage[pv::TypCzWe0.a], 0xB3);
    EXPECT_EQ(CellFill(form->SG_We5, 2, 1), clChanged);
    EXPECT_EQ(CellFill(form->SG_We5, 4, 1), clWindow);
    struct Row { int version; const char *typed; int stored; };
    // The highest reaction depends on the version: 8 is refused in version 5 and taken in 6, and
    // version 8 takes 10 but not 11. A refused number stores 0 and does not keep the old reaction,
    // so the order of the rows does not matter.
    for (const Row &r : {Row{5, "8", 0}, Row{6, "8", 8}, Row{8, "10", 10}, Row{8, "11", 0}}) {
        Kv5Version = std::uint8_t(r.version);
        Page(form->TabSheet3);
        TypeInto(form->SG_We5, 4, 2, r.typed);
        EXPECT_EQ(PanelImage[pv::TypCzWe0.a + 4] & 15, r.stored) << r.version << " " << r.typed;
    }
    TypeInto(form->SG_We5, 3, 3, "10");
    EXPECT_EQ(PanelImage[pv::FltrWe0.a + 2], 1);
    // A filter step is 16 ms and the byte holds at most 255 steps, so 5000 ms is cut to 255 and
    // comes back as 4080 ms.
    TypeInto(form->SG_We5, 3, 4, "5000");
    EXPECT_EQ(PanelImage[pv::FltrWe0.a + 3], 255);
    TypeInto(form->SG_We5, 5, 5, "300");
    EXPECT_EQ(PanelImage[pv::TypCzWe0.a + 17], 255);
    // Shown again from the bytes, the cells give what was stored, not what was typed.
    Page(form->TabSheet3);
    EXPECT_EQ(form->SG_We5->Cells(3, 4), "4080 ms.");
    EXPECT_EQ(form->SG_We5->Cells(5, 5), "255 sek.");
    // Option cells: the space key and a double click on the current cell.
    Space(form->SG_We5, 9, 2);
    EXPECT_EQ(PanelImage[pv::TypCzWe0.a + 6], 0x08);
    EXPECT_EQ(form->SG_We5->Cells(9, 2), " X");
    Space(form->SG_We5, 13, 2);
    EXPECT_EQ(PanelImage[pv::TypCzWe0.a + 7], 0x04);
    EXPECT_EQ(CellFill(form->SG_We5, 13, 2), clChanged);
    Space(form->SG_We5, 13, 2);
    EXPECT_EQ(PanelImage[pv::TypCzWe0.a + 7], 0x00);
    EXPECT_EQ(CellFill(form->SG_We5, 13, 2), clWindow);
    // A double click on the current option cell acts as the space key.
    TStringGrid *g = form->SG_We5;
    ASSERT_TRUE(g->FocusCell(13, 2));
    const TRect r = g->CellRect(13, 2);
    // The mouse-down handler runs before the double-click one, as in a real double click, with a
    // point three pixels inside the cell.
    g->OnMouseDown(g, mbLeft, TShiftState(), r.Left + 3, r.Top + 3);
    g->OnDblClick(g);
    EXPECT_EQ(PanelImage[pv::TypCzWe0.a + 7], 0x04);
}

// F2 opens a name cell's editor with the cursor after the name, where typed keys go in.
TEST_F(Dane5Test, InputNameTakesKeysTypedAfterF2)
{
    Open(8);
    Page(form->TabSheet3);
    TStringGrid *g = form->SG_We5;
    // Case n is played on input n, so the cases do not disturb each other. In the third, two
    // backspaces take away "2" and the blank, and the typed " 3" then gives "Garaż 3".
    const struct {
        const char *before, *typed, *after;
    } cases[] = {
        {"Drzwi", " tył", "Drzwi tył"},
        {"", "Okno", "Okno"},
        {"Garaż 2", "\b\b 3", "Garaż 3"},
        {"0123456789ABCDEF", "X", "0123456789ABCDEF"},  // a full name takes no more
    };
    for (int n = 1; n <= 4; ++n) {
        const auto &c = cases[n - 1];
        SCOPED_TRACE(c.before);
        if (*c.before) {
            TypeInto(g, 1, n, QString::fromUtf8(c.before));
        } else {
            // An empty name needs its own path: the editor is opened, its whole text deleted and
            // the emptiness confirmed with Return.
            ASSERT_TRUE(g->FocusCell(1, n));
            ui::Key(g, Qt::Key_F2);
            g->InplaceEditor()->selectAll();
            ui::Key(g->InplaceEditor(), Qt::Key_Delete);
            ui::Key(g->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
        }
        const auto name = [n] { return ReadName16(TBytesIn(PanelImage.data(), 1024), pv::OpisWe0.a, n); };
        // Confirms the starting name before the real edit; trimming removes the blanks that pad it
        // to sixteen characters.
        ASSERT_EQ(name().trimmed(), QString::fromUtf8(c.before));
        ASSERT_TRUE(g->FocusCell(1, n));
        g->setFocus();
        ui::Key(g, Qt::Key_F2);
        ASSERT_TRUE(g->EditorMode());
        ui::Type(g->InplaceEditor(), QString::fromUtf8(c.typed));
        ui::Key(g->InplaceEditor(), Qt::Key_Return, QStringLiteral("\r"));
        // Return has to close the editor as well as store, otherwise the bytes read next could
        // belong to an unfinished edit.
        EXPECT_FALSE(g->EditorMode());
        EXPECT_EQ(name().trimmed(), QString::fromUtf8(c.after));
        EXPECT_EQ(g->Cells(1, n).trimmed(), QString::fromUtf8(c.after));
    }
}

TEST_F(Dane5Test, OutputsStoreFourSecondStepsAndTypes)
{
    Open(10);
    PanelImage[pv::TypOut2.a] = 20;
    Page(form->TabSheet3);
    EXPECT_EQ(form->ComboBox_O2->ItemIndex(), -1);
    // Items are the type codes 0 to 16, so the stored 20 has none. Version 7 ends one code
    // earlier.
    EXPECT_EQ(form->ComboBox_O2->Items().Count(), 17);
    form->ComboBox_O2Change(form->ComboBox_O2);  // nothing selected stores nothing
    EXPECT_EQ(PanelImage[pv::TypOut2.a], 20);
    // Times are kept in steps of four seconds: 2 is stored as one step and later shown as 4, while
    // 1020 is exactly 255 steps, the most a byte holds.
    form->SE_TA1->SetValue(2);
    EXPECT_EQ(PanelImage[pv::iCzasAlSygn.a], 1);
    form->SE_TO3->SetValue(1020);
    EXPECT_EQ(PanelImage[pv::OpznOut3.a], 255);
    EXPECT_EQ(form->SE_TO3->Color(), clChanged);
    form->ComboBox_O3->SetItemIndex(16);
    // One handler serves both lists and tells them apart by the sender, so the list has to be
    // passed in for the type to land in TypOut3.
    form->ComboBox_O2Change(form->ComboBox_O3);
    EXPECT_EQ(PanelImage[pv::TypOut3.a], 16);
    Page(form->TabSheet3);
    EXPECT_EQ(form->SE_TA1->Value(), 4);
    EXPECT_EQ(form->SE_TO3->Value(), 1020);
    EXPECT_TRUE(form->CheckBox1->isVisible());
    Click(form->CheckBox1);
    EXPECT_EQ(PanelImage[pv::iOpcje5.a] & 0x08, 0x08);
}

// Follows each kind of monitoring field from the typed text to its bytes. Numbers are laid out
// differently: the identifier is aligned to the right with zeros, telephone numbers to the left
// with the filler digit A.
TEST_F(Dane5Test, MonitoringPageEditsIntoBytes)
{
    Open(10);
    PanelImage[pv::IdCentr.a] = 0x12;
    PanelImage[pv::IdCentr.a + 1] = 0x30;
    PanelImage[pv::iFormatS1.a] = 0x71;
    PanelImageRef = PanelImage;
    Page(form->TabSheet4);
    // The code cell editor starts from the digits; 3 typed stores 0x03.
    TypeInto(form->SG_KodyWe, 1, 2, "3");
    EXPECT_EQ(PanelImage[pv::KodyAlWe.a + 1], 0x03);
    Page(form->TabSheet4);
    // A zero digit shows as a blank, so 0x03 appears as " 3".
    EXPECT_EQ(form->SG_KodyWe->Cells(1, 2), " 3");
    EXPECT_EQ(CellFill(form->SG_KodyWe, 1, 2), clChanged);
    TypeInto(form->SG_KodySys, 2, 15, "A1");
    EXPECT_EQ(PanelImage[pv::RESabKpd.a], 0xA1);
    // The identifier: its digits when focused, stored only when typed.
    form->KV_ID->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form->KV_ID->Text(), "1230");
    form->KV_ID->selectAll();
    ui::Type(form->KV_ID, "12");
    // Two typed digits fill the low byte: "12" is stored as 00 12, not 12 00.
    EXPECT_EQ(PanelImage[pv::IdCentr.a], 0x00);
    EXPECT_EQ(PanelImage[pv::IdCentr.a + 1], 0x12);
    EXPECT_EQ(form->KV_ID->Color(), clChanged);
    // Moving the focus to another field makes the identifier run its leaving step.
    form->SE_OkrZaw->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(form->KV_ID->Text(), "12");
    // The format list stores its item as the whole byte.
    form->ComboBox_FS1->SetItemIndex(14);
    form->ComboBox_FS1->OnChange(form->ComboBox_FS1);
    // The old byte was 0x71; choosing item 14 also replaces its high digit, although showing a
    // format reads only the low one.
    EXPECT_EQ(PanelImage[pv::iFormatS1.a], 0x0E);
    EXPECT_EQ(form->ComboBox_FS1->Items()[13], "0D:Ademco slow  bez potwierdzeń");
    // A period typed while focused.
    form->ME_OMtest->setFocus();
    form->ME_OMtest->SetText(QStringLiteral("010230"));
    // The period is stored with its last pair first, 30 02 01, whereas the time of day below keeps
    // the typed order, 12 30.
    EXPECT_EQ(PanelImage[pv::OkresTMO.a], 0x30);
    EXPECT_EQ(PanelImage[pv::OkresTMO.a + 1], 0x02);
    EXPECT_EQ(PanelImage[pv::OkresTMO.a + 2], 0x01);
    form->ME_TMtest->SetText(QStringLiteral("12:30"));
    EXPECT_EQ(PanelImage[pv::CzasTMO.a], 0x12);
    EXPECT_EQ(PanelImage[pv::CzasTMO.a + 1], 0x30);
    // The station number and the user labels.
    form->TelS2->SetText(QString());
    TypeEdit(form->TelS2, "55");
    EXPECT_EQ(PanelImage[pv::NrStacji2.a], 0x55);
    EXPECT_EQ(PanelImage[pv::NrStacji2.a + 1], 0xAA);
    WriteName16(TBytesOut(PanelImage.data(), 1024), pv::OpisUz1.a, 3, QStringLiteral("Jan"));
    Page(form->TabSheet4);
    // Here row 3 is user 3, unlike the name grid on the options page. The labels are built when
    // the page is shown, so a name written straight into the image needs Page to appear; a blank
    // name leaves just "U3:".
    EXPECT_EQ(form->SG_KodySTR->Cells(0, 3).trimmed(), "U3: Jan");
    WriteName16(TBytesOut(PanelImage.data(), 1024), pv::OpisUz1.a, 3, QStringLiteral(" "));
    Page(form->TabSheet4);
    EXPECT_EQ(form->SG_KodySTR->Cells(0, 3), "U3:");
}

// The test transmission's time: typed digits store at once (no time of day stores 99 99), the
// field lights against the reference, and a changed time left shows what was stored.
TEST_F(Dane5Test, TestTimeStoresAsTypedAndShowsAsStoredWhenLeft)
{
    Open(10);
    PanelImage[A(pv::CzasTMO)] = 0x08;
    PanelImage[A(pv::CzasTMO, 1)] = 0x15;
    PanelImageRef = PanelImage;
    Page(form->TabSheet4);
    TMaskEdit *e = form->ME_TMtest;
    EXPECT_EQ(e->Text(), "08:15");
    EXPECT_EQ(e->Color(), clWindow);
    // The cases run on from one another: 08:15 returns to the reference and must put the highlight
    // out again. 25:00 has no such hour and 12:60 no such minute, so both store 99 99 and show as
    // empty.
    struct {
        const char *typed;
        std::uint8_t hours, minutes;
        const char *left;
    } cases[] = {{"2145", 0x21, 0x45, "21:45"}, {"0815", 0x08, 0x15, "08:15"}, {"2500", 0x99, 0x99, ""}, {"1260", 0x99, 0x99, ""}};
    for (const auto &c : cases) {
        e->setFocus();
        QApplication::processEvents();
        e->SelectAll();
        // With the cursor at the start, the digits fill the mask from its first place.
        e->SetSelStart(0);
        ui::Type(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(PanelImage[A(pv::CzasTMO)], c.hours) << c.typed;
        EXPECT_EQ(PanelImage[A(pv::CzasTMO, 1)], c.minutes) << c.typed;
        EXPECT_EQ(e->Color(), c.hours == 0x08 ? clWindow : clChanged) << c.typed;
        form->SE_OkrZaw->setFocus();
        QApplication::processEvents();
        // Separators and blanks are removed from both sides because an empty masked field may
        // still hold them.
        EXPECT_EQ(e->Text().remove(QLatin1Char(':')).trimmed(), QString::fromLatin1(c.left).remove(QLatin1Char(':'))) << c.typed;
        // Leaving shows, never stores.
        EXPECT_EQ(PanelImage[A(pv::CzasTMO)], c.hours) << c.typed;
    }
}

TEST_F(Dane5Test, MonitoringVersionGatesAndAbsentPeriod)
{
    Open(7);
    Page(form->TabSheet4);
    EXPECT_FALSE(form->ME_OMtestCZ->isEnabled());
    EXPECT_FALSE(form->CheckBox2->isVisible());
    // A column the version lacks refuses the focus and is painted in the colour of the form, not
    // of a field.
    EXPECT_FALSE(form->SG_KodyWe->FocusCell(5, 1));
    EXPECT_EQ(CellFill(form->SG_KodyWe, 5, 1), clBtnFace);
    EXPECT_FALSE(form->SG_KodySys->FocusCell(2, 9));
    // Without OkresTMO1 the armed period shows and stores nothing.
    SetVarAddress(QStringLiteral("OkresTMO1"), NoVarAddress);
    // Version 10 by itself would allow the field, so only the absent address can keep it disabled
    // here.
    Kv5Version = 10;
    Page(form->TabSheet4);
    EXPECT_FALSE(form->ME_OMtestCZ->isEnabled());
    EXPECT_EQ(form->ME_OMtestCZ->Text(), "");
}

TEST_F(Dane5Test, ImportKeepsThisPanelsOptionBytes)
{
    Open(10);
    // The button asks first; No changes nothing.
    QStringList asked;
    T10Dlg::SetAnswerer([&asked](const QString &t, T10Dlg::Kind) { asked << t; return T10Dlg::No; });
    const auto shown = PanelImage;
    form->BitBtn7->click();
    T10Dlg::SetAnswerer(nullptr);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith("Kontynuować?"));
    EXPECT_EQ(PanelImage, shown);
    // Source and target get different fillers, so each byte tells where it came from: 0x33 was
    // copied, 0x11 was kept.
    TPanelImage src{};
    src.fill(0x33);
    PanelImage.fill(0x11);
    ASSERT_EQ(CopyMonitoringRanges(src, 80), TImportResult::Copied);
    // The option bytes and the identifier belong to this panel and stay. The next loop tests the
    // edge of the gap: the byte two before iOpcje4 is copied, the one just before it is not.
    for (int a : {int(pv::iOpcje4.a) - 1, int(pv::iOpcje4.a), int(pv::iOpcje5.a), int(pv::IdCentr.a)})
        EXPECT_EQ(PanelImage[a], 0x11) << a;
    for (int a : {int(pv::iFormatS2.a), int(pv::RESabKpd.a), int(pv::iOpcje4.a) - 2, int(pv::ReSyst1.a),
                  int(pv::ReSyst1.a) + 6})
        EXPECT_EQ(PanelImage[a], 0x33) << a;
}

TEST_F(Dane5Test, InfoMemoAndEditionHeaders)
{
    Open(10);
    EXPECT_EQ(form->Memo2->Lines()[6], "Adres:");
    EXPECT_EQ(form->SG_We5->Cells(7, 0), "AW");
    // The text fills bytes 8197 to 8696, exactly 500, and the zeros on either side show that
    // nothing was written outside them. It is stored on leaving the memo, hence the direct call.
    form->Memo1->SetText(QString(500, QChar('x')));
    form->Memo1Exit();
    EXPECT_EQ(DataFileRecord[8196], 0);
    EXPECT_EQ(DataFileRecord[8197], 'x');
    EXPECT_EQ(DataFileRecord[8696], 'x');
    EXPECT_EQ(DataFileRecord[8697], 0);
}

TEST_F(Dane5Test, KeyFiltersAndCellEditorStartFromTheDigits)
{
    Open(9);
    // The third input's code, shown in column 3, row 3 of the grid.
    PanelImage[pv::KodySabWe.a + 2] = 0x10;
    const auto before = PanelImage;
    Page(form->TabSheet4);
    // A code shown as "1 " opens as "10"; leaving it unchanged stores nothing.
    TStringGrid *g = form->SG_KodyWe;
    ASSERT_TRUE(g->FocusCell(3, 3));
    g->setFocus();
    g->ShowEditor();
    ASSERT_TRUE(g->EditorMode());
    EXPECT_EQ(g->InplaceEditor()->Text(), "10");
    ui::Key(g->InplaceEditor(), Qt::Key_Escape);
    EXPECT_EQ(PanelImage, before);
    // Hexadecimal keys only, upper-cased: "#" and "*" are refused, "a" becomes "A".
    form->KV_ID->setFocus();
    form->KV_ID->SetText(QString());
    ui::Type(form->KV_ID, "#*a1");
    EXPECT_EQ(form->KV_ID->Text(), "A1");
    EXPECT_EQ(PanelImage[pv::IdCentr.a + 1], 0xA1);
    // Telephone characters follow the version.
    for (int v : {9, 10}) {
        // The page has to be shown again for the field to take up the new version. Version 9 drops
        // "#", "a" and "*" from the typed text and keeps "1B".
        Kv5Version = std::uint8_t(v);
        Page(form->TabSheet4);
        form->TelS1->SetText(QString());
        TypeEdit(form->TelS1, "1#a*B");
        EXPECT_EQ(form->TelS1->Text(), v > 9 ? "1#a*B" : "1B") << v;
    }
}

// A number longer than its 16 digits, typed or pasted, is refused with the message, never cut.
TEST_F(Dane5Test, NumbersOverSixteenDigitsAreRefusedNeverCut)
{
    Open(10);
    QStringList messages;
    T10Dlg::SetAnswerer([&messages](const QString &t, T10Dlg::Kind) { messages << t; return T10Dlg::Ok; });
    Page(form->TabSheet2);
    form->EditTelDwnl->setFocus();
    ui::Type(form->EditTelDwnl, "0,W12");
    // This number is kept in PanelPhone, not in the panel image, so both are compared in the loop
    // below.
    EXPECT_EQ(PanelPhone, "0,W12");
    for (TTabSheet *p : {form->TabSheet2, form->TabSheet4})
        for (TEdit *e : {form->TelDwnlPC, form->TelS1, form->TelS2, form->EditTelDwnl}) {
            // The fields are spread over two pages; each is tested only on the page that holds it.
            if (!p->isAncestorOf(e)) continue;
            SCOPED_TRACE(e->objectName().toStdString());
            Page(p);
            e->setFocus();
            e->selectAll();
            e->insert("1234");
            // Taken after the valid "1234" has been stored, so a refused paste must leave exactly
            // this state.
            const auto image = PanelImage;
            const QString phone = PanelPhone;
            messages.clear();
            // With everything selected, the paste would replace the whole text; a refusal
            // therefore has to bring back "1234" and not leave the field empty.
            e->selectAll();
            e->insert("12345678901234567890");  // as a paste does
            EXPECT_EQ(e->Text(), "1234");
            EXPECT_TRUE(PanelImage == image);
            EXPECT_EQ(PanelPhone, phone);
            EXPECT_EQ(messages.size(), 1);
            // Typing stops at 16 characters.
            ui::Type(e, "567890123456789");
            // Four digits are there already, so twelve of the fifteen typed fit and the last three
            // are refused.
            EXPECT_EQ(e->Text(), "1234567890123456");
        }
    T10Dlg::SetAnswerer(nullptr);
}
