// CMX module editor (CMX-4, CMX LT-1, CMX LT-2). Created on first use as an
// MDI child; frees itself on close. Shows its module session (TCmxSession), which
// runs while the editor shows.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>
#include "cmx/CmxRules.h"
#include "cmx/CmxSession.h"
#include "core/UnitConst.h"
#include "platform/MaskEdit.h"
#include "platform/VclForm.h"
#include "platform/VclUpDown.h"

class QScrollArea;

struct TExchange;
class TFieldBindings;
class TFormCID;
class TStringGrid;

class TFormCMX4 : public TForm {
public:
    explicit TFormCMX4(QWidget *owner = nullptr);
    ~TFormCMX4() override;

    // ---- status strip
    TPanel *Panel1 = nullptr;
    TLabel *ST1 = nullptr;
    TPanel *Panel4 = nullptr, *Panel3 = nullptr, *Panel5 = nullptr, *Panel2 = nullptr;
    TLabel *Image1 = nullptr, *Image2 = nullptr, *Image3 = nullptr, *Image4 = nullptr, *Image5 = nullptr;
    TLabel *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    std::array<TLabel *, 4> Li {};
    std::array<TLabel *, 3> Lo {};
    // ---- pages
    TPageControl *PageControl1 = nullptr;
    TTabSheet *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet4 = nullptr, *TabSheet3 = nullptr,
              *Tab_LT_pow = nullptr, *TabSheet_GPRS = nullptr;
    // ---- hidden controls
    TCmxTick *Timer1 = nullptr;  // the session's tick
    TButton *BBrd = nullptr, *BBwr = nullptr, *BitBtn3 = nullptr, *Button1 = nullptr;
    TLabel *Label16 = nullptr, *StaticText7 = nullptr, *Label3 = nullptr;
    TCheckBox *CheckBox22 = nullptr;
    TEdit *Edit4 = nullptr;
    // ---- CMX-4 main page
    TGroupBox *GroupBox4 = nullptr, *GroupBox3 = nullptr, *GroupBox6 = nullptr, *GroupBox1 = nullptr;
    TLabel *Label2 = nullptr, *Label1 = nullptr, *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr,
           *LabelPin = nullptr, *LabelSmsc = nullptr, *LabelFormat = nullptr;
    TMaskEdit *EditHdwnl = nullptr, *EditHS = nullptr, *MaskEdit3 = nullptr, *MaskEdit1 = nullptr, *Edit1 = nullptr,
              *Edit2 = nullptr, *Edit3 = nullptr;
    TSpeedButton *SpeedButton1 = nullptr, *SpeedButton3 = nullptr;
    TRadioGroup *RadioGroup1 = nullptr, *RadioGroup2 = nullptr;
    TComboBox *ComboBox1 = nullptr;
    QFrame *Bevel2 = nullptr;
    TCheckBox *CheckBox3 = nullptr, *CheckBox4 = nullptr, *CheckBox5 = nullptr, *CheckBox6 = nullptr,
              *CheckBox7 = nullptr, *CheckBox8 = nullptr, *CheckBox10 = nullptr, *CheckBox11 = nullptr,
              *CheckBox12 = nullptr, *CheckBox13 = nullptr, *CheckBox14 = nullptr, *CheckBox31 = nullptr,
              *CheckBox32 = nullptr, *CB_Plo5 = nullptr, *CB_Plo6 = nullptr;
    // ---- CMX-4 notification page
    TGroupBox *GroupBox2 = nullptr, *GroupBoxTest = nullptr, *GroupBoxTel = nullptr, *GB_INmessifTLok = nullptr,
              *GroupBox8 = nullptr;
    TCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox9 = nullptr, *CheckBox33 = nullptr;
    std::array<TCheckBox *, 4> CB_p {};
    TMaskEdit *MaskEdit4 = nullptr, *MaskEdit17 = nullptr;
    TStringGrid *ST_telPow = nullptr, *SG_pow = nullptr, *StringGrid4 = nullptr;
    // ---- CMX LT main page
    TMaskEdit *MaskEdit5 = nullptr, *MaskEdit6 = nullptr, *MaskEdit7 = nullptr, *MaskEdit8 = nullptr,
              *MaskEdit9 = nullptr, *MaskEdit11 = nullptr, *MaskEdit15 = nullptr, *MaskEdit16 = nullptr;
    std::array<TMaskEdit *, 4> LtPhone {};  // MaskEdit10, 12, 13, 14
    TSpeedButton *SpeedButton2 = nullptr, *SpeedButton4 = nullptr;
    TCheckBox *CheckBox16 = nullptr, *CheckBox17 = nullptr, *CheckBox18 = nullptr, *CheckBox19 = nullptr,
              *CheckBox20 = nullptr, *CheckBox21 = nullptr, *CheckBox34 = nullptr;
    std::array<TCheckBox *, 8> LtConfirm {};  // CheckBox23 ... CheckBox30
    std::array<TSpinEdit *, 4> LtAttempts {}; // SpinEdit1 ... SpinEdit4
    TRadioGroup *RadioGroup3 = nullptr;
    TComboBox *ComboBox2 = nullptr, *CB_clip = nullptr, *CB_trto = nullptr;
    TStringGrid *StringGrid2 = nullptr, *StringGrid3 = nullptr;
    TSpinEdit *SE_TRNG = nullptr;
    TMaskEdit *E_PlusInCLIP = nullptr, *Edit5 = nullptr;
    // ---- CMX-4 control, inputs and outputs page
    QScrollArea *ScrollBox1 = nullptr;
    TStringGrid *SG_ster = nullptr, *SG_we = nullptr, *SG_wy = nullptr, *SG_CLIP = nullptr;
    TMaskEdit *MaskEdit2 = nullptr;
    std::array<TUpDown *, 4> UpDown {};
    TStringGrid *StringGrid1 = nullptr, *SGnrwy = nullptr, *SGprefst = nullptr, *SGpref = nullptr,
                *SGNrTel = nullptr;
    // ---- CMX LT-2 inputs, control and notification page
    TStringGrid *SG_POW_LT4 = nullptr, *SG_ster_LT4 = nullptr, *SG_we_LT4 = nullptr;
    std::array<TUpDown *, 4> UpDownLt {};  // UpDown5 ... UpDown8
    // ---- CMX LT-2 GPRS page
    TCheckBox *CheckBox35 = nullptr, *CheckBox36 = nullptr;
    TMaskEdit *Edit6 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr, *Edit10 = nullptr,
              *Edit12 = nullptr, *Edit13 = nullptr, *Edit14 = nullptr, *Edit15 = nullptr, *MaskEdit18 = nullptr,
              *MaskEdit19 = nullptr, *MaskEdit20 = nullptr;
    TSpinEdit *SE_Port = nullptr, *SpinEdit5 = nullptr;
    TSpeedButton *SpeedButton5 = nullptr, *SpeedButton6 = nullptr;
    TStringGrid *StringGrid5 = nullptr;
    std::array<TButton *, 8> GprsButtons {};  // Button2 ... Button9

