/*
 * Builds the controller window and joins three things: the controls, the panel image and the
 * controller session. Settings travel between controls and image through field bindings, while the
 * session reaches the window through a table of callbacks made by Host(), so commands go down as
 * session calls and results come back as Show calls. The constructor needs its order: controls
 * first, then handlers, the callback table, the serial routes and the bindings, with the fixed
 * texts last. One timer drives the session's tick and a second, slower one feeds signal levels to
 * the chart. Closing undoes this: timers stop, the session closes, and ForgetWindow cuts the
 * global pointer and the routes.
 */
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

// The constructor does not set this, so callbacks that go through it test it for null first.
// ForgetWindow clears it.
TFormRbz *FormRbz = nullptr;
// Both the test start time and the sampling tick read this clock, so a replacement moves the two
// together.
std::function<QDateTime()> RbzClock = [] { return QDateTime::currentDateTime(); };

using u8 = std::uint8_t;

namespace {
const QString kTru = QStringLiteral("TRU");

// Caption n of the window's list of captions.
QString W(int n) { return TekstLine(txt::rbWindowTexts, n); }
}  // namespace

// Only the first argument after the program name counts, compared exactly and with regard to case:
// "/serw" in second place has no effect.
bool TFormRbz::ServiceMode()
{
    const QStringList args = QCoreApplication::arguments();
    return args.size() > 1 && args.at(1) == QLatin1String("/serw");
}

