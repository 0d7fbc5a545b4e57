/*
 * Drives the behaviour of a panel editor window whose pages a derived class builds. A page change
 * enters PC1Change, which fills the active page from the stored data; a user's change goes the
 * other way, from a control's handler through the TFieldBinding found for that control. Outputs
 * and notification work is passed to m_outputs and m_notify, and the inputs grid relies on the
 * column shape in m_inputsGrid, so these have to be set up before their handlers or reports run.
 * The inputs/outputs, monitoring and notification reports refill their pages first and then print
 * the contents of the controls.
 */
#include "kv10/PanelEditor.h"
#include <algorithm>
#include <iterator>
#include <utility>
#include <QGridLayout>
#include <QVBoxLayout>
#include "core/DrukSG3.h"
#include "core/EditorInfo.h"
#include "core/MyTools.h"
#include "core/ReportCells.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "kv10/Dane10Import.h"
#include "kv10/UnitPager.h"
#include "platform/FieldBinding.h"
#include "platform/MaskEdit.h"
#include "platform/WindowHelpers.h"

using namespace report;

TPanelEditor::TPanelEditor(QWidget *owner) : TForm(owner) {}

// The editor's own parts are gone by now: a page change while the pages are deleted reaches no hook.
TPanelEditor::~TPanelEditor()
{
    // Both pointers start null and are set while the pages are built, hence the test. The page
    // controls are child widgets that outlive this body, and a handler still set would call into
    // an object whose derived part no longer exists.
    for (TPageControl *pc : {PC1, PageControl2})
        if (pc) pc->OnChange = nullptr;
}

// ---- window ------------------------------------------------------------------------------------
void TPanelEditor::FormShow(TObject *) { PC1Change(); }

void TPanelEditor::FormActivate(TObject *) { SetWindowState(wsMaximized); }

void TPanelEditor::PC1Change(QObject *)
{
    // The right is read once per page change, so the password edits and both hooks work from the
    // same answer.
    const bool right = CurrentUserHas(urCommPasswords);
    Edit2->SetEnabled(right);
    Edit3->SetEnabled(right);
    // The hook runs before the active page is looked up and filled, so tabs it shows or hides are
    // already settled by then.
    BeforePageShown(right);
    // The pages both windows have, each with what shows it.
    const std::pair<TTabSheet *, std::function<void()>> pages[] = {
        {TabSheetInfo, [this] { ShowInfo(); }},        {TabSheetOpc, [this] { ShowOptions(); }},
        {TabSheetWe, [this] { ShowInputs(); }},        {TabSheetStr, [this] { ShowZones(); }},
        {TabSheetWy, [this] { ShowOutputs(); }},       {TabSheetMon, [this] { PageControl2Change(); }},
        {TabSheetTel, [this] { ShowNotification(); }},
    };
    TTabSheet *p = PC1->ActivePage();
    // Pages are matched by pointer. A sheet missing from the table, such as TabSheetLCD, ends in
    // ShowOwnPage.
    const auto shared = std::find_if(std::begin(pages), std::end(pages), [p](const auto &e) { return e.first == p; });
    if (shared != std::end(pages))
        shared->second();
    else
        ShowOwnPage(p);
    AfterPageShown(right);
}

// ---- info page -----------------------------------------------------------------------------------
void TPanelEditor::ShowInfo() { ShowInfoArea(Memo1); }

void TPanelEditor::Memo1Exit(QObject *) { StoreInfoArea(Memo1); }

// ---- inputs page ---------------------------------------------------------------------------------
const kv10::TInputColumn *TPanelEditor::TypedInputColumn(int col) const
{
    // The table belongs to the caller and only its address is kept, so it must outlive this
    // window. It is null until WireInputsGrid has run, and then no column counts as typed.
    const std::vector<kv10::TInputColumn> *t = m_inputsGrid.Typed;
    // With FirstTyped 5, column 6 gives k = 1, the second entry, while column 4 gives -1 and so a
    // null result.
    const int k = col - m_inputsGrid.FirstTyped;
    return t && k >= 0 && k < int(t->size()) ? &t->at(std::size_t(k)) : nullptr;
}

bool TPanelEditor::InputBitColumn(int col) const
{
    // Both ranges include their first column. With LastZone 4 and FirstOption 11, columns 1 to 4
    // and 11 to 18 hold bits; column 0 and columns 5 to 10 do not.
    return (col >= 1 && col <= m_inputsGrid.LastZone) || (col >= m_inputsGrid.FirstOption && col < m_inputsGrid.FirstOption + 8);
}

