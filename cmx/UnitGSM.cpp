#include "cmx/UnitGSM.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPixmap>
#include <QTime>
#include <QVBoxLayout>
#include "cmx/CmxCodecs.h"
#include "cmx/CmxLink.h"
#include "comm/LineWatch.h"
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

bool Above(const QString &v, const char *w) { return v > QLatin1String(w); }
bool AtLeast(const QString &v, const char *w) { return v >= QLatin1String(w); }
bool Below(const QString &v, const char *w) { return v < QLatin1String(w); }
bool AtMost(const QString &v, const char *w) { return v <= QLatin1String(w); }
}

TFormCMX4::TFormCMX4(QWidget *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("FormCMX4"));
    setAttribute(Qt::WA_DeleteOnClose);
    FormCMX4 = this;
    resize(900, 600);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    BuildStatusStrip();
    lay->addWidget(Panel1);
    BuildPages();
    ScrollEveryPage(PageControl1);
    lay->addWidget(PageControl1, 1);
    // Help topics: the CMX-4 pages as given, the CMX LT pages our own.
    SetHelpContext(this, 2001);
    SetHelpContext(TabSheet1, 2001);
    SetHelpContext(TabSheet2, 2002);
    SetHelpContext(TabSheet3, 2010);
    SetHelpContext(Tab_LT_pow, 2011);
    SetHelpContext(TabSheet_GPRS, 2012);

    Timer1 = new TTimer(this, TickMs);
    Timer1->SetPrecise(true);
    Timer1->OnTimer = [this](TObject *s) { Timer1Timer(s); };
    m_endPause.setSingleShot(true);
    m_endPause.setTimerType(Qt::PreciseTimer);
    m_quietWait.setSingleShot(true);
    m_quietWait.setTimerType(Qt::PreciseTimer);
    connect(&m_quietWait, &QTimer::timeout, this, [this] { QuietWaitTimer(); });
    m_clock.start();
    connect(&m_endPause, &QTimer::timeout, this, [this] { EndTransfer(); });

    OnActivate = [this](TObject *s) { FormActivate(s); };
    // The global goes with the close, so that the next command opens a new editor at once.
    OnClose = [this](TObject *, TCloseAction &a) {
        a = caFree;
        ForgetWindow();
    };
    OnShow = [this](TObject *) { PageControl1Change(); };
    PageControl1->OnChange = [this](TObject *) { PageControl1Change(); };
    FormCreate();
    CmxLinkExchange().GiveUp();

    if (SerialPort) {
        TLinkRouteHandler h;
        h.Active = [this] { return FormShowing(this) && IsCmx(DeviceType); };
        h.Run = [this](const QByteArray &) { ReceiveFrames(); };
        SerialPort->SetRoute(TLinkRoute::ModuleWindow, h);
        connect(SerialPort, &TSerialPort::Written, this, [this](const QByteArray &b) { FrameWritten(b); });
    }
}

TFormCMX4::~TFormCMX4()
{
    m_endPause.stop();
    m_quietWait.stop();
    // What a closed editor asked is answered to none.
    if (FormCMX4 == this || !FormCMX4) CmxLinkExchange().GiveUp();
    ForgetWindow();
}

// The route is dropped only by the editor that holds it, never by a closed one deleted later.
void TFormCMX4::ForgetWindow()
{
    if (FormCMX4 != this) return;
    FormCMX4 = nullptr;
    if (SerialPort) SerialPort->ClearRoute(TLinkRoute::ModuleWindow);
    // A transfer ends with its window: the main window's commands are free again.
    if (ReadBlock >= 0 || WriteBlock >= 0) {
        ReadBlock = WriteBlock = -1;
        EndWriteState();
        CommState = stop_;
    }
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
        Li[k]->setObjectName(QStringLiteral("Li%1").arg(k + 1));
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
    TabSheet1 = page("TabSheet1");
    TabSheet2 = page("TabSheet2");
    TabSheet4 = page("TabSheet4");
    TabSheet3 = page("TabSheet3");
    Tab_LT_pow = page("Tab_LT_pow");
    TabSheet_GPRS = page("TabSheet_GPRS");
    TabSheet3->SetCaption(QStringLiteral("CMX LT-1"));
    TabSheet_GPRS->SetCaption(QStringLiteral("GPRS"));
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
    CheckBox22 = new TCheckBox(this, QStringLiteral("norw."));
    CheckBox22->setObjectName(QStringLiteral("CheckBox22"));
    CheckBox22->hide();
    Edit4 = new TEdit(TabSheet3);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Button1 = new TButton(TabSheet3, QStringLiteral("SetVer"));
    Button1->setObjectName(QStringLiteral("Button1"));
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
    CmxTextChars = CmxRestrictedTextChars();
    CmxNumberKeys = CmxCharRange('0', '9');
    TabSheet3->SetTabVisible(false);
    ReadBlock = -1;
    WriteBlock = -1;
    SilentTicks = 0;
    SetCaption(QString());
    LoggedIn = false;
    m_statusAsked = false;
    DeviceType = 244;
    ModuleVersion.clear();
    ModuleIdentification.clear();

    TabSheet1->SetCaption(QStringLiteral("CMX-4"));
    TabSheet2->SetCaption(Tekst(txt::cxPowiadamianie));
    TabSheet4->SetCaption(Tekst(txt::cxSterWeWy));
    Tab_LT_pow->SetCaption(Tekst(txt::cxWejscia) + QLatin1Char('/') + Tekst(txt::cxPowiadamianie));
    Label8->SetCaption(Tekst(txt::cxWejsciaDw).toUpper() + QLatin1Char(' '));
    Label7->SetCaption(QLatin1Char(' ') + Tekst(txt::cxWyjsciaDw) + QLatin1Char(' '));
    PageControl1->SetActivePage(TabSheet1);
    for (TTabSheet *t : {Tab_LT_pow, TabSheet_GPRS}) t->SetTabVisible(false);
    // Data of a loaded file are shown under their own version from the first show on.
    if (!DataVersion.isEmpty()) ApplyModuleVersion(DataVersion);
    ShowModuleStatus();
}

