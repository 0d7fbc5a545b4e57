#include "wireless/UnitZuruvurad.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <QCoreApplication>
#include <QDir>
#include <QTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include "comm/SerialLink.h"
#include <QListWidget>
#include "comm/UnitIdList.h"
#include "core/AccessId.h"
#include "core/CommLog.h"
#include "core/MyTools.h"
#include "core/SystemHelpers.h"
#include "core/Teksty.h"
#include "core/UnitIO.h"
#include "platform/FieldBinding.h"
#include "platform/FormPos.h"
#include "comm/CommHost.h"
#include "comm/LineWatch.h"
#include "core/EditorInfo.h"
#include "core/WindowHost.h"
#include "platform/T10Dlg.h"
#include "wireless/RbzImage.h"
#include "wireless/RbzLink.h"
#include "wireless/UnitLVLST.h"
#include "wireless/UnitNowaCz.h"
#include "platform/WindowHelpers.h"

TFormRbz *FormRbz = nullptr;
std::function<QDateTime()> RbzClock = [] { return QDateTime::currentDateTime(); };

using u8 = std::uint8_t;

namespace {
const QString kTru = QStringLiteral("TRU");

void Deferred()
{
    CallHost(WindowHost().ShowDeferredMessage);
}

// "Rx: " of the controller's replies; the identifier in a block-28 reply is masked.
QString RxTrace(const QByteArray &u)
{
    QList<bool> mask(u.size(), false);
    for (int j = 0; j + 4 < u.size(); ++j)
        if (u8(u[j]) == 0xFF && u8(u[j + 1]) == 0xFF && u8(u[j + 2]) == 11 && u8(u[j + 3]) == rcReadBlock && u8(u[j + 4]) == 28)
            for (int k = j + 5; k <= j + 12 && k < u.size(); ++k) mask[k] = true;
    QString s;
    for (int i = 0; i < u.size(); ++i) s += mask[i] ? QStringLiteral("** ") : IntToHexEven(u8(u[i])) + QLatin1Char(' ');
    return s;
}

QString Connected() { return Tekst(txt::rbPolaczenie); }

// Caption n of the window's list of captions.
QString W(int n) { return TekstLine(txt::rbWindowTexts, n); }
}  // namespace

bool TFormRbz::ServiceMode()
{
    const QStringList args = QCoreApplication::arguments();
    return args.size() > 1 && args.at(1) == QLatin1String("/serw");
}