    // ---- session
    int GridMouseX = 0, GridMouseY = 0;
    TCmxSession &Session() { return m_session; }
    const TCmxSession &Session() const { return m_session; }
    // The session's settings and the version of the data in the image (kept when the
    // editor closes), under the editor's names.
    static inline QString &DataVersion = TCmxSession::DataVersion;
    static inline int &TickMs = TCmxSession::TickMs;
    static inline int &EndPauseMs = TCmxSession::EndPauseMs;
    static inline int &QuietBeforeNextMs = TCmxSession::QuietBeforeNextMs;
    static inline int &QuietWaitsAtMost = TCmxSession::QuietWaitsAtMost;
    static inline int &WritePassesAtMost = TCmxSession::WritePassesAtMost;
    static inline int &ExpiriesAtMost = TCmxSession::ExpiriesAtMost;

    void FormCreate();
    void FormActivate(TObject *sender = nullptr);
    void ForgetWindow();
    void PageControl1Change(QObject *sender = nullptr);
    void ApplyModuleVersion(const QString &version);
    std::uint8_t ModuleEngine() const { return m_session.ModuleEngine(); }
    void ShowModuleStatus();
    void BBrdClick(QObject *sender = nullptr);
    void BBwrClick(QObject *sender = nullptr);
    void BitBtn3Click(QObject *sender = nullptr);
    void BitBtn4Click(QObject *sender = nullptr);
    // Whether the data in the image are of the connected module's version
    // (or no module is known); only then are they shown and written.
    bool DataMatchesModule() const { return m_session.DataMatchesModule(); }

