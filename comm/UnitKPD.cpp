/*
 * Runs an on-line keypad for four partitions. Keys from the mouse or keyboard go into the queue of
 * the partition chosen in OnlineState.KeypadPartition, and showing the window starts the polling
 * over the serial line or the modem. Replies are decoded into Leds, which PaintLeds draws in
 * blinking phases, while Timer1Timer redraws the lamp board from OnlineState and the panel image.
 * Hiding drops the poll and the modem key frame.
 */
#include "comm/UnitKPD.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QButtonGroup>
#include "comm/KeypadParts.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitOLModem.h"
#include "comm/UnitOLRS.h"
#include "comm/UnitOnLnOff.h"
#include "comm/UnitZegar.h"
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"

TFormKeypad *FormKeypad = nullptr;


TFormKeypad::TFormKeypad(QWidget *owner) : TKeypadWindow(owner, QStringLiteral("FormKeypad"), 711, 340)
{
    // ---- keypad picture ----
    MakeDisplay(8, 8, 188);

    Panel2 = new TPanel(this);
    Panel2->setGeometry(8, 36, 188, 40);
    // Two rows of eight: LED n = 9 falls in column 1 of row 1, at x = 6 + 23 = 29 and y = 4 + 18 =
    // 22.
    for (int n = 0; n < 16; ++n) {
        InputLeds[n] = NewKeypadShape(Panel2, 6 + 23 * (n % 8), 4 + 18 * (n / 8), 14, 14, QString(), false);
        InputLeds[n]->setToolTip(QString::number(n + 1));
    }
    Panel3 = new TPanel(this);
    Panel3->setGeometry(150, 84, 46, 116);
    for (int i = 0; i < 4; ++i) {
        PartitionLeds[i] = NewKeypadShape(Panel3, 28, 8 + 28 * i, 14, 14, QString(), false);
        SpeedButtons[i] = new TSpeedButton(Panel3, QString(QChar('A' + i)));
        SpeedButtons[i]->setGeometry(2, 4 + 28 * i, 24, 22);
        SpeedButtons[i]->setCheckable(true);
        SpeedButtons[i]->Tag = i;
        SpeedButtons[i]->OnClick = [this](QObject *s) { SpeedButton1Click(s); };
    }
    // The exclusive group keeps a single partition button down, matching the single
    // KeypadPartition.
    auto *group = new QButtonGroup(this);
    for (auto *b : SpeedButtons) group->addButton(b);
    group->setExclusive(true);

    static const char *keyTexts[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "#", "*"};
    static const int keyCodes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, KeyHash, KeyStar};
    MakeKeys(keyTexts, keyCodes, [](int k) { return QPoint(8 + 47 * (k % 3), 86 + 30 * (k / 3)); });
    Panel4 = new TPanel(this);
    Panel4->setGeometry(8, 208, 188, 24);
    LedAl = NewKeypadShape(Panel4, 6, 5, 14, 14, QString(), false);
    LedAw = NewKeypadShape(Panel4, 96, 5, 14, 14, QString(), false);
    Label1 = NewKeypadLabel(Panel4, 24, 5, Tekst(txt::kpAlarm));
    Label2 = NewKeypadLabel(Panel4, 114, 5, Tekst(Tekst(txt::AcTrblFlag) == QLatin1String("G") ? txt::kpAcTrbl : txt::kpAwaria));
    LabelServis = NewKeypadLabel(this, 70, 236, Tekst(txt::kpService));
    LabelServis->hide();

    MakeButtons(8, 256, 30);

    // ---- lamp board ----
    PanelWe = new TPanel(this);
    PanelWe->setGeometry(205, 2, 502, 122);
    NewKeypadLabel(PanelWe, 4, 10, Tekst(txt::kpWejscia));
    const int stIds[5] = {txt::kpSt0, txt::kpSt1, txt::kpSt2, txt::kpSt3, txt::kpSt4};
    for (int i = 0; i < 5; ++i) ST[i] = NewKeypadLabel(PanelWe, 4, 10 + 16 * (i + 1) + 5 + 3, Tekst(stIds[i]));
    ONLN_ind = NewKeypadLabel(PanelWe, 4, 104, QStringLiteral(" "));
    // Each input is a stack of overlapping lamps: number 0 is the large numbered one, and 1 to 5
    // step 4 pixels right and 16 down. A 5-pixel gap parts inputs 8 and 9. For n = 9 the numbered
    // lamp is at 100 + 184 + 5 = 289, 10 and the next at 296, 31.
    for (int n = 1; n <= 16; ++n)
        for (int i = 0; i <= 5; ++i) {
            const int sz = i == 0 ? 25 : 20;
            const int left = 100 + 23 * (n - 1) + (n > 8 ? 5 : 0) + 4 * i + (i > 0 ? 3 : 0);
            const int top = 10 + 16 * i + (i > 0 ? 5 : 0);
            InputLamps[n - 1][i] = NewKeypadShape(PanelWe, left, top, sz, sz, i == 0 ? QString::number(n) : QString(), true);
        }
    PanelStr = new TPanel(this);
    PanelStr->setGeometry(205, 126, 290, 210);
    NewKeypadLabel(PanelStr, 4, 4, Tekst(txt::kpStrefy));
    const int sstIds[8] = {txt::kpSst1, txt::kpSst2, txt::kpSst3, txt::kpSst4,
                           txt::kpSst5, txt::kpSst6, txt::kpSst7, txt::kpSst8};
    for (int j = 0; j < 8; ++j) SST[j] = NewKeypadLabel(PanelStr, 4, 23 + 17 * (j + 1) + 5 + 3, Tekst(sstIds[j]));
    // The partitions are stacked the same way with nine lamps. For i = 2 the lettered lamp is at
    // 85 + 35 + 4 = 124, 23 and the one after it at 131, 45.
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 9; ++j) {
            const int left = 85 + 35 * (i - 1) + 4 * j + (j > 1 ? 3 : 0);
            const int top = 23 + 17 * (j - 1) + (j > 1 ? 5 : 0);
            PartitionLamps[i - 1][j - 1] = j == 1 ? NewKeypadShape(PanelStr, left, top, 35, 25, QString(QChar('A' + i - 1)), true)
                                                  : NewKeypadShape(PanelStr, left, top, 30, 20, QString(), true);
        }
    PanelWy = new TPanel(this);
    PanelWy->setGeometry(498, 126, 209, 210);
    NewKeypadLabel(PanelWy, 4, 4, Tekst(txt::kpWyjscia).toUpper());
    for (int n = 1; n <= 6; ++n) {
        OutputLamps[n - 1] = NewKeypadShape(PanelWy, 5, 25 * n + 5, 35, 25, QString::number(n), n <= 4);
        SW[n - 1] = NewKeypadLabel(PanelWy, 46, 25 * n + 10, QString());
        SW[n - 1]->setMinimumWidth(150);
        SW[n - 1]->setAutoFillBackground(true);
    }

    MakeDetailsGrid(4, QRect(4, 344, 700, 230), 13);
    StartWiring();
}

