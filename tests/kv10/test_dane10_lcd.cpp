// The LCD keypads page and the input-display dialog: image bytes shown, edits stored.
#include <functional>
#include <QTabBar>
#include <QTimer>
#include "core/Encodings.h"
#include "kv10/UnitDane10Lcd.h"
#include "kv10/UnitLcdWe.h"
#include "platform/Codepages.h"
#include "tests/kv10/Dane10Fixture.h"
#include "tests/common/Shots.h"

namespace {
// Drives the LCD keypads page and the input-display dialog through their controls and compares the
// result with the bytes of LcdImages, where keypad n is element n - 1. SetUp opens the form on
// panel type 4 and brings up the page. A test then puts bytes into an image, calls Show to have
// the controls filled from it, edits, and reads the image directly or through Slot. The dialog
// tests share FormLcdWe, made when it does not exist yet, and set its Tag and ShowByPanelDisplay
// before show().
class LcdPageTest : public Dane10Test {
public:
    void SetUp() override
    {
        Open(4);
        lcd = form->Lcd;
        ASSERT_NE(lcd, nullptr);
        Page(form->TabSheetLCD);
    }
    // Tab indexes start at 0, hence keypad - 1. The change handler is called outright because a
    // tab bar sends no change signal when its index stays the same; without the call, a test that
    // alters bytes of the keypad already shown could go on reading old controls.
    void Show(int keypad, TTabSheet *sub)
    {
        lcd->TCNrLcd->setCurrentIndex(keypad - 1);
        lcd->PageControl1->SetActivePage(sub);
        lcd->PageControl1Change();
        QApplication::processEvents();
    }
    QByteArray Slot(int keypad, int addr) const
    {
        return QByteArray(reinterpret_cast<const char *>(LcdImages[keypad - 1].data() + addr), 16);
    }
    TDane10Lcd *lcd = nullptr;
};
}  // namespace

TEST_F(LcdPageTest, OptionBytesSelectItemsAndViewingWritesNothing)
{
    struct Case { std::uint8_t b215, b216, b217; int rg1, rg2, rg3, rg4, rg5; };
    // RG1 shows bits 1-0 of byte 216, RG2 bits 2-0 of byte 215 and RG3 bit 3 of 215; 0x0E is
    // binary 1110, so RG2 is 6 and RG3 is 1. RG4 shows bits 1-0 of byte 217, with the value 3
    // falling back to item 0. RG5 depends on bits 3-2 of 217 first and on bits 5-4 after that:
    // 0x24 has 01 and 10, which gives item 4.
    const Case cases[] = {
        {0x00, 0x00, 0x00, 0, 0, 0, 0, 0},
        {0x0E, 0x03, 0x03, 3, 6, 1, 0, 0},  // key backlight 3 shows "Brak"
        {0x01, 0x02, 0x0A, 2, 1, 0, 2, 1},  // bits 3-2 = 10, bit 5 clear
        {0x02, 0x01, 0x29, 1, 2, 0, 1, 2},  // 10 with bit 5 set
        {0x00, 0x00, 0x05, 0, 0, 0, 1, 3},  // 01, bits 5-4 = 00
        {0x00, 0x00, 0x16, 0, 0, 0, 2, 1},  // 01 with bits 5-4 = 01
        {0x00, 0x00, 0x24, 0, 0, 0, 0, 4},
        {0x00, 0x00, 0x34, 0, 0, 0, 0, 5},
        {0x00, 0x00, 0x0C, 0, 0, 0, 0, 0},  // bits 3-2 = 11
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.b217));
        TLcdKeypadImage &img = LcdImages[1];
        img[215] = c.b215;
        img[216] = c.b216;
        img[217] = c.b217;
        // The copy is taken after the bytes are set and before the page is filled, so a control
        // whose change handler stores something while being loaded shows up as a difference.
        const TLcdKeypadImage before = img;
        Show(2, lcd->TabSheet6);
        EXPECT_EQ(lcd->RG1->ItemIndex(), c.rg1);
        EXPECT_EQ(lcd->RG2->ItemIndex(), c.rg2);
        EXPECT_EQ(lcd->RG3->ItemIndex(), c.rg3);
        EXPECT_EQ(lcd->RG4->ItemIndex(), c.rg4);
        EXPECT_EQ(lcd->RG5->ItemIndex(), c.rg5);
        EXPECT_EQ(lcd->BitBtn5->isEnabled(), c.rg1 >= 2);
        EXPECT_TRUE(std::equal(before.data(), before.data() + 2048, img.data()));
    }
}

