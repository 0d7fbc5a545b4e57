/*
 * Shows up to four stacked grids in a scrolling preview and draws the same cells on a print
 * canvas. Reports fill the grids through SetCell or CopyGrid, showing the window fits the columns
 * to their texts, and PrintGrids measures the texts afresh in the canvas's font. It settles one
 * font size and one right edge for all printed grids before it draws, so that the pages of a print
 * share the same frame. Columns of width 0 keep their cells but take no room on screen or paper.
 */
#include "shell/DrukSG3.h"
#include <cmath>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include "core/CommLog.h"
#include "core/Teksty.h"
#include "shell/PrintTarget.h"

TFormDrukSG *FormDrukSG = nullptr;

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

class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override
    {
        const QPalette &pal = opt.widget ? opt.widget->palette() : QApplication::palette();
        p->fillRect(opt.rect, pal.color(QPalette::Base));
        p->setPen(pal.color(QPalette::Text));
        p->setFont(opt.font);
        p->drawText(opt.rect.adjusted(1, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, idx.data().toString());
    }
};

QString Cut(TPrintCanvas &c, QString s, int width)
{
    while (!s.isEmpty() && c.TextWidth(s) > width) s.chop(1);
    return s;
}
}  // namespace

// ---- grid -----------------------------------------------------------------------
TSGrid::TSGrid(QWidget *parent) : QTableWidget(15, 1, parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setDefaultSectionSize(18);
    setColumnCount(15);
    setRowCount(1);
    for (int c = 0; c < 15; ++c) setColumnWidth(c, 30);
    // LayoutPreview sizes the grids to hold all their rows and columns, so scrolling is left to
    // ScrollBox1.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setItemDelegate(new CellDelegate(this));
}

void TSGrid::SetColCount(int n)
{
    const int old = columnCount();
    setColumnCount(std::max(0, n));
    for (int c = old; c < n; ++c) SetColWidth(c, 30);
}

void TSGrid::SetRowCount(int n) { setRowCount(std::max(0, n)); }

// Pairs with SetColWidth: a column set to 0 or less is hidden and reads back as 0, which the
// layout and printing code take as the sign to skip it.
int TSGrid::ColWidth(int col) const { return isColumnHidden(col) ? 0 : columnWidth(col); }

void TSGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= columnCount()) return;
    setColumnHidden(col, width <= 0);
    if (width > 0) setColumnWidth(col, width);
}

