/*
 * Builds the main window around an MDI area and looks after its settings, hint line and shut-down.
 * The constructor makes menus, toolbars, status area and timers, then FormCreate applies the
 * edition, reads the settings and fills in the captions. Shortcuts run the opening handler of
 * their menu first, so that items have their current state. A close by the user and an end by a
 * signal both pass through FormClose, which closes the ports and stores the settings; m_closing
 * lets that happen once.
 */
#include "shell/Unit1.h"
#include "platform/TApplication.h"
#include "shell/Hosts.h"
#include "shell/UnitHelp.h"
#include "platform/VclControls.h"
#include <cstring>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusTipEvent>
#include "comm/SerialLink.h"
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include "cmx/UnitGSM.h"
#include "comm/ModemProc.h"
#include "comm/UnitKPD.h"
#include "comm/UnitKonf.h"
#include "comm/UnitKeypad5.h"
#include "comm/UnitKeypad6.h"
#include "comm/UnitNewPswd.h"
#include "comm/UnitOnLnOff.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "platform/HelpContext.h"
#include "platform/Icons.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "core/crcpack.h"
#include "core/UnitIO.h"
#include "core/UnitVAR.h"
#include "core/UnitConst.h"
#include "kv10/UnitDane10.h"
#include "kv5kv6/UnitDane5.h"
#include "kv5kv6/UnitDane6.h"
#include "platform/T10Settings.h"
#include "platform/VclGauge.h"
#include "shell/AppIdle.h"
#include "core/EditorInfo.h"
#include "platform/FormPos.h"
#include "core/PrintTarget.h"
#include "shell/Splash.h"
#include "shell/UnitHaslo.h"
#include "shell/UnitProgUser.h"
#include "shell/UnitTesty.h"
#include "wireless/UnitRadio.h"
#include "wireless/UnitZuruvurad.h"

TForm1 *Form1 = nullptr;

namespace {
constexpr int FirstOpenPending = 6666;
// The port settings are stored as the raw bytes of TPortRecord, so a change to its layout also
// changes how values already stored are read.
constexpr int PortRecordSize = int(sizeof(TPortRecord));
// Fixed record of the stored computer identifier: check value, length, characters.
constexpr int DidRecordSize = 64;

QString ServiceSwitch()
{
    // Element 0 is the program itself. Only the first argument after it is looked at, so a switch
    // in a later place has no effect.
    const QStringList args = QCoreApplication::arguments();
    return args.size() > 1 ? args.at(1) : QString();
}

}

// ---------------------------------------------------------------------------

QString TForm1::ProgramName()
{
    return FileNameNoExt(QCoreApplication::applicationFilePath());
}

// Gives each edition its own settings branch; a code not named here, PL and GE included, falls to
// the last line. The name is that of the executable without extension, so a renamed program starts
// with an empty key. For an executable Tovra10, code VLX gives "Software\Tovra10".
QString TForm1::ProgramRegistryKey(const QString &code)
{
    const QString name = ProgramName();
    if (code == QLatin1String("ENV")) return QStringLiteral("Software\\Vornaxel\\") + name;
    if (code == QLatin1String("ENP")) return QStringLiteral("Software\\Pexil\\") + name;
    if (code == QLatin1String("VLX")) return QStringLiteral("Software\\") + name;
    return QStringLiteral("Software\\Velmo\\") + name;
}

// Finds menu and toolbar actions by the object names given in BuildMenus and BuildToolbars, so
// renaming one there breaks its lookup here without a compile error. The result is null for an
// unknown name or without a main window.
QAction *FindAction(const QString &name)
{
    return Form1 ? Form1->findChild<QAction *>(name) : nullptr;
}

TForm1::TForm1(QWidget *owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("Form1"));
    // Set before anything else is built, because the host callbacks and the code run by FormCreate
    // reach the window through Form1 before the constructor has returned.
    Form1 = this;
    // RunProgram has done this already. The repeat assigns the same callbacks, and it covers a
    // main window made without RunProgram, as by CreateStartupWindows.
    InstallHosts();
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    // The menus come before the toolbars, since the print button takes PopupMenuPrn from here.
    // Toolbars and status area in turn create Panel1 and Panel2, which the layout below needs.
    BuildMenus();
    // A menu shortcut sees its items as opening the menu would leave them.
    vcl::SetShortcutPrepare([this](QWidget *window, const QKeySequence &key) {
        if (window == this) PrepareMenuShortcut(key);
    });
    BuildToolbars();
    BuildStatusBar();
    auto *central = new QWidget(this);
    auto *lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(Panel1);
    lay->addWidget(MdiArea, 1);
    lay->addWidget(Panel2);
    setCentralWidget(central);
    TmrRsTout = new QTimer(this);
    TmrRsTout->setObjectName(QStringLiteral("TmrRsTout"));
    // Qt's default coarse timer may be off by 5 percent, which would be 100 ms on the 2000 ms that
    // FormCreate sets.
    TmrRsTout->setTimerType(Qt::PreciseTimer);
    connect(TmrRsTout, &QTimer::timeout, this, [this] { TmrRsToutTimer(); });
    TimerMSG = new QTimer(this);
    TimerMSG->setObjectName(QStringLiteral("TimerMSG"));
    TimerMSG->setInterval(5);
    TimerMSG->setTimerType(Qt::PreciseTimer);
    // Fires once per start, so whoever wants the next message shown has to start it again.
    TimerMSG->setSingleShot(true);
    connect(TimerMSG, &QTimer::timeout, this, [this] { TimerMSGTimer(); });
    resize(960, 600);
    CommCreate();
    // Runs last, as it sets states, captions and intervals on the actions, widgets and timers made
    // above.
    FormCreate();
}

TForm1::~TForm1()
{
    // This hook and the idle handler both captured this window and must not outlive it.
    vcl::SetShortcutPrepare(nullptr);
    AppIdle::Remove();
    // Clears the global only while it still points here, so the end of one window does not wipe
    // out the pointer to another.
    if (Form1 == this) Form1 = nullptr;
}

// ---------------------------------------------------------------------------
// menus and toolbars

