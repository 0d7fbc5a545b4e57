/*
 * Gives the editor's string grids their shared behaviour: painted cells, hexadecimal keys, sizing,
 * cell hints and a list box that pops up over a cell. WireGrid turns a right click, the Menu key
 * or Alt+Down into OpenPickList; ShowPickList then records the grid and cell in the host, and
 * PickListConfirm and PickListClose work from that record. The wiring functions keep the handler
 * already installed and call it from the new one, so a grid's own handlers must be set before it
 * is wired. HookPickList must run before a list is first shown.
 */
#include "kv10/Dane10Grid.h"
#include <QToolTip>
#include "core/Encodings.h"

namespace kv10 {
void PaintCell(TStringGrid *g, const TRect &r, const QString &text, bool differs, TColor normal, TColor font,
               bool bold)
{
    TCanvas *c = g->Canvas();
    c->Brush().SetColor(differs ? clChanged : normal);
    c->Font().SetColor(font);
    c->Font().SetBold(bold);
    c->TextRect(r, r.Left + 2, r.Top + 2, text);
    // The canvas keeps its font between calls, and FitColumnToCells measures with the same canvas,
    // so bold left on would affect later cells and widths.
    c->Font().SetBold(false);
}

void SetEditing(TStringGrid *g, bool on)
{
    const TGridOptions o = g->Options();
    const TGridOptions n = on ? (o | goEditing) : (o & ~TGridOptions(goEditing));
    if (n != o) g->SetOptions(n);
}

void HexKeyFilter(TKeyChar &k)
{
    k = k.toUpper();
    const char16_t u = k.unicode();
    // Codes below 32, such as Backspace and Enter, pass through; 'a' arrives here as 'A' and
    // stays, 'g' becomes 0.
    if (u >= 32 && !((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F'))) k = 0;
}

void ToggleBitCell(TStringGrid *g, int col, int row)
{
    g->SetCells(col, row, g->Cells(col, row).isEmpty() ? QStringLiteral(" X") : QString());
}

void FitGrid(TStringGrid *g)
{
    int w = 0, h = 0;
    for (int c = 0; c < g->ColCount(); ++c) w += g->ColWidths(c) + g->GridLineWidth();
    for (int r = 0; r < g->RowCount(); ++r) h += g->RowHeights(r) + g->GridLineWidth();
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Frame on both sides plus 2 spare pixels: three 20-pixel columns with 1-pixel lines and a
    // 1-pixel frame give 63 + 4 = 67. The size is fixed, so call again after changing rows,
    // columns or widths.
    const int f = 2 * g->frameWidth() + 2;
    g->setFixedSize(w + f, h + f);
}

void FitColumnToCells(TStringGrid *g, int col)
{
    int w = 10;
    for (int r = 0; r < g->RowCount(); ++r) w = std::max(w, g->Canvas()->TextWidth(g->Cells(col, r)) + 8);
    g->SetColWidths(col, w);
}

void TGridHost::HookPickList(TStringGrid *g, TListBox *list)
{
    list->hide();
    // As a sibling of the grid the list is not clipped to the grid's own area.
    list->setParent(g->parentWidget());
    list->OnDblClick = [this, list](TObject *) { PickListConfirm(list); };
    list->OnKeyPress = [this, list](TObject *, TKeyChar &k) {
        if (k == TKeyChar(13)) {
            PickListConfirm(list);
            k = 0;
        } else if (k == TKeyChar(27)) {
            PickListClose(list);
            k = 0;
        }
    };
    list->OnExit = [this, list](TObject *) { PickListClose(list); };
}

void TGridHost::ShowPickList(TStringGrid *g, TListBox *list, const QStringList &items, int code)
{
    list->Items().Clear();
    for (const QString &s : items) list->Items().Add(s);
    m_pickGrid = g;
    m_pickCol = g->Col();
    m_pickRow = g->Row();
    // A code without an item selects nothing: with 5 items, code 7 gives -1, and Enter then closes
    // the list leaving the cell as it was.
    const int item = code >= 0 && code < items.size() ? code : -1;
    list->SetItemIndex(item);
    ShowListOverCell(list, g->CellRect(m_pickCol, m_pickRow).ToQRect(), g, item, 200);
    list->raise();
}

void TGridHost::PickListConfirm(TListBox *list)
{
    // The local copy stays usable if the list closes while PickListChosen runs, since
    // PickListClose clears m_pickGrid.
    TStringGrid *g = m_pickGrid;
    const int i = list->ItemIndex();
    if (g && i >= 0) {
        PickListChosen(g, m_pickCol, m_pickRow, i);
        g->SetCells(m_pickCol, m_pickRow, list->Items()[i]);
    }
    PickListClose(list);
}

void TGridHost::PickListClose(TListBox *list)
{
    // A repeated call, for instance from OnExit after the list was hidden, must not pull the focus
    // back to the grid.
    if (!list->isVisible()) return;
    list->hide();
    if (m_pickGrid) {
        m_pickGrid->Invalidate();
        m_pickGrid->SetFocus();
    }
    m_pickGrid = nullptr;
}

void WireCellHints(TStringGrid *g, int &lastCol, int &lastRow, std::function<QString(int, int)> hint)
{
    g->setMouseTracking(true);
    g->viewport()->setMouseTracking(true);
    auto prev = g->OnMouseMove;
    // lastCol and lastRow are held by reference and must live as long as the handler.
    g->OnMouseMove = [g, &lastCol, &lastRow, hint, prev](TObject *s, TShiftState sh, int x, int y) {
        if (prev) prev(s, sh, x, y);
        int c, r;
        if (!g->MouseToCell(x, y, c, r) || (c == lastCol && r == lastRow)) return;
        lastCol = c;
        lastRow = r;
        QToolTip::hideText();
        g->SetHint(hint(c, r));
    };
}

void WireGrid(TGridHost *f, TStringGrid *g, std::function<bool(int)> pickColumn, std::function<bool(int)> bitColumn)
{
    WireGrid(TGridWiring{&f->GridMousePos, [f](TStringGrid *grid) { f->OpenPickList(grid); }}, g, std::move(pickColumn),
             std::move(bitColumn));
}

void WireGrid(TGridWiring f, TStringGrid *g, std::function<bool(int)> pickColumn, std::function<bool(int)> bitColumn)
{
    auto prevDown = g->OnMouseDown;
    g->OnMouseDown = [f, g, pickColumn, prevDown](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        *f.MousePos = QPoint(x, y);
        if (prevDown) prevDown(s, b, sh, x, y);
        int c, r;
        if (b == mbRight && pickColumn && g->MouseToCell(x, y, c, r) && r >= 1 && pickColumn(c)) {
            // The clicked cell must become current first, because the pick list opens over the
            // current cell.
            if (g->FocusCell(c, r) && f.OpenPickList) f.OpenPickList(g);
        }
    };
    auto prevKey = g->OnKeyDown;
    g->OnKeyDown = [f, g, pickColumn, prevKey](TObject *s, int &k, TShiftState sh) {
        if (prevKey) prevKey(s, k, sh);
        if (!k || !pickColumn || !pickColumn(g->Col())) return;
        if (f.OpenPickList && (k == Qt::Key_Menu || (k == Qt::Key_Down && (sh & ssAlt)))) {
            k = 0;
            f.OpenPickList(g);
        }
    };
    auto prevDbl = g->OnDblClick;
    g->OnDblClick = [f, g, bitColumn, prevDbl](TObject *s) {
        int c, r;
        // OnDblClick brings no coordinates, so the cell comes from the position saved by the last
        // button press.
        if (!g->MouseToCell(f.MousePos->x(), f.MousePos->y(), c, r)) return;
        if (r < g->FixedRows() && c >= g->FixedCols()) {
            FitColumnToCells(g, c);
            return;
        }
        if (bitColumn && bitColumn(c) && c == g->Col() && r == g->Row() && g->OnKeyPress) {
            TKeyChar k(' ');
            g->OnKeyPress(g, k);
            return;
        }
        if (prevDbl) prevDbl(s);
    };
}
}