void TFormCMX4::FormActivate(TObject *)
{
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
    if (key.unicode() >= 32 && !CmxHas(CmxTextChars, key)) key = TKeyChar(0);
}

void TFormCMX4::NumberKeyFilter(TObject *, TKeyChar &key)
{
    if (key.unicode() >= 32 && !CmxHas(CmxNumberKeys, key)) key = TKeyChar(0);
}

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
        if (grid->MouseToCell(GridMouseX, GridMouseY, col, row) && col >= grid->FixedCols() && row >= grid->FixedRows())
            spaceKey(col, row);
    };
}

bool TFormCMX4::DataMatchesModule() const
{
    // A module forgotten after it was identified leaves its family's layout applied:
    // data of another family are not shown through it.
    // An unsupported module is never applied: it counts as none.
    if (ModuleVersion.isEmpty() || !CmxVersionSupported(ModuleVersion))
        return DataVersion.isEmpty() || CmxFamilyOf(DataVersion) == CmxCurrentFamily;
    return ModuleVersion == DataVersion;
}

void TFormCMX4::PageControl1Change(QObject *)
{
    // Data of another version than the connected module's are neither shown nor written.
    const bool match = DataMatchesModule();
    for (int i = 0; i < PageControl1->PageCount(); ++i) PageControl1->Pages(i)->setEnabled(match);
    if (!match) return;
    FillPage(PageControl1->ActivePage());
}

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

void TFormCMX4::ApplyModuleVersion(const QString &V)
{
    const TCmxFamily family = CmxFamilyOf(V);
    CmxCurrentFamily = family;
    auto radio19200 = [this] {
        if (auto *rg = findChild<TRadioGroup *>(QStringLiteral("RadioGroup1")))
            if (rg->Items().Count() < 3) rg->Items().Add(QStringLiteral("19200bps"));
    };
    auto trto = [this](bool allowed) {
        const bool shown = allowed && (EditionCode() == QLatin1String("NO") || CheckBox22->Checked());
        SetShown("CB_trto", shown);
        return shown;
    };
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
        CmxNumberKeys = CmxChars(AtLeast(V, "1.06") ? QStringLiteral("#*+0123456789") : QStringLiteral("#*0123456789"));
        SetShown("Panel6", AtLeast(V, "1.01"));
        SetShown("Panel7", AtLeast(V, "1.06"));
        SetShown("CheckBox16", AtMost(V, "1.01"));
        SetShown("MaskEdit11", AtMost(V, "1.06"));
        SetShown("GroupBox12", AtLeast(V, "1.08"));
        const bool cb = trto(AtLeast(V, "1.08"));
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
            c->SetCaption(old ? Tekst(txt::cxSimWymagaPin) : Tekst(txt::cxPelenNumer));
            // The separator lies below the PIN option in the old versions and above the
            // full-number option (which belongs to the SMS centre) in the new ones.
            auto *b = findChild<QWidget *>(QStringLiteral("Bevel2"));
            auto *g = c->parentWidget() ? qobject_cast<QGridLayout *>(c->parentWidget()->layout()) : nullptr;
            if (b && g) {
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
                for (int r = 0; r < clip->RowCount(); ++r) clip->SetCells(1, r, QString());
                clip->setEnabled(false);
            }
            if (auto *rg = findChild<TRadioGroup *>(QStringLiteral("RadioGroup1")))
                if (rg->Items().Count() == 3) rg->Items().Delete(2);
            CmxNumberKeys = CmxCharRange('0', '9');
        } else if (clip) {
            clip->setEnabled(true);
        }
        SetEnabledByName("CheckBox14", AtLeast(V, "4.03"));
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
    m_applied = {V, engine};
}

std::uint8_t TFormCMX4::ModuleEngine() const
{
    return ModuleIdentification.size() >= 49 ? std::uint8_t(ModuleIdentification.at(48).unicode()) : std::uint8_t(12);
}