void TPanelEditor::WireInputsGrid(const TInputsGrid &shape)
{
    // Stored before the handlers are assigned, because they look columns up in m_inputsGrid each
    // time they run.
    m_inputsGrid = shape;
    // Editing is set anew for every selected cell: a typed column passes its description, any
    // other column passes null.
    SG_we->OnSelectCell = [this](TObject *, int col, int, bool &) { kv10::SetEditing(SG_we, TypedInputColumn(col)); };
    SG_we->OnGetEditMask = [this](TObject *, int col, int, QString &m) {
        if (const kv10::TInputColumn *c = TypedInputColumn(col)) m = QString::fromLatin1(c->mask);
    };
    SG_we->OnGetEditText = [this](TObject *, int col, int, QString &v) {
        // The text goes through a number, so leading zeros are dropped before editing: 05 is
        // offered as 5.
        if (TypedInputColumn(col)) v = QString::number(StrToIntDef0(v));
    };
    SG_we->OnKeyPress = [this](TObject *, TKeyChar &k) {
        const int col = SG_we->Col(), row = SG_we->Row();
        // Row 0 holds the headings. Other keys and other columns leave here with the key
        // untouched, for the grid to handle.
        if (row < 1 || !InputBitColumn(col)) return;
        if (k == TKeyChar(' ')) {
            // Clearing the key marks it as used, in the VCL manner, so the space is not also taken
            // as typed text.
            k = 0;
            StoreInputBits(col, row);
        }
    };
    SG_we->OnTopLeftChanged = [this](TObject *s) { SG_weTopLeftChanged(s); };
    // Dragging a column border changes widths without scrolling, so the headings are placed again
    // when the mouse button is released as well.
    SG_we->OnMouseUp = [this](TObject *s, TMouseButton, TShiftState, int, int) { SG_weTopLeftChanged(s); };
    // Wiring is the second typed column and type the third: with FirstTyped 5 they are columns 6
    // and 7. These two open pick lists, and the bit columns are named by the second function.
    const int wiring = shape.FirstTyped + 1;
    kv10::WireGrid(this, SG_we, [wiring](int col) { return col == wiring || col == wiring + 1; },
                   [this](int col) { return InputBitColumn(col); });
    HookPickList(SG_we, ChListBox);
}

void TPanelEditor::SG_weTopLeftChanged(TObject *)
{
    const int opt = m_inputsGrid.FirstOption;
    // The end columns are inclusive, so opt + 7 is the last of the eight options: 11 to 18 when
    // opt is 11.
    kv10::PlaceInputHeadings(SG_we, StaticText5, 1, m_inputsGrid.LastZone, StaticText6, opt, opt + 7);
}

// ---- outputs page --------------------------------------------------------------------------------
void TPanelEditor::ShowOutputs() { m_outputs->Show(); }

void TPanelEditor::ShowOutputTrigger(int output, bool setRadio) { m_outputs->ShowTrigger(output, setRadio); }

void TPanelEditor::EnableTriggerScope(int mask, bool edit) { m_outputs->EnableScope(mask, edit); }

void TPanelEditor::StoreOutputCell(int col, int row, const QString &text) { m_outputs->StoreCell(col, row, text); }

void TPanelEditor::SetOutputType(int row, int type) { m_outputs->SetType(row, type); }

// TriggerOutput is asked at the moment of the click, so the change goes to the output selected
// then. The three scope buttons below work the same way.
void TPanelEditor::ToggleTriggerCell(int col, int row) { m_outputs->ToggleTrigger(TriggerOutput(), col, row); }

void TPanelEditor::RadioButton1Click(TObject *) { m_outputs->AllClick(TriggerOutput()); }

void TPanelEditor::RadioButton2Click(TObject *) { m_outputs->ZonesClick(TriggerOutput()); }

void TPanelEditor::RadioButton3Click(TObject *) { m_outputs->InputsClick(TriggerOutput()); }

// ---- monitoring ----------------------------------------------------------------------------------
void TPanelEditor::BitBtn7Click(TObject *) { ImportMonitoringData(); }

void TPanelEditor::ShowZoneCodes() { m_codeGrids.Refresh(); }

