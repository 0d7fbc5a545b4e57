// KV-10 reports: each builder refreshes the tabs it reports on and copies what
// their controls show into the print grid.
#include <QLabel>
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "kv10/Dane10Import.h"
#include "kv10/Dane10Shared.h"
#include "kv10/UnitDane10.h"
#include "kv10/UnitDane10Lcd.h"
#include "kv10/UnitPager.h"
#include "core/DrukSG3.h"
#include "core/ReportCells.h"
#include "core/PrintTarget.h"
#include "core/UnitPrn.h"

namespace {
using namespace report;

const QString Dash3b = QStringLiteral(" --- ");
}  // namespace

// Hands over the form together with a member pointer to PrintLcdKeypads; UnregisterReports drops
// the builders again by the same family key.
void TFormDn::RegisterReports() { RegisterPanelReports(TEditorFamily::Kv10, FormDn, &TFormDn::PrintLcdKeypads); }

void TFormDn::UnregisterReports() { UnregisterReportBuilders(TEditorFamily::Kv10); }

void TFormDn::PrintOptionsZones()
{
    // Both tabs are refreshed before anything is read, because the code below copies from their
    // controls.
    ShowOptions();
    ShowZones();
    const QString caption = Tekst(txt::PsOptions) + QStringLiteral(" / ") + Tekst(txt::PsZones);
    TFormDrukSG *f = StartReport(caption, caption);

    TStringGrid *g = f->SG;
    Size(g, 13, 5);
    Put(g, 0, 0, Heading(Tekst(txt::dnGrpGlobal)));
    for (int r = 0; r <= 3; ++r) {
        Put(g, 0, r + 1, SG_T->Cells(0, r));
        // A value cell with no stored text falls back to TimesCellText, so the printed value does
        // not depend on the grid holding a string.
        Put(g, 1, r + 1, SG_T->Cells(1, r).isEmpty() ? TimesCellText(r) : SG_T->Cells(1, r));
    }
    for (int c = 0; c <= 3; ++c)
        for (int r = 0; r <= 2; ++r) {
            QString s = SG_L->Cells(c, r);
            // The fallback skips column 0 and row 0, so an empty heading cell stays empty instead
            // of receiving a counter value.
            if (s.isEmpty() && c >= 1 && r >= 1) s = CountersCellText(c, r);
            Put(g, 3 + c, r + 1, s);
        }
    Block(SG_TMR, 0, 0, 4, 4, g, 8, 0);

    TStringGrid *a = f->SGA;
    a->setVisible(true);
    Size(a, 8, 17);
    Put(a, 0, 0, Heading(Tekst(txt::dnTabOpc)));
    // The array sets the printed order of the check boxes: entry i goes to row i + 1, so box 17 is
    // on row 1 and box 27 on row 15, below the heading in row 0.
    const int opts[15] = {17, 19, 12, 13, 14, 15, 16, 18, 21, 22, 23, 24, 25, 26, 27};
    for (int i = 0; i < 15; ++i) CheckLine(a, 0, i + 1, CheckBox(opts[i]), Dash3);
    Put(a, 3, 0, Heading(Tekst(txt::dnGrpDialer)));
    // Boxes 3 to 6 land on rows 1 to 4, which leaves row 5 free for the first radio group.
    for (int n = 3; n <= 6; ++n) CheckLine(a, 3, n - 2, CheckBox(n), Dash3);
    RadioLine(a, 3, 5, RG_TP);
    RadioLine(a, 3, 6, RG_PRatio, Dash3b);
    const int dial[5] = {8, 9, 10, 7, 11};
    for (int i = 0; i < 5; ++i) CheckLine(a, 3, 7 + i, CheckBox(dial[i]), Dash3);
    PrintDialling(a, 3, 12, 3, 14);
    Put(a, 6, 0, Heading(Tekst(txt::dnGrpPrint)));
    CheckLine(a, 6, 1, CheckBox(1), Dash3);
    RadioLine(a, 6, 2, RG_BPS);
    CheckLine(a, 6, 3, CheckBox(2), Dash3);
    RadioLine(a, 6, 4, RG_PA);
    RadioLine(a, 6, 6, RG_56);
    Put(a, 6, 7, Tekst(txt::dnGrpClock) + QStringLiteral(" (") + Tekst(txt::dnClockUnit) + QStringLiteral(")"));
    // A disabled spin box prints as dashes, so its leftover number is not mistaken for an active
    // setting.
    Put(a, 7, 7, SpinEdit_kor->isEnabled() ? QString::number(SpinEdit_kor->Value()) : Dash3b);

    TStringGrid *b = f->SGB;
    b->setVisible(true);
    Size(b, 24, 17);
    Put(b, 0, 0, Tekst(txt::dnStrZone));
    // Four rows share a letter: rows 1 to 4 get A, 5 to 8 get B, and 13 to 16 get D.
    for (int r = 1; r <= 16; ++r) Put(b, 0, r, QStringLiteral("    ") + QChar('A' + (r - 1) / 4) + QLatin1Char(' '));
    Block(SG_Str, 0, 0, 16, 16, b, 1, 0);
    static const QString marks[4] = {QStringLiteral(" X"), QStringLiteral(" a"), QStringLiteral(" b"), QStringLiteral(" o")};
    // Must run after the block copy, since it rewrites the pasted cells. The copy shifts columns
    // right by one, so source column 1 is column 2 here, while rows keep their numbers. Hidden
    // rows are blanked, and a non-empty cell becomes the mark of its place in the group of four:
    // row 6 gives (6 - 1) % 4 = 1, which is " a".
    for (int c = 2; c <= 17; ++c)
        for (int r = 1; r <= 16; ++r)
            if (ZoneRowHidden(r))
                b->SetCells(c, r, QString());
            else if (!b->Cells(c, r).isEmpty())
                b->SetCells(c, r, marks[(r - 1) % 4]);
    Block(SG_SO, 0, 0, 4, 16, b, 19, 0);

    f->SGC->setVisible(false);
}

