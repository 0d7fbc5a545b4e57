// The main window's idle handler, command enabling and editor windows.
#include <QMenu>
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include "cmx/UnitGSM.h"
#include "comm/UnitKPD.h"
#include "comm/UnitKeypad5.h"
#include "comm/UnitKeypad6.h"
#include "comm/UnitNewPswd.h"
#include "comm/UnitOLRS.h"
#include "comm/UnitOLModem.h"
#include "comm/LinkNames.h"
#include "comm/SerialLink.h"
#include "core/CommLog.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "core/UnitIO.h"
#include "core/UnitConst.h"
#include "core/UnitIO.h"
#include "kv10/UnitDane10.h"
#include "kv5kv6/UnitDane5.h"
#include "kv5kv6/UnitDane6.h"
#include "core/EditorInfo.h"
#include "platform/T10Settings.h"
#include "shell/UnitEV.h"
#include "shell/Kv5LinkVersion.h"
#include "shell/Splash.h"
#include "core/PrintTarget.h"
#include "shell/Unit1.h"
#include "shell/Startup.h"
#include "shell/UnitHaslo.h"
#include "shell/UnitProgUser.h"
#include "shell/UnitTesty.h"
#include "wireless/UnitRadio.h"
#include "wireless/UnitZuruvurad.h"

namespace {
// Only the first argument after the program name counts, and it must match exactly: "/serw" in
// second place, or in another letter case, gives false.
bool ServiceSwitchGiven()
{
    const QStringList args = QCoreApplication::arguments();
    return args.size() > 1 && args.at(1) == QLatin1String("/serw");
}

// Writes the flag only when it differs, so the repeated idle passes leave a settled command
// untouched. A null action is skipped.
void SetEnabledNow(QAction *a, bool on)
{
    if (a && a->isEnabled() != on) a->setEnabled(on);
}

// The commands the receiver editor turns off while it shows.
QList<QAction *> RadioEditorActions(const TForm1 &f)
{
    // These are pointers to the actions themselves, so SetEnabled can find a command by comparing
    // addresses. An action added here is both switched by RadioEditorItems and held off by the
    // idle rules.
    return {f.System1->menuAction(), f.RS2321, f.Modem1, f.Polacz_z->menuAction(), f.Odczyt1, f.Zapis1,
            f.Odczytzdarze1, f.OnLine1, f.ToolButton1, f.TB_events, f.ToolButtonRd, f.ToolButtonWR,
            f.ToolButtonRdEv, f.ToolButtonOnLn, f.ToolButtonModem, f.ToolButton7};
}

// An idle rule never enables what the shown receiver editor holds off: each
// command is set once per pass to its final state, not on and off again.
void SetEnabled(QAction *a, bool on)
{
    // Only a request to enable is checked; a request to disable passes straight through. With
    // FormRadio showing, SetEnabled(Odczyt1, true) therefore ends as disabled. Form1 is tested
    // first because the list is built from its members.
    if (on && Form1 && FormShowing(FormRadio) && RadioEditorActions(*Form1).contains(a)) on = false;
    SetEnabledNow(a, on);
}

// The widget overload has no receiver editor rule, since that list holds actions only.
void SetEnabled(QWidget *w, bool on)
{
    if (w && w->isEnabled() != on) w->setEnabled(on);
}

// A form pointer may still be null, so each one is tested before its visibility. AppIdle keeps the
// online exchange going only while this is true.
bool KeypadShowing()
{
    return (FormKeypad && FormKeypad->isVisible()) || (FormKeypad6 && FormKeypad6->isVisible()) ||
           (FormKeypad5 && FormKeypad5->isVisible());
}
}

