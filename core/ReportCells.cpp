/*
 * Fills the grids of the shared print form. StartReport takes the form from EnsureFormDrukSG,
 * clears it and sets its titles. A builder then gives a grid its dimensions with Size and writes
 * its cells with Put, directly or through Block, CheckLine and RadioLine. Put drops a cell beyond
 * the grid's current counts, so Size has to come first.
 */
#include "core/ReportCells.h"
#include <algorithm>
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/DrukSG3.h"
#include "core/PrintTarget.h"

namespace report {
TFormDrukSG *StartReport(const QString &caption, const QString &title)
{
    TFormDrukSG *f = EnsureFormDrukSG();
    f->ClearGrids();
    f->setWindowTitle(caption);
    f->FileTitle = DataFileName.isEmpty() ? QString() : FileNameNoExt(DataFileName);
    f->PageTitle = StatusModelText() + QStringLiteral(" :  ") + title;
    f->Notes.clear();
    return f;
}

void InfoReport(const QString &caption, const TStrings &labels, const TStrings &lines)
{
    TFormDrukSG *f = StartReport(caption, caption);
    f->SG->setVisible(true);
    // The longer list sets the row count, and the 1 keeps one row when both are empty: 3 labels
    // and 5 lines give 5 rows.
    Size(f->SG, 2, std::max({labels.Count(), lines.Count(), 1}));
    // Size has just made both columns ColWidth wide, so these widths must be set after it.
    f->SG->SetColWidths(0, 110);
    f->SG->SetColWidths(1, 400);
    for (int r = 0; r < labels.Count(); ++r) Put(f->SG, 0, r, labels[r]);
    for (int r = 0; r < lines.Count(); ++r) Put(f->SG, 1, r, lines[r]);
    f->SGA->setVisible(false);
    f->SGB->setVisible(false);
    f->SGC->setVisible(false);
}

void Size(TStringGrid *g, int cols, int rows)
{
    g->SetColCount(cols);
    g->SetRowCount(rows);
    for (int c = 0; c < cols; ++c) g->SetColWidths(c, ColWidth);
}

void Put(TStringGrid *g, int col, int row, const QString &s)
{
    // Only the upper bounds are tested, so col and row must be zero or more.
    if (col < g->ColCount() && row < g->RowCount()) g->SetCells(col, row, s);
}

void Block(const TStringGrid *src, int c0, int r0, int c1, int r1, TStringGrid *dst, int dc, int dr)
{
    // Both corners are included: c0 = 2, c1 = 4 and dc = 0 fill target columns 0 to 2.
    for (int c = c0; c <= c1; ++c)
        for (int r = r0; r <= r1; ++r)
            if (c < src->ColCount() && r < src->RowCount()) Put(dst, dc + c - c0, dr + r - r0, src->Cells(c, r));
}

QString YesNo(bool b) { return Tekst(b ? txt::dnRepYes : txt::dnRepNo); }

void CheckLine(TStringGrid *g, int col, int row, const TCheckBox *cb, const QString &disabled)
{
    Put(g, col, row, cb->Caption());
    Put(g, col + 1, row, !disabled.isEmpty() && !cb->isEnabled() ? disabled : YesNo(cb->Checked()));
}

QString SelectedItem(TRadioGroup *g)
{
    const int i = g->ItemIndex();
    return i >= 0 && i < g->Items().Count() ? g->Items()[i] : QString();
}

void RadioLine(TStringGrid *g, int col, int row, TRadioGroup *rg, const QString &disabled)
{
    Put(g, col, row, rg->Caption());
    Put(g, col + 1, row, !disabled.isEmpty() && !rg->isEnabled() ? disabled : SelectedItem(rg));
}
}