void TForm1::BuildMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    // Makes one menu entry owned by the window and not by the menu, which lets a search among the
    // window's direct children find it. The handler receives the action itself as its sender, so
    // several entries can share one handler. Entries with an empty caption get their text in
    // FormCreate.
    auto item = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &key,
                       void (TForm1::*handler)(QObject *)) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        if (handler) connect(a, &QAction::triggered, this, [this, a, handler] { (this->*handler)(a); });
        menu->addAction(a);
        return a;
    };
    auto separator = [this](QMenu *menu, const char *name) {
        QAction *a = menu->addSeparator();
        a->setObjectName(QLatin1String(name));
        // Separators are created as children of their menu; this gives them the same owner as the
        // other entries.
        a->setParent(this);
        return a;
    };
    auto submenu = [](QMenu *parent, const char *name, QAction **itemOut) {
        auto *m = new QMenu(parent);
        m->setObjectName(QLatin1String(name));
        QAction *a = parent->addMenu(m);
        // The entry that opens a submenu gets the suffix "Item", so that its name differs from
        // that of the QMenu: Konfiguracja1 is the menu, Konfiguracja1Item its entry.
        a->setObjectName(QLatin1String(name) + QStringLiteral("Item"));
        *itemOut = a;
        return m;
    };

    // File
    Plik1 = new QMenu(this);
    Plik1->setObjectName(QStringLiteral("Plik1"));
    MainMenu1->addMenu(Plik1);
    connect(Plik1, &QMenu::aboutToShow, this, [this] { Plik1Click(Plik1); });
    Otwrz1 = item(Plik1, "Otwrz1", {}, QKeySequence(Qt::Key_F3), &TForm1::Otwrz1Click);
    Zapisz1 = item(Plik1, "Zapisz1", {}, QKeySequence(Qt::Key_F2), &TForm1::Zapisz1Click);
    Zapiszjako1 = item(Plik1, "Zapiszjako1", {}, QKeySequence(Qt::SHIFT | Qt::Key_F2), &TForm1::Zapiszjako1Click);
    Nowacentrala1 = submenu(Plik1, "Nowacentrala1", &Nowacentrala1Item);
    KV51 = item(Nowacentrala1, "KV51", QStringLiteral("KV&5V1.01"), {}, &TForm1::KV10V4plus1Click);
    KV5V1081 = item(Nowacentrala1, "KV5V1081", QStringLiteral("KV5V1.08,09,10..."), {}, &TForm1::KV10V4plus1Click);
    N8 = separator(Nowacentrala1, "N8");
    KV6V21 = item(Nowacentrala1, "KV6V21", QStringLiteral("KV6V2 (v2.00 - v3.03)"), {}, &TForm1::KV10V4plus1Click);
    KV6V4plus1 = item(Nowacentrala1, "KV6V4plus1", QStringLiteral("KV&6+ (v3.04, v4.xx, v5.xx)"), {}, &TForm1::KV10V4plus1Click);
    KV6v61 = item(Nowacentrala1, "KV6v61", QStringLiteral("KV6v6"), {}, &TForm1::KV10V4plus1Click);
    N9 = separator(Nowacentrala1, "N9");
    KV10V21 = item(Nowacentrala1, "KV10V21", QStringLiteral("KV10V&2"), {}, &TForm1::KV10V4plus1Click);
    KV10V31 = item(Nowacentrala1, "KV10V31", QStringLiteral("KV10V&3"), {}, &TForm1::KV10V4plus1Click);
    KV10V4plus1 = item(Nowacentrala1, "KV10V4plus1", QStringLiteral("KV10+ (v.&4.0-4.2)"), {}, &TForm1::KV10V4plus1Click);
    KV10v431 = item(Nowacentrala1, "KV10v431", QStringLiteral("KV10+ (v.4.3-4. 5)"), {}, &TForm1::KV10V4plus1Click);
    KV10v461 = item(Nowacentrala1, "KV10v461", QStringLiteral("KV10+ (v4.6,4.7...)"), {}, &TForm1::KV10V4plus1Click);
    N14 = separator(Nowacentrala1, "N14");
    ObdiornikradiowyWR24K1 = item(Nowacentrala1, "ObdiornikradiowyWR24K1", {}, {}, &TForm1::ObdiornikradiowyWR24K1Click);
    N15 = separator(Nowacentrala1, "N15");
    ModuCMX41 = item(Nowacentrala1, "ModuCMX41", {}, {}, &TForm1::ModuCMX41Click);
    N16 = separator(Nowacentrala1, "N16");
    Zuruvurad1 = item(Nowacentrala1, "Zuruvurad1", {}, {}, &TForm1::Zuruvurad1Click);
    // The panel entries share KV10V4plus1Click, and the tag stored as data tells which panel was
    // chosen. The names in the table must match the object names above; an entry without a
    // matching action is passed over and gets no tag.
    for (const TNewPanelEntry &e : NewPanelEntries())
        if (auto *a = findChild<QAction *>(QString::fromLatin1(e.Action), Qt::FindDirectChildrenOnly)) a->setData(e.Tag);
    Konfiguracja1 = submenu(Plik1, "Konfiguracja1", &Konfiguracja1Item);
    Zmianahasa1 = item(Konfiguracja1, "Zmianahasa1", {}, {}, &TForm1::Zmianahasa1Click);
    Uytkownicyprogramu1 = item(Konfiguracja1, "Uytkownicyprogramu1", {}, {}, &TForm1::Uytkownicyprogramu1Click);
    N4 = separator(Konfiguracja1, "N4");
    ImportujdaneDOS1 = item(Konfiguracja1, "ImportujdaneDOS1", {}, {}, &TForm1::ImportujdaneDOS1Click);
    Wyjcie1 = item(Plik1, "Wyjcie1", {}, QKeySequence(Qt::ALT | Qt::Key_X), &TForm1::Wyjcie1Click);
    const char *recent[6] = {"f1", "F2", "F3", "F4", "F5", "F6"};
    for (int i = 0; i < 6; ++i) {
        RecentItems[i] = item(Plik1, recent[i], {}, {}, &TForm1::f1Click);
        // The six slots share f1Click and differ by this index. It runs from 0 to 5, while the
        // settings values are called f1 to f6, so slot 2 belongs to f3.
        RecentItems[i]->setData(i);
        RecentItems[i]->setVisible(false);
    }
    N13 = separator(Plik1, "N13");
    N13->setVisible(false);

    // Panel
    System1 = new QMenu(this);
    System1->setObjectName(QStringLiteral("System1"));
    MainMenu1->addMenu(System1);
    connect(System1, &QMenu::aboutToShow, this, [this] { System1Click(System1); });
    Dane1 = item(System1, "Dane1", {}, QKeySequence(Qt::CTRL | Qt::Key_D), &TForm1::Dane1Click);
    Zdarzenia1 = item(System1, "Zdarzenia1", {}, QKeySequence(Qt::CTRL | Qt::Key_L), &TForm1::TB_eventsClick);
    N12 = separator(System1, "N12");
    KonwertujdowersjiA1 = item(System1, "KonwertujdowersjiA1", Tekst(txt::mnKonwertujPlus), {},
                               &TForm1::KonwertujdowersjiA1Click);
    KonwertujdowersjiB1 = item(System1, "KonwertujdowersjiB1", Tekst(txt::mnKonwertujMinus), {},
                               &TForm1::KonwertujdowersjiB1Click);

    // Communication
    Komunikacja1 = new QMenu(this);
    Komunikacja1->setObjectName(QStringLiteral("Komunikacja1"));
    MainMenu1->addMenu(Komunikacja1);
    connect(Komunikacja1, &QMenu::aboutToShow, this, [this] { Komunikacja1Click(Komunikacja1); });
    Konfiguracja2 = item(Komunikacja1, "Konfiguracja2", {}, {}, &TForm1::ToolButtonKonfClick);
    RS2321 = item(Komunikacja1, "RS2321", {}, QKeySequence(Qt::ALT | Qt::Key_R), &TForm1::RS2321Click);
    Modem1 = item(Komunikacja1, "Modem1", Tekst(txt::hiModem), QKeySequence(Qt::ALT | Qt::Key_T), &TForm1::Modem1Click);
    RS2321->setCheckable(true);
    Modem1->setCheckable(true);
    auto *radio = new QActionGroup(this);
    radio->addAction(RS2321);
    radio->addAction(Modem1);
    // At most one of the two links is checked, and the checked one can be switched off again, so a
    // state with neither is possible. Plain exclusive grouping would not allow that.
    radio->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    Polacz_z = submenu(Komunikacja1, "Polacz_z", &Polacz_zItem);
    Pol_KV10H = item(Polacz_z, "Pol_KV10H", {}, QKeySequence(Qt::CTRL | Qt::Key_1), &TForm1::Pol_KV10HClick);
    KV6v4RS2321 = item(Polacz_z, "KV6v4RS2321", {}, QKeySequence(Qt::CTRL | Qt::Key_6), &TForm1::KV6v4RS2321Click);
    KV5v1RS2321 = item(Polacz_z, "KV5v1RS2321", {}, QKeySequence(Qt::CTRL | Qt::Key_5), &TForm1::KV5v1RS2321Click);
    Zakocz1 = item(Komunikacja1, "Zakocz1", {}, {}, &TForm1::Zakocz1Click);
    Odczyt1 = item(Komunikacja1, "Odczyt1", {}, QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::ToolButtonRdClick);
    Zapis1 = item(Komunikacja1, "Zapis1", {}, QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm1::ToolButtonWRClick);
    Odczytzdarze1 = item(Komunikacja1, "Odczytzdarze1", {}, QKeySequence(Qt::CTRL | Qt::Key_E), &TForm1::ToolButtonRdEvClick);
    OnLine1 = item(Komunikacja1, "OnLine1", {}, QKeySequence(Qt::CTRL | Qt::Key_I), &TForm1::ToolButtonOnLnClick);

    // Help
    Pomoc1 = new QMenu(this);
    Pomoc1->setObjectName(QStringLiteral("Pomoc1"));
    MainMenu1->addMenu(Pomoc1);
    Oprogramie1 = item(Pomoc1, "Oprogramie1", {}, {}, &TForm1::Oprogramie1Click);
    Pomoc2 = item(Pomoc1, "Pomoc2", {}, {}, &TForm1::Pomoc2Click);

    PopupMenuPrn = new QMenu(this);
    PopupMenuPrn->setObjectName(QStringLiteral("PopupMenuPrn"));
    BuildPrintMenu();
}

