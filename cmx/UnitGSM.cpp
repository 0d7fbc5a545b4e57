/*
 * Runs the editor window of the CMX modules: a status strip with lamps above a set of pages that
 * changes with the module version. Commands go to m_session, which reports back through the
 * callbacks set in InstallSessionHost. ApplyModuleVersion fits tabs, controls and the shared Cmx
 * settings to a version, and PageControl1Change fills the active page, but only while the data
 * match the module. The global FormCMX4 names the current editor; closing gives it up before the
 * window is deleted, so an old and a new editor can exist side by side for a while.
 */
#include "cmx/UnitGSM.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QTime>
#include <QVBoxLayout>
#include "cmx/CmxCodecs.h"
#include "cmx/CmxLink.h"
#include "comm/SerialLink.h"
#include "core/CmxFields.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "core/UnitIO.h"
#include "platform/FieldBinding.h"
#include "platform/T10Error.h"
#include "platform/VclGrid.h"
#include "platform/HelpContext.h"
#include "platform/WindowHelpers.h"
#include "core/EditorInfo.h"
#include "comm/CommHost.h"
#include "platform/T10Dlg.h"
#include "core/WindowHost.h"

TFormCMX4 *FormCMX4 = nullptr;

namespace {
QPixmap Lamp(const QColor &c)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(c);
    p.drawEllipse(1, 1, 12, 12);
    return pm;
}

// The bars are 4, 7, 10 and 13 pixels high, and starting each at 14 - h puts them on a common base
// line. Without ok they are grey and crossed out in red.
QPixmap Bars(bool ok)
{
    QPixmap pm(16, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    for (int i = 0; i < 4; ++i) {
        const int h = 4 + 3 * i;
        p.fillRect(1 + 4 * i, 14 - h, 3, h, ok ? QColor(0, 128, 0) : QColor(160, 160, 160));
    }
    if (!ok) {
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(2, 2, 14, 12);
    }
    return pm;
}

TLabel *Picture(QWidget *parent, const char *name, const QPixmap &pm)
{
    auto *l = new TLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setPixmap(pm);
    l->setFixedSize(pm.size() + QSize(2, 0));
    return l;
}

TLabel *Text(QWidget *parent, const char *name, const QString &caption = QString())
{
    auto *l = new TLabel(parent, caption);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

TPanel *StripPanel(QWidget *parent, const char *name)
{
    auto *p = new TPanel(parent);
    p->setObjectName(QString::fromLatin1(name));
    auto *lay = new QHBoxLayout(p);
    lay->setContentsMargins(3, 1, 3, 1);
    lay->setSpacing(2);
    return p;
}

// Versions are compared as text. That gives the right order as long as they have one digit before
// the point and two after it: "4.10" comes after "4.09", but "10.00" would come before "4.00".
bool Above(const QString &v, const char *w) { return v > QLatin1String(w); }
bool AtLeast(const QString &v, const char *w) { return v >= QLatin1String(w); }
bool Below(const QString &v, const char *w) { return v < QLatin1String(w); }
bool AtMost(const QString &v, const char *w) { return v <= QLatin1String(w); }
}

TFormCMX4::TFormCMX4(QWidget *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("FormCMX4"));
    // Qt deletes the window after a close, so no other code may delete it then or keep a pointer
    // to it.
    setAttribute(Qt::WA_DeleteOnClose);
    FormCMX4 = this;
    resize(900, 600);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    BuildStatusStrip();
    lay->addWidget(Panel1);
    BuildPages();
    // Needs the finished pages, so it follows BuildPages.
    ScrollEveryPage(PageControl1);
    lay->addWidget(PageControl1, 1);
    // Help topics: the CMX-4 pages as given, the CMX LT pages our own.
    SetHelpContext(this, 2001);
    SetHelpContext(TabSheet1, 2001);
    SetHelpContext(TabSheet2, 2002);
    SetHelpContext(TabSheet3, 2010);
    SetHelpContext(Tab_LT_pow, 2011);
    SetHelpContext(TabSheet_GPRS, 2012);

    Timer1 = &m_session.Tick();
    // Must come before FormCreate, which already asks the session for the module status and needs
    // the callbacks to show it.
    InstallSessionHost();

    OnActivate = [this](TObject *s) { FormActivate(s); };
    // The global goes with the close, so that the next command opens a new editor at once.
    OnClose = [this](TObject *, TCloseAction &a) {
        // The window is deleted some time after the close, so the global is cleared here and not
        // left to the destructor.
        a = caFree;
        ForgetWindow();
    };
    OnShow = [this](TObject *) { PageControl1Change(); };
    PageControl1->OnChange = [this](TObject *) { PageControl1Change(); };
    FormCreate();
}

