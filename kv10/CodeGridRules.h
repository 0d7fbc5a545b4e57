// Event-code grids of the monitoring pages: code cells (one byte, two hexadecimal
// digits exchanged, a zero digit blank) and station flag cells (one bit, " X"),
// wired over a table of cell roles that each panel family gives.
#pragma once
#include <functional>
#include <QString>
#include "kv10/Dane10Grid.h"

namespace kv10 {
struct TCodeCell {
    enum TKind { None, Code, Flag, Grey } Kind = None;
    int Addr = -1;  // code byte or flag byte; -1: absent (shown grey, never written)
    int Bit = 0;    // of a flag cell
};
struct TCodeGridRoles {
    std::function<TCodeCell(int col, int row)> Cell;
    // The text drawn in a code cell (trimmed, "+" rules); the cell text when empty.
    std::function<QString(int col, int row)> Shown;
    std::function<int()> StationMode;  // flags are shown and selectable in mode 3 only
    std::function<QString()> Mask;     // edit mask of the code cells
    std::function<bool()> EditFromDigits;  // the cell editor starts from the stored digits
    // A family's own rule for a typed code; true when it handled the text.
    std::function<bool(int col, int row, const QString &text)> Store;
    // After a flag cell was toggled (cells sharing its bit follow it).
    std::function<void(int col, int row, bool on)> Toggled;
    std::function<bool(int &key)> KeyDown;  // the grid's own cursor rules; true when handled
};
// Selecting, key filter, space and double click on flags, stores, painting by bytes.
void WireCodeGrid(TGridHost *host, TStringGrid *g, const TCodeGridRoles &roles);
// The cell editor of a code starts from both digits, zeros as "0", low digit first.
QString CodeEditText(int addr);
// The flag cell's bit toggled in the cell and in the image (mode 3 only).
void ToggleCodeFlag(TStringGrid *g, const TCodeGridRoles &roles, int col, int row);
// A period of three BCD bytes (days, hours, minutes): stored only while the edit has the
// focus and not while showing; coloured by the three bytes.
void StorePeriod(TMaskEdit *e, bool store, int d, int h, int m);
// Shows the stored period; storing nothing.
void ShowPeriod(TMaskEdit *e, bool &refreshing, int d, int h, int m);
// The test transmission time (czas_tlm, hh:mm): stored on an edit, never while showing (an invalid
// stored time shows as none and stays until an edit); coloured by its two bytes.
void TestTimeChange(TMaskEdit *e, bool refreshing);
// Leaving the edit shows the stored time again, storing nothing.
void TestTimeExit(TMaskEdit *e, bool &refreshing);
// The delay of the AC loss report (ac_trdel): the shown number as BCD, never while showing.
void AcDelayChange(TSpinEdit *e, bool refreshing);
}
