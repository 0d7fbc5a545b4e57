// Wireless controller editor (TRU-100): settings, live state, the device grid and
// the level sampling tick; the controller session (TRbzSession) it owns runs the
// read and write passes and the poll, and shows them through the window.
// Created on first use as an MDI child; frees itself on close.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <QDateTime>
#include <QList>
#include <QString>
#include "core/UnitConst.h"
#include "platform/MaskEdit.h"
#include "platform/VclForm.h"
#include "platform/VclGrid.h"
#include "wireless/RbzSession.h"

// The clock of the controller window (tests replace it).
extern std::function<QDateTime()> RbzClock;

class TFieldBinding;
class TFieldBindings;

class TFormRbz : public TForm {
    // First: the names below that forward to it are bound in the constructor.
    std::unique_ptr<TRbzSession> m_session;

public:
    explicit TFormRbz(QWidget *owner = nullptr);
    ~TFormRbz() override;

    // The controller session the window shows.
    TRbzSession &Session() { return *m_session; }
    // The session's, for the dialogs and the main window.
    QString &ControllerVersion;
    bool &LevelStreaming;
    void AskSync();

    double TestStart = 0;
    int RbzRefreshTick = 0;
    int LevelMarkDigit = -1;

    // top strip and settings
    TLabel *Label8, *Label3;
    TGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5, *GroupBox6, *GroupBox8;
    TMaskEdit *MaskEdit1;
    TSpeedButton *SpeedButton3;
    TComboBox *CB_TYP;
    std::array<TCheckBox *, 5> CheckBoxAddr;  // CheckBox1..CheckBox5
    TStaticText *StaticText5;
    TLabel *Label15;
    TRadioGroup *RG_okr;
    TCheckBox *CB_DZ, *CB_LED;
    TStaticText *StaticText1, *StaticText2, *StaticText3, *StaticText4, *StaticText6;
    TLabel *Label1, *Label11, *Label12, *Label13, *Label14, *STV, *Label9, *Label10, *Image2;
    TBitBtn *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5, *BitBtn6, *BitBtn7;
    TStringGrid *SG_EX, *SG_WY, *SG_WE, *SG_cz;
    TRadioButton *RB_NO, *RB_NC;
    TPanel *Panel5;
    TCheckBox *CheckBox6, *CB6;
    TSpinEdit *SpinEdit1, *SpinEdit2;
    TLabel *Label2;
    TButton *Button1, *Button2, *Button3;
    TTimer *Timer1, *Timer2;

    void FormCreate();
    void FormActivate();
    void FormShow();
    void FormClose();
    void ForgetWindow();
    void ShowSettings();
    void ShowDevices();
    void ShowDeviceStatus();
    void ShowIdentifier();
    void ShowStatistics(const std::uint8_t *frame);
    void RedrawGridColumn(int col);
    void Timer1Timer();
    void Timer2Timer();
    void Button1Click(QObject *sender = nullptr);
    void Button2Click(QObject *sender = nullptr);
    void Button3Click(QObject *sender = nullptr);
    bool ReadRunning() const;
    bool WriteRunning() const;

    // handlers
    void CheckBox1Click(TObject *sender);
    void RG_okrClick();
    void CB_DZClick();
    void CB_LEDClick();
    void RB_NOClick();
    void MaskEdit1KeyPress(TKeyChar &key);
    void MaskEdit1Change();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void SG_czDrawCell(int col, int row, const TRect &rect, TGridDrawState state);
    void SG_czSelectCell(int col, int row, bool &canSelect);
    void SG_czGetEditMask(int col, int row, QString &value);
    void SG_czSetEditText(int col, int row, const QString &value);
    void SG_czDblClick();
    void SG_WYDrawCell(int col, int row, const TRect &rect);
    void SG_WEDrawCell(int col, int row, const TRect &rect);
    void SG_EXDrawCell(int col, int row, const TRect &rect);
    void SG_WEToggle();
    void AppendDeviceLog(int position);
    // The device log file of a position (program folder; a safe name).
    static QString DeviceLogName(int position);

    static bool ServiceMode();
    // The window's fields of the image, as bound to its controls.
    TFieldBindings &Bindings() { return *m_bindings; }
    TFieldBindings &DeviceBindings() { return *m_devices; }
    TFieldBindings &NameBindings() { return *m_names; }

private:
    std::unique_ptr<TFieldBindings> m_bindings;  // settings, identifier, the inputs' NC row
    // The device grid's cells: the records in the image, the names in their own area;
    // rebound when the positions in use change.
    std::unique_ptr<TFieldBindings> m_devices, m_names;
    QString m_devicesLayout;
    void BindSettings();
    void BindDevices();
    TFieldBinding *DeviceCell(int col, int row);
    // What the session shows through the window.
    TRbzHost Host();
    void ShowLinkState(const QString &text, TColor back, TColor font);
    void ShowVoltage(std::optional<double> volts);
    void UpdateStatusDisplays();
    void FillDeviceRow(int p);
    void ShowData();
};

extern TFormRbz *FormRbz;