// The partition is stored from 0 and shown from 1. The clock bytes are printed as hex because
// their digits are already decimal: 0x14 and 0x05 read 14:05.
void TFormKeypad::RefreshCaption()
{
    const int p = OnlineState.KeypadPartition;
    setWindowTitle(WithSilence(Tekst(txt::kpStrefa) + QString::number(p + 1) + QLatin1Char(' ') +
                                   KeypadLcdName(LcdPartitionNamesAddr, p + 1) + QStringLiteral("  ") +
                                   IntToHexEven(OnlineState.PanelClock[0]) + QLatin1Char(':') +
                                   IntToHexEven(OnlineState.PanelClock[1]),
                               PanelSilent()));
}

void TFormKeypad::ShowCaption() { RefreshCaption(); }

void TFormKeypad::SpeedButton1Click(QObject *sender)
{
    // The mask keeps the number within 0 to 3, as it later picks a key queue. Any sender that is
    // not a TSpeedButton leaves the partition as it was.
    if (auto *b = dynamic_cast<TSpeedButton *>(sender)) OnlineState.KeypadPartition = std::uint8_t(b->Tag & 3);
    RefreshCaption();
}

// Starts from a known state before the first request goes out: first partition, dark LEDs, empty
// key queues. The queues are emptied for all partitions, so keys left from an earlier showing are
// not sent.
void TFormKeypad::showEvent(QShowEvent *e)
{
    TKeypadWindow::showEvent(e);
    OnlineState.KeypadPartition = 0;
    SpeedButtons[0]->setChecked(true);
    RefreshCaption();
    TimerLED.start();
    Leds = TKeypadLeds{};
    for (auto &q : OnlineState.KeyQueues) q.clear();
    // The link state picks the route: stop_ polls over the serial line, modem_ready_ over the
    // modem. In another state no request is sent from here.
    if (CommState == stop_) SendOnlineRs(OnlineState.KeypadPartition);
    else if (CommState == modem_ready_) SendOnlineModem(OnlineState.KeypadPartition);
    Timer1.start();
    for (int n = 1; n <= 16; ++n)
        for (TZShape *l : InputLamps[n - 1]) l->setToolTip(KeypadLcdName(LcdInputNamesAddr, n));
    for (int i = 1; i <= 4; ++i)
        for (TZShape *l : PartitionLamps[i - 1]) l->setToolTip(KeypadLcdName(LcdPartitionNamesAddr, i));
    for (int n = 1; n <= 6; ++n) OutputLamps[n - 1]->setToolTip(KeypadLcdName(LcdOutputNamesAddr, n));
}