void TFormCMX4::ShowModuleStatus()
{
    ST1->SetHint(QString());
    TColor bg = clBtnFace;
    if (ModuleVersion.isEmpty()) {
        ST1->SetCaption(Tekst(txt::cxModul) + Tekst(txt::cxGsm) + Tekst(txt::cxBrakPolaczenia) + QLatin1Char(' '));
    } else if (!LoggedIn) {
        bg = clYellow;
        ST1->SetCaption(CmxModuleCaption(ModuleVersion) + QStringLiteral(" - ") +
                        (CmxVersionSupported(ModuleVersion) ? Tekst(txt::cxSprawdzamHaslo) : Tekst(txt::cxNieObsluguje)) +
                        QLatin1Char(' '));
    } else {
        bg = clLime;
        if (ModuleIdentification.size() > 48) {
            ST1->SetCaption(CmxModuleCaption(ModuleVersion) + QLatin1Char(' ') + ModuleIdentification.mid(4, 11).trimmed() +
                            QStringLiteral(" (") + CmxEngineName(std::uint8_t(ModuleIdentification.at(48).unicode())) +
                            QStringLiteral(") - ") + Tekst(txt::cxPolaczony) + QLatin1Char(' '));
            ST1->SetHint(ModuleIdentification.mid(16, 32).trimmed());
        } else {
            ST1->SetCaption(CmxModuleCaption(ModuleVersion) + QStringLiteral(" - ") + Tekst(txt::cxPolaczony) +
                            QLatin1Char(' '));
        }
    }
    ST1->SetColor(bg);
    for (TPanel *p : {Panel2, Panel3, Panel4, Panel5}) p->SetColor(bg);
    if (bg != clLime) {
        for (TLabel *l : Li) l->SetColor(bg);
        for (TLabel *l : Lo) l->SetColor(bg);
    }
}

// ---------------------------------------------------------------------------
// link

QList<bool> TFormCMX4::BlockSecrets(int block, int first) const
{
    QList<bool> m(first + CmxBlockSize, false);
    if (block < 0) return m;
    for (int i = 0; i < CmxBlockSize; ++i) m[first + i] = CmxSecretByte(block * CmxBlockSize + i);
    return m;
}

void TFormCMX4::CmxStartPolling()
{
    Timer1->SetEnabled(false);
    Timer1->SetInterval(TickMs);
    Timer1->SetEnabled(true);
}

void TFormCMX4::AskBlockAgainUncounted()
{
    const int sends = m_sends;
    CmxSendReadBlock(ReadBlock);
    m_sends = sends;
}

void TFormCMX4::SendOrderMark()
{
    // The module answers in order: once the status asked now is answered, every answer of
    // the requests before it has come (or never will), and the block asked after it is
    // answered by the next block answer.
    CmxStopPolling();
    m_orderMark = true;
    const QByteArray p(1, char(CmxStatus));
    CmxBuildFrame(p);
    SendBlockFrame(CmxExchange(p));
    CmxStartPolling();
}

void TFormCMX4::CmxSendReadBlock(int block)
{
    CmxStopPolling();
    const int a = block * CmxBlockSize;
    QByteArray p;
    p += char(CmxReadBlockCmd);
    p += char((a >> 8) & 0xFF);
    p += char(a & 0xFF);
    CmxBuildFrame(p);
    m_orderMark = false;
    if (block == m_sentBlock) {
        ++m_sends;
    } else {
        m_sentBlock = block;
        m_sends = 1;
    }
    TExchange x = CmxExchange(p);
    // The answer names no block: one that carries the bytes of a block read before in this
    // pass may be that block's doubled or late answer. It is taken only from the request
    // asked after the order mark's answer: every earlier answer has come by then.
    x.Confirms = [self = QPointer<TFormCMX4>(this), block](int, const QByteArray &frame) {
        if (!self) return true;
        const QByteArray bytes = CmxParseFrame(frame.left(frame.size() - 2)).Payload.mid(1);
        if (!self->RecentBlock(bytes)) return true;
        if (self->m_suspectBlock == block && self->m_suspectAsked) return true;
        LogLine(QStringLiteral("Rx RD: the bytes of a block read before, asked again after the status"));
        self->m_suspectBlock = block;
        self->m_suspectAsked = false;
        self->m_reask = true;
        return false;
    };
    SendBlockFrame(x);
    LogLine(QStringLiteral("Rd : ") + IntToHexEven(std::uint32_t(a)) + QLatin1Char('?'));
    CmxStartPolling();
}

void TFormCMX4::CmxSendWriteBlock(int block)
{
    CmxStopPolling();
    const int a = block * CmxBlockSize;
    QByteArray p;
    p += char(CmxWriteBlockCmd);
    p += char((a >> 8) & 0xFF);
    p += char(a & 0xFF);
    for (int i = 0; i < CmxBlockSize; ++i) p += char(PanelImage[WriteBlock * CmxBlockSize + i]);
    const QList<bool> secret = BlockSecrets(WriteBlock, 3);
    CmxBuildFrame(p, secret);
    if (block == m_sentBlock) ++m_sends;
    else {
        m_sentBlock = block;
        m_sends = 1;
    }
    // Sent again after a time-out: the same bytes to the same place, safe to repeat.
    SendBlockFrame(CmxExchange(p, secret));
    CmxStartPolling();
}

void TFormCMX4::SendBlockFrame(const TExchange &x)
{
    m_unwritten = x.Request;
    CmxLinkExchange().Send(x);
}

bool TFormCMX4::RecentBlock(const QByteArray &bytes)
{
    // Every block of the pass: a late answer may come long after its block.
    return std::any_of(m_recent.begin(), m_recent.end(), [&bytes](const auto &r) { return r.first == bytes; });
}