TFormRbz::TFormRbz(QWidget *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("FormRbz"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1150, 760);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    root->setSpacing(3);
    auto *top = new QHBoxLayout;
    Label8 = new TLabel(this);
    Label8->SetTransparent(false);
    Label3 = new TLabel(this);
    top->addWidget(Label8, 1);
    top->addWidget(Label3, 1);
    root->addLayout(top);

    auto *row1 = new QHBoxLayout;
    GroupBox2 = new TGroupBox(this, W(0));
    auto *g2 = new QHBoxLayout(GroupBox2);
    MaskEdit1 = new TMaskEdit(GroupBox2);
    MaskEdit1->SetEditMask(QStringLiteral("cccccccccccccccc"));
    MaskEdit1->SetPasswordChar(QLatin1Char('*'));
    MaskEdit1->setMinimumWidth(150);
    SpeedButton3 = new TSpeedButton(GroupBox2, QStringLiteral("?"));
    g2->addWidget(MaskEdit1);
    g2->addWidget(SpeedButton3);
    row1->addWidget(GroupBox2);

    GroupBox1 = new TGroupBox(this, W(1));
    auto *g1 = new QGridLayout(GroupBox1);
    CB_TYP = new TComboBox(GroupBox1);
    CB_TYP->setEnabled(false);
    g1->addWidget(CB_TYP, 0, 0, 1, 7);
    Label15 = new TLabel(GroupBox1, W(2));
    g1->addWidget(Label15, 1, 0);
    for (int i = 0; i < 5; ++i) {
        CheckBoxAddr[std::size_t(i)] = new TCheckBox(GroupBox1, QString::number(i));
        CheckBoxAddr[std::size_t(i)]->Tag = i;
        CheckBoxAddr[std::size_t(i)]->setEnabled(false);
        CheckBoxAddr[std::size_t(i)]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        g1->addWidget(CheckBoxAddr[std::size_t(i)], 1, 1 + i);
    }
    StaticText5 = new TStaticText(GroupBox1);
    g1->addWidget(StaticText5, 1, 6);
    row1->addWidget(GroupBox1, 1);

    RG_okr = new TRadioGroup(this, W(3));
    for (int s : {12, 24, 36}) RG_okr->Items().Add(QString::number(s) + Tekst(txt::dnSec));
    row1->addWidget(RG_okr);
    GroupBox3 = new TGroupBox(this, W(4));
    auto *g3 = new QVBoxLayout(GroupBox3);
    CB_DZ = new TCheckBox(GroupBox3, W(5));
    CB_LED = new TCheckBox(GroupBox3, W(6));
    g3->addWidget(CB_DZ);
    g3->addWidget(CB_LED);
    row1->addWidget(GroupBox3);
    root->addLayout(row1);

    auto *row2 = new QHBoxLayout;
    GroupBox4 = new TGroupBox(this, W(7));
    auto *g4 = new QGridLayout(GroupBox4);
    StaticText2 = new TStaticText(GroupBox4);
    StaticText2->SetTransparent(false);
    Label11 = new TLabel(GroupBox4, W(8));
    StaticText3 = new TStaticText(GroupBox4);
    Label12 = new TLabel(GroupBox4, W(9));
    StaticText4 = new TStaticText(GroupBox4);
    Label1 = new TLabel(GroupBox4);
    g4->addWidget(StaticText2, 0, 0, 1, 4);
    g4->addWidget(Label11, 1, 0);
    g4->addWidget(StaticText3, 1, 1);
    g4->addWidget(Label12, 1, 2);
    g4->addWidget(StaticText4, 1, 3);
    g4->addWidget(Label1, 1, 4);
    row2->addWidget(GroupBox4, 1);
    GroupBox8 = new TGroupBox(this, W(10));
    auto *g8 = new QVBoxLayout(GroupBox8);
    StaticText6 = new TStaticText(GroupBox8);
    StaticText6->SetTransparent(false);
    g8->addWidget(StaticText6);
    row2->addWidget(GroupBox8, 1);
    GroupBox5 = new TGroupBox(this, W(11));
    auto *g5 = new QGridLayout(GroupBox5);
    BitBtn3 = new TBitBtn(GroupBox5, W(12));
    Label13 = new TLabel(GroupBox5, W(13));
    StaticText1 = new TStaticText(GroupBox5);
    g5->addWidget(BitBtn3, 0, 0, 1, 2);
    g5->addWidget(Label13, 1, 0);
    g5->addWidget(StaticText1, 1, 1);
    row2->addWidget(GroupBox5);
    auto *volt = new QVBoxLayout;
    Label14 = new TLabel(this, W(14));
    STV = new TLabel(this);
    STV->SetTransparent(false);
    BitBtn1 = new TBitBtn(this, W(15));
    volt->addWidget(Label14);
    volt->addWidget(STV);
    volt->addWidget(BitBtn1);
    row2->addLayout(volt);
    GroupBox6 = new TGroupBox(this, W(16));
    auto *g6 = new QVBoxLayout(GroupBox6);
    SG_EX = new TStringGrid(GroupBox6, 6, 1);
    SG_EX->SetFixedCols(0);
    SG_EX->SetFixedRows(0);
    SG_EX->SetDefaultColWidth(30);
    SG_EX->SetDefaultRowHeight(18);
    SG_EX->setFixedSize(6 * 31 + 4, 24);
    g6->addWidget(SG_EX);
    row2->addWidget(GroupBox6);
    root->addLayout(row2);

    auto *row3 = new QGridLayout;
    Label9 = new TLabel(this, W(17));
    SG_WY = new TStringGrid(this, 24, 2);
    SG_WY->SetFixedCols(0);
    SG_WY->SetFixedRows(0);
    SG_WY->SetDefaultColWidth(24);
    SG_WY->SetDefaultRowHeight(18);
    SG_WY->setFixedSize(24 * 25 + 4, 2 * 19 + 4);
    Label10 = new TLabel(this, Tekst(txt::dnStrInputs));
    SG_WE = new TStringGrid(this, 24, 2);
    SG_WE->SetFixedCols(0);
    SG_WE->SetFixedRows(0);
    SG_WE->SetDefaultColWidth(24);
    SG_WE->SetDefaultRowHeight(18);
    SG_WE->setFixedSize(24 * 25 + 4, 2 * 19 + 4);
    RB_NO = new TRadioButton(this, QStringLiteral("NO"));
    RB_NC = new TRadioButton(this, QStringLiteral("NC"));
    row3->addWidget(Label9, 0, 0);
    row3->addWidget(SG_WY, 0, 1);
    row3->addWidget(Label10, 1, 0);
    row3->addWidget(SG_WE, 1, 1);
    auto *nc = new QHBoxLayout;
    nc->addWidget(RB_NO);
    nc->addWidget(RB_NC);
    row3->addLayout(nc, 1, 2);
    auto *cmds = new QGridLayout;
    BitBtn2 = new TBitBtn(this, W(18));
    Image2 = new TLabel(this, QStringLiteral("  "));
    Image2->SetTransparent(false);
    Image2->SetColor(clRed);
    Image2->setFixedSize(14, 14);
    BitBtn4 = new TBitBtn(this, W(19));
    BitBtn5 = new TBitBtn(this, Tekst(txt::ncCaption));
    BitBtn6 = new TBitBtn(this, W(20));
    BitBtn7 = new TBitBtn(this, W(21));
    cmds->addWidget(BitBtn2, 0, 0);
    cmds->addWidget(Image2, 0, 1);
    cmds->addWidget(BitBtn4, 0, 2);
    cmds->addWidget(BitBtn5, 1, 0);
    cmds->addWidget(BitBtn6, 1, 2);
    cmds->addWidget(BitBtn7, 0, 3);
    row3->addLayout(cmds, 0, 3, 2, 1);
    // Shown by the controller's version and status: their room is kept, so that no command moves.
    for (QWidget *w : {static_cast<QWidget *>(RB_NO), static_cast<QWidget *>(RB_NC), static_cast<QWidget *>(Image2),
                       static_cast<QWidget *>(Label15)})
        KeepPlaceWhenHidden(w);
    row3->setColumnStretch(4, 1);
    root->addLayout(row3);

    for (TStringGrid *g : {SG_EX, SG_WY, SG_WE}) {
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setFixedSize(g->ColCount() * (g->DefaultColWidth() + 1) + 6, g->RowCount() * (g->DefaultRowHeight() + 1) + 6);
    }
    SG_cz = new TStringGrid(this, 14, 49);
    SG_cz->setObjectName(QStringLiteral("SG_cz"));
    SG_cz->SetFixedCols(0);
    SG_cz->SetFixedRows(1);
    SG_cz->SetDefaultRowHeight(18);
    SG_cz->SetOptions(DefaultGridOptions | goColSizing | goRowSizing);
    static const int widths[14] = {30, 133, 131, 52, 75, 71, 67, 66, 163, 51, 55, 42, 43, 30};
    for (int c = 0; c < 14; ++c) SG_cz->SetColWidths(c, widths[c]);
    root->addWidget(SG_cz, 1);

    // Hidden options and the test aid.
    Panel5 = new TPanel(this);
    Panel5->hide();
    CheckBox6 = new TCheckBox(Panel5, W(22));
    SpinEdit1 = new TSpinEdit(Panel5);
    SpinEdit1->SetMinValue(0);
    SpinEdit1->SetMaxValue(101);
    SpinEdit1->SetValue(50);
    CB6 = new TCheckBox(Panel5, W(23));
    CB6->SetChecked(true);
    SpinEdit2 = new TSpinEdit(this);
    SpinEdit2->hide();
    Label2 = new TLabel(this);
    Label2->hide();
    Button1 = new TButton(this, Tekst(txt::mnOdczyt));
    Button3 = new TButton(this, Tekst(txt::mnZapis));
    Button2 = new TButton(this, Tekst(txt::tbPrzerwij));
    for (TButton *b : {Button1, Button2, Button3}) b->hide();

    Timer1 = new TTimer(this, TickMs);
    Timer1->SetPrecise(true);
    Timer2 = new TTimer(this, 12000);

    // handlers
    for (TCheckBox *c : CheckBoxAddr) c->OnClick = [this](TObject *s) { CheckBox1Click(s); };
    MaskEdit1->OnKeyPress = [this](TObject *, TKeyChar &k) { MaskEdit1KeyPress(k); };
    SpeedButton3->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) {
        if (CurrentUserHas(urCommPasswords)) MaskEdit1->SetPasswordChar(QChar());
    };
    SpeedButton3->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { MaskEdit1->SetPasswordChar(QLatin1Char('*')); };
    BitBtn1->OnClick = [this](TObject *) { BitBtn1Click(); };
    BitBtn2->OnClick = [this](TObject *) { BitBtn2Click(); };
    BitBtn3->OnClick = [this](TObject *) { BitBtn3Click(); };
    BitBtn4->OnClick = [this](TObject *) { BitBtn4Click(); };
    BitBtn5->OnClick = [this](TObject *) { BitBtn5Click(); };
    BitBtn6->OnClick = [this](TObject *) { BitBtn6Click(); };
    BitBtn7->OnClick = [this](TObject *) { BitBtn7Click(); };
    Button1->OnClick = [this](TObject *s) { Button1Click(s); };
    Button2->OnClick = [this](TObject *s) { Button2Click(s); };
    Button3->OnClick = [this](TObject *s) { Button3Click(s); };
    SpinEdit2->OnChange = [this](TObject *) { Label2->SetCaption(QString::number(SignalPercent(u8(SpinEdit2->Value())))); };
    SG_cz->OnDrawCell = [this](TObject *, int c, int r, const TRect &rc, TGridDrawState st) { SG_czDrawCell(c, r, rc, st); };
    SG_cz->OnSelectCell = [this](TObject *, int c, int r, bool &can) { SG_czSelectCell(c, r, can); };
    SG_cz->OnGetEditMask = [this](TObject *, int c, int r, QString &v) { SG_czGetEditMask(c, r, v); };
    SG_cz->OnSetEditText = [this](TObject *, int c, int r, const QString &v) { SG_czSetEditText(c, r, v); };
    SG_cz->OnExit = [this](TObject *) { SG_cz->SetCol(1); };
    SG_cz->OnDblClick = [this](TObject *) { SG_czDblClick(); };
    SG_WY->OnDrawCell = [this](TObject *, int c, int r, const TRect &rc, TGridDrawState) { SG_WYDrawCell(c, r, rc); };
    SG_WE->OnDrawCell = [this](TObject *, int c, int r, const TRect &rc, TGridDrawState) { SG_WEDrawCell(c, r, rc); };
    SG_EX->OnDrawCell = [this](TObject *, int c, int r, const TRect &rc, TGridDrawState) { SG_EXDrawCell(c, r, rc); };
    SG_WE->OnSelectCell = [this](TObject *, int c, int r, bool &can) {
        can = r == 1;
        if (r == 0) QTimer::singleShot(0, this, [this, c] { SG_WE->FocusCell(c, 1); });
    };
    SG_WE->OnDblClick = [this](TObject *) { SG_WEToggle(); };
    SG_WE->OnKeyPress = [this](TObject *, TKeyChar &k) {
        if (k == TKeyChar(' ')) {
            SG_WEToggle();
            k = TKeyChar();
        }
    };
    Timer1->OnTimer = [this](TObject *) { Timer1Timer(); };
    Timer2->OnTimer = [this](TObject *) { Timer2Timer(); };
    OnActivate = [this](TObject *) { FormActivate(); };
    OnShow = [this](TObject *) {
        // Maximised from its first show, also before the main window activates it: at its
        // own size it would stand past the main window's edges, where nothing scrolls.
        SetWindowState(wsMaximized);
        FormShow();
    };
    // The global goes with the close, so that the next command opens a new window at once.
    OnClose = [this](TObject *, TCloseAction &a) {
        FormClose();
        a = caFree;
        ForgetWindow();
    };

    if (SerialPort) {
        TLinkRouteHandler w;
        w.Active = [] { return FormRbz && FormShowing(FormRbz); };
        w.Trace = RxTrace;
        w.Run = [](const QByteArray &) {
            // Every answer the awaited exchange takes; a reply taken may have sent the next request.
            while (FormRbz && FormRbz->HandleReply()) {
            }
        };
        SerialPort->SetRoute(TLinkRoute::WirelessWindow, w);
        TLinkRouteHandler live;
        live.Active = [] { return FormRbz && FormRbz->LevelStreaming; };
        live.Run = [](const QByteArray &batch) {
            if (!FormLVLST) return;
            for (char c : batch) FormLVLST->AddSample(50, SignalPercent(u8(c) & 0x7F), false, (u8(c) & 0x80) != 0);
            FormLVLST->ScrollLive(int(batch.size()));
        };
        SerialPort->SetRoute(TLinkRoute::LiveLevels, live);
        connect(SerialPort, &TSerialPort::Written, this, [this](const QByteArray &b) { RequestWritten(b); });
    }
    ScrollPageContent(this);
    BindSettings();
    FormCreate();
}