void TForm1::BuildToolbars()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *lay = new QHBoxLayout(Panel1);
    lay->setContentsMargins(2, 2, 2, 2);
    auto bar = [this](const char *name) {
        auto *t = new QToolBar(Panel1);
        t->setObjectName(QLatin1String(name));
        t->setMovable(false);
        t->setIconSize(QSize(24, 24));
        t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        return t;
    };
    // Caption from the text table; image from the icon theme by its freedesktop name.
    auto button = [this](QToolBar *t, const char *name, int caption, const char *themeName, const char *fallback,
                         void (TForm1::*handler)(QObject *)) {
        auto *a = new QAction(ThemeIcon(QLatin1String(themeName), QLatin1String(fallback)), Tekst(caption), this);
        a->setObjectName(QLatin1String(name));
        if (handler) connect(a, &QAction::triggered, this, [this, a, handler] { (this->*handler)(a); });
        t->addAction(a);
        return a;
    };
    ToolBar1 = bar("ToolBar1");
    ToolButton1 = button(ToolBar1, "ToolButton1", txt::mnDane, "document-properties", "t10-dane.png", &TForm1::Dane1Click);
    ToolButton1->setVisible(false);
    TB_events = button(ToolBar1, "TB_events", txt::mnZdarzenia, "x-office-calendar", "t10-zdarzenia.png",
                       &TForm1::TB_eventsClick);
    ToolBar1->addSeparator();
    ToolButtonRd = button(ToolBar1, "ToolButtonRd", txt::mnOdczyt, "go-down", "t10-odczyt.png", &TForm1::ToolButtonRdClick);
    ToolButtonWR = button(ToolBar1, "ToolButtonWR", txt::mnZapis, "go-up", "t10-zapis.png", &TForm1::ToolButtonWRClick);
    ToolButtonCancel = button(ToolBar1, "ToolButtonCancel", txt::tbPrzerwij, "process-stop", "t10-przerwij.png",
                              &TForm1::ToolButtonCancelClick);
    ToolButtonCancel->setEnabled(false);
    ToolButtonRdEv = button(ToolBar1, "ToolButtonRdEv", txt::tbOdczytZdarzen, "go-bottom", "t10-odczytzd.png",
                            &TForm1::ToolButtonRdEvClick);
    ToolBar1->addSeparator();
    ToolButtonOnLn = button(ToolBar1, "ToolButtonOnLn", txt::mnOnLine, "network-transmit-receive", "t10-online.png",
                            &TForm1::ToolButtonOnLnClick);
    ToolBar1->addSeparator();
    ToolButtonModem = button(ToolBar1, "ToolButtonModem", txt::hiModem, "call-start", "t10-modem.png", &TForm1::Modem1Click);
    ToolButtonModem->setCheckable(true);
    ToolBar1->addSeparator();
    ToolButtonKonf = button(ToolBar1, "ToolButtonKonf", txt::tbKonfiguracja, "preferences-system", "t10-konf.png",
                            &TForm1::ToolButtonKonfClick);
    ToolBar1->addSeparator();
    // This button has no handler, because a click only opens its menu.
    ToolButton7 = button(ToolBar1, "ToolButton7", txt::tbDrukuj, "document-print", "t10-drukuj.png", nullptr);
    ToolButton7->setMenu(PopupMenuPrn);
    // The popup mode belongs to the QToolButton that the toolbar made for the action, not to the
    // action, so the widget has to be looked up. InstantPopup opens the menu on a plain click.
    if (auto *tb = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(ToolButton7)))
        tb->setPopupMode(QToolButton::InstantPopup);

    ToolBar3 = bar("ToolBar3");
    ToolButton2 = button(ToolBar3, "ToolButton2", txt::tbHex, "accessories-text-editor", "t10-hex.png",
                         &TForm1::ToolButton2Click);
    ToolButton2->setToolTip(QStringLiteral("Tablica HEX"));
    ToolButton2->setStatusTip(QStringLiteral("Tablica HEX"));
    ToolButton5 = button(ToolBar3, "ToolButton5", txt::tbTesty, "utilities-terminal", "t10-testy.png",
                         &TForm1::ToolButton5Click);
    ToolButton5->setToolTip(QStringLiteral("Testy"));
    ToolButton5->setStatusTip(QStringLiteral("Testy"));
    G3 = new QProgressBar(ToolBar3);
    G3->setObjectName(QStringLiteral("G3"));
    G3->setRange(0, 1024);
    G3->setValue(0);
    G3->setMaximumWidth(40);
    G3->setTextVisible(false);
    G3->setToolTip(QStringLiteral("Zajętość bufora"));
    ToolBar3->addWidget(G3);

    Label2 = new QLabel(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    ToolBar2 = bar("ToolBar2");
    ToolButton8 = button(ToolBar2, "ToolButton8", txt::tbWyjscie, "application-exit", "t10-wyjscie.png",
                         &TForm1::ToolButton8Click);

    lay->addWidget(ToolBar1, 1);
    lay->addWidget(ToolBar3);
    lay->addWidget(Label2);
    lay->addWidget(ToolBar2);
}