TEST_F(LcdPageTest, ClicksStoreTheirBitsInTheChosenKeypad)
{
    Show(3, lcd->TabSheet6);
    TLcdKeypadImage &img = LcdImages[2];
    // Storing is not the reverse of reading: 0x14 in these bits shows as item 1 but item 1 is
    // stored as 0x08, and 0x0C shows as item 0, which is stored as 0x00. Filling the page must
    // therefore not write back.
    const std::uint8_t written[6] = {0x00, 0x08, 0x28, 0x04, 0x24, 0x34};
    for (int item = 0; item < 6; ++item) {
        // 0xC3 sets the four bits that belong to other controls and clears bits 5-2. Item 2 must
        // give 0xC3 | 0x28 = 0xEB; a handler that stored the whole byte would lose the outer bits.
        img[217] = 0xC3;
        // Going through -1 makes the next call a real change also when the item is the one already
        // selected, as item 0 may be on the first pass.
        lcd->RG5->SetItemIndex(-1);
        lcd->RG5->SetItemIndex(item);
        EXPECT_EQ(img[217], 0xC3 | written[item]) << item;
    }
    // The bytes are cleared directly, so the values expected below come from the clicks alone: box
    // 3 sets bit 3 - 1 = 2 of byte 212, and boxes 9 and 5 add 0x08 and 0x20 in byte 216.
    img[212] = 0;
    img[216] = 0;
    img[217] = 0;
    lcd->CBn(3)->SetChecked(true);  // GOTO 3
    lcd->CBn(9)->SetChecked(true);  // bit 3
    lcd->CBn(5)->SetChecked(true);  // bit 5
    lcd->CBn(6)->SetChecked(true);  // 217 bit 7
    lcd->CBn(7)->SetChecked(true);  // 217 bit 6
    EXPECT_EQ(img[212], 0x04);
    EXPECT_EQ(img[216], 0x28);
    EXPECT_EQ(img[217], 0xC0);
    lcd->RG3->SetItemIndex(1);
    EXPECT_EQ(img[215] & 0x08, 0x08);
    lcd->RG1->SetItemIndex(1);
    EXPECT_EQ(img[216] & 3, 1);
    EXPECT_FALSE(lcd->BitBtn5->isEnabled());
    lcd->RG1->SetItemIndex(3);
    EXPECT_TRUE(lcd->BitBtn5->isEnabled());
    for (int k : {0, 1, 3}) EXPECT_NE(LcdImages[k][216], img[216]) << k;
}

TEST_F(LcdPageTest, KeypadVersion3RenamesTheSoundBoxes)
{
    LcdImages[0][1] = '3';
    LcdImages[1][1] = '4';
    // The version 3 keypad comes first, so the second Show also proves that the other captions are
    // put back and do not stay from the keypad before.
    Show(1, lcd->TabSheet6);
    EXPECT_EQ(lcd->CBn(6)->Caption(), QStringLiteral("stałe podświetlenie"));
    EXPECT_EQ(lcd->CBn(7)->Caption(), QStringLiteral("długi czas podświetlania"));
    Show(2, lcd->TabSheet6);
    EXPECT_EQ(lcd->CBn(6)->Caption(), QStringLiteral("dźwięki: głośniej"));
    EXPECT_EQ(lcd->CBn(7)->Caption(), QStringLiteral("dźwięki: wyższy ton"));
    EXPECT_EQ(lcd->CBn(9)->Caption(), QStringLiteral("sygnalizuj czas na wyjście"));
}

