// Grid conventions of the KV-10 editor: cell painting with the changed
// highlight, per-column editing, bit cells, pick-list keys and column sizing.
#pragma once
#include <functional>
#include <QPoint>
#include "platform/VclGrid.h"

class TFormDn;

namespace kv10 {
// Fills the cell (clChanged when differs, else `normal`) and writes the text 2 pixels in.
void PaintCell(TStringGrid *g, const TRect &r, const QString &text, bool differs, TColor normal = clWindow,
               TColor font = clWindowText, bool bold = false);
void SetEditing(TStringGrid *g, bool on);
// Key filter of hexadecimal fields: upper-cased, any other printable key dropped.
void HexKeyFilter(TKeyChar &k);
void ToggleBitCell(TStringGrid *g, int col, int row);
// Sizes a grid to show all its cells without scroll bars.
void FitGrid(TStringGrid *g);
// The widest text of a column.
void AutoSizeColumn(TStringGrid *g, int col);
// What a wired grid needs of its window: where the mouse was pressed, and the pick list.
struct TGridHost {
    QPoint *MousePos = nullptr;
    std::function<void(TStringGrid *)> OpenPickList;
};
// Mouse position, right-button and keyboard pick lists, double-click on a current
// bit cell as the space key, double-click on a header to size the column.
void WireGrid(TGridHost host, TStringGrid *g, std::function<bool(int col)> pickColumn,
              std::function<bool(int col)> bitColumn = nullptr);
void WireGrid(TFormDn *f, TStringGrid *g, std::function<bool(int col)> pickColumn,
              std::function<bool(int col)> bitColumn = nullptr);
}
