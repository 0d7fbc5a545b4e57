/*
 * Implements a scrolling grid of text cells with a selection and one in-place editor that is laid
 * over the cell being edited. Texts sit in a sparse map, and the geometry functions derive
 * positions from the widths, the heights and the first scrolled column and row. Keys and mouse
 * moves end in MoveTo, which asks OnSelectCell, closes the editor, sets the selection and scrolls
 * the cell into view. Typing in the editor is stored at once and passed to OnSetEditText; Escape
 * undoes it from values kept when the editor was filled. Flags for updating, storing and painting
 * keep these paths from setting each other off.
 */
#include "platform/VclGrid.h"
#include <QApplication>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolTip>

namespace {
// The column takes the high 32 bits and the row the low ones: column 2, row 5 is
// 0x0000000200000005. SetColCount and SetRowCount take keys apart again, so they depend on this
// layout. The cast to quint32 stops a negative row from spilling its sign bits into the column.
quint64 CellKey(int col, int row) { return (static_cast<quint64>(static_cast<quint32>(col)) << 32) | static_cast<quint32>(row); }

// Where F2 puts the cursor: after the text. In a masked editor that is after
// its last filled input position, not the mask's end, where no key goes in.
int EditorTextEnd(const TMaskEdit &e)
{
    // With the text "12:__", a literal at 2 and '_' as the blank, the loop leaves end at 1 and the
    // search for the next input position starts at 2. A negative answer there means none is left,
    // and the cursor goes to the mask's length.
    const QString t = e.EditText();
    if (!e.IsMasked()) return static_cast<int>(t.size());
    const TEditMask &m = e.Mask();
    int end = -1;
    for (int i = 0; i < m.Length() && i < t.size(); ++i)
        if (!m.IsLiteral(i) && t[i] != m.Blank()) end = i;
    if (end < 0) return std::max(0, m.NextInput(0));
    const int next = m.NextInput(end + 1);
    return next < 0 ? m.Length() : next;
}
}

// ---- TInplaceEdit -------------------------------------------------------------------------------
TInplaceEdit::TInplaceEdit(TStringGrid *grid) : TMaskEdit(grid->viewport()), m_grid(grid)
{
    // The editor is a child of the viewport, so CellRect's coordinates serve as its geometry
    // unchanged and it is clipped at the viewport's edge.
    setFrame(false);
    hide();
    // Keys typed into the editor go through the grid's key handlers.
    OnKeyPress = [grid](TObject *, TKeyChar &k) {
        if (grid->OnKeyPress) grid->OnKeyPress(grid, k);
    };
    // The grid's handlers are looked up at each key, so ones assigned later work too, and they get
    // the grid as Sender, not the editor.
    OnKeyDown = [grid](TObject *, int &k, TShiftState s) {
        if (grid->OnKeyDown) grid->OnKeyDown(grid, k, s);
    };
    OnChange = [grid](TObject *) { grid->EditorChanged(); };
}

// Decides whether a key belongs to the grid or to the text; true means the grid has dealt with it.
// EditorKey may have closed the editor by then.
bool TInplaceEdit::ForwardKey(QKeyEvent *e)
{
    const bool noSel = !hasSelectedText();
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        m_grid->EditorKey(e);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (m_grid->Options() & goTabs) {
            m_grid->EditorKey(e);
            return true;
        }
        return false;
    case Qt::Key_Left:
        // Left leaves the cell only from the very start of the text, and Right only from its end.
        // Just after ShowEditor the whole text is selected, so the first arrow key drops the
        // selection and stays in the editor.
        if (noSel && cursorPosition() == 0 && !(e->modifiers() & Qt::ShiftModifier)) {
            m_grid->EditorKey(e);
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (noSel && cursorPosition() >= text().size() && !(e->modifiers() & Qt::ShiftModifier)) {
            m_grid->EditorKey(e);
            return true;
        }
        return false;
    default: return false;
    }
}

void TInplaceEdit::focusOutEvent(QFocusEvent *e)
{
    TMaskEdit::focusOutEvent(e);
    // Leaving the editor for another control leaves the grid.
    QWidget *to = QApplication::focusWidget();
    // Qt has already switched the focus widget when this event arrives, so it names the receiver.
    // A popup menu or a switch to another window is no leaving: the editor stays open and OnExit
    // does not run.
    if (to != m_grid && e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason &&
        m_grid->OnExit)
        m_grid->OnExit(m_grid);
    // HideEditor itself moves the focus to the grid while the editor is still visible, so this
    // calls it a second time from within. The inner call finds the focus gone and just hides the
    // editor.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason && isVisible() &&
        !(m_grid->Options() & goAlwaysShowEditor))
        m_grid->HideEditor();
}

// ---- TStringGrid: size and layout --------------------------------------------------------------------
TStringGrid::TStringGrid(QWidget *parent, int colCount, int rowCount)
    : TControlT<QAbstractScrollArea>(parent), m_colCount(colCount), m_rowCount(rowCount)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSize(9);
    setFont(f);
    m_canvas.Font().Assign(f, clWindowText);
    InitColor(clWindow, QPalette::Base, false);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, mouse moves, and so OnMouseMove, would come only while a button is held.
    viewport()->setMouseTracking(true);
    m_editor = new TInplaceEdit(this);
    m_editor->setFont(f);
    UpdateScrollBars();
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::ApplyColor()
{
    vcl::ApplyPaletteColor(this, QPalette::Base, m_color, false);
    viewport()->update();
}