TFormRbz::~TFormRbz() { ForgetWindow(); }

void TFormRbz::ForgetWindow()
{
    if (FormRbz != this) return;
    FormRbz = nullptr;
    if (SerialPort) {
        SerialPort->ClearRoute(TLinkRoute::WirelessWindow);
        SerialPort->ClearRoute(TLinkRoute::LiveLevels);
    }
}

void TFormRbz::FormCreate()
{
    LevelStreaming = false;
    SetCaption(Tekst(txt::rbCaption));
    RestoreFormGridPos(this, SG_cz, RegistryKey + QStringLiteral("\\pos"));
    CB_TYP->Items().Clear();
    for (int m = 0; m <= 14; ++m) CB_TYP->Items().Add(BusModeText(m));
    TestStart = 0;
    StaticText1->SetCaption(QString());
    RbzResetLinkState();
    for (int n = 0; n < 48; ++n) SG_WY->SetCells(n % 24, n / 24, QString::number(n + 1));
    for (int n = 0; n < 24; ++n) SG_WE->SetCells(n, 0, QString::number(n + 1).rightJustified(2, QLatin1Char(' ')));
    for (int n = 0; n < 6; ++n) SG_EX->SetCells(n, 0, QStringLiteral("   ") + QString::number(n));
    SG_WE->FocusCell(0, 1);
    Label1->setVisible(ServiceMode());
}

void TFormRbz::FormActivate()
{
    SetCaption(QString());
    SetWindowState(wsMaximized);
    CallHost(WindowHost().StatusText, 1, QStringLiteral("TRU-100"));
}

void TFormRbz::FormShow()
{
    IdentifierRead.clear();
    for (int c = 0; c < SG_cz->ColCount(); ++c)
        for (int r = 1; r < SG_cz->RowCount(); ++r) SG_cz->SetCells(c, r, QString());
    ShowDevices();
    ShowSettings();
    ShowIdentifier();
}

void TFormRbz::FormClose()
{
    // The dialogs that work on this window go with it; the new-device dialog writes nothing then.
    if (FormNowaCz && FormNowaCz->isVisible()) FormNowaCz->CloseWithoutWrite();
    if (FormLVLST && FormLVLST->isVisible()) FormLVLST->close();
    // Stopped after the chart's close, which starts the poll timer again.
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
    LevelStreaming = false;
    if (ReadRunning() || WriteRunning()) CommState = stop_;
    m_checkingLink = m_verifying = m_confirming = false;
    RbzReadBlockNo = RbzWriteBlockNo = RbzNoPass;
    SetCaption(Tekst(txt::rbCaption));
    SetWindowState(wsNormal);
    SaveFormGridPos(this, SG_cz, RegistryKey + QStringLiteral("\\pos"));
}

bool TFormRbz::ReadRunning() const { return RbzReadBlockNo != RbzNoPass; }
bool TFormRbz::WriteRunning() const { return RbzWriteBlockNo != RbzNoPass; }
bool TFormRbz::PassRunning() const { return (ReadRunning() || WriteRunning()) && !m_passPause; }

// ---- settings ----------------------------------------------------------------

void TFormRbz::BindSettings()
{
    m_bindings = std::make_unique<TFieldBindings>(&PanelImage, &PanelImageRef);
    TFieldBindings &page = *m_bindings;
    page.Bind(RG_okr, {rbz::PollPeriodAddr, 1});
    page.Bind(CB_DZ, {rbz::SignalAddr, 1, 0x02});
    page.Bind(CB_LED, {rbz::SignalAddr, 1, 0x01});
    page.Bind(RB_NO, {rbz::InputTypeAddr, 1, 0x01}, 0);
    page.Bind(RB_NC, {rbz::InputTypeAddr, 1, 0x01}, 1);
    // The inputs' wiring: NO or NC, one bit each; a toggle is the user's change.
    for (int n = 0; n < SG_WE->ColCount(); ++n) {
        const std::uint32_t bit = 1u << (n % 8);
        page.BindCell(SG_WE, n, 1, {rbz::InputsNcAddr + n / 8, 1, bit})
            .Text([bit](const TFieldBytes &b) { return (b[0] & bit) ? QStringLiteral("NC") : QStringLiteral("NO"); },
                  [bit](const QString &t, TFieldBytes &b) { b[0] = t == QStringLiteral("NC") ? u8(b[0] | bit) : u8(b[0] & ~bit); })
            .PaintedByGrid();
    }
    // The identifier as hex digits; only a whole one typed with the passwords right is stored.
    const TIdentifierField id = IdentifierField(kTru);
    page.Bind(MaskEdit1, {id.Addr, id.Bytes})
        .Text(
            [](const TFieldBytes &b) {
                QString t;
                for (u8 c : b) t += IntToHexEven(c);
                return t;
            },
            [](const QString &t, TFieldBytes &b) {
                if (t.size() != 2 * int(b.size()) || !CurrentUserHas(urCommPasswords)) return;
                for (int i = 0; i < int(b.size()); ++i) b[std::size_t(i)] = u8(HexToInt(t.mid(2 * i, 2)));
            });
}

void TFormRbz::ShowSettings()
{
    Label15->setVisible(BusMode > 5);
    BusAddress &= 0x3F;
    StaticText5->SetCaption(IntToHexEven(BusAddress) + QStringLiteral(" hex"));
    for (TCheckBox *c : CheckBoxAddr) c->SetChecked((BusAddress >> c->Tag) & 1);
    const bool nc = !ControllerVersion.isEmpty() && ControllerVersion >= QStringLiteral("1.04");
    RB_NO->setVisible(nc);
    RB_NC->setVisible(nc);
    CB_TYP->SetItemIndex(BusMode <= 14 ? BusMode : -1);
    for (TFieldBinding *b : m_bindings->All())
        if (b->Control() != MaskEdit1) b->Refresh();
    SG_cz->Invalidate();
    SG_WE->Invalidate();
    SG_WY->Invalidate();
    SG_EX->Invalidate();
    const bool locked = CB_TYP->ItemIndex() == 10;
    for (QWidget *w : std::initializer_list<QWidget *>{SG_WY, SG_WE, RG_okr, CB_DZ, CB_LED, BitBtn6, BitBtn5, RB_NO, RB_NC})
        w->setEnabled(!locked);
}

void TFormRbz::CheckBox1Click(TObject *sender)
{
    auto *c = dynamic_cast<TCheckBox *>(sender);
    // The controller's own bus address goes into the image only while it answers.
    if (c && !ControllerVersion.isEmpty()) RbzSetBusAddressBit(c->Tag, c->Checked());
    StaticText5->SetCaption(IntToHexEven(RbzBusAddressByte()) + QStringLiteral(" hex"));
}