    // ---- page framework: one table of field bindings per page, refreshed
    // when the page is filled, and the key filters of text and number fields.
    TFieldBindings &PageFields(TTabSheet *page);
    static void TextKeyFilter(TObject *sender, TKeyChar &key);
    static void NumberKeyFilter(TObject *sender, TKeyChar &key);
    // A marking grid: a double click acts as the space key (spaceKey) on the cell
    // under the mouse position of the last button press.
    void HookMarkingGrid(TStringGrid *grid, std::function<void(int col, int row)> spaceKey);
    void ShowMain();
    void SG_powKeyPress(TObject *sender, TKeyChar &key);
    void ST_telPowKeyPress(TObject *sender, TKeyChar &key);
    void SG_weKeyPress(TObject *sender, TKeyChar &key);
    void SG_wyKeyPress(TObject *sender, TKeyChar &key);
    void UpDown1ChangingEx(TObject *sender, bool &allow, int value, TUpDownDirection d);
    void CheckBox1Click(TObject *sender);
    // Secrets show "*"; the eye buttons and Shift+Alt show them while held,
    // with the communication-passwords right only.
    void ShowSecret(TMaskEdit *edit, bool clear);
    void SpeedButton1MouseDown() { ShowSecret(EditHdwnl, true); }
    void SpeedButton1MouseUp() { ShowSecret(EditHdwnl, false); }
    void SpeedButton3MouseDown();
    void SpeedButton3MouseUp();
    void ShowNotification();
    void ShowControlInputsOutputs();
    void ShowLtPage();
    void ShowLtInputsPage();
    void SG_POW_LT4KeyPress(TObject *sender, TKeyChar &key);
    void SG_we_LT4KeyPress(TObject *sender, TKeyChar &key);
    void UpDown5ChangingEx(TObject *sender, bool &allow, int value, TUpDownDirection d);
    void ShowGprsPage();
    void ShowGprsInputs();
    void ShowGprsInputRow(int row);
    void ShowGprsEventText(int row);
    void StringGrid5KeyPress(TObject *sender, TKeyChar &key);
    void StringGrid5SetEditText(int col, int row, const QString &value);
    void Button2Click(TObject *sender);
    // Address of the reporting record a row (1-8) of the monitored-inputs grid shows.
    static int GprsRecordAddress(int row);
    // The Contact ID picker (FormCID), made on first use.
    TFormCID *Picker();
    // Key cells of the CMX-4 and CMX LT-2 control grids: masks and key filter by column.
    static void SG_sterGetEditMask(TObject *sender, int col, int row, QString &mask);
    static void SG_sterKeyPress(TObject *sender, TKeyChar &key);

private:
    void BuildStatusStrip();
    void BuildPages();
    void BuildMainPage();
    void BindMainPage(TFieldBindings &f);
    void BuildNotificationPage();
    void BuildControlPage();
    void BuildLtPage();
    void BindLtPage(TFieldBindings &f);
    void ShowTestPeriodPreset();
    void CB_trtoChange();
    void BindControlPage(TFieldBindings &f);
    void BindNotificationPage(TFieldBindings &f);
    void BuildLtInputsPage();
    void BindLtInputsPage(TFieldBindings &f);
    void BuildGprsPage();
    void BindGprsPage(TFieldBindings &f);
    // Rows 1-3 of an inputs grid (wiring, reaction time, restore unit): the keys common to
    // both families. True when the key was one of them.
    bool InputBasicKey(TStringGrid *g, TTabSheet *page, std::array<TUpDown *, 4> &ud, int col, int row, char16_t k);
    // A page's bindings made anew (after a change of the layout or version class).
    TFieldBindings &RebindPage(TTabSheet *page);
    void SecretKeys(TMaskEdit *edit);
    void InstallSessionHost();
    void ShowStatusText(const TCmxStatusText &s);
    void ShowStatus(const QByteArray &p);
    void ShowExtStatus(const QByteArray &p);
    void SetShown(const char *name, bool shown);
    void SetEnabledByName(const char *name, bool enabled);
    void FillPage(TTabSheet *page);

    TCmxSession m_session;
    std::array<std::unique_ptr<TFieldBindings>, 6> m_pageFields;
    std::pair<QString, std::uint8_t> m_applied;  // version and GSM engine whose layout is applied
    std::array<bool, 6> m_pageBound {};  // bindings made (with the family's layout)
    QString m_notifyBoundFor;            // version class and layout the notification page was bound for
    QString m_controlBoundFor, m_ltBoundFor, m_ltInputsBoundFor;
    int m_hintCol = 0, m_hintRow = 0;    // cell of the telephone grid's last hint
};

extern TFormCMX4 *FormCMX4;
