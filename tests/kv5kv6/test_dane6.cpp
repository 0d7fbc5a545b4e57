// KV-6 editor through its window over the KV-6 templates (types 98, 100, 102).
#include "tests/common/UnshownCells.h"
#include "tests/kv5kv6/Dane6Fixture.h"
#include "kv10/Dane10Shared.h"
#include "tests/devices/Pty.h"
#include "tests/common/Shots.h"

// Drives the KV-6 editor through its form and checks both directions: image bytes to what the
// controls show, and user edits to the bytes they store. A test opens a device type, prepares
// bytes directly in PanelImage, then calls Page() or ShowOptions() so that the controls pick them
// up. Colours are judged against the reference image, which is why tests that check highlights
// call Settle() after preparing bytes and before editing. Showing a page must not store anything;
// storing is left to edits. Tests covering several types delete the form before opening the next
// one.
TEST_F(Dane6Test, PagesInOrderMonitoringSubTabsAndLabels)
{
    ASSERT_NO_FATAL_FAILURE(Open(98));
    const char *caps[] = {"Informacje", "Opcje", "Nazwy", "Wejścia", "Strefy", "Wyjścia", "Monitoring",
                          "Powiadamianie"};
    // Fatal on purpose: the loop below indexes eight pages.
    ASSERT_EQ(form->PC1->PageCount(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(form->PC1->Pages(i)->Caption(), QString::fromUtf8(caps[i]));
    EXPECT_EQ(form->TabSheet14->Caption(), QStringLiteral("Kody  - wejścia/strefy"));
    EXPECT_EQ(form->PageControl2->ActivePage(), form->TabSheet13);
    // The labels sit on fixed lines of the memo. value() returns an empty string for a missing
    // line, so a short memo fails the comparison instead of reading out of range.
    const QStringList l = form->Memo2->toPlainText().split('\n');
    EXPECT_EQ(l.value(0), "Nazwa:");
    EXPECT_EQ(l.value(2), QStringLiteral("Właściciel:"));
    EXPECT_EQ(l.value(6), "Adres:");
    EXPECT_EQ(l.value(14), "Uwagi:");
}

// Values a page would normalise stay as read until the user changes their control.
TEST_F(Dane6Test, ShowingEveryPageAndPaintingLeavesTheImageByteIdentical)
{
    for (int type : {98, 100, 102}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Open(type));
        PanelImage[A(pv::ee_ilrng)] = 0x1C;
        PanelImage[A(pv::ee_swtch2)] &= ~0x02;
        // Choosing index 2 of RG_56 sets this bit in both bytes. Here just the second byte has it,
        // a state that a page could easily rewrite while setting the radio group.
        PanelImage[A(pv::ee_swtch3)] |= 0x02;
        // The field holds two decimal digits, one per nibble, so the low nibble A is no valid
        // digit.
        PanelImage[A(pv::tawl_min)] = 0x4A;
        PanelImage[A(pv::kor_RTC)] = 0x1F;
        PanelImage[A(pv::fun_aux)] = 0x8F;
        // Typing in this counter is limited to 7, so 12 is a value that can be read but not
        // entered.
        PanelImage[A(pv::licz_ll1)] = 12;
        // One digit per byte with 10 as a blank. The blanks lie between the digits, while an edit
        // stores them at the end, so writing the shown "123" back would change these bytes.
        const std::uint8_t serw[6] = {1, 10, 2, 10, 3, 10};
        std::memcpy(&PanelImage[A(pv::haslo_serw)], serw, 6);
        PanelImage[A(pv::tel_dwnl, 7)] = 0x5A;  // nibbles past the end of the number
        PanelImage[A(pv::lista_lwy1)] = 0x05;
        PanelImage[A(pv::typ_wy1)] = 0x04;  // zones only, yet inputs in the list
        const TPanelImage before = PanelImage;
        for (int i = 0; i < form->PC1->PageCount(); ++i) {
            Page(form->PC1->Pages(i));
            form->grab();
        }
        EXPECT_TRUE(PanelImage == before);
        delete form;
        // Cleared so that the member does not dangle after the last pass.
        form = nullptr;
    }
}

// The device type decides which option controls are enabled and the range of the rings count. Both
// halves start from a stored byte outside that range and check that showing it leaves the byte
// alone.
TEST_F(Dane6Test, OptionsGatesByDeviceType)
{
    ASSERT_NO_FATAL_FAILURE(Open(98));
    PanelImage[A(pv::ee_ilrng)] = 0x1C;
    Page(form->TabSheetOpc);
    EXPECT_FALSE(form->CB_4_4->Enabled());
    EXPECT_EQ(form->SE_dz->MaxValue(), 7);
    // 0x1C is binary 11100; its low three bits give 4, which fits the limit of 7.
    EXPECT_EQ(form->SE_dz->Value(), 4);
    EXPECT_EQ(PanelImage[A(pv::ee_ilrng)], 0x1C);
    form->SE_dz->SetValue(5);
    // An edit replaces the whole byte, so the upper bits of 0x1C go as well.
    EXPECT_EQ(PanelImage[A(pv::ee_ilrng)], 0x05);
    delete form;

    ASSERT_NO_FATAL_FAILURE(Open(100));
    PanelImage[A(pv::ee_ilrng)] = 0;
    Page(form->TabSheetOpc);
    EXPECT_TRUE(form->CB_4_4->Enabled());
    EXPECT_EQ(form->SE_dz->MinValue(), 1);
    EXPECT_EQ(form->SE_dz->MaxValue(), 15);
    // A stored 0 is below the minimum and shows as 1, yet the byte stays 0 until the user changes
    // it.
    EXPECT_EQ(form->SE_dz->Value(), 1);
    EXPECT_EQ(PanelImage[A(pv::ee_ilrng)], 0);
}

// The rings count takes the range and the width of the type: from type 100 two digits, 1 to 15.
TEST_F(Dane6Test, RingsCountShowsAndTakesEveryValueOfTheType)
{
    struct Case {
        int type;
        QString shown;  // of a stored 0x1C
        std::uint8_t afterUps, afterTyping15;
    };
    // Typing 15 on type 98 stores 1, because its field has room for one digit and the 5 is
    // refused.
    const Case cases[] = {{98, "4", 0x07, 0x01}, {100, "12", 0x0C, 0x0F}, {102, "12", 0x0C, 0x0F}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_NO_FATAL_FAILURE(Open(c.type));
        const int a = A(pv::ee_ilrng);
        PanelImage[a] = 0x1C;
        Page(form->TabSheetOpc);
        EXPECT_EQ(form->SE_dz->Text(), c.shown);
        EXPECT_EQ(PanelImage[a], 0x1C);
        PanelImage[a] = 0x01;
        Page(form->TabSheetOpc);
        // Eleven steps up from 1 reach 12, or stop at 7 on type 98.
        for (int i = 0; i < 11; ++i) ui::Key(form->SE_dz, Qt::Key_Up);
        EXPECT_EQ(PanelImage[a], c.afterUps);
        form->SE_dz->selectAll();
        ui::Type(form->SE_dz, "15");
        EXPECT_EQ(PanelImage[a], c.afterTyping15);
        Page(form->TabSheetOpc);
        EXPECT_EQ(form->SE_dz->Value(), c.afterTyping15);
        delete form;
        form = nullptr;
    }
}

// Edits each kind of control on the options page and checks the exact bits or bytes stored: single
// flags, sign and digits, limited counters, times and half-byte timer functions.
TEST_F(Dane6Test, OptionsControlsStoreTheirEncodings)
{
    ASSERT_NO_FATAL_FAILURE(Open(102));
    Settle();
    Page(form->TabSheetOpc);
    // Option box by Tag: ee_swtch1 bit 7, highlighted against the reference.
    const int s1 = A(pv::ee_swtch1);
    // The template's own bit is read and inverted, so the test does not depend on its value.
    // Setting it back must also remove the highlight.
    const bool was = PanelImage[s1] & 0x80;
    form->CheckBox(3)->SetChecked(!was);
    EXPECT_EQ(bool(PanelImage[s1] & 0x80), !was);
    EXPECT_EQ(form->CheckBox(3)->Color(), clChanged);
    form->CheckBox(3)->SetChecked(was);
    EXPECT_EQ(form->CheckBox(3)->Color(), clBtnFace);
    // A Tag with selector 8 or 9 does nothing.
    const TPanelImage img = PanelImage;
    // A loose box that carries nothing but a Tag, passed straight to the handler. 84 means
    // selector 8, bit 4.
    TCheckBox probe;
    probe.Tag = 84;
    form->CheckBox2Click(&probe);
    probe.Tag = 93;
    form->CheckBox2Click(&probe);
    EXPECT_TRUE(PanelImage == img);

    form->RG_56->SetItemIndex(2);
    EXPECT_TRUE(PanelImage[A(pv::ee_swtch2)] & 0x02);
    EXPECT_TRUE(PanelImage[A(pv::ee_swtch3)] & 0x02);
    form->RG_56->SetItemIndex(0);
    EXPECT_FALSE(PanelImage[A(pv::ee_swtch3)] & 0x02);
    form->RG_TP->SetItemIndex(1);
    EXPECT_TRUE(PanelImage[A(pv::ee_swtch2)] & 0x40);
    form->RG_PRatio->SetItemIndex(1);
    EXPECT_TRUE(PanelImage[A(pv::ee_swtch4)] & 0x20);

    // Bit 7 is the sign and the rest are decimal digits, so -5 is 0x80 with 0x05. Edit1 shows the
    // same byte in hex.
    form->SpinEdit_kor->SetValue(-5);
    EXPECT_EQ(PanelImage[A(pv::kor_RTC)], 0x85);
    EXPECT_EQ(form->Edit1->Text(), "85");
    EXPECT_EQ(form->SpinEdit_kor->Color(), clChanged);
    // Stored as decimal digits, so 42 becomes 0x42 and not 0x2A.
    form->SE_tdel->SetValue(42);
    EXPECT_EQ(PanelImage[A(pv::tawl_min)], 0x42);

    // Times, counters, timers.
    TypeInto(form->SG_T, 1, 1, "45");
    EXPECT_EQ(PanelImage[A(pv::ee_gt_wy)], 0x45);
    // Limited to 7. Column 2 is the second counter, hence offset 1.
    TypeInto(form->SG_L, 2, 1, "9");
    EXPECT_EQ(PanelImage[A(pv::licz_ll1, 1)], 7);
    // This counter uses the full byte, so 300 is limited to 255.
    TypeInto(form->SG_L, 3, 2, "300");
    EXPECT_EQ(PanelImage[A(pv::twd_lc1, 2)], 255);
    // Hours and minutes take two neighbouring bytes with a decimal digit in each nibble.
    TypeInto(form->SG_TMR, 1, 2, "0730");
    EXPECT_EQ(PanelImage[A(pv::timer_1)], 0x07);
    EXPECT_EQ(PanelImage[A(pv::timer_1, 1)], 0x30);
    // One byte serves two rows: row 3 is the high nibble and row 4 the low one. B is taken as 11,
    // while C ends with the low nibble at 0.
    const int tf = A(pv::tim_fun, 1);
    TypeInto(form->SG_TMR, 3, 3, "B");
    EXPECT_EQ(PanelImage[tf] >> 4, 11);
    TypeInto(form->SG_TMR, 3, 4, "C");
    EXPECT_EQ(PanelImage[tf] & 15, 0);
    // Function 7 has no name to show, so the cell gives the number with dashes.
    PanelImage[tf] = 0x70;
    form->ShowOptions();
    EXPECT_EQ(form->SG_TMR->Cells(3, 3), "7: ------");
}

// The reverse direction: bytes placed in the image before the page is shown, including some that
// the controls cannot represent exactly.
TEST_F(Dane6Test, OptionsShownValues)
{
    ASSERT_NO_FATAL_FAILURE(Open(100));
    PanelImage[A(pv::kor_RTC)] = 0x1F;
    PanelImage[A(pv::licz_ll1)] = 12;
    PanelImage[A(pv::ee_gt_we)] = 0x30;
    PanelImage[A(pv::ac_trdel)] = 0x05;
    const std::uint8_t serw[6] = {1, 10, 2, 10, 3, 10};
    std::memcpy(&PanelImage[A(pv::haslo_serw)], serw, 6);
    Page(form->TabSheetOpc);
    EXPECT_EQ(form->SpinEdit_kor->Value(), 19);
    // Edit1 shows the raw byte in hex, so 1F stays visible even though the spin box has to settle
    // on 19.
    EXPECT_EQ(form->Edit1->Text(), "1F");
    EXPECT_EQ(form->SG_L->Cells(1, 1), "12");  // the whole byte, as painted
    EXPECT_EQ(form->SG_T->Cells(1, 0), QStringLiteral("30 sek."));
    // Same digit encoding as the row with 30 seconds, but this row counts in minutes.
    EXPECT_EQ(form->SG_T->Cells(1, 3), QStringLiteral("05 min."));
    // The blanks between the digits are left out.
    EXPECT_EQ(form->Edit4->Text(), "123");
    PanelImage[A(pv::kor_RTC)] = 0x0A;
    // The byte was changed while the page was already showing, so the controls are reloaded by
    // hand.
    form->ShowOptions();
    EXPECT_EQ(form->SpinEdit_kor->Value(), 0);
}

// The central's password and the service password differ in encoding and in who may see them. The
// test stores both with the right, then checks that a user without it can neither change nor
// reveal them.
TEST_F(Dane6Test, PasswordsOnlyWithTheRightAndOnlyOnAnEdit)
{
    ASSERT_NO_FATAL_FAILURE(Open(102));
    Page(form->TabSheetOpc);
    const int hc = A(pv::has_cent), hs = A(pv::haslo_serw);
    // Five characters are incomplete, and nothing is stored until all six are there.
    form->Edit2->SetText("12345");
    EXPECT_EQ(PanelImage[hc], PanelImageRef[hc]);
    form->Edit2->SetText("12AB3C");
    // Two characters share a byte with the first in the low nibble: "12" gives 0x21 and "AB" gives
    // 0xBA.
    EXPECT_EQ(PanelImage[hc], 0x21);
    EXPECT_EQ(PanelImage[hc + 1], 0xBA);
    EXPECT_EQ(PanelImage[hc + 2], 0xC3);
    form->Edit4->SetText("987");
    // The service password keeps one digit per byte, and a short one is filled up with 10.
    const std::uint8_t want[6] = {9, 8, 7, 10, 10, 10};
    EXPECT_EQ(std::memcmp(&PanelImage[hs], want, 6), 0);

    ProgUsers[2].Rights = 0;
    CurrentUser = 2;
    // The page is shown again so that the fields take on the rights of the new user.
    Page(form->TabSheetOpc);
    for (TEdit *e : {form->Edit2, form->Edit3, form->Edit4}) EXPECT_FALSE(e->Enabled());
    // SetText works on a disabled field too, so greying it out is not enough: the change must also
    // be refused when it would be stored.
    form->Edit4->SetText("111111");
    EXPECT_EQ(std::memcmp(&PanelImage[hs], want, 6), 0);
    // Reveal: the password with the right only, the service password to user 1 only.
    form->SpeedButton1->OnMouseDown(form->SpeedButton1, mbLeft, {}, 0, 0);
    EXPECT_EQ(form->Edit2->PasswordChar(), QChar('*'));
    // Full rights do not open the service password; the check is on user number 1.
    ProgUsers[2].Rights = 0xFFFF;
    form->SpeedButton3->OnMouseDown(form->SpeedButton3, mbLeft, {}, 0, 0);
    EXPECT_EQ(form->Edit4->PasswordChar(), QChar('*'));
    CurrentUser = 1;
    form->SpeedButton3->OnMouseDown(form->SpeedButton3, mbLeft, {}, 0, 0);
    // A null character means plain text. Releasing the button must bring the asterisks back.
    EXPECT_EQ(form->Edit4->PasswordChar(), QChar());
    form->SpeedButton3->OnMouseUp(form->SpeedButton3, mbLeft, {}, 0, 0);
    EXPECT_EQ(form->Edit4->PasswordChar(), QChar('*'));
}

// Checks which characters a telephone number may hold by type, and its limit of 16 stored digits.
// A number that is too long must leave the image, the old text and PanelPhone as they were and
// raise one message.
TEST_F(Dane6Test, TelephoneCharactersFormAndLength)
{
    for (int type : {98, 102}) {
        SCOPED_TRACE(type);
        ASSERT_NO_FATAL_FAILURE(Open(type));
        Page(form->TabSheetOpc);
        form->TelDwnlPC->SetText(QString());
        form->TelDwnlPC->setFocus();
        ui::Type(form->TelDwnlPC, "12*3");
        const int a = A(pv::tel_dwnl);
        const TBytesIn in(PanelImage.data(), PanelImage.size());
        // Type 98 drops the asterisk while typing; type 102 keeps it.
        EXPECT_EQ(ReadPhoneNumber(in, a), type == 102 ? QStringLiteral("12*3") : QStringLiteral("123"));
        EXPECT_EQ(form->TelDwnlPC->Color(), clChanged);
        delete form;
        form = nullptr;
    }
    ASSERT_NO_FATAL_FAILURE(Open(102));
    Page(form->TabSheetOpc);
    form->TelDwnlPC->SetText("12345678");
    const TPanelImage img = PanelImage;
    // An asterisk takes two digits in the image: 9 + 4 x 2 = 17, one too many, although the text
    // has just 13 characters.
    form->TelDwnlPC->SetText("123456789****");  // 17 digits
    EXPECT_TRUE(PanelImage == img);
    EXPECT_EQ(form->TelDwnlPC->Text(), "12345678");
    EXPECT_EQ(g_messages.size(), 1);
    // A pasted number is refused as a whole, never cut; typing stops at 16 characters.
    for (TEdit *e : {form->TelDwnlPC, form->EditTelDwnl}) {
        SCOPED_TRACE(e->objectName().toStdString());
        e->setFocus();
        e->selectAll();
        // insert() puts the text in at one go, like a paste, unlike ui::Type further down.
        e->insert("1234");
        const QString phone = PanelPhone;
        const TPanelImage before = PanelImage;
        // Cleared so that the message counted below belongs to this paste alone.
        g_messages.clear();
        e->selectAll();
        e->insert("12345678901234567890");
        EXPECT_EQ(e->Text(), "1234");
        EXPECT_TRUE(PanelImage == before);
        EXPECT_EQ(PanelPhone, phone);
        EXPECT_EQ(g_messages.size(), 1);
        // Four characters are already there, so twelve of these fifteen fit and the final 789 is
        // refused.
        ui::Type(e, "567890123456789");
        EXPECT_EQ(e->Text(), "1234567890123456");
    }
}

// Follows the inputs page from bytes to cells and back. It also covers the zone bits, which the
// zones page shows from the same byte, and fun_aux, whose two nibbles belong to two radio groups.
TEST_F(Dane6Test, InputsImageToCellsAndEditsToBytes)
{
    ASSERT_NO_FATAL_FAILURE(Open(100));
    const int sens = A(pv::czulosc_we);
    PanelImage[sens] = 0;
    PanelImage[A(pv::typ_wejscia, 1)] = 0x12;
    PanelImage[A(pv::czas_na_we)] = 0x30;
    PanelImage[A(pv::fun_aux)] = 0x8F;
    Settle();
    Page(form->TabSheetWe);
    // A stored 0 shows as 16 ms, the same as 1.
    EXPECT_EQ(form->SG_we->Cells(3, 1), QStringLiteral("16 ms."));
    EXPECT_EQ(form->SG_we->Cells(6, 1), QStringLiteral("30 sek."));
    EXPECT_TRUE(form->SG_we->Cells(5, 2).startsWith("12"));
    // The low nibble F selects index 3, while the high nibble 8 falls back to index 0. The byte
    // itself must stay 0x8F.
    EXPECT_EQ(form->RG_CTLz->ItemIndex(), 3);
    EXPECT_EQ(form->RG_CTLf->ItemIndex(), 0);
    EXPECT_EQ(PanelImage[A(pv::fun_aux)], 0x8F);

    // Sensitivity is in units of 16 ms: 5 ms is raised to 1, 24 ms rounds to 2 and 4095 ms is
    // capped at 255. Input type 25 is limited to 19, the last of the twenty, and stored as digits;
    // 0x19 is therefore nineteen here, not a plain 25.
    const struct {
        int col;
        const char *typed;
        int byte;
    } cases[] = {{3, "5", 1}, {3, "4095", 255}, {3, "24", 2}, {4, "9", 5}, {5, "25", 0x19}, {6, "45", 0x45}};
    // In the order of columns 3 to 6, so c.col - 3 finds the variable. Row 4 is input 4, at offset
    // 3.
    static Dl_Dt *const vars[] = {&pv::czulosc_we, &pv::typ_czujnik, &pv::typ_wejscia, &pv::czas_na_we};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        TypeInto(form->SG_we, c.col, 4, QString::fromLatin1(c.typed));
        EXPECT_EQ(PanelImage[A(*vars[c.col - 3], 3)], c.byte);
    }
    EXPECT_EQ(CellFill(form->SG_we, 5, 4), clChanged);
    EXPECT_EQ(CellFill(form->SG_we, 5, 3), clWindow);

    // Option bits, zone B bit shared with the zones page.
    const int opt = A(pv::opcje_we, 2);
    const std::uint8_t o = PanelImage[opt];
    Space(form->SG_we, 7, 3);
    EXPECT_EQ(PanelImage[opt], o ^ 0x80);
    Space(form->SG_we, 7, 3);
    EXPECT_EQ(PanelImage[opt], o);
    EXPECT_EQ(CellFill(form->SG_we, 7, 3), clWindow);
    // One byte per zone with one bit per input, so input 3 is 0x04. The zones grid is turned
    // round: there the input is the column.
    const int zb = A(pv::we_strefy1);
    const std::uint8_t z = PanelImage[zb];
    Space(form->SG_we, 2, 3);
    EXPECT_EQ(PanelImage[zb], z ^ 0x04);
    Page(form->TabSheetStr);
    EXPECT_EQ(form->SG_Str->Cells(3, 4).isEmpty(), !(PanelImage[zb] & 0x04));

    Page(form->TabSheetWe);
    form->RG_CTLf->SetItemIndex(5);
    // Just the high nibble changes; the F of the other group stays until that group is set as
    // well.
    EXPECT_EQ(PanelImage[A(pv::fun_aux)], 0x5F);
    form->RG_CTLz->SetItemIndex(1);
    EXPECT_EQ(PanelImage[A(pv::fun_aux)], 0x51);
    EXPECT_EQ(form->RG_CTLz->Color(), clChanged);
}