void TFormKeypad::hideEvent(QHideEvent *e)
{
    TKeypadWindow::hideEvent(e);
    // Nor a key typed before: the next opening starts with an empty line.
    DropOnlineRsPoll();
    ModemKeyFrame.clear();
    EndShowing(true);
}

void TFormKeypad::ApplyRsLeds()
{
    RsLeds(OnlineState, OnlineState.KeypadPartition, Leds);
    LabelServis->setVisible(Leds.Service);
    RefreshCaption();
    // Phase 0xFF lights each LED whose pattern has a bit set, so a new state is seen at once
    // without waiting for the blink timer. The modem variant leaves the painting to the timer.
    PaintLeds(0xFF);
}

void TFormKeypad::ApplyModemLeds()
{
    ModemLeds(OnlineState, OnlineState.KeypadPartition, Leds);
    LabelServis->setVisible(Leds.Service);
    RefreshCaption();
}

// Each LED holds a pattern of eight phases and is lit when it shares a bit with the phase given. A
// pattern of 0xF0 is lit in phase 0x10 and dark in phase 0x01.
void TFormKeypad::PaintLeds(std::uint8_t phase)
{
    const TColor off = Panel2->Color();
    for (int n = 0; n < 16; ++n) InputLeds[n]->Brush().SetColor((Leds.Input[n] & phase) ? clRed : off);
    // The partition LEDs change only in the timer's phases; the full repaint with 0xFF passes them
    // by.
    if (phase != 0xFF)
        for (int i = 0; i < 4; ++i) PartitionLeds[i]->Brush().SetColor((Leds.Partition[i] & phase) ? clLime : off);
    LedAl->Brush().SetColor((Leds.Alarm & phase) ? clRed : off);
    LedAw->Brush().SetColor((Leds.Trouble & phase) ? clYellow : off);
}

void TFormKeypad::TimerLEDTimer() { LedStep(OnlineState.KeyQueues[OnlineState.KeypadPartition]); }