// The settings' handlers store through their bindings (the controls run them by themselves).
void TFormRbz::RG_okrClick() { m_bindings->Find(RG_okr)->Store(); }
void TFormRbz::CB_DZClick() { m_bindings->Find(CB_DZ)->Store(); }
void TFormRbz::CB_LEDClick() { m_bindings->Find(CB_LED)->Store(); }

void TFormRbz::RB_NOClick()
{
    for (TRadioButton *r : {RB_NO, RB_NC})
        if (r->Checked()) m_bindings->Find(r)->Store();
}

void TFormRbz::MaskEdit1KeyPress(TKeyChar &key)
{
    if (!CurrentUserHas(urCommPasswords)) {
        key = TKeyChar();
        return;
    }
    key = key.toUpper();
    const QChar c = key;
    if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))) key = TKeyChar();
}

void TFormRbz::MaskEdit1Change() { m_bindings->Find(MaskEdit1)->Store(); }

void TFormRbz::ShowIdentifier()
{
    MaskEdit1->SetReadOnly(!CurrentUserHas(urCommPasswords));
    m_bindings->Find(MaskEdit1)->Refresh();
}

void TFormRbz::ShowStatistics(const u8 *f)
{
    const int A = f[4] << 8 | f[5], B = f[6] << 8 | f[7], C = f[8] << 8 | f[9], N = f[10];
    const int S = C > 0 ? C : B > 0 ? B : A;
    const int p = RbzPollPeriod();
    const int H = (C > 0 || p == 0) ? 150 : (B > 0 || p == 1) ? 300 : 450;
    Label3->SetCaption(Tekst(txt::rbWszystkieCzujki) + QString::number(S + N) + QStringLiteral(" / ") +
                       Tekst(txt::rbCzujkiZalogowane) + QString::number(N) + QStringLiteral(" / ") +
                       Tekst(txt::rbZajetosc) + QString::number((S + N) * 100 / H) + QStringLiteral("% "));
}

// ---- commands ------------------------------------------------------------------

void TFormRbz::BitBtn1Click()
{
    if (ControllerVersion.isEmpty()) return;
    RbzTestCommandArg = 2;
    RbzTestCommand(2);
    RbzTestCommandPending = true;
}

void TFormRbz::BitBtn2Click()
{
    BitBtn2->setEnabled(false);
    BitBtn2->Tag = 2;
    RbzSetTestMode(true);
}

void TFormRbz::BitBtn3Click()
{
    if (ControllerVersion.isEmpty()) return;
    const double now = DateTimeValue(RbzClock());
    RbzSetTestStart(now);
    RbzTestCommandArg = 1;
    RbzTestCommand(1);
    RbzTestCommandPending = true;
}

void TFormRbz::BitBtn4Click() { RbzSynchronise(); }

void TFormRbz::BitBtn5Click()
{
    if (FormNowaCz) FormNowaCz->show();
}

void TFormRbz::BitBtn7Click()
{
    if (ReadRunning() || WriteRunning() || !FormLVLST) return;
    FormLVLST->exec();
}

void TFormRbz::SG_czDblClick()
{
    if (ReadRunning() || WriteRunning() || !FormLVLST) return;
    if (SG_cz->Col() == 11) FormLVLST->show();
}

// ---- poll tick -----------------------------------------------------------------

namespace {
// Poll ticks without a good reply (in a pass: ticks and replies without its progress)
// after which the connection counts as lost even when every tick saw a broken reply: a
// broken reply costs one tick, or two when it ends within half a tick before one, so 50
// allow 25 broken replies in a row and end the read of a device that sends only broken
// replies within about 10 s. A device that answers every request with a good frame that
// is not the awaited one (another block, asked for again at once) ends it after 50 of them.
constexpr int RbzNoProgressBound = 50;
// Times a write may find a block read back with other bytes and write it again.
constexpr int RbzRewriteBound = 5;
}  // namespace

TFormRbz::TReplyLook TFormRbz::LookAtInput() const
{
    TReplyLook look;
    if (!SerialPort || !SerialPort->Comm().Opened()) return look;
    const QByteArray port = SerialPort->PortInput();
    // What came before the request was dropped as it went out: all of it came after.
    const QByteArray u = Unread(*SerialPort) + port;
    look.inPort = int(port.size());
    look.sinceRequest = int(u.size());
    if (!RbzExchangeLink.Awaiting() || u.isEmpty()) return look;
    const TAnswerScan a = ScanAnswer(RbzExchangeLink.Current(), u, false);
    if (a.Kind != TAnswerScan::Nothing) look.fromStart = int(u.size()) - a.Start;
    return look;
}

// A reply is arriving while bytes that can begin the awaited reply wait in the port, or
// while such bytes are unread and the last input came less than half a tick ago. A part
// of a frame that stopped coming for longer is dead.
bool TFormRbz::ReplyArriving(const TReplyLook &look) const
{
    if (look.fromStart == 0) return false;
    return look.inPort > 0 || SerialPort->MsSinceInput() < TickMs / 2;
}

// A pass's block request is asked again a tick after its last byte is on the line, not a
// tick after the send, which the writer's pause puts off.
void TFormRbz::RequestWritten(const QByteArray &bytes)
{
    const QByteArray &request = RbzExchangeLink.Current().Request;
    if (!SerialPort || request.isEmpty() || !bytes.endsWith(request)) return;
    if (m_passPause || !Timer1->Enabled()) return;
    const u8 cmd = u8(request[3]);
    if (!(cmd == rcReadBlock && ReadRunning()) && !(cmd == rcWriteBlock && WriteRunning())) return;
    Timer1->SetEnabled(false);
    Timer1->SetInterval(TickMs + LineMs(SerialPort->Comm(), std::int32_t(request.size())));
    Timer1->SetEnabled(true);
}

// Before a request is sent again, what is left of a reply that broke off goes,
// so that the new reply is not read behind it.
void TFormRbz::DropDeadReply()
{
    if (!SerialPort || SerialPort->Dispatching() || SerialPort->Available() == 0) return;
    if (ReadRunning() && !m_passPause) m_readSawDamage = true;
    LogLine(QStringLiteral("Rx dropped: %1 bytes").arg(SerialPort->Available()));
    SerialPort->DropAll();
}

void TFormRbz::Timer1Timer()
{
    BitBtn7->setEnabled(!ReadRunning() && !WriteRunning());
    if (LevelStreaming) return;
    if (Timer1->Interval() != TickMs) Timer1->SetInterval(TickMs);
    // A whole reply that waits for the quiet line is taken now, not dropped as dead
    // (its own look once the line is quiet may come after this tick on a busy machine).
    if (SerialPort && !SerialPort->Dispatching() && SerialPort->Available() > 0 && RbzExchangeLink.Awaiting() &&
        SerialPort->MsSinceInput() >= TExchangeLink::QuietMs() && SerialPort->PortInput().isEmpty()) {
        const auto took = std::make_shared<bool>(false);
        SerialPort->RunAsHandler([took] {
            while (FormRbz && FormRbz->HandleReply()) *took = true;
        });
        if (*took) {
            UpdateStatusDisplays();
            return;
        }
    }
    const TReplyLook look = LookAtInput();
    // Bytes that can begin the awaited reply came after the request: a broken reply is
    // no silence, and this tick does not count towards the lost connection.
    const bool replyCame = (look.fromStart > 0 && look.sinceRequest > 0) || m_answerDropped;
    m_answerDropped = false;
    if (ReplyArriving(look)) {
        // Nothing is sent.
        LogLine(QStringLiteral("Timer: reply waiting"));
    } else if (ControllerVersion.isEmpty() && !PassRunning()) {
        DropDeadReply();
        RbzReadVersion();
    } else {
        // A pass goes on over a link not yet known again (a reopened port): its
        // repeats come first, and the version is asked once it has ended.
        if (FormNowaCz && FormNowaCz->isVisible()) return;
        DropDeadReply();
        // A pass that has reached its end pause counts as ended here.
        if (!m_passPause && m_checkingLink) RbzReadBlock(28);
        else if (!m_passPause && m_verifying && WriteRunning() && m_rewriteBlock >= 0) SendWriteBlock(m_rewriteBlock);
        else if (!m_passPause && m_verifying && WriteRunning()) RbzReadBlock(m_verifyBlocks.at(m_verifyIndex));
        else if (!m_passPause && ReadRunning() && RbzReadBlockNo <= RbzLastBlock) RbzReadBlock(RbzReadBlockNo);
        else if (!m_passPause && WriteRunning() && RbzWriteBlockNo <= RbzLastBlock) SendWriteBlock(RbzWriteBlockNo);
        else if (RbzTestModePending) RbzSetTestMode(false);
        else if (SyncPending && SyncSent) {
            SyncChecking = true;
            RbzReadBlock(14);
        } else if (SyncPending) RbzSynchronise();
        else if (RbzTestCommandPending) RbzTestCommand(RbzTestCommandArg);
        else RbzPollNext();
        LogLine(QStringLiteral("Timer"));
    }
    if (!replyCame && Timer1->Tag > 0) --Timer1->Tag;
    // A device that sends only broken replies still loses the connection.
    if (m_ticksWithoutProgress < RbzNoProgressBound) ++m_ticksWithoutProgress;
    if (m_ticksWithoutProgress >= RbzNoProgressBound || Timer1->Tag == 0) LinkLost();
    QString want;
    if (!ControllerVersion.isEmpty()) want = Connected() + ControllerVersion + QLatin1Char(' ');
    else if (Label8->Color() != clRed) want = Tekst(txt::rbNiePolaczono);
    if (!want.isEmpty() && want != Label8->Caption()) {
        Label8->SetColor(ControllerVersion.isEmpty() ? clYellow : clGreen);
        Label8->SetFontColor(ControllerVersion.isEmpty() ? clBlack : clYellow);
        Label8->SetCaption(want);
    }
    UpdateStatusDisplays();
}