void TFormCMX4::LetLineQuiet()
{
    // The other answers to a block asked more than once name no block either: the next
    // block is asked once no frame has begun for the quiet time.
    CmxStopPolling();
    m_twinWait = true;
    m_lastFrameMs = m_quietSinceMs = m_clock.elapsed();
    m_quietWait.start(QuietBeforeNextMs);
}

void TFormCMX4::QuietWaitTimer()
{
    if (!m_twinWait || (ReadBlock < 0 && WriteBlock < 0)) return;
    ReceiveFrames();
    const qint64 left = m_lastFrameMs + QuietBeforeNextMs - m_clock.elapsed();
    if (left > 0 && m_clock.elapsed() - m_quietSinceMs >= qint64(QuietWaitsAtMost) * QuietBeforeNextMs) {
        // A line that never goes quiet answers no block.
        LogLine(QStringLiteral("Rx: the line never quiet before the next block"));
        m_twinWait = false;
        AbandonTransfer();
        CmxStartPolling();
        return;
    }
    if (left > 0) {
        m_quietWait.start(int(left));
        return;
    }
    m_twinWait = false;
    BlockDone(ReadBlock >= 0);
}

void TFormCMX4::FrameWritten(const QByteArray &bytes)
{
    // Answers are looked for from the last request's last byte on.
    if (const int at = int(bytes.lastIndexOf('$')); at >= 0 && bytes.size() >= at + 3 && SerialPort) {
        const int hi = HexDigit(char16_t(std::uint8_t(bytes[at + 1]))), lo = HexDigit(char16_t(std::uint8_t(bytes[at + 2])));
        m_lastRequest = hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
        m_answerMark = SerialPort->Received();
        m_answerAwaited = false;
    }
    // The answer's time runs from our request's last byte on the line: the interval
    // restarts once the port has written it, plus the line time of its characters. This
    // holds for every request (identify, log-in and status asked again at the next tick too).
    QByteArray request;
    if (!m_unwritten.isEmpty() && bytes.endsWith(m_unwritten)) {
        request = m_unwritten;
        m_unwritten.clear();
        if (ReadBlock < 0 && WriteBlock < 0) return;
    } else if (const int at = int(bytes.lastIndexOf('$')); at >= 0 && bytes.endsWith("\r\n")) {
        request = bytes.mid(at);
        // A poll from the tick (or a command); the end pause keeps its own time.
        if (ReadBlock >= 0 || WriteBlock >= 0 || m_endPause.isActive() || !Timer1->Enabled()) return;
    } else {
        return;
    }
    const int lineMs = int((qint64(request.size()) * 10 * 1000 + BaudRates[ModuleBaudIndex % 13] - 1) /
                           BaudRates[ModuleBaudIndex % 13]);
    Timer1->SetEnabled(false);
    Timer1->SetInterval(TickMs + lineMs);
    Timer1->SetEnabled(true);
}

void TFormCMX4::ResetBlockState()
{
    m_sentBlock = -1;
    m_sends = 0;
    m_twinWait = false;
    m_quietWait.stop();
    m_recent.clear();
    m_suspectBlock = -1;
    m_suspectAsked = false;
    m_orderMark = false;
    m_reask = false;
    m_expiries = 0;
    m_unwritten.clear();
    CmxLinkExchange().GiveUp();
}

int TFormCMX4::AnswerRestMs()
{
    // Only a "$" since the request's last byte, and what follows while it can still be an
    // answer to that request, count; awaited once, for the rest's line time.
    if (!SerialPort || m_answerAwaited || m_lastRequest < 0) return -1;
    const int rest = CmxAnswerRest(SerialPort->ArrivedSince(m_answerMark), std::uint8_t(m_lastRequest));
    return rest < 0 ? -1 : BegunAnswerWaitMs(SerialPort->Comm(), rest);
}

namespace {
bool WholeFrameIn(const QByteArray &in)
{
    for (int at = int(in.indexOf('$')); at >= 0; at = int(in.indexOf('$', at + 1))) {
        const int end = int(in.indexOf("\r\n", at));
        if (end < 0) return false;
        if (CmxParseFrame(in.mid(at, end - at)).Ok) return true;
    }
    return false;
}
}

