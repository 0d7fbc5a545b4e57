#include "comm/UnitKeypad6.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include "comm/KeypadParts.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitOLModem.h"
#include "comm/UnitOLRS.h"
#include "comm/UnitZegar.h"
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"

TFormkeypad6 *FormKeypad6 = nullptr;


TFormkeypad6::TFormkeypad6(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormKeypad6"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    resize(519, 340);

    // ---- keypad picture ----
    E5 = new TEdit(this);
    E5->setGeometry(6, 8, 120, 22);
    E5->SetPasswordChar('*');
    E5->SetReadOnly(true);
    E5->setFocusPolicy(Qt::NoFocus);

    // LEDs 1..8 under "-ALARM-"; 9, 10 "A", "B" under "-DOZÓR-"; 11, 12 "A", "B"; 13..16 (never lit).
    Panel2 = new TPanel(this);
    Panel2->setGeometry(6, 34, 188, 92);
    Label3 = NewKeypadLabel(Panel2, 0, 2, QStringLiteral("-") + Tekst(txt::kpAlarm) + QStringLiteral("-"));
    Label3->move((188 - Label3->width()) / 2, 2);
    auto ledLabel = [this](int n, const QString &text) {
        TLabel *l = NewKeypadLabel(Panel2, 0, 0, text);
        const QRect g = Leds[n]->geometry();
        l->move(g.center().x() - l->width() / 2 + 1, g.bottom() + 1);
    };
    for (int n = 0; n < 8; ++n) {
        Leds[n] = NewKeypadShape(Panel2, 8 + 22 * n, 18, 14, 14, QString(), false);
        ledLabel(n, QString::number(n + 1));
    }
    Label8 = NewKeypadLabel(Panel2, 4, 45, QStringLiteral("-") + Tekst(txt::kpDozor) + QStringLiteral("-"));
    for (int n = 8; n < 16; ++n) {
        const int x = n < 10 ? 8 + 22 * (n - 8) : n < 12 ? 60 + 22 * (n - 10) : 110 + 18 * (n - 12);
        Leds[n] = NewKeypadShape(Panel2, x, 60, 14, 14, QString(), false);
    }
    Label8->move(Leds[8]->x() - 4, 45);
    for (int n = 8; n < 16; ++n) ledLabel(n, n < 12 ? QString(QChar('A' + (n % 2))) : QString::number(n + 1));
    for (int n = 0; n < 16; ++n) Leds[n]->setObjectName(QStringLiteral("ZShape%1").arg(n + 1));

    Panel3 = new TPanel(this);
    Panel3->setGeometry(150, 136, 44, 116);
    Panel3->hide();
    for (int i = 0; i < 4; ++i) {
        PartitionLeds[i] = NewKeypadShape(Panel3, 14, 8 + 28 * i, 14, 14, QString(), false);
        PartitionLeds[i]->hide();
    }

    // Keys in the order of their names; the picture puts "*", "0", "#" in the last row.
    static const char *keyTexts[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "#", "*"};
    static const int keyCodes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, KeyHash, KeyStar};
    static const int keyCells[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 9};
    for (int k = 0; k < 12; ++k) {
        const int cell = keyCells[k];
        TZShape *key = NewKeypadShape(this, 30 + 48 * (cell % 3), 130 + 28 * (cell / 3), 41, 26,
                                QString::fromLatin1(keyTexts[k]), true, 3);
        key->setObjectName(QStringLiteral("ZShape%1").arg(26 + 2 * k));
        key->Brush().SetColor(clWhite);
        key->Tag = keyCodes[k];
        key->installEventFilter(this);
        Keys[k] = key;
    }
    Panel4 = new TPanel(this);
    Panel4->setGeometry(6, 244, 188, 40);
    LedZa = NewKeypadShape(Panel4, 4, 5, 14, 14, QString(), false);
    Label9 = NewKeypadLabel(Panel4, 20, 5, Tekst(txt::kpZasilanie));
    LedAw = NewKeypadShape(Panel4, Label9->x() + Label9->width() + 6, 5, 14, 14, QString(), false);
    Label2 = NewKeypadLabel(Panel4, LedAw->x() + 16, 5, Tekst(txt::kpAwaria));
    LedTel = NewKeypadShape(Panel4, 4, 22, 14, 14, QString(), false);
    Label10 = NewKeypadLabel(Panel4, 20, 22, Tekst(txt::kpTelefon));
    LabelServis = NewKeypadLabel(this, 134, 12, Tekst(txt::kpService));
    LabelServis->hide();

    BitBtn1 = new TButton(this, Tekst(txt::kpAwarie));
    BitBtn2 = new TButton(this, Tekst(txt::kpZegar));
    Button2 = new TButton(this, Tekst(txt::kpSzczegoly));
    BitBtn3 = new TButton(this, Tekst(txt::kpZamknij));
    BitBtn1->setGeometry(6, 288, 92, 25);
    BitBtn2->setGeometry(102, 288, 92, 25);
    Button2->setGeometry(6, 313, 92, 25);
    BitBtn3->setGeometry(102, 313, 92, 25);
    BitBtn1->OnClick = [this](QObject *s) { BitBtn1Click(s); };
    BitBtn2->OnClick = [this](QObject *s) { BitBtn2Click(s); };
    Button2->OnClick = [this](QObject *s) { Button2Click(s); };
    BitBtn3->OnClick = [this](QObject *s) { BitBtn3Click(s); };
    Edit1 = new TEdit(this);
    Edit1->setGeometry(0, 0, 1, 1);

    // ---- lamp board ----
    PanelWe = new TPanel(this);
    PanelWe->setGeometry(200, 2, 315, 112);
    NewKeypadLabel(PanelWe, 4, 6, Tekst(txt::kpWejscia));
    const int stIds[5] = {txt::kpSt0, txt::kpSt1, txt::kpSt2, txt::kpSt3, txt::kpSt4};
    for (int i = 0; i < 5; ++i) ST[i] = NewKeypadLabel(PanelWe, 4, 3 + 16 * (i + 1) + 5 + 3, Tekst(stIds[i]));
    ONLN_ind = NewKeypadLabel(PanelWe, 4, 98, QStringLiteral(" "));
    for (int n = 1; n <= 8; ++n)
        for (int i = 0; i <= 5; ++i) {
            const int sz = i == 0 ? 25 : 20;
            const int left = 100 + 23 * (n - 1) + 4 * i + (i > 0 ? 3 : 0);
            const int top = 3 + 16 * i + (i > 0 ? 5 : 0);
            InputLamps[n - 1][i] = NewKeypadShape(PanelWe, left, top, sz, sz, i == 0 ? QString::number(n) : QString(), true);
        }
    PanelStr = new TPanel(this);
    PanelStr->setGeometry(200, 116, 188, 222);
    NewKeypadLabel(PanelStr, 4, 8, Tekst(txt::kpStrefy));
    const int sstIds[8] = {txt::kpSst1, txt::kpSst2, txt::kpSst3, txt::kpSst4,
                           txt::kpSst5, txt::kpSst6, txt::kpSst7, txt::kpSst8};
    for (int j = 0; j < 8; ++j) SST[j] = NewKeypadLabel(PanelStr, 4, 4 + 17 * (j + 1) + 5 + 3, Tekst(sstIds[j]));
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 9; ++j) {
            const int left = 80 + 35 * (i - 1) + 4 * j + (j > 1 ? 3 : 0);
            const int top = 4 + 17 * (j - 1) + (j > 1 ? 5 : 0);
            PartitionLamps[i - 1][j - 1] = j == 1 ? NewKeypadShape(PanelStr, left, top, 35, 25, QString(QChar('A' + i - 1)), true)
                                                  : NewKeypadShape(PanelStr, left, top, 30, 20, QString(), true);
        }
    PanelWy = new TPanel(this);
    PanelWy->setGeometry(390, 116, 125, 222);
    NewKeypadLabel(PanelWy, 4, 6, Tekst(txt::kpWyjscia).toUpper());
    for (int n = 1; n <= 5; ++n) {
        OutputLamps[n - 1] = NewKeypadShape(PanelWy, 5, 25 * n + 5, 35, 25, QString::number(n), n <= 4);
        SW[n - 1] = NewKeypadLabel(PanelWy, 42, 25 * n + 10, QString());
        SW[n - 1]->setMinimumWidth(80);
        SW[n - 1]->setAutoFillBackground(true);
    }

    SG1 = new TStringGrid(this, 4, 16);
    SG1->setGeometry(4, 344, 511, 230);
    SG1->SetFixedCols(0);
    SG1->SetFixedRows(0);
    SG1->SetDefaultColWidth(120);
    SG1->SetDefaultRowHeight(13);

    TimerLED.setInterval(128);
    Timer1.setInterval(500);
    TimerLED.setTimerType(Qt::PreciseTimer);
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&TimerLED, &QTimer::timeout, this, [this] { TimerLEDTimer(); });
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>()) w->installEventFilter(this);
}