TEST_F(LcdPageTest, NameGridsShowAndStoreTheirSlots)
{
    TLcdKeypadImage &img = LcdImages[1];
    const TBytesOut out(img.data(), img.size());
    WriteLcdName16(out, LcdInputNamesAddr, 16, QStringLiteral("Wejście 16"));
    WriteLcdName16(out, LcdPartitionNamesAddr, 4, QStringLiteral("Garaż"));
    WriteLcdName16(out, LcdOutputNamesAddr, 6, QStringLiteral("Syrena"));
    WriteLcdName16(out, 1532, 1, QStringLiteral("Blokady"));
    // A user grid holds 13 names, so user 27 = 2 * 13 + 1 is row 1 of SGU[2].
    WriteLcdName16(out, LcdUserNamesAddr, 27, QStringLiteral("Szef strefy 3"));
    Show(2, lcd->TabSheet4);
    EXPECT_EQ(lcd->SGwe->Cells(1, 16).trimmed(), QStringLiteral("Wejście 16"));
    EXPECT_EQ(lcd->SGwe->Cells(0, 9), QStringLiteral(" 9"));
    EXPECT_EQ(lcd->SGstr->Cells(1, 4).trimmed(), QStringLiteral("Garaż"));
    EXPECT_EQ(lcd->SGwy->Cells(1, 6).trimmed(), QStringLiteral("Syrena"));
    EXPECT_EQ(lcd->SGkom->Cells(0, 15), QStringLiteral("Są zablokowane wejścia"));
    EXPECT_EQ(lcd->SGkom->Cells(1, 15).trimmed(), QStringLiteral("Blokady"));
    Show(2, lcd->TabSheet5);
    EXPECT_EQ(lcd->SGU[2]->Cells(0, 1), QStringLiteral(" M"));
    EXPECT_EQ(lcd->SGU[2]->Cells(1, 1).trimmed(), QStringLiteral("Szef strefy 3"));

    // Typing stores at once, in Mazovia, padded with blanks.
    TypeInto(lcd->SGU[2], 1, 1, QStringLiteral("Ała"));
    EXPECT_EQ(ReadLcdName16(TBytesIn(img.data(), img.size()), LcdUserNamesAddr, 27), QStringLiteral("Ała") + QString(13, ' '));
    EXPECT_EQ(Slot(2, 262 + 26 * 16).mid(3), QByteArray(13, ' '));
    EXPECT_NE(Slot(2, 262 + 26 * 16).at(1), 'l');  // "ł" is a panel character, not ASCII

    // An emptied cell empties the name.
    struct Grid { TStringGrid *g; int row; int addr; };
    Show(2, lcd->TabSheet4);
    const Grid grids[] = {{lcd->SGwe, 16, LcdInputNamesAddr + 15 * 16}, {lcd->SGkom, 15, 1532},
                          {lcd->SGstr, 4, LcdPartitionNamesAddr + 3 * 16}};
    for (const Grid &c : grids) {
        // One handler serves the three grids and finds the slot from the grid and row it is given:
        // row 16 of SGwe is 15 * 16 = 240 bytes past the first name.
        lcd->SGweSetEditText(c.g, 1, c.row, QString());
        EXPECT_EQ(Slot(2, c.addr), QByteArray(16, ' ')) << c.addr;
    }
}