void TFormRbz::LinkLost()
{
    const bool reading = ReadRunning() && !m_passPause, writing = WriteRunning() && !m_passPause;
    Timer1->Tag = 0;
    ControllerVersion.clear();
    m_readOnUnknownLink = false;
    m_linkKnown = m_checkingLink = m_verifying = m_confirming = false;
    RbzReadBlockNo = RbzWriteBlockNo = RbzNoPass;
    Label8->SetColor(clYellow);
    if (reading || writing) {
        // An abandoned pass ends as a failed one.
        if (reading) RestoreBeforeRead();
        CommState = stop_;
        if (SerialPort) {
            SerialPort->G1.Tag = 0;
            SerialPort->G1.Position = 0;
        }
        ErrorMessage = reading ? Tekst(txt::rbNieOdczytano) : Tekst(txt::rbNieZapisano);
        // Blocks acknowledged before the loss hold the new data in the controller; a block
        // request that went out unacknowledged may have been written all the same.
        if (writing && m_blocksWritten > 0) ErrorMessage += QStringLiteral("\r\r") + Tekst(txt::rbCzescZapisana);
        else if (writing && m_writeRequestSent) ErrorMessage += QStringLiteral("\r\r") + Tekst(txt::rbMozeCzescZapisana);
        m_failureToSay = true;
        Deferred();
    }
}

void TFormRbz::UpdateStatusDisplays()
{
    if (LevelStreaming) return;
    if (++RbzRefreshTick > 10) RbzRefreshTick = 0;
    if (RbzRefreshTick == 0) {
        TestStart = RbzTestStart();
        const QString ts = ShortDateTimeText(TestStart);
        if (StaticText1->Caption() != ts) StaticText1->SetCaption(ts);
        StaticText3->SetCaption(QStringLiteral(" ") + QString::number(RbzJamCount()));
        Label1->setVisible(ServiceMode());
        Label1->SetCaption(QStringLiteral("(") + QString::number(RbzJamLevel()) + QLatin1Char(')'));
        QString text;
        TColor c;
        const QString amp = QString::number(SignalPercent(RbzJamLevel())) + QLatin1Char('%');
        if (RbzJamState() & 0x40) {
            text = Tekst(txt::rbJestZagluszanie);
            StaticText4->SetCaption(amp);
            c = clRed;
        } else if (RbzJamCount() != 0) {
            text = Tekst(txt::rbBylZagluszanie);
            StaticText4->SetCaption(amp);
            c = clYellow;
        } else {
            text = Tekst(txt::rbNieWykrytoZagluszania);
            StaticText4->SetCaption(QStringLiteral("--"));
            c = clBtnFace;
        }
        StaticText2->SetCaption(text);
        if (StaticText2->Color() != c) {
            StaticText2->SetColor(c);
            StaticText2->SetFontColor(c == clYellow ? clRed : c == clRed ? clYellow : clBlack);
        }
    }
    const u8 j = RbzJamState();
    QString s;
    TColor c;
    if (j & 8) {
        s = Tekst(txt::rbSynchrWTrakcie);
        c = clLime;
    } else {
        s = Tekst(txt::rbZsynchronizowany);
        c = clBtnFace;
    }
    if (j & 0x20) {
        s += QStringLiteral(", ") + Tekst(txt::rbProblemSynchr);
        c = clYellow;
    }
    if (j & 0x10) {
        s = Tekst(txt::rbNieMoznaSynchr);
        c = clRed;
    }
    if (StaticText6->Caption() != s) StaticText6->SetCaption(s);
    if (StaticText6->Color() != c) {
        StaticText6->SetColor(c);
        StaticText6->SetFontColor(c == clYellow ? clRed : (c == clRed || c == clGreen) ? clYellow : clBlack);
    }
}

void TFormRbz::RbzPollNext()
{
    if (++RbzJamCountdown > 40) {
        RbzJamCountdown = 0;
        RbzReadBlock(14);
        return;
    }
    if (RbzPollStep == 0) {
        RbzGroupMask = 0;
        for (int g = 0; g < 6; ++g)
            for (int k = 1; k <= 8; ++k)
                if (DevicePositionUsed(8 * g + k)) RbzGroupMask |= u8(1u << g);
    }
    for (int stage = 0; stage < 3 && RbzPollStep < 18; ++stage) {
        const int base = RbzPollStep / 6 * 6;
        for (int g = RbzPollStep - base; g < 6; ++g) {
            if (RbzGroupMask & (1u << g)) {
                RbzPollStep = u8(base + g);
                if (base == 0) RbzReadStatus(g);
                else if (base == 6) RbzReadLevels(g);
                else RbzReadCounters(g);
                RbzPollStep = u8(RbzPollStep + 1);
                return;
            }
        }
        RbzPollStep = u8(base + 6);
    }
    switch (RbzPollStep) {
    case 18: RbzReadViolations(); break;
    case 19: RbzReadOutputs(); break;
    case 20: RbzReadInputs(); break;
    case 21: RbzReadVersion(); break;
    case 22: RbzReadStatistics(); break;
    case 23:
        if (ControllerVersion >= QStringLiteral("1.03")) RbzReadLevels(6);
        break;
    default: break;
    }
    RbzPollStep = RbzPollStep >= 23 ? 0 : u8(RbzPollStep + 1);
}

// ---- replies -------------------------------------------------------------------

bool TFormRbz::HandleReply()
{
    if (!SerialPort) return false;
    const bool awaited = RbzExchangeLink.Awaiting();
    const std::uint64_t before = SerialPort->Taken() - SerialPort->Available();
    // A settling answer is looked at again once the line is quiet.
    const TAnswerScan a = RbzExchangeLink.Take([] {
        while (FormRbz && FormRbz->HandleReply()) {
        }
    });
    // Bytes that came after the request and were dropped (a damaged, cut or another
    // request's answer): no silence, yet no progress.
    if (awaited && SerialPort->Taken() - SerialPort->Available() != before && a.Kind != TAnswerScan::Taken) m_answerDropped = true;
    // A read that met damaged replies has every block confirmed by a second reading.
    if (ReadRunning() && !m_passPause && (a.Damaged > 0 || m_answerDropped)) m_readSawDamage = true;
    for (const QByteArray &other : a.Others)
        if (other.size() > 4 && u8(other[3]) == rcWriteBlock) UnaskedWriteAck(u8(other[4]));
    if (a.Kind != TAnswerScan::Taken) return false;
    const QByteArray &frame = a.Frame;
    u8 f[14] = {};
    const int n = std::min<int>(int(frame.size()), 14);
    std::memcpy(f, frame.constData(), std::size_t(n));
    const int len = f[2];
    const bool passing = PassRunning();
    const u8 readNo = RbzReadBlockNo, writeNo = RbzWriteBlockNo;
    const int steps = m_passSteps;
    // Outside a pass every answer keeps the link alive; in a pass only its progress.
    if (!passing) {
        Timer1->Tag = 10;
        m_ticksWithoutProgress = 0;
    }
    DispatchReply(f, len);
    if (passing) PassReplyTaken(RbzReadBlockNo != readNo || RbzWriteBlockNo != writeNo || m_passSteps != steps || !PassRunning());
    return true;
}