void TFormCMX4::ReceiveFrames()
{
    // During the pause that ends a transfer the bytes wait in the ring.
    if (!SerialPort || m_endPause.isActive() || m_inReceive) return;
    m_inReceive = true;
    struct TClear {
        bool &f;
        ~TClear() { f = false; }
    } clear{m_inReceive};
    TSerialPort &port = *SerialPort;
    TExchangeLink &link = CmxLinkExchange();
    if (m_twinWait) {
        // The line is let quiet: what comes answers none of the next block's requests.
        if (Unread(port).contains('$')) {
            LogLine(QStringLiteral("Rx: late answer dropped, the line let quiet before the next block"));
            m_lastFrameMs = m_clock.elapsed();
        }
        link.Take();
        port.DropAll();
        return;
    }
    // A whole frame after the request, whoever's answer it is, shows the module at this speed.
    if (WholeFrameIn(Unread(port))) SilentTicks = 0;
    m_reask = false;
    const TAnswerScan r = link.Take([self = QPointer<TFormCMX4>(this)] {
        if (self) self->ReceiveFrames();
    });
    if (r.Kind != TAnswerScan::Taken) {
        // A block's answer with the bytes of one read before was dropped: the order mark,
        // then the block asked again.
        if (m_reask && ReadBlock >= 0 && link.Awaiting()) {
            link.GiveUp();
            SendOrderMark();
        }
        return;
    }
    QByteArray frame = r.Frame;
    frame.chop(2);
    const TCmxRxFrame f = CmxParseFrame(frame);
    if (!f.Ok || f.Payload.isEmpty()) return;
    if (m_orderMark) {
        // Every answer before the mark's has come: the block is asked again, and its next
        // answer is its own.
        LogLine(QStringLiteral("Rx OK: status, the block asked again"));
        m_expiries = 0;
        m_suspectAsked = true;
        AskBlockAgainUncounted();
        return;
    }
    QList<bool> secret;
    if (std::uint8_t(f.Payload[0]) == 0x83 && ReadBlock >= 0) {
        secret = BlockSecrets(ReadBlock, 1);
    }
    QList<bool> frameSecret(frame.size() + 2, false);
    bool any = false;
    for (int i = 0; i < f.Payload.size(); ++i)
        if (secret.value(i)) {
            frameSecret[1 + 2 * i] = frameSecret[2 + 2 * i] = true;
            any = true;
        }
    if (any) frameSecret[frame.size() - 2] = frameSecret[frame.size() - 1] = true;
    LogLine(QStringLiteral("Rx OK: ") + CmxMaskedDump(frame + "\r\n", frameSecret));
    LogLine(QStringLiteral("Rx OK: ") + CmxMaskedDump(f.Payload, secret));
    HandleReply(f.Payload, int(f.Payload.size()));
}

void TFormCMX4::HandleReply(const QByteArray &payload, int count)
{
    SilentTicks = 0;
    if (count < 1 || payload.size() < count) return;
    auto at = [&payload](int i) { return std::uint8_t(payload[i]); };
    switch (at(0)) {
    case 0x80: {
        if (count < 5) return;  // too short: a sign of life only
        const QString was = ModuleVersion;
        ModuleVersion = QString::fromLatin1(payload.mid(1, 4));
        if (was != ModuleVersion) m_statusAsked = false;
        if (count == 50) ModuleIdentification = QString::fromLatin1(payload.mid(1, 49));
        // An unsupported version is shown once and never applied. The layout applied already
        // (every answer while the log-in is refused) changes nothing the page shows: the page
        // is not filled again under the user's keys.
        const bool applies =
            CmxVersionSupported(ModuleVersion) && m_applied != std::pair(ModuleVersion, ModuleEngine());
        if (applies) ApplyModuleVersion(ModuleVersion);
        // The log-in count starts at an identification; the twin answer of an identification
        // asked twice (the first answer came late) finds the same module and leaves it running.
        if (Timer1->Tag < 5 && was != ModuleVersion) Timer1->Tag = 5;
        ShowModuleStatus();
        const TTabSheet *shown = PageControl1->ActivePage();
        if (applies || !shown || shown->isEnabled() != DataMatchesModule()) PageControl1Change();
        break;
    }
    case 0x81:
    case 0xFF:
        // Log-in requests go only to an identified module: with none known this is the late
        // answer for the module forgotten at a speed change, which is identified and asked again.
        if (ModuleVersion.isEmpty()) {
            LogLine(QStringLiteral("Rx: log-in answer with no module identified, ignored"));
            return;
        }
        Timer1->Tag = 10;
        if (!LoggedIn) {
            LoggedIn = true;
            ShowModuleStatus();
            AutomaticRead();
        }
        break;
    case 0x82:
        LoggedIn = false;
        break;
    case 0x83:
        LogLine(QStringLiteral("Rx RD: ") + IntToHexEven(std::uint32_t(std::abs(ReadBlock))));
        if (ReadBlock < 0 || count < 1 + CmxBlockSize || m_endPause.isActive()) return;
        {
            const QByteArray bytes = payload.mid(1, CmxBlockSize);
            m_expiries = 0;
            if (m_verifying) {
                // A written block read back: the reference is what the module holds; a block
                // that differs (its acknowledgement was another's) is written again.
                m_differ.removeAll(ReadBlock);
                bool same = true;
                for (int i = 0; i < CmxBlockSize; ++i) {
                    PanelImageRef[ReadBlock * CmxBlockSize + i] = at(1 + i);
                    same = same && PanelImage[ReadBlock * CmxBlockSize + i] == at(1 + i);
                }
                if (!same) {
                    LogLine(QStringLiteral("Wr : ") + IntToHexEven(std::uint32_t(ReadBlock * CmxBlockSize)) +
                            QStringLiteral(" read back other than written"));
                    m_differ << ReadBlock;
                }
            } else {
                for (int i = 0; i < CmxBlockSize; ++i) {
                    PanelImage[ReadBlock * CmxBlockSize + i] = at(1 + i);
                    PanelImageRef[ReadBlock * CmxBlockSize + i] = at(1 + i);
                }
            }
            m_recent.append({bytes, m_clock.elapsed()});
            // Asked for more than once: its other answers come before the next block is asked.
            if (m_sends > 1) LetLineQuiet();
            else BlockDone(true);
        }
        break;
    case 0x84:
        if (WriteBlock < 0 || m_verifying || m_endPause.isActive() || m_twinWait) return;
        m_expiries = 0;
        for (int i = 0; i < CmxBlockSize; ++i)
            PanelImageRef[WriteBlock * CmxBlockSize + i] = PanelImage[WriteBlock * CmxBlockSize + i];
        // The acknowledgements name no block: after a block sent more than once the line is
        // let quiet, so that none of them is counted for the next.
        if (m_sends > 1) LetLineQuiet();
        else BlockDone(false);
        break;
    case 0x85:
        if (count < 4) return;
        if (!StatusAnswersThisModule()) {
            LogLine(QStringLiteral("Rx: status not asked of this module, ignored"));
            return;
        }
        LoggedIn = true;
        ShowStatus(payload);
        Timer1->Tag = 10;
        break;
    case 0x8D:
        if (count < 29) return;
        if (!StatusAnswersThisModule()) {
            LogLine(QStringLiteral("Rx: status not asked of this module, ignored"));
            return;
        }
        LoggedIn = true;
        ShowExtStatus(payload);
        Timer1->Tag = 10;
        break;
    default:
        break;
    }
}