void TForm1::BuildStatusBar()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *lay = new QHBoxLayout(Panel2);
    lay->setContentsMargins(2, 1, 2, 1);
    auto *left = new QWidget(Panel2);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(0);
    LabelHint = new QLabel(left);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    G1 = new QProgressBar(left);
    G1->setObjectName(QStringLiteral("G1"));
    G1->setMaximumHeight(8);
    G1->setTextVisible(false);
    G1->setValue(0);
    lv->addWidget(LabelHint);
    lv->addWidget(G1);
    G2 = new TPieGauge(Panel2);
    G2->setObjectName(QStringLiteral("G2"));
    G2->SetMaxValue(1024);
    G2->setFixedSize(22, 22);
    Label1 = new QLabel(G2);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto *g2l = new QHBoxLayout(G2);
    g2l->setContentsMargins(0, 0, 0, 0);
    g2l->addWidget(Label1);
    StatusBar1 = new QWidget(Panel2);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto *sl = new QHBoxLayout(StatusBar1);
    sl->setContentsMargins(0, 0, 0, 0);
    const int widths[2] = {110, 105};
    for (int i = 0; i < 2; ++i) {
        StatusPanel[i] = new QLabel(StatusBar1);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        StatusPanel[i]->setFixedWidth(widths[i]);
        StatusPanel[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        sl->addWidget(StatusPanel[i]);
    }
    StatusPanel[1]->setAlignment(Qt::AlignCenter);
    lay->addWidget(left, 1);
    lay->addWidget(G2);
    lay->addWidget(StatusBar1);
}

void TForm1::StatusText(int panel, const QString &text)
{
    // Only panels 0 and 1 exist; another number is ignored here and reads as an empty text in the
    // getter. A text that has not changed is not set again.
    if (panel >= 0 && panel < 2 && StatusPanel[panel]->text() != text) StatusPanel[panel]->setText(text);
}

QString TForm1::StatusText(int panel) const
{
    return panel >= 0 && panel < 2 ? StatusPanel[panel]->text() : QString();
}

void TForm1::SetNewItemCaption(QAction *a, const QString &caption)
{
    a->setText(caption);
}

// Fits help file, panel names and model prefix to an edition code. The first assignment covers
// every code and the branches replace it for GE, ENV and ENP, so VLX and unknown codes keep
// Tovra10e.html. Captions are changed only where a branch names them; the others stay as
// BuildMenus set them.
void TForm1::ApplyEdition(const QString &code)
{
    const QString dir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    ApplicationHelpFile =
        dir + (code == QLatin1String("PL") ? QStringLiteral("Tovra10.html") : QStringLiteral("Tovra10e.html"));
    // The entries are hidden and not deleted, so FindAction still finds them and the member
    // pointers stay valid.
    auto hideFive = [this] {
        for (QAction *a : {KV6V21, KV10V21, KV10V31, N4, ImportujdaneDOS1}) a->setVisible(false);
    };
    if (code == QLatin1String("GE")) {
        ApplicationHelpFile = dir + QStringLiteral("Tovra10.html");
    } else if (code == QLatin1String("ENV")) {
        ApplicationHelpFile = dir + QStringLiteral("Mervix10.html");
        SetNewItemCaption(KV51, QStringLiteral("XQ-5"));
        SetNewItemCaption(KV6V4plus1, QStringLiteral("XQ-8"));
        SetNewItemCaption(KV10V4plus1, QStringLiteral("XQ-16"));
        hideFive();
    } else if (code == QLatin1String("ENP")) {
        ApplicationHelpFile = dir + QStringLiteral("Vird10.html");
        SetNewItemCaption(KV51, QStringLiteral("VIRD-5"));
        SetNewItemCaption(KV6V4plus1, QStringLiteral("VIRD-6"));
        SetNewItemCaption(KV10V4plus1, QStringLiteral("VIRD-10v4"));
        SetNewItemCaption(KV10v431, QStringLiteral("VIRD-10v5 (v4.3...)"));
        hideFive();
    } else if (code == QLatin1String("VLX")) {
        SetNewItemCaption(KV6V4plus1, QStringLiteral("KV6"));
        SetNewItemCaption(KV10V4plus1, QStringLiteral("KV10"));
        hideFive();
    }
    ModelPrefix = code == QLatin1String("ENV")   ? QStringLiteral("XQ-")
                  : code == QLatin1String("ENP") ? QStringLiteral("VIRD-")
                                                 : QStringLiteral("KV");
}