// The mask drops the other option bits: a byte of 0x16 gives mode 2.
int TPanelEditor::StationMode() const { return kv10::OptionsMon() & 3; }

void TPanelEditor::MaskEdit1Change(TObject *) { StoreBound(MaskEdit1); }

void TPanelEditor::MaskEdit1Exit(TObject *)
{
    // With no binding for the edit, for example before its page has a table, leaving it changes
    // nothing.
    if (TFieldBinding *b = Bound(MaskEdit1)) b->Refresh();
}

void TPanelEditor::ME_OMtestChange(TObject *) { StoreBound(ME_OMtest); }

void TPanelEditor::ME_OMtestExit(TObject *)
{
    if (TFieldBinding *b = Bound(ME_OMtest)) b->Refresh();
}

void TPanelEditor::ME_OMtestCZChange(TObject *) { StoreBound(ME_OMtestCZ); }

// Absent from the layout: disabled and empty.
void TPanelEditor::ME_OMtestCZExit(TObject *)
{
    if (TFieldBinding *b = Bound(ME_OMtestCZ)) {
        b->Refresh();
        // Clearing comes after Refresh so that this text and colour are the ones that remain.
        // Should SetText run the change handler, StoreBound skips an absent field and nothing is
        // stored.
        if (b->Absent()) {
            ME_OMtestCZ->SetText(QString());
            ME_OMtestCZ->SetColor(clWindow);
        }
    }
}

void TPanelEditor::SE_ACdelChange(TObject *) { StoreBound(SE_ACdel); }

// ---- notification page ---------------------------------------------------------------------------
// Shows what is stored, storing nothing: ee_kol keeps its bit 3 and a repetition
// count above 9 until the user changes a spin edit.
void TPanelEditor::ShowNotification() { m_notify->Show(); }

void TPanelEditor::BitBtn6Click(TObject *)
{
    // A pager window is made only when none exists. ShowModal returns once the user has closed it.
    if (!FormPager) FormPager = new TFormPager;
    FormPager->ShowModal();
}

void TPanelEditor::SE_kolChange(TObject *) { m_notify->StoreBound(SE_kol); }

void TPanelEditor::SE_powtChange(TObject *) { m_notify->StoreBound(SE_powt); }

void TPanelEditor::SG_KomPgExit(TObject *) { m_notify->ShowMessages(); }

// ---- page builders -------------------------------------------------------------------------------
void TPanelEditor::BuildMonitoringPages(std::initializer_list<TTabSheet **> pages)
{
    auto *lay = new QVBoxLayout(TabSheetMon);
    PageControl2 = new TPageControl(TabSheetMon);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    lay->addWidget(PageControl2);
    // The sheets do not exist yet, so the caller passes the addresses of its pointers, which are
    // filled here. The order of the list is the order of the tabs, and nothing can be placed on a
    // sheet before this call.
    for (TTabSheet **p : pages) *p = new TTabSheet(PageControl2);
}

TStringGrid *TPanelEditor::BuildCodeGrid(QWidget *p, const char *name, int cols, int rows, int colWidth, int col0)
{
    auto *g = new TStringGrid(p, cols, rows);
    g->setObjectName(QString::fromLatin1(name));
    g->SetDefaultRowHeight(17);
    g->SetDefaultColWidth(colWidth);
    // The first column is set after the default width, because in VCL grids a new default width
    // replaces the widths of single columns.
    g->SetColWidths(0, col0);
    g->SetCells(0, 0, Tekst(txt::dnCodesHead));
    return g;
}

void TPanelEditor::PlaceGlobalGrids(QBoxLayout *lay)
{
    // FitGrid works from the cells as they are now, so the three grids must already exist with
    // their final rows and column widths.
    for (TStringGrid *g : {SG_T, SG_L, SG_TMR}) kv10::FitGrid(g);
    for (TStringGrid *g : {SG_T, SG_L, SG_TMR}) lay->addWidget(g);
}

