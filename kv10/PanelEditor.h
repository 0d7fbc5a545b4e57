// The window the KV-10 and KV-6 editors share: the same pages in the same order with the
// controls of the same names, what the pages do alike, and the report builders. Each editor
// builds its pages and binds them to its own variables; the hooks are where they differ.
#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>
#include <QString>
#include "core/UnitPrn.h"
#include "kv10/CodeGridRules.h"
#include "kv10/Dane10Grid.h"
#include "kv10/Dane10Shared.h"
#include "kv10/OutputsPage.h"
#include "platform/VclForm.h"
#include "platform/VclGrid.h"

class QBoxLayout;
class QGridLayout;
class TFormDrukSG;
class TMaskEdit;

class TPanelEditor : public TForm, public kv10::TGridHost {
public:
    explicit TPanelEditor(QWidget *owner = nullptr);
    ~TPanelEditor() override;

    // ---- window
    TPageControl *PC1 = nullptr;
    TTabSheet *TabSheetInfo = nullptr, *TabSheetOpc = nullptr, *TabSheetLCD = nullptr, *TabSheetWe = nullptr,
              *TabSheetStr = nullptr, *TabSheetWy = nullptr, *TabSheetMon = nullptr, *TabSheetTel = nullptr;
    TPageControl *PageControl2 = nullptr;  // the monitoring sub-pages
    void FormShow(TObject *Sender = nullptr);
    void FormActivate(TObject *Sender = nullptr);
    // The communication passwords by the user's right, then the active page shown.
    void PC1Change(QObject *sender = nullptr);
    virtual void PageControl2Change(QObject *sender = nullptr) = 0;

    // ---- info page
    TMemo *Memo1 = nullptr;  // owner information
    TMemo *Memo2 = nullptr;  // line labels
    void ShowInfo();
    void Memo1Exit(QObject *sender = nullptr);

    // ---- options page
    TRadioGroup *RG_TP = nullptr, *RG_PRatio = nullptr, *RG_56 = nullptr;
    TSpinEdit *SE_dz = nullptr, *SE_tdel = nullptr, *SpinEdit_kor = nullptr;
    TEdit *Edit1 = nullptr;  // raw clock-correction byte
    TStringGrid *SG_T = nullptr, *SG_L = nullptr, *SG_TMR = nullptr;
    TListBox *ListBox1 = nullptr;  // timer functions
    TEdit *EditTelDwnl = nullptr, *TelDwnlPC = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr;
    TSpeedButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;
    virtual void ShowOptions() = 0;

    // ---- inputs page
    TStringGrid *SG_we = nullptr;
    TListBox *ChListBox = nullptr;
    TStaticText *StaticText5 = nullptr, *StaticText6 = nullptr;  // "Strefa", "Opcje" over the grid
    virtual void ShowInputs() = 0;
    // Space on a bit cell: the bit flips in the image, the cell shows it.
    virtual void StoreInputBits(int col, int row) = 0;
    // The headings follow the grid's scrolling and column sizes.
    void SG_weTopLeftChanged(TObject *Sender = nullptr);

    // ---- zones page
    TStringGrid *SG_Str = nullptr;
    virtual void ShowZones() = 0;

    // ---- outputs page
    TStringGrid *SG_wy = nullptr, *SG_wzw = nullptr;
    TListBox *ListBox2 = nullptr;
    TRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;
    TStaticText *StaticText11 = nullptr;
    void ShowOutputs();
    void ShowOutputTrigger(int output, bool setRadio);
    // The scope radio buttons for a type mask; only a type the user sets (edit) clears triggers.
    void EnableTriggerScope(int mask, bool edit = false);
    void StoreOutputCell(int col, int row, const QString &text);
    void SetOutputType(int row, int type);
    void ToggleTriggerCell(int col, int row);
    void RadioButton1Click(TObject *Sender = nullptr);
    void RadioButton2Click(TObject *Sender = nullptr);
    void RadioButton3Click(TObject *Sender = nullptr);