QString TSGrid::Cell(int col, int row) const
{
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

void TSGrid::SetCell(int col, int row, const QString &text)
{
    if (col < 0 || row < 0) return;
    // Writing past the edge grows the grid, so a report need not set its size first; negative
    // indexes are ignored.
    if (col >= columnCount()) SetColCount(col + 1);
    if (row >= rowCount()) SetRowCount(row + 1);
    QTableWidgetItem *it = item(row, col);
    if (!it) setItem(row, col, it = new QTableWidgetItem);
    it->setText(text);
}

// ---- window ---------------------------------------------------------------------
TFormDrukSG::TFormDrukSG(QWidget *parent) : QDialog(parent)
{
    ScrollBox1 = new QScrollArea(this);
    m_content = new QWidget;
    m_content->setAutoFillBackground(true);
    ScrollBox1->setWidget(m_content);
    // With resizing off, the content keeps the size that LayoutPreview gives it and the scroll
    // area scrolls over it.
    ScrollBox1->setWidgetResizable(false);
    SG = new TSGrid(m_content);
    SGA = new TSGrid(m_content);
    SGB = new TSGrid(m_content);
    SGC = new TSGrid(m_content);
    Grids = {SG, SGA, SGB, SGC};
    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(40);
    BitBtn1 = new QPushButton(Panel1);
    BitBtn2 = new QPushButton(Panel1);
    BitBtn1->setDefault(true);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(ScrollBox1, 1);
    lay->addWidget(Panel1);
    setWindowTitle("FormDrukSG");
    resize(900, 650);
    BitBtn1->setText(Tekst(txt::PgBtnPrint));
    BitBtn2->setText(Tekst(txt::PgBtnCancel));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { PrintWithSetup(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormDrukSG::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    const int w = Panel1->width();
    BitBtn2->move(w - 90, 8);
    BitBtn1->move(w - 170, 8);
    BitBtn1->resize(75, 25);
    BitBtn2->resize(75, 25);
}

// Blanks the texts only: row and column counts, widths, titles and notes stay from the previous
// report.
void TFormDrukSG::ClearGrids()
{
    ScrollBox1->horizontalScrollBar()->setValue(0);
    ScrollBox1->verticalScrollBar()->setValue(0);
    for (TSGrid *g : Grids)
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->ColCount(); ++c)
                if (QTableWidgetItem *it = g->item(r, c)) it->setText(QString());
}

void TFormDrukSG::CopyGrid(const QTableWidget *source, TSGrid *target)
{
    CopyGrid(
        source->columnCount(), source->rowCount(),
        [source](int c) { return source->isColumnHidden(c) ? 0 : source->columnWidth(c); },
        [source](int c, int r) {
            const QTableWidgetItem *it = source->item(r, c);
            return it ? it->text() : QString();
        },
        target);
}

void TFormDrukSG::CopyGrid(int colCount, int rowCount, const std::function<int(int)> &colWidth,
                           const std::function<QString(int, int)> &cell, TSGrid *target)
{
    // Resizing first drops rows and columns left over from a larger report.
    target->SetColCount(colCount);
    target->SetRowCount(rowCount);
    for (int c = 0; c < colCount; ++c) {
        target->SetColWidth(c, colWidth(c));
        for (int r = 0; r < rowCount; ++r) target->SetCell(c, r, cell(c, r));
    }
}

void TFormDrukSG::LayoutPreview()
{
    int y = 0, maxW = 0;
    for (TSGrid *g : Grids) {
        if (g != SG && g->isHidden()) continue;
        g->setFont(SG->font());
        const QFontMetrics fm(g->font());
        for (int c = 0; c < g->ColCount(); ++c) {
            if (g->ColWidth(c) <= 0) continue;
            // Starts from the present width, so a column is widened for a long text but not
            // narrowed for short ones.
            int w = g->ColWidth(c);
            for (int r = 0; r < g->RowCount(); ++r) w = std::max(w, fm.horizontalAdvance(g->Cell(c, r) + ' '));
            g->SetColWidth(c, w);
        }
        int width = 3;
        for (int c = 0; c < g->ColCount(); ++c) width += g->ColWidth(c);
        const int height = g->RowCount() * (g->DefaultRowHeight() + 1);
        for (int r = 0; r < g->RowCount(); ++r) g->setRowHeight(r, g->DefaultRowHeight());
        g->setGeometry(0, y, width, height);
        y += height;
        maxW = std::max(maxW, width);
    }
    m_content->resize(std::max(maxW, 10), std::max(y, 10));
}

void TFormDrukSG::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    LayoutPreview();
}

void TFormDrukSG::PrintWithSetup()
{
    if (!Printer().SetupDialog(this)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = PrintDocument();
    QApplication::restoreOverrideCursor();
    if (!ok) {
        QMessageBox::critical(this, QString(), Tekst(txt::PgPrintFailed) + Printer().PrinterName());
        return;
    }
    accept();
}

bool TFormDrukSG::PrintDocument()
{
    TPrintCanvas &c = Printer();
    if (!c.BeginDoc(PageTitle)) return false;
    PrintGrids(c, TRules::Table);
    c.EndDoc();
    LogLine("DRUK: " + PageTitle);
    return true;
}

// Like PrintInfoPage, this only draws: unlike PrintDocument it neither begins nor ends a document
// on c, which is left to the caller.
void TFormDrukSG::PrintTables(TPrintCanvas &c) { PrintGrids(c, TRules::Table); }

void TFormDrukSG::PrintInfoPage(TPrintCanvas &c) { PrintGrids(c, TRules::Info); }

// Draws two bands of height H + Hb and moves y to the lower edge, where the table begins. With y =
// 120, H = 40 and Hb = 42 the lines lie at 120, 202 and 284. On return the font is regular Arial
// at the caller's size, because that size may have been reduced for a wide table and the rows that
// follow depend on it.
void TFormDrukSG::DrawPageHeader(TPrintCanvas &c, int left, int &y, int right, int page)
{
    const int keepSize = c.FontSize();
    c.SetFont("Arial", 10, true);
    const int Hb = c.TextHeight("Test");
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = ' ' + QLocale().toString(now.date(), QLocale::ShortFormat) + ' ' + now.time().toString("HH:mm") + ' ';
    const int W = c.TextWidth(date);
    c.SetFont("Arial", 10, false);
    const int H = c.TextHeight("Test");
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
    const QString titles[2] = {Cut(c, FileTitle, room), Cut(c, PageTitle, room)};
    const int ys[2] = {y + H / 2, y1 + H / 2};
    for (int i = 0; i < 2; ++i) {
        const int x = (right - left - c.TextWidth(titles[i]) - W) / 2;
        // A title exactly as wide as the room gives x = 21 / 2 = 10, which is outside the frame
        // when left is 120. The clamp starts it at 123, and it then ends 3 units before the line
        // of the date column.
        c.TextOut(std::max(x, left + 3), ys[i], titles[i]);
    }
    y = y2;
    c.SetFont("Arial", keepSize, false);
}

void TFormDrukSG::PrintGrids(TPrintCanvas &c, TRules rules)
{
    c.SetFont("Arial", 10, false);
    const int pageW = c.PageWidth(), pageH = c.PageHeight();
    QList<TSGrid *> grids;
    // isHidden asks for the grid's own state, so grids are also found while the window is not on
    // screen.
    for (TSGrid *g : Grids)
        if (!g->isHidden()) grids.append(g);

    // Widest text of every column (with one space); hidden columns have none.
    auto widestTexts = [&](TSGrid *g) {
        QStringList w;
        for (int col = 0; col < g->ColCount(); ++col) {
            QString best;
            if (g->ColWidth(col) > 0)
                for (int r = 0; r < g->RowCount(); ++r) {
                    const QString s = g->Cell(col, r) + ' ';
                    if (c.TextWidth(s) > c.TextWidth(best)) best = s;
                }
            // The text is kept, not its width, since it has to be measured again at each smaller
            // size.
            w << best;
        }
        return w;
    };
    QList<QStringList> widest;
    for (TSGrid *g : grids) widest << widestTexts(g);
    int decider = -1, deciderW = -1;
    for (int i = 0; i < grids.size(); ++i) {
        const int w = c.TextWidth(widest[i].join(QString()));
        // The grid with the longest joined texts sets the font size; on a tie the first one does,
        // and without visible grids decider stays -1.
        if (w > deciderW) {
            deciderW = w;
            decider = i;
        }
    }
    LastLayout = TLayout();
    if (decider >= 0) {
        int size = 10;
        // Each column, hidden ones too, adds 10 units: a page 2000 wide has room for 1760, so five
        // columns leave 1710 for the texts.
        auto fits = [&] { return pageW - 2 * kMargin >= c.TextWidth(widest[decider].join(QString())) + kColSpace * grids[decider]->ColCount(); };
        while (!fits() && size > kMinPoints) c.SetFont("Arial", --size, false);
        LastLayout.FontSize = size;
        LastLayout.Cut = !fits();
    }
    // Column widths at the chosen size; a grid too wide even now is squeezed
    // to the page and its texts are cut.
    QList<QList<int>> colW;
    for (int i = 0; i < grids.size(); ++i) {
        QList<int> w;
        int total = 0;
        for (int col = 0; col < grids[i]->ColCount(); ++col) {
            const int cw = grids[i]->ColWidth(col) > 0 ? c.TextWidth(widest[i][col]) + kColSpace : 0;
            w << cw;
            total += cw;
        }
        const int room = pageW - 2 * kMargin;
        // This can also catch a grid with shorter texts than the decider's but more columns, and
        // so more spacing.
        if (total > room) {
            LastLayout.Cut = true;
            // Scales in proportion: widths 600, 900 and 700 in a room of 1760 become 480, 720 and
            // 560. Rounding down keeps the sum within the room.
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
    // Narrow tables still get a frame of about 70 percent of the page, 1400 on a page of 2000, so
    // the header does not shrink with them.
    if (right < 0.7 * pageW) right = static_cast<int>(std::lround(0.7 * pageW));
    LastLayout.RightEdge = right;

    int y = kMargin;
    DrawPageHeader(c, kMargin, y, right, c.PageNumber());
    const int rowH = c.TextHeight("Test") + 10;
    LastLayout.RowHeight = rowH;
    c.Line(kMargin, y, right, y, kHeavy);
    // Asked with y at the top of the next row, it wants room for two rows and 4 units. With pageH
    // 3000 and rowH 60, the page counts as full once y exceeds 2876.
    auto pageFull = [&] { return pageH < y + 2 * rowH + 4; };

    auto printRow = [&](int gi, int r) {
        TSGrid *g = grids[gi];
        int x = kMargin;
        for (int col = 0; col < g->ColCount(); ++col) {
            const int cw = colW[gi][col];
            if (cw <= 0) continue;
            c.TextOut(x + kCellOfs, y + kCellOfs, Cut(c, g->Cell(col, r), cw - kCellOfs));
            x += cw;
        }
        // The callers rely on y having moved on when they draw the line under the row.
        y += rowH;
    };
    // Draws from top down to the present y, so it has to run after the page's last row and before
    // newPage resets y.
    auto verticals = [&](int gi, int top) {
        TSGrid *g = grids[gi];
        c.Line(kMargin, top, kMargin, y, kHeavy);
        c.Line(right, top, right, y, kHeavy);
        if (rules == TRules::Info) return;
        int lastVisible = -1;
        for (int col = 0; col < g->ColCount(); ++col)
            if (colW[gi][col] > 0) lastVisible = col;
        int x = kMargin;
        // No line follows the last visible column: the frame's right edge closes it, even when the
        // table is narrower than the frame.
        for (int col = 0; col < lastVisible; ++col) {
            if (colW[gi][col] <= 0) continue;
            x += colW[gi][col];
            c.Line(x, top, x, y, kLight);
        }
    };
    auto newPage = [&] {
        c.NewPage();
        y = kMargin;
        DrawPageHeader(c, kMargin, y, right, c.PageNumber());
    };

    for (int gi = 0; gi < grids.size(); ++gi) {
        TSGrid *g = grids[gi];
        int top = y;
        const int rows = g->RowCount();
        for (int r = 0; r < rows; ++r) {
            printRow(gi, r);
            const bool last = r == rows - 1;
            const bool heavy = r == 0 || last;
            // With Info rules, only the first and the last row get a line under them.
            if (heavy || rules == TRules::Table) c.Line(kMargin, y, right, y, heavy ? kHeavy : kLight);
            const bool full = pageFull();
            if (full || last) verticals(gi, top);
            // When nothing is left to print, a full page must not be followed by one that holds
            // only a header.
            const bool more = !last || gi + 1 < grids.size() || !Notes.isEmpty();
            if (full && more) {
                newPage();
                top = y;
                // A table that goes on repeats its header row; after its last row, the next grid
                // brings its own.
                if (!last) {
                    printRow(gi, 0);
                    c.Line(kMargin, y, right, y, kHeavy);
                }
            }
        }
    }
    // Notes follow the last grid, one row each and without rules, and each checks for room before
    // it is drawn.
    for (const QString &n : Notes) {
        if (pageFull()) newPage();
        c.TextOut(kMargin + 6, y + kCellOfs, n);
        y += rowH;
    }
}