TEST_F(LcdPageTest, InputDisplayDialogEditsTheKeypadImage)
{
    if (!FormLcdWe) FormLcdWe = new TFormLcdWe;
    TFormLcdWe *d = FormLcdWe;
    TLcdKeypadImage &img = LcdImages[3];
    // A partition has two bytes with one bit for an input, the low byte first: partition p starts
    // at 222 + 2 * (p - 1), so partition 4 has 228 for inputs 1-8 and 229 for 9-16.
    img[222 + 6] = 0x01;  // partition 4: input 1
    img[222 + 7] = 0x80;  // and input 16
    img[LcdStateCharsAddr] = 'o';
    img[LcdStateCharsAddr + 4] = 'x';
    img[LcdStateCharsAddr + 5] = std::uint8_t(QStringToMazovia(QStringLiteral("ś")).at(0));
    img[LcdInputLimitsAddr + 1] = 5;
    WriteLcdName16(TBytesOut(img.data(), img.size()), LcdInputNamesAddr, 2, QStringLiteral("Okno"));
    // Tag is the keypad number counted from 1, so 4 selects the image filled above. It is set
    // together with the layout before show(), as the dialog fills its grids for them when it
    // opens.
    d->Tag = 4;
    d->ShowByPanelDisplay = false;
    d->show();
    QApplication::processEvents();
    EXPECT_GE(d->width(), 348);  // wider only where the texts need it
    EXPECT_EQ(d->height(), 341);
    EXPECT_FALSE(d->Panel1->isVisible());
    EXPECT_EQ(d->HelpContext, 1022);
    EXPECT_EQ(d->StringGrid1->Cells(4, 1), QStringLiteral(" X"));
    EXPECT_EQ(d->StringGrid1->Cells(4, 16), QStringLiteral(" X"));
    EXPECT_EQ(d->StringGrid1->Cells(3, 1), QString());
    EXPECT_EQ(d->StringGrid1->Cells(0, 2).trimmed(), QStringLiteral("2: Okno"));
    EXPECT_EQ(d->StringGrid2->Cells(0, 6), QStringLiteral("Wejście pamięć sabotażu"));
    EXPECT_EQ(d->StringGrid2->Cells(1, 1), QStringLiteral("o"));
    EXPECT_EQ(d->StringGrid2->Cells(1, 6), QStringLiteral("ś"));
    // Column 2 leads to 222 + 2 = 224, and input 3 is bit 2, 0x04. The next toggle clears input 1
    // of partition 4 and must leave input 16 in the second byte.
    Space(d->StringGrid1, 2, 3);  // partition 2, input 3
    EXPECT_EQ(img[224], 0x04);
    Space(d->StringGrid1, 4, 1);
    EXPECT_EQ(img[228], 0x00);
    EXPECT_EQ(img[229], 0x80);
    d->StringGrid2SetEditText(1, 3, QStringLiteral("#"));
    EXPECT_EQ(img[LcdStateCharsAddr + 2], '#');
    d->StringGrid2SetEditText(1, 3, QString());  // an empty text keeps the byte
    EXPECT_EQ(img[LcdStateCharsAddr + 2], '#');
    // State characters are panel characters, as the names are.
    TypeInto(d->StringGrid2, 1, 4, QStringLiteral("ł"));
    EXPECT_EQ(img[LcdStateCharsAddr + 3], std::uint8_t(QStringToMazovia(QStringLiteral("ł")).at(0)));
    EXPECT_NE(img[LcdStateCharsAddr + 3], 0xB3);  // not its Windows-1250 code
    // "_" is a character as any other, never the empty place.
    TypeInto(d->StringGrid2, 1, 5, QStringLiteral("_"));
    EXPECT_EQ(img[LcdStateCharsAddr + 4], '_');
    d->close();

    d->ShowByPanelDisplay = true;
    d->show();
    QApplication::processEvents();
    EXPECT_TRUE(d->Panel1->isVisible());
    EXPECT_FALSE(d->StringGrid1->isVisible());
    EXPECT_EQ(d->size(), d->Panel1->size());
    EXPECT_EQ(d->HelpContext, 1024);
    EXPECT_EQ(d->StringGrid3->Cells(1, 2), QStringLiteral("5"));
    TypeInto(d->StringGrid3, 1, 2, QStringLiteral("15"));
    EXPECT_EQ(img[LcdInputLimitsAddr + 1], 12);
    EXPECT_EQ(d->StringGrid3->Cells(1, 2), QStringLiteral("12"));
    // The two columns are stored in reverse order: column 0 goes to byte 214 and column 1 to 213.
    d->StringGrid4SetEditText(0, 1, QStringLiteral("-"));
    d->StringGrid4SetEditText(1, 1, QStringLiteral("+"));
    EXPECT_EQ(img[214], '-');
    EXPECT_EQ(img[213], '+');
    EXPECT_EQ(d->BitBtn1->x(), d->width() - 113);
    EXPECT_EQ(d->BitBtn1->y(), d->height() - 60);
    d->close();
}