void TFormRbz::DispatchReply(const u8 *f, int len)
{
    switch (f[3]) {
    case rcReadBlock: {
        const int n = f[4];
        if (n >= rbz::BlockCount) {
            LogLine(QStringLiteral("Bad Header"));
            return;
        }
        StoreReadBlock(n, f + 5);
        break;
    }
    case rcWriteBlock:
        if (f[4] >= rbz::BlockCount) {
            LogLine(QStringLiteral("Bad Header"));
            return;
        }
        if (WriteRunning() && !m_passPause) WriteAck(f[4]);
        break;
    case rcReadStatus: {
        const int g = f[4];
        if (g > 5) break;
        for (int k = 0; k < 8; ++k) {
            const int p = 8 * g + k + 1;
            if (!DevicePositionUsed(p)) continue;
            if (RbzStoreDeviceStatus(p, f[5 + k]) && CheckBox6->Checked()) AppendDeviceLog(p);
        }
        ShowDeviceStatus();
        break;
    }
    case rcReadOutputs:
        std::copy(f + 4, f + 10, Outputs.begin());
        RbzExpanderTampers = f[10];
        SG_WY->Invalidate();
        SG_EX->Invalidate();
        break;
    case rcSetTestMode: RbzTestModePending = false; break;
    case rcReadLevels: {
        const int g = f[4];
        if (g > 6) break;
        if (g == 6) {
            RbzLevels[48] = f[5];
            RbzLevels[49] = f[6];
            RbzM2Line(QTime::currentTime().toString(Qt::TextDate) + QStringLiteral("   RX        : ") + HexDump(f, 8));
        } else {
            for (int k = 0; k < 8; ++k) RbzLevels[std::size_t(8 * g + k)] = f[5 + k];
        }
        RedrawGridColumn(11);
        break;
    }
    case rcRequestNewDevice:
        if (FormNowaCz && FormNowaCz->isVisible() && len == 6 && FormNowaCz->ReceivedSerial == 0) {
            FormNowaCz->ReceivedSerial = f[6] * 65536 + f[5] * 256 + f[4];
            FormNowaCz->ReceivedType = f[7];
        }
        break;
    case rcReadInputs:
        std::copy(f + 4, f + 7, Inputs.begin());
        SG_WE->Invalidate();
        break;
    case rcReadVersion: {
        const QString v = RbzVersionText(f[4], f[5], f[6]);
        if (!RbzVersionSupported(v)) {
            const QString text = Connected() + v + QLatin1Char(' ') + Tekst(txt::rbNieObsluguje) + QLatin1Char(' ');
            if (Label8->Caption() != text) {
                Label8->SetCaption(text);
                Label8->SetColor(clRed);
                Label8->SetFontColor(clYellow);
            }
        } else if (v != ControllerVersion) {
            NewVersion(v);
        } else {
            const double volts = f[7] * 73.5 / 1203.4;
            STV->SetColor(volts > 11.0 && volts < 13.9 ? clLime : clRed);
            STV->SetCaption(QStringLiteral("%1").arg(volts, 4, 'f', 1) + QLatin1Char('V'));
            BusMode = f[8];
            BusAddress = f[9];
            Image2->setVisible(f[10] != 0);
            if (BitBtn2->Tag > 0) --BitBtn2->Tag;
            if (BitBtn2->Tag == 0) BitBtn2->setEnabled(true);
            ShowSettings();
        }
        break;
    }
    case rcReadViolations: std::copy(f + 4, f + 10, Violations.begin()); break;
    case rcTestCommand: RbzTestCommandPending = false; break;
    case rcReadCounters: {
        const int g = f[4];
        if (g > 5) break;
        for (int k = 0; k < 8; ++k) {
            RbzCounters[std::size_t(8 * g + k)] = f[5 + k];
            RbzStoreDeviceCounter(8 * g + k + 1, f[5 + k]);
        }
        ShowDeviceStatus();
        break;
    }
    case rcSynchronise: SyncPending = SyncSent = SyncChecking = false; break;
    case rcReadStatistics: ShowStatistics(f); break;
    default: break;
    }
}

void TFormRbz::PassReplyTaken(bool progress)
{
    if (progress) {
        Timer1->Tag = 10;
        m_ticksWithoutProgress = 0;
        return;
    }
    // Another block, a twin, a status or version frame, the other pass's answer: each
    // counts towards the bound as a tick does, also where it asks for the block again
    // at once and no tick comes.
    if (++m_ticksWithoutProgress >= RbzNoProgressBound) LinkLost();
}

void TFormRbz::NewVersion(const QString &v)
{
    STV->SetCaption(QStringLiteral("??"));
    ControllerVersion = v;
    Timer1->Tag = 5;
    Timer1Timer();
    const bool dataHere = m_readOnUnknownLink;
    m_readOnUnknownLink = false;
    if (!dataHere) QTimer::singleShot(0, this, [this] { ReconnectRead(); });
}

void TFormRbz::ReconnectRead()
{
    if (ControllerVersion.isEmpty() || ReadRunning() || WriteRunning()) return;
    // A box up, or a failed pass's report about to come, is read before the save question.
    if (m_failureToSay && ErrorMessage.isEmpty()) m_failureToSay = false;
    // The new-device dialog open: its registration is written when it closes, and the
    // read waits (a read then would also replace the data under the dialog).
    if (m_failureToSay || T10Dlg::BoxShowing() || (FormNowaCz && FormNowaCz->isVisible())) {
        QTimer::singleShot(50, this, [this] { ReconnectRead(); });
        return;
    }
    // The read replaces the data: changed data are offered for saving first.
    if (AskSaveChanges(DataFileName) == TSaveAnswer::Cancel) return;
    Button1Click(nullptr);
}

void TFormRbz::StoreReadBlock(int n, const u8 *data)
{
    const bool reading = ReadRunning() && !m_passPause;
    if (m_checkingLink) {
        LinkChecked(n, data);
        return;
    }
    if (m_verifying) {
        VerifyBlock(n, data);
        return;
    }
    if (!reading) {
        // Outside a read only the jamming block is asked for.
        if (n != 14) return;
        if (SyncChecking) {
            // Synchronising (bit 3): the controller took the command whose acknowledgement was lost.
            SyncChecking = false;
            if (data[0] & 0x08) {
                SyncPending = SyncSent = false;
            } else if (SyncSentAt.isValid() && SyncSentAt.elapsed() <= SyncCheckMs) {
                SyncSent = false;  // it never got there: sent again
            } else {
                // Read too late to tell a command lost from a synchronisation over: not sent twice.
                SyncPending = SyncSent = false;
                LogLine(QStringLiteral("Synchronisation not confirmed: not sent again"));
            }
        }
        if (CheckBox6->Checked() && !RbzBlockHolds(n, data)) AppendDeviceLog(1);
        RbzStoreBlock(n, data);
        LogLine(QStringLiteral("addr: ") + IntToHexEven(std::uint32_t(RbzBlockOffset(n))));
        return;
    }
    // The exchange takes only the block asked for.
    if (n != RbzReadBlockNo) return;
    if (m_confirming) {
        ConfirmReadBlock(n, data);
        return;
    }
    if (n == 28) {
        RbzStoreBlock(n, data, false);
        IdentifierRead = ReadIdentifier(PanelImageRef, kTru);
        Timer1->SetEnabled(false);
        if (!RbzCheckIdentifier()) {
            IdentifierRefused();
            return;
        }
        CommState = odczyt_;
        LinkIsOf();
    }
    if (n == 14 && CheckBox6->Checked() && !RbzBlockHolds(n, data)) AppendDeviceLog(1);
    RbzStoreBlock(n, data);
    LogLine(QStringLiteral("addr: ") + IntToHexEven(std::uint32_t(RbzBlockOffset(n))));
    if (!ReadRunning()) return;
    SerialPort->G1.Tag = SerialPort->G1.Position = RbzReadBlockNo * 14;
    ++RbzReadBlockNo;
    if (RbzReadBlockNo > RbzLastBlock && m_readSawDamage) {
        // The sum and the form of a reply cannot show every pair of faults in it (a byte
        // lost and one inserted): on a line that damaged replies, each block is read once
        // more and taken only when two readings agree.
        LogLine(QStringLiteral("Rd : damaged replies seen: every block read again"));
        m_confirming = true;
        m_confirmMisses = 0;
        RbzReadBlockNo = 0;
    }
    if (RbzReadBlockNo > RbzLastBlock) EndRead();
    else RbzReadBlock(RbzReadBlockNo);
}

