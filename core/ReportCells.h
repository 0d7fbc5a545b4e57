// Helpers of the report builders that fill the print grid: the common start
// of a report and the cell writers of the settings reports.
#pragma once
#include <QString>
#include "platform/VclControls.h"
#include "platform/VclGrid.h"

class TFormDrukSG;

namespace report {
constexpr int ColWidth = 30;
// Cleared grids, caption, file and page titles, no notes.
TFormDrukSG *StartReport(const QString &caption, const QString &title);
// The info page's report: the memos' labels and lines side by side in the first grid alone.
void InfoReport(const QString &caption, const TStrings &labels, const TStrings &lines);
// Column and row counts, every column ColWidth wide.
void Size(TStringGrid *g, int cols, int rows);
void Put(TStringGrid *g, int col, int row, const QString &s);
// Cells of a source block into the target at (dc, dr); cells the source lacks stay empty.
void Block(const TStringGrid *src, int c0, int r0, int c1, int r1, TStringGrid *dst, int dc, int dr);
inline QString Heading(const QString &caption) { return caption.toUpper(); }
// The cell of a value not set.
inline const QString Dash3 = QStringLiteral(" ---");
// "label (unit)"
inline QString WithUnit(const QString &label, const QString &unit) { return label + QStringLiteral(" (") + unit + QLatin1Char(')'); }
QString YesNo(bool b);
// Caption and "Tak"/"Nie"; `disabled` instead of the answer for a disabled box when given.
void CheckLine(TStringGrid *g, int col, int row, const TCheckBox *cb, const QString &disabled = QString());
QString SelectedItem(TRadioGroup *g);
void RadioLine(TStringGrid *g, int col, int row, TRadioGroup *rg, const QString &disabled = QString());
}