// Opens the pick list for the input type by both key combinations. Escape must leave the image
// alone and Return must store the choice.
TEST_F(Dane6Test, InputsPickListAndHints)
{
    ASSERT_NO_FATAL_FAILURE(Open(102));
    PanelImage[A(pv::typ_wejscia, 1)] = 0x12;
    Page(form->TabSheetWe);
    const TPanelImage img = PanelImage;
    ASSERT_TRUE(form->SG_we->FocusCell(5, 2));
    ui::Key(form->SG_we, Qt::Key_Menu);
    ASSERT_TRUE(form->ChListBox->isVisible());
    EXPECT_EQ(form->ChListBox->Items().Count(), 20);
    // 0x12 is read as decimal digits, so it selects item 12 and not 18.
    EXPECT_EQ(form->ChListBox->ItemIndex(), 12);
    ui::Key(form->ChListBox, Qt::Key_Escape, QStringLiteral("\x1b"));
    EXPECT_FALSE(form->ChListBox->isVisible());
    EXPECT_TRUE(PanelImage == img);
    ui::Key(form->SG_we, Qt::Key_Down, QString(), Qt::AltModifier);
    ASSERT_TRUE(form->ChListBox->isVisible());
    form->ChListBox->SetItemIndex(7);
    ui::Key(form->ChListBox, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(PanelImage[A(pv::typ_wejscia, 1)], 0x07);
    EXPECT_TRUE(form->SG_we->Cells(5, 2).startsWith("7"));
    // One line for each of the twenty types in the list.
    EXPECT_EQ(form->InputColumnHint(5).split('\n').size(), 20);
    EXPECT_EQ(form->InputColumnHint(8), QStringLiteral("Sygnalizuje GONG w manipulatorze \n(CHIME)"));
    EXPECT_TRUE(form->InputColumnHint(3).isEmpty());
}

// Toggles cells of the zones grid, where the column is the input and the row selects the variable,
// then checks the option boxes below it.
TEST_F(Dane6Test, ZonesRowsAndBoxes)
{
    ASSERT_NO_FATAL_FAILURE(Open(98));
    Settle();
    Page(form->TabSheetStr);
    const int b = A(pv::we_blkc_s1);
    const std::uint8_t v = PanelImage[b];
    Space(form->SG_Str, 8, 5);
    // Column 8 is input 8, bit 7.
    EXPECT_EQ(PanelImage[b], v ^ 0x80);
    EXPECT_EQ(CellFill(form->SG_Str, 8, 5), clChanged);
    Space(form->SG_Str, 8, 5);
    EXPECT_EQ(CellFill(form->SG_Str, 8, 5), clWindow);
    const int m = A(pv::we_strefy0);
    const std::uint8_t mv = PanelImage[m];
    Space(form->SG_Str, 3, 1);
    EXPECT_EQ(PanelImage[m], mv ^ 0x04);
    Page(form->TabSheetWe);
    // The inputs page must show the same bit, with row and column exchanged.
    EXPECT_EQ(form->SG_we->Cells(1, 3).isEmpty(), !(PanelImage[m] & 0x04));

    Page(form->TabSheetStr);
    // isHidden() tells whether the box itself was hidden, whatever the state of its parents.
    EXPECT_TRUE(form->CheckBox(17)->isHidden());
    EXPECT_EQ(form->CheckBox(14)->Caption(), QStringLiteral("Bez szybkiego uzbr. strefy A"));
    const int sm = A(pv::sygn_man);
    const std::uint8_t s = PanelImage[sm];
    form->CheckBox(29)->SetChecked(!(s & 0x80));
    EXPECT_EQ(PanelImage[sm], s ^ 0x80);
    EXPECT_EQ(form->CheckBox(29)->Color(), clChanged);
}

// An output is triggered by inputs or by zones, and its type decides which of these are allowed.
// The test checks that selecting a row just displays the stored state, while a type or trigger set
// by the user also clears the input list that no longer applies.
TEST_F(Dane6Test, OutputsTypesTriggerScopeAndMatrix)
{
    ASSERT_NO_FATAL_FAILURE(Open(102));
    const int t1 = A(pv::typ_wy1), l1 = A(pv::lista_lwy1), o1 = A(pv::opcje_wy1), c1 = A(pv::czas_wy1);
    PanelImage[t1] = 0x12;
    PanelImage[t1 + 1] = 0x01;
    PanelImage[l1 + 1] = 0x05;  // inputs 1 and 3
    // The low nibble holds the zone bits; the option bits above it are kept.
    PanelImage[o1 + 1] = std::uint8_t((PanelImage[o1 + 1] & 0xF0) | 0x01);  // and zone A
    PanelImage[c1] = 0x30;
    // This bit makes the stored time count in minutes.
    PanelImage[o1] |= 0x20;
    Settle();
    Page(form->TabSheetWy);
    EXPECT_EQ(form->SG_wy->Cells(2, 1), QStringLiteral("30 min."));
    EXPECT_TRUE(form->SG_wy->Cells(7, 2).startsWith(QStringLiteral("Wejścia:")));
    ASSERT_TRUE(form->SG_wy->FocusCell(1, 2));
    EXPECT_EQ(PanelImage[l1 + 1], 0x05);  // selecting stores nothing
    // Inputs and zones are both stored for this output; the inputs decide which button is checked.
    EXPECT_TRUE(form->RadioButton3->Checked());
    // Type set by the user: zones only, the list goes.
    TypeInto(form->SG_wy, 1, 2, "4");
    EXPECT_EQ(PanelImage[l1 + 1], 0);
    EXPECT_TRUE(form->RadioButton2->Checked());
    EXPECT_FALSE(form->RadioButton3->Enabled());
    EXPECT_TRUE(form->SG_wy->Cells(7, 2).startsWith(QStringLiteral("Strefy:")));
    TypeInto(form->SG_wy, 1, 3, "45");
    // 45 is beyond the known types and is stored as 0. For that type RadioButton1 is checked but
    // cannot be chosen.
    EXPECT_EQ(PanelImage[t1 + 2], 0);
    EXPECT_FALSE(form->RadioButton1->Enabled());
    EXPECT_TRUE(form->RadioButton1->Checked());
    // Minutes off: the unit follows at once.
    Space(form->SG_wy, 5, 1);
    EXPECT_FALSE(PanelImage[o1] & 0x20);
    EXPECT_EQ(form->SG_wy->Cells(2, 1), QStringLiteral("30 sek."));
    // Matrix with "Wejścia": cell 6 is input 6.
    TypeInto(form->SG_wy, 1, 4, "1");
    form->activateWindow();
    // Focus is what marks the click as the user's; without it the change counts as made by code.
    form->RadioButton3->setFocus();
    form->RadioButton3->SetChecked(true);
    Space(form->SG_wzw, 1, 1);
    // The matrix has four cells to a row, so column 1 of row 1 is input 6, bit 5.
    EXPECT_EQ(PanelImage[l1 + 3], 0x20);
    EXPECT_EQ(form->SG_wy->Cells(7, 4).trimmed(), QStringLiteral("Wejścia:6"));
    // Checked by code only: nothing cleared; by the user: the list goes.
    form->RadioButton1->SetChecked(true);
    EXPECT_EQ(PanelImage[l1 + 3], 0x20);
    form->RadioButton1->setFocus();
    form->RadioButton1Click(form->RadioButton1);
    EXPECT_EQ(PanelImage[l1 + 3], 0);
    // Type mask: the table of the KV-10 editor, one above the 42 types.
    for (int t = 0; t <= 42; ++t) EXPECT_EQ(TFormKV6::OutputTypeMask(t), TFormDn::OutputTypeMask(t));
    EXPECT_EQ(TFormKV6::OutputTypeMask(12), 0x6B);
    EXPECT_EQ(TFormKV6::OutputTypeMask(20), 0x1F);
    EXPECT_EQ(TFormKV6::OutputTypeMask(42), 0xFF);
}

TEST_F(Dane6Test, Screenshots)
{
    for (int type : {98, 102}) {
        ASSERT_NO_FATAL_FAILURE(Open(type));
        for (int i = 0; i < form->PC1->PageCount(); ++i) {
            Page(form->PC1->Pages(i));
            // Type and page number give each shot a name of its own.
            KeepShot(form, QStringLiteral("kv6_%1_%2.png").arg(type).arg(i));
        }
        delete form;
        form = nullptr;
    }
}

TEST_F(Dane6Test, AbsentVariableIsNeitherShownNorWritten)
{
    ASSERT_NO_FATAL_FAILURE(Open(100));
    // Set after Open() and before any page is shown, so that the pages meet variables without an
    // address.
    pv::fun_aux.a = NoVarAddress;
    pv::ee_ilrng.a = NoVarAddress;
    pv::typ_wejscia.a = NoVarAddress;
    pv::v_OpcjeSystem5.a = NoVarAddress;
    const TPanelImage img = PanelImage;
    Page(form->TabSheetOpc);
    EXPECT_FALSE(form->SE_dz->Enabled());
    EXPECT_FALSE(form->CheckBox(32)->Enabled());
    EXPECT_FALSE(form->CheckBox(32)->Checked());
    Page(form->TabSheetWe);
    EXPECT_FALSE(form->RG_CTLz->Enabled());
    EXPECT_EQ(form->RG_CTLz->ItemIndex(), -1);
    EXPECT_TRUE(form->SG_we->Cells(5, 1).isEmpty());
    // The typed type and the radio index set below have no address to go to, so the image must
    // come out unchanged.
    TypeInto(form->SG_we, 5, 1, "7");
    form->RG_CTLz->SetItemIndex(2);
    ASSERT_TRUE(form->SG_we->FocusCell(5, 1));
    ui::Key(form->SG_we, Qt::Key_Menu);
    EXPECT_FALSE(form->ChListBox->isVisible());
    EXPECT_TRUE(PanelImage == img);
}

// The shared grid rules: space and double-click on the current cell only, hints by cell.
TEST_F(Dane6Test, GridRulesCheckCellsDoubleClickAndHints)
{
    ASSERT_NO_FATAL_FAILURE(Open(98));
    Page(form->TabSheetStr);
    TStringGrid *g = form->SG_Str;
    const int a = A(pv::we_blks_s0);
    const std::uint8_t v = PanelImage[a];
    ASSERT_TRUE(g->FocusCell(2, 3));
    const TRect cur = g->CellRect(2, 3), other = g->CellRect(5, 3);
    // A press on another cell that does not make it current, then a double-click: nothing.
    form->GridMousePos = QPoint(other.Left + 3, other.Top + 3);
    g->OnDblClick(g);
    EXPECT_EQ(PanelImage[a], v);
    form->GridMousePos = QPoint(cur.Left + 3, cur.Top + 3);
    g->OnDblClick(g);
    // Column 2 is input 2, bit 1.
    EXPECT_EQ(PanelImage[a], v ^ 0x02);
    EXPECT_EQ(g->Cells(2, 3).isEmpty(), !(PanelImage[a] & 0x02));

    Page(form->TabSheetWy);
    TStringGrid *wy = form->SG_wy;
    // Columns 3 and 6 have a hint of their own; columns 1 and 7 must give an empty one.
    const struct {
        int col;
        const char *hint;
    } hints[] = {{3, "Pol."}, {6, "Pulsujące"}, {1, ""}, {7, ""}};
    for (const auto &h : hints) {
        const TRect r = wy->CellRect(h.col, 1);
        wy->OnMouseMove(wy, {}, r.Left + 3, r.Top + 3);
        EXPECT_EQ(wy->Hint(), QString::fromUtf8(h.hint)) << h.col;
    }
    // The trigger matrix: input names with "Wejścia", zone names in row 0 with "Strefy".
    form->RadioButton3->SetChecked(true);
    TStringGrid *m = form->SG_wzw;
    const TRect c6 = m->CellRect(1, 1);
    m->OnMouseMove(m, {}, c6.Left + 3, c6.Top + 3);
    // The names come from the LCD image and not from PanelImage.
    const TBytesIn lcd(LcdImages[0].data(), LcdImages[0].size());
    // Cell (1, 1) is number 6, and the names are counted from 1 as well.
    EXPECT_EQ(m->Hint(), ReadLcdName16(lcd, LcdInputNamesAddr, 6));
    form->RadioButton2->SetChecked(true);
    const TRect c2 = m->CellRect(1, 0);
    m->OnMouseMove(m, {}, c2.Left + 3, c2.Top + 3);
    // With zones selected the same grid counts zones, so cell (1, 0) is zone 2.
    EXPECT_EQ(m->Hint(), ReadLcdName16(lcd, LcdPartitionNamesAddr, 2));
}

// The number and code fields take only their characters: letters beyond Latin-1 (Polish ones)
// are refused like any other letter, not let through as "not printable".
TEST_F(Dane6Test, NumberFieldsRefusePolishLetters)
{
    ASSERT_NO_FATAL_FAILURE(Open(100));
    Page(form->TabSheetOpc);
    for (TEdit *e : {form->EditTelDwnl, form->TelDwnlPC, form->Edit4}) {
        SCOPED_TRACE(e->objectName().toStdString());
        e->SetText(QString());
        e->setFocus();
        // The digits around the two letters show that typing goes on after a refusal.
        ui::Type(e, QStringLiteral("1ąż2"));
        EXPECT_EQ(e->Text(), "12");
    }
}

// Cells holding bytes their editor's mask cannot show stay as read unless the user types.
TEST_F(Dane6Test, CellsTheirMaskCannotShowStayAsReadUnlessTheUserTypes)
{
    ASSERT_NO_FATAL_FAILURE(Open(100));
    Page(form->TabSheetOpc);
    form->activateWindow();
    // Window activation arrives later as an event, and the cell editors depend on keyboard focus,
    // so the test waits for it before going on.
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form; }));
    ui::CheckCellsTheirMaskCannotShow(form);
}