TGroupBox *TPanelEditor::BuildTestEdits(QWidget *p, const QString &caption, const char *name, const QString &periodMask,
                                        const QString &armedMask, const std::function<QString(int)> &label,
                                        QGridLayout **grid)
{
    auto *box = new TGroupBox(p, caption);
    box->setObjectName(QLatin1String(name));
    auto *l = new QGridLayout(box);
    // Handing out the layout lets the caller add controls of its own to the group; rows 0 to 2 are
    // taken by the edits below.
    if (grid) *grid = l;
    MaskEdit1 = new TMaskEdit(box);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    // The 1 in the mask keeps the colon in the text, so a time reads back as 08:30, and the
    // underscore stands for a digit not yet typed.
    MaskEdit1->SetEditMask(QStringLiteral("!99:99;1;_"));
    ME_OMtest = new TMaskEdit(box);
    ME_OMtest->setObjectName(QStringLiteral("ME_OMtest"));
    ME_OMtest->SetEditMask(periodMask);
    ME_OMtestCZ = new TMaskEdit(box);
    ME_OMtestCZ->setObjectName(QStringLiteral("ME_OMtestCZ"));
    ME_OMtestCZ->SetEditMask(armedMask);
    // The array order ties each edit to its caption: label(0) is for MaskEdit1, label(1) for
    // ME_OMtest and label(2) for ME_OMtestCZ.
    TMaskEdit *edits[3] = {MaskEdit1, ME_OMtest, ME_OMtestCZ};
    for (int i = 0; i < 3; ++i) {
        l->addWidget(new TLabel(box, label(i)), i, 0);
        l->addWidget(edits[i], i, 1);
    }
    return box;
}

