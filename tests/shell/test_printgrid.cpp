// The print grid: font, right edge, page breaks, rules, hidden columns, PDF.
#include <gtest/gtest.h>
#include <QScreen>
#include <atomic>
#include <future>
#include <cmath>
#include <set>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include "core/DrukSG3.h"
#include "core/PrintDialogs.h"
#include "core/PrintTarget.h"
#include "core/UnitConst.h"
#include "shell/Startup.h"
#include "shell/Unit1.h"
#include "shell/UnitHaslo.h"
#include "platform/T10Dlg.h"
#include "tests/devices/Pty.h"
#include "PdfTools.h"
#include "tests/common/Shots.h"

namespace {
class PrintGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // T10_PDF_OUT keeps the file for a look at the pages.
        pdf = qEnvironmentVariableIsSet("T10_PDF_OUT") ? qEnvironmentVariable("T10_PDF_OUT") : dir.filePath("out.pdf");
        TPrintCanvas::SetPdfOverride(pdf);
        g = EnsureFormDrukSG();
        g->ClearGrids();
        for (TStringGrid *x : {g->SGA, g->SGB, g->SGC}) x->hide();
        g->FileTitle = "OBIEKT_TESTOWY";
        g->PageTitle = "KV-10 v4.6 :  Wejścia / Wyjścia";
        g->Notes.clear();
    }
    void Fill(TStringGrid *s, int cols, int rows, const QString &prefix, int textLen = 4)
    {
        s->SetColCount(cols);
        s->SetRowCount(rows);
        for (int c = 0; c < cols; ++c) {
            s->SetColWidths(c, 30);
            for (int r = 0; r < rows; ++r)
                s->SetCells(c, r, r == 0 ? QString("H%1").arg(c) : (prefix + QString::number(r * 100 + c)).leftJustified(textLen, 'x'));
        }
    }
    // Distinct y of the full-width horizontal rules at or below y0 on a page.
    std::set<int> TableRules(int page, int y0)
    {
        std::set<int> ys;
        for (const auto &l : Printer().DrawnLines)
            if (l.Page == page && l.Y1 == l.Y2 && l.X1 == 120 && l.X2 == g->LastLayout.RightEdge && l.Y1 >= y0)
                ys.insert(l.Y1);
        return ys;
    }
    QTemporaryDir dir;
    QString pdf;
    TFormDrukSG *g = nullptr;
};
}  // namespace

