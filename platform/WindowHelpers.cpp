/*
 * Helps windows make pages scroll, recolour controls as they are enabled or disabled, fit columns
 * and labels to their text, and move bits between a byte buffer and grid cells. ScrollEveryPage
 * walks nested page controls and leaves each page to ScrollPageContent. The two bit functions
 * share Layout and CheckBuffer, so they agree on which bytes and cells a bit count covers. Nothing
 * is remembered here between calls: the state is in the widgets and buffers passed in.
 */
#include "platform/WindowHelpers.h"
#include <QFontMetrics>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include "platform/MaskEdit.h"
#include "platform/VclControls.h"
#include "platform/VclGrid.h"

QWidget *ScrollingPage(QWidget *page, const QString &scrollName, bool noMargins)
{
    auto *outer = new QVBoxLayout(page);
    if (noMargins) outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    if (!scrollName.isEmpty()) scroll->setObjectName(scrollName);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    // Created without a parent because setWidget hands it to the scroll area, which then owns it.
    auto *box = new QWidget;
    scroll->setWidget(box);
    return box;
}

namespace {
// The one widget a page's layout holds, when it holds exactly one and nothing else.
QWidget *SoleWidget(QWidget *page)
{
    QLayout *l = page->layout();
    if (!l || l->count() != 1) return nullptr;
    // Also null when the single item is a spacer or a nested layout; the caller's casts then fail
    // and the page is wrapped like any other.
    return l->itemAt(0)->widget();
}
}

