// The main window: an MDI frame with the menu, the toolbars and the status bar.
// It owns the two port records, reads and writes the program's settings, keeps
// the commands enabled by rights, link state and device type (idle handler),
// and keeps the editor window of the current device family in step.
#pragma once
#include <functional>
#include <QMainWindow>
#include <QKeySequence>
#include <QString>
#include "comm/LinkHost.h"
#include "comm/UnitKonf.h"
#include "platform/T10Dlg.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QProgressBar;
class QTimer;
class QToolBar;
class QFileDialog;
class TPieGauge;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *owner = nullptr);
    ~TForm1() override;

    // ---- own fields -------------------------------------------------------
    bool SavedWindowAnimation = false;
    bool KeepAliveFlag = false;   // cleared at start-up, never set
    TPortRecord PortRS{};
    TPortRecord ModemRS{};
    QWidget *LocalWaitDialog = nullptr;
    int Tag = 0;                  // 6666 until the first opening of the RS port

    // ---- components -------------------------------------------------------
    QWidget *Panel1 = nullptr;
    QToolBar *ToolBar1 = nullptr, *ToolBar2 = nullptr, *ToolBar3 = nullptr;
    QLabel *Label2 = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *StatusBar1 = nullptr;
    QLabel *StatusPanel[2] = {nullptr, nullptr};  // StatusBar1's panels 0 and 1
    QLabel *LabelHint = nullptr;
    QProgressBar *G1 = nullptr;   // transfer gauge
    TPieGauge *G2 = nullptr;      // port lamp and receive gauge (pie, maximum 1024)
    QLabel *Label1 = nullptr;     // transparent, over G2
    QProgressBar *G3 = nullptr;   // service toolbar: receive-buffer use
    QMdiArea *MdiArea = nullptr;
    QMenuBar *MainMenu1 = nullptr;
    QMenu *PopupMenuPrn = nullptr;
    QFileDialog *OpenDialog1 = nullptr;
    QFileDialog *SaveDialog1 = nullptr;
    QFileDialog *FileDialog(bool save);  // the open or save dialog, made on first use
    QTimer *TmrRsTout = nullptr;
    QTimer *TimerMSG = nullptr;

    // menus and their items
    QMenu *Plik1 = nullptr, *Nowacentrala1 = nullptr, *Konfiguracja1 = nullptr;
    QAction *Otwrz1 = nullptr, *Zapisz1 = nullptr, *Zapiszjako1 = nullptr, *Nowacentrala1Item = nullptr,
            *Konfiguracja1Item = nullptr, *Zmianahasa1 = nullptr, *Uytkownicyprogramu1 = nullptr, *N4 = nullptr,
            *ImportujdaneDOS1 = nullptr, *Wyjcie1 = nullptr, *N13 = nullptr;
    QAction *RecentItems[6] = {};  // f1, F2 .. F6 (Tags 0 to 5)
    QAction *KV51 = nullptr, *KV5V1081 = nullptr, *KV6V21 = nullptr, *KV6V4plus1 = nullptr, *KV6v61 = nullptr,
            *KV10V21 = nullptr, *KV10V31 = nullptr, *KV10V4plus1 = nullptr, *KV10v431 = nullptr, *KV10v461 = nullptr,
            *ObdiornikradiowyWR24K1 = nullptr, *ModuCMX41 = nullptr, *Zuruvurad1 = nullptr,
            *N8 = nullptr, *N9 = nullptr, *N14 = nullptr, *N15 = nullptr, *N16 = nullptr;
    QMenu *System1 = nullptr;
    QAction *Dane1 = nullptr, *Zdarzenia1 = nullptr, *N12 = nullptr, *KonwertujdowersjiA1 = nullptr,
            *KonwertujdowersjiB1 = nullptr;
    QMenu *Komunikacja1 = nullptr, *Polacz_z = nullptr;
    QAction *Konfiguracja2 = nullptr, *RS2321 = nullptr, *Modem1 = nullptr, *Polacz_zItem = nullptr,
            *Pol_KV10H = nullptr, *KV6v4RS2321 = nullptr, *KV5v1RS2321 = nullptr, *Zakocz1 = nullptr,
            *Odczyt1 = nullptr, *Zapis1 = nullptr, *Odczytzdarze1 = nullptr, *OnLine1 = nullptr;
    QMenu *Pomoc1 = nullptr;
    QAction *Oprogramie1 = nullptr, *Pomoc2 = nullptr;
    // tool buttons
    QAction *ToolButton1 = nullptr, *TB_events = nullptr, *ToolButtonRd = nullptr, *ToolButtonWR = nullptr,
            *ToolButtonCancel = nullptr, *ToolButtonRdEv = nullptr, *ToolButtonOnLn = nullptr,
            *ToolButtonModem = nullptr, *ToolButtonKonf = nullptr, *ToolButton7 = nullptr, *ToolButton8 = nullptr,
            *ToolButton2 = nullptr, *ToolButton5 = nullptr;


    // ---- this window's operations ----------------------------------------
    void ReadSettings();
    void WriteSettings();
    // A background settings write that failed this session, told once.
    void TellSettingsWriteFailure();
    void AppHint();
    // A print being handed to a printer, shown where no hint is (empty: none).
    void PrintState(const QString &text);
    void AppIdle();
    void ApplyUserRights();
    // The local-connection items (and so their shortcuts) by the link's state.
    void LocalConnectEnable();
    // KV-6 (FS112) or KV-5 (FS78) over the TTL service port: waits in state 15.
    void LocalConnect(bool kv5);
    // The commands the receiver editor turns off while it shows.
    void RadioEditorItems(bool on);
    void PanelChanged();
    void StatusText(int panel, const QString &text);
    QString StatusText(int panel) const;
    // The program's name: the program file's name without folder and extension.
    static QString ProgramName();
    // The program's settings key for an edition code.
    static QString ProgramRegistryKey(const QString &code);

    // ---- handlers ---------------------------------------------------------
    void Wyjcie1Click(QObject *sender = nullptr);
    void ToolButton8Click(QObject *sender = nullptr);
    void Oprogramie1Click(QObject *sender = nullptr);
    void Pomoc2Click(QObject *sender = nullptr);
    // Help file, model prefix and New items of an edition code.
    void ApplyEdition(const QString &code);
    void ToolButton5Click(QObject *sender = nullptr);
    void Dane1Click(QObject *sender = nullptr);
    void TB_eventsClick(QObject *sender = nullptr);
    void ObdiornikradiowyWR24K1Click(QObject *sender = nullptr);
    void Uytkownicyprogramu1Click(QObject *sender = nullptr);
    void Zmianahasa1Click(QObject *sender = nullptr);

    // File commands (filled in by the data-file unit).
    void Plik1Click(QObject *sender = nullptr);
    void Otwrz1Click(QObject *sender = nullptr);
    void Zapisz1Click(QObject *sender = nullptr);
    void Zapiszjako1Click(QObject *sender = nullptr);
    void ImportujdaneDOS1Click(QObject *sender = nullptr);
    void f1Click(QObject *sender = nullptr);
    void System1Click(QObject *sender = nullptr);
    void KonwertujdowersjiA1Click(QObject *sender = nullptr);
    void KonwertujdowersjiB1Click(QObject *sender = nullptr);
    void KV10V4plus1Click(QObject *sender = nullptr);
    void ModuCMX41Click(QObject *sender = nullptr);
    void Zuruvurad1Click(QObject *sender = nullptr);
    // ---- data files (Unit1File.cpp) ---------------------------------------
    // Reads a data file and makes its data current: 1 on success, 0 with the
    // message shown or queued and the current data untouched.
    int LoadDataFile(const QString &path);
    bool SaveData();     // Save; true when the file was written
    bool SaveDataAs();   // Save As; true when the file was written
    void InstallFileUi();  // the data-file unit's message and save hooks
    // ---- end of data files ------------------------------------------------
    // Print drop-down and hex table.
    void ToolButton2Click(QObject *sender = nullptr);
    // ---- print drop-down (shell/Unit1Print.cpp) ----
    QAction *Opcjestrefy1 = nullptr, *ManipulatoryLCD1 = nullptr, *Wejciawyjcia1 = nullptr, *Monitorowanie1 = nullptr,
            *Powoadamianie1 = nullptr, *Wybr1 = nullptr;
    void BuildPrintMenu();
    void PopupMenuPrnPopup();
    void Opcjestrefy1Click(QObject *sender = nullptr);
    void ManipulatoryLCD1Click(QObject *sender = nullptr);
    void Wejciawyjcia1Click(QObject *sender = nullptr);
    void Monitorowanie1Click(QObject *sender = nullptr);
    void Powoadamianie1Click(QObject *sender = nullptr);
    void Wybr1Click(QObject *sender = nullptr);
    // Opens the current family's editor when it offers the section and is closed.
    void EnsureReportEditor(int section);
    // ---- end of print drop-down ----
    // Communication commands (filled in by the session unit).
    void Komunikacja1Click(QObject *sender = nullptr);
    void ToolButtonKonfClick(QObject *sender = nullptr);
    void RS2321Click(QObject *sender = nullptr);
    void Modem1Click(QObject *sender = nullptr);
    void Pol_KV10HClick(QObject *sender = nullptr);
    void KV6v4RS2321Click(QObject *sender = nullptr);
    void KV5v1RS2321Click(QObject *sender = nullptr);
    void Zakocz1Click(QObject *sender = nullptr);
    void ToolButtonRdClick(QObject *sender = nullptr);
    void ToolButtonWRClick(QObject *sender = nullptr);
    void ToolButtonRdEvClick(QObject *sender = nullptr);
    void ToolButtonOnLnClick(QObject *sender = nullptr);
    void ToolButtonCancelClick(QObject *sender = nullptr);
    // fromTimer false: run at once by a handler (the panel's error code is kept).
    void TmrRsToutTimer(bool fromTimer = true);
    void TimerMSGTimer();
    // Session control (filled in by the session unit).
    bool OpenPort(TPortRecord &rec, bool showError);
    void ClosePort(TPortRecord &rec);
    // Before a device window's command: the RS-232 port is open, or opened
    // again now; otherwise the user is told and false comes back.
    bool PortRSReadyOrSay();
    void StartTimeout();
    void StopTimeout();
    void RestartTimeout();
    void ParityEven();
    void ParityNone();
    void ShowDeferredMessage();
    void HexTableRefresh();  // hex table: variable names, and its cells while it shows
    void UpdateStatus();  // gauges and port text

    // ---- session control (shell/Unit1Comm.cpp) ----------------------------
    void CommCreate();            // the serial link, its routes and hooks
    void Line1200None();
    void Line4800Even();
    void ShStanMouseDown();
    void ShStanMouseUp();
    // The link's status is kept and shown on the widgets once the interval
    // ends (the latest state wins), so that the receive path paints nothing.
    void ApplyLinkStatus(const TLinkStatus &st);
    void ShowLinkStatus();
    static constexpr int StatusShowMs = 30;
    QTimer *m_statusTimer = nullptr;
    TLinkStatus m_status;          // the state to show next
    TLinkStatus m_statusView;      // the gauges' state on show
    bool m_statusViewValid = false;
    int TmrRsToutTag = 0;         // the response timer's retry count
    bool m_answerAwaited = false;  // the timer ran once more for an answer arriving
    std::uint64_t m_answerMark = 0;  // bytes received when the interval started
    int m_answerRestMs = -1;       // the timer runs this once for a begun answer's rest
    int m_answerIntervalMs = 0;    // and has this interval again afterwards
    void EndAnswerRest();
    int RsTimeoutMs = 2000;       // interval of the KV-10 RS-232 steps (tests shorten it)
    // ---- end of session control -------------------------------------------

    // Whether a port record's port is open.
    static bool PortOpen(const TPortRecord &r) { return r.Open != 0; }

    QString CurrentHint;  // the application's current hint text
    QString CurrentPrintState;

    // The window's own caption (program name, data file). While an MDI child
    // is maximised the MDI area shows it with the child's title added.
    const QString &OwnCaption() const { return m_ownCaption; }

    // The system ends the program (SIGTERM, SIGHUP: a log-out): the shut-down
    // of a close without its questions, settings written, then the program ends.
    void EndBySignal();

    // Before a menu shortcut acts: the opening handlers of the menus holding its item.
    void PrepareMenuShortcut(const QKeySequence &key);

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void FormCreate();
    bool FormClose(bool ask = true);  // true: the window may close
    bool CloseQuestions();
    void BuildMenus();
    void BuildToolbars();
    void BuildStatusBar();
    void SetNewItemCaption(QAction *a, const QString &caption);
    // Sets the own caption when it changed: the caption's one writer here, which
    // never compares with what the MDI area shows.
    void SetOwnCaption(const QString &caption);
    QString m_ownCaption;
    bool m_closing = false;
    int m_usersNotice = 0;  // damaged users block: 0 not told yet, 1 telling, 2 told
    int m_printsNotice = 0;  // prints kept by the last end by a signal: 0 not told yet, 1 telling, 2 told
};

extern TForm1 *Form1;

// Names of the menu captions and shortcuts for tests and the enabling table.
QAction *FindAction(const QString &name);
