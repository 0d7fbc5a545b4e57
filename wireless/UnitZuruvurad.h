// Wireless controller editor (TRU-100): settings, live state, the device grid,
// the poll timer with the read and write passes, and the level sampling tick.
// Created on first use as an MDI child; frees itself on close.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include "core/UnitConst.h"
#include "platform/MaskEdit.h"
#include "platform/VclForm.h"
#include "platform/VclGrid.h"

// The clock of the controller window (tests replace it).
extern std::function<QDateTime()> RbzClock;

class TFieldBinding;
class TFieldBindings;

class TFormRbz : public TForm {
public:
    explicit TFormRbz(QWidget *owner = nullptr);
    ~TFormRbz() override;

    std::array<std::uint8_t, 6> Violations{};
    std::array<std::uint8_t, 6> Outputs{};
    std::array<std::uint8_t, 3> Inputs{};
    std::uint8_t BusAddress = 0;
    double TestStart = 0;
    QString IdentifierRead;
    TPanelImage ImageBackup{};
    TPanelImage ImageBackupRef{};
    // The names area and its reference as they were when the read began.
    std::array<std::uint8_t, 768> NamesBackup{}, NamesBackupRef{};
    bool LevelStreaming = false;
    QString ControllerVersion;
    std::uint8_t BusMode = 0;
    bool SyncPending = false;
    // The synchronisation went out and its acknowledgement has not come: it is not sent
    // again blindly; the controller's state (block 14) says whether it took it.
    bool SyncSent = false;
    bool SyncChecking = false;
    // Since the synchronisation last went out. A controller synchronises longer than
    // SyncCheckMs: a state without the bit read within that time shows a command that
    // never got there (sent again); one read later may follow a synchronisation already
    // over, and the command is not sent again.
    QElapsedTimer SyncSentAt;
    int SyncCheckMs = 1000;
    // A synchronisation asked for anew (a write of everything, a new device): sent at the next tick.
    void AskSync()
    {
        SyncPending = true;
        SyncSent = SyncChecking = false;
    }
    int EndPauseMs = 500;          // pause at the end of a pass
    int TickMs = 200;              // the poll tick (Timer1)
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
    bool HandleReply();  // true when bytes were taken
    void Timer1Timer();
    void Timer2Timer();
    void RbzPollNext();
    bool RbzCheckIdentifier();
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
    void StoreReadBlock(int block, const std::uint8_t *data);
    void WriteAck(int block);
    // The controller acknowledged the write of a block not asked for: a damaged request
    // it took wrote that block with unknown bytes.
    void UnaskedWriteAck(int block);
    void EndRead();
    void IdentifierRefused();
    // A read that did not end well: both images and the names area with its reference
    // get back what each held before the read; the window shows them unless told not to.
    void KeepBeforeRead();  // what a read that fails gives back
    void RestoreBeforeRead(bool show = true);
    void EndWrite();
    // A read or write pass runs and has not reached its end pause.
    bool PassRunning() const;
    void DispatchReply(const std::uint8_t *frame, int len);
    // A good reply taken while a pass ran: progress (the awaited block stored or
    // acknowledged) or not.
    void PassReplyTaken(bool progress);
    // The link counts as lost: not connected, and a running pass ends as a failed one.
    void LinkLost();
    // The read a new version starts, once no box is open or about to open.
    void ReconnectRead();
    void UpdateStatusDisplays();
    void NewVersion(const QString &v);
    void FillDeviceRow(int p);
    bool m_versionQueryPosted = false;
    bool m_passPause = false;
    bool m_failureToSay = false;   // a failed pass's report is in ErrorMessage
    // The controller on the link is the one of IdentifierRead (its identifier read or
    // written since the port was last opened and the link last lost).
    bool m_linkKnown = false;
    std::uint32_t m_linkOpens = 0;
    bool LinkKnown() const;
    void LinkIsOf();
    // A write waits for the identifier of the controller that answers.
    bool m_checkingLink = false;
    void LinkChecked(int block, const std::uint8_t *data);
    void StartWrite();
    int m_blocksWritten = 0;  // blocks of the running write the controller acknowledged
    // A block's write request of the running write went out: the controller may hold it.
    bool m_writeRequestSent = false;
    void SendWriteBlock(int n);
    // The write's end: the blocks acknowledged are read back, one differing is written again.
    bool m_verifying = false;
    QList<int> m_verifyBlocks;
    int m_verifyIndex = 0, m_rewriteBlock = -1, m_rewrites = 0;
    void VerifyBlock(int block, const std::uint8_t *data);
    // A read that met damaged replies reads every block again: a block is taken once two
    // readings agree (bounded as a write's rewrites).
    bool m_readSawDamage = false, m_confirming = false;
    int m_confirmMisses = 0;
    void ConfirmReadBlock(int block, const std::uint8_t *data);
    // Steps of a pass that are progress without a block number of their own.
    int m_passSteps = 0;
    // Bytes after the request were dropped since the last tick (damaged, cut, another's).
    bool m_answerDropped = false;
    // Poll ticks since the last good reply; in a pass, ticks and replies since its last
    // progress (a reply that is not the awaited one is none).
    int m_ticksWithoutProgress = 0;
    // A read ended well while the link was not known (a reopened port): the version
    // that follows finds the controller's data already in the window.
    bool m_readOnUnknownLink = false;
    // A pass starts with the whole link time-out, whatever the ticks before it left.
    void PassStarts();
    // What a tick sees of the input not yet taken: the ring's unread bytes, then the port's.
    struct TReplyLook {
        int fromStart = 0;     // bytes from the first place that can begin the awaited reply (0: none)
        int sinceRequest = 0;  // bytes that came after the last request was sent
        int inPort = 0;        // bytes still in the port
    };
    TReplyLook LookAtInput() const;
    bool ReplyArriving(const TReplyLook &look) const;
    void DropDeadReply();
    void RequestWritten(const QByteArray &bytes);
};

extern TFormRbz *FormRbz;