TEST_F(LcdPageTest, InputDisplayButtonOpensTheDialogForTheShownKeypad)
{
    struct Case { int keypad; std::uint8_t b216; bool panelLayout; };
    const Case cases[] = {{3, 0x02, true}, {2, 0x03, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keypad);
        LcdImages[std::size_t(c.keypad - 1)][216] = c.b216;
        Show(c.keypad, lcd->TabSheet6);
        ASSERT_TRUE(lcd->BitBtn5->isEnabled());
        int tag = 0;
        // Starting from the opposite of the expected value makes the test fail if the callback
        // below does not run.
        bool panel = !c.panelLayout;
        QString title;
        // Queued before the click so that it runs in the event loop while the dialog is open,
        // where it reads the dialog's state and closes it through BitBtn1. Posted after the click
        // it would come too late. The captured locals live until the end of this pass.
        QTimer::singleShot(0, [&] {
            tag = FormLcdWe->Tag;
            title = FormLcdWe->windowTitle();
            panel = FormLcdWe->Panel1->isVisible();
            FormLcdWe->BitBtn1->click();
        });
        ui::Click(lcd->BitBtn5);
        EXPECT_EQ(tag, c.keypad);
        EXPECT_EQ(title, QStringLiteral("Wyświetlanie wejść"));
        EXPECT_EQ(panel, c.panelLayout);
        EXPECT_FALSE(FormLcdWe->isVisible());
    }
}