void ScrollPageContent(QWidget *page)
{
    if (!page || (!page->layout() && page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())) return;
    QWidget *sole = SoleWidget(page);
    if (qobject_cast<QAbstractScrollArea *>(sole) || qobject_cast<QTabWidget *>(sole)) return;
    // Listed before the scroll area exists, since that is a direct child of the page too and must
    // not be moved into its own box.
    const QList<QWidget *> controls = page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // The scroll area and its box stand in their places first, so that every
    // control moves once (a move passes fonts and palettes down the tree).
    auto *scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *box = new QWidget;
    box->setAutoFillBackground(false);
    scroll->setWidget(box);
    // The layout moves with the controls it holds; the controls placed by hand follow at their places.
    if (QLayout *l = page->layout()) box->setLayout(l);
    for (QWidget *w : controls) {
        if (w->parentWidget() != page) continue;  // moved with the layout
        // setParent hides a widget and resets its position, so both are read first. A control
        // hidden on purpose carries the explicit mark and stays hidden; one that merely has not
        // been shown yet is shown again below.
        const bool hidden = w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
        const QPoint at = w->pos();
        w->setParent(box);
        w->move(at);
        if (!hidden) w->show();
    }
    // A widget accepts a new layout only when it has none, so this has to come after the old one
    // went to the box.
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

void ScrollEveryPage(TPageControl *pc)
{
    if (!pc) return;
    for (int i = 0; i < pc->PageCount(); ++i) {
        TTabSheet *page = pc->Pages(i);
        // findChildren searches all depths, so a deeply nested page control can be reached more
        // than once. The repeat does nothing: a wrapped page holds just its scroll area, and
        // ScrollPageContent leaves such a page alone.
        for (QTabWidget *tabs : page->findChildren<QTabWidget *>())
            if (auto *inner = dynamic_cast<TPageControl *>(tabs)) ScrollEveryPage(inner);
        ScrollPageContent(page);
    }
}

void KeepPlaceWhenHidden(QWidget *w)
{
    // sizePolicy returns a copy, so the change counts only once it is set back.
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

namespace {
template <class T>
void SetEdit(T *e, bool on)
{
    e->SetEnabled(on);
    e->SetReadOnly(!on);
    e->SetColor(on ? clWindow : clBtnFace);
    e->SetFontColor(on ? clWindowText : clBtnShadow);
}
template <class T>
void SetColoured(T *c, bool on)
{
    c->SetEnabled(on);
    c->SetColor(on ? clWindow : clBtnFace);
    c->SetFontColor(on ? clWindowText : clBtnShadow);
}
void SetControl(QWidget *control, bool on)
{
    if (!control) return;
    if (auto *m = dynamic_cast<TMaskEdit *>(control)) SetEdit(m, on);
    else if (auto *e = dynamic_cast<TEdit *>(control)) SetEdit(e, on);
    else if (auto *s = dynamic_cast<TSpinEdit *>(control)) SetEdit(s, on);
    else if (auto *c = dynamic_cast<TComboBox *>(control)) SetColoured(c, on);
    else if (auto *g = dynamic_cast<TStringGrid *>(control)) SetColoured(g, on);
    else control->setEnabled(on);
}

struct BitCells {
    int bytes, bits;
};
// Splits a bit count into bytes and bits per byte: 5 gives one byte of 5 bits, 16 gives two bytes
// of 8, 20 also gives two bytes, and 0 or less gives nothing to do.
BitCells Layout(int bitCount)
{
    if (bitCount < 8) return {bitCount > 0 ? 1 : 0, std::max(0, bitCount)};
    return {bitCount / 8, 8};
}
void CheckBuffer(std::size_t size, int firstByte, int bytes)
{
    // The sum is made in long long so that a large firstByte cannot overflow. With a size of 4 and
    // 2 bytes wanted, firstByte 2 passes and 3 is refused, with 0 to 2 reported as the range.
    if (firstByte < 0 || static_cast<long long>(firstByte) + bytes > static_cast<long long>(size))
        RaiseRangeError("bit buffer", firstByte, 0, static_cast<long long>(size) - bytes);
}
}

void EnableControl(QWidget *control) { SetControl(control, true); }
void DisableControl(QWidget *control) { SetControl(control, false); }

bool CellSelected(int col, int row, const TStringGrid *grid)
{
    // The current cell counts as selected even when the selection rectangle does not cover it; the
    // rectangle's edges are inclusive.
    if (col == grid->Col() && row == grid->Row()) return true;
    const TGridRect s = grid->Selection();
    return col >= s.Left && col <= s.Right && row >= s.Top && row <= s.Bottom;
}

void HighlightSelectedCell(int col, int row, TStringGrid *grid)
{
    if (!CellSelected(col, row, grid)) return;
    // Only the canvas colours change, so this must run before the cell is painted.
    grid->Canvas()->Font().SetColor(clHighlightText);
    grid->Canvas()->Brush().SetColor(clHighlight);
}

void AutoSizeColumn(TStringGrid *grid, int col)
{
    if (col < 0 || col >= grid->ColCount() || grid->RowCount() < 1) return;
    QString widest;
    int best = -1;
    for (int r = 1; r < grid->RowCount(); ++r) {
        QString t = grid->Cells(col, r);
        while (!t.isEmpty() && t.back() == ' ') t.chop(1);
        // Measures with the canvas's current font, whereas WidenColumnFor uses the grid widget's
        // own. The result replaces the old width, so this can also narrow a column: a widest text
        // of 40 pixels gives 45.
        const int w = grid->Canvas()->TextWidth(t);
        if (w > best) {
            best = w;
            widest = t;
        }
    }
    if (widest.isEmpty()) return;
    grid->SetColWidths(col, best + 5);
}

namespace {
// A cell's text starts 2 pixels in; as much again stays free after it.
constexpr int CellTextRoom = 5;
int TextWidthIn(const QFont &font, QString t)
{
    while (!t.isEmpty() && t.back() == ' ') t.chop(1);
    return QFontMetrics(font).horizontalAdvance(t);
}
}

void WidenColumnFor(TStringGrid *grid, int col, const QStringList &texts)
{
    if (col < 0 || col >= grid->ColCount()) return;
    // Starting from the present width means the column can only grow: at 60 pixels, a text of 50
    // needs 55 and changes nothing, while one of 70 gives 75.
    int w = grid->ColWidths(col);
    for (const QString &t : texts) w = std::max(w, TextWidthIn(grid->font(), t) + CellTextRoom);
    if (w != grid->ColWidths(col)) grid->SetColWidths(col, w);
}

void WidenColumnsForCells(TStringGrid *grid)
{
    for (int c = 0; c < grid->ColCount(); ++c) {
        QStringList texts;
        for (int r = 0; r < grid->RowCount(); ++r) texts << grid->Cells(c, r);
        WidenColumnFor(grid, c, texts);
    }
}

void WidenLabelFor(QWidget *label, const QStringList &texts)
{
    int w = 0;
    for (const QString &t : texts) w = std::max(w, QFontMetrics(label->font()).horizontalAdvance(t));
    // What margins and borders take from the label's width. A text of 80 pixels with a frame of 6
    // asks for a minimum of 88; a larger existing minimum is kept.
    const int frame = label->width() - label->contentsRect().width();
    label->setMinimumWidth(std::max(label->minimumWidth(), w + frame + 2));
    if (label->width() < label->minimumWidth()) label->resize(label->minimumWidth(), label->height());
}

QString PadToTextWidth(const TCanvas &canvas, const QString &text, const QString &reference)
{
    QString t = text;
    const int target = canvas.TextWidth(reference);
    // If a blank has no width, the loop below would never reach the target.
    if (canvas.TextWidth(QStringLiteral(" ")) <= 0) return t;
    while (canvas.TextWidth(t) < target) t += ' ';
    return t;
}

void BitsToCells(const std::uint8_t *buffer, std::size_t bufferSize, int firstByte, TStringGrid *grid,
                 int startCol, int startRow, int bitCount, bool alongRow, bool highestFirst)
{
    const BitCells l = Layout(bitCount);
    // Checked before the first cell is written, so a refused range leaves the grid as it was.
    CheckBuffer(bufferSize, firstByte, l.bytes);
    for (int i = 0; i < l.bytes; ++i) {
        const std::uint8_t b = buffer[firstByte + i];
        for (int j = 0; j < l.bits; ++j) {
            // With highestFirst, byte 0x05 puts \" X\" at steps 5 and 7. A bitCount of 3 then
            // shows bits 7, 6 and 5, not the lowest three.
            const int bit = highestFirst ? 7 - j : j;
            const int c = alongRow ? startCol + 8 * i + j : startCol;
            const int r = alongRow ? startRow : startRow + 8 * i + j;
            grid->SetCells(c, r, (b >> bit) & 1 ? QStringLiteral(" X") : QString());
        }
    }
}

void CellsToBits(std::uint8_t *buffer, std::size_t bufferSize, int firstByte, TStringGrid *grid, int startCol,
                 int startRow, int bitCount, bool alongRow, bool highestFirst)
{
    const BitCells l = Layout(bitCount);
    CheckBuffer(bufferSize, firstByte, l.bytes);
    for (int i = 0; i < l.bytes; ++i) {
        // Starts from the stored byte so that bits without a cell survive. With bitCount 3 and
        // highestFirst, 0x1F and the cells \" X\", empty, \" X\" give 0xBF: bits 7 and 5 set, 6
        // cleared, the lower five kept.
        std::uint8_t b = buffer[firstByte + i];
        for (int j = 0; j < l.bits; ++j) {
            const int bit = highestFirst ? 7 - j : j;
            const int c = alongRow ? startCol + 8 * i + j : startCol;
            const int r = alongRow ? startRow : startRow + 8 * i + j;
            if (grid->Cells(c, r) == QStringLiteral(" X"))
                b = static_cast<std::uint8_t>(b | (1u << bit));
            else
                b = static_cast<std::uint8_t>(b & ~(1u << bit));
        }
        buffer[firstByte + i] = b;
    }
}