TFormRbz::TFormRbz(QWidget *owner)
    : TForm(owner), m_session(std::make_unique<TRbzSession>(TRbzHost(), RbzExchangeLink)),
      ControllerVersion(m_session->ControllerVersion), LevelStreaming(m_session->LevelStreaming)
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
        // The tag is the bit number of the bus address that the box stands for. ShowSettings and
        // CheckBox1Click both shift by it, so it must stay equal to the box's index.
        CheckBoxAddr[std::size_t(i)]->Tag = i;
        // Disabled for the user: the boxes show the address that ShowSettings takes from the
        // session.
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

    // These sizes replace the ones given above and follow the column and row counts. SG_WY, for
    // example, becomes 24 * (24 + 1) + 6 = 606 wide and 2 * (18 + 1) + 6 = 44 high, just enough to
    // show every cell with the scroll bars off.
    for (TStringGrid *g : {SG_EX, SG_WY, SG_WE}) {
        g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        g->setFixedSize(g->ColCount() * (g->DefaultColWidth() + 1) + 6, g->RowCount() * (g->DefaultRowHeight() + 1) + 6);
    }
    // Row 0 is the fixed heading, which leaves rows 1 to 48 for device positions 0 to 47. Code
    // that goes from a position to a row therefore adds 1.
    SG_cz = new TStringGrid(this, 14, 49);
    SG_cz->setObjectName(QStringLiteral("SG_cz"));
    SG_cz->SetFixedCols(0);
    SG_cz->SetFixedRows(1);
    SG_cz->SetDefaultRowHeight(18);
    SG_cz->SetOptions(DefaultGridOptions | goColSizing | goRowSizing);
    // One width for each of the 14 columns. A change in the column count must change this array
    // and the loop's limit too.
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
    SpinEdit2 = new TSpinEdit(this);
    SpinEdit2->hide();
    Label2 = new TLabel(this);
    Label2->hide();
    Button1 = new TButton(this, Tekst(txt::mnOdczyt));
    Button3 = new TButton(this, Tekst(txt::mnZapis));
    Button2 = new TButton(this, Tekst(txt::tbPrzerwij));
    for (TButton *b : {Button1, Button2, Button3}) b->hide();

    // The session sets the interval at the start and can change it later, or stop and start the
    // timer, through the callbacks from Host().
    Timer1 = new TTimer(this, m_session->TickMs);
    Timer1->SetPrecise(true);
    // 12 seconds between samples. Timer2Timer needs a period well under a minute, because it finds
    // its ten-minute marks by seeing the minute change.
    Timer2 = new TTimer(this, 12000);

    // handlers
    for (TCheckBox *c : CheckBoxAddr) c->OnClick = [this](TObject *s) { CheckBox1Click(s); };
    MaskEdit1->OnKeyPress = [this](TObject *, TKeyChar &k) { MaskEdit1KeyPress(k); };
    // The identifier is readable only while the button is held, and only with the password right.
    // The release below masks it again without testing the right, so a right lost in the meantime
    // cannot leave it readable.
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
    // Row 0 holds the input numbers, so only row 1 may be selected. A click on a number moves to
    // the cell below it, but through a zero timer, since the grid is still deciding on the refused
    // selection. With this window as the timer's context, the call is dropped if the window is
    // destroyed first.
    SG_WE->OnSelectCell = [this](TObject *, int c, int r, bool &can) {
        can = r == 1;
        if (r == 0) QTimer::singleShot(0, this, [this, c] { SG_WE->FocusCell(c, 1); });
    };
    SG_WE->OnDblClick = [this](TObject *) { SG_WEToggle(); };
    SG_WE->OnKeyPress = [this](TObject *, TKeyChar &k) {
        if (k == TKeyChar(' ')) {
            SG_WEToggle();
            // The key is cleared so that the space does not also reach the grid as typed input.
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

    // The session was constructed with an empty table. It is filled only here because the
    // callbacks use controls and timers that have to exist first.
    m_session->Host() = Host();
    if (SerialPort) {
        m_session->InstallRoute([] { return FormRbz && FormShowing(FormRbz); });
        TLinkRouteHandler live;
        // Bytes come by this route only while levels are streaming; the session's own route is
        // installed separately above.
        live.Active = [] { return FormRbz && FormRbz->LevelStreaming; };
        live.Run = [](const QByteArray &batch) {
            if (!FormLVLST) return;
            // Each byte is one sample: the low seven bits are the level and the top bit is a flag.
            // 0xC0, for instance, gives level 64 with the flag set. Live samples go to series 50,
            // just past the series 0 to 49 that Timer2Timer fills.
            for (char c : batch) FormLVLST->AddSample(50, SignalPercent(u8(c) & 0x7F), false, (u8(c) & 0x80) != 0);
            // Scrolled once for the whole batch, by the number of samples added, instead of once
            // per byte.
            FormLVLST->ScrollLive(int(batch.size()));
        };
        SerialPort->SetRoute(TLinkRoute::LiveLevels, live);
    }
    ScrollPageContent(this);
    BindSettings();
    FormCreate();
}

TFormRbz::~TFormRbz() { ForgetWindow(); }

// Runs at close and again from the destructor. Deletion comes later than the close, so by then the
// global may be null or point to a newer window; the test makes the second call do nothing and
// leaves the newer window's pointer and live route alone. It must follow FormClose, which still
// uses the attached session.
void TFormRbz::ForgetWindow()
{
    if (FormRbz != this) return;
    FormRbz = nullptr;
    m_session->Detach();
    if (SerialPort) SerialPort->ClearRoute(TLinkRoute::LiveLevels);
}

void TFormRbz::FormCreate()
{
    SetCaption(Tekst(txt::rbCaption));
    RestoreFormGridPos(this, SG_cz, RegistryKey + QStringLiteral("\\pos"));
    CB_TYP->Items().Clear();
    // The item index is the bus mode itself, 0 to 14. ShowSettings selects by that number, so the
    // order matters.
    for (int m = 0; m <= 14; ++m) CB_TYP->Items().Add(BusModeText(m));
    TestStart = 0;
    StaticText1->SetCaption(QString());
    // The 48 outputs fill two rows of 24. Output 30 has n = 29, which lands in column 29 % 24 = 5
    // of row 29 / 24 = 1.
    for (int n = 0; n < 48; ++n) SG_WY->SetCells(n % 24, n / 24, QString::number(n + 1));
    // Only the number row is filled here. Row 1 takes its NO or NC text from the bindings.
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
    m_session->IdentifierRead.clear();
    // Empties the device rows and keeps the heading. Column 0 matters beyond its looks:
    // Timer2Timer takes an empty cell there as a position not in use, so a leftover number would
    // keep that position sampled.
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
    m_session->Close();
    SetCaption(Tekst(txt::rbCaption));
    // Back to the normal state before saving, so that the position is not taken from the maximised
    // window.
    SetWindowState(wsNormal);
    SaveFormGridPos(this, SG_cz, RegistryKey + QStringLiteral("\\pos"));
}

bool TFormRbz::ReadRunning() const { return m_session->ReadRunning(); }
bool TFormRbz::WriteRunning() const { return m_session->WriteRunning(); }
void TFormRbz::AskSync() { m_session->AskSync(); }

// ---- settings ----------------------------------------------------------------

void TFormRbz::BindSettings()
{
    m_bindings = std::make_unique<TFieldBindings>(&PanelImage, &PanelImageRef);
    TFieldBindings &page = *m_bindings;
    page.Bind(RG_okr, {rbz::PollPeriodAddr, 1});
    // This binding and the next share one byte. Their masks keep the two check boxes apart, so
    // storing one must not disturb the other's bit.
    page.Bind(CB_DZ, {rbz::SignalAddr, 1, 0x02});
    page.Bind(CB_LED, {rbz::SignalAddr, 1, 0x01});
    // Both radio buttons are bound to the same bit: 0 selects NO and 1 selects NC.
    page.Bind(RB_NO, {rbz::InputTypeAddr, 1, 0x01}, 0);
    page.Bind(RB_NC, {rbz::InputTypeAddr, 1, 0x01}, 1);
    // The inputs' wiring: NO or NC, one bit each; a toggle is the user's change.
    for (int n = 0; n < SG_WE->ColCount(); ++n) {
        // Eight inputs to a byte, lowest bit first. Input 14 has n = 13, so it is in byte 13 / 8 =
        // 1 under the mask 1 << 5 = 0x20.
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
                // A partial identifier returns before any byte is touched, so the stored one
                // survives while the user is still typing. Once complete, digits 2i and 2i + 1
                // make byte i: text starting 1A2B gives 0x1A and then 0x2B.
                if (t.size() != 2 * int(b.size()) || !CurrentUserHas(urCommPasswords)) return;
                for (int i = 0; i < int(b.size()); ++i) b[std::size_t(i)] = u8(HexToInt(t.mid(2 * i, 2)));
            });
}

