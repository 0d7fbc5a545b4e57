// Window positions and grid column widths in the settings store; control
// and grid helpers.
#include <gtest/gtest.h>
#include <limits>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include "platform/FormPos.h"
#include "platform/T10Settings.h"
#include "platform/VclForm.h"
#include "platform/VclGrid.h"
#include "platform/WindowHelpers.h"

namespace {
const QString kKey = "Software\\Velmo\\Tovra10\\pos";
QByteArray Value(int l, int t, int w, int h, std::vector<quint16> widths = {})
{
    QByteArray v(widths.empty() ? 16 : 80, '\0');
    const qint32 b[4] = {l, t, w, h};
    memcpy(v.data(), b, 16);
    for (size_t i = 0; i < widths.size(); ++i) memcpy(v.data() + 16 + 2 * i, &widths[i], 2);
    return v;
}
}

TEST(FormPos, FormAndGridRoundTripAndImplausibleWidthsAreIgnored)
{
    SetDesktopSizeOverride(1024, 768);
    TForm f;
    f.SetCaption("Dane");
    TStringGrid g(&f, 4, 3);
    f.SetBounds(10, 20, 300, 200);
    g.SetColWidths(1, 80);
    g.SetColWidths(2, -1);  // a hidden column is stored as its absolute width
    SaveFormGridPos(&f, &g, kKey);
    QByteArray v = TRegistry(kKey).ReadBinary("Dane");
    ASSERT_EQ(v.size(), 80);
    EXPECT_EQ(v.mid(16, 8), QByteArray::fromHex("5000010040000000"));  // slots 1-3, then 0

    TForm f2;
    f2.SetCaption("Dane");
    TStringGrid g2(&f2, 4, 3);
    RestoreFormGridPos(&f2, &g2, kKey);
    EXPECT_EQ(f2.Left(), 10);
    EXPECT_EQ(f2.Top(), 20);
    EXPECT_EQ(f2.Width(), 300);
    EXPECT_EQ(g2.ColWidths(1), 80);
    EXPECT_EQ(g2.ColWidths(2), 1);
    EXPECT_EQ(g2.ColWidths(3), 64);

    // Stored 0 is not applied; one width of 751 discards them all.
    TRegistry(kKey).WriteBinary("Dane", Value(0, 0, 0, 0, {0, 120, 90}));
    TStringGrid g3(&f2, 4, 3);
    RestoreFormGridPos(&f2, &g3, kKey);
    EXPECT_EQ(g3.ColWidths(1), 64);
    EXPECT_EQ(g3.ColWidths(2), 120);
    TRegistry(kKey).WriteBinary("Dane", Value(0, 0, 0, 0, {100, 751, 90}));
    TStringGrid g4(&f2, 4, 3);
    RestoreFormGridPos(&f2, &g4, kKey);
    EXPECT_EQ(g4.ColWidths(1), 64);
    EXPECT_EQ(g4.ColWidths(3), 64);
    // Without a fixed column slot 1 is column 0.
    TRegistry(kKey).WriteBinary("Dane", Value(0, 0, 0, 0, {100, 110}));
    TStringGrid g5(&f2, 3, 3);
    g5.SetFixedCols(0);
    RestoreFormGridPos(&f2, &g5, kKey);
    EXPECT_EQ(g5.ColWidths(0), 100);
    EXPECT_EQ(g5.ColWidths(1), 110);
    EXPECT_EQ(g5.ColWidths(2), 64);
}

TEST(FormPos, FormAndGridValueBroughtBackOntoTheDesktop)
{
    SetDesktopSizeOverride(1024, 768);
    struct Case { int left, top; QPoint expected; };
    const Case cases[] = {
        {10, 20, QPoint(10, 20)},
        {900, 700, QPoint(412, 334)},  // reaching past the right and bottom edges: centred
        {std::numeric_limits<qint32>::max() - 5, std::numeric_limits<qint32>::max() - 5, QPoint(412, 334)},
    };
    for (const Case &c : cases) {
        TRegistry(kKey).WriteBinary("Daleko", Value(c.left, c.top, 200, 100, {70}));
        TForm f;
        f.SetCaption("Daleko");
        TStringGrid g(&f, 2, 2);
        RestoreFormGridPos(&f, &g, kKey);
        EXPECT_EQ(QPoint(f.Left(), f.Top()), c.expected) << c.left;
        EXPECT_EQ(g.ColWidths(1), 70);
    }
    SetDesktopSizeOverride(0, 0);
}

