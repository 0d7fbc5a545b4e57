/*
 * Shows a report as four string grids stacked in a scrolling window and draws the same grids on
 * paper. Callers fill the grids, usually through CopyGrid, and set the titles and notes; showing
 * the window then sizes the grids to their texts. Page counting, preview and printing all run
 * through PrintGrids, which picks the font size, works out the column widths and breaks the pages.
 * What it chose is left in LastLayout, which therefore describes the latest run, a counting run
 * included.
 */
#include "core/DrukSG3.h"
#include <cmath>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include "core/CommLog.h"
#include "core/UnitConst.h"
#include "platform/FormPos.h"
#include "core/Teksty.h"
#include "core/PrintTarget.h"
#include "platform/T10Dlg.h"

TFormDrukSG *FormDrukSG = nullptr;

// Creates the window on the first call, without a parent, and keeps it in FormDrukSG, so later
// calls share one window and its contents.
TFormDrukSG *EnsureFormDrukSG()
{
    if (!FormDrukSG) FormDrukSG = new TFormDrukSG();
    return FormDrukSG;
}

namespace {
constexpr int kMargin = 120;     // left and top margin
constexpr int kColSpace = 10;    // per column
constexpr int kCellOfs = 6;      // text offset in its cell
constexpr int kHeavy = 6, kLight = 2;
constexpr int kMinPoints = 4;    // the font shrinks no further; longer texts are cut

// Measures in the canvas's current font, so the font must be set first. A width of zero or less
// ends with an empty text.
QString Cut(TPrintCanvas &c, QString s, int width)
{
    while (!s.isEmpty() && c.TextWidth(s) > width) s.chop(1);
    return s;
}
}  // namespace

TStringGrid *NewPrintGrid(QWidget *parent)
{
    auto *g = new TStringGrid(parent, 15, 1);
    g->SetFixedCols(0);
    g->SetFixedRows(0);
    g->SetDefaultColWidth(30);
    g->SetDefaultRowHeight(PrintGridRowHeight);
    g->SetOptions(0);
    g->SetFontBold(true);
    // The grid needs no scroll bars of its own: LayoutPreview makes it as large as its cells and
    // ScrollBox1 does the scrolling.
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setFocusPolicy(Qt::NoFocus);
    // Plain cells: window colours, no selection, text 1 right and 2 down.
    g->DefaultDrawing = false;
    g->OnDrawCell = [g](TObject *, int col, int row, const TRect &r, TGridDrawState) {
        TCanvas *cv = g->Canvas();
        cv->Brush().SetColor(clWindow);
        cv->Font().SetColor(clWindowText);
        cv->TextRect(r, r.Left + 1, r.Top + 2, g->Cells(col, row));
    };
    return g;
}