// Brings the settings controls in line with the session and the image. The order counts near the
// end: the bus mode is selected first, because the lock is then read back from that selection.
void TFormRbz::ShowSettings()
{
    TRbzSession &s = *m_session;
    Label15->setVisible(s.BusMode > 5);
    // The session's own value is cut to six bits, not just the shown one. 0xE5 becomes 0x25: boxes
    // 0 and 2 are ticked, while bit 5 has no box and appears only in the hex text.
    s.BusAddress &= 0x3F;
    StaticText5->SetCaption(IntToHexEven(s.BusAddress) + QStringLiteral(" hex"));
    for (TCheckBox *c : CheckBoxAddr) c->SetChecked((s.BusAddress >> c->Tag) & 1);
    // The versions are compared as text, character by character: 1.10 passes because its third
    // character sorts after the 0 of 1.04, and 1.03 fails. With no version known, both buttons
    // stay hidden.
    const bool nc = !ControllerVersion.isEmpty() && ControllerVersion >= QStringLiteral("1.04");
    RB_NO->setVisible(nc);
    RB_NC->setVisible(nc);
    // A mode above 14 has no item in the list, so nothing is selected.
    CB_TYP->SetItemIndex(s.BusMode <= 14 ? s.BusMode : -1);
    // The identifier is left out because a refresh from the image would replace one that is half
    // typed and not stored yet. ShowIdentifier refreshes it on its own.
    for (TFieldBinding *b : m_bindings->All())
        if (b->Control() != MaskEdit1) b->Refresh();
    SG_cz->Invalidate();
    SG_WE->Invalidate();
    SG_WY->Invalidate();
    SG_EX->Invalidate();
    // Item 10 disables the controls below; the next call with another mode enables them again.
    const bool locked = CB_TYP->ItemIndex() == 10;
    for (QWidget *w : std::initializer_list<QWidget *>{SG_WY, SG_WE, RG_okr, CB_DZ, CB_LED, BitBtn6, BitBtn5, RB_NO, RB_NC})
        w->setEnabled(!locked);
}