TEST_F(PrintGridTest, NarrowTableGetsRightEdgeAt70PercentAndTitlesPlacedByIt)
{
    Fill(g->SG, 3, 4, "a");
    ASSERT_TRUE(g->PrintDocument());
    TPrintCanvas &c = Printer();
    EXPECT_EQ(g->LastLayout.FontSize, 10);
    EXPECT_EQ(g->LastLayout.RightEdge, static_cast<int>(std::lround(0.7 * c.PageWidth())));
    EXPECT_FALSE(g->LastLayout.Cut);
    EXPECT_EQ(PdfPages(pdf), 1);
    // The file title is centred by the right edge: x = (right - left - width - W) / 2.
    int fileX = -1;
    for (const auto &t : c.DrawnTexts)
        if (t.Text == g->FileTitle) fileX = t.X;
    c.SetFont("Arial", 10, true);
    const int tw = c.TextWidth(g->FileTitle);
    int dateW = 0;
    for (const auto &t : c.DrawnTexts)
        if (t.Bold && t.Text.startsWith(' ') && t.Text.endsWith(' ')) dateW = c.TextWidth(t.Text);
    ASSERT_GT(dateW, 0);
    EXPECT_EQ(fileX, (g->LastLayout.RightEdge - 120 - tw - dateW) / 2);
    const QString text = PdfText(pdf);
    for (const char *s : {"System alarmowy:", "Data wydruku:", "Strona:", "OBIEKT_TESTOWY", "H0", "a101", "a302"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
    EXPECT_TRUE(text.contains(QString::fromUtf8("Wejścia / Wyjścia")));
}

TEST_F(PrintGridTest, WideTableShrinksTheFontToTheLargestSizeThatFitsWithAFloor)
{
    TPrintCanvas &c = Printer();
    Fill(g->SG, 15, 3, "w", 8);
    ASSERT_TRUE(g->PrintDocument());
    const int size = g->LastLayout.FontSize;
    EXPECT_LT(size, 10);
    EXPECT_GT(size, 4);
    auto sampleFits = [&](int pt) {
        c.SetFont("Arial", pt, false);
        QString sample;
        for (int col = 0; col < 15; ++col) {
            QString best;
            for (int r = 0; r < 3; ++r)
                if (c.TextWidth(g->SG->Cells(col, r) + ' ') > c.TextWidth(best)) best = g->SG->Cells(col, r) + ' ';
            sample += best;
        }
        return c.PageWidth() - 240 >= c.TextWidth(sample) + 10 * 15;
    };
    EXPECT_TRUE(sampleFits(size));
    EXPECT_FALSE(sampleFits(size + 1));

    // Far too wide: the smallest size, texts cut, the table still on the page.
    Fill(g->SG, 15, 3, "z", 200);
    ASSERT_TRUE(g->PrintDocument());
    EXPECT_EQ(g->LastLayout.FontSize, 4);
    EXPECT_TRUE(g->LastLayout.Cut);
    EXPECT_LE(g->LastLayout.RightEdge, c.PageWidth() - 120);
    for (const auto &t : c.DrawnTexts) EXPECT_LE(t.X + c.TextWidth(t.Text), c.PageWidth()) << t.Text.toStdString();
}

TEST_F(PrintGridTest, LongGridContinuesWithHeaderAndColumnHeadersRepeated)
{
    Fill(g->SG, 4, 200, "r");
    ASSERT_TRUE(g->PrintDocument());
    const int pages = PdfPages(pdf);
    ASSERT_GE(pages, 2);
    TPrintCanvas &c = Printer();
    // Every page: the header with its own number, then row 0 of the grid.
    for (int p = 1; p <= pages; ++p) {
        bool number = false, h0 = false;
        for (const auto &t : c.DrawnTexts)
            if (t.Page == p) {
                number = number || (t.Bold && t.Text == QString::number(p));
                h0 = h0 || t.Text == "H0";
            }
        EXPECT_TRUE(number) << p;
        EXPECT_TRUE(h0) << p;
    }
    const QString page2 = PdfText(pdf, 2);
    EXPECT_TRUE(page2.contains("H0"));
    EXPECT_TRUE(page2.contains("Strona:"));
    EXPECT_FALSE(page2.contains("r101 "));  // rows of page 1 stay there
    // No row is printed below the page's room.
    for (const auto &t : c.DrawnTexts) EXPECT_LE(t.Y + g->LastLayout.RowHeight, c.PageHeight());
    // All rows printed once.
    int rowsPrinted = 0;
    for (const auto &t : c.DrawnTexts)
        if (t.Text.startsWith('r') && t.Text.endsWith('0')) ++rowsPrinted;
    EXPECT_EQ(rowsPrinted, 199);
}

TEST_F(PrintGridTest, InfoPageRulesOnlyUnderHeaderAndLastRowAndAtTheEdges)
{
    Fill(g->SG, 3, 3, "i");
    TPrintCanvas &c = Printer();
    ASSERT_TRUE(c.BeginDoc("info"));
    g->PrintInfoPage(c);
    c.EndDoc();
    c.SetFont("Arial", 10, true);
    const int hb = c.TextHeight("Test");
    c.SetFont("Arial", 10, false);
    const int top = 120 + 2 * (c.TextHeight("Test") + hb);  // below the page header
    std::set<int> rules = TableRules(1, top);
    EXPECT_EQ(rules.size(), 3u);
    // Only the two outer vertical rules in the table part.
    int verticals = 0;
    for (const auto &l : c.DrawnLines)
        if (l.X1 == l.X2 && l.Y1 >= top) ++verticals;
    EXPECT_EQ(verticals, 2);
}

// Light vertical rules stand at the right of every shown column short of the
// right edge; a hidden column keeps its 10 units but gets no text and no rule.
TEST_F(PrintGridTest, ColumnRulesAndHiddenColumns)
{
    TPrintCanvas &c = Printer();
    auto lightRules = [&] {
        std::set<int> xs;
        for (const auto &l : c.DrawnLines)
            if (l.X1 == l.X2 && l.Width == 2) xs.insert(l.X1);
        return xs;
    };
    auto colWidth = [&](int col) {  // widest text with a space, plus 10
        int w = 0;
        for (int r = 0; r < g->SG->RowCount(); ++r) w = std::max(w, c.TextWidth(g->SG->Cells(col, r) + ' '));
        return w + 10;
    };

    // Narrow table: the last column is closed by a light rule before the right edge.
    Fill(g->SG, 3, 3, "h");
    g->SG->SetColWidths(1, 0);
    ASSERT_TRUE(g->PrintDocument());
    int x0 = -1, x2 = -1;
    for (const auto &t : c.DrawnTexts) {
        EXPECT_NE(t.Text, "H1");
        if (t.Text == "H0") x0 = t.X;
        if (t.Text == "H2") x2 = t.X;
    }
    c.SetFont("Arial", 10, false);
    const int w0 = colWidth(0), w2 = colWidth(2);
    EXPECT_EQ(x0, 126);
    EXPECT_EQ(x2, 120 + w0 + 10 + 6);
    EXPECT_EQ(lightRules(), (std::set<int>{120 + w0, 120 + w0 + 10 + w2}));
    c.SetFont("Arial", 10, true);
    const int hb = c.TextHeight("Test");
    c.SetFont("Arial", 10, false);
    const int top = 120 + 2 * (c.TextHeight("Test") + hb);
    EXPECT_EQ(TableRules(1, top).size(), 4u);  // top, under rows 0, 1 (light) and 2

    // A table as wide as the page: its last column ends at the heavy right edge.
    Fill(g->SG, 15, 3, "w", 8);
    ASSERT_TRUE(g->PrintDocument());
    c.SetFont("Arial", g->LastLayout.FontSize, false);
    int x = 120;
    std::set<int> expected;
    for (int col = 0; col < 15; ++col) {
        x += colWidth(col);
        if (col < 14) expected.insert(x);
    }
    EXPECT_EQ(x, g->LastLayout.RightEdge);
    EXPECT_EQ(lightRules(), expected);
}

// The preview cells: window colours, no selection colour.
TEST_F(PrintGridTest, PreviewCellsArePlain)
{
    Fill(g->SG, 3, 3, "c");
    g->SG->SetSelection(TGridRect{0, 0, 2, 2});
    g->LayoutPreview();
    const QImage img = g->SG->viewport()->grab().toImage();
    if (!ShotsDir().isEmpty()) KeepShot(g, QStringLiteral("printgrid.png"));
    bool dark = false;
    for (int y = 0; y < PrintGridRowHeight; ++y)
        for (int x = 0; x < g->SG->ColWidths(0); ++x) {
            const QColor px = img.pixelColor(x, y);
            EXPECT_TRUE(px.red() == px.green() && px.green() == px.blue()) << x << "," << y;  // no highlight
            dark = dark || px.lightness() < 100;
            if (::testing::Test::HasFailure()) return;
        }
    EXPECT_TRUE(dark);  // the text is there, in the window text colour
    EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(PrintGridTest, CopyAndClearKeepSizes)
{
    TStringGrid src(nullptr, 2, 3);
    src.SetColWidths(0, 40);
    src.SetColWidths(1, 0);
    src.SetCells(0, 2, "x");
    g->SGB->SetCells(1, 0, "old");
    g->CopyGrid(&src, g->SGB);
    EXPECT_EQ(g->SGB->Cells(1, 0), "");
    EXPECT_EQ(g->SGB->ColCount(), 2);
    EXPECT_EQ(g->SGB->RowCount(), 3);
    EXPECT_EQ(g->SGB->ColWidths(0), 40);
    EXPECT_EQ(g->SGB->ColWidths(1), 0);
    EXPECT_EQ(g->SGB->Cells(0, 2), "x");
    g->ClearGrids();
    EXPECT_EQ(g->SGB->Cells(0, 2), "");
    EXPECT_EQ(g->SGB->RowCount(), 3);
}

TEST_F(PrintGridTest, PagePreviewShowsTheSamePagesAsThePrint)
{
    Fill(g->SG, 4, 200, "p");
    ASSERT_TRUE(g->PrintDocument());
    const int pages = PdfPages(pdf);
    int previewPages = -1;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TPagePreview *>(w)) {
                previewPages = d->PageCount();
                d->ShowPage(2);
                EXPECT_EQ(d->Page(), 2);
                EXPECT_TRUE(KeepShot(d, QStringLiteral("page_preview.png")));
                d->reject();
            }
    });
    g->ShowPagePreview();
    EXPECT_EQ(previewPages, pages);
}

