// KV-5 settings editor. Created on first use as an MDI child; frees itself on
// close. Every edit goes straight into PanelImage; PanelImageRef is never
// written. Pages are tables of field bindings rebuilt when the layout
// (variable addresses, firmware version) changes.
#pragma once
#include <memory>
#include <vector>
#include <QPoint>
#include <QString>
#include "core/UnitConst.h"
#include "platform/MaskEdit.h"
#include "platform/VclForm.h"
#include "platform/VclGrid.h"

class TFieldBindings;
struct Dl_Dt;

class TFormKV5 : public TForm {
public:
    explicit TFormKV5(QWidget *owner = nullptr);
    ~TFormKV5() override;

    // ---- window
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr;
    void FormCreate();
    void FormShow(TObject *Sender);
    void FormActivate(TObject *Sender);
    void PageControl1Change(QObject *sender = nullptr);
    // The tables of the pages bound so far.
    std::vector<TFieldBindings *> Bindings() const;

    // ---- Informacje
    TMemo *Memo1 = nullptr;  // owner information
    TMemo *Memo2 = nullptr;  // line labels
    void ShowInfo();
    void Memo1Exit(QObject *sender = nullptr);

    // ---- option boxes (Tag = decade * 10 + bit)
    TCheckBox *CB1_0 = nullptr, *CB1_1 = nullptr, *CB1_2 = nullptr, *CB1_3 = nullptr, *CB1_4 = nullptr,
              *CB2_0 = nullptr, *CB2_1 = nullptr, *CB2_2 = nullptr, *CB3_0 = nullptr, *CB3_1 = nullptr,
              *CB3_2 = nullptr, *CB3_3 = nullptr, *CB3_4 = nullptr, *CB7_0 = nullptr, *CB7_1 = nullptr,
              *CB7_2 = nullptr, *CB7_1n = nullptr, *CB7_2n = nullptr, *CB4_0 = nullptr, *CB4_1 = nullptr,
              *CB4_2 = nullptr, *CB5_0 = nullptr, *CB5_1 = nullptr, *CB6_0 = nullptr, *CB5_3 = nullptr,
              *CB6_1 = nullptr, *CB6_2 = nullptr, *CB6_3 = nullptr, *CB7_3 = nullptr, *CB7_4 = nullptr,
              *CB4_0b = nullptr, *CB5_2 = nullptr, *CB6_4 = nullptr;
    std::vector<TCheckBox *> Kv5OptionBoxes;
    // Byte of a box's Tag (-1: no valid Tag or an absent byte).
    static int OptionByte(int tag);
    // Whether the firmware version has the box.
    static bool BoxInVersion(const TCheckBox *cb, const TFormKV5 *f);
    void CB1_0Click(TObject *Sender);
    void CheckBoxFromImage(TCheckBox *box);

    // ---- Opcje
    TRadioGroup *RG2_34 = nullptr, *RG_T1_4 = nullptr, *RG_T1_3 = nullptr;
    TSpinEdit *SE_TWY = nullptr, *SE_TAL = nullptr, *SE_dz = nullptr, *SE_tdel = nullptr, *SpinEdit_kor = nullptr;
    TEdit *Edit1 = nullptr;  // raw clock-correction byte
    TEdit *Edit4 = nullptr;  // service password, shown only
    TEdit *EditTelDwnl = nullptr, *TelDwnlPC = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
    TSpeedButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr;
    TStringGrid *SG_NazwyU = nullptr, *SG_NazwyW = nullptr;
    TGroupBox *GroupBoxKpd = nullptr, *GroupBoxDial = nullptr, *GroupBoxServ = nullptr;
    void ShowOptions();
    void EditTelDwnlChange(TObject *Sender = nullptr);
    void TelDwnlPCChange(TObject *Sender = nullptr);
    void Edit2Change(TObject *Sender = nullptr);
    void Edit3Change(TObject *Sender = nullptr);
    void Edit4Change(TObject *Sender = nullptr);

