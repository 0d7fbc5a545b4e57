// KV-6 reports: each builder refreshes the pages it reports on and copies what
// their controls show into the print grid.
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "kv10/Dane10Import.h"
#include "kv10/Kv10Fields.h"
#include "kv10/UnitDane10Lcd.h"
#include "kv5kv6/UnitDane6.h"
#include "core/DrukSG3.h"
#include "core/ReportCells.h"
#include "core/UnitPrn.h"

using namespace report;

namespace {

// One character (blanks aside) gets "+".
QString Plus(const QString &cell)
{
    // The blanks are removed from a copy that serves for the count: " 5 " becomes "5+", while an
    // empty or longer cell is returned with its own blanks.
    QString t = cell;
    t.remove(QLatin1Char(' '));
    return t.size() == 1 ? t + QLatin1Char('+') : cell;
}
}  // namespace

void TFormKV6::RegisterReports() { RegisterPanelReports(TEditorFamily::Kv6, FormKV6); }

void TFormKV6::UnregisterReports() { UnregisterReportBuilders(TEditorFamily::Kv6); }

void TFormKV6::PrintOptionsZones()
{
    // The pages are brought up to date first, because the rest of the method copies from their
    // grids and check boxes and not from the panel's data.
    ShowOptions();
    ShowZones();
    ShowNames();
    const QString sep = QStringLiteral(" / ");
    const QString caption = Tekst(txt::dnTabOpc) + sep + Tekst(txt::dnTabStr) + sep + Tekst(txt::k6TabNames);
    TFormDrukSG *f = StartReport(caption, caption);

    TStringGrid *g = f->SG;
    g->setVisible(true);
    Size(g, 12, 5);
    Put(g, 0, 0, Heading(Tekst(txt::dnGrpGlobal)));
    // The three tables stand side by side from columns 0, 3 and 8, with columns 2 and 7 left as
    // gaps. The first two start a row lower to leave room for the heading.
    Block(SG_T, 0, 0, 1, 3, g, 0, 1);
    Block(SG_L, 0, 0, 3, 2, g, 3, 1);
    Block(SG_TMR, 0, 0, 3, 4, g, 8, 0);
    g->SetColWidths(0, 160);
    g->SetColWidths(3, 110);
    g->SetColWidths(8, 60);

    TStringGrid *a = f->SGA;
    a->setVisible(true);
    Size(a, 5, 15);
    a->SetColWidths(0, 220);
    a->SetColWidths(1, 90);
    a->SetColWidths(3, 220);
    a->SetColWidths(4, 120);
    Put(a, 0, 0, Heading(Tekst(txt::dnGrpDialer)));
    Put(a, 3, 0, Heading(Tekst(txt::dnTabOpc)));
    // These are check box numbers in printing order. The order here decides the rows on paper, so
    // it can differ from the numbering on the form.
    const int left[] = {3, 4, 5, 6};
    for (int i = 0; i < 4; ++i) CheckLine(a, 0, i + 1, CheckBox(left[i]));
    const int right[] = {1, 31, 13, 12};
    for (int i = 0; i < 4; ++i) CheckLine(a, 3, i + 1, CheckBox(right[i]));
    CheckLine(a, 0, 5, CB_4_4);
    RadioLine(a, 3, 5, RG_56);
    RadioLine(a, 0, 6, RG_TP);
    Put(a, 3, 6, WithUnit(Tekst(txt::dnGrpClock), Tekst(txt::dnClockUnit)));
    // A disabled correction prints as dashes, so that the number still standing in the control is
    // not taken for a setting in force.
    Put(a, 4, 6, SpinEdit_kor->Enabled() ? QString::number(SpinEdit_kor->Value()) : Dash3);
    RadioLine(a, 0, 7, RG_PRatio, Dash3);
    const int tail[] = {8, 9, 10, 7, 11};
    for (int i = 0; i < 5; ++i) CheckLine(a, 0, 8 + i, CheckBox(tail[i]));
    PrintDialling(a, 0, 13, 3, 8);

    // Zones: the second and third rows of each zone print their marks as " a" and " b".
    TStringGrid *b = f->SGB;
    b->setVisible(true);
    Size(b, 10, 7);
    b->SetColWidths(0, 60);
    Block(SG_Str, 0, 0, 8, 6, b, 1, 0);
    b->SetColWidths(1, std::max(SG_Str->ColWidths(0), 120));
    Put(b, 0, 0, Tekst(txt::dnStrZone));
    for (int r = 1; r <= 6; ++r) {
        Put(b, 0, r, r <= 3 ? QStringLiteral("    A ") : QStringLiteral("    B "));
        // The rows of a zone repeat in threes. Row 5 gives k = 1 and prints " a", row 6 gives k =
        // 2 and prints " b", and rows 1 and 4 give k = 0 and keep the marks copied from the page.
        const int k = (r - 1) % 3;
        if (k == 0) continue;
        // Starts at column 2, since column 1 holds the row labels copied from the page's column 0.
        // Empty cells stay empty.
        for (int c = 2; c <= 9; ++c)
            if (!b->Cells(c, r).isEmpty()) Put(b, c, r, k == 1 ? QStringLiteral(" a") : QStringLiteral(" b"));
    }

    TStringGrid *o = f->SGC;
    o->setVisible(true);
    Size(o, 11, 17);
    o->SetColWidths(0, 220);
    for (int c : {4, 7, 10}) o->SetColWidths(c, 150);
    Put(o, 0, 0, Heading(Tekst(txt::k6GrpZone)));
    const int zoneBoxes[] = {14, 15, 16, 18, 19, 20, 21};
    for (int i = 0; i < 7; ++i) CheckLine(o, 0, 1 + i, CheckBox(zoneBoxes[i]));
    Put(o, 0, 8, Heading(Tekst(txt::k6GrpKeypad)));
    // Boxes 22 to 29 take rows 9 to 16, which fills the 17 rows of the grid to the end.
    for (int i = 0; i < 8; ++i) CheckLine(o, 0, 9 + i, CheckBox(22 + i));
    // The name tables go to the right of the options in pairs of columns: 3 and 4, 6 and 7, 9 and
    // 10. SGwy starts at row 3, directly below the three rows of SGstr.
    Block(SGwe, 0, 0, 1, 8, o, 3, 0);
    Block(SGstr, 0, 0, 1, 2, o, 6, 0);
    Block(SGwy, 0, 0, 1, 5, o, 6, 3);
    Block(SGusr, 0, 0, 1, 13, o, 9, 0);
}