namespace {
// The box around a page's ink (pixels darker than mid-grey).
QRect InkBox(const QImage &img)
{
    const QImage g = img.convertToFormat(QImage::Format_Grayscale8);
    int l = g.width(), t = g.height(), r = -1, b = -1;
    for (int y = 0; y < g.height(); ++y) {
        const uchar *line = g.constScanLine(y);
        for (int x = 0; x < g.width(); ++x)
            if (line[x] < 128) {
                l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
            }
    }
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}
}  // namespace

// The preview draws a page where the PDF has it: the same rules and texts, the
// same box of ink on the sheet (the PDF read back at the preview's size).
TEST_F(PrintGridTest, PagePreviewDrawsEachPageAsThePdfHasIt)
{
    Fill(g->SG, 4, 120, "p");
    ASSERT_TRUE(g->PrintDocument());
    const TPrintPages pages = Printer().Recording();
    ASSERT_EQ(pages.Pages, PdfPages(pdf));
    ASSERT_GE(pages.Pages, 2);
    for (int page : {1, pages.Pages}) {
        QProcess ppm;
        const QString base = dir.filePath(QStringLiteral("page%1").arg(page));
        ppm.start(QStringLiteral("pdftoppm"), {"-r", "100", "-f", QString::number(page), "-l", QString::number(page),
                                               "-singlefile", "-png", pdf, base});
        ASSERT_TRUE(ppm.waitForFinished(30000));
        QImage fromPdf(base + QStringLiteral(".png"));
        ASSERT_FALSE(fromPdf.isNull());
        QImage shown(fromPdf.size(), QImage::Format_RGB32);
        shown.fill(Qt::gray);
        {
            QPainter p(&shown);
            TPrintCanvas::PaintPage(p, pages, page, QRectF(shown.rect()));
        }
        const QRect a = InkBox(shown), b = InkBox(fromPdf);
        ASSERT_TRUE(a.isValid() && b.isValid());
        EXPECT_LE(std::abs(a.left() - b.left()), 2) << page;
        EXPECT_LE(std::abs(a.top() - b.top()), 2) << page;
        EXPECT_LE(std::abs(a.right() - b.right()), 3) << page;
        EXPECT_LE(std::abs(a.bottom() - b.bottom()), 3) << page;
    }
}

// The page preview fits on the screen it opens on, whole (title bar and buttons too).
TEST_F(PrintGridTest, PagePreviewFitsOnTheScreen)
{
    Fill(g->SG, 4, 20, "p");
    QSize shown, screen;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TPagePreview *>(w)) {
                shown = d->frameGeometry().size();
                screen = d->screen()->availableGeometry().size();
                d->reject();
            }
    });
    g->ShowPagePreview();
    ASSERT_TRUE(shown.isValid());
    EXPECT_LE(shown.width(), screen.width());
    EXPECT_LE(shown.height(), screen.height());
}