void TFormCMX4::BlockDone(bool reading)
{
    CmxStopPolling();
    m_twinWait = false;
    m_quietWait.stop();
    static TProgressGauge noGauge;
    TProgressGauge &g = SerialPort ? SerialPort->G1 : noGauge;
    if (WriteBlock >= 0) {
        // A write: the blocks of its pass, then each of them read back.
        if (++m_writeAt < m_writeList.size()) {
            const int next = m_writeList[m_writeAt];
            if (m_verifying) {
                ReadBlock = next;
                CmxSendReadBlock(next);
            } else {
                CommState = zapis_;
                g.Position = WriteBlock * 7;
                g.Tag = g.Position;
                WriteBlock = next;
                CmxSendWriteBlock(next);
            }
            return;
        }
        if (!m_verifying) StartVerify();
        else VerifyDone();
        return;
    }
    int &block = ReadBlock;
    if (block < CmxLastBlock) {
        CommState = reading ? odczyt_ : zapis_;
        g.Position = block * (reading ? 37 : 7);
        g.Tag = g.Position;
        ++block;
        if (reading) CmxSendReadBlock(block);
        else CmxSendWriteBlock(block);
        return;
    }
    DataVersion = ModuleVersion;
    g.Position = g.Max;
    g.Tag = g.Max;
    if (SerialPort) SerialPort->UpdateStatus();
    m_endPause.start(EndPauseMs);
}

void TFormCMX4::StartVerify()
{
    // The acknowledgements name no block: one may be another block's doubled answer while
    // this block's frame never reached the module. The write is done only once every block
    // reads back as written (the answers carry the bytes).
    LogLine(QStringLiteral("Wr : blocks read back"));
    // The blocks read back before in this write stay recent: a late answer of one of them is
    // never taken for another.
    const auto recent = m_recent;
    ResetBlockState();
    m_recent = recent;
    m_verifying = true;
    m_differ.clear();
    m_writeAt = 0;
    ReadBlock = m_writeList.value(0);
    CmxSendReadBlock(ReadBlock);
}

void TFormCMX4::VerifyDone()
{
    if (m_differ.isEmpty()) {
        ReadBlock = -1;
        m_verifying = false;
        static TProgressGauge noGauge;
        TProgressGauge &g = SerialPort ? SerialPort->G1 : noGauge;
        DataVersion = ModuleVersion;
        g.Position = g.Max;
        g.Tag = g.Max;
        if (SerialPort) SerialPort->UpdateStatus();
        m_endPause.start(EndPauseMs);
        return;
    }
    if (m_writePasses >= WritePassesAtMost) {
        LogLine(QStringLiteral("Wr : blocks still other than written, write abandoned"));
        AbandonTransfer();
        return;
    }
    // The blocks that differ written again (the same bytes to the same place), then read back.
    ++m_writePasses;
    m_writeList = m_differ;
    m_differ.clear();
    m_writeAt = 0;
    m_verifying = false;
    ReadBlock = -1;
    const auto recent = m_recent;
    ResetBlockState();
    m_recent = recent;
    WriteBlock = m_writeList.first();
    CmxSendWriteBlock(WriteBlock);
}

void TFormCMX4::EndTransfer()
{
    const bool reading = ReadBlock >= 0 && WriteBlock < 0;
    CommState = stop_;
    ReadBlock = -1;
    WriteBlock = -1;
    EndWriteState();
    if (reading) {
        DataReadDone = true;
        // Data just read are no unsaved work: the module holds them.
        NoteDataUnchanged();
    }
    ResetBlockState();
    CmxStartPolling();
    PageControl1Change();
    // Bytes that came during the pause.
    if (SerialPort && SerialPort->Available() > 0) ReceiveFrames();
}

void TFormCMX4::AutomaticRead()
{
    if (!CurrentUserHas(urReadData) || ReadBlock >= 0 || WriteBlock >= 0 || m_endPause.isActive()) return;
    // Data changed since they were read, opened or saved are offered for saving before the
    // read replaces them; data as read from a module are no unsaved work.
    if (CurrentDataChangedSinceNote()) {
        CmxStopPolling();
        const TSaveAnswer a = AskSaveChanges(DataFileName);
        CmxStartPolling();
        if (a == TSaveAnswer::Cancel) return;
    }
    BBrdClick();
}

