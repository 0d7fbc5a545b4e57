// KV-5 reports: each builder refreshes the pages it reports on and copies
// what their controls show into the print grid.
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "kv10/UnitDane10Lcd.h"
#include "kv5kv6/UnitDane5.h"
#include "core/DrukSG3.h"
#include "core/ReportCells.h"
#include "core/UnitPrn.h"

using namespace report;

namespace {
// Registers the KV-5 report builders and lays out their printed pages. The options and monitoring
// builders first call the matching Show methods, because they copy captions and values from the
// controls and not from the panel image. They then fill the grids SG, SGA, SGB and SGC of the
// print form that StartReport returns. Columns and rows are given as fixed numbers, so adding a
// line means checking the grid's Size call and the positions of its neighbours.
const QString Dash = QStringLiteral("---");
QString Seconds(const TSpinEdit *s) { return QString::number(s->Value()) + QLatin1Char(' ') + Tekst(txt::dnSec); }
}  // namespace

// Pairs each report section with the member function that builds it, to be run on FormKV5.
// UnregisterReports takes them out again by the same family key.
void TFormKV5::RegisterReports()
{
    RegisterEditorReports<TFormKV5>(TEditorFamily::Kv5, FormKV5,
                                    {{TReportSection::Info, &TFormKV5::PrintInfo},
                                     {TReportSection::OptionsZones, &TFormKV5::PrintOptionsZones},
                                     {TReportSection::Monitoring, &TFormKV5::PrintMonitoring}});
}

void TFormKV5::UnregisterReports() { UnregisterReportBuilders(TEditorFamily::Kv5); }

void TFormKV5::PrintInfo() { InfoReport(TabSheet1->Caption(), Memo2->Lines(), Memo1->Lines()); }

