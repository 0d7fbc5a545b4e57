// KV-10 settings editor. Created on first use as an MDI child; frees itself on
// close. Every edit goes straight into PanelImage; PanelImageRef is never written.
#pragma once
#include <array>
#include <tuple>
#include <memory>
#include <vector>
#include <QPoint>
#include <QString>
#include "core/UnitConst.h"
#include "kv10/CodeGridRules.h"
#include "kv10/Dane10Grid.h"
#include "kv10/OutputsPage.h"
#include "kv10/PanelEditor.h"
#include "platform/VclForm.h"
#include "platform/VclGrid.h"

class TDane10Lcd;
class TFieldBindings;

class TFormDn : public TPanelEditor {
public:
    explicit TFormDn(QWidget *owner = nullptr);
    ~TFormDn() override;

    // ---- framework
    TTabSheet *TabSheetLCDtbl = nullptr;
    TTabSheet *TabSheetStations = nullptr, *TabSheetCodesIn = nullptr, *TabSheetCodesZone = nullptr,
              *TabSheetCodesSys = nullptr, *TabSheetTelim = nullptr;
    TButton *BitBtn1 = nullptr;  // Read
    TButton *BitBtn2 = nullptr;  // Write
    TButton *BitBtn3 = nullptr;  // LCD transfer cancel
    TDane10Lcd *Lcd = nullptr;   // the LCD keypads page (TabSheetLCD)
    void PageControl1Change();

    void FormCreate();

    // ---- raw LCD view
    TPageControl *TC1 = nullptr;
    TStringGrid *SG1 = nullptr;
    void TC1Change(QObject *sender = nullptr);

    // ---- options tab
    std::array<TCheckBox *, 28> OptionBoxes{};  // CheckBox1..CheckBox27, CB_vis
    TCheckBox *CheckBox(int n) const { return OptionBoxes.at(std::size_t(n - 1)); }
    TCheckBox *CB_vis = nullptr;
    TRadioGroup *RG_PA = nullptr, *RG_BPS = nullptr;
    TStringGrid *SG_ADR = nullptr;
    void ShowOptions() override;
    void CheckBox2Click(TObject *Sender);
    void RG_PAClick(TObject *Sender);
    void RG_BPSClick(TObject *Sender);
    void RG_TPClick(TObject *Sender);
    void RG_PRatioClick(TObject *Sender);
    void RG_56Click(TObject *Sender);
    void SE_dzChange(TObject *Sender);
    void SE_tdelChange(TObject *Sender);
    void SpinEdit_korChange(TObject *Sender);
    void TelDwnlPCChange(TObject *Sender);
    // Option byte of a box's Tag for the current device type; -1 when none.
    int OptionByteAddress(int tag) const;
    static bool OptionBoxEnabled(int boxIndex, int deviceType);
    // Texts the option grids show for the image.
    QString TimesCellText(int row) const;
    QString CountersCellText(int col, int row) const;
    QString TimerCellText(int col, int row);
    void StoreTimerCell(int col, int row, const QString &text);

    // ---- inputs tab
    void ShowInputs() override;
    QString InputCellText(int col, int row) const;  // columns 5..10
    void StoreInputCell(int col, int row, const QString &text);
    void StoreInputBits(int col, int row) override;
    // The inputs grid's field bindings (rebuilt when the layout changes).
    TFieldBindings *InputsPage() const { return m_inputsPage.get(); }
    // Every page's field bindings built so far.
    std::vector<TFieldBindings *> Bindings() const override;

    // ---- partitions tab
    TStringGrid *SG_SO = nullptr;
    void ShowZones() override;
    static QString BitOrdinalText(unsigned mask, int col);
    QString ZoneCellText(const TStringGrid *g, int col, int row) const;  // as drawn
    // A row of the partitions grid the layout has no word for (drawn empty and grey).
    static bool ZoneRowHidden(int row);
    int ZoneWordAddress(const TStringGrid *g, int col, int row) const;   // -1: none

    // ---- outputs tab
    static int OutputTypeMask(int type);
    QString OutputCellText(int col, int row) const;
    // A value cell the output's type does not use: drawn in the background colour.
    bool OutputCellHidden(int col, int row) const;

    // ---- monitoring controls filled here (the tab itself lives elsewhere)
    std::array<TComboBox *, 16> TelimCombos{};
    std::array<TEdit *, 16> TelimEdits{};

    // ---- reports
    void PrintOptionsZones() override;
    void PrintLcdKeypads();
    void PrintMonitoring() override;

    // Opens a grid's pick list over its current cell (right button, menu key, Alt+Down).
    void OpenPickList(TStringGrid *g) override;

protected:
    void BeforePageShown(bool commRight) override;
    void AfterPageShown(bool commRight) override;
    void ShowOwnPage(TTabSheet *page) override;
    int TriggerOutput() const override;
    TInputsReport InputsReport() const override;
    QString InputLegend(int col) const override;
    QString OutputPrinted(int col, int row) const override;
    void PrintMessageDigits(TStringGrid *g) override;
    int NotifyLabelWidth() const override;

private:
    void BuildInfoTab();
    void BuildOptionsTab();
    void BuildInputsTab();
    void BuildZonesTab();
    void BuildOutputsTab();
    void BuildLcdTab();
    void BuildMonitoringPlaceholders();
    void PickListChosen(TStringGrid *g, int col, int row, int item) override;
    void ColorRadio(TRadioGroup *g, bool differs);
    void ZonesKeyPress(TStringGrid *g, TKeyChar &key);
    void BindZonesPage();
    std::unique_ptr<TFieldBindings> m_zonesPage;
    QString m_zonesLayout;
    std::array<decltype(TStringGrid::OnDrawCell), 2> m_zonesDraw;
    void ZonesDraw(TStringGrid *g, int col, int row, const TRect &r);
    void OutputsKeyPress(TKeyChar &key);