// Texts in dropped columns are lost, so growing the grid again shows them empty; their set widths
// are kept. A current cell that was cut off moves to the last column, and clearing the two flags
// makes the next key or click on it ask OnSelectCell again. The selection shrinks to the current
// cell.
void TStringGrid::SetColCount(int n)
{
    if (n < 1) n = 1;
    if (n == m_colCount) return;
    HideEditor();
    for (auto it = m_cells.begin(); it != m_cells.end();)
        it = static_cast<int>(it.key() >> 32) >= n ? m_cells.erase(it) : std::next(it);
    m_colCount = n;
    if (m_col >= n) {
        // The result can lie outside the grid: with one fixed column and n = 1 the current column
        // becomes 1. MoveTo, ShowEditor and EnterCurrentCell therefore check against the counts.
        m_col = std::max(m_fixedCols, n - 1);
        m_currentEntered = m_currentRefused = false;
    }
    m_sel = TGridRect{m_col, m_row, m_col, m_row};
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetRowCount(int n)
{
    if (n < 1) n = 1;
    if (n == m_rowCount) return;
    HideEditor();
    // The low half of the key is the row; erase returns the next entry, so the loop must not
    // advance again after it.
    for (auto it = m_cells.begin(); it != m_cells.end();)
        it = static_cast<int>(it.key() & 0xFFFFFFFFu) >= n ? m_cells.erase(it) : std::next(it);
    m_rowCount = n;
    if (m_row >= n) {
        m_row = std::max(m_fixedRows, n - 1);
        m_currentEntered = m_currentRefused = false;
    }
    m_sel = TGridRect{m_col, m_row, m_col, m_row};
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetFixedCols(int n)
{
    // The current cell and the first scrolled column must never lie among the fixed columns, so
    // both are pushed right when the fixed part grows.
    m_fixedCols = std::max(0, n);
    if (m_col < m_fixedCols) {
        m_col = m_fixedCols;
        m_currentEntered = m_currentRefused = false;
    }
    if (m_leftCol < m_fixedCols) m_leftCol = m_fixedCols;
    m_sel = TGridRect{m_col, m_row, m_col, m_row};
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetFixedRows(int n)
{
    m_fixedRows = std::max(0, n);
    if (m_row < m_fixedRows) {
        m_row = m_fixedRows;
        m_currentEntered = m_currentRefused = false;
    }
    if (m_topRow < m_fixedRows) m_topRow = m_fixedRows;
    m_sel = TGridRect{m_col, m_row, m_col, m_row};
    UpdateScrollBars();
    viewport()->update();
}

// Also forgets the widths set for single columns, so the default has to be set before them.
void TStringGrid::SetDefaultColWidth(int w)
{
    m_defColWidth = w;
    m_colWidths.clear();
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetDefaultRowHeight(int h)
{
    m_defRowHeight = h;
    m_rowHeights.clear();
    UpdateScrollBars();
    viewport()->update();
}

// A column without a width of its own has the default. A negative width hides the column together
// with its grid line, while width 0 still shows the line.
int TStringGrid::ColWidths(int col) const
{
    if (col < 0 || col >= m_colCount) RaiseRangeError("grid column", col, 0, m_colCount - 1);
    return m_colWidths.value(col, m_defColWidth);
}

void TStringGrid::SetColWidths(int col, int w)
{
    if (col < 0 || col >= m_colCount) RaiseRangeError("grid column", col, 0, m_colCount - 1);
    m_colWidths[col] = w;
    // The scroll bars come first: their new range can shift the first visible column, and the
    // editor must be placed after that.
    UpdateScrollBars();
    PlaceEditor();
    viewport()->update();
}

int TStringGrid::RowHeights(int row) const
{
    if (row < 0 || row >= m_rowCount) RaiseRangeError("grid row", row, 0, m_rowCount - 1);
    return m_rowHeights.value(row, m_defRowHeight);
}

void TStringGrid::SetRowHeights(int row, int h)
{
    if (row < 0 || row >= m_rowCount) RaiseRangeError("grid row", row, 0, m_rowCount - 1);
    m_rowHeights[row] = h;
    UpdateScrollBars();
    PlaceEditor();
    viewport()->update();
}

void TStringGrid::SetGridLineWidth(int w)
{
    m_lineWidth = std::max(0, w);
    viewport()->update();
}

void TStringGrid::SetOptions(TGridOptions o)
{
    m_options = o;
    if (!(o & goEditing)) HideEditor();
    viewport()->update();
}

void TStringGrid::SetFixedColor(TColor c)
{
    m_fixedColor = c;
    viewport()->update();
}

// ---- cells ------------------------------------------------------------------------------------------
void TStringGrid::CheckCell(int col, int row) const
{
    if (col < 0 || col >= m_colCount) RaiseRangeError("grid column", col, 0, m_colCount - 1);
    if (row < 0 || row >= m_rowCount) RaiseRangeError("grid row", row, 0, m_rowCount - 1);
}

QString TStringGrid::Cells(int col, int row) const
{
    CheckCell(col, row);
    return m_cells.value(CellKey(col, row));
}

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    CheckCell(col, row);
    // A cell set from code while its editor is open: the editor shows the new text and Esc
    // returns to it. Not the editor's own store (nor a page rule it runs), nor a paint.
    if (col == m_editCol && row == m_editRow && EditorMode() && !m_editorStoring && !m_painting) RefillEditor(text);
    StoreCell(col, row, text);
}

// Only non-empty texts are held, so a missing cell and an empty one are the same thing. An
// unchanged text returns early and costs no repaint.
void TStringGrid::StoreCell(int col, int row, const QString &text)
{
    const quint64 k = CellKey(col, row);
    if (m_cells.value(k) == text) return;
    if (text.isEmpty())
        m_cells.remove(k);
    else
        m_cells.insert(k, text);
    // Set while painting: kept, but no new paint is asked for (no loop).
    if (!m_painting) viewport()->update(CellRect(col, row).ToQRect());
}

// Loads a text set by code into the open editor and makes it the new starting point for Escape.
// What the user typed before this can no longer be undone.
void TStringGrid::RefillEditor(const QString &cell)
{
    QString text = cell;
    if (OnGetEditText) OnGetEditText(this, m_editCol, m_editRow, text);
    if (text == m_editor->Text()) {
        // The text the editor shows already: its caret and selection stay, and Esc and undo
        // go back to it.
        m_editor->MakeOriginal();
    } else {
        m_editorUpdating = true;
        m_editor->SetText(text);  // under the user's keys the caret keeps its place
        m_editorUpdating = false;
    }
    // Three starting texts are kept because they can differ: what the editor shows under its mask,
    // what the cell holds, and what OnGetEditText made of it. Clearing m_editImage makes the next
    // keystroke take a new copy of the image.
    m_editStart = m_editor->EditText();
    m_editCellStart = cell;
    m_editGiven = text;
    m_editEdited = false;
    ++m_editSerial;
    m_editImage = nullptr;
}

QStringList TStringGrid::Cols(int col) const
{
    QStringList l;
    for (int r = 0; r < m_rowCount; ++r) l << Cells(col, r);
    return l;
}

QStringList TStringGrid::Rows(int row) const
{
    QStringList l;
    for (int c = 0; c < m_colCount; ++c) l << Cells(c, row);
    return l;
}

void TStringGrid::ClearCells()
{
    // Without this, Escape after some typing would bring the cleared cell's old text back.
    if (EditorMode() && !m_editorStoring) RefillEditor(QString());
    m_cells.clear();
    viewport()->update();
}

void TStringGrid::SetCellHint(int col, int row, const QString &hint)
{
    CheckCell(col, row);
    if (hint.isEmpty())
        m_hints.remove(CellKey(col, row));
    else
        m_hints.insert(CellKey(col, row), hint);
}

QString TStringGrid::CellHint(int col, int row) const
{
    CheckCell(col, row);
    return m_hints.value(CellKey(col, row));
}

// ---- geometry ----------------------------------------------------------------------------------------
int TStringGrid::ColLeft(int col) const
{
    int x = 0;
    if (col < m_fixedCols) {
        for (int c = 0; c < col; ++c) x += std::max(0, ColWidths(c)) + (ColWidths(c) >= 0 ? m_lineWidth : 0);
        return x;
    }
    if (col < m_leftCol) return -1;
    for (int c = 0; c < m_fixedCols && c < m_colCount; ++c)
        x += std::max(0, ColWidths(c)) + (ColWidths(c) >= 0 ? m_lineWidth : 0);
    for (int c = m_leftCol; c < col; ++c) x += std::max(0, ColWidths(c)) + (ColWidths(c) >= 0 ? m_lineWidth : 0);
    return x;
}

int TStringGrid::RowTop(int row) const
{
    // Works like ColLeft, except that a row of negative height still takes up its grid line.
    int y = 0;
    if (row < m_fixedRows) {
        for (int r = 0; r < row; ++r) y += std::max(0, RowHeights(r)) + m_lineWidth;
        return y;
    }
    if (row < m_topRow) return -1;
    for (int r = 0; r < m_fixedRows && r < m_rowCount; ++r) y += std::max(0, RowHeights(r)) + m_lineWidth;
    for (int r = m_topRow; r < row; ++r) y += std::max(0, RowHeights(r)) + m_lineWidth;
    return y;
}

// Right and bottom are exclusive and leave out the grid line. A cell outside the grid or scrolled
// out gives an empty rectangle, which callers can tell by its size; one beyond the right or bottom
// edge still gives its full place.
TRect TStringGrid::CellRect(int col, int row) const
{
    if (col < 0 || col >= m_colCount || row < 0 || row >= m_rowCount) return TRect{};
    const int x = ColLeft(col), y = RowTop(row);
    if (x < 0 || y < 0) return TRect{};
    const int w = std::max(0, ColWidths(col)), h = std::max(0, RowHeights(row));
    return TRect{x, y, x + w, y + h};
}

bool TStringGrid::MouseToCell(int x, int y, int &col, int &row) const
{
    col = row = -1;
    for (int c = 0; c < m_colCount; ++c) {
        const int l = ColLeft(c);
        if (l < 0) continue;
        if (l > x) break;
        if (x < l + std::max(0, ColWidths(c)) + m_lineWidth) {
            col = c;
            break;
        }
    }
    for (int r = 0; r < m_rowCount; ++r) {
        const int t = RowTop(r);
        if (t < 0) continue;
        if (t > y) break;
        if (y < t + std::max(0, RowHeights(r)) + m_lineWidth) {
            row = r;
            break;
        }
    }
    return col >= 0 && row >= 0;
}

// Counts whole rows only. The result is 0 when even the first does not fit, which is why paging
// takes at least 1.
int TStringGrid::VisibleRowCount() const
{
    const int h = viewport()->height();
    int n = 0;
    for (int r = m_topRow; r < m_rowCount; ++r) {
        const int t = RowTop(r);
        if (t + RowHeights(r) > h) break;
        ++n;
    }
    return n;
}

int TStringGrid::VisibleColCount() const
{
    const int w = viewport()->width();
    int n = 0;
    for (int c = m_leftCol; c < m_colCount; ++c) {
        const int l = ColLeft(c);
        if (l + ColWidths(c) > w) break;
        ++n;
    }
    return n;
}

void TStringGrid::UpdateScrollBars()
{
    // The largest top row that still shows the last row whole.
    int maxTop = m_fixedRows;
    {
        int fixedH = 0;
        for (int r = 0; r < m_fixedRows && r < m_rowCount; ++r) fixedH += RowHeights(r) + m_lineWidth;
        int h = viewport()->height() - fixedH;
        int r = m_rowCount - 1;
        while (r >= m_fixedRows && h >= RowHeights(r)) {
            h -= RowHeights(r) + m_lineWidth;
            --r;
        }
        maxTop = std::max(m_fixedRows, r + 1);
    }
    int maxLeft = m_fixedCols;
    {
        int fixedW = 0;
        for (int c = 0; c < m_fixedCols && c < m_colCount; ++c) fixedW += std::max(0, ColWidths(c)) + m_lineWidth;
        int w = viewport()->width() - fixedW;
        int c = m_colCount - 1;
        while (c >= m_fixedCols && w >= std::max(0, ColWidths(c))) {
            w -= std::max(0, ColWidths(c)) + m_lineWidth;
            --c;
        }
        maxLeft = std::max(m_fixedCols, c + 1);
    }
    // A bar's value counts rows or columns past the fixed ones, so 0 means that the first
    // scrollable one is at the top or left.
    verticalScrollBar()->setRange(0, maxTop - m_fixedRows);
    horizontalScrollBar()->setRange(0, maxLeft - m_fixedCols);
    verticalScrollBar()->setPageStep(std::max(1, VisibleRowCount()));
    horizontalScrollBar()->setPageStep(std::max(1, VisibleColCount()));
    if (m_topRow > maxTop) m_topRow = maxTop;
    if (m_leftCol > maxLeft) m_leftCol = maxLeft;
    // A value new to the bar makes Qt call scrollContentsBy, which reads the top row and left
    // column back from the bars.
    verticalScrollBar()->setValue(m_topRow - m_fixedRows);
    horizontalScrollBar()->setValue(m_leftCol - m_fixedCols);
}

void TStringGrid::scrollContentsBy(int, int)
{
    // The pixel offsets Qt passes are of no use here, since the bars count rows and columns; the
    // position is read from the bars. SetTopRow and SetLeftCol only move a bar and take effect
    // through this function.
    const int top = m_fixedRows + verticalScrollBar()->value();
    const int left = m_fixedCols + horizontalScrollBar()->value();
    if (top == m_topRow && left == m_leftCol) return;
    m_topRow = top;
    m_leftCol = left;
    PlaceEditor();
    viewport()->update();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TStringGrid::SetTopRow(int r)
{
    r = std::clamp(r, m_fixedRows, std::max(m_fixedRows, m_rowCount - 1));
    // The bar's range limits the row further, so a row near the end may not become the top one.
    // MakeVisible reckons with that.
    verticalScrollBar()->setValue(r - m_fixedRows);
}

void TStringGrid::SetLeftCol(int c)
{
    c = std::clamp(c, m_fixedCols, std::max(m_fixedCols, m_colCount - 1));
    horizontalScrollBar()->setValue(c - m_fixedCols);
}

// Going up or left, the cell becomes the first one at once; going down or right, the grid scrolls
// one step at a time until the cell fits or is itself the first. Fixed cells are on show anyway
// and are skipped.
void TStringGrid::MakeVisible(int col, int row)
{
    if (row >= m_fixedRows) {
        if (row < m_topRow) SetTopRow(row);
        else
            while (m_topRow < row && RowTop(row) + RowHeights(row) > viewport()->height()) {
                const int before = m_topRow;
                SetTopRow(m_topRow + 1);
                // The bar is at its end and the row still does not fit; without this exit the loop
                // would not stop.
                if (m_topRow == before) break;
            }
    }
    if (col >= m_fixedCols) {
        if (col < m_leftCol) SetLeftCol(col);
        else
            while (m_leftCol < col && ColLeft(col) + ColWidths(col) > viewport()->width()) {
                const int before = m_leftCol;
                SetLeftCol(m_leftCol + 1);
                if (m_leftCol == before) break;
            }
    }
}

void TStringGrid::resizeEvent(QResizeEvent *e)
{
    TControlT<QAbstractScrollArea>::resizeEvent(e);
    UpdateScrollBars();
    PlaceEditor();
}

// ---- current cell ---------------------------------------------------------------------------------
bool TStringGrid::FocusCell(int col, int row)
{
    // An index outside the grid raises an error, while a fixed cell just gives false. A refusal by
    // OnSelectCell shows in the comparison at the end, because MoveTo then leaves the current cell
    // as it was.
    CheckCell(col, row);
    if (col < m_fixedCols || row < m_fixedRows) return false;
    MoveTo(col, row, false);
    return m_col == col && m_row == row;
}

void TStringGrid::SetCol(int c) { FocusCell(c, m_row); }
void TStringGrid::SetRow(int r) { FocusCell(m_col, r); }

void TStringGrid::SetSelection(const TGridRect &r)
{
    CheckCell(r.Left, r.Top);
    CheckCell(r.Right, r.Bottom);
    // The rectangle is put in order, but the current cell stays the corner given first: (3, 5) to
    // (1, 2) selects columns 1..3 and rows 2..5 with (3, 5) current. OnSelectCell is not asked
    // here, so the flags are cleared for EnterCurrentCell to do it later.
    m_sel = TGridRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                      std::max(r.Top, r.Bottom)};
    if (m_col != r.Left || m_row != r.Top) m_currentEntered = m_currentRefused = false;
    m_col = r.Left;
    m_row = r.Top;
    m_anchorCol = m_col;
    m_anchorRow = m_row;
    viewport()->update();
}

// The single way by which keys, mouse and FocusCell change the current cell. The target is clamped
// into the scrollable part, and a refusal by OnSelectCell returns before anything has changed.
// OnClick comes last, when selection and scrolling are settled, and also follows moves by key.
void TStringGrid::MoveTo(int col, int row, bool extend)
{
    col = std::clamp(col, m_fixedCols, std::max(m_fixedCols, m_colCount - 1));
    row = std::clamp(row, m_fixedRows, std::max(m_fixedRows, m_rowCount - 1));
    // A grid that has only fixed columns or rows offers no cell to go to.
    if (col >= m_colCount || row >= m_rowCount) return;
    const bool moved = col != m_col || row != m_row;
    if (moved) {
        bool can = true;
        if (OnSelectCell) OnSelectCell(this, col, row, can);
        if (!can) return;
        HideEditor();
        m_col = col;
        m_row = row;
        m_currentEntered = true;
        m_currentRefused = false;
    }
    if (extend && (m_options & goRangeSelect)) {
        // The anchor stays where the selection began: from (2, 2) to (4, 1) it covers columns 2..4
        // and rows 1..2.
        m_sel = TGridRect{std::min(m_anchorCol, col), std::min(m_anchorRow, row), std::max(m_anchorCol, col),
                          std::max(m_anchorRow, row)};
    } else {
        m_anchorCol = col;
        m_anchorRow = row;
        m_sel = TGridRect{col, row, col, row};
    }
    if (m_options & goRowSelect) {
        m_sel.Left = m_fixedCols;
        m_sel.Right = m_colCount - 1;
    }
    MakeVisible(col, row);
    viewport()->update();
    if (moved && OnClick) OnClick(this);
}

// The cell the grid starts on (or one placed by code) has passed no OnSelectCell; a user's
// first key or click on it asks it now, so that its rules (editing on or off) hold there too.
void TStringGrid::EnterCurrentCell()
{
    if (m_currentEntered) return;
    // Set before the handler runs, so that input reaching the grid from within it does not ask
    // again.
    m_currentEntered = true;
    if (m_col < m_fixedCols || m_row < m_fixedRows || m_col >= m_colCount || m_row >= m_rowCount) return;
    bool can = true;
    if (OnSelectCell) OnSelectCell(this, m_col, m_row, can);
    // A cell its rule refuses is not edited, though it stays the current one.
    m_currentRefused = !can;
}

void TStringGrid::MoveBy(int dc, int dr, bool extend) { MoveTo(m_col + dc, m_row + dr, extend); }

// ---- editing --------------------------------------------------------------------------------------------
bool TStringGrid::EditorMode() const { return m_editor && m_editor->isVisible(); }

void TStringGrid::SetEditorMode(bool on)
{
    if (on)
        ShowEditor();
    else
        HideEditor();
}

// Does nothing if the cell may not be edited, and nothing if its editor is already open, so that
// the text, caret and undo state survive a second call.
void TStringGrid::ShowEditor()
{
    if (!(m_options & goEditing) || m_currentRefused || m_col < m_fixedCols || m_row < m_fixedRows || m_col >= m_colCount ||
        m_row >= m_rowCount)
        return;
    if (EditorMode() && m_editCol == m_col && m_editRow == m_row) return;
    m_editCol = m_col;
    m_editRow = m_row;
    QString mask;
    if (OnGetEditMask) OnGetEditMask(this, m_col, m_row, mask);
    QString text = Cells(m_col, m_row);
    if (OnGetEditText) OnGetEditText(this, m_col, m_row, text);
    m_editorUpdating = true;
    // Mask and text are emptied first, so that the old text never meets the new mask nor the new
    // text the old mask. m_editorUpdating keeps these steps from being stored as typing.
    m_editor->SetEditMask(QString());
    m_editor->SetText(QString());
    m_editor->SetEditMask(mask);
    m_editor->SetText(text);
    m_editorUpdating = false;
    m_editStart = m_editor->EditText();
    m_editCellStart = Cells(m_col, m_row);
    m_editGiven = text;
    m_editEdited = false;
    ++m_editSerial;
    m_editImage = nullptr;
    // Placed before it is shown, so that it does not appear at the last cell's position first.
    PlaceEditor();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->selectAll();
}

// Stores nothing, because EditorChanged has already stored each change as it was typed.
void TStringGrid::HideEditor()
{
    if (!m_editor || !m_editor->isVisible()) return;
    // Cleared before the focus moves, since that runs handlers: EditorChanged and PlaceEditor
    // ignore the editor from here on.
    m_editCol = m_editRow = -1;
    if (m_editor->hasFocus()) {  // back to the grid first, so no other control gets it
        m_focusFromEditor = true;
        setFocus(Qt::OtherFocusReason);
        m_focusFromEditor = false;
    }
    m_editor->hide();
    viewport()->update();
}

// Focus passing between the grid and its own editor neither enters nor
// leaves the grid.
void TStringGrid::focusInEvent(QFocusEvent *e)
{
    // Going straight to QAbstractScrollArea passes over TControlT's own focus handling;
    // focusOutEvent does the same when the editor is the receiver.
    if (m_focusFromEditor) {
        QAbstractScrollArea::focusInEvent(e);
        viewport()->update();
        return;
    }
    TControlT<QAbstractScrollArea>::focusInEvent(e);
    viewport()->update();
}

void TStringGrid::focusOutEvent(QFocusEvent *e)
{
    if (QApplication::focusWidget() == m_editor) {
        QAbstractScrollArea::focusOutEvent(e);
        return;
    }
    TControlT<QAbstractScrollArea>::focusOutEvent(e);
    viewport()->update();
}

void TStringGrid::PlaceEditor()
{
    if (!m_editor || m_editCol < 0) return;
    const TRect r = CellRect(m_editCol, m_editRow);
    if (r.Width() <= 0 || r.Height() <= 0) {
        // Scrolled out of sight, the editor is moved away rather than hidden: hiding would take
        // its focus and end the editing.
        m_editor->setGeometry(-100, -100, 1, 1);
        return;
    }
    m_editor->setGeometry(r.ToQRect());
}

void TStringGrid::EditorChanged()
{
    if (m_editorUpdating || m_editCol < 0) return;
    // Copied first, because a handler may close the editor and reset both members to -1.
    const int c = m_editCol, r = m_editRow;
    const QString value = m_editor->Text();
    m_editEdited = true;
    // While this is set, a handler that writes the same cell through SetCells does not refill the
    // editor under the user's typing. The rollback also clears it when a handler throws.
    const QScopedValueRollback<bool> storing(m_editorStoring, true);
    StoreCell(c, r, value);
    // The copy is made at the first change, before OnSetEditText has run for it, so it holds the
    // values from before the typing.
    if (!m_editImage && ProgramImages.Image) {
        m_editImage = ProgramImages.Image;
        m_editImageBefore = *m_editImage;
        m_editTouched.clear();
    }
    RunSetEditText(c, r, value);
    viewport()->update();
}

void TStringGrid::RunSetEditText(int c, int r, const QString &value)
{
    if (!OnSetEditText) return;
    if (!m_editImage || m_editImage != ProgramImages.Image) {
        OnSetEditText(this, c, r, value);
        return;
    }
    // Comparing the image before and after the handler finds which elements the typing changed. If
    // the handler alters elements 4 and 5, just these two are noted, and Escape leaves the others
    // with whatever they hold by then.
    const TPanelImage before = *m_editImage;
    OnSetEditText(this, c, r, value);
    for (int i = 0; i < static_cast<int>(before.size()); ++i)
        if ((*m_editImage)[i] != before[i]) m_editTouched.insert(i);
}

void TStringGrid::EditorKey(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Escape: {
        // Back to the text the editor started with. Only the user's own stores are undone: the
        // cell gets back its text and the handler the whole text the editor was given (its mask
        // may not show all of it, and what it shows instead is no value).
        const int c = m_editCol, r = m_editRow;
        const bool edited = m_editEdited;
        if (m_editor->EditText() != m_editStart) {
            m_editorUpdating = true;
            m_editor->SetEditText(m_editStart);
            m_editorUpdating = false;
        }
        // Undone in a fixed order: the cell, then the handler with the text the editor was given,
        // then the image elements. The image comes last because the handler may write it again,
        // and the saved values must win.
        if (edited && c >= 0) {
            const QScopedValueRollback<bool> storing(m_editorStoring, true);
            const QScopedValueRollback<bool> undoing(m_editUndoing, true);
            StoreCell(c, r, m_editCellStart);
            RunSetEditText(c, r, m_editGiven);
            if (m_editImage && m_editImage == ProgramImages.Image)
                for (int i : m_editTouched) (*m_editImage)[i] = m_editImageBefore[i];
            viewport()->update();
        }
        m_editEdited = false;
        HideEditor();
        return;
    }
    case Qt::Key_Return:
    // Closing is enough for Enter, as the text is stored already.
    case Qt::Key_Enter:
        HideEditor();
        return;
    default:
        // The editor is closed first, so that the grid handles the key as if nothing were being
        // edited.
        HideEditor();
        keyPressEvent(e);
        return;
    }
}

// ---- input ------------------------------------------------------------------------------------------------
void TStringGrid::keyPressEvent(QKeyEvent *e)
{
    EnterCurrentCell();
    std::unique_ptr<QKeyEvent> repl;
    // False means that a handler used up the key. A handler may also have put another key in its
    // place, so the code below reads k rather than e.
    if (!vcl::FilterKey(this, e, OnKeyDown, OnKeyPress, &repl)) {
        e->accept();
        return;
    }
    QKeyEvent *k = repl ? repl.get() : e;
    const bool shift = k->modifiers() & Qt::ShiftModifier;
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    switch (k->key()) {
    case Qt::Key_Up: MoveBy(0, -1, shift); return;
    case Qt::Key_Down: MoveBy(0, 1, shift); return;
    case Qt::Key_Left: MoveBy(-1, 0, shift); return;
    case Qt::Key_Right: MoveBy(1, 0, shift); return;
    case Qt::Key_PageUp: MoveBy(0, -std::max(1, VisibleRowCount()), shift); return;
    case Qt::Key_PageDown: MoveBy(0, std::max(1, VisibleRowCount()), shift); return;
    case Qt::Key_Home: ctrl ? MoveTo(m_fixedCols, m_fixedRows, shift) : MoveTo(m_fixedCols, m_row, shift); return;
    case Qt::Key_End:
        ctrl ? MoveTo(m_colCount - 1, m_rowCount - 1, shift) : MoveTo(m_colCount - 1, m_row, shift);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (m_options & goTabs) {
            // Tab wraps at the row's ends: with 5 columns, one of them fixed, Tab from column 4 of
            // row 2 goes to column 1 of row 3, and Backtab from there returns. In the last row
            // MoveTo clamps the row, so Tab wraps to the start of that same row.
            const int d = k->key() == Qt::Key_Backtab || shift ? -1 : 1;
            int c = m_col + d, r = m_row;
            if (c >= m_colCount) { c = m_fixedCols; ++r; }
            if (c < m_fixedCols) { c = m_colCount - 1; --r; }
            MoveTo(c, r, false);
            return;
        }
        TControlT<QAbstractScrollArea>::keyPressEvent(k);
        return;
    case Qt::Key_F2:
        ShowEditor();
        // ShowEditor selects the whole text; F2 drops that, so typing adds to the text instead of
        // replacing it.
        if (EditorMode()) m_editor->deselect(), m_editor->setCursorPosition(EditorTextEnd(*m_editor));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ShowEditor();
        return;
    default: break;
    }
    const QChar c = vcl::KeyChar(k);
    // A printable character or backspace (8) opens the editor and goes in as its first key. The
    // key counts as used even if the cell refuses to be edited; other keys are ignored and pass on
    // to the parent.
    if ((m_options & goEditing) && (c.unicode() >= 32 || c.unicode() == 8) &&
        !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        ShowEditor();
        if (EditorMode()) {
            m_editor->selectAll();
            m_editor->TypeChar(c);  // replaces the whole text, as a typed first key does
        }
        return;
    }
    e->ignore();
}

void TStringGrid::mousePressEvent(QMouseEvent *e)
{
    if (!hasFocus() && !m_editor->hasFocus()) setFocus(Qt::MouseFocusReason);
    const QPoint pt = e->position().toPoint();
    int c, r;
    if (e->button() == Qt::LeftButton && MouseToCell(pt.x(), pt.y(), c, r) && c >= m_fixedCols && r >= m_fixedRows) {
        // MoveTo asks OnSelectCell only for a different cell, so a click on the current one has to
        // ask here, before the editor may open.
        if (c == m_col && r == m_row) EnterCurrentCell();
        // The first click on a cell selects it and a second one edits it. With Shift the click
        // goes to MoveTo instead and extends the selection.
        if (c == m_col && r == m_row && (m_options & goEditing) && !(e->modifiers() & Qt::ShiftModifier)) {
            ShowEditor();
        } else {
            HideEditor();
            MoveTo(c, r, e->modifiers() & Qt::ShiftModifier);
            m_selecting = true;
        }
    }
    if (OnMouseDown)
        OnMouseDown(this, MouseButtonFrom(e->button()), ShiftFromModifiers(e->modifiers(), e->buttons()), pt.x(), pt.y());
}

void TStringGrid::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    int c, r;
    // Acts only when the pointer enters another cell, not at each pixel. Without goRangeSelect,
    // MoveTo ignores the wish to extend, and dragging just moves the current cell.
    if (m_selecting && (e->buttons() & Qt::LeftButton) && MouseToCell(pt.x(), pt.y(), c, r) && c >= m_fixedCols &&
        r >= m_fixedRows && (c != m_col || r != m_row))
        MoveTo(c, r, true);
    if (OnMouseMove) OnMouseMove(this, ShiftFromModifiers(e->modifiers(), e->buttons()), pt.x(), pt.y());
}

void TStringGrid::mouseReleaseEvent(QMouseEvent *e)
{
    m_selecting = false;
    const QPoint pt = e->position().toPoint();
    if (OnMouseUp)
        OnMouseUp(this, MouseButtonFrom(e->button()), ShiftFromModifiers(e->modifiers(), e->buttons()), pt.x(), pt.y());
}

bool TStringGrid::viewportEvent(QEvent *e)
{
    // The viewport can change size while the grid does not, as when a scroll bar appears.
    if (e->type() == QEvent::Resize) {
        const bool r = TControlT<QAbstractScrollArea>::viewportEvent(e);
        UpdateScrollBars();
        PlaceEditor();
        return r;
    }
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        int c, r;
        // The cell's own hint goes before the grid's, which serves for cells without one and for
        // the empty area.
        QString tip = Hint();
        if (MouseToCell(he->pos().x(), he->pos().y(), c, r) && !m_hints.value(CellKey(c, r)).isEmpty())
            tip = m_hints.value(CellKey(c, r));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), tip, viewport());
        return true;
    }
    return TControlT<QAbstractScrollArea>::viewportEvent(e);
}