void TFormKV5::PrintOptionsZones()
{
    // Both pages are refreshed before anything is copied: the first supplies the options and
    // names, the second the input grid and output controls. Otherwise the report would print
    // whatever the controls last showed.
    ShowOptions();
    ShowInputsOutputs();
    const QString sep = QStringLiteral(" / ");
    const QString caption = TekstLine(txt::k5Tabs, 1) + sep + TekstLine(txt::k5NameHeads, 3) + sep +
                            TekstLine(txt::k5OutTexts, 12) + sep + TekstLine(txt::k5OutTexts, 2);
    TFormDrukSG *f = StartReport(caption, caption);
    const auto label = [](int i) { return TekstLine(txt::k5OptLabels, i); };

    TStringGrid *g = f->SG;
    g->setVisible(true);
    // Columns 0 to 7 and rows 0 to 20: the name blocks reach column 7, and the last line of values
    // is in row 20.
    Size(g, 8, 21);
    Put(g, 0, 0, Heading(TekstLine(txt::k5OptGroups, 0)));
    Put(g, 3, 0, Heading(TekstLine(txt::k5OptGroups, 1)));
    // The array order is the print order, box i going to row i + 1. Indexes 8 to 11, the CB7 boxes
    // in rows 9 to 12, pass Dash to CheckLine while the others pass an empty text, so moving a box
    // means adjusting that range too.
    const TCheckBox *left[16] = {CB1_0, CB1_4, CB1_1, CB1_2, CB1_3, CB2_0, CB2_1, CB2_2,
                                 CB7_0, CB7_2, CB7_1n, CB7_1, CB3_0, CB3_1, CB3_2, CB3_3};
    for (int i = 0; i < 16; ++i) CheckLine(g, 0, i + 1, left[i], i >= 8 && i <= 11 ? Dash : QString());
    CheckLine(g, 3, 1, CB4_0);
    CheckLine(g, 3, 2, CB5_0);
    CheckLine(g, 3, 3, CB4_1);
    CheckLine(g, 3, 4, CB4_2);
    Put(g, 3, 5, label(5));
    Put(g, 4, 5, SelectedItem(RG_T1_4));
    Put(g, 3, 6, label(8));
    Put(g, 4, 6, SelectedItem(RG_T1_3));
    CheckLine(g, 3, 7, CB5_1);
    Put(g, 3, 8, label(11));
    Put(g, 4, 8, QString::number(SE_dz->Value()));
    Put(g, 3, 9, WithUnit(label(12), Tekst(txt::dnMin)));
    Put(g, 4, 9, QString::number(SE_tdel->Value()));
    Put(g, 3, 11, Heading(TekstLine(txt::k5OptGroups, 2)));
    CheckLine(g, 3, 12, CB6_0);
    CheckLine(g, 3, 13, CB5_3);
    Put(g, 0, 18, WithUnit(label(9), Tekst(txt::dnSec)));
    Put(g, 1, 18, QString::number(SE_TWY->Value()));
    Put(g, 0, 19, WithUnit(label(10), Tekst(txt::dnSec)));
    Put(g, 1, 19, QString::number(SE_TAL->Value()));
    Put(g, 3, 19, label(14));
    Put(g, 4, 19, EditTelDwnl->Text());
    Put(g, 0, 20, WithUnit(TekstLine(txt::k5OptGroups, 5), label(13)));
    Put(g, 1, 20, QString::number(SpinEdit_kor->Value()));
    Put(g, 3, 20, label(15));
    Put(g, 4, 20, TelDwnlPC->Text());
    // Input names fill rows 0 to 5 with their heading and user names rows 7 to 13, which leaves
    // row 6 as a gap.
    Block(SG_NazwyW, 0, 0, 1, 5, g, 6, 0);
    Block(SG_NazwyU, 0, 0, 1, 6, g, 6, 7);

    // The input grid's cells hold their texts with units.
    f->SGA->setVisible(true);
    f->CopyGrid(SG_We5, f->SGA);

    TStringGrid *b = f->SGB;
    b->setVisible(true);
    Size(b, 2, 11);
    Put(b, 1, 0, TekstLine(txt::k5OutTexts, 1));
    // Turns grid columns 6 to 15 into legend rows 1 to 10, so column 15 lands in row 10, the last
    // of the eleven.
    for (int c = 6; c <= 15; ++c) {
        Put(b, 0, c - 5, SG_We5->Cells(c, 0));
        // Carriage returns in the hint become spaces so that the text stays on one line of its
        // cell.
        Put(b, 1, c - 5, InputColumnHint(c).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    }

    TStringGrid *o = f->SGC;
    o->setVisible(true);
    Size(o, 4, 12);
    const auto out = [](int i) { return TekstLine(txt::k5OutTexts, i); };
    Put(o, 0, 0, Heading(out(3)));
    CheckLine(o, 0, 1, CB6_1);
    Put(o, 2, 1, out(6));
    Put(o, 3, 1, Seconds(SE_TA1));
    CheckLine(o, 0, 2, CB6_2);
    Put(o, 2, 2, out(7));
    Put(o, 3, 2, Seconds(SE_TO1));
    CheckLine(o, 0, 3, CB6_3);
    // The second and third outputs share one layout of three rows from their heading: rows 5 to 7
    // and 9 to 11. The last of these sets the 12 rows given to Size. The title field is a line
    // number in k5OutTexts.
    const struct {
        int row;
        int title;
        TComboBox *type;
        TSpinEdit *time, *delay;
        TCheckBox *polarity;
    } outs[2] = {{5, 4, ComboBox_O2, SE_TA2, SE_TO2, CB7_3}, {9, 5, ComboBox_O3, SE_TA3, SE_TO3, CB7_4}};
    for (const auto &x : outs) {
        Put(o, 0, x.row, Heading(out(x.title)));
        Put(o, 0, x.row + 1, out(10) + QLatin1Char(' ') + x.type->currentText());
        Put(o, 2, x.row + 1, out(9));
        Put(o, 3, x.row + 1, Seconds(x.time));
        CheckLine(o, 0, x.row + 2, x.polarity, Dash);
        Put(o, 2, x.row + 2, out(7));
        // A disabled delay edit prints as a dash, so the report relies on the enabled state left
        // by the refresh above.
        Put(o, 3, x.row + 2, x.delay->isEnabled() ? Seconds(x.delay) : Dash);
    }
}

void TFormKV5::PrintMonitoring()
{
    ShowMonitoring();
    const QString caption = TabSheet4->Caption();
    TFormDrukSG *f = StartReport(caption, caption);
    const auto mon = [](int i) { return TekstLine(txt::k5MonTexts, i); };
    const QString colon = QStringLiteral(": ");

    TStringGrid *g = f->SG;
    g->setVisible(true);
    Size(g, 3, 4);
    Put(g, 1, 0, CB4_0b->Caption() + colon + YesNo(CB4_0b->Checked()));
    Put(g, 2, 0, LabelKvId->text() + colon + KV_ID->Text());
    Put(g, 1, 1, mon(1));
    Put(g, 2, 1, mon(4));
    Put(g, 0, 2, QLatin1Char(' ') + mon(2));
    Put(g, 1, 2, TelS1->Text());
    Put(g, 2, 2, ComboBox_FS1->currentText());
    Put(g, 0, 3, QLatin1Char(' ') + mon(3));
    Put(g, 1, 3, TelS2->Text());
    Put(g, 2, 3, ComboBox_FS2->currentText());

    TStringGrid *a = f->SGA;
    a->setVisible(true);
    Size(a, 2, 5);
    const QString minutes = QLatin1Char(' ') + Tekst(txt::dnMin);
    Put(a, 0, 0, mon(15));
    Put(a, 1, 0, YesNo(CB5_2->Checked()));
    Put(a, 0, 1, mon(6));
    Put(a, 1, 1, QString::number(SE_OkrZaw->Value()) + minutes);
    Put(a, 0, 2, mon(8));
    Put(a, 1, 2, QString::number(SE_ACdel->Value()) + minutes);
    Put(a, 0, 3, mon(9) + QLatin1Char(' ') + mon(10));
    Put(a, 1, 3, ME_TMtest->Text());
    Put(a, 0, 4, mon(9) + QLatin1Char(' ') + mon(11));
    Put(a, 1, 4, ME_OMtest->ShownText());

    f->SGB->setVisible(true);
    f->CopyGrid(SG_KodyWe, f->SGB);

    TStringGrid *c = f->SGC;
    c->setVisible(true);
    f->CopyGrid(SG_KodySTR, c);
    // The grid is enlarged after the copy to make room on the right: the three columns of
    // SG_KodySys go to columns 4 to 6, and its rows 0 to 15 need all 16 rows.
    c->SetColCount(7);
    c->SetRowCount(16);
    c->SetColWidths(3, ColWidth);
    for (int k = 0; k < 3; ++k) c->SetColWidths(4 + k, SG_KodySys->ColWidths(k));
    Block(SG_KodySys, 0, 0, 2, 15, c, 4, 0);
    // Must follow the Block call, since it overwrites the last copied column in rows 8 to 14.
    for (int r = 8; r <= 14; ++r) Put(c, 6, r, Dash3);
    // The test uses the source grid but the dash goes to the same column and row of the print
    // grid, so the two must stay aligned.
    for (int col = 1; col <= 2; ++col)
        for (int r = 1; r <= 14; ++r)
            if (!CodeCellHasVariable(SG_KodySTR, col, r)) Put(c, col, r, Dash3);
}