void TFormkeypad6::SpeedButton1Click()
{
    setWindowTitle(FileNameNoExt(DataFileName) + QStringLiteral("  ") + IntToHexEven(OnlineState.PanelClock[0]) +
                   QLatin1Char(':') + IntToHexEven(OnlineState.PanelClock[1]));
}

void TFormkeypad6::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    OnlineState.Kv6PollPartition = 0;
    SpeedButton1Click();
    TimerLED.start();
    Patterns = TKv6Leds{};
    OnlineState.Kv6KeyQueue.clear();
    if (CommState == stop_) SendOnlineRs(OnlineState.Kv6PollPartition);
    else if (CommState == modem_ready_) SendOnlineModem(OnlineState.Kv6PollPartition);
    Timer1.start();
    for (int n = 1; n <= 8; ++n)
        for (TZShape *l : InputLamps[n - 1]) l->setToolTip(KeypadLcdName(LcdInputNamesAddr, n));
    for (int i = 1; i <= 2; ++i)
        for (TZShape *l : PartitionLamps[i - 1]) l->setToolTip(KeypadLcdName(LcdPartitionNamesAddr, i));
    for (int n = 1; n <= 5; ++n) OutputLamps[n - 1]->setToolTip(KeypadLcdName(LcdOutputNamesAddr, n));
}

