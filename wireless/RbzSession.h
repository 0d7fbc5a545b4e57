// The TRU-100 controller session: the read of every block (taken once two readings agree
// on a line that damaged replies), the write of the changes or of everything with its
// read-back, the identifier of a link that came back, the status poll with the test and
// synchronisation commands, the poll tick's decisions and the reply handling over the
// controller's exchange link. What it does is shown through its host; it owns no window.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include "core/UnitConst.h"
#include "platform/VclTypes.h"

class TExchangeLink;
class TRbzSession;
// The session the controller link's requests belong to (none: they are sent alone).
extern TRbzSession *RbzSessionNow;

// What the session needs of what shows it (the controller window, a test). An empty
// member does nothing (a query answers no).
struct TRbzHost {
    // The poll tick: its timer calls TRbzSession::Tick.
    std::function<bool()> TickEnabled;
    std::function<void(bool on)> SetTickEnabled;
    std::function<int()> TickInterval;
    std::function<void(int ms)> SetTickInterval;
    // The link's state strip: its text and colours (BGR).
    std::function<void(const QString &text, TColor back, TColor font)> ShowLinkState;
    std::function<void(std::optional<double> volts)> ShowVoltage;  // none: not known yet
    std::function<void(bool on)> ShowTestLamp;
    std::function<void(bool on)> EnableTestModeButton;
    std::function<void(bool passRuns)> ShowPassRunning;
    std::function<void()> ShowStatus;        // jamming, synchronisation, the test's start
    std::function<void()> ShowSettings;      // bus mode and address, version, settings
    std::function<void()> ShowDeviceStatus;  // the device grid's live columns
    std::function<void()> ShowOutputs;
    std::function<void()> ShowInputs;
    std::function<void()> ShowLevels;
    std::function<void(const std::uint8_t *frame)> ShowStatistics;
    std::function<void()> ShowIdentifier;
    std::function<void()> ShowDevices;       // the device grid from the image
    std::function<void()> ShowData;          // devices, settings and identifier from the image
    std::function<void()> DataRead;          // a read ended well: show the data
    std::function<void()> DataWritten;       // a write ended well: repaint what was changed
    // The device log: whether it is kept, and a line of position p.
    std::function<bool()> DeviceLogOn;
    std::function<void(int position)> AppendDeviceLog;
    // The new-device dialog: open, and a report of the controller for it.
    std::function<bool()> NewDeviceDialogOpen;
    std::function<void(std::uint32_t serial, std::uint8_t type)> NewDeviceReport;
    // Boxes: an error, a question (true: yes), whether one is up.
    std::function<void(const QString &text)> Error;
    std::function<bool(const QString &text)> Confirm;
    std::function<bool()> BoxShowing;
    // Data files kept for an identifier: their names; the user's choice of one, opened or not.
    enum class TFileChoice { None, Chosen, Opened };
    std::function<QStringList(const QString &id)> DataFilesOf;
    std::function<TFileChoice(const QString &id)> ChooseDataFileOf;
};

class TRbzSession : public QObject {
public:
    // Over the controller's exchange link (RbzExchangeLink); the link state is reset.
    explicit TRbzSession(TRbzHost host, TExchangeLink &link);
    ~TRbzSession() override;
    TRbzHost &Host() { return m_host; }

    // The receive route of the controller's replies (active: whether they are for it now).
    void InstallRoute(const std::function<bool()> &active);
    // Leaves the line: the route goes, nothing queued runs, no send restarts the tick.
    void Detach();

    // ---- commands ----------------------------------------------------------------
    void StartRead();
    // The write of the changes (or, asked, of everything); quietWhenUnchanged: nothing
    // asked when nothing changed (the new-device dialog's write).
    void StartWrite(bool quietWhenUnchanged = false);
    void Stop();       // the pass ends where it is
    void Close();      // what shows it goes
    void TestCommand(int arg);
    void StartTest(double now);
    void ToggleTestMode();
    void Synchronise();
    // A synchronisation asked for anew (a write of everything, a new device): sent at the next tick.
    void AskSync()
    {
        SyncPending = true;
        SyncSent = SyncChecking = false;
    }