// ---- window ---------------------------------------------------------------------
TFormDrukSG::TFormDrukSG(QWidget *parent) : QDialog(parent)
{
    setObjectName("FormDrukSG");
    ScrollBox1 = new QScrollArea(this);
    m_content = new QWidget;
    m_content->setAutoFillBackground(true);
    ScrollBox1->setWidget(m_content);
    // Keeps the scroll area from resizing m_content, whose size LayoutPreview sets.
    ScrollBox1->setWidgetResizable(false);
    SG = NewPrintGrid(m_content);
    SGA = NewPrintGrid(m_content);
    SGB = NewPrintGrid(m_content);
    SGC = NewPrintGrid(m_content);
    // This order is both the stacking order in the window and the printing order.
    Grids = {SG, SGA, SGB, SGC};
    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(40);
    BitBtn1 = new QPushButton(Panel1);
    BitBtn2 = new QPushButton(Panel1);
    BitBtn3 = new QPushButton(Panel1);
    BitBtn1->setDefault(true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(ScrollBox1, 1);
    lay->addWidget(Panel1);
    setWindowTitle("FormDrukSG");
    resize(900, 650);
    BitBtn1->setText(Tekst(txt::PgBtnPrint));
    BitBtn2->setText(Tekst(txt::PgBtnCancel));
    BitBtn3->setText(Tekst(txt::PgPreviewCaption));
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ShowPagePreview(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { PrintWithSetup(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDrukSG::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    // Panel1 has no layout, so the buttons are placed by hand from its right edge. At a width of
    // 900 the preview button spans 600 to 720, print 730 to 805 and cancel 810 to 885.
    const int w = Panel1->width();
    BitBtn2->move(w - 90, 8);
    BitBtn1->move(w - 170, 8);
    BitBtn1->resize(75, 25);
    BitBtn2->resize(75, 25);
    BitBtn3->resize(120, 25);
    BitBtn3->move(w - 300, 8);
}

void TFormDrukSG::ClearGrids()
{
    // Scrolls back to the top left, so the next report does not open at the position where the
    // last one was left.
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
    for (TStringGrid *g : Grids) g->ClearCells();
}

void TFormDrukSG::CopyGrid(const TStringGrid *source, TStringGrid *target)
{
    CopyGrid(
        source->ColCount(), source->RowCount(), [source](int c) { return source->ColWidths(c); },
        [source](int c, int r) { return source->Cells(c, r); }, target);
}

// The target is cleared before the first cell is read, so the callbacks must not read from the
// target itself. Widths are copied as given, which keeps a column of width 0 hidden in the copy.
void TFormDrukSG::CopyGrid(int colCount, int rowCount, const std::function<int(int)> &colWidth,
                           const std::function<QString(int, int)> &cell, TStringGrid *target)
{
    target->SetColCount(colCount);
    target->SetRowCount(rowCount);
    target->ClearCells();
    for (int c = 0; c < target->ColCount(); ++c) {
        target->SetColWidths(c, colWidth(c));
        for (int r = 0; r < target->RowCount(); ++r) target->SetCells(c, r, cell(c, r));
    }
}

void TFormDrukSG::LayoutPreview()
{
    int y = 0, maxW = 0;
    for (TStringGrid *g : Grids) {
        // isHidden tells whether a grid was hidden explicitly. isVisible would also be false for
        // every grid while the window itself is not shown.
        if (g != SG && g->isHidden()) continue;
        g->setFont(SG->font());
        const QFontMetrics fm(g->font());
        for (int c = 0; c < g->ColCount(); ++c) {
            // A width of zero or less marks a hidden column; widening it to its texts would bring
            // it back.
            if (g->ColWidths(c) <= 0) continue;
            int w = g->ColWidths(c);
            // Starts from the present width, so a column can grow but not shrink. The added space
            // leaves a little room after the longest text.
            for (int r = 0; r < g->RowCount(); ++r) w = std::max(w, fm.horizontalAdvance(g->Cells(c, r) + ' '));
            g->SetColWidths(c, w);
        }
        // Every column and row with its grid line inside the frame, so nothing is
        // clipped and the grid never scrolls its first column away.
        const int line = g->GridLineWidth(), frame = 2 * g->frameWidth();
        // With a frame of 1 and grid lines of 1, columns of 50 and 60 and one row of 20 give a
        // width of 3 + 2 + 51 + 61 = 117 and a height of 2 + 21 = 23.
        int width = 3 + frame, height = frame;
        for (int c = 0; c < g->ColCount(); ++c) width += std::max(0, g->ColWidths(c)) + line;
        for (int r = 0; r < g->RowCount(); ++r) height += std::max(0, g->RowHeights(r)) + line;
        g->setGeometry(0, y, width, height);
        g->SetLeftCol(0);
        g->SetTopRow(0);
        y += height;
        maxW = std::max(maxW, width);
    }
    m_content->resize(std::max(maxW, 10), std::max(y, 10));
}

void TFormDrukSG::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The saved position is read on the first show only; later shows keep the place the window
    // already has. The layout below is redone on each show, as the cells may have changed in
    // between.
    if (!m_posRestored) {
        m_posRestored = true;
        RestoreFormPos(this, RegistryKey + QStringLiteral("\\pos"));
    }
    LayoutPreview();
}

void TFormDrukSG::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    SaveFormPos(this, RegistryKey + QStringLiteral("\\pos"));
}

// Counts the pages with a trial run of PrintGrids, asks for the setup, then prints. The window
// closes only after a successful print; a cancelled setup or a failed start leaves it open for
// another try.
void TFormDrukSG::PrintWithSetup()
{
    // The report's own title names the file (the model stands before it).
    const int cut = PageTitle.indexOf(QStringLiteral(":  "));
    const int pages = Printer().CountPages([this](TPrintCanvas &c) { PrintGrids(c, TRules::Table); });
    if (!Printer().SetupDialog(this, cut < 0 ? PageTitle : PageTitle.mid(cut + 3), pages)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = PrintDocument();
    // Undoes the override above before any message appears; Qt stacks override cursors, so each
    // one set needs one restore.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        T10Dlg::Message(Tekst(txt::PgPrintFailed) + Printer().PrinterName(), T10Dlg::Error, false);
        return;
    }
    accept();
}

void TFormDrukSG::ShowPagePreview()
{
    // Takes the part after the separator, which is three characters long: in "KV10:  Users" it is
    // found at 4 and the text from 7 on is "Users". Without a separator the whole title is used.
    const int cut = PageTitle.indexOf(QStringLiteral(":  "));
    if (Printer().Preview(this, PageTitle, [this](TPrintCanvas &c) { PrintGrids(c, TRules::Table); },
                          cut < 0 ? PageTitle : PageTitle.mid(cut + 3)))
        accept();
}

bool TFormDrukSG::PrintDocument()
{
    TPrintCanvas &c = Printer();
    // When the document cannot be started, nothing is drawn or logged and EndDoc is not called.
    if (!c.BeginDoc(PageTitle)) return false;
    PrintGrids(c, TRules::Table);
    c.EndDoc();
    LogLine("DRUK: " + PageTitle);
    return true;
}

// Draws on the canvas as it is handed over; beginning and ending the document is left to the
// caller, unlike in PrintDocument. The same holds for PrintInfoPage.
void TFormDrukSG::PrintTables(TPrintCanvas &c) { PrintGrids(c, TRules::Table); }

void TFormDrukSG::PrintInfoPage(TPrintCanvas &c) { PrintGrids(c, TRules::Info); }

// Draws the two-row box at the top of a page. On entry y is the top of the box, on return its
// bottom, where the table begins.
void TFormDrukSG::DrawPageHeader(TPrintCanvas &c, int left, int &y, int right, int page)
{
    // PrintGrids has already chosen its size when it calls this, so the size is put back at the
    // end; otherwise the rows would be drawn in the header's font.
    const int keepSize = c.FontSize();
    c.SetFont("Arial", 10, true);
    const int Hb = c.TextHeight("Test");
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = ' ' + QLocale().toString(now.date(), QLocale::ShortFormat) + ' ' + now.time().toString("HH:mm") + ' ';
    const int W = c.TextWidth(date);
    c.SetFont("Arial", 10, false);
    const int H = c.TextHeight("Test");
    // Each row is one plain and one bold text height tall: with H 40, Hb 42 and y 120 the lines
    // lie at 120, 202 and 284.
    const int y1 = y + H + Hb, y2 = y + 2 * (H + Hb);
    for (int yy : {y, y1, y2}) c.Line(left, yy, right, yy, kHeavy);
    c.Line(left, y, left, y2, kHeavy);
    c.Line(right, y, right, y2, kHeavy);
    c.Line(right - W - 15, y, right - W - 15, y2, kHeavy);
    c.SetFont("Arial", 8, false);
    c.TextOut(left + 3, y + 3, Tekst(txt::PgAlarmSystem));
    c.TextOut(right - W - 10, y + 3, Tekst(txt::PgPrintDate));
    c.TextOut(right - W - 10, y1 + 3, Tekst(txt::PgPage));
    c.SetFont("Arial", 10, true);
    c.TextOut(right - W - 14, y + H - 4, date);
    c.TextOut(right - W / 2 - 10, y1 + H - 4, QString::number(page));
    // Titles centred left of the date column; cut when they do not fit there.
    const int room = right - W - 15 - left - 6;
    // Measured in the bold 10 point font set above, the one the titles are drawn in.
    const QString titles[2] = {Cut(c, FileTitle, room), Cut(c, PageTitle, room)};
    const int ys[2] = {y + H / 2, y1 + H / 2};
    for (int i = 0; i < 2; ++i) {
        const int x = (right - left - c.TextWidth(titles[i]) - W) / 2;
        // A long title would otherwise start outside the box. With left 120, right 2000, W 300 and
        // a text 1500 wide, x comes to 40 and is raised to 123.
        c.TextOut(std::max(x, left + 3), ys[i], titles[i]);
    }
    y = y2;
    c.SetFont("Arial", keepSize, false);
}

// Works in two stages. The first measures the texts, lowers the font size until the widest grid
// fits and fixes the column widths and right edge; the second draws row by row, with y as the
// running position that the lambdas share.
void TFormDrukSG::PrintGrids(TPrintCanvas &c, TRules rules)
{
    c.SetFont("Arial", 10, false);
    const int pageW = c.PageWidth(), pageH = c.PageHeight();
    QList<TStringGrid *> grids;
    for (TStringGrid *g : Grids)
        if (!g->isHidden()) grids.append(g);

    // Widest text of every column (with one space); hidden columns have none.
    auto widestTexts = [&](TStringGrid *g) {
        QStringList w;
        for (int col = 0; col < g->ColCount(); ++col) {
            QString best;
            if (g->ColWidths(col) > 0)
                for (int r = 0; r < g->RowCount(); ++r) {
                    const QString s = g->Cells(col, r) + ' ';
                    // Keeps the text rather than its width, so it can be measured again at each
                    // smaller font size.
                    if (c.TextWidth(s) > c.TextWidth(best)) best = s;
                }
            w << best;
        }
        return w;
    };
    QList<QStringList> widest;
    for (TStringGrid *g : grids) widest << widestTexts(g);
    // The grid with the widest texts decides the font size for them all. Starting at -1 lets a
    // grid without any text be chosen too, and on a tie the first one stays.
    int decider = -1, deciderW = -1;
    for (int i = 0; i < grids.size(); ++i) {
        const int w = c.TextWidth(widest[i].join(QString()));
        if (w > deciderW) {
            deciderW = w;
            decider = i;
        }
    }
    LastLayout = TLayout();
    if (decider >= 0) {
        int size = 10;
        // With a page 2000 wide, 1760 lies between the margins; texts of 1900 in 5 columns need
        // 1950, so the font is reduced.
        auto fits = [&] { return pageW - 2 * kMargin >= c.TextWidth(widest[decider].join(QString())) + kColSpace * grids[decider]->ColCount(); };
        while (!fits() && size > kMinPoints) c.SetFont("Arial", --size, false);
        LastLayout.FontSize = size;
        LastLayout.Cut = !fits();
    }
    // Column widths at the chosen size (a hidden column keeps its 10 units of
    // space); a grid too wide even now is squeezed to the page and its texts are cut.
    QList<QList<int>> colW;
    for (int i = 0; i < grids.size(); ++i) {
        QList<int> w;
        int total = 0;
        for (int col = 0; col < grids[i]->ColCount(); ++col) {
            const int cw = c.TextWidth(widest[i][col]) + kColSpace;
            w << cw;
            total += cw;
        }
        const int room = pageW - 2 * kMargin;
        // Checked for each grid, because the decider was chosen by text width alone: a grid with
        // shorter texts but more columns can need more room.
        if (total > room) {
            LastLayout.Cut = true;
            // Shares the room in proportion: 600 and 1400 in a room of 1760 become 528 and 1232.
            // Integer division rounds down, so the sum cannot exceed the room.
            for (int &cw : w) cw = cw * room / total;
        }
        colW << w;
    }
    int right = kMargin;
    if (decider >= 0)
        for (int cw : colW[decider]) right += cw;
    for (const auto &w : colW) {
        int t = kMargin;
        for (int cw : w) t += cw;
        right = std::max(right, t);
    }
    // Narrow tables still get a frame and header of at least 70 percent of the page, 1400 on a
    // page 2000 wide.
    if (right < 0.7 * pageW) right = static_cast<int>(std::lround(0.7 * pageW));
    LastLayout.RightEdge = right;

    int y = kMargin;
    DrawPageHeader(c, kMargin, y, right, c.PageNumber());
    // Measured after the header, which has put the chosen font size back.
    const int rowH = c.TextHeight("Test") + 10;
    LastLayout.RowHeight = rowH;
    c.Line(kMargin, y, right, y, kHeavy);
    // Asked when y already stands below the last row drawn. With a page height of 2800 and rows of
    // 50, the page counts as full once y passes 2696.
    auto pageFull = [&] { return pageH < y + 2 * rowH + 4; };

    auto printRow = [&](int gi, int r) {
        TStringGrid *g = grids[gi];
        int x = kMargin;
        for (int col = 0; col < g->ColCount(); ++col) {
            const int cw = colW[gi][col];
            if (g->ColWidths(col) > 0) c.TextOut(x + kCellOfs, y + kCellOfs, Cut(c, g->Cells(col, r), cw - kCellOfs));
            // A hidden column draws no text but still moves x by its spacing, in step with the
            // widths summed for the right edge.
            x += cw;
        }
        y += rowH;
    };
    // Draws the upright lines from top down to the current y, so it has to run before newPage
    // moves y back to the top.
    auto verticals = [&](int gi, int top) {
        TStringGrid *g = grids[gi];
        c.Line(kMargin, top, kMargin, y, kHeavy);
        c.Line(right, top, right, y, kHeavy);
        if (rules == TRules::Info) return;
        // A light rule at the right of every shown column, unless that is the right edge.
        int x = kMargin;
        for (int col = 0; col < g->ColCount(); ++col) {
            x += colW[gi][col];
            if (g->ColWidths(col) > 0 && x < right) c.Line(x, top, x, y, kLight);
        }
    };
    auto newPage = [&] {
        c.NewPage();
        y = kMargin;
        // The page number is read after NewPage, so the header carries the number of the new page.
        DrawPageHeader(c, kMargin, y, right, c.PageNumber());
    };

    for (int gi = 0; gi < grids.size(); ++gi) {
        TStringGrid *g = grids[gi];
        int top = y;
        const int rows = g->RowCount();
        for (int r = 0; r < rows; ++r) {
            printRow(gi, r);
            const bool last = r == rows - 1;
            const bool heavy = r == 0 || last;
            if (heavy || rules == TRules::Table) c.Line(kMargin, y, right, y, heavy ? kHeavy : kLight);
            const bool full = pageFull();
            if (full || last) verticals(gi, top);
            // A new page is started only if more rows, another grid or notes follow, so a table
            // that just fills its page leaves no empty one behind it.
            const bool more = !last || gi + 1 < grids.size() || !Notes.isEmpty();
            if (full && more) {
                newPage();
                top = y;
                if (!last) {
                    // Row 0 serves as the heading and is repeated where a grid goes on. After a
                    // grid's last row it is left out, as the next grid begins with its own row 0.
                    printRow(gi, 0);
                    c.Line(kMargin, y, right, y, kHeavy);
                }
            }
        }
    }
    for (const QString &n : Notes) {
        // Tested before each note, so a page break comes only when there is a note left to print.
        if (pageFull()) newPage();
        c.TextOut(kMargin + 6, y + kCellOfs, n);
        y += rowH;
    }
}