TEST(FormPos, FormPositionNamedByHintAndKeptOnTheDesktop)
{
    SetDesktopSizeOverride(1024, 768);
    TForm f;
    f.SetCaption("Zdarzenia - plik.E04");
    f.SetHint("zdarzenia");
    f.SetBounds(5, 758, 500, 400);
    SaveFormPos(&f, kKey);
    EXPECT_EQ(TRegistry(kKey).ReadBinary("zdarzenia").size(), 16);
    TForm g;
    g.SetCaption("Zdarzenia - inny.E04");
    g.SetHint("zdarzenia");
    g.SetBounds(0, 0, 100, 100);
    RestoreFormPos(&g, kKey);
    EXPECT_EQ(g.Top(), 184);  // within 25 pixels of the bottom: centred
    EXPECT_EQ(g.Left(), 5);
    EXPECT_EQ(g.Height(), 400);
    EXPECT_EQ(g.DefaultMonitor, dmDesktop);
    // All zeros: the design-time place stays.
    TRegistry(kKey).WriteBinary("Puste", Value(0, 0, 0, 0));
    TForm h;
    h.SetCaption("Puste");
    h.SetBounds(7, 8, 90, 80);
    RestoreFormPos(&h, kKey);
    EXPECT_EQ(h.Left(), 7);
    EXPECT_EQ(h.Width(), 90);
    SetDesktopSizeOverride(0, 0);
}

TEST(FormPos, PlainWindowUsesTheSameValueAndSkipsSizesOfZero)
{
    SetDesktopSizeOverride(1024, 768);
    QWidget w;
    w.setWindowTitle("Okno");
    w.setGeometry(30, 40, 320, 240);
    SaveFormPos(&w, kKey);
    const QByteArray v = TRegistry(kKey).ReadBinary("Okno");
    ASSERT_EQ(v.size(), 16);
    EXPECT_EQ(v.mid(8), Value(0, 0, 320, 240).mid(8));
    struct Case { QByteArray stored; bool fixed; QRect expected; };
    const Case cases[] = {
        {Value(50, 60, 300, 200), false, QRect(50, 60, 300, 200)},
        {Value(50, 60, 0, -5), false, QRect(50, 60, 111, 99)},    // sizes of 0 or less: not applied
        {Value(50, 60, 300, 200), true, QRect(50, 60, 111, 99)},  // fixed size: only the place
        {Value(0, 0, 0, 0), false, QRect(1, 2, 111, 99)},
    };
    for (const Case &c : cases) {
        TRegistry(kKey).WriteBinary("Okno", c.stored);
        QWidget x;
        x.setWindowTitle("Okno");
        x.setGeometry(1, 2, 111, 99);
        if (c.fixed) x.setFixedSize(111, 99);
        RestoreFormPos(&x, kKey);
        EXPECT_EQ(QRect(x.x(), x.y(), x.width(), x.height()), c.expected);
    }
    // A stored form width of 0 is not applied to a form either.
    TRegistry(kKey).WriteBinary("Okno", Value(50, 60, 0, 0));
    TForm f;
    f.SetCaption("Okno");
    f.SetBounds(1, 2, 111, 99);
    RestoreFormPos(&f, kKey);
    EXPECT_EQ(f.Left(), 50);
    EXPECT_EQ(f.Width(), 111);
    EXPECT_EQ(f.Height(), 99);
    SetDesktopSizeOverride(0, 0);
}