// One pass of the idle work. While CurrentUser is negative a pass deals with notices and the login
// only, then returns. With a user logged in it mirrors port states, drives the keypad exchange,
// and sets caption, status and commands. The order matters: ApplyUserRights comes late, so it has
// the last word on the commands it rules, and it sees the CommState this pass has settled.
void TForm1::AppIdle()
{
    // A link pause (hang-up, shut-down) waits in a loop of its own: no command, poll or login then,
    // and none once the program is closing.
    if (m_closing || (SerialPort && SerialPort->Pausing()) || WaitingForDisk()) return;
    // Not told while the port is dispatching, so the message cannot open in the middle of received
    // data being handled; a later pass tells it.
    if (!(SerialPort && SerialPort->Dispatching())) TellSettingsWriteFailure();
    if (CurrentUser < 0) {
        if (FormSplash) FormSplash->hide();
        // A damaged users block is told before the login (which then knows only user 1).
        if (m_usersNotice == 1) return;
        // m_usersNotice goes 0, 1, 2. It is 1 only while the message is up, so a pass that finds 1
        // was started from inside that message and returns above instead of going on to the login.
        // With 2 the check is over for this run.
        if (m_usersNotice == 0 && ProgUsersBlockDamaged()) {
            m_usersNotice = 1;
            PlayWave(QStringLiteral("Ding"));
            T10Dlg::Message(ProgUsersDamageText(), T10Dlg::Error, false);
        }
        m_usersNotice = 2;
        // Prints the last end by a signal kept in the data folder are told once, before the login.
        if (m_printsNotice == 1) return;
        if (m_printsNotice == 0) {
            // Set before the notices are taken, for the same reason: a nested pass must neither
            // take them again nor start the login under the open message.
            m_printsNotice = 1;
            const QStringList kept = TakeKeptPrintsNotice();
            if (!kept.isEmpty()) T10Dlg::Message(kept.join(QLatin1Char('\r')), T10Dlg::Information, false);
            m_printsNotice = 2;
        }
        // The password dialog is passed over only when the switch is given and user 1 still has
        // the default password. Once that password is changed, the switch alone no longer logs in
        // and the branch below asks.
        if (ServiceSwitchGiven() && ProgUserPassword(1) == DefaultFilePassword()) {
            EnsureStartupWindows();
            CurrentUser = 1;
            KV10V4plus1Click(KV10V4plus1);
        } else if (FormHaslo && !FormHaslo->isVisible()) {
            // A visible FormHaslo means the question is already on screen, so a nested pass does
            // not ask a second time. A negative answer is a failed login.
            CurrentUser = AskPassword(QString(), 0);
            if (CurrentUser < 0) {
                // A failed login ends the program without saving anything.
                m_closing = true;
                QCoreApplication::exit(0);
                return;
            }
            // The startup windows have to exist before the handler below picks a panel, as
            // PanelChanged works on the editor windows.
            EnsureStartupWindows();
            KV10V4plus1Click(KV10V4plus1);
        }
        // The pass ends here even after a successful login; the command rules below start with the
        // next one.
        return;
    }

    // Odczytzdarze1 gets its state from ApplyUserRights at the end of a pass, so this copies the
    // result of the previous pass.
    SetEnabled(TB_events, Odczytzdarze1->isEnabled());
    if (IsCmx(DeviceType)) SetEnabled(OnLine1, false);
    SetEnabled(RS2321, HasPanelRs232(DeviceType));
    // The check marks follow the real state of the ports, not the clicks, so a port that failed to
    // open or was closed elsewhere shows correctly.
    if (ToolButtonModem->isChecked() != PortOpen(ModemRS)) ToolButtonModem->setChecked(PortOpen(ModemRS));
    if (RS2321->isChecked() != PortOpen(PortRS)) RS2321->setChecked(PortOpen(PortRS));

    if (FormTesty && FormTesty->isVisible()) {
        FormTesty->SetStateLine(TransferStateName(CommState) + QStringLiteral(" TrybModem=") +
                                QString::number(ModemPhase));
        FormTesty->SetTimerLine(QStringLiteral("TmrRS : ") + (TmrRsTout->isActive() ? QLatin1Char('1') : QLatin1Char('0')) +
                                QLatin1Char(',') + QString::number(TmrRsTout->interval()));
    }

    // Tag works as a one-shot request. It waits until RS2321 is enabled, and is cleared before the
    // port is opened so that no further pass opens it again.
    if (RS2321->isEnabled() && Tag == 6666) {
        Tag = 0;
        OpenPort(PortRS, false);
        LogLine(QStringLiteral("File List count: ") + QString::number(DataFileIndex.size()));
    }

    // The keypad windows live on a steady exchange with the panel. When a request is out, only a
    // timeout that is not running is started; restarting a running one on each pass would keep it
    // from ever expiring. When the line is free, the next request is sent: directly from stop_,
    // through the modem from modem_ready_.
    if (KeypadShowing()) {
        if ((CommState == online_ || CommState == modem_online_) && !TmrRsTout->isActive()) {
            StartTimeout();
        } else if (CommState == stop_) {
            SendOnlineRs(OnlineState.KeypadPartition);
        } else if (CommState == modem_ready_) {
            // Over the modem the families differ: Kv5 leaves the choice of request to its keypad
            // window, Kv6 asks for Kv6PollPartition, and the others use KeypadPartition, as the
            // direct line does.
            if (SessionOf(DeviceType) == TFamilySession::Kv5) {
                if (FormKeypad5) FormKeypad5->SendNextRequest();
            } else if (IsKv6(DeviceType)) {
                SendOnlineModem(OnlineState.Kv6PollPartition);
            } else {
                SendOnlineModem(OnlineState.KeypadPartition);
            }
        }
    } else {
        // With no keypad window left, the online states fall back to their resting states, which
        // stops the polling. modem_online_ goes to modem_ready_ and not to stop_, so the telephone
        // connection is kept.
        if (CommState == online_) CommState = stop_;
        if (CommState == modem_online_) CommState = modem_ready_;
    }

    // Cancel is off when nothing runs and in the states it does not serve. LCDrd_ and LCDwr_ have
    // their own button in FormDn, enabled just below.
    SetEnabled(ToolButtonCancel, !(CommState == stop_ || CommState == LCDrd_ || CommState == LCDwr_ ||
                                   CommState == modem_ || CommState == radio_transfer_));
    if (FormDn) SetEnabled(FormDn->BitBtn3, CommState == LCDrd_ || CommState == LCDwr_);

    // Brings back even parity on an idle, open port for families that rest with it. Both the
    // PortRS record and the port itself are looked at, because either may still say "none". The
    // receiver editor is left alone while it shows.
    if (!FormShowing(FormRadio) && CommState == stop_ && PortOpen(PortRS) &&
        FamilyHas(DeviceType, &TDeviceFamilyRow::RestParity) && (PortRS.Parity == paNone || (SerialPort && SerialPort->Comm().Parity() == paNone)))
        ParityEven();

    QString caption = ProgramName();
    // completeBaseName drops the folder and only the last extension: "dom.1.dat" gives "dom.1".
    if (!DataFileName.isEmpty()) caption += QStringLiteral(" - ") + QFileInfo(DataFileName).completeBaseName();
    SetOwnCaption(caption);

    UpdateStatus();

    if (NewPasswordsNeeded && FormNewPswd) {
        // Cleared before exec(), because the dialog runs an event loop of its own and a nested
        // idle pass would open it again. Without FormNewPswd the request stays pending.
        NewPasswordsNeeded = false;
        FormNewPswd->exec();
    }

    ApplyUserRights();

    if (CommState == stop_) {
        // ApplyUserRights has just called LocalConnectEnable with the old LocalLink, so it is
        // called again after the change. The modem rule, which also reads LocalLink, follows on
        // the next pass.
        LocalLink = false;
        LocalConnectEnable();  // "Zakończ połączenie" goes with the link it ends
    }
}