// ---- painting ------------------------------------------------------------------------------------------------
void TStringGrid::DrawCell(QPainter &p, int col, int row, const QRect &r)
{
    const bool fixed = col < m_fixedCols || row < m_fixedRows;
    TGridDrawState state = 0;
    if (fixed) state |= gdFixed;
    const bool inSel = !fixed && col >= m_sel.Left && col <= m_sel.Right && row >= m_sel.Top && row <= m_sel.Bottom;
    const bool active = hasFocus() || (m_editor && m_editor->hasFocus());
    const bool focused = !fixed && col == m_col && row == m_row && active;
    if (inSel) state |= gdSelected;
    if (focused) state |= gdFocused;
    const TRect tr = TRect::From(r);
    // The clip keeps a handler's drawing inside its cell, and the restore at the end undoes its
    // painter settings. Brush, pen and font are set anew for each cell, so that changes do not
    // carry over to the next.
    p.save();
    p.setClipRect(r);
    m_canvas.Brush().SetStyle(bsSolid);
    m_canvas.Pen().SetColor(clBlack);
    m_canvas.Pen().SetWidth(1);
    m_canvas.Font().Assign(font(), m_fontColor);
    TColor bg = fixed ? m_fixedColor : m_color;
    TColor fg = m_fontColor;
    // The focused cell keeps its normal colours within a selection, unless goDrawFocusSelected or
    // goRowSelect is set.
    if (inSel && (!focused || (m_options & (goDrawFocusSelected | goRowSelect)))) {
        bg = clHighlight;
        fg = clHighlightText;
    }
    m_canvas.Brush().SetColor(bg);
    m_canvas.Font().SetColor(fg);
    if (DefaultDrawing) {
        m_canvas.TextRect(tr, tr.Left + 2, tr.Top + 2, m_cells.value(CellKey(col, row)));
        if (fixed) {
            p.setPen(ToQColor(clBtnHighlight));
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
        }
    }
    // Runs after the default text, so a handler draws over it. With DefaultDrawing off, the
    // handler finds only the grid's plain background, even in fixed cells.
    if (OnDrawCell) OnDrawCell(this, col, row, tr, state);
    if (focused && DefaultDrawing && !(m_options & goRowSelect)) m_canvas.DrawFocusRect(tr);
    p.restore();
}

void TStringGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    // While this is set, a cell stored by a drawing handler asks for no repaint; otherwise each
    // paint could bring on the next.
    m_painting = true;
    m_canvas.Begin(&p);
    const int vw = viewport()->width(), vh = viewport()->height();
    p.fillRect(viewport()->rect(), ToQColor(m_color));
    int lastX = 0, lastY = 0;
    // If a drawing handler throws, the canvas must still let go of the painter and the flag must
    // be cleared, or later changes to cells would no longer repaint.
    try {
        for (int r = 0; r < m_rowCount; ++r) {
            const int y = RowTop(r);
            if (y < 0) continue;
            if (y >= vh) break;
            const int h = std::max(0, RowHeights(r));
            for (int c = 0; c < m_colCount; ++c) {
                const int x = ColLeft(c);
                if (x < 0) continue;
                if (x >= vw) break;
                const int w = ColWidths(c);
                if (w < 0) continue;
                if (w > 0 && h > 0) DrawCell(p, c, r, QRect(x, y, w, h));
                if (m_lineWidth > 0) {
                    const bool fixed = c < m_fixedCols || r < m_fixedRows;
                    p.setPen(Qt::NoPen);
                    const QColor lc = ToQColor(fixed ? clBlack : clSilver);
                    if (m_options & (fixed ? goFixedVertLine : goVertLine))
                        p.fillRect(QRect(x + w, y, m_lineWidth, h + m_lineWidth), lc);
                    if (m_options & (fixed ? goFixedHorzLine : goHorzLine))
                        p.fillRect(QRect(x, y + h, w + m_lineWidth, m_lineWidth), lc);
                }
                lastX = std::max(lastX, x + w + m_lineWidth);
            }
            lastY = std::max(lastY, y + h + m_lineWidth);
        }
    } catch (...) {
        m_canvas.End();
        m_painting = false;
        throw;
    }
    (void)lastX;
    (void)lastY;
    // Before the function ends, since the painter is a local and dies there.
    m_canvas.End();
    m_painting = false;
}