TPanelEditor::TInputsReport TFormKV6::InputsReport() const
{
    return {Tekst(txt::dnTabWe) + QStringLiteral(" /") + Tekst(txt::dnTabWy), TekstLine(txt::k5OutTexts, 1), 420, 7};
}

// The column hint may span several lines on the page; the line breaks become blanks so that the
// legend stays on one line.
QString TFormKV6::InputLegend(int col) const { return InputColumnHint(col).replace(QLatin1Char('\n'), QLatin1Char(' ')); }

// The control input under the inputs.
void TFormKV6::PrintInputRows(TStringGrid *g)
{
    // The grid must have its tenth row before anything is put in row 9.
    g->SetRowCount(10);
    Put(g, 0, 9, Tekst(txt::k6Ctl));
    // The index works as two flags: 1 marks column 1, 2 marks column 2 and 3 marks both. With 0,
    // or -1 for no choice, both cells are blank.
    const int z = RG_CTLz->ItemIndex();
    Put(g, 1, 9, z == 1 || z == 3 ? QStringLiteral(" X") : QString());
    Put(g, 2, 9, z == 2 || z == 3 ? QStringLiteral(" X") : QString());
    for (int c : {3, 4, 6}) Put(g, c, 9, Dash3);
    Put(g, 5, 9, SelectedItem(RG_CTLf));
    for (int c = 7; c <= 14; ++c) Put(g, c, 9, QStringLiteral(" -"));
}