void TFormkeypad6::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    if (CommState == online_) CommState = stop_;
    if (CommState == modem_online_) CommState = modem_ready_;
    Timer1.stop();
    TimerLED.stop();
    // A request queued here never reaches a later session.
    ClearOnlineRequests();
    // Nor a key typed before.
    ModemKeyFrame.clear();
    if (FormAwarie && FormAwarie->isVisible()) FormAwarie->hide();
}

void TFormkeypad6::Heartbeat(int ticks)
{
    ONLN_ind->setText(ONLN_ind->text() == QLatin1String(".") ? QStringLiteral(" ") : QStringLiteral("."));
    ONLN_ind->Tag = ticks;
}

void TFormkeypad6::ApplyLeds()
{
    // The next poll asks for the other partition.
    OnlineState.Kv6PollPartition = std::uint8_t(1 - OnlineState.Kv6PollPartition);
    Kv6Leds(OnlineState, Patterns);
    LabelServis->setVisible(Patterns.Service);
    SpeedButton1Click();
}

void TFormkeypad6::PaintLeds(std::uint8_t phase)
{
    const TColor off = Panel2->Color();
    for (int n = 0; n < 16; ++n)
        Leds[n]->Brush().SetColor((Patterns.Led[n] & phase) ? (n == 8 || n == 9 ? clLime : clRed) : off);
    LedZa->Brush().SetColor((Patterns.Za & phase) ? clLime : off);
    LedTel->Brush().SetColor((Patterns.Tel & phase) ? clRed : off);
    LedAw->Brush().SetColor((Patterns.Aw & phase) ? clYellow : off);
}

void TFormkeypad6::TimerLEDTimer()
{
    if (!isVisible()) {
        TimerLED.stop();
        return;
    }
    Phase = Phase <= 1 || Phase > 128 ? 0x80 : std::uint8_t(Phase >> 1);
    PaintLeds(Phase);
    const QString t = KeyQueueText(OnlineState.Kv6KeyQueue);
    if (E5->Text() != t) E5->SetText(t);
}

void TFormkeypad6::LightLamp(TZShape *lamp, TColor brush, TColor pen, TColor font)
{
    lamp->Brush().SetColor(brush);
    lamp->Pen().SetColor(pen);
    if (lamp->Font().Color() != font) {
        lamp->Font().SetColor(font);
        lamp->update();
    }
}