    // ---- Wejścia / Wyjścia
    TStringGrid *SG_We5 = nullptr;
    TStaticText *StaticText6 = nullptr;
    TPanel *Panel1 = nullptr, *Panel2 = nullptr;
    TSpinEdit *SE_TA1 = nullptr, *SE_TO1 = nullptr, *SE_TA2 = nullptr, *SE_TA3 = nullptr, *SE_TO2 = nullptr,
              *SE_TO3 = nullptr;
    TComboBox *ComboBox_O2 = nullptr, *ComboBox_O3 = nullptr;
    TCheckBox *CheckBox1 = nullptr;
    TGroupBox *GroupBoxOut1 = nullptr, *GroupBoxOut2 = nullptr, *GroupBoxOut3 = nullptr;
    void ShowInputsOutputs();
    void SE_TA1Change(TObject *Sender);
    void ComboBox_O2Change(TObject *Sender);
    void CheckBox1Click(TObject *Sender);
    void SG_We5TopLeftChanged(TObject *Sender = nullptr);
    static int ReactionLimit();  // highest reaction type of the version
    QString InputColumnHint(int col) const;
    void FillOutputTypes();

    // ---- Monitorowanie
    TEdit *TelS1 = nullptr, *TelS2 = nullptr, *KV_ID = nullptr;
    TComboBox *ComboBox_FS1 = nullptr, *ComboBox_FS2 = nullptr;
    TSpinEdit *SE_OkrZaw = nullptr, *SE_ACdel = nullptr;
    TCheckBox *CheckBox2 = nullptr;
    TPanel *Panel4 = nullptr, *Panel5 = nullptr, *Panel7 = nullptr;
    TMaskEdit *ME_TMtest = nullptr, *ME_OMtest = nullptr, *ME_OMtestCZ = nullptr;
    TButton *BitBtn7 = nullptr;
    TStringGrid *SG_KodyWe = nullptr, *SG_KodySTR = nullptr, *SG_KodySys = nullptr;
    TLabel *LabelKvId = nullptr;
    TGroupBox *GroupBoxStation = nullptr, *GroupBoxTest = nullptr;
    void ShowMonitoring();
    void TelSChange(TEdit *e);
    void KV_IDChange(TObject *Sender = nullptr);
    void ME_TMtestChange(TObject *Sender = nullptr);
    void ME_TMtestExit(TObject *Sender = nullptr);
    void ME_OMtestChange(TObject *Sender = nullptr);
    void ME_OMtestExit(TObject *Sender = nullptr);
    void ME_OMtestCZChange(TObject *Sender = nullptr);
    void ME_OMtestCZExit(TObject *Sender = nullptr);
    void BitBtn7Click(TObject *Sender = nullptr);
    // Image byte of a code cell (grid Tag 0 SG_KodyWe, 1 SG_KodySTR, 2 SG_KodySys); -1: none.
    int CodeCellAddr(const TStringGrid *g, int col, int row) const;
    bool CodeCellHasVariable(const TStringGrid *g, int col, int row) const;

    // ---- reports
    void PrintInfo();
    void PrintOptionsZones();
    void PrintMonitoring();
    void RegisterReports();
    void UnregisterReports();

    // ---- shared rules
    static void SetPhoneDigits();
    // Key filters of the window.
    static void Edit3KeyPress(TKeyChar &k);        // upper-cased hexadecimal digits
    static void TelDwnlPCKeyPress(TKeyChar &k);    // PhoneDigits
    static void EditTelDwnlKeyPress(TKeyChar &k);  // "," digits D E F W
    static void Edit4KeyPress(TKeyChar &k);        // digits
    static QString ReadPhoneKV5(const TPanelImage &img, int addr);
    QPoint GridMousePos;  // where a mouse button was last pressed in a grid

private:
    void BuildInfoPage();
    void BuildOptionsPage();
    void BuildInputsPage();
    void BuildMonitoringPage();
    void CreateOptionBoxes();
    void ApplyTags();
    QString LayoutKey() const;
    void BindOptions();
    void BindInputs();
    void BindMonitoring();
    void PaintBoxPanels();
    void ClearAbsentBoxes(const std::vector<TCheckBox *> &boxes, TFieldBindings *page);
    void PhoneEditChange(TEdit *e, const Dl_Dt &var);
    void PhoneEditWire(TEdit *e, const Dl_Dt &var);
    void InputsKeyPress(TKeyChar &k);
    void InputsMouseMove(int x, int y);
    void CodeGridMouseMove(TStringGrid *g, int x, int y);
    void WireCodeGrid(TStringGrid *g, int tag);
    void ResetGrid(TStringGrid *g);
    std::unique_ptr<TFieldBindings> m_options, m_inputs, m_monitoring;
    QString m_optionsLayout, m_inputsLayout, m_monitoringLayout;
    bool m_refreshing = false;
    int m_hintCol = -1, m_hintRow = -1;
    const TStringGrid *m_codeHintGrid = nullptr;
    int m_codeHintCol = -1, m_codeHintRow = -1;
};

extern TFormKV5 *FormKV5;