void TFormKV6::PrintMonitoring()
{
    TFormDrukSG *f = StartMonitoringReport(8, 200, 200);
    TStringGrid *g = f->SG;
    // Identifiers of fewer than 3 digits show blank, as on the page.
    for (int c = 0; c <= 2; ++c) {
        const QString t = SG_ID->Cells(c, 1);
        // Column 0 is copied whatever its length. In columns 1 and 2 a text such as "12" prints as
        // a blank cell.
        Put(g, c, 3, c > 0 && t.size() < 3 ? QString() : t);
    }
    RadioLine(g, 0, 5, RGStacje);
    CheckLine(g, 0, 6, CB_Mb4);
    CheckLine(g, 0, 7, CB_Mb5);
    CheckLine(g, 2, 5, CB_Mb6);
    CheckLine(g, 2, 6, CB_Mb7);
    CheckLine(g, 2, 7, CheckBox(30));

    // Codes with their "+" marks; the flag columns print in every station mode.
    const bool inputPlus = (kv10::OptionsMon() >> 5) & 1, zonePlus = (kv10::OptionsMon() >> 4) & 1;
    TStringGrid *a = f->SGA;
    a->setVisible(true);
    // The codes are copied first and get their "+" in the print grid, so the page itself keeps the
    // text it shows.
    f->CopyGrid(SG_KodyWE, a);
    if (inputPlus)
        for (int r = 1; r <= 5; ++r)
            for (int c = 1; c <= 8; ++c) Put(a, c, r, Plus(a->Cells(c, r)));
    // Written after the copy, which would otherwise put the page's own corner text back over it.
    Put(a, 0, 0, TekstLine(txt::k6RepCodes, 0));

    TStringGrid *b = f->SGB;
    b->setVisible(true);
    Size(b, 7, 13);
    for (int c = 0; c < 7; ++c) b->SetColWidths(c, SG_KodySTR->ColWidths(c));
    // The table is placed one row down, which leaves row 0 for the headings below. The page's own
    // first row lands in row 1, so the codes that may get a "+" start at row 2.
    Block(SG_KodySTR, 0, 0, 6, 11, b, 0, 1);
    if (zonePlus)
        for (int r = 2; r <= 12; ++r)
            for (int c : {1, 4}) Put(b, c, r, Plus(b->Cells(c, r)));
    Put(b, 0, 0, TekstLine(txt::k6RepCodes, 1));
    Put(b, 1, 0, QStringLiteral("  A"));
    Put(b, 4, 0, QStringLiteral("  B"));

    TStringGrid *c = f->SGC;
    c->setVisible(true);
    f->CopyGrid(SG_Sys1, c);
    // Column 4 of the copied table is emptied and narrowed into a gap. Columns 5 and 6 are then
    // added for the second table of codes and the lines under it.
    for (int r = 0; r < c->RowCount(); ++r) Put(c, 4, r, QString());
    c->SetColCount(7);
    c->SetColWidths(4, 20);
    c->SetColWidths(5, 300);
    c->SetColWidths(6, 160);
    Block(SG_sys2, 0, 0, 1, 9, c, 5, 0);
    Put(c, 0, 0, Tekst(txt::dnMonCodesSys));
    Put(c, 5, 0, Tekst(txt::dnMonCodesSys));
    const QString test = TekstLine(txt::k5MonTexts, 9) + QLatin1Char(' ');
    Put(c, 5, 12, test + TekstLine(txt::k5MonTexts, 10));
    Put(c, 6, 12, MaskEdit1->ShownText());
    Put(c, 5, 13, test + TekstLine(txt::k5MonTexts, 11));
    Put(c, 6, 13, ME_OMtest->ShownText());
    Put(c, 5, 15, TekstLine(txt::k5MonTexts, 8));
    Put(c, 6, 15, QString::number(SE_ACdel->Value()) + Tekst(txt::dnMin));
}

void TFormKV6::PrintMessageDigits(TStringGrid *g)
{
    for (int r = 1; r <= 4 && r < g->RowCount(); ++r) {
        // The meaning depends on the first character of the cell alone. Digits 1 and 2 get a text
        // ending in the same digit, and 3 to 9 leave the cell as it was.
        const int d = StrToIntDef0(g->Cells(3, r).left(1));
        if (d == 0) Put(g, 3, r, QStringLiteral("0: ") + MessageMeaning(0));
        else if (d <= 2) Put(g, 3, r, QString::number(d) + QStringLiteral(": ") + TekstLine(txt::tlTexts, tlPagerMsg) + QString::number(d));
    }
}

int TFormKV6::NotifyLabelWidth() const { return 320; }