TPanelEditor::TInputsReport TFormDn::InputsReport() const
{
    return {Tekst(txt::PsInputs) + QStringLiteral(" /") + Tekst(txt::PsOutputs), Tekst(txt::dnTabOpc), 300, 11};
}

// Column 11 maps to dnInOpt1 and column 12 to the next text id, so those ids must stay consecutive
// and in column order.
QString TFormDn::InputLegend(int col) const { return CrToSpace(Tekst(txt::dnInOpt1 + col - 11)); }

// Values the output's type does not use are not shown on the page, nor printed.
QString TFormDn::OutputPrinted(int col, int row) const { return OutputCellHidden(col, row) ? QString() : SG_wy->Cells(col, row); }

// Message digit with its meaning, as the tab's hint lists them.
void TFormDn::PrintMessageDigits(TStringGrid *g)
{
    // Column 5 is rewritten in place. Text that is not a whole number from 0 to 4 is left alone,
    // so a cell already expanded to the "2: ..." form fails the conversion and is not expanded
    // twice.
    for (int r = 1; r <= 8 && r < g->RowCount(); ++r) {
        bool ok = false;
        const int d = g->Cells(5, r).trimmed().toInt(&ok);
        if (!ok || d < 0 || d > 4) continue;
        g->SetCells(5, r, QString::number(d) + QStringLiteral(": ") + MessageMeaning(d));
    }
    // Widens the column to at least 110 to fit the added text, but never narrows it.
    if (g->ColCount() > 5) g->SetColWidths(5, std::max(g->ColWidths(5), 110));
}

int TFormDn::NotifyLabelWidth() const { return 300; }