void TFormRbz::CheckBox1Click(TObject *sender)
{
    auto *c = dynamic_cast<TCheckBox *>(sender);
    // The controller's own bus address goes into the image only while it answers.
    if (c && !ControllerVersion.isEmpty()) RbzSetBusAddressBit(c->Tag, c->Checked());
    // The text is read from the image and not from the boxes, so it stays true to the image even
    // when the click above was not stored.
    StaticText5->SetCaption(IntToHexEven(RbzBusAddressByte()) + QStringLiteral(" hex"));
}

// The settings' handlers store through their bindings (the controls run them by themselves).
void TFormRbz::RG_okrClick() { m_bindings->Find(RG_okr)->Store(); }
void TFormRbz::CB_DZClick() { m_bindings->Find(CB_DZ)->Store(); }
void TFormRbz::CB_LEDClick() { m_bindings->Find(CB_LED)->Store(); }

// Serves both buttons. Only the checked one stores, since the two write opposite values to the
// same bit.
void TFormRbz::RB_NOClick()
{
    for (TRadioButton *r : {RB_NO, RB_NC})
        if (r->Checked()) m_bindings->Find(r)->Store();
}

// Without the password right every key is dropped. Otherwise letters are raised to upper case
// before the test, so a is accepted as A while g is dropped.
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

// Reads up to byte 10, so the frame must have at least 11 bytes. The counts at 4, 6 and 8 are two
// bytes each, high byte first: 0x01 0x2C is 300.
void TFormRbz::ShowStatistics(const u8 *f)
{
    const int A = f[4] << 8 | f[5], B = f[6] << 8 | f[7], C = f[8] << 8 | f[9], N = f[10];
    // The last non-zero count of the three is used, and the capacity is chosen to go with it or
    // with the poll period. With A = 40, B = 25, C = 0, N = 5 and period 2, S is 25 and H is 300,
    // so the load is 30 * 100 / 300 = 10%. The division drops the fraction, and H cannot be zero.
    const int S = C > 0 ? C : B > 0 ? B : A;
    const int p = RbzPollPeriod();
    const int H = (C > 0 || p == 0) ? 150 : (B > 0 || p == 1) ? 300 : 450;
    Label3->SetCaption(Tekst(txt::rbWszystkieCzujki) + QString::number(S + N) + QStringLiteral(" / ") +
                       Tekst(txt::rbCzujkiZalogowane) + QString::number(N) + QStringLiteral(" / ") +
                       Tekst(txt::rbZajetosc) + QString::number((S + N) * 100 / H) + QStringLiteral("% "));
}

// ---- commands ------------------------------------------------------------------

void TFormRbz::BitBtn1Click() { m_session->TestCommand(2); }
void TFormRbz::BitBtn2Click() { m_session->ToggleTestMode(); }
void TFormRbz::BitBtn3Click() { m_session->StartTest(DateTimeValue(RbzClock())); }
void TFormRbz::BitBtn4Click() { m_session->Synchronise(); }

void TFormRbz::BitBtn5Click()
{
    if (FormNowaCz) FormNowaCz->show();
}

void TFormRbz::BitBtn7Click()
{
    // The running pass is tested here as well as by the disabled button. This path opens the chart
    // as a modal dialog, while the double click in the grid opens it beside the window.
    if (ReadRunning() || WriteRunning() || !FormLVLST) return;
    FormLVLST->exec();
}

void TFormRbz::SG_czDblClick()
{
    if (ReadRunning() || WriteRunning() || !FormLVLST) return;
    // Column 11 is the level column, the same one that the ShowLevels callback redraws.
    if (SG_cz->Col() == 11) FormLVLST->show();
}

// ---- what the session shows ----------------------------------------------------