void TForm1::SetOwnCaption(const QString &caption)
{
    // The MDI area composes "name - [child]" from this, and takes it back
    // when the application loses the activation: what the window shows is
    // its business, so only a change of our own text is set.
    if (caption == m_ownCaption) return;
    m_ownCaption = caption;
    setWindowTitle(caption);
}

// Each command needs up to three things at once: the user's right, a device family that supports
// it, and a fitting CommState. The flags are worked out first and then handed out, so a menu item
// and its tool button cannot drift apart.
void TForm1::ApplyUserRights()
{
    const bool idle = CommState == stop_ || CommState == modem_ready_;
    const bool read = CurrentUserHas(urReadData) && idle;
    const bool online = read && FamilyHas(DeviceType, &TDeviceFamilyRow::Online);
    // Writing builds on reading: a user with urWriteData but without urReadData gets no write
    // command.
    const bool write = read && CurrentUserHas(urWriteData);
    const bool events = CurrentUserHas(urReadEvents) && FamilyHas(DeviceType, &TDeviceFamilyRow::Events) && idle;
    // Unlike reading and writing, this does not look at CommState, so the modem command stays
    // available during a transfer; only a local link turns it off.
    const bool modem = CurrentUserHas(urTelephone) && FamilyHas(DeviceType, &TDeviceFamilyRow::Telephone) && !LocalLink;
    const bool save = CurrentUserHas(urSaveFiles);
    // Stricter than the idle flag: in modem_ready_ reading is allowed, but the port configuration
    // stays closed until the link has ended.
    const bool konf = CurrentUserHas(urPortConfig) && CommState == stop_;
    const bool print = CurrentUserHas(urPrint) && ReportsOf(DeviceType) != TEditorFamily::None;

    SetEnabled(Odczyt1, read);
    SetEnabled(ToolButtonRd, read);
    SetEnabled(ToolButtonOnLn, online);
    // The menu item follows the same rule as the tool button.
    SetEnabled(OnLine1, online);
    SetEnabled(Zapis1, write);
    SetEnabled(ToolButtonWR, write);
    if (FormDn) {
        SetEnabled(FormDn->BitBtn1, read);
        SetEnabled(FormDn->BitBtn2, write);
    }
    SetEnabled(Odczytzdarze1, events);
    SetEnabled(Zdarzenia1, events);
    SetEnabled(ToolButtonRdEv, events);
    SetEnabled(ToolButtonModem, modem);
    SetEnabled(Modem1, modem);
    // Save needs a file name, also while the File menu is open (F2 alike).
    SetEnabled(Zapisz1, save && !DataFileName.isEmpty());
    SetEnabled(Zapiszjako1, save);
    SetEnabled(ToolButtonKonf, konf);
    SetEnabled(Konfiguracja2, konf);
    SetEnabled(ToolButton7, print);
    LocalConnectEnable();
}