namespace kv10 {
// Fills three grids of the given report: the two numbers go to SGA, a copy of the messages grid to
// SGB and the pager settings to SGC.
void PrintNotifyOptions(TFormDrukSG *f, int labelWidth, int queues, int repeats, const TStringGrid *messages)
{
    TStringGrid *a = f->SGA;
    a->setVisible(true);
    Size(a, 2, 3);
    a->SetColWidths(0, labelWidth);
    Put(a, 0, 0, Tekst(txt::dnTabOpc));
    Put(a, 0, 1, TekstLine(txt::tlTexts, tlQueues));
    Put(a, 1, 1, QString::number(queues));
    Put(a, 0, 2, TekstLine(txt::tlTexts, tlRepeats));
    Put(a, 1, 2, QString::number(repeats));

    f->SGB->setVisible(true);
    f->CopyGrid(messages, f->SGB);

    TStringGrid *c = f->SGC;
    c->setVisible(true);
    Size(c, 2, 2);
    c->SetColWidths(0, 150);
    c->SetColWidths(1, 150);
    // The pager form is created on first use and kept in the global pointer. FormShow is called
    // directly, before its controls are read below, so the report does not depend on the user
    // having opened that form.
    if (!FormPager) FormPager = new TFormPager;
    FormPager->FormShow();
    Put(c, 0, 0, TekstLine(txt::tlTexts, tlPagerType));
    Put(c, 1, 0, FormPager->CBx_Name->Text());
    Put(c, 0, 1, TekstLine(txt::tlTexts, tlPagerParams));
    Put(c, 1, 1, FormPager->ME_par->Text());
}
}

void TFormDn::PrintLcdKeypads()
{
    TDane10Lcd *l = Lcd;
    // Visits three pages and calls the change handler for each before any control is copied. The
    // order matters for what remains on screen: TabSheet4 ends up as the active page.
    for (TTabSheet *p : {l->TabSheet6, l->TabSheet5, l->TabSheet4}) {
        l->PageControl1->SetActivePage(p);
        l->PageControl1Change();
    }
    const QString caption = TabSheetLCD->Caption();
    TFormDrukSG *f = StartReport(caption, caption + QStringLiteral(" (") + QString::number(l->Keypad()) + QStringLiteral(")"));

    TStringGrid *g = f->SG;
    Size(g, 5, 9);
    g->SetColWidths(0, 200);
    g->SetColWidths(3, 200);
    g->SetColWidths(4, 150);
    Put(g, 0, 0, Tekst(txt::dnTabOpc));
    // Box 5 is printed last in the left column; boxes 6 and 7 open the right column on rows 1 and
    // 2, followed by the radio groups on rows 3 to 7.
    const int left[8] = {1, 2, 3, 4, 8, 9, 10, 5};
    for (int i = 0; i < 8; ++i) CheckLine(g, 0, i + 1, l->CBn(left[i]), Dash3);
    CheckLine(g, 3, 1, l->CBn(6), Dash3);
    CheckLine(g, 3, 2, l->CBn(7), Dash3);
    TRadioGroup *groups[5] = {l->RG1, l->RG4, l->RG3, l->RG2, l->RG5};
    for (int i = 0; i < 5; ++i) RadioLine(g, 3, 3 + i, groups[i]);

    TStringGrid *a = f->SGA;
    a->setVisible(true);
    Size(a, 8, 18);
    for (int c : {0, 3, 6}) a->SetColWidths(c, 150);
    for (int c : {1, 4, 7}) a->SetColWidths(c, 130);
    Block(l->SGwe, 0, 0, 1, 16, a, 0, 0);
    Block(l->SGstr, 0, 0, 1, 4, a, 3, 0);
    // Starts at row 10, below the SGstr block that shares columns 3 and 4.
    Block(l->SGwy, 0, 0, 1, 6, a, 3, 10);
    Block(l->SGkom, 0, 0, 1, 17, a, 6, 0);

    TStringGrid *b = f->SGB;
    b->setVisible(true);
    Size(b, 11, 15);
    // Grid k takes columns 3k and 3k + 1 with its title in row 0, so k = 2 uses columns 6 and 7
    // and column 8 remains as a gap.
    for (int k = 0; k < 4; ++k) {
        b->SetColWidths(3 * k + 1, 130);
        Put(b, 3 * k + 1, 0, l->StaticText[std::size_t(k)]->text());
        Block(l->SGU[std::size_t(k)], 0, 0, 1, 13, b, 3 * k, 1);
    }

    f->SGC->setVisible(false);
}