// ---------------------------------------------------------------------------
// creation

void TForm1::FormCreate()
{
    const QString code = EditionCode();
    const QString name = ProgramName();
    RegistryKey = ProgramRegistryKey(code);

    ApplyEdition(code);
    SetHelpContext(this, HelpContentsContext);
    InstallHelpKey();
    // Read before the animation is switched off. FormClose puts this value back, so it must not be
    // read again once the switch has been made.
    SavedWindowAnimation = GetWindowAnimation();
    if (SavedWindowAnimation) SetWindowAnimation(false);
    PcSpeakerBeep = false;
    WritePending = false;
    // A value of -1 stands for nobody logged in; the start-up code treats 0 and above as a
    // logged-in user.
    CurrentUser = -1;

    // The service switch brings up the toolbar with the hex and test buttons, together with menu
    // separator N16.
    const bool service = ServiceSwitch() == QLatin1String("/serw");
    ToolBar3->setVisible(service);
    N16->setVisible(service);

    LoadProgUsers();
    // The password of program user 1 is also the one taken for the data files. An empty one is
    // therefore replaced before FilePassword is copied from it, and the users have to be loaded
    // before both steps.
    if (ProgUserPassword(1).isEmpty()) SetProgUserPassword(1, DefaultFilePassword());
    FilePassword = ProgUserPassword(1);

    // The own caption is set before the position is restored, because the position is stored under
    // that caption. In the other order the stored position would not be found.
    SetOwnCaption(name);
    RestoreFormPos(this, RegistryKey + QStringLiteral("\\pos"));

    // ReadSettings appends to the list, so it has to start empty.
    RecentFiles.clear();
    ReadSettings();
    FileDir.clear();

    // The hooks are in place before BuildKv5VarTable, so that a message raised while the table is
    // built has somewhere to go.
    TVarTableHooks &vh = VarTableHooks();
    vh.errorBox = [](const QString &t) { T10Dlg::Message(t, T10Dlg::Error, false); };
    vh.showDeferredMessage = [this] { ShowDeferredMessage(); };
    BuildKv5VarTable();
    // The program starts as a KV5, the type whose variable table has just been built.
    DeviceType = 80;

    TmrRsTout->setInterval(2000);
    ErrorMessage.clear();
    ResultMessage.clear();
    SetDataFileName(QString());
    LocalLink = false;

    // The idle handler holds this window, and the destructor removes it.
    AppIdle::Install([this] { AppIdle(); });
    UpdateStatus();
    // Reports and the event export name the model the status bar shows.
    SetStatusModelTextSource([] { return Form1 ? Form1->StatusText(1) : QString(); });

    Tag = FirstOpenPending;
    CommState = stop_;
    EndCommandSent = PanelConnected = DataReadDone = KeepAliveFlag = NewPasswordsNeeded = false;

    InstallFileUi();
    // A re-packing of the data files cut short by a crash is finished now, but
    // never under the default password that a damaged users block leaves.
    if (!ProgUsersBlockDamaged()) ResumeRecodeDataFiles();
    // The window is up before the index: what needs it waits for it.
    StartDataFileIndex();

    // Captions and hints from the text table.
    Plik1->setTitle(Tekst(txt::mnPlik));
    Otwrz1->setText(Tekst(txt::mnOtworz));
    Zapisz1->setText(Tekst(txt::mnZapisz));
    Zapiszjako1->setText(Tekst(txt::mnZapiszJako));
    Nowacentrala1->setTitle(Tekst(txt::mnNowy));
    Konfiguracja1->setTitle(Tekst(txt::mnKonfiguracja));
    Zmianahasa1->setText(Tekst(txt::mnZmianaHasla));
    Uytkownicyprogramu1->setText(Tekst(txt::mnUzytkownicy));
    ImportujdaneDOS1->setText(Tekst(txt::mnImportDos));
    Wyjcie1->setText(Tekst(txt::mnWyjscie));
    System1->setTitle(Tekst(txt::mnCentrala));
    Dane1->setText(Tekst(txt::mnDane));
    Zdarzenia1->setText(Tekst(txt::mnZdarzenia));
    Komunikacja1->setTitle(Tekst(txt::mnKomunikacja));
    Konfiguracja2->setText(Tekst(txt::mnKonfiguracja));
    RS2321->setText(Tekst(txt::mnRs232));
    Polacz_z->setTitle(Tekst(txt::mnPolaczLokalnie));
    Pol_KV10H->setText(Tekst(txt::mnPolKv10));
    KV6v4RS2321->setText(Tekst(txt::mnPolKv6));
    KV5v1RS2321->setText(Tekst(txt::mnPolKv5));
    Zakocz1->setText(Tekst(txt::mnZakoncz));
    Odczyt1->setText(Tekst(txt::mnOdczyt));
    Zapis1->setText(Tekst(txt::mnZapis));
    Odczytzdarze1->setText(Tekst(txt::mnOdczytZdarzen));
    OnLine1->setText(Tekst(txt::mnOnLine));
    Pomoc1->setTitle(Tekst(txt::mnPomoc));
    Oprogramie1->setText(Tekst(txt::mnOProgramie));
    Pomoc2->setText(Tekst(txt::mnPomoc));
    ObdiornikradiowyWR24K1->setText(Tekst(txt::mnRadio));
    ModuCMX41->setText(Tekst(txt::mnModulGsm));
    Zuruvurad1->setText(Tekst(txt::mnKontrolerBezprz));
    const std::pair<QAction *, int> hints[] = {
        {ToolButton1, txt::hiDaneCentrali}, {TB_events, txt::mnZdarzenia}, {ToolButtonRd, txt::mnOdczyt},
        {ToolButtonWR, txt::mnZapis}, {ToolButtonCancel, txt::hiPrzerwij}, {ToolButtonRdEv, txt::mnOdczytZdarzen},
        {ToolButtonOnLn, txt::hiOnLine}, {ToolButtonModem, txt::hiModem}, {ToolButtonKonf, txt::mnKonfiguracja},
        {ToolButton8, txt::mnWyjscie}};
    for (const auto &[a, id] : hints) {
        a->setToolTip(Tekst(id));
        // Qt sends a status tip to the window as an event; TForm1::event catches it and AppHint
        // shows it in LabelHint.
        a->setStatusTip(Tekst(id));
    }
    // Hints stay up for 10 s.
    for (QWidget *w : Panel1->findChildren<QWidget *>())
        if (!w->toolTip().isEmpty() || qobject_cast<QToolButton *>(w)) w->setToolTipDuration(10000);
}