// A stored place comes back with the title bar and three quarters of the window on a screen:
// on the screen that holds the most of it, else on the primary one (a screen no longer
// there); a window across screens side by side stays where three quarters of it and the
// middle of its title bar are on them. An axis that is off is centred; a window as large as
// the screen begins at its start. Every kind of stored window takes the same rule: a form, a fixed-size form, a
// plain window and the form-and-grid value.
TEST(FormPos, AStoredPlaceOffTheScreensComesBackOnOne)
{
    const QRect primary(0, 0, 1024, 768);
    const QRect left(-1280, 0, 1280, 1024);
    struct Case {
        const char *what;
        std::vector<QRect> screens;  // the primary one first
        struct {
            int x, y, w, h;  // a far-off place has no QRect
        } stored;
        QPoint expected;
    };
    const Case cases[] = {
        {"normal place", {primary}, {100, 100, 400, 300}, {100, 100}},
        {"a little off the left", {primary}, {-50, 100, 400, 300}, {-50, 100}},
        {"a little off the right", {primary}, {700, 100, 400, 300}, {700, 100}},
        {"a little off the bottom", {primary}, {100, 520, 400, 300}, {100, 520}},
        {"off the left", {primary}, {-300, 100, 400, 300}, {312, 100}},
        {"off the right", {primary}, {800, 100, 400, 300}, {312, 100}},
        {"title bar above the top", {primary}, {100, -10, 400, 300}, {100, 234}},
        {"off the bottom", {primary}, {100, 600, 400, 300}, {100, 234}},
        {"title bar at the bottom", {primary}, {100, 750, 400, 10}, {100, 379}},
        {"off the top left", {primary}, {-700, -40, 400, 300}, {312, 234}},
        {"off the top right", {primary}, {900, -40, 400, 300}, {312, 234}},
        {"off the bottom left", {primary}, {-300, 700, 400, 300}, {312, 234}},
        {"off the bottom right", {primary}, {900, 700, 400, 300}, {312, 234}},
        {"far off", {primary}, {std::numeric_limits<qint32>::max() - 5, std::numeric_limits<qint32>::min() + 5, 400, 300},
         {312, 234}},
        {"larger than the screen", {primary}, {50, 50, 1200, 900}, {0, 0}},
        {"wider than the screen", {primary}, {-200, 100, 1100, 300}, {0, 100}},
        {"on a second screen there", {primary, left}, {-900, 100, 400, 300}, {-900, 100}},
        {"above a second screen there", {primary, left}, {-700, -40, 400, 300}, {-700, 362}},
        {"on a second screen gone", {primary}, {-900, 100, 400, 300}, {312, 100}},
        {"a panel over the top", {QRect(0, 32, 1024, 736)}, {100, 10, 400, 300}, {100, 250}},
        {"below a panel over the top", {QRect(0, 32, 1024, 736)}, {100, 40, 400, 300}, {100, 40}},
        {"off every screen, primary not at 0,0", {QRect(1920, 0, 1024, 768), QRect(0, 0, 1920, 1080)},
         {5000, 100, 400, 300}, {2232, 100}},
        {"across two screens", {QRect(1920, 0, 1024, 768), QRect(0, 0, 1920, 1080)},
         {1700, 100, 400, 300}, {1700, 100}},
        {"across two screens, mostly off both", {QRect(1920, 0, 1024, 768), QRect(0, 0, 1920, 1080)},
         {1700, 900, 400, 300}, {760, 390}},
        {"across two screens, title bar above both", {QRect(1920, 0, 1024, 768), QRect(0, 0, 1920, 1080)},
         {1700, -20, 400, 300}, {760, 390}},
    };
    enum Kind { Form, FixedForm, Plain, FormGrid };
    for (const Case &c : cases) {
        SetScreensOverride(c.screens);
        for (Kind kind : {Form, FixedForm, Plain, FormGrid}) {
            const auto &r = c.stored;
            const QString name = QStringLiteral("Gdzie");
            TRegistry(kKey).WriteBinary(name, kind == FormGrid ? Value(r.x, r.y, r.w, r.h, {70}) : Value(r.x, r.y, r.w, r.h));
            QRect got;
            if (kind == Plain) {
                QWidget w;
                w.setWindowTitle(name);
                w.setGeometry(1, 2, 111, 99);
                RestoreFormPos(&w, kKey);
                got = QRect(w.x(), w.y(), w.width(), w.height());
            } else {
                TForm f;
                f.SetCaption(name);
                f.SetBounds(1, 2, 111, 99);
                if (kind == FixedForm) {
                    // Its own size decides, not the stored one.
                    f.SetBorderStyle(bsSingle);
                    f.SetBounds(1, 2, r.w, r.h);
                }
                if (kind == FormGrid) {
                    TStringGrid g(&f, 2, 2);
                    RestoreFormGridPos(&f, &g, kKey);
                    EXPECT_EQ(g.ColWidths(1), 70) << c.what;
                } else {
                    RestoreFormPos(&f, kKey);
                }
                got = QRect(f.Left(), f.Top(), f.Width(), f.Height());
            }
            EXPECT_EQ(got, QRect(c.expected, QSize(r.w, r.h))) << c.what << ", kind " << kind;
        }
    }
    SetScreensOverride({});
}

// A window created at start-up and never opened keeps the place stored from an earlier run:
// its own 0,0 would open it in the screen's corner next time. Once shown or placed it is saved.
TEST(FormPos, AWindowNeverShownNorPlacedKeepsTheStoredPlace)
{
    const QByteArray earlier = Value(300, 200, 400, 300);
    {
        TRegistry(kKey).WriteBinary("Nieotwarte", earlier);
        TForm f;
        f.SetCaption("Nieotwarte");
        f.resize(400, 300);
        SaveFormPos(&f, kKey);
        EXPECT_EQ(TRegistry(kKey).ReadBinary("Nieotwarte"), earlier);
        f.show();
        f.hide();
        SaveFormPos(&f, kKey);
        EXPECT_NE(TRegistry(kKey).ReadBinary("Nieotwarte"), earlier);
    }
    {
        TRegistry(kKey).WriteBinary("Nieotwarte", earlier);
        QWidget w;
        w.setWindowTitle("Nieotwarte");
        w.resize(400, 300);
        SaveFormPos(&w, kKey);
        EXPECT_EQ(TRegistry(kKey).ReadBinary("Nieotwarte"), earlier);
        w.show();
        w.hide();
        SaveFormPos(&w, kKey);
        EXPECT_NE(TRegistry(kKey).ReadBinary("Nieotwarte"), earlier);
    }
}