void TFormkeypad6::Timer1Timer()
{
    const bool alive = ONLN_ind->Tag > 0;
    std::array<bool, 6> stUsed{};
    for (int n = 1; n <= 8; ++n) {
        const bool inUse = ImageVarByte(pv::typ_czujnik, n - 1) != 0;
        const std::uint8_t st = OnlineState.InputStates[n];
        auto &row = InputLamps[n - 1];
        if (inUse && alive) {
            LightLamp(row[0], clAqua, clBlack, clBlack);
            for (int i = 1; i <= 5; ++i) {
                const TColor c = InputRowColor(i, st);
                if (c != clBtnFace) stUsed[i] = true;
                LightLamp(row[i], c, clBlack, clBlack);
            }
        } else {
            for (TZShape *l : row) LightLamp(l, clBtnFace, clBtnShadow, inUse ? clBlack : clBtnShadow);
        }
    }
    for (int i = 1; i <= 5; ++i) ST[i - 1]->SetColor(stUsed[i] ? InputRowColor(i, 0xFF) : clBtnFace);

    // Unlike the KV-10 board, a dead link darkens the partition lamps too.
    std::array<bool, 10> sstUsed{};
    for (int i = 1; i <= 2; ++i) {
        const std::uint8_t st = alive ? OnlineState.PartitionStates[i - 1] : 0;
        const bool inUse = ImageVarByte(pv::we_strefy0, i - 1) != 0;
        const TColor pen = inUse ? clBlack : clBtnShadow;
        auto &col = PartitionLamps[i - 1];
        QFont f = col[0]->Font().Font();
        if (f.bold() != inUse) {
            f.setBold(inUse);
            col[0]->SetFont(f, pen);
        }
        LightLamp(col[0], alive ? clAqua : clBtnFace, pen, pen);
        for (int j = 2; j <= 9; ++j) {
            const TColor c = PartitionRowColor(j, st);
            if (c != clBtnFace) sstUsed[j] = true;
            LightLamp(col[j - 1], c, pen, pen);
        }
    }
    for (int j = 2; j <= 9; ++j) SST[j - 2]->SetColor(sstUsed[j] ? PartitionRowColor(j, 0xFF) : clBtnFace);

    for (int k = 1; k <= 5; ++k) {
        const std::uint8_t shown = Kv6OutputShownState(OnlineState.OutputStates[k]);
        const TOutputLamp o = OutputLampStep(shown, alive, OutputLamps[k - 1]->Brush().Color());
        OutputLamps[k - 1]->Brush().SetColor(o.Lamp);
        SW[k - 1]->SetColor(o.Legend);
        if (SW[k - 1]->text() != o.Text) SW[k - 1]->setText(o.Text);
    }

    if (ONLN_ind->Tag > 0) --ONLN_ind->Tag;
    if (FormAwarie && FormAwarie->isVisible()) {
        if (FormAwarie->RefreshCountdown < 1) TroubleRequest.Pending = true;
        else --FormAwarie->RefreshCountdown;
    }
}

void TFormkeypad6::KeyMouseDown(TZShape *key)
{
    key->Brush().SetColor(clSilver);
    QueueKey(OnlineState.Kv6KeyQueue, key->Tag);
}

void TFormkeypad6::KeyMouseUp(TZShape *key) { key->Brush().SetColor(clWhite); }

void TFormkeypad6::FormKeyPress(QChar c)
{
    int code = -1;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) code = c.unicode() - '0';
    else if (c == QLatin1Char('#')) code = KeyHash;
    else if (c == QLatin1Char('*')) code = KeyStar;
    if (code < 0) return;
    QueueKey(OnlineState.Kv6KeyQueue, code);
    Edit1->setFocus();
}

bool TFormkeypad6::FormKeyDown(int qtKey)
{
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) {
        QueueKey(OnlineState.Kv6KeyQueue, KeyHash);
        return true;
    }
    if (qtKey == Qt::Key_Delete) {
        QueueKey(OnlineState.Kv6KeyQueue, KeyStar);
        return true;
    }
    return false;
}

bool TFormkeypad6::eventFilter(QObject *o, QEvent *e)
{
    if (auto *key = dynamic_cast<TZShape *>(o); key && std::find(Keys.begin(), Keys.end(), key) != Keys.end()) {
        if (e->type() == QEvent::MouseButtonPress) {
            KeyMouseDown(key);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            KeyMouseUp(key);
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress && isVisible()) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (FormKeyDown(k->key())) return true;
        const QString t = k->text();
        if (t.size() == 1 && t.at(0).isPrint()) {
            FormKeyPress(t.at(0));
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFormkeypad6::mouseDoubleClickEvent(QMouseEvent *) { FormDblClick(); }

void TFormkeypad6::BitBtn1Click(QObject *)
{
    if (FormAwarie) {
        FormAwarie->show();
        FormAwarie->raise();
    }
}

void TFormkeypad6::BitBtn2Click(QObject *)
{
    if (FormZegar) FormZegar->exec();
}

void TFormkeypad6::BitBtn3Click(QObject *)
{
    hide();
    TLinkHost *host = SerialPort ? &SerialPort->Host() : nullptr;
    if (host && host->ModemRS && host->ModemRS->Open && FormModProc) FormModProc->show();
}

void TFormkeypad6::Button2Click(QObject *) { resize(width() <= 200 ? 519 : 200, height()); }

void TFormkeypad6::FormDblClick() { resize(width(), height() <= 340 ? 580 : 340); }

void TFormkeypad6::FillDetails(const std::uint8_t *r) { FillModemDetailsGrid(SG1, r); }