void TFormRbz::ConfirmReadBlock(int n, const u8 *data)
{
    u8 was[8];
    for (int k = 0; k < 8; ++k)
        was[k] = n <= rbz::LastImageBlock ? PanelImageRef[std::size_t(8 * n + k)] : RbzNameByte(8 * (n - 81) + k, true);
    if (std::memcmp(was, data, 8) != 0) {
        // Two readings differ: the new one is kept and read once more.
        LogLine(QStringLiteral("Rd : %1 read again with other bytes").arg(IntToHexEven(std::uint32_t(n))));
        if (++m_confirmMisses > RbzRewriteBound) {
            LinkLost();
            return;
        }
        RbzStoreBlock(n, data);
        ++m_passSteps;
        RbzReadBlock(n);
        return;
    }
    ++RbzReadBlockNo;
    if (RbzReadBlockNo > RbzLastBlock) EndRead();
    else RbzReadBlock(RbzReadBlockNo);
}

void TFormRbz::EndRead()
{
    SerialPort->G1.Tag = SerialPort->G1.Position = SerialPort->G1.Max;
    Timer1->SetEnabled(false);
    m_passPause = true;
    QTimer::singleShot(EndPauseMs, this, [this] {
        m_passPause = false;
        CommState = stop_;
        RbzReadBlockNo = RbzNoPass;
        DataReadDone = true;
        m_readOnUnknownLink = ControllerVersion.isEmpty();
        Timer1->SetEnabled(true);
        ShowDevices();
        ShowSettings();
        ShowIdentifier();
        if (FormLVLST && FormLVLST->isVisible()) FormLVLST->FormShow();
    });
}

void TFormRbz::IdentifierRefused()
{
    m_linkKnown = false;
    SerialPort->G1.Tag = SerialPort->G1.Position = 0;
    m_passPause = true;
    QTimer::singleShot(EndPauseMs, this, [this] {
        m_passPause = false;
        CommState = stop_;
        RbzReadBlockNo = RbzNoPass;
        RestoreBeforeRead(false);
        T10Dlg::Message(Tekst(txt::rbZlyIdentyfikator) + QStringLiteral("\r\r") + Tekst(txt::rbDalszaKomunikacja), T10Dlg::Error, false);
        ShowDevices();
        ShowSettings();
        ShowIdentifier();
        Timer1->SetEnabled(false);  // polling ends until the next command
    });
}

void TFormRbz::KeepBeforeRead()
{
    ImageBackup = PanelImage;
    ImageBackupRef = PanelImageRef;
    for (int i = 0; i < int(NamesBackup.size()); ++i) {
        NamesBackup[std::size_t(i)] = RbzNameByte(i);
        NamesBackupRef[std::size_t(i)] = RbzNameByte(i, true);
    }
}

void TFormRbz::RestoreBeforeRead(bool show)
{
    PanelImage = ImageBackup;
    PanelImageRef = ImageBackupRef;
    for (int i = 0; i < int(NamesBackup.size()); ++i) {
        RbzNameByte(i) = NamesBackup[std::size_t(i)];
        RbzNameByte(i, true) = NamesBackupRef[std::size_t(i)];
    }
    if (!show) return;
    ShowDevices();
    ShowSettings();
    ShowIdentifier();
}

bool TFormRbz::RbzCheckIdentifier()
{
    const QString id = ReadIdentifier(PanelImageRef, kTru);
    if (id == ReadIdentifier(PanelImage, kTru)) return true;
    if (!FormIdList || FormIdList->ListMatchingFiles(DeviceType, id, id) == 0) return false;
    if (FormIdList->exec() != QDialog::Accepted || FormIdList->SelectedName().isEmpty()) return false;
    u8 kept[232];
    std::memcpy(kept, PanelImageRef.data(), 232);
    // The file's extension is matched without regard to case.
    const QDir dir(DataDir);
    const QString wanted = FormIdList->SelectedName() + QStringLiteral(".K") + IntToHexEven(DeviceType);
    QString path = dir.filePath(wanted);
    for (const QString &n : dir.entryList(QDir::Files))
        if (n.compare(wanted, Qt::CaseInsensitive) == 0) path = dir.filePath(n);
    if (WindowHost().LoadDataFile && WindowHost().LoadDataFile(path) == 1) {
        AddRecentFile(RecentFiles, path);
        // The file now open is what a failed read gives back.
        KeepBeforeRead();
    }
    std::memcpy(PanelImageRef.data(), kept, 232);
    std::memcpy(PanelImage.data(), kept, 232);
    return true;
}

// ---- passes ----------------------------------------------------------------------

void TFormRbz::Button1Click(QObject *)
{
    if (ReadRunning()) return;
    if (WriteRunning()) return;  // a read inside a write would lose what the write has not sent
    if (!PortRSReadyOrSay()) return;
    KeepBeforeRead();
    CommState = odczyt_;
    RbzLastBlock = 176;
    if (SerialPort) {
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = 176 * 14;
        SerialPort->G1.Position = 0;
    }
    ProgressStepMax = 8;
    PassStarts();
    m_readSawDamage = m_confirming = false;
    RbzReadBlockNo = 0;
    RbzReadBlock(0);
}

void TFormRbz::PassStarts()
{
    Timer1->Tag = 10;
    m_ticksWithoutProgress = 0;
}

void TFormRbz::Button3Click(QObject *sender)
{
    if (CB_TYP->ItemIndex() == 10) return;
    const QString refused = QStringLiteral("\r\r") + Tekst(txt::rbZapisNiemozliwy);
    if (IdentifierRead.isEmpty()) {
        T10Dlg::Message(Tekst(txt::rbNieOdczytano) + refused, T10Dlg::Error, false);
        return;
    }
    if (IdentifierRead != ReadIdentifier(PanelImageRef, kTru) && IdentifierRead != ReadIdentifier(PanelImage, kTru)) {
        T10Dlg::Message(Tekst(txt::rbZlyIdentyfikator) + refused, T10Dlg::Error, false);
        return;
    }
    if (WriteRunning() || ReadRunning()) return;
    if (!PortRSReadyOrSay()) return;
    CB6->SetChecked(true);
    RbzLastBlock = 176;
    bool any = false;
    for (int n = 0; n < rbz::BlockCount && !any; ++n) any = RbzBlockChanged(n);
    if (!any) {
        if (sender && sender == FormNowaCz) return;
        if (T10Dlg::Message(Tekst(txt::rbNieZmieniono) + QStringLiteral("\r\r") + Tekst(txt::rbZapisacWszystko),
                            T10Dlg::Confirmation, true) != T10Dlg::Yes)
            return;
        CB6->SetChecked(false);
    }
    CommState = zapis_;
    m_blocksWritten = 0;
    m_writeRequestSent = false;
    if (SerialPort) {
        SerialPort->G1.Tag = 0;
        SerialPort->G1.Max = 176;
        SerialPort->G1.Position = 0;
    }
    ProgressStepMax = 8;
    PassStarts();
    RbzWriteBlockNo = 0;
    if (!LinkKnown()) {
        // The link came back since the data were read or written: the controller that
        // answers is asked for its identifier before anything is written to it.
        m_checkingLink = true;
        RbzReadBlock(28);
        return;
    }
    StartWrite();
}

