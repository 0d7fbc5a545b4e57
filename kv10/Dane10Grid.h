// Grid conventions of the KV-10 editor: cell painting with the changed
// highlight, per-column editing, bit cells, pick-list keys and column sizing.
#pragma once
#include <functional>
#include <QPoint>
#include "platform/VclControls.h"
#include "platform/VclGrid.h"

namespace kv10 {
// What the grid conventions need of an editor window.
class TGridHost {
public:
    virtual ~TGridHost() = default;
    // Opens the grid's pick list over its current cell (ShowPickList).
    virtual void OpenPickList(TStringGrid *g) = 0;
    QPoint GridMousePos;  // where a mouse button was last pressed in a grid

protected:
    // The list of a grid: hidden, Enter or a double-click chooses, Esc or leaving closes.
    void HookPickList(TStringGrid *g, TListBox *list);
    // Fills the list and shows it over the grid's current cell, the item of `code` selected.
    void ShowPickList(TStringGrid *g, TListBox *list, const QStringList &items, int code);
    // The chosen item: the page stores its code; the cell then shows the item's text.
    virtual void PickListChosen(TStringGrid *g, int col, int row, int item) = 0;
    void PickListConfirm(TListBox *list);
    void PickListClose(TListBox *list);

private:
    TStringGrid *m_pickGrid = nullptr;
    int m_pickCol = 0, m_pickRow = 0;
};

// Fills the cell (clChanged when differs, else `normal`) and writes the text 2 pixels in.
void PaintCell(TStringGrid *g, const TRect &r, const QString &text, bool differs, TColor normal = clWindow,
               TColor font = clWindowText, bool bold = false);
void SetEditing(TStringGrid *g, bool on);
// Key filter of hexadecimal fields: upper-cased, any other printable key dropped.
void HexKeyFilter(TKeyChar &k);
void ToggleBitCell(TStringGrid *g, int col, int row);
// Sizes a grid to show all its cells without scroll bars.
void FitGrid(TStringGrid *g);
// The widest text of a column, fixed rows included.
void FitColumnToCells(TStringGrid *g, int col);
// What a wired grid needs of its window: where the mouse was pressed, and the pick list.
struct TGridWiring {
    QPoint *MousePos = nullptr;
    std::function<void(TStringGrid *)> OpenPickList;
};
// Hint by cell: on a move into another cell the shown hint is cancelled and the grid's
// hint becomes hint(col, row); lastCol/lastRow keep the last hint cell.
void WireCellHints(TStringGrid *g, int &lastCol, int &lastRow, std::function<QString(int col, int row)> hint);
// Mouse position, right-button and keyboard pick lists, double-click on a current
// bit cell as the space key, double-click on a header to size the column.
void WireGrid(TGridWiring wiring, TStringGrid *g, std::function<bool(int col)> pickColumn,
              std::function<bool(int col)> bitColumn = nullptr);
void WireGrid(TGridHost *f, TStringGrid *g, std::function<bool(int col)> pickColumn,
              std::function<bool(int col)> bitColumn = nullptr);
}