// Both layouts of the input-display dialog in the program's font: every text whole,
// nothing outside the dialog, no control over another.
TEST_F(LcdPageTest, InputDisplayDialogClipsNothing)
{
    if (!FormLcdWe) FormLcdWe = new TFormLcdWe;
    TFormLcdWe *d = FormLcdWe;
    d->Tag = 1;
    for (bool byPanel : {false, true}) {
        SCOPED_TRACE(byPanel);
        d->ShowByPanelDisplay = byPanel;
        d->show();
        QApplication::processEvents();
        EXPECT_GE(d->font().pointSize(), 8);
        EXPECT_EQ(d->font().family(), "Liberation Sans");
        if (!byPanel) {
            EXPECT_GE(d->width(), 348);
        }
        if (!ShotsDir().isEmpty()) KeepShot(d, QStringLiteral("lcdwe-%1.png").arg(byPanel));
        const QList<TStringGrid *> grids{d->StringGrid1, d->StringGrid2, d->StringGrid3, d->StringGrid4};
        const QList<TLabel *> labels{d->Label1, d->Label2, d->Label3, d->Label4};
        QList<QWidget *> all{d->BitBtn1};
        for (auto *g : grids) all << g;
        for (auto *l : labels) all << l;
        QList<QWidget *> shown;
        for (QWidget *w : all) {
            // Visibility is asked relative to the dialog, so controls inside a hidden Panel1 are
            // left out and each layout is measured with its own controls.
            if (!w->isVisibleTo(d)) continue;
            const QRect r(w->mapTo(d, QPoint(0, 0)), w->size());
            EXPECT_TRUE(d->rect().contains(r)) << w->objectName().toStdString();
            for (QWidget *o : shown) {
                const QRect ro(o->mapTo(d, QPoint(0, 0)), o->size());
                EXPECT_FALSE(r.intersects(ro)) << w->objectName().toStdString() << " over " << o->objectName().toStdString();
            }
            shown << w;
            const QFontMetrics fm(w->font());
            for (TLabel *l : labels) {
                if (l != w) continue;
                EXPECT_LE(fm.horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
            }
            for (TStringGrid *g : grids) {
                if (g != w) continue;
                for (int c = 0; c < g->ColCount(); ++c)
                    for (int row = 0; row < g->RowCount(); ++row) {
                        const QString t = g->Cells(c, row);
                        const TRect cr = g->CellRect(c, row);
                        // The width must be above 0 because an empty rectangle, as a cell out of
                        // view may give, could pass the two limits before it.
                        EXPECT_TRUE(cr.Right <= g->viewport()->width() && cr.Bottom <= g->viewport()->height() && cr.Right > cr.Left)
                            << t.toStdString();
                        EXPECT_LE(fm.horizontalAdvance(t) + 2, cr.Right - cr.Left) << t.toStdString();
                        EXPECT_LE(fm.height(), cr.Bottom - cr.Top) << t.toStdString();
                    }
            }
        }
        // Guards against a run in which nothing is visible and the loops check nothing.
        EXPECT_GE(shown.size(), 5);
        d->close();
    }
}

// The clock formats line up in a fixed-pitch font; the group's title is in the font of the other titles.
TEST_F(LcdPageTest, ClockGroupTitleInTheFontOfTheOthers)
{
    Show(1, lcd->TabSheet6);
    EXPECT_EQ(lcd->RG2->font(), lcd->RG1->font());
    EXPECT_EQ(lcd->RG2->font(), lcd->RG5->font());
    for (int i = 0; i < lcd->RG2->Items().Count(); ++i)
        EXPECT_TRUE(QFontInfo(lcd->RG2->Buttons(i)->font()).fixedPitch()) << i;
    if (!ShotsDir().isEmpty()) KeepShot(lcd->TabSheet6, QStringLiteral("lcd-options.png"));
}

// Esc in a name cell gives the slot back the bytes it had, also bytes that show as no character
// (a fresh image's zeros, a control byte): the text shown is never written back in their place.
TEST_F(LcdPageTest, EscapeInANameCellGivesBackTheSlotsBytes)
{
    struct Named { const char *what; QByteArray bytes; };
    const Named names[] = {
        {"a name", QByteArray("Drzwi           ")},
        {"zeros", QByteArray(16, '\0')},
        {"a control byte inside", QByteArray("Okno\x05 tylne     ", 16)},
    };
    // The named grids are reached by member pointer; a null pointer means a user grid, picked by
    // index. Row 1 of SGU[1] is user 14, hence 13 * 16 = 208 bytes past the first user name.
    struct Cell { TStringGrid *TDane10Lcd::*grid; int index; int row; int addr; };
    const Cell cells[] = {{&TDane10Lcd::SGwe, -1, 3, LcdInputNamesAddr + 2 * 16},
                          {&TDane10Lcd::SGkom, -1, 15, 1532},
                          {nullptr, 1, 1, LcdUserNamesAddr + 13 * 16}};
    for (const Named &s : names)
        for (const Cell &c : cells) {
            SCOPED_TRACE(::testing::Message() << s.what << " @" << c.addr);
            TLcdKeypadImage &img = LcdImages[2];
            std::memcpy(img.data() + c.addr, s.bytes.constData(), 16);
            const TLcdKeypadImage before = img;
            TStringGrid *g = c.grid ? lcd->*c.grid : lcd->SGU[std::size_t(c.index)];
            Show(3, c.grid ? lcd->TabSheet4 : lcd->TabSheet5);
            const QString shown = g->Cells(1, c.row);
            ASSERT_TRUE(g->FocusCell(1, c.row));
            g->setFocus();
            ui::Key(g, Qt::Key_F2);
            ASSERT_TRUE(g->EditorMode());
            ui::Type(g->InplaceEditor(), QStringLiteral("Q"));
            // Without this the test would pass even if typing stored nothing and Esc had nothing
            // to undo.
            EXPECT_NE(Slot(3, c.addr), s.bytes);  // stored at once
            ui::Key(g->InplaceEditor(), Qt::Key_Escape, QString(QChar(27)));
            EXPECT_EQ(Slot(3, c.addr), s.bytes);
            EXPECT_TRUE(img == before);
            EXPECT_EQ(g->Cells(1, c.row), shown);
            if (g->EditorMode()) g->HideEditor();
        }
}

// Another keypad chosen while a name is being typed: the edit stays in the keypad it was typed
// into, and an Esc after the change gives nothing of it to the keypad now shown, also when that
// keypad's name shows as the typed text does.
TEST_F(LcdPageTest, KeypadChangedDuringAnEditKeepsEachImageItsOwn)
{
    const int addr = LcdInputNamesAddr + 16;
    struct Case { const char *what; std::function<QByteArray(const QByteArray &)> other; };
    const Case cases[] = {
        {"another name", [](const QByteArray &) { return QByteArray("Drzwi           "); }},
        {"the typed name", [](const QByteArray &typed) { return typed; }},
        {"the typed name and a control byte", [](const QByteArray &typed) { return typed.left(15) + '\x01'; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLcdKeypadImage &first = LcdImages[0], &second = LcdImages[1];
        std::memcpy(first.data() + addr, "Okno            ", 16);
        Show(1, lcd->TabSheet4);
        ASSERT_TRUE(lcd->SGwe->FocusCell(1, 2));
        lcd->SGwe->setFocus();
        ui::Key(lcd->SGwe, Qt::Key_F2);
        ASSERT_TRUE(lcd->SGwe->EditorMode());
        ui::Type(lcd->SGwe->InplaceEditor(), QStringLiteral("Q"));
        const QByteArray typed = Slot(1, addr);
        ASSERT_NE(typed, QByteArray("Okno            "));
        std::memcpy(second.data() + addr, c.other(typed).constData(), 16);
        const TLcdKeypadImage secondBefore = second;
        // The tab is changed directly, without Show, so that the page's own reaction to the change
        // is tested; Show would call PageControl1Change and could hide a missing refill.
        lcd->TCNrLcd->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_EQ(lcd->SGwe->Cells(1, 2), ReadLcdName16(TBytesIn(second.data(), second.size()), LcdInputNamesAddr, 2));
        // Whether the editor survives the change is left open; if it does, Esc must put nothing
        // into the second image.
        if (lcd->SGwe->EditorMode()) ui::Key(lcd->SGwe->InplaceEditor(), Qt::Key_Escape, QString(QChar(27)));
        EXPECT_TRUE(second == secondBefore);
        EXPECT_EQ(Slot(1, addr), typed);
        if (lcd->SGwe->EditorMode()) lcd->SGwe->HideEditor();
    }
}

// What a typed name leaves in its slot: 16 panel characters, padded with blanks, never trimmed.
TEST_F(LcdPageTest, TypedNamesFillTheirSlotPaddedNeverTrimmed)
{
    struct Case { QString typed; QByteArray slot; };
    const Case cases[] = {
        {QStringLiteral("Brama"), QByteArray("Brama           ")},
        {QStringLiteral(" A"), QByteArray(" A              ")},
        {QStringLiteral("0123456789ABCDEF"), QByteArray("0123456789ABCDEF")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The six output names are filled with a letter that the cases do not type, so a write
        // that runs over its 16 bytes damages a neighbour visibly. Row 4 starts 3 * 16 = 48 bytes
        // in.
        std::memset(LcdImages[3].data() + LcdOutputNamesAddr, 'z', 6 * 16);
        Show(4, lcd->TabSheet4);
        TypeInto(lcd->SGwy, 1, 4, c.typed);
        EXPECT_EQ(Slot(4, LcdOutputNamesAddr + 3 * 16), c.slot);
        EXPECT_EQ(Slot(4, LcdOutputNamesAddr + 2 * 16), QByteArray(16, 'z'));  // the slot before
        EXPECT_EQ(Slot(4, LcdOutputNamesAddr + 4 * 16), QByteArray(16, 'z'));  // the slot after
        Show(4, lcd->TabSheet4);
        EXPECT_EQ(lcd->SGwy->Cells(1, 4), QString::fromLatin1(c.slot));
    }
}