    void BindInputsPage();
    void BindOptionsPage();
    void ClearAbsentBox(TCheckBox *cb);  // an option box the layout lacks shows clear
    std::unique_ptr<TFieldBindings> m_optionsPage;
    QString m_optionsLayout;
    std::vector<TNotifyEvent> m_optionsSlots;
    decltype(TStringGrid::OnDrawCell) m_tmrDraw, m_adrDraw;
    std::unique_ptr<TFieldBindings> m_inputsPage;
    QString m_inputsLayout;
    decltype(TStringGrid::OnDrawCell) m_weDraw;
    decltype(TStringGrid::OnSetEditText) m_weSet;
    decltype(TStringGrid::OnGetEditText) m_weGet;

    // ---- monitoring, notification, import
public:
    void EditTelDwnlChange();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    QString KeypadAddressCellText(int col, int row);
    QString InputColumnHint(int col) const;
    static bool PhoneKeyAllowed(TKeyChar k);
    static QString ReadPhone(const TPanelImage &img, int addr);
    // Refuses (with a message, restoring `shown`) a number of more than the field's 16 digits.
    static bool PhoneFits(TEdit *e, const QString &shown);
    static bool PhoneTooLong(const QString &number);  // with the message when it is
    QString TelCellText(int col, int row) const;
    void StoreTelCell(int col, int row, const QString &text);
    void StorePagerMessage(int row, const QString &text);
    QString PagerMessageText(const TPanelImage &img, int row) const;
    void PageControl2Change(QObject *sender = nullptr) override;
    void ShowTelim();
    void ComboBox1Change(TObject *Sender);
    void Edit5Change(TObject *Sender);

private:
    void WireDownloadHandlers();
    void BuildNotificationTab();
    void BuildMonitoringTabs();
    void BindTelimPage();
    std::unique_ptr<TFieldBindings> m_telimPage;
    int m_telHintCol = -1, m_telHintRow = -1;

    // ---- report registration (kv10/Dane10Reports.cpp) ----
public:
    void RegisterReports();    // the print commands' builders of this editor
    void UnregisterReports();
    // ---- end of report registration ----
    // ---- stations and options sub-tab (kv10/Dane10Stations.cpp) ----
public:
    TGroupBox *GroupBox16 = nullptr, *GroupBox18 = nullptr;
    TEdit *EditPT1 = nullptr, *EditPT2 = nullptr;
    std::array<TCheckBox *, 6> CB_Mb{};  // CB_Mb2..CB_Mb7 (Tag 2..7)
    TSpinEdit *SpinEdit1 = nullptr;
    class TMaskEdit *MaskEdit2 = nullptr;
    void ShowStations() override;
    void RGStacjeClick(TObject *Sender = nullptr);
    void CB_Mb2Click(TObject *Sender);
    void EditTSChange(int station);
    void ComboBox_FSChange(int station);
    void FillIdents();
    void SG_IDSetEditText(int col, int row, const QString &text);
    void SpinEdit1Change(TObject *Sender = nullptr);
    void MaskEdit2Change(TObject *Sender = nullptr);
    void MaskEdit2Exit(TObject *Sender = nullptr);
    void EditPTChange(int station);

private:
    void BuildStationsTab();
    void BindStationsPage();
    void StoreStation(QWidget *control);
    std::unique_ptr<TFieldBindings> m_stationsPage;
    QString m_stationsLayout;
    std::vector<TNotifyEvent> m_stationsSlots;
    decltype(TStringGrid::OnDrawCell) m_idDraw;
    // ---- end of stations and options sub-tab ----
    // ---- event-code sub-tabs (kv10/Dane10Codes.cpp) ----
public:
    TGroupBox *GroupBoxTest = nullptr;
    void ShowInputCodes() override;
    void ShowSystemCodes() override;
    // Image byte of a code cell; -1 when the cell holds no code.
    int InputCodeAddr(int col, int row) const;
    int ZoneCodeAddr(int col, int row) const;
    int SysCodeAddr(const TStringGrid *g, int row) const;
    // A code cell as drawn and printed: trimmed, "+" when the monitoring option asks for it.
    QString InputCodeShown(int col, int row) const;
    QString ZoneCodeShown(int col, int row) const;
    QString SysCodeShown(const TStringGrid *g, int col, int row) const;
    QString TelimCellHint(const QString &cellText) const;  // empty: no hint

private:
    void BuildCodeTabs();
    void WireCodeGrid(TStringGrid *g);
    kv10::TCodeCell CodeCell(const TStringGrid *g, int col, int row) const;
    bool IsCodeCell(const TStringGrid *g, int col, int row) const;
    bool IsFlagCell(const TStringGrid *g, int col, int row) const;
    void CodeGridKeyDown(TStringGrid *g, int &key);
    void CodeGridMouseMove(TStringGrid *g, int x, int y);
    bool TestPeriodAddrs(int &d, int &h, int &m) const;
    void BindSystemPage();
    std::unique_ptr<TFieldBindings> m_systemPage;
    QString m_systemLayout;
    std::vector<TNotifyEvent> m_systemSlots;
    const TStringGrid *m_codeHintGrid = nullptr;
    int m_codeHintCol = -1, m_codeHintRow = -1;
    // ---- end of event-code sub-tabs ----
};


extern TFormDn *FormDn;