void TFormKeypad::Timer1Timer()
{
    const bool alive = AliveTicks() > 0;
    std::array<bool, 6> stUsed{};
    // InputStates is counted from 1, while the lamps and the type bytes in the panel image are
    // counted from 0. stUsed gathers over the inputs which states occur, so the legends can be
    // drawn only after this loop.
    for (int n = 1; n <= 16; ++n)
        ShowInputLamps(InputLamps[n - 1], ImageVarByte(pv::typ_czujnik, n - 1) != 0, alive, OnlineState.InputStates[n],
                       stUsed);
    ShowInputLegends(stUsed, ST.data());

    // The partition lamps keep the last states the panel gave, whatever the link.
    std::array<bool, 10> sstUsed{};
    for (int i = 1; i <= 4; ++i) {
        // Each partition has two bytes in the image and counts as in use when either is not zero.
        // Partition 3 reads offsets 4 and 5.
        const bool inUse = ImageVarByte(pv::we_strefy0, 2 * (i - 1)) != 0 || ImageVarByte(pv::we_strefy0, 2 * (i - 1) + 1) != 0;
        ShowPartitionLamps(PartitionLamps[i - 1], OnlineState.PartitionStates[i - 1], inUse, clAqua, sstUsed);
    }
    ShowPartitionLegends(sstUsed, SST.data());

    // The output options lie five bytes apart, so output 3 takes its option byte from offset 10.
    for (int k = 1; k <= 6; ++k)
        ShowOutputLamp(OutputLamps[k - 1], SW[k - 1],
                       OutputShownState(OnlineState.OutputStates[k], DeviceType, k, ImageVarByte(pv::opcje_wy1, 5 * (k - 1))),
                       alive);
    CountDown();
}

void TFormKeypad::KeyMouseDown(TZShape *key)
{
    key->Brush().SetColor(clSilver);
    QueueKey(OnlineState.KeyQueues[OnlineState.KeypadPartition], key->Tag);
}

// Characters that stand for a key are queued. The letters A to D, in either case, choose a
// partition instead, so the keys typed next go to its queue.
void TFormKeypad::FormKeyPress(QChar c)
{
    QByteArray &q = OnlineState.KeyQueues[OnlineState.KeypadPartition];
    const int code = KeypadCharCode(c);
    if (code >= 0) {
        QueueKey(q, code);
        Edit1->setFocus();
        return;
    }
    const QChar u = c.toUpper();
    if (u >= QLatin1Char('A') && u <= QLatin1Char('D')) {
        TSpeedButton *b = SpeedButtons[u.unicode() - 'A'];
        // setChecked does not emit a click in Qt, so the click handler is called by hand to move
        // KeypadPartition along.
        b->setChecked(true);
        SpeedButton1Click(b);
    }
}

// False tells the caller that the key is not one of the keypad's and was not queued.
bool TFormKeypad::FormKeyDown(int qtKey)
{
    const int code = KeypadKeyCode(qtKey);
    if (code < 0) return false;
    QueueKey(OnlineState.KeyQueues[OnlineState.KeypadPartition], code);
    return true;
}

void TFormKeypad::BitBtn3Click(QObject *)
{
    // Hiding comes first, so the poll is dropped before the next window opens; exec below does not
    // return until that dialog closes.
    hide();
    TLinkHost *host = SerialPort ? &SerialPort->Host() : nullptr;
    if (host && host->ModemRS && host->ModemRS->Open) {
        if (FormModProc) FormModProc->show();
    } else if (FormOnLnOff) {
        FormOnLnOff->exec();
    }
}

// The lamp board starts at x = 205, so a width of 204 leaves just the keypad picture.
void TFormKeypad::Button2Click(QObject *) { resize(width() < 205 ? 711 : 204, height()); }

// Reads reply bytes 12 to 40, so the buffer must hold at least 41. Bytes 12 to 27 fill column 1,
// 28 to 33 column 2 and 35 to 40 column 3; byte 34 stands alone in the last row.
void TFormKeypad::FillRsDetails(const std::uint8_t *r)
{
    for (int row = 0; row < 16; ++row) {
        SG1->SetCells(0, row, IntToHexEven(std::uint32_t(row + 1)));
        SG1->SetCells(1, row, BitsToText(r[12 + row], 8));
    }
    for (int row = 0; row < 6; ++row) {
        SG1->SetCells(2, row, BitsToText(r[28 + row], 8));
        SG1->SetCells(3, row, BitsToText(r[35 + row], 8));
    }
    SG1->SetCells(2, 15, BitsToText(r[34], 8));
}

void TFormKeypad::FillModemDetails(const std::uint8_t *r) { FillModemDetailsGrid(SG1, r); }