TRbzHost TFormRbz::Host()
{
    TRbzHost h;
    h.TickEnabled = [this] { return Timer1->Enabled(); };
    h.SetTickEnabled = [this](bool on) { Timer1->SetEnabled(on); };
    h.TickInterval = [this] { return Timer1->Interval(); };
    h.SetTickInterval = [this](int ms) { Timer1->SetInterval(ms); };
    h.ShowLinkState = [this](const QString &t, TColor back, TColor font) { ShowLinkState(t, back, font); };
    h.ShowVoltage = [this](std::optional<double> v) { ShowVoltage(v); };
    h.ShowTestLamp = [this](bool on) { Image2->setVisible(on); };
    h.EnableTestModeButton = [this](bool on) { BitBtn2->setEnabled(on); };
    h.ShowPassRunning = [this](bool runs) { BitBtn7->setEnabled(!runs); };
    h.ShowStatus = [this] { UpdateStatusDisplays(); };
    h.ShowSettings = [this] { ShowSettings(); };
    h.ShowDeviceStatus = [this] { ShowDeviceStatus(); };
    h.ShowOutputs = [this] {
        SG_WY->Invalidate();
        SG_EX->Invalidate();
    };
    h.ShowInputs = [this] { SG_WE->Invalidate(); };
    h.ShowLevels = [this] { RedrawGridColumn(11); };
    h.ShowStatistics = [this](const u8 *f) { ShowStatistics(f); };
    h.ShowIdentifier = [this] { ShowIdentifier(); };
    h.ShowDevices = [this] { ShowDevices(); };
    h.ShowData = [this] { ShowData(); };
    h.DataRead = [this] {
        ShowData();
        if (FormLVLST && FormLVLST->isVisible()) FormLVLST->FormShow();
    };
    h.DataWritten = [this] { SG_cz->Invalidate(); };
    h.DeviceLogOn = [this] { return CheckBox6->Checked(); };
    h.AppendDeviceLog = [this](int p) { AppendDeviceLog(p); };
    h.NewDeviceDialogOpen = [] { return FormNowaCz && FormNowaCz->isVisible(); };
    h.NewDeviceReport = [](std::uint32_t serial, u8 type) {
        // The first report wins. A non-zero serial means one has already been taken, and later
        // reports are ignored until the dialog's field is zero again.
        if (!FormNowaCz || FormNowaCz->ReceivedSerial != 0) return;
        FormNowaCz->ReceivedSerial = std::int32_t(serial);
        FormNowaCz->ReceivedType = type;
    };
    h.Error = [](const QString &t) { T10Dlg::Message(t, T10Dlg::Error, false); };
    h.Confirm = [](const QString &t) { return T10Dlg::Message(t, T10Dlg::Confirmation, true) == T10Dlg::Yes; };
    h.BoxShowing = [] { return T10Dlg::BoxShowing(); };
    h.DataFilesOf = [](const QString &id) {
        QStringList names;
        if (FormIdList && FormIdList->ListMatchingFiles(DeviceType, id, id) > 0)
            for (int i = 0; i < FormIdList->ListBox1->count(); ++i) names << FormIdList->ListBox1->item(i)->text();
        return names;
    };
    h.ChooseDataFileOf = [](const QString &id) {
        // No matching file and a cancelled choice both give None. Chosen means that a file was
        // picked but not loaded, and Opened that the host reported 1; only then does the path join
        // the recent files.
        if (!FormIdList || FormIdList->ListMatchingFiles(DeviceType, id, id) == 0) return TRbzHost::TFileChoice::None;
        if (FormIdList->exec() != QDialog::Accepted || FormIdList->SelectedName().isEmpty()) return TRbzHost::TFileChoice::None;
        // The file's extension is matched without regard to case.
        const QDir dir(DataDir);
        const QString wanted = FormIdList->SelectedName() + QStringLiteral(".K") + IntToHexEven(DeviceType);
        QString path = dir.filePath(wanted);
        // Finds the name as it is really written in the folder, which matters where file names are
        // case-sensitive. With several matches the last one listed is used, and with none the path
        // stays as built.
        for (const QString &n : dir.entryList(QDir::Files))
            if (n.compare(wanted, Qt::CaseInsensitive) == 0) path = dir.filePath(n);
        if (!(WindowHost().LoadDataFile && WindowHost().LoadDataFile(path) == 1)) return TRbzHost::TFileChoice::Chosen;
        AddRecentFile(RecentFiles, path);
        return TRbzHost::TFileChoice::Opened;
    };
    return h;
}