void TPanelEditor::BuildZoneStrip(QBoxLayout *lay, int width, const QString &caption)
{
    StringGrid1 = new TStringGrid(TabSheetTel, 1, 1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // Without fixed columns and rows the single cell is an ordinary one.
    StringGrid1->SetFixedCols(0);
    StringGrid1->SetFixedRows(0);
    StringGrid1->SetDefaultColWidth(width);
    StringGrid1->SetDefaultRowHeight(18);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Sized only after the column width, row height and scroll bars are set, since the fit depends
    // on them.
    kv10::FitGrid(StringGrid1);
    StringGrid1->SetCells(0, 0, caption);
    StringGrid1->SetEnabled(false);
    lay->addWidget(StringGrid1);
}

void TPanelEditor::FinishNotifyPage(QBoxLayout *row, const kv10::TNotifyShape &shape)
{
    CB_txt = new TCheckBox(TabSheetTel, TekstLine(txt::tlTexts, tlText));
    CB_txt->setObjectName(QStringLiteral("CB_txt"));
    // Checked before OnClick is assigned: a click handler run at this point would reach m_notify,
    // which is created only further down.
    CB_txt->SetChecked(true);
    row->addWidget(CB_txt, 0, Qt::AlignTop);
    BitBtn6->OnClick = [this](TObject *s) { BitBtn6Click(s); };
    // Toggling the box reuses the grid's exit handler, so the messages are shown again in the
    // newly chosen form.
    CB_txt->OnClick = [this](TObject *) { SG_KomPgExit(); };
    // The widgets are passed as they stand, so both grids and both spin edits have to be built
    // before this call.
    m_notify = std::make_unique<kv10::TNotifyPage>(shape, kv10::TNotifyWidgets{SG_tel, SG_KomPg, CB_txt, SE_kol, SE_powt});
    m_notify->Wire(this);
}

// ---- bound fields --------------------------------------------------------------------------------
TFieldBinding *TPanelEditor::Bound(const QObject *control) const
{
    // A null pointer or an object that is not a widget fails the cast and yields no binding.
    const auto *w = qobject_cast<const QWidget *>(control);
    if (!w) return nullptr;
    // The tables are asked in turn and the first match wins. Pages without a table yet are not in
    // the list, so their controls come back as null.
    for (TFieldBindings *page : Bindings())
        if (TFieldBinding *b = page->Find(w)) return b;
    return nullptr;
}

TFieldBinding *TPanelEditor::BoundCell(const TStringGrid *g, int col, int row) const
{
    for (TFieldBindings *page : Bindings())
        if (TFieldBinding *b = page->FindCell(g, col, row)) return b;
    return nullptr;
}

void TPanelEditor::StoreBound(QObject *control)
{
    // The change handlers of the bound edits end here. A field the layout lacks is skipped, so
    // nothing is written to an address that does not exist.
    if (TFieldBinding *b = Bound(control); b && !b->Absent()) b->Store();
}

// ---- reports -------------------------------------------------------------------------------------
void TPanelEditor::PrintInfo() { InfoReport(TabSheetInfo->Caption(), Memo2->Lines(), Memo1->Lines()); }

QString TPanelEditor::OutputPrinted(int col, int row) const { return SG_wy->Cells(col, row); }

void TPanelEditor::PrintInputsOutputs()
{
    // Both pages are filled first, so the report is right even if the user never opened them.
    ShowInputs();
    ShowOutputs();
    const TInputsReport shape = InputsReport();
    TFormDrukSG *f = StartReport(shape.Caption, shape.Caption);
    f->CopyGrid(SG_we, f->SG);
    PrintInputRows(f->SG);

    TStringGrid *a = f->SGA;
    a->setVisible(true);
    // One heading row and eight option rows, with the option's heading on the left and its meaning
    // on the right.
    Size(a, 2, 9);
    a->SetColWidths(1, shape.LegendWidth);
    Put(a, 1, 0, shape.LegendHeading);
    for (int i = 0; i < 8; ++i) {
        // With FirstOptionCol 11, i = 2 puts the heading of grid column 13 into legend row 3.
        Put(a, 0, i + 1, SG_we->Cells(shape.FirstOptionCol + i, 0));
        Put(a, 1, i + 1, InputLegend(shape.FirstOptionCol + i));
    }

    f->SGB->setVisible(true);
    // Cells are fetched through OutputPrinted rather than copied directly, so a derived editor can
    // print an output cell differently from the screen.
    f->CopyGrid(
        SG_wy->ColCount(), SG_wy->RowCount(), [this](int c) { return SG_wy->ColWidths(c); },
        [this](int c, int r) { return OutputPrinted(c, r); }, f->SGB);
    f->SGC->setVisible(false);
}

TFormDrukSG *TPanelEditor::StartMonitoringReport(int rows, int labelWidth, int valueWidth)
{
    // The rows below and the caller's later rows read the controls, so all four monitoring parts
    // are refilled before anything is copied.
    ShowStations();
    ShowInputCodes();
    ShowZoneCodes();
    ShowSystemCodes();
    TFormDrukSG *f = StartReport(Tekst(txt::PsMonitoring), Tekst(txt::PsMonitoring));

    TStringGrid *g = f->SG;
    Size(g, 4, rows);
    g->SetColWidths(0, labelWidth);
    // Columns 1 and 2 are for the two stations. Column 3 gets only its width here and its cells
    // are left to the caller.
    for (int c = 1; c <= 3; ++c) g->SetColWidths(c, valueWidth);
    Put(g, 1, 0, SG_ID->Cells(1, 0));
    Put(g, 2, 0, SG_ID->Cells(2, 0));
    Put(g, 0, 1, TekstLine(txt::dnStLabels, 0));
    Put(g, 1, 1, EditTS1->Text());
    Put(g, 2, 1, EditTS2->Text());
    Put(g, 0, 2, TekstLine(txt::dnStLabels, 1));
    Put(g, 1, 2, ComboBox_FS1->Text());
    Put(g, 2, 2, ComboBox_FS2->Text());
    return f;
}

void TPanelEditor::PrintDialling(TStringGrid *a, int col, int row, int telCol, int telRow) const
{
    // Each block takes two columns and two rows from its given corner, so the caller must have
    // sized the grid for both. The values come from the options page controls, which must be
    // filled beforehand.
    Put(a, col, row, Tekst(txt::dnRings));
    Put(a, col + 1, row, QString::number(SE_dz->Value()));
    Put(a, col, row + 1, WithUnit(Tekst(txt::dnTelDelay), Tekst(txt::dnMin)));
    Put(a, col + 1, row + 1, QString::number(SE_tdel->Value()));
    Put(a, telCol, telRow, Tekst(txt::dnRepTelPanel));
    Put(a, telCol + 1, telRow, EditTelDwnl->Text());
    Put(a, telCol, telRow + 1, Tekst(txt::dnRepTelPc));
    Put(a, telCol + 1, telRow + 1, TelDwnlPC->Text());
}

void TPanelEditor::PrintNotification()
{
    // Refills the grids and spin edits, whose values are read again further down for the options
    // part.
    ShowNotification();
    const QString caption = TabSheetTel->Caption();
    TFormDrukSG *f = StartReport(caption, caption);
    f->CopyGrid(SG_tel, f->SG);
    PrintMessageDigits(f->SG);
    kv10::PrintNotifyOptions(f, NotifyLabelWidth(), SE_kol->Value(), SE_powt->Value(), SG_KomPg);
}