// The link is given up when this editor still holds the global or when no editor does. If a newer
// editor has taken the global, the link is left to it. After a normal close ForgetWindow finds the
// global changed and does nothing.
TFormCMX4::~TFormCMX4()
{
    // What a closed editor asked is answered to none.
    if (FormCMX4 == this || !FormCMX4) m_session.GiveUpLink();
    ForgetWindow();
}

// The session shows through the editor's status strip, lamps and pages.
void TFormCMX4::InstallSessionHost()
{
    TCmxSessionHost &h = m_session.Host;
    h.Running = [this] { return FormShowing(this); };
    h.Ticked = [this] {
        int pos = 0;
        if (UpDown[0]) pos = UpDown[0]->Position();
        Label3->SetCaption(QString::number(CmxSensitivityCode(PanelImage, 1)) + QStringLiteral(", pos:") +
                           QString::number(pos));
    };
    h.StatusText = [this](const TCmxStatusText &s) { ShowStatusText(s); };
    h.Lamps = [this](const QByteArray &p) { ShowStatus(p); };
    h.ExtLamps = [this](const QByteArray &p) { ShowExtStatus(p); };
    // The layout applied already (every answer while the log-in is refused) changes nothing
    // the page shows: the page is not filled again under the user's keys.
    h.ApplyVersion = [this](const QString &v) {
        // Both parts count: the same version with another GSM engine needs a new list of modem
        // formats. The result tells the session whether the layout was changed.
        if (m_applied == std::pair(v, ModuleEngine())) return false;
        ApplyModuleVersion(v);
        return true;
    };
    h.ShowData = [this](bool always) {
        const TTabSheet *shown = PageControl1->ActivePage();
        // Unless forced, the page is filled again only when its enabled state disagrees with
        // DataMatchesModule, that is, when the match has changed since the last fill. Otherwise
        // the user's input would be overwritten.
        if (always || !shown || shown->isEnabled() != DataMatchesModule()) PageControl1Change();
    };
    h.Box = [](const QString &text, TCmxBox kind) {
        // A refusal is shown at once with a sound. Other messages are stored in ErrorMessage, and
        // the host shows them later.
        if (kind == TCmxBox::Refusal) {
            PlayWaveOrBeep(QStringLiteral("Ding"));
            T10Dlg::Message(text, T10Dlg::Error, false);
            return;
        }
        ErrorMessage = text;
        CallHost(WindowHost().ShowDeferredMessage);
    };
}

// The route is dropped only by the editor that holds it, never by a closed one deleted later.
void TFormCMX4::ForgetWindow()
{
    if (FormCMX4 != this) return;
    // Clearing the pointer first makes a second call, such as the one from the destructor, return
    // at the check above.
    FormCMX4 = nullptr;
    // A transfer ends with its window.
    m_session.Release();
}