void TFormRbz::ShowLinkState(const QString &text, TColor back, TColor font)
{
    Label8->SetColor(back);
    Label8->SetFontColor(font);
    if (Label8->Caption() != text) Label8->SetCaption(text);
}

void TFormRbz::ShowVoltage(std::optional<double> volts)
{
    if (!volts) {
        STV->SetCaption(QStringLiteral("??"));
        return;
    }
    // Both limits are exclusive, so exactly 11.0 is red. 12.6 shows as 12.6V on lime, and 9.5 is
    // padded to four characters and red. An unknown voltage changes only the text and keeps the
    // last colour.
    STV->SetColor(*volts > 11.0 && *volts < 13.9 ? clLime : clRed);
    STV->SetCaption(QStringLiteral("%1").arg(*volts, 4, 'f', 1) + QLatin1Char('V'));
}

void TFormRbz::ShowData()
{
    ShowDevices();
    ShowSettings();
    ShowIdentifier();
}

void TFormRbz::Timer1Timer() { m_session->Tick(); }

void TFormRbz::UpdateStatusDisplays()
{
    // The status panels stand still while levels are streaming.
    if (LevelStreaming) return;
    // The counter runs from 0 to 10, so the slower part below is done on one call in eleven. The
    // synchronisation state further down is refreshed on every call.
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
        // Bit 0x40, jamming at this moment, goes before the count, which tells only that some was
        // recorded. The strength is shown in both cases and replaced by dashes when there is
        // neither.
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
    // The tests run from the weakest state to the strongest, each overriding the one before. 0x28
    // gives the in-progress text with the problem added, on yellow; with 0x10 set as well, the
    // whole text is replaced and the colour is red.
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


// ---- passes ----------------------------------------------------------------------

void TFormRbz::Button1Click(QObject *) { m_session->StartRead(); }
// Tells the session whether the new-device dialog asked for the write. The null test is needed
// because a call without a sender would otherwise equal a dialog pointer that is null too.
void TFormRbz::Button3Click(QObject *sender) { m_session->StartWrite(sender && sender == FormNowaCz); }
void TFormRbz::Button2Click(QObject *) { m_session->Stop(); }

// ---- sampling tick ---------------------------------------------------------------

void TFormRbz::Timer2Timer()
{
    if (!FormLVLST || FormLVLST->ChartFromFile) return;
    const QDateTime now = RbzClock();
    const int digit = now.time().minute() % 10;
    // True once every ten minutes, on the first tick after the minute's last digit goes from 9 to
    // 0. Ticks at 14:39:54, 14:40:06 and 14:40:18 give false, true and false. The digit starts at
    // -1, so the very first tick cannot be a mark.
    const bool mark = digit == 0 && LevelMarkDigit == 9;
    LevelMarkDigit = digit;
    for (int i = 0; i < 50; ++i) {
        // Positions 0 to 47 are skipped when their row has no number in column 0. Series 48 and 49
        // have no device row and are sampled every time.
        if (i < 48 && SG_cz->Cells(0, i + 1).isEmpty()) continue;
        // 127 goes in place of a percentage when there is no current reading, either because
        // levels are streaming or because no controller has answered.
        const u8 sample = (LevelStreaming || ControllerVersion.isEmpty()) ? u8(127) : SignalPercent(RbzLevels[std::size_t(i)]);
        FormLVLST->AddSample(i, sample, true, mark);
    }
    if (!LevelStreaming && FormLVLST->isVisible()) FormLVLST->RenderChart();  // the shown chart follows
    // Zero means that no save time is set yet. The day is counted from this tick, so opening the
    // window does not cause a save at once.
    if (FormLVLST->LastDailySave == 0) FormLVLST->LastDailySave = DateTimeValue(now);
    // Times are in days, so the limit is one second under 24 hours. A save also needs a ten-minute
    // mark, and the new time is noted before the chart's handler runs.
    if (mark && DateTimeValue(now) - FormLVLST->LastDailySave > 86399.0 / 86400.0) {
        FormLVLST->LastDailySave = DateTimeValue(now);
        FormLVLST->BitBtn1Click(nullptr);
    }
}