    // ---- monitoring, stations
    TEdit *EditTS1 = nullptr, *EditTS2 = nullptr;
    TComboBox *ComboBox_FS1 = nullptr, *ComboBox_FS2 = nullptr;
    TStringGrid *SG_ID = nullptr;
    TRadioGroup *RGStacje = nullptr;
    TButton *BitBtn7 = nullptr;  // import the monitoring data of another file
    virtual void ShowStations() = 0;
    void BitBtn7Click(TObject *Sender = nullptr);

    // ---- monitoring, event codes
    TStringGrid *SG_KodyWE = nullptr, *SG_KodyStrX = nullptr, *SG_KodySTR = nullptr, *SG_Sys1 = nullptr,
                *SG_sys2 = nullptr;
    TMaskEdit *MaskEdit1 = nullptr, *ME_OMtest = nullptr, *ME_OMtestCZ = nullptr;
    TSpinEdit *SE_ACdel = nullptr;
    virtual void ShowInputCodes() = 0;
    void ShowZoneCodes();
    virtual void ShowSystemCodes() = 0;
    int StationMode() const;  // bits 0-1 of opcje_mon; 3 = both stations
    // The test times and the AC delay: a user's change stores through the edit's binding, leaving
    // shows the stored value again (an edit the layout lacks shows empty).
    void MaskEdit1Change(TObject *Sender = nullptr);
    void MaskEdit1Exit(TObject *Sender = nullptr);
    void ME_OMtestChange(TObject *Sender = nullptr);
    void ME_OMtestExit(TObject *Sender = nullptr);
    void ME_OMtestCZChange(TObject *Sender = nullptr);
    void ME_OMtestCZExit(TObject *Sender = nullptr);
    void SE_ACdelChange(TObject *Sender = nullptr);

    // ---- notification page
    TStringGrid *SG_tel = nullptr, *StringGrid1 = nullptr, *SG_KomPg = nullptr;
    TSpinEdit *SE_kol = nullptr, *SE_powt = nullptr;
    TCheckBox *CB_txt = nullptr;
    TButton *BitBtn6 = nullptr;
    void ShowNotification();
    void BitBtn6Click(TObject *Sender = nullptr);  // the pager's settings
    void SE_kolChange(TObject *Sender = nullptr);
    void SE_powtChange(TObject *Sender = nullptr);
    void SG_KomPgExit(TObject *Sender = nullptr);

    // ---- bound fields: the tables of the pages shown so far
    virtual std::vector<TFieldBindings *> Bindings() const = 0;
    // The binding of a control or a cell of any page; null when none.
    TFieldBinding *Bound(const QObject *control) const;
    TFieldBinding *BoundCell(const TStringGrid *g, int col, int row) const;

    // ---- reports
    void PrintInfo();
    virtual void PrintOptionsZones() = 0;
    void PrintInputsOutputs();
    virtual void PrintMonitoring() = 0;
    void PrintNotification();

protected:
    // A user's change of a control stores through its binding; a control no page binds does nothing.
    void StoreBound(QObject *control);

    // What the two windows' pages and reports differ in.
    // Before and after the active page is shown (commRight: the communication-passwords right).
    virtual void BeforePageShown(bool commRight) { (void)commRight; }
    virtual void AfterPageShown(bool commRight) { (void)commRight; }
    // A page of this editor alone.
    virtual void ShowOwnPage(TTabSheet *page) = 0;
    // The output the trigger buttons act on.
    virtual int TriggerOutput() const = 0;
    // Inputs and outputs report: its caption, the legend of the eight option columns (heading, text
    // width, first column, a column's text), rows added under the inputs, an output cell as printed.
    struct TInputsReport {
        QString Caption, LegendHeading;
        int LegendWidth = 300, FirstOptionCol = 11;
    };
    virtual TInputsReport InputsReport() const = 0;
    virtual QString InputLegend(int col) const = 0;
    virtual void PrintInputRows(TStringGrid *g) { (void)g; }
    virtual QString OutputPrinted(int col, int row) const;
    // Notification report: the message digits of the numbers' grid explained, and the label width.
    virtual void PrintMessageDigits(TStringGrid *g) = 0;
    virtual int NotifyLabelWidth() const = 0;