void TForm1::RadioEditorItems(bool on)
{
    // Goes to SetEnabledNow on purpose: SetEnabled would turn "on" into "off" while FormRadio
    // still shows. Switching on ignores the user's rights; the next idle pass puts the commands it
    // rules back to their proper state.
    for (QAction *a : RadioEditorActions(*this)) SetEnabledNow(a, on);
}

// ---------------------------------------------------------------------------
// panel change and editors

namespace {
// Reads a length byte followed by one byte per character. The length is capped at maxLen, so a
// damaged length byte cannot read beyond the field. Bytes 4, '1', '.', '0', '2' give "1.02".
QString ShortStringAt(int at, int maxLen)
{
    const int n = std::min<int>(DataFileRecord[at], maxLen);
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(DataFileRecord[at + 1 + i]);
    return s;
}

// The counterpart of ShortStringAt. Text longer than maxLen is cut, bytes behind a shorter text
// keep their old content, and a character above 0xFF keeps only its low byte. The field needs
// maxLen + 1 bytes.
void SetShortStringAt(int at, int maxLen, const QString &s)
{
    const int n = std::min<int>(int(s.size()), maxLen);
    DataFileRecord[at] = std::uint8_t(n);
    for (int i = 0; i < n; ++i) DataFileRecord[at + 1 + i] = std::uint8_t(s.at(i).unicode() & 0xFF);
}
}