// Makes both dialogs on the first call, whichever is asked for, and returns the same two objects
// from then on. They take DataDir as their folder at that moment, so the first call has to come
// after ReadSettings.
QFileDialog *TForm1::FileDialog(bool save)
{
    // Made on first use: a file dialog reads its folder as soon as it exists.
    if (!OpenDialog1) {
        OpenDialog1 = T10Dlg::NewFileDialog(this, Tekst(txt::dlgOtworzTitle), DataDir);
        OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
        OpenDialog1->setNameFilter(QStringLiteral("KV5/6/10 (*.vld *.VLD *.k\?\? *.K\?\?)"));
    }
    if (!SaveDialog1) {
        SaveDialog1 = T10Dlg::NewFileDialog(this, QString(), DataDir);
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        SaveDialog1->setNameFilter(Tekst(txt::dlgDaneFilter) + QStringLiteral(" (*.k* *.K*)"));
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        // Switching this option off keeps the dialog's own question before an existing file is
        // overwritten.
        SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, false);
    }
    return save ? SaveDialog1 : OpenDialog1;
}

// ---------------------------------------------------------------------------
// settings

namespace {
// Sets the serial line fields only and leaves the modem fields of the record alone. ReadSettings
// later fixes the line format and both control lines anyway, so from these values only the port
// name has a lasting effect; RTS, for one, goes from 0 to 1.
void DefaultRsRecord(TPortRecord &rs)
{
    rs.SetName(QStringLiteral("Com2"));
    rs.Baud = 4;
    rs.Parity = 2;
    rs.StopBits = 0;
    rs.DataBits = 4;
    rs.DTR = 1;
    rs.RTS = 0;
}

// Unlike the RS-232 record, this one keeps its Baud after ReadSettings, which fixes only parity,
// stop bits, data bits, DTR and RTS.
void DefaultModemRecord(TPortRecord &modem)
{
    modem.SetName(QStringLiteral("Com4"));
    modem.Baud = 4;
    modem.Parity = 0;
    modem.StopBits = 0;
    modem.DataBits = 4;
    modem.DTR = 1;
    modem.RTS = 1;
    modem.Open = 0;
    modem.ToneDialling = 1;
    modem.CheckSignals = 1;
    modem.Speaker = 1;
    modem.Volume = 2;
    modem.AutoAnswer = 1;
    modem.Rings = 2;
    modem.Control = 1;
}

void DefaultPortRecords(TPortRecord &rs, TPortRecord &modem)
{
    DefaultRsRecord(rs);
    DefaultModemRecord(modem);
}

// Carries no data: it only breaks off the reading of the settings when a value has the wrong type
// or is too long. ReadSettings catches it and gives both ports their defaults.
struct ESettingsRead {};

// A binary value of at most 288 bytes copied over the record; an absent one
// (first start) gives the record its defaults.
void ReadPortRecord(TRegistry &r, const QString &name, TPortRecord &rec, void (*defaults)(TPortRecord &))
{
    if (!r.ValueExists(name)) {
        defaults(rec);
        return;
    }
    const QVariant v = r.Read(name);
    if (v.typeId() != QMetaType::QByteArray) throw ESettingsRead{};
    const QByteArray b = v.toByteArray();
    // A longer value would be copied past the end of the record. A shorter one is accepted and
    // replaces only the leading bytes: with 200 stored bytes, the last 88 of 288 keep what they
    // held.
    if (b.size() > PortRecordSize) throw ESettingsRead{};
    std::memcpy(&rec, b.constData(), size_t(b.size()));
}

// An absent value is normal and reads as empty. A value that is not text counts as damaged
// settings and throws, which also resets the port records.
QString ReadText(TRegistry &r, const QString &name)
{
    if (!r.ValueExists(name)) return QString();
    const QVariant v = r.Read(name);
    if (v.typeId() != QMetaType::QString) throw ESettingsRead{};
    return v.toString();
}

QString ReadDid(TRegistry &r)
{
    if (!r.ValueExists(QStringLiteral("DID"))) return QString();
    const QVariant v = r.Read(QStringLiteral("DID"));
    if (v.typeId() == QMetaType::QString) return v.toString();  // stored in the clear by an older version
    QByteArray b = v.toByteArray();
    // A value of another type or length reads as no identifier. Nothing is thrown here, so the
    // port settings already read are kept.
    if (b.size() != DidRecordSize) return QString();
    auto *p = reinterpret_cast<std::uint8_t *>(b.data());
    if (!UnpackRecord(p, DidRecordSize, UsersBlockKey())) return QString();
    const int n = p[4];
    // The length byte must fit the space behind it: of 64 bytes, 5 are taken by check value and
    // length, so 59 is the highest valid length and 60 is refused.
    if (n > DidRecordSize - 5) return QString();
    return QString::fromLatin1(b.mid(5, n));
}

// Builds the record that ReadDid takes apart. For "ABC" byte 4 holds 3 and bytes 5 to 7 hold the
// letters, with zeros after them. Text beyond 59 characters is cut off, so such an identifier does
// not come back whole.
QByteArray PackDid(const QString &id)
{
    QByteArray b(DidRecordSize, 0);
    const QByteArray t = id.toLatin1().left(DidRecordSize - 5);
    b[4] = char(t.size());
    std::memcpy(b.data() + 5, t.constData(), size_t(t.size()));
    // Packing comes last, since it works on the finished record; a byte changed after it would no
    // longer fit what ReadDid unpacks.
    PackRecord(reinterpret_cast<std::uint8_t *>(b.data()), DidRecordSize, UsersBlockKey());
    return b;
}
}

