// Event-code grids of the monitoring pages: code cells (one byte, two hexadecimal
// digits exchanged, a zero digit blank) and station flag cells (one bit, " X"),
// wired over a table of cell roles that each panel family gives.
#pragma once
#include <functional>
#include <memory>
#include <vector>
#include <QString>
#include "kv10/Dane10Grid.h"
#include "platform/FieldBinding.h"

class QBoxLayout;
class QGridLayout;

namespace kv10 {
struct TCodeCell {
    enum TKind { None, Code, Flag, Grey } Kind = None;
    int Addr = -1;  // code byte or flag byte; -1: absent (shown grey, never written)
    int Bit = 0;    // of a flag cell
    bool Dashed = false;  // a code cell shown in the dash form (Telim)
};
struct TCodeGridRoles {
    std::function<TCodeCell(int col, int row)> Cell;
    // The text drawn in a code cell (trimmed, "+" rules); the cell text when empty.
    std::function<QString(int col, int row)> Shown;
    std::function<int()> StationMode;  // flags are shown and selectable in mode 3 only
    std::function<QString()> Mask;     // edit mask of the code cells
    std::function<bool()> EditFromDigits;  // the cell editor starts from the stored digits
    // A family's own rule for a typed code: true when the text is no code (the byte becomes 0).
    std::function<bool(int col, int row, const QString &text)> Store;
    // After a flag cell was toggled (cells sharing its bit follow it).
    std::function<void(int col, int row, bool on)> Toggled;
    std::function<bool(int &key)> KeyDown;  // the grid's own cursor rules; true when handled
};
// The code grids of a monitoring page: each grid wired by its roles (selecting, key filter,
// space and double click on flags, painting), its code and flag cells bound by their roles
// (codes as one byte, flags as one bit, highlighted in station mode 3 only, where they show).
class TCodeGrids {
public:
    void Wire(TGridHost *host, TStringGrid *g, const TCodeGridRoles &roles);
    // Binds the cells (again when a cell's field moved) and shows them.
    void Refresh();
    TFieldBindings *Fields() const { return m_fields.get(); }
    TFieldBinding *Cell(const TStringGrid *g, int col, int row) const;

private:
    struct TGrid {
        TStringGrid *Grid;
        std::shared_ptr<TCodeGridRoles> Roles;
    };
    void Bind();
    void Toggle(TStringGrid *g, const TCodeGridRoles &roles, int col, int row);
    std::vector<TGrid> m_grids;
    std::unique_ptr<TFieldBindings> m_fields;
    std::vector<int> m_layout;  // kind, address and bit of every cell m_fields binds
};
// The partitions' code grid SG_KodySTR (a code, an S1 and an S2 column per partition, `rows` rows
// named by the lines of text rowNames) under SG_KodyStrX, the partition captions over its code
// columns, added to l; wire runs on SG_KodySTR before it is fitted.
void BuildZoneCodeGrids(QWidget *page, QBoxLayout *l, int zones, int rows, int nameWidth, int rowNames,
                        TStringGrid *&captions, TStringGrid *&grid, const std::function<void(TStringGrid *)> &wire);
// The AC loss report's delay, SE_ACdel (minValue..99) between its label and "min", in its own box at
// row 2, column 1 of g; the row and column after it take the page's spare room.
TSpinEdit *BuildAcDelayBox(QWidget *p, QGridLayout *g, const QString &label, int minValue);
}