bool TFormRbz::LinkKnown() const { return m_linkKnown && SerialPort && m_linkOpens == SerialPort->Opens(); }

void TFormRbz::LinkIsOf()
{
    m_linkKnown = SerialPort != nullptr;
    m_linkOpens = SerialPort ? SerialPort->Opens() : 0;
}

void TFormRbz::LinkChecked(int n, const u8 *data)
{
    if (n != 28 || !WriteRunning()) return;
    m_checkingLink = false;
    ++m_passSteps;
    TPanelImage answered = PanelImage;
    std::memcpy(answered.data() + 224, data, 8);
    const QString id = ReadIdentifier(answered, kTru);
    if (id == IdentifierRead) {
        LinkIsOf();
        StartWrite();
        return;
    }
    // Another controller: nothing is written, the data stay as they are.
    RbzWriteBlockNo = RbzNoPass;
    CommState = stop_;
    SerialPort->G1.Tag = SerialPort->G1.Position = 0;
    QString text = Tekst(txt::rbInnyKontroler);
    if (FormIdList && FormIdList->ListMatchingFiles(DeviceType, id, id) > 0) {
        QStringList names;
        for (int i = 0; i < FormIdList->ListBox1->count(); ++i) names << FormIdList->ListBox1->item(i)->text();
        text += QStringLiteral("\r\r") + Tekst(txt::rbJegoDane) + names.join(QStringLiteral(", "));
    }
    T10Dlg::Message(text + QStringLiteral("\r\r") + Tekst(txt::rbZapisNiemozliwy), T10Dlg::Error, false);
    Timer1->SetEnabled(true);
}

void TFormRbz::VerifyBlock(int n, const u8 *data)
{
    if (!WriteRunning() || m_rewriteBlock >= 0 || m_verifyIndex >= m_verifyBlocks.size() || n != m_verifyBlocks.at(m_verifyIndex))
        return;
    u8 sent[8];
    RbzBlockBytes(n, sent);
    ++m_passSteps;
    if (std::memcmp(sent, data, 8) == 0) {
        if (++m_verifyIndex >= m_verifyBlocks.size()) EndWrite();
        else RbzReadBlock(m_verifyBlocks.at(m_verifyIndex));
        return;
    }
    LogLine(QStringLiteral("Wr : %1 read back other bytes").arg(IntToHexEven(std::uint32_t(n))));
    if (++m_rewrites > RbzRewriteBound) {
        // The controller keeps other bytes than those written: the write fails.
        LinkLost();
        return;
    }
    m_rewriteBlock = n;
    SendWriteBlock(n);
}

void TFormRbz::StartWrite()
{
    m_blocksWritten = 0;
    m_writeRequestSent = false;
    m_verifying = false;
    m_verifyBlocks.clear();
    m_rewriteBlock = -1;
    // Everything written: the controller synchronises once the pass has ended.
    if (!CB6->Checked()) AskSync();
    for (int i = 232; i < 240; ++i) PanelImageRef[i] = 0;
    PassStarts();
    RbzWriteBlockNo = 0;
    SendWriteBlock(0);
}

void TFormRbz::WriteAck(int a)
{
    if (m_verifying) {
        // A block written again: read back once more.
        if (a != m_rewriteBlock) return;
        m_rewriteBlock = -1;
        ++m_passSteps;
        RbzReadBlock(m_verifyBlocks.at(m_verifyIndex));
        return;
    }
    // The exchange takes only the acknowledgement of the block sent.
    const bool matched = a == RbzWriteBlockNo;
    if (!matched) return;
    ++m_blocksWritten;
    if (!m_verifyBlocks.contains(a)) m_verifyBlocks << a;
    if (matched) {
        if (a == 28) {
            IdentifierRead = ReadIdentifier(PanelImage, kTru);
            LinkIsOf();
            ShowIdentifier();
        }
        // Block 29 goes with every write, also when it equals its reference.
        do
            ++RbzWriteBlockNo;
        while (RbzWriteBlockNo <= RbzLastBlock && CB6->Checked() && RbzWriteBlockNo != 29 && !RbzBlockChanged(RbzWriteBlockNo));
    }
    SerialPort->G1.Tag = SerialPort->G1.Position = std::min<int>(RbzWriteBlockNo, SerialPort->G1.Max);
    // Only the block sent is written: an answer for another one leaves its reference.
    if (matched) RbzBlockToReference(a);
    if (RbzWriteBlockNo <= RbzLastBlock) SendWriteBlock(RbzWriteBlockNo);
    else if (matched) EndWrite();
}

void TFormRbz::SendWriteBlock(int n)
{
    m_writeRequestSent = true;
    RbzWriteBlock(n);
}

void TFormRbz::UnaskedWriteAck(int block)
{
    if (!WriteRunning() || m_passPause || block >= rbz::BlockCount) return;
    LogLine(QStringLiteral("Wr : %1 acknowledged unasked: read back").arg(IntToHexEven(std::uint32_t(block))));
    // Part of the controller is written; the block is read back and written again where it differs.
    ++m_blocksWritten;
    if (!m_verifyBlocks.contains(block)) m_verifyBlocks << block;
}

void TFormRbz::EndWrite()
{
    // Every block written is read back: a frame the controller took with its sum holding
    // may still carry other bytes (two changes that leave the sum as it was).
    if (!m_verifying && !m_verifyBlocks.isEmpty()) {
        m_verifying = true;
        m_verifyIndex = 0;
        m_rewriteBlock = -1;
        m_rewrites = 0;
        ++m_passSteps;
        RbzReadBlock(m_verifyBlocks.first());
        return;
    }
    m_verifying = false;
    m_verifyBlocks.clear();
    SerialPort->G1.Tag = SerialPort->G1.Position = SerialPort->G1.Max;
    ShowDevices();
    Timer1->SetEnabled(false);
    m_passPause = true;
    QTimer::singleShot(EndPauseMs, this, [this] {
        m_passPause = false;
        CommState = stop_;
        RbzWriteBlockNo = RbzNoPass;
        Timer1->SetEnabled(true);
        SG_cz->Invalidate();
    });
}

void TFormRbz::Button2Click(QObject *)
{
    // A read cut short leaves no mix of the controller's blocks and the old data.
    if (ReadRunning() && !m_passPause) RestoreBeforeRead();
    m_checkingLink = m_verifying = m_confirming = false;
    RbzReadBlockNo = RbzWriteBlockNo = RbzNoPass;
    CommState = stop_;
    Timer1->SetEnabled(true);
}

// ---- sampling tick ---------------------------------------------------------------

void TFormRbz::Timer2Timer()
{
    if (!FormLVLST || FormLVLST->ChartFromFile) return;
    const QDateTime now = RbzClock();
    const int digit = now.time().minute() % 10;
    const bool mark = digit == 0 && LevelMarkDigit == 9;
    LevelMarkDigit = digit;
    for (int i = 0; i < 50; ++i) {
        if (i < 48 && SG_cz->Cells(0, i + 1).isEmpty()) continue;
        const u8 sample = (LevelStreaming || ControllerVersion.isEmpty()) ? u8(127) : SignalPercent(RbzLevels[std::size_t(i)]);
        FormLVLST->AddSample(i, sample, true, mark);
    }
    if (!LevelStreaming && FormLVLST->isVisible()) FormLVLST->RenderChart();  // the shown chart follows
    if (FormLVLST->LastDailySave == 0) FormLVLST->LastDailySave = DateTimeValue(now);
    if (mark && DateTimeValue(now) - FormLVLST->LastDailySave > 86399.0 / 86400.0) {
        FormLVLST->LastDailySave = DateTimeValue(now);
        FormLVLST->BitBtn1Click(nullptr);
    }
}