void TForm1::ReadSettings()
{
    {
        TRegistry r(RegistryKey);
        // A throw skips the values that follow it. When a port record is bad, identifier, recent
        // files and folder are not read and the folder falls back to its default below. A bad
        // DataPath comes last, so the recent files are already in the list, but both ports still
        // go to their defaults.
        try {
            ReadPortRecord(r, QStringLiteral("ModemRS"), ModemRS, DefaultModemRecord);
            ReadPortRecord(r, QStringLiteral("PortRS"), PortRS, DefaultRsRecord);
            DefaultComputerPassword = ReadDid(r);
            // The list keeps its order but not always its positions: if f2 has another type, f3
            // moves up to index 1 and is stored as f2 by the next WriteSettings.
            for (int k = 1; k <= 6; ++k) {
                const QString n = QStringLiteral("f%1").arg(k);
                const QVariant v = r.Read(n);
                // Missing reads as an empty entry; a value of another type is skipped.
                if (!v.isValid() || v.typeId() == QMetaType::QString) RecentFiles.append(v.toString());
            }
            DataDir = ReadText(r, QStringLiteral("DataPath"));
        } catch (const ESettingsRead &) {
            DefaultPortRecords(PortRS, ModemRS);
        }
    }
    // These assignments follow the reading on purpose, so they hold for stored values and defaults
    // alike. What remains from the settings is the port name and the other fields of the record. A
    // line format edited in the settings has no effect.
    PortRS.Baud = 4;
    PortRS.Parity = 2;
    PortRS.StopBits = 0;
    PortRS.DataBits = 4;
    PortRS.DTR = 1;
    PortRS.RTS = 1;
    ModemRS.Parity = 0;
    ModemRS.StopBits = 0;
    ModemRS.DataBits = 4;
    ModemRS.DTR = 1;
    ModemRS.RTS = 1;
    if (DataDir.isEmpty()) DataDir = DefaultDataFolder();
    // DataDir ends in a slash from here on, so a file name can be appended directly. The folder is
    // created before anything lists it or writes to it.
    if (!DataDir.endsWith(QLatin1Char('/'))) DataDir += QLatin1Char('/');
    QDir().mkpath(DataDir);
    // What a save killed half way left in the data folder goes with the
    // index's build, off this thread.
}

void TForm1::TellSettingsWriteFailure()
{
    QString file, reason;
    // Without a recorded failure there is no message, so this can be called after every write.
    if (!T10Settings::TakeWriteFailure(file, reason)) return;
    T10Dlg::Message(Tekst(txt::hsNieZapisanoUst) + file + QStringLiteral(".\r") + reason, T10Dlg::Error, false);
}

void TForm1::WriteSettings()
{
    TRegistry r(RegistryKey);
    // The whole record is stored, including its state fields, and ReadPortRecord copies it back
    // byte for byte. FormClose therefore closes the ports before it calls this.
    r.WriteBinary(QStringLiteral("PortRS"), QByteArray(reinterpret_cast<const char *>(&PortRS), PortRecordSize));
    r.WriteBinary(QStringLiteral("ModemRS"), QByteArray(reinterpret_cast<const char *>(&ModemRS), PortRecordSize));
    r.Write(QStringLiteral("DataPath"), DataDir);
    r.WriteBinary(QStringLiteral("DID"), PackDid(DefaultComputerPassword));
    for (int k = 1; k <= 6; ++k) {
        const QString n = QStringLiteral("f%1").arg(k);
        // Entry k sits at index k - 1. With two files in the list f1 and f2 are written and f3 to
        // f6 are removed.
        if (RecentFiles.size() > k - 1)
            r.Write(n, RecentFiles.at(k - 1));
        else
            r.Remove(n);  // pruned entries never come back
    }
}

// ---------------------------------------------------------------------------
// hint, help, about, test window, exit

namespace {
// Searches submenus too, since a key may belong to an entry below the top menu: Ctrl+6 sits in
// Polacz_z and is found from Komunikacja1.
bool MenuHolds(const QMenu *m, const QKeySequence &key)
{
    for (const QAction *a : m->actions()) {
        if (a->shortcuts().contains(key)) return true;
        if (a->menu() && MenuHolds(a->menu(), key)) return true;
    }
    return false;
}
}  // namespace

// Runs the opening handler of the menu that owns the key, because items are set up only when their
// menu opens. Otherwise a shortcut would meet the state left by the last opening, and an entry
// disabled since then could still fire, or an enabled one stay dead. A key outside these three
// menus runs no handler.
void TForm1::PrepareMenuShortcut(const QKeySequence &key)
{
    // The opening handler of each menu that holds the key's item, as the menu's own opening runs it.
    const std::pair<QMenu *, void (TForm1::*)(QObject *)> menus[] = {
        {Plik1, &TForm1::Plik1Click}, {System1, &TForm1::System1Click}, {Komunikacja1, &TForm1::Komunikacja1Click}};
    for (const auto &[m, handler] : menus)
        if (m && MenuHolds(m, key)) (this->*handler)(m);
}

bool TForm1::event(QEvent *e)
{
    // Qt sends ShortcutOverride before it looks for a matching shortcut, which leaves time to
    // update the items. PrepareShortcut calls the hook set in the constructor, and the event then
    // goes on to the base class as usual.
    if (e->type() == QEvent::ShortcutOverride && !e->isAccepted())
        vcl::PrepareShortcut(this, static_cast<QKeyEvent *>(e));  // no control took the key
    if (e->type() == QEvent::StatusTip) {
        // The event ends here, as the hint is shown in LabelHint and not in a QStatusBar of the
        // main window.
        CurrentHint = static_cast<QStatusTipEvent *>(e)->tip();
        AppHint();
        return true;
    }
    return QMainWindow::event(e);
}