TEST(GridHelpers, BitsCellsSelectionAndColumnSize)
{
    TStringGrid g(nullptr, 10, 10);
    std::uint8_t buf[3] = {0x81, 0x02, 0xF0};
    BitsToCells(buf, 3, 1, &g, 1, 1, 8, true, true);  // byte 0x02, highest bit first
    EXPECT_EQ(g.Cells(7, 1), " X");
    EXPECT_EQ(g.Cells(8, 1), "");
    EXPECT_EQ(g.Cells(1, 1), "");
    g.SetCells(1, 1, " X");
    g.SetCells(7, 1, "X");  // not exactly " X": clears
    CellsToBits(buf, 3, 1, &g, 1, 1, 8, true, true);
    EXPECT_EQ(buf[1], 0x80);
    // Fewer than 8 bits: the other bits of the byte stay.
    BitsToCells(buf, 3, 2, &g, 2, 2, 3, false, false);
    EXPECT_EQ(g.Cells(2, 2), "");
    g.SetCells(2, 3, " X");
    CellsToBits(buf, 3, 2, &g, 2, 2, 3, false, false);
    EXPECT_EQ(buf[2], 0xF2);
    EXPECT_THROW(BitsToCells(buf, 3, 2, &g, 1, 1, 16, true, true), ERangeError);

    EXPECT_TRUE(CellSelected(1, 1, &g));
    EXPECT_FALSE(CellSelected(2, 1, &g));
    g.SetCells(4, 0, "a very long header text");
    g.SetCells(4, 3, "wide  ");
    AutoSizeColumn(&g, 4);
    EXPECT_EQ(g.ColWidths(4), g.Canvas()->TextWidth("wide") + 5);
    AutoSizeColumn(&g, 5);  // empty column
    EXPECT_EQ(g.ColWidths(5), 64);
    AutoSizeColumn(&g, 10);
    AutoSizeColumn(&g, -1);
    const QString padded = PadToTextWidth(*g.Canvas(), "a", "abcdef");
    EXPECT_GE(g.Canvas()->TextWidth(padded), g.Canvas()->TextWidth("abcdef"));
    EXPECT_TRUE(padded.startsWith("a "));
}

TEST(GridHelpers, EnableAndDisableSetReadOnlyAndColours)
{
    TEdit e;
    TSpinEdit s;
    TCheckBox c;
    DisableControl(&e);
    DisableControl(&s);
    DisableControl(&c);
    EXPECT_FALSE(e.Enabled());
    EXPECT_TRUE(e.ReadOnly());
    EXPECT_EQ(e.Color(), clBtnFace);
    EXPECT_EQ(e.FontColor(), clBtnShadow);
    EXPECT_TRUE(s.ReadOnly());
    EXPECT_FALSE(c.Enabled());
    EXPECT_EQ(c.Color(), clBtnFace);
    EnableControl(&e);
    EXPECT_TRUE(e.Enabled());
    EXPECT_FALSE(e.ReadOnly());
    EXPECT_EQ(e.Color(), clWindow);
    EXPECT_EQ(e.FontColor(), clWindowText);
}

// A page's content goes into a scroll area: the laid-out controls with their
// layout, the controls placed by hand at their places, hidden ones hidden.
TEST(ScrollPage, TheControlsKeepTheirLayoutPlacesAndVisibility)
{
    QWidget page;
    auto *lay = new QVBoxLayout(&page);
    auto *group = new QGroupBox(&page);
    lay->addWidget(group);
    auto *inner = new QComboBox(group);
    auto *byHand = new QLabel(QStringLiteral("x"), &page);
    byHand->move(30, 40);
    auto *hidden = new QLabel(QStringLiteral("y"), &page);
    hidden->hide();
    ScrollPageContent(&page);
    auto *scroll = qobject_cast<QScrollArea *>(page.layout()->itemAt(0)->widget());
    ASSERT_NE(scroll, nullptr);
    QWidget *box = scroll->widget();
    EXPECT_EQ(group->parentWidget(), box);
    EXPECT_EQ(inner->parentWidget(), group);
    EXPECT_EQ(box->layout(), lay);
    EXPECT_EQ(byHand->parentWidget(), box);
    EXPECT_EQ(byHand->pos(), QPoint(30, 40));
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(byHand->isHidden());
}