void TFormCMX4::ShowStatus(const QByteArray &p)
{
    const std::uint8_t in = std::uint8_t(p[1]), out = std::uint8_t(p[2]), flags = std::uint8_t(p[3]);
    if (ModuleVersion < QLatin1String("4.02")) {
        Label4->SetCaption(flags & 0x08 ? QStringLiteral("??") : QStringLiteral("OK"));
        Label5->SetCaption(flags & 0x04 ? QStringLiteral("??") : QStringLiteral("OK"));
    }
    Image4->SetVisible(!(flags & 0x02));
    Image1->SetVisible(flags & 0x02);
    Label6->SetCaption(QString::number((out >> 5) & 7));
    StaticText7->SetCaption(BitsToText(flags, 8));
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
    if (!ModuleVersion.isEmpty()) {
        const bool cmx4 = ModuleVersion.startsWith(QLatin1Char('4'));
        Label7->SetVisible(cmx4);
        for (TLabel *l : Lo) l->SetVisible(cmx4);
    }
}

void TFormCMX4::ShowExtStatus(const QByteArray &p)
{
    auto at = [&p](int i) { return std::uint8_t(p[i]); };
    Label4->SetCaption(at(28) & 0x08 ? QStringLiteral("??") : QStringLiteral("OK"));
    const int level = at(20) & 15, value = at(20) >> 4;
    if (at(24) & 0x40) Label5->SetCaption(QStringLiteral("??"));
    else if (ModuleVersion >= QLatin1String("4.09")) Label5->SetCaption(QStringLiteral("OK"));
    else Label5->SetCaption(level <= 4 ? QStringLiteral("??") : QStringLiteral("OK"));
    const bool img2 = level > 4 && ((value >= 1 && value <= 10) || !(at(27) & 1));
    Image2->SetVisible(img2);
    Image5->SetVisible(!img2);
    Label16->SetCaption(HexDump(reinterpret_cast<const std::uint8_t *>(p.constData()), 29) +
                        QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

// ---------------------------------------------------------------------------
// session

void TFormCMX4::Timer1Timer(TObject *)
{
    // The session runs only while the editor shows for the module.
    if (!FormShowing(this) || !IsCmx(DeviceType)) return;
    int pos = 0;
    if (UpDown[0]) pos = UpDown[0]->Position();
    Label3->SetCaption(QString::number(CmxSensitivityCode(PanelImage, 1)) + QStringLiteral(", pos:") + QString::number(pos));
    if (Timer1->Interval() != TickMs) Timer1->SetInterval(TickMs);
    // An answer that has begun to arrive is awaited for its rest, once, not asked for again.
    if (const int restMs = AnswerRestMs(); restMs >= 0) {
        m_answerAwaited = true;
        LogLine(QStringLiteral("Answer arriving"));
        Timer1->SetEnabled(false);
        Timer1->SetInterval(restMs);
        Timer1->SetEnabled(true);
        return;
    }

    // A request not yet written has had no time: its write starts the tick again.
    if (CmxLinkExchange().Awaiting() && SerialPort && SerialPort->RequestWaiting()) return;
    // The request's time is out: a late answer to it belongs to no request.
    bool expired = false;
    if (CmxLinkExchange().Awaiting()) {
        CmxLinkExchange().GiveUp();
        if (m_twinWait) return;
        expired = true;
    }
    // The line is let quiet before the next block: its own timer goes on.
    if (m_twinWait && (ReadBlock >= 0 || WriteBlock >= 0)) return;

    TPortRecord *rs = SessionHost().PortRS ? SessionHost().PortRS() : nullptr;
    if (rs && rs->Open) {
        if (SilentTicks > 2) {
            if (ModuleBaudIndex == 4) ModuleBaudIndex = 5;
            else if (ModuleBaudIndex == 5) ModuleBaudIndex = 6;
            else if (ModuleBaudIndex == 6) ModuleBaudIndex = 4;
            SessionHost().OpenPort(*rs, false);
            // What came in at the old speed answers nothing of the search at the new one.
            if (SerialPort) {
                SerialPort->Comm().PurgeRx();
                SerialPort->DropAll();
            }
            SilentTicks = 0;
        }
        ++SilentTicks;
    }

    // A transfer whose module is gone (forgotten at a speed change) ends here: what another
    // module would answer never joins it.
    if ((ReadBlock >= 0 || WriteBlock >= 0) && !m_endPause.isActive() && ModuleVersion != m_transferModule)
        AbandonTransfer();
    // Answers that are dropped (another block's, a status, a twin) show the module at this
    // speed but move no transfer on: so many time-outs in a row without a block end it.
    if (expired && (ReadBlock >= 0 || WriteBlock >= 0) && !m_endPause.isActive() && ++m_expiries >= ExpiriesAtMost) {
        LogLine(QStringLiteral("Time out: no block answer"));
        AbandonTransfer();
    }

    if (m_identifyAsked && ReadBlock < 0 && WriteBlock < 0) {
        // The identify button's request, once the request it waited for is done.
        m_identifyAsked = false;
        if (ModuleVersion.isEmpty()) m_statusAsked = false;
        CmxSendIdentify();
    } else if (ModuleVersion.isEmpty()) {
        m_statusAsked = false;
        CmxSendIdentify();
    } else if (!CmxVersionSupported(ModuleVersion)) {
        ModuleVersion.clear();
        ModuleIdentification.clear();
        return;
    } else if (!LoggedIn && Timer1->Tag == 0) {
        // Five log-in requests from the identification: then the module is identified again.
        ModuleVersion.clear();
        ModuleIdentification.clear();
        if (ReadBlock >= 0 || WriteBlock >= 0) AbandonTransfer();
        CmxSendIdentify();
    } else if (!LoggedIn) {
        if (Timer1->Tag >= 1 && Timer1->Tag <= 5) --Timer1->Tag;
        CmxSendLogin();
    } else if (ReadBlock >= 0 && m_orderMark) {
        SendOrderMark();
    } else if (ReadBlock >= 0) {
        CmxSendReadBlock(ReadBlock);
    } else if (WriteBlock >= 0) {
        CmxSendWriteBlock(WriteBlock);
    } else {
        CmxSendStatus();
        m_statusAsked = true;
        if (Timer1->Tag > 5) --Timer1->Tag;
        else LoggedIn = false;
    }
    ShowModuleStatus();
    // A module forgotten (or found) changes whether the data may be shown.
    if (TTabSheet *a = PageControl1->ActivePage(); a && a->isEnabled() != DataMatchesModule()) PageControl1Change();
    LogLine(QStringLiteral("Time out"));
}

void TFormCMX4::BBrdClick(QObject *)
{
    // Refused while any transfer runs.
    if (!LoggedIn || ReadBlock != -1 || WriteBlock != -1 || m_endPause.isActive()) return;
    CommState = odczyt_;
    if (SerialPort) {
        SerialPort->G1.Position = 0;
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = (CmxLastBlock + 1) * 37;
    }
    ReadBlock = 0;
    ResetBlockState();
    EndWriteState();
    m_identifyAsked = false;
    m_imageBefore = PanelImage;
    m_refBefore = PanelImageRef;
    m_transferModule = ModuleVersion;
    CmxSendReadBlock(0);
}

void TFormCMX4::BBwrClick(QObject *)
{
    if (!LoggedIn || WriteBlock != -1 || ReadBlock != -1 || m_endPause.isActive()) return;
    if (!DataMatchesModule()) {
        PlayWaveOrBeep(QStringLiteral("Ding"));
        T10Dlg::Message(Tekst(txt::cxWersjaDanychRozni) + QLatin1Char('\r') + QStringLiteral("(CMX") + DataVersion +
                            QStringLiteral(" - CMX") + ModuleVersion + QStringLiteral(")") + QLatin1Char('\r') +
                            Tekst(txt::cxZapisNiemozliwy),
                        T10Dlg::Error, false);
        return;
    }
    CommState = zapis_;
    if (SerialPort) {
        SerialPort->G1.Position = 0;
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = (CmxLastBlock + 1) * 7;
    }
    WriteBlock = 0;
    ResetBlockState();
    EndWriteState();
    m_identifyAsked = false;
    // Blocks 0 to the last, each read back once written.
    for (int b = 0; b <= CmxLastBlock; ++b) m_writeList << b;
    m_writePasses = 1;
    m_transferModule = ModuleVersion;
    CmxSendWriteBlock(0);
}

void TFormCMX4::BitBtn3Click(QObject *)
{
    const bool pausing = m_endPause.isActive();
    m_endPause.stop();
    ReadBlock = -1;
    WriteBlock = -1;
    ResetBlockState();
    EndWriteState();
    CommState = stop_;
    CmxStartPolling();
    if (pausing) PageControl1Change();
}

void TFormCMX4::AbandonTransfer()
{
    // The module of the transfer is lost: a read leaves the images as they were before it;
    // of a write the module kept what it acknowledged.
    const bool reading = ReadBlock >= 0 && WriteBlock < 0;
    LogLine(reading ? QStringLiteral("Rd : module lost, read abandoned") : QStringLiteral("Wr : module lost, write abandoned"));
    if (reading) {
        PanelImage = m_imageBefore;
        PanelImageRef = m_refBefore;
    }
    // A write stopped after its first block frame went out may have left part of the module written.
    const bool partly = WriteBlock >= 0 && (m_writeAt > 0 || m_writePasses > 1 || m_verifying || m_sends > 0);
    ReadBlock = -1;
    WriteBlock = -1;
    ResetBlockState();
    EndWriteState();
    CommState = stop_;
    if (SerialPort) SerialPort->UpdateStatus();
    ErrorMessage = Tekst(txt::txNieOdpowiada);
    if (partly) ErrorMessage += QLatin1Char('\r') + Tekst(txt::cxZapisCzesciowy);
    CallHost(WindowHost().ShowDeferredMessage);
    PageControl1Change();
}

void TFormCMX4::BitBtn4Click(QObject *)
{
    // Refused while a transfer runs, as Read and Write are. A request still awaited is never
    // replaced: the identification goes at the next tick, in place of the poll.
    if (ReadBlock != -1 || WriteBlock != -1 || m_endPause.isActive()) return;
    if (CmxLinkExchange().Awaiting()) {
        m_identifyAsked = true;
        return;
    }
    CmxSendIdentify();
}

void TFormCMX4::EndWriteState()
{
    m_writeList.clear();
    m_writeAt = 0;
    m_verifying = false;
    m_differ.clear();
    m_writePasses = 0;
}