    // ---- the tick and the replies ------------------------------------------------
    void Tick();
    bool HandleReply();  // true when an answer was taken
    void TakeReplies();  // every answer the awaited exchange takes
    void PollNext();

    bool ReadRunning() const;
    bool WriteRunning() const;
    // The controller on the link is the one of IdentifierRead.
    bool LinkKnown() const;

    // ---- state -------------------------------------------------------------------
    QString ControllerVersion;
    std::array<std::uint8_t, 6> Violations{};
    std::array<std::uint8_t, 6> Outputs{};
    std::array<std::uint8_t, 3> Inputs{};
    std::uint8_t BusAddress = 0;
    std::uint8_t BusMode = 0;
    QString IdentifierRead;
    TPanelImage ImageBackup{};
    TPanelImage ImageBackupRef{};
    // The names area and its reference as they were when the read began.
    std::array<std::uint8_t, 768> NamesBackup{}, NamesBackupRef{};
    bool LevelStreaming = false;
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
    int EndPauseMs = 500;   // pause at the end of a pass
    int TickMs = 200;       // the poll tick
    // Ticks left before the link counts as lost (each good reply sets it again).
    int LinkTicks = 0;
    // Version replies before the test mode's command may be given again.
    int TestModeHold = 0;
    // The write sends only the changed blocks (else everything).
    bool ChangesOnly = true;

    // ---- what the link's senders tell the session ------------------------------------
    void RequestGoes();                 // a request is about to be sent
    void RequestGone(bool restartTick); // it was handed to the port
    void Synchronising();               // the synchronisation command is sent
    void StreamStarts();                // the level stream is started

private:
    TRbzHost m_host;
    TExchangeLink &m_link;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_routed = false;

    void StoreReadBlock(int block, const std::uint8_t *data);
    void WriteAck(int block);
    // The controller acknowledged the write of a block not asked for: a damaged request
    // it took wrote that block with unknown bytes.
    void UnaskedWriteAck(int block);
    void EndRead();
    void IdentifierRefused();
    bool CheckIdentifier();
    // A read that did not end well: both images and the names area with its reference
    // get back what each held before the read; shown unless told not to.
    void KeepBeforeRead();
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
    void NewVersion(const QString &v);
    void ShowLinkState(const QString &text, TColor back, TColor font);
    QString m_stateText;
    TColor m_stateBack = clBtnFace, m_stateFont = clBlack;
    bool m_passPause = false;
    bool m_failureToSay = false;   // a failed pass's report is in ErrorMessage
    // The controller on the link is the one of IdentifierRead (its identifier read or
    // written since the port was last opened and the link last lost).
    bool m_linkKnown = false;
    std::uint32_t m_linkOpens = 0;
    void LinkIsOf();
    // A write waits for the identifier of the controller that answers.
    bool m_checkingLink = false;
    void LinkChecked(int block, const std::uint8_t *data);
    void BeginWrite();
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
    // The port's count of bytes dropped before requests when the read's first request
    // was written: what it drops later came after a request of the read (a cut or late
    // reply still unread as the next request went out), damage as the session's own drops.
    std::optional<std::uint64_t> m_readDropMark;
    void NotePortDrops();
    void ConfirmReadBlock(int block, const std::uint8_t *data);
    // Steps of a pass that are progress without a block number of their own.
    int m_passSteps = 0;
    // Bytes after the request were dropped since the last tick (damaged, cut, another's).
    bool m_answerDropped = false;
    // Poll ticks since the last good reply; in a pass, ticks and replies since its last
    // progress (a reply that is not the awaited one is none).
    int m_ticksWithoutProgress = 0;
    // A read ended well while the link was not known (a reopened port): the version
    // that follows finds the controller's data already shown.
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
    bool TickOn() const { return m_host.TickEnabled && m_host.TickEnabled(); }
    void SetTick(bool on);
};