    // The columns of SG_we: zones 1..LastZone, the typed columns from FirstTyped (the second and third,
    // wiring and type, with their pick lists), the eight options from FirstOption.
    struct TInputsGrid {
        int LastZone = 0, FirstTyped = 0, FirstOption = 0;
        const std::vector<kv10::TInputColumn> *Typed = nullptr;
    };
    // Its editing: a typed column edits its digits in its mask, the space key flips a bit cell.
    void WireInputsGrid(const TInputsGrid &shape);
    const kv10::TInputColumn *TypedInputColumn(int col) const;
    bool InputBitColumn(int col) const;

    // Builders the pages share.
    // PageControl2 filling the monitoring page, with its sub-pages.
    void BuildMonitoringPages(std::initializer_list<TTabSheet **> pages);
    // A grid of event codes: rows 17 high, columns colWidth wide but the first (col0), the code heading.
    static TStringGrid *BuildCodeGrid(QWidget *p, const char *name, int cols, int rows, int colWidth, int col0);
    // SG_T, SG_L and SG_TMR sized to their cells, one under the other.
    void PlaceGlobalGrids(QBoxLayout *lay);
    // The test transmission group (caption, its object name): MaskEdit1 the time of day, ME_OMtest
    // and ME_OMtestCZ periods in their masks, each beside label(i); grid: where the group's layout goes.
    TGroupBox *BuildTestEdits(QWidget *p, const QString &caption, const char *name, const QString &periodMask,
                              const QString &armedMask, const std::function<QString(int)> &label,
                              QGridLayout **grid = nullptr);
    // StringGrid1: the disabled heading strip, width wide, over the numbers' zone columns.
    void BuildZoneStrip(QBoxLayout *lay, int width, const QString &caption);
    // CB_txt (the pager messages as text) at the end of row, BitBtn6's and CB_txt's handlers, and the
    // page's bindings in the shape; called once the spin edits' own handlers are assigned.
    void FinishNotifyPage(QBoxLayout *row, const kv10::TNotifyShape &shape);

    // Builders the reports share.
    // The monitoring report's grid with the two stations' numbers and formats (rows 0..2).
    TFormDrukSG *StartMonitoringReport(int rows, int labelWidth, int valueWidth);
    // The dialling values: rings and delay at (col, row), the download numbers at (telCol, telRow).
    void PrintDialling(TStringGrid *a, int col, int row, int telCol, int telRow) const;
    // The print commands of an editor; lcd: its LCD keypads report, if any.
    template <class TEditor>
    static void RegisterPanelReports(TEditorFamily family, TEditor *const &global, void (TEditor::*lcd)() = nullptr)
    {
        RegisterEditorReports<TEditor>(family, global,
                                       {{TReportSection::Info, &TEditor::PrintInfo},
                                        {TReportSection::OptionsZones, &TEditor::PrintOptionsZones},
                                        {TReportSection::InputsOutputs, &TEditor::PrintInputsOutputs},
                                        {TReportSection::Monitoring, &TEditor::PrintMonitoring},
                                        {TReportSection::Notification, &TEditor::PrintNotification}});
        if (lcd) RegisterEditorReports<TEditor>(family, global, {{TReportSection::LcdKeypads, lcd}});
    }

    bool m_refreshing = false;
    std::unique_ptr<kv10::TOutputsPage> m_outputs;
    std::unique_ptr<kv10::TNotifyPage> m_notify;
    kv10::TCodeGrids m_codeGrids;
    int m_weHintCol = -1, m_weHintRow = -1;
    TInputsGrid m_inputsGrid;
};