void TFormCMX4::BuildStatusStrip()
{
    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(22);
    auto *lay = new QHBoxLayout(Panel1);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->setSpacing(2);
    ST1 = Text(Panel1, "ST1");
    ST1->SetTransparent(false);
    ST1->setMinimumWidth(360);
    lay->addWidget(ST1, 1);

    Panel4 = StripPanel(Panel1, "Panel4");
    Image4 = Picture(Panel4, "Image4", Lamp(QColor(0, 200, 0)));
    Image1 = Picture(Panel4, "Image1", Lamp(QColor(230, 0, 0)));
    // Image4 and Image1 share one place: ShowStatus always shows one of them and hides the other.
    // Image5 and Image2 work the same way through ShowExtStatus.
    Image1->hide();
    Label4 = Text(Panel4, "Label4");
    for (QWidget *w : {static_cast<QWidget *>(Image4), static_cast<QWidget *>(Image1), static_cast<QWidget *>(Label4)})
        Panel4->layout()->addWidget(w);
    Panel3 = StripPanel(Panel1, "Panel3");
    Image5 = Picture(Panel3, "Image5", Bars(false));
    Image2 = Picture(Panel3, "Image2", Bars(true));
    Image2->hide();
    Label5 = Text(Panel3, "Label5");
    for (QWidget *w : {static_cast<QWidget *>(Image5), static_cast<QWidget *>(Image2), static_cast<QWidget *>(Label5)})
        Panel3->layout()->addWidget(w);
    Panel5 = StripPanel(Panel1, "Panel5");
    Image3 = Picture(Panel5, "Image3", Lamp(QColor(0, 0, 200)));
    Label6 = Text(Panel5, "Label6");
    Panel5->layout()->addWidget(Image3);
    Panel5->layout()->addWidget(Label6);
    Panel2 = StripPanel(Panel1, "Panel2");
    Label8 = Text(Panel2, "Label8");
    Panel2->layout()->addWidget(Label8);
    for (int k = 0; k < 4; ++k) {
        Li[k] = Text(Panel2, "Li", QStringLiteral("i"));
        // Replaces the name given above, so that the four labels can be found as Li1 to Li4.
        Li[k]->setObjectName(QStringLiteral("Li%1").arg(k + 1));
        // A transparent label would not show the background that ShowStatus uses to mark the
        // state.
        Li[k]->SetTransparent(false);
        Li[k]->setFixedWidth(13);
        Li[k]->setAlignment(Qt::AlignCenter);
        Panel2->layout()->addWidget(Li[k]);
    }
    Label7 = Text(Panel2, "Label7");
    Panel2->layout()->addWidget(Label7);
    for (int k = 0; k < 3; ++k) {
        Lo[k] = Text(Panel2, "Lo", QStringLiteral("o"));
        Lo[k]->setObjectName(QStringLiteral("Lo%1").arg(k + 1));
        Lo[k]->SetTransparent(false);
        Lo[k]->setFixedWidth(13);
        Lo[k]->setAlignment(Qt::AlignCenter);
        Panel2->layout()->addWidget(Lo[k]);
    }
    for (QWidget *w : {static_cast<QWidget *>(Panel4), static_cast<QWidget *>(Panel3), static_cast<QWidget *>(Panel5),
                       static_cast<QWidget *>(Panel2)})
        lay->addWidget(w);
    // Raw status, for the service only.
    Label16 = Text(Panel1, "Label16");
    StaticText7 = Text(Panel1, "StaticText7");
    Label16->hide();
    StaticText7->hide();
}