// Brings the windows in line with the current DeviceType. Each known family builds its model text,
// refreshes its own editor if that exists, and closes the editors of the other families, so no
// window goes on showing data of another panel type. Dane1Click at the end opens or creates the
// matching editor.
void TForm1::PanelChanged()
{
    HexTableRefresh();
    QString model;
    const int t = DeviceType;
    if (IsKv10(t)) {
        model = ModelPrefix + Tekst(txt::txModel10V) + QChar(PanelImage[5]);
        if (FormDn) {
            FormDn->PC1Change();
            FormDn->ShowInfo();
        }
        for (QWidget *w : {static_cast<QWidget *>(FormKV5), static_cast<QWidget *>(FormKV6), static_cast<QWidget *>(FormRbz),
                           static_cast<QWidget *>(FormCMX4)})
            if (FormShowing(w)) CloseForm(w);
    } else if (IsKv5(t)) {
        // The version from the link is taken only in ModemPhase 3 and only with three characters:
        // "102" becomes "1.02". It is also stored in the data record, so that the branch below can
        // show it later without a link.
        const QString linkVersion = ModemPhase == 3 ? Kv5LinkVersion() : QString();
        if (linkVersion.size() == 3) {
            const QString v = linkVersion.left(1) + QLatin1Char('.') + linkVersion.mid(1);
            model = ModelPrefix + QStringLiteral("5V") + v;
            SetShortStringAt(DfOfs::Kv5Version, 4, v);
        } else {
            const QString v = ShortStringAt(DfOfs::Kv5Version, 4);
            // The stored field is believed only if it has the dotted four-character form;
            // otherwise the model is shown without a version.
            if (v.size() == 4 && v.at(1) == QLatin1Char('.'))
                model = ModelPrefix + QStringLiteral("5V") + v;
            else
                model = ModelPrefix + QStringLiteral("5");
        }
        if (FormKV5) {
            FormKV5->PageControl1Change();
            FormKV5->ShowInfo();
        }
        for (QWidget *w : {static_cast<QWidget *>(FormDn), static_cast<QWidget *>(FormKV6), static_cast<QWidget *>(FormRbz),
                           static_cast<QWidget *>(FormCMX4)})
            if (FormShowing(w)) CloseForm(w);
    } else if (IsKv6(t)) {
        // Assigned afresh each time, so the six extra characters are neither added twice nor left
        // over when a V6 panel is followed by another Kv6 type.
        PhoneDigits = QStringLiteral("0123456789BCDEF");
        if (IsKv6V6(t)) PhoneDigits += QStringLiteral("#*abcd");
        model = ModelPrefix + Tekst(txt::txModel6V) + QChar(PanelImage[5]);
        if (FormKV6) {
            FormKV6->PC1Change();
            FormKV6->ShowInfo();
        }
        for (QWidget *w : {static_cast<QWidget *>(FormDn), static_cast<QWidget *>(FormKV5), static_cast<QWidget *>(FormRbz),
                           static_cast<QWidget *>(FormCMX4)})
            if (FormShowing(w)) CloseForm(w);
    } else if (IsWirelessCtl(t)) {
        OpenPort(PortRS, false);
        for (QWidget *w : {static_cast<QWidget *>(FormDn), static_cast<QWidget *>(FormKV5), static_cast<QWidget *>(FormKV6),
                           static_cast<QWidget *>(FormCMX4)})
            if (FormShowing(w)) CloseForm(w);
        model = QStringLiteral("TRU-100");
        if (FormRbz) {
            FormRbz->ShowDevices();
            FormRbz->ShowSettings();
        }
    } else if (IsCmx(t)) {
        model = Tekst(txt::txModulGsm);
        if (FormCMX4) FormCMX4->PageControl1Change();
        for (QWidget *w : {static_cast<QWidget *>(FormDn), static_cast<QWidget *>(FormKV6), static_cast<QWidget *>(FormKV5),
                           static_cast<QWidget *>(FormRbz)})
            if (FormShowing(w)) CloseForm(w);
    } else {
        // An unknown type has no editor to refresh, and the open editors are left as they are.
        model = QStringLiteral("???");
    }
    StatusText(1, model);
    Dane1Click(this);
}

void TForm1::Dane1Click(QObject *)
{
    const int t = DeviceType;
    // Takes the form pointer by reference, so a window created here is stored in the global that
    // PanelChanged and the idle handler test. It is stored before it is shown, so code that runs
    // during showing already finds it.
    auto open = [](auto *&form) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(form)>>;
        if (form) {
            ShowMdiChild(form);
            return;
        }
        form = new T();
        ShowMdiChild(form);
    };
    switch (EditorOf(t)) {
    case TFamilyEditor::Rbz: open(FormRbz); break;
    case TFamilyEditor::Cmx: open(FormCMX4); break;
    case TFamilyEditor::Dane10: open(FormDn); break;
    case TFamilyEditor::Dane6: open(FormKV6); break;
    case TFamilyEditor::Dane5: open(FormKV5); break;
    // A type without an editor opens nothing.
    case TFamilyEditor::None: break;
    }
}

void TForm1::TB_eventsClick(QObject *)
{
    ShowMdiChild(EnsureFormEV(), false);
}

void TForm1::ObdiornikradiowyWR24K1Click(QObject *)
{
    // The controller and module editors would go on sending at 1200 baud.
    for (QWidget *w : {static_cast<QWidget *>(FormRbz), static_cast<QWidget *>(FormCMX4)})
        if (FormShowing(w)) CloseForm(w);
    if (!FormRadio) FormRadio = new TFormRadio();
    ShowMdiChild(FormRadio);  // an open one comes to the front
}

void TForm1::Uytkownicyprogramu1Click(QObject *)
{
    if (FormProgUser) FormProgUser->exec();
}