void TFormDn::PrintMonitoring()
{
    TFormDrukSG *f = StartMonitoringReport(16, 150, 130);
    TStringGrid *g = f->SG;
    Put(g, 0, 0, Tekst(txt::dnStrZone));
    // Source row r lands on row 4 + r, the offset the blanking loop below relies on.
    Block(SG_ID, 0, 0, 2, 6, g, 0, 4);
    for (int c = 1; c <= 2; ++c)  // identifiers of fewer than 3 digits show blank
        for (int r = 1; r <= 6; ++r)
            if (SG_ID->Cells(c, r).size() < 3) Put(g, c, 4 + r, QString());
    RadioLine(g, 0, 12, RGStacje);
    // Boxes 0 to 2 go down the left side and 3 to 5 down the right, on rows 13 to 15, the last
    // rows of the grid.
    for (int k = 0; k < 3; ++k) {
        CheckLine(g, 0, 13 + k, CB_Mb[std::size_t(k)], Dash3);
        CheckLine(g, 2, 13 + k, CB_Mb[std::size_t(k + 3)], Dash3);
    }

    // Input codes without the line blocking rows, as the editor shows them.
    TStringGrid *a = f->SGA;
    a->setVisible(true);
    // Columns 1 to 16 take their text from InputCodeShown; column 0 and the columns after 16 come
    // straight from the grid.
    f->CopyGrid(
        19, 8, [this](int c) { return SG_KodyWE->ColWidths(c); },
        [this](int c, int r) { return c >= 1 && c <= 16 ? InputCodeShown(c, r) : SG_KodyWE->Cells(c, r); }, a);
    // Written after the copy, which would otherwise overwrite the corner cell.
    Put(a, 0, 0, TabSheetCodesIn->Caption());

    // Partition codes one row down, under the partition letters; row 6 holds no codes from type 5.
    TStringGrid *b = f->SGB;
    b->setVisible(true);
    f->CopyGrid(
        13, 20, [this](int c) { return SG_KodySTR->ColWidths(c); },
        [this](int c, int r) -> QString {
            if (r == 0) return QString();
            // Print row r shows source row r - 1, so source row 6 appears on row 7. Row 0 is left
            // empty here and receives the tab caption and the letters afterwards.
            const int src = r - 1;
            // Column 0 is exempt, so the row keeps its label while its codes are blanked.
            if (src == 6 && c >= 1 && IsKv10V43(DeviceType)) return QString();
            return ZoneCodeShown(c, src);
        },
        b);
    Put(b, 0, 0, TabSheetCodesZone->Caption());
    // Each partition spans three columns and its letter sits over the first: A in column 1, B in
    // 4, C in 7, D in 10.
    for (int p = 0; p < 4; ++p) Put(b, 3 * p + 1, 0, QStringLiteral("  ") + QChar(u'A' + p));

    TStringGrid *c = f->SGC;
    c->setVisible(true);
    Size(c, 7, 17);
    c->SetColWidths(0, SG_Sys1->ColWidths(0));
    c->SetColWidths(5, std::max(SG_sys2->ColWidths(0), 260));
    for (int k : {1, 2, 3, 6}) c->SetColWidths(k, 40);
    Block(SG_Sys1, 0, 0, 3, 16, c, 0, 0);
    Block(SG_sys2, 0, 0, 1, 10, c, 5, 0);
    // Replaces the raw codes just pasted in columns 1 and 6 with the text from SysCodeShown, so it
    // has to follow both block copies.
    for (int r = 1; r <= 8; ++r) {
        Put(c, 1, r, SysCodeShown(SG_Sys1, 1, r));
        Put(c, 6, r, SysCodeShown(SG_sys2, 1, r));
    }
    // Blanks the values in column 6 for devices that fail IsKv10Plus; the labels in column 5 still
    // print.
    if (!IsKv10Plus(DeviceType))
        for (int r : {9, 10}) Put(c, 6, r, QString());
    // Rows 12 and 13 lie below the SG_sys2 block, which ends at row 10, so these two lines
    // overwrite nothing.
    Put(c, 5, 12, Tekst(txt::dnTestGroup) + QLatin1Char(' ') + TekstLine(txt::dnTestLabels, 0));
    Put(c, 6, 12, MaskEdit1->Text());
    Put(c, 5, 13, Tekst(txt::dnAcDelay));
    Put(c, 6, 13, QString::number(SE_ACdel->Value()));
}
