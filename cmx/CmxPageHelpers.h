// Controls and field bindings shared by the CMX editor pages.
#pragma once
#include "cmx/CmxCodecs.h"
#include "platform/FieldBinding.h"
#include "platform/MaskEdit.h"
#include "platform/VclControls.h"
#include "platform/VclGrid.h"

// The bytes of a field at their place, for codecs that read fixed offsets.
TPanelImage CmxAtPlace(int ofs, const TFieldBytes &b);
// The lines of a text of the table.
QStringList CmxTextLines(int id);

TLabel *CmxLabel(QWidget *parent, const char *name, const QString &caption);
// A masked edit (empty mask: a plain edit) of a given width.
TMaskEdit *CmxEdit(QWidget *parent, const char *name, const QString &mask, int width);
// Sizes a grid to its cells; rows beyond `shownRows` scroll vertically.
void CmxFitGrid(TStringGrid *g, int shownRows = 0);
TSpeedButton *CmxEyeButton(QWidget *parent, const char *name);

// A codec's writer over a field's own bytes (ofs on, contiguous): run on them at their
// place in a scratch image, it hands back the bytes it left there.
TWriteText CmxWriterAt(int ofs, std::function<void(TPanelImage &, const QString &)> write);

// The codecs over a field's own bytes: readers see them at their place in a
// scratch image, writers change them there.
TReadText CmxPhoneReader(int n);
TWriteText CmxPhoneWriter(int ofs, int n);
TReadText CmxTextReader(int n);
TWriteText CmxTextWriter(int ofs, int n);

// Test period of days, hours, minutes (3 packed bytes): shown as DDHHMM,
// "000000" beyond 31 days, 24 hours or 59 minutes; an empty text stores zeros.
QString CmxPeriodText(const TFieldBytes &b);
void CmxSetPeriod(const QString &text, TFieldBytes &b);

template <class C>
TFieldBinding &CmxBindPhone(TFieldBindings &f, C *control, int ofs, int n)
{
    return f.Bind(control, {ofs, n}).Text(CmxPhoneReader(n), CmxPhoneWriter(ofs, n));
}
TFieldBinding &CmxBindPhoneCell(TFieldBindings &f, TStringGrid *g, int row, int ofs, int n, int col = 1);

// Rows 1-3 of an inputs grid, column k = input k: wiring, reaction time, restore unit.
void CmxBindInputBasics(TFieldBindings &f, TStringGrid *g, int k);

// Input k's cell of a grid's row of the blocking input (one of the four, or none): " X" on
// the one; a refresh of the row follows a store.
TFieldBinding &CmxBindBlockingCell(TFieldBindings &f, TStringGrid *g, int k, int row);