void TForm1::AppHint()
{
    // A hint has priority over the print state. An empty hint, as sent when the pointer leaves a
    // control, brings the print state back; a hint with a carriage return in it is treated as
    // empty.
    QString t = CurrentHint.contains(QLatin1Char('\r')) ? QString() : CurrentHint;
    if (t.isEmpty()) t = CurrentPrintState;
    if (LabelHint->text() != t) LabelHint->setText(t);
}

void TForm1::PrintState(const QString &text)
{
    // Kept even while a hint covers it, so that AppHint can show the latest state once the hint is
    // gone.
    CurrentPrintState = text;
    AppHint();
}

// Leaving by menu or button is an ordinary close, so closeEvent asks the same questions as for the
// window's close button.
void TForm1::Wyjcie1Click(QObject *) { close(); }
void TForm1::ToolButton8Click(QObject *) { close(); }

void TForm1::Oprogramie1Click(QObject *)
{
    if (FormSplash) FormSplash->ShowAbout();
}

void TForm1::Pomoc2Click(QObject *)
{
    ShowHelp(HelpContentsContext);
}

void TForm1::ToolButton5Click(QObject *)
{
    if (FormTesty) {
        FormTesty->show();
        FormTesty->raise();
    }
}

// ---------------------------------------------------------------------------
// shut-down

void TForm1::closeEvent(QCloseEvent *e)
{
    // The work is done or under way, so a further close is accepted without asking again or
    // writing the settings twice.
    if (m_closing) {
        e->accept();
        return;
    }
    // A refused question ignores the event, which keeps the window open and m_closing false for
    // the next attempt.
    if (!FormClose()) {
        e->ignore();
        return;
    }
    m_closing = true;
    e->accept();
    // Hidden windows must not keep the program alive.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
}

void TForm1::EndBySignal()
{
    // Marked first: a box raised while the ports close (a port lost meanwhile) waits for nobody.
    TApplication::MarkEnding();
    // Nobody answers now: a print still being handed over is kept in the data folder.
    KeepPendingPrints();
    // If a close is already under way, its FormClose does the work and only the event loops remain
    // to be ended. Otherwise the flag is set first, FormClose runs without questions, and close()
    // then passes straight through the first branch of closeEvent.
    if (!m_closing) {
        m_closing = true;
        FormClose(false);
        close();
    }
    // Ends every event loop, a modal dialog's included, whatever its window says to a close.
    TApplication::EndNow(0);
}

// The questions of a close by the user; false keeps the program running.
bool TForm1::CloseQuestions()
{
    const QString code = EditionCode();
    // During a modem session the program does not end. The modem window is centred over this one,
    // on each axis where it is smaller, and brought to the front, so the user can finish the
    // session there first.
    if (!LocalLink && InModemStates(CommState)) {
        if (FormModProc) {
            if (FormModProc->height() < height()) FormModProc->move(FormModProc->x(), y() + (height() - FormModProc->height()) / 2);
            if (FormModProc->width() < width()) FormModProc->move(x() + (width() - FormModProc->width()) / 2, FormModProc->y());
            FormModProc->show();
            FormModProc->raise();
        }
        return false;
    }
    PlayWave(QStringLiteral("Ding"));
    // The GE text stands alone; the other editions add the program name and a question mark to it.
    const QString question = code == QLatin1String("GE")
                                 ? Tekst(txt::txCloseQuestion)
                                 : Tekst(txt::txCloseQuestion) + QLatin1Char(' ') + ProgramName() + QStringLiteral("? \r");
    if (T10Dlg::Message(question, T10Dlg::Confirmation, true) != T10Dlg::Yes) return false;
    // An error while the radio window closes is dropped, so it cannot keep the program from
    // ending. The questions about unsaved data follow in either case.
    try {
        if (FormRadio) CloseForm(FormRadio);
    } catch (...) {
    }
    // Read data without a file get their own question, asked once.
    if (DataFileName.isEmpty() && DataReadDone) {
        if (T10Dlg::Message(Tekst(txt::txSaveReadData), T10Dlg::Confirmation, true) == T10Dlg::Yes) {
            Zapiszjako1Click(this);
            // A file name that is still empty after "save as" means nothing was saved, so the
            // program goes on running. Answering No to the question goes on with the end and gives
            // up the data.
            if (DataFileName.isEmpty()) return false;
        }
    } else if (AskSaveChanges(DataFileName) == TSaveAnswer::Cancel) {
        return false;
    }
    // Pending prints come last, once the user has agreed to everything else, and they can still
    // call off the end.
    return SettlePendingPrints();
}

// Only the questions can return false. After them the shut-down is carried through, with errors
// from ports and window animation caught on the way. With ask false no question and no settings
// failure is put to the user.
bool TForm1::FormClose(bool ask)
{
    if (ask && !CloseQuestions()) return false;
    // A close met while the ports close and the settings are written is this one.
    m_closing = true;
    // Each port has its own try block, so an error on one neither keeps the other open nor stops
    // the settings from being stored.
    try {
        if (PortOpen(PortRS)) {
            if (FormOnLnOff) FormOnLnOff->BitBtn1Click(this);
            // The end command goes out before the 500 ms and the close.
            if (SerialPort) SerialPort->Pause(500);
            ClosePort(PortRS);
        }
    } catch (...) {
    }
    try {
        if (PortOpen(ModemRS)) ClosePort(ModemRS);
    } catch (...) {
    }
    // FormRbz is closed only while it is on screen.
    if (FormRbz && FormShowing(FormRbz)) CloseForm(FormRbz);
    // Puts back the caption that FormCreate set before it restored the position, so the next start
    // looks under the same name.
    SetOwnCaption(ProgramName());
    // Under the name it is restored by, whatever child title the caption shows.
    SaveFormPos(this, RegistryKey + QStringLiteral("\\pos"), OwnCaption());
    // Comes after the ports are closed, because the port records are stored as they stand at this
    // moment.
    WriteSettings();
    // The settings reach the disk before the program ends, written while the
    // windows go on drawing; a failure is told once (not at an end by a
    // signal, where nobody answers a box).
    T10Settings::WriteNowTurning();
    if (ask) TellSettingsWriteFailure();
    try {
        // Gives back the animation setting read in FormCreate; an error here does not change the
        // result.
        SetWindowAnimation(SavedWindowAnimation);
    } catch (...) {
    }
    return true;
}

// ---------------------------------------------------------------------------
// slots of commands specified with other units