void TFormCMX4::BuildPages()
{
    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto page = [this](const char *name) {
        auto *t = new TTabSheet(PageControl1);
        t->setObjectName(QString::fromLatin1(name));
        return t;
    };
    // The order of creation is the order of the tabs, so TabSheet4 stands before TabSheet3.
    // PageFields and RebindPage list the pages in this same order.
    TabSheet1 = page("TabSheet1");
    TabSheet2 = page("TabSheet2");
    TabSheet4 = page("TabSheet4");
    TabSheet3 = page("TabSheet3");
    Tab_LT_pow = page("Tab_LT_pow");
    TabSheet_GPRS = page("TabSheet_GPRS");
    TabSheet3->SetCaption(QStringLiteral("CMX LT-1"));
    TabSheet_GPRS->SetCaption(QStringLiteral("GPRS"));
    // The tables must exist before the Build calls below, because PageFields dereferences its
    // entry without a check.
    for (auto &f : m_pageFields) f = std::make_unique<TFieldBindings>();

    // Hidden controls that no user reaches: the main window calls their handlers.
    BBrd = new TButton(this, Tekst(txt::cxOdczyt));
    BBwr = new TButton(this, Tekst(txt::cxZapis));
    BitBtn3 = new TButton(this, Tekst(txt::cxPrzerwij));
    BBrd->setObjectName(QStringLiteral("BBrd"));
    BBwr->setObjectName(QStringLiteral("BBwr"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BBrd->OnClick = [this](TObject *s) { BBrdClick(s); };
    BBwr->OnClick = [this](TObject *s) { BBwrClick(s); };
    BitBtn3->OnClick = [this](TObject *s) { BitBtn3Click(s); };
    for (QWidget *w : {static_cast<QWidget *>(BBrd), static_cast<QWidget *>(BBwr), static_cast<QWidget *>(BitBtn3)})
        w->hide();
    // Stays hidden, but its state is read: in ApplyModuleVersion it allows CB_trto outside the NO
    // edition.
    CheckBox22 = new TCheckBox(this, QStringLiteral("norw."));
    CheckBox22->setObjectName(QStringLiteral("CheckBox22"));
    CheckBox22->hide();
    Edit4 = new TEdit(TabSheet3);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Button1 = new TButton(TabSheet3, QStringLiteral("SetVer"));
    Button1->setObjectName(QStringLiteral("Button1"));
    // Applies the typed version to the layout alone; the module version held by the session is not
    // changed.
    Button1->OnClick = [this](TObject *) { ApplyModuleVersion(Edit4->Text()); };
    Edit4->hide();
    Button1->hide();
    Label3 = Text(TabSheet4, "Label3");
    Label3->hide();
    BuildMainPage();
    BuildNotificationPage();
    BuildControlPage();
    BuildLtPage();
    BuildLtInputsPage();
    BuildGprsPage();
}

void TFormCMX4::FormCreate()
{
    // These are starting sets, valid until ApplyModuleVersion puts in those of a known version.
    CmxTextChars = CmxRestrictedTextChars();
    CmxNumberKeys = CmxCharRange('0', '9');
    TabSheet3->SetTabVisible(false);
    SetCaption(QString());
    DeviceType = 244;

    TabSheet1->SetCaption(QStringLiteral("CMX-4"));
    TabSheet2->SetCaption(Tekst(txt::cxPowiadamianie));
    TabSheet4->SetCaption(Tekst(txt::cxSterWeWy));
    Tab_LT_pow->SetCaption(Tekst(txt::cxWejscia) + QLatin1Char('/') + Tekst(txt::cxPowiadamianie));
    Label8->SetCaption(Tekst(txt::cxWejsciaDw).toUpper() + QLatin1Char(' '));
    Label7->SetCaption(QLatin1Char(' ') + Tekst(txt::cxWyjsciaDw) + QLatin1Char(' '));
    PageControl1->SetActivePage(TabSheet1);
    // Together with TabSheet3 above, this leaves the three CMX-4 pages visible until a version is
    // applied.
    for (TTabSheet *t : {Tab_LT_pow, TabSheet_GPRS}) t->SetTabVisible(false);
    // Data of a loaded file are shown under their own version from the first show on.
    if (!DataVersion.isEmpty()) ApplyModuleVersion(DataVersion);
    ShowModuleStatus();
}

void TFormCMX4::FormActivate(TObject *)
{
    // Runs at each activation, so a window the user has made smaller is maximised again on return.
    SetWindowState(wsMaximized);
    CallHost(WindowHost().StatusText, 1, QStringLiteral("CMX-4"));
}

// ---------------------------------------------------------------------------
// pages

TFieldBindings &TFormCMX4::PageFields(TTabSheet *page)
{
    const TTabSheet *pages[6] = {TabSheet1, TabSheet2, TabSheet4, TabSheet3, Tab_LT_pow, TabSheet_GPRS};
    for (int i = 0; i < 6; ++i)
        if (pages[i] == page) return *m_pageFields[std::size_t(i)];
    RaiseRangeError("page", -1, 0, 5);
}

// Destroys the page's old table and returns an empty one. A reference obtained earlier from
// PageFields for the same page is invalid afterwards.
TFieldBindings &TFormCMX4::RebindPage(TTabSheet *page)
{
    const TTabSheet *pages[6] = {TabSheet1, TabSheet2, TabSheet4, TabSheet3, Tab_LT_pow, TabSheet_GPRS};
    for (int i = 0; i < 6; ++i)
        if (pages[i] == page) {
            // Handlers chained into the controls by the old table go inert with it.
            m_pageFields[std::size_t(i)] = std::make_unique<TFieldBindings>();
            return *m_pageFields[std::size_t(i)];
        }
    RaiseRangeError("page", -1, 0, 5);
}

void TFormCMX4::TextKeyFilter(TObject *, TKeyChar &key)
{
    // Codes below 32 pass, so that Backspace and Enter keep working; a refused key is turned into
    // 0. The set is read at every key press, so a new version takes effect without attaching the
    // filter again.
    if (key.unicode() >= 32 && !CmxHas(CmxTextChars, key)) key = TKeyChar(0);
}

void TFormCMX4::NumberKeyFilter(TObject *, TKeyChar &key)
{
    if (key.unicode() >= 32 && !CmxHas(CmxNumberKeys, key)) key = TKeyChar(0);
}

// Makes a double click act like the space key. The double-click event brings no position, so the
// mouse-down handler records it. That handler keeps and calls the one the grid had before, so a
// grid's own OnMouseDown must be set before this call or it will replace the recording.
void TFormCMX4::HookMarkingGrid(TStringGrid *grid, std::function<void(int col, int row)> spaceKey)
{
    const TMouseEvent down = grid->OnMouseDown;
    grid->OnMouseDown = [this, down](TObject *s, TMouseButton b, TShiftState sh, int x, int y) {
        GridMouseX = x;
        GridMouseY = y;
        if (down) down(s, b, sh, x, y);
    };
    grid->OnDblClick = [this, grid, spaceKey](TObject *) {
        int col = -1, row = -1;
        // Clicks outside the cells or on the fixed header rows and columns are ignored.
        if (grid->MouseToCell(GridMouseX, GridMouseY, col, row) && col >= grid->FixedCols() && row >= grid->FixedRows())
            spaceKey(col, row);
    };
}

void TFormCMX4::PageControl1Change(QObject *)
{
    // Data of another version than the connected module's are neither shown nor written.
    const bool match = DataMatchesModule();
    // All pages are switched, not just the active one, so that changing the tab cannot open a page
    // for editing while the versions differ.
    for (int i = 0; i < PageControl1->PageCount(); ++i) PageControl1->Pages(i)->setEnabled(match);
    if (!match) return;
    FillPage(PageControl1->ActivePage());
}

// A page that is not listed, or a null pointer, is left as it is.
void TFormCMX4::FillPage(TTabSheet *page)
{
    if (page == TabSheet1) ShowMain();
    else if (page == TabSheet2) ShowNotification();
    else if (page == TabSheet4) ShowControlInputsOutputs();
    else if (page == TabSheet3) ShowLtPage();
    else if (page == Tab_LT_pow) ShowLtInputsPage();
    else if (page == TabSheet_GPRS) ShowGprsPage();
}


// ---------------------------------------------------------------------------
// family rules

void TFormCMX4::SetShown(const char *name, bool shown)
{
    if (auto *w = findChild<QWidget *>(QString::fromLatin1(name))) w->setHidden(!shown);
}

void TFormCMX4::SetEnabledByName(const char *name, bool enabled)
{
    if (auto *w = findChild<QWidget *>(QString::fromLatin1(name))) w->setEnabled(enabled);
}

// Fits the window to version V and may be called again at any time, so each branch sets both the
// shown and the hidden state of its controls. It also writes CmxCurrentFamily, CmxLastBlock and
// the character sets, which are shared outside this window. The modem formats follow for every
// family, and m_applied is written last.
void TFormCMX4::ApplyModuleVersion(const QString &V)
{
    const TCmxFamily family = CmxFamilyOf(V);
    CmxCurrentFamily = family;
    auto radio19200 = [this] {
        if (auto *rg = findChild<TRadioGroup *>(QStringLiteral("RadioGroup1")))
            if (rg->Items().Count() < 3) rg->Items().Add(QStringLiteral("19200bps"));
    };
    // Returns whether CB_trto is shown, so that the caller can hide MaskEdit15 in that case; the
    // two are never visible together.
    auto trto = [this](bool allowed) {
        const bool shown = allowed && (EditionCode() == QLatin1String("NO") || CheckBox22->Checked());
        SetShown("CB_trto", shown);
        return shown;
    };
    // Tells whether the page in front has just lost its tab. The other families change the active
    // page only then, so applying a version again does not move the user away.
    auto activeHidden = [this] {
        TTabSheet *a = PageControl1->ActivePage();
        return !a || !a->TabVisible();
    };

    if (family == TCmxFamily::Lt2) {
        Tab_LT_pow->SetCaption(Tekst(txt::cxWejscia) + QLatin1Char('/') + Tekst(txt::cxPowiadamianie));
        Panel4->Hide();
        for (const char *n : {"Bevel5", "Label17", "SE_TRNG", "Label33", "CB_clip"}) SetShown(n, true);
        SetModuleLayout2();
        CmxLastBlock = 48;
        for (TTabSheet *t : {TabSheet1, TabSheet2, TabSheet4}) t->SetTabVisible(false);
        for (TTabSheet *t : {TabSheet3, Tab_LT_pow, TabSheet_GPRS}) t->SetTabVisible(true);
        // Follows the tab changes, because TabSheet3 may have been hidden until now. Unlike the
        // other families, this one always brings its page to the front.
        PageControl1->SetActivePage(TabSheet3);
        TabSheet3->SetCaption(QStringLiteral("CMX LT-2"));
        CmxTextChars = CmxCharRange(32, 127);
        CmxNumberKeys = CmxChars(QStringLiteral("#*+0123456789"));
        for (const char *n : {"Panel6", "Panel7", "GroupBox12"}) SetShown(n, true);
        SetShown("CheckBox16", false);
        SetShown("MaskEdit11", false);
        SetShown("MaskEdit15", !trto(true));
        for (int i = 1; i <= 4; ++i) SetShown(QStringLiteral("SpinEdit%1").arg(i).toLatin1().constData(), true);
        for (int i = 23; i <= 30; ++i) SetShown(QStringLiteral("CheckBox%1").arg(i).toLatin1().constData(), true);
        SetShown("Label30", false);
        SetShown("Edit5", false);
        SetShown("Label31", true);
        SetShown("Label32", true);
        radio19200();
        SetShown("CheckBox34", true);
    } else {
        // The text comparison also sorts out the family: any version starting with 1 is below
        // "4.00" and hides both panels.
        Panel2->SetVisible(AtLeast(V, "4.00"));
        Panel4->SetVisible(AtLeast(V, "4.00"));
    }

    if (family == TCmxFamily::Lt1) {
        SetModuleLayout1();
        for (const char *n : {"Bevel5", "Label17", "SE_TRNG", "Label33", "CB_clip", "CheckBox34"}) SetShown(n, false);
        CmxLastBlock = CmxLastBlockFor(V);
        for (TTabSheet *t : {TabSheet1, TabSheet2, TabSheet4, Tab_LT_pow, TabSheet_GPRS}) t->SetTabVisible(false);
        TabSheet3->SetTabVisible(true);
        TabSheet3->SetCaption(QStringLiteral("CMX LT-1"));
        if (activeHidden()) PageControl1->SetActivePage(TabSheet3);
        // The plus sign is accepted in numbers from version 1.06 on.
        CmxNumberKeys = CmxChars(AtLeast(V, "1.06") ? QStringLiteral("#*+0123456789") : QStringLiteral("#*0123456789"));
        SetShown("Panel6", AtLeast(V, "1.01"));
        SetShown("Panel7", AtLeast(V, "1.06"));
        SetShown("CheckBox16", AtMost(V, "1.01"));
        SetShown("MaskEdit11", AtMost(V, "1.06"));
        SetShown("GroupBox12", AtLeast(V, "1.08"));
        const bool cb = trto(AtLeast(V, "1.08"));
        // MaskEdit11 serves versions up to 1.06 and MaskEdit15 those after it. With 1.06 only
        // MaskEdit11 is shown; with 1.08 it is MaskEdit15, unless CB_trto takes its place.
        SetShown("MaskEdit15", Above(V, "1.06") && !cb);
        const bool v109 = AtLeast(V, "1.09");
        for (int i = 1; i <= 4; ++i) SetShown(QStringLiteral("SpinEdit%1").arg(i).toLatin1().constData(), v109);
        for (int i = 23; i <= 30; ++i) SetShown(QStringLiteral("CheckBox%1").arg(i).toLatin1().constData(), v109);
        for (const char *n : {"Label30", "Label31", "Label32", "Edit5"}) SetShown(n, v109);
        radio19200();
    } else if (family == TCmxFamily::Cmx4) {
        Tab_LT_pow->SetCaption(Tekst(txt::cxWeWyPow));
        SetModuleLayout3();
        CmxLastBlock = 63;
        for (TTabSheet *t : {TabSheet1, TabSheet2, TabSheet4}) t->SetTabVisible(true);
        for (TTabSheet *t : {TabSheet3, Tab_LT_pow, TabSheet_GPRS}) t->SetTabVisible(false);
        if (activeHidden()) PageControl1->SetActivePage(TabSheet1);
        if (auto *g = findChild<QWidget *>(QStringLiteral("ST_telPow"))) g->update();
        // The main dividing line of this family: 4.08 still gets the old words, characters and
        // options, 4.09 the new ones.
        const bool old = Below(V, "4.09");
        if (old) {
            CmxClipModeWords = {QStringLiteral("b"), QStringLiteral("m"), QStringLiteral("bm")};
            CmxTextChars = CmxRestrictedTextChars();
            CmxNumberKeys = CmxChars(QStringLiteral("#*0123456789"));
            CmxNotifyTest = 918;
        } else {
            CmxClipModeWords = {QStringLiteral("0"), QStringLiteral("1"), QString()};
            CmxTextChars = CmxCharRange(32, 127);
            CmxNumberKeys = CmxChars(QStringLiteral("#*+0123456789"));
            CmxNotifyTest = 955;
        }
        SetEnabledByName("CheckBox31", !old);
        SetShown("CheckBox9", old);
        SetEnabledByName("CheckBox9", old);
        SetShown("CheckBox33", !old);
        SetEnabledByName("CheckBox6", old);
        if (auto *c = findChild<TCheckBox *>(QStringLiteral("CheckBox11"))) {
            // One check box serves two options: below 4.09 it says that the SIM needs a PIN, from
            // 4.09 on it stands for the full number.
            c->SetCaption(old ? Tekst(txt::cxSimWymagaPin) : Tekst(txt::cxPelenNumer));
            // The separator lies below the PIN option in the old versions and above the
            // full-number option (which belongs to the SMS centre) in the new ones.
            auto *b = findChild<QWidget *>(QStringLiteral("Bevel2"));
            auto *g = c->parentWidget() ? qobject_cast<QGridLayout *>(c->parentWidget()->layout()) : nullptr;
            if (b && g) {
                // Both widgets leave the grid before they are placed again, so rows 1 and 2 can be
                // exchanged in either direction.
                g->removeWidget(c);
                g->removeWidget(b);
                g->addWidget(old ? c : b, 1, 0, 1, 3);
                g->addWidget(old ? b : c, 2, 0, 1, 3);
            }
        }
        SetShown("MaskEdit4", old);
        SetShown("MaskEdit17", !old);
        SetEnabledByName("CheckBox32", !old);
        if (auto *g = findChild<QWidget *>(QStringLiteral("StringGrid4"))) old ? DisableControl(g) : EnableControl(g);
        auto *clip = findChild<TStringGrid *>(QStringLiteral("SG_CLIP"));
        if (Below(V, "4.04")) {
            if (clip) {
                // The second column is emptied as well as locked, so no entry made under a newer
                // version stays visible.
                for (int r = 0; r < clip->RowCount(); ++r) clip->SetCells(1, r, QString());
                clip->setEnabled(false);
            }
            if (auto *rg = findChild<TRadioGroup *>(QStringLiteral("RadioGroup1")))
                if (rg->Items().Count() == 3) rg->Items().Delete(2);
            // Overrides the set chosen above for versions below 4.09: here only digits remain,
            // without # and *.
            CmxNumberKeys = CmxCharRange('0', '9');
        } else if (clip) {
            // Undoes the lock left by an earlier call with a version below 4.04.
            clip->setEnabled(true);
        }
        SetEnabledByName("CheckBox14", AtLeast(V, "4.03"));
        // Above leaves out the named version itself, so this option starts with 4.05, while
        // AtLeast in the line before includes 4.03.
        SetEnabledByName("CB_Plo5", Above(V, "4.04"));
        SetEnabledByName("CB_Plo6", Above(V, "4.06"));
        SetEnabledByName("GB_INmessifTLok", Above(V, "4.04"));
        for (const char *n : {"CB_p0", "CB_p1", "CB_p2", "CB_p3"}) SetEnabledByName(n, Above(V, "4.04"));
    }

    // Every family gets the modem-format list of its GSM engine.
    const std::uint8_t engine = ModuleEngine();
    QStringList formats;
    CmxModemFormats(engine, formats);
    auto *c2 = findChild<TComboBox *>(QStringLiteral("ComboBox2"));
    auto *c1 = findChild<TComboBox *>(QStringLiteral("ComboBox1"));
    for (TComboBox *c : {c2, c1})
        if (c) c->Items().SetList(formats);
    // The ApplyVersion callback compares with this pair and skips a layout that is already in
    // place.
    m_applied = {V, engine};
}

void TFormCMX4::ShowModuleStatus() { m_session.ShowModuleStatus(); }

void TFormCMX4::ShowStatusText(const TCmxStatusText &s)
{
    ST1->SetHint(s.Hint);
    ST1->SetCaption(s.Text);
    const TColor bg = s.State == TCmxLinkShown::LoggedIn    ? clLime
                      : s.State == TCmxLinkShown::LoggingIn ? clYellow
                                                            : clBtnFace;
    ST1->SetColor(bg);
    for (TPanel *p : {Panel2, Panel3, Panel4, Panel5}) p->SetColor(bg);
    // While logged in, the colours of the input and output labels belong to ShowStatus and are
    // left alone. In any other state they take the background, so that no old reading looks
    // current.
    if (bg != clLime) {
        for (TLabel *l : Li) l->SetColor(bg);
        for (TLabel *l : Lo) l->SetColor(bg);
    }
}

// Needs at least four bytes, of which the first is not read here. In the output byte bits 0 to 2
// are the outputs and bits 5 to 7 a number: 0x45 shows 2 in Label6 and the outputs as O, o, O.
void TFormCMX4::ShowStatus(const QByteArray &p)
{
    const std::uint8_t in = std::uint8_t(p[1]), out = std::uint8_t(p[2]), flags = std::uint8_t(p[3]);
    // From version 4.02 on these two texts are left to ShowExtStatus. An empty version also
    // compares as lower and takes this branch.
    if (m_session.ModuleVersion < QLatin1String("4.02")) {
        Label4->SetCaption(flags & 0x08 ? QStringLiteral("??") : QStringLiteral("OK"));
        Label5->SetCaption(flags & 0x04 ? QStringLiteral("??") : QStringLiteral("OK"));
    }
    Image4->SetVisible(!(flags & 0x02));
    Image1->SetVisible(flags & 0x02);
    Label6->SetCaption(QString::number((out >> 5) & 7));
    StaticText7->SetCaption(BitsToText(flags, 8));
    // The low four bits give the input state and the high four override it with "b". For 0x21 the
    // first label is a red I, the second a grey b, and the other two are a green i.
    for (int k = 0; k < 4; ++k) {
        QChar c = (in >> k) & 1 ? QLatin1Char('I') : QLatin1Char('i');
        if ((in >> (k + 4)) & 1) c = QLatin1Char('b');
        Li[std::size_t(k)]->SetCaption(QString(c));
        Li[std::size_t(k)]->SetColor(c == QLatin1Char('i') ? clLime : c == QLatin1Char('I') ? clRed : clGray);
    }
    for (int k = 0; k < 3; ++k) {
        const bool on = (out >> k) & 1;
        Lo[std::size_t(k)]->SetCaption(on ? QStringLiteral("O") : QStringLiteral("o"));
        Lo[std::size_t(k)]->SetColor(on ? clRed : clLime);
    }
    // Until the version is known, the visibility of the outputs stays as it is.
    if (const QString &ModuleVersion = m_session.ModuleVersion; !ModuleVersion.isEmpty()) {
        const bool cmx4 = ModuleVersion.startsWith(QLatin1Char('4'));
        Label7->SetVisible(cmx4);
        for (TLabel *l : Lo) l->SetVisible(cmx4);
    }
}

// Needs at least 29 bytes, since index 28 is read and the dump below covers them all.
void TFormCMX4::ShowExtStatus(const QByteArray &p)
{
    auto at = [&p](int i) { return std::uint8_t(p[i]); };
    Label4->SetCaption(at(28) & 0x08 ? QStringLiteral("??") : QStringLiteral("OK"));
    const int level = at(20) & 15, value = at(20) >> 4;
    // Bit 0x40 of byte 24 comes before everything else. Without it versions from 4.09 on show OK
    // whatever the level, while older ones need a level above 4.
    if (at(24) & 0x40) Label5->SetCaption(QStringLiteral("??"));
    else if (m_session.ModuleVersion >= QLatin1String("4.09")) Label5->SetCaption(QStringLiteral("OK"));
    else Label5->SetCaption(level <= 4 ? QStringLiteral("??") : QStringLiteral("OK"));
    // Byte 20 holds the level in its low half and the value in its high half. 0x5A gives level 10
    // and value 5, so the green bars appear. 0xC9 gives level 9 and value 12, and then bit 0 of
    // byte 27 must be clear. A level of 4 or less always shows the crossed-out bars.
    const bool img2 = level > 4 && ((value >= 1 && value <= 10) || !(at(27) & 1));
    Image2->SetVisible(img2);
    Image5->SetVisible(!img2);
    Label16->SetCaption(HexDump(reinterpret_cast<const std::uint8_t *>(p.constData()), 29) +
                        QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

// ---------------------------------------------------------------------------
// commands: the session's

void TFormCMX4::BBrdClick(QObject *) { m_session.StartRead(); }
void TFormCMX4::BBwrClick(QObject *) { m_session.StartWrite(); }
void TFormCMX4::BitBtn3Click(QObject *) { m_session.Stop(); }
// BuildPages connects no button to this handler. Like the three above, it passes the command to
// m_session and keeps no state of its own.
void TFormCMX4::BitBtn4Click(QObject *) { m_session.Identify(); }
