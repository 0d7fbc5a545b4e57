/*
 * Shows a keypad picture beside a board of input, partition and output lamps, both fed from the
 * shared OnlineState. The constructor lays the window out from fixed coordinates, then widens it
 * where the legends need more room. Showing the window resets the poll partition, LED patterns and
 * key queue, sends a first request and starts both timers. Keys from mouse and keyboard only join
 * Kv6KeyQueue, which TimerLEDTimer passes to LedStep. ApplyLeds turns the state into patterns that
 * PaintLeds draws for a given phase, while Timer1Timer redraws the lamp board straight from
 * OnlineState.
 */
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
#include "platform/WindowHelpers.h"

TFormkeypad6 *FormKeypad6 = nullptr;


TFormkeypad6::TFormkeypad6(QWidget *owner) : TKeypadWindow(owner, QStringLiteral("FormKeypad6"), 519, 340)
{
    // ---- keypad picture ----
    MakeDisplay(6, 8, 120);

    // LEDs 1..8 under "-ALARM-"; 9, 10 "A", "B" under "-DOZÓR-"; 11, 12 "A", "B"; 13..16 (never lit).
    Panel2 = new TPanel(this);
    Panel2->setGeometry(6, 34, 188, 92);
    Label3 = NewKeypadLabel(Panel2, 0, 2, QStringLiteral("-") + Tekst(txt::kpAlarm) + QStringLiteral("-"));
    Label3->move((188 - Label3->width()) / 2, 2);
    // Centres a caption under LED n. It reads the geometry of Leds[n], so the shape has to be
    // created before its caption.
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
        // Three groups on one row: n = 8, 9 stand at x 8 and 30, n = 10, 11 at 60 and 82, and n =
        // 12..15 at 110 to 164 in narrower steps of 18.
        const int x = n < 10 ? 8 + 22 * (n - 8) : n < 12 ? 60 + 22 * (n - 10) : 110 + 18 * (n - 12);
        Leds[n] = NewKeypadShape(Panel2, x, 60, 14, 14, QString(), false);
    }
    Label8->move(Leds[8]->x() - 4, 45);
    // n % 2 gives "A" for 8 and 10 and "B" for 9 and 11; the last four carry their numbers, 13 to
    // 16.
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
    // Grid cell of each key, counted row by row in three columns. "0" is entry 9 but has cell 10,
    // so it lands at column 1, row 3, which is x 78, y 214; "*" is the last entry yet takes cell 9
    // at the left edge. The three tables must keep the same order.
    static const int keyCells[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 9};
    MakeKeys(keyTexts, keyCodes, [](int k) { return QPoint(30 + 48 * (keyCells[k] % 3), 130 + 28 * (keyCells[k] / 3)); });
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

    MakeButtons(6, 288, 25);

    // ---- lamp board ----
    PanelWe = new TPanel(this);
    PanelWe->setGeometry(200, 2, 315, 112);
    NewKeypadLabel(PanelWe, 4, 6, Tekst(txt::kpWejscia));
    const int stIds[5] = {txt::kpSt0, txt::kpSt1, txt::kpSt2, txt::kpSt3, txt::kpSt4};
    // Each legend sits 3 pixels below the top of its lamp row: for i = 0 that is y 27, beside the
    // lamps of row 1 at y 24.
    for (int i = 0; i < 5; ++i) ST[i] = NewKeypadLabel(PanelWe, 4, 3 + 16 * (i + 1) + 5 + 3, Tekst(stIds[i]));
    ONLN_ind = NewKeypadLabel(PanelWe, 4, 98, QStringLiteral(" "));
    for (int n = 1; n <= 8; ++n)
        for (int i = 0; i <= 5; ++i) {
            const int sz = i == 0 ? 25 : 20;
            // Every input is a slanted stack: a 25-pixel numbered lamp on top, then five of 20
            // pixels, each 4 right of and 16 below the one before, so they overlap. Input 1 has
            // its top lamp at (100, 3) and the next at (107, 24).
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
    // The lamps stand right of the longest legend level with them; the boards beside grow along.
    QList<TZShape *> lamps;
    for (const auto &column : PartitionLamps) lamps.append(QList<TZShape *>(column.begin(), column.end()));
    // Must run before the output board is placed, because that board and the full width both shift
    // by the result.
    const int widen = ClearLegends(QList<TLabel *>(SST.begin(), SST.end()), lamps);
    PanelStr->resize(PanelStr->width() + widen, PanelStr->height());
    PanelWe->resize(PanelWe->width() + widen, PanelWe->height());
    FullWidth += widen;
    PanelWy = new TPanel(this);
    PanelWy->setGeometry(390 + widen, 116, 125, 222);
    NewKeypadLabel(PanelWy, 4, 6, Tekst(txt::kpWyjscia).toUpper());
    for (int n = 1; n <= 5; ++n) {
        OutputLamps[n - 1] = NewKeypadShape(PanelWy, 5, 25 * n + 5, 35, 25, QString::number(n), n <= 4);
        SW[n - 1] = NewKeypadLabel(PanelWy, 42, 25 * n + 10, QString());
        SW[n - 1]->setMinimumWidth(80);
        SW[n - 1]->setAutoFillBackground(true);
    }
    // Every legend fits its longest text; the output board and the window grow by what they lack.
    const QStringList legends{Tekst(txt::kpWlaczone), Tekst(txt::kpWylaczone), Tekst(txt::kpPrzeciazone),
                              Tekst(txt::kpBrakObc)};
    for (TLabel *l : SW) WidenLabelFor(l, legends);
    // One label stands for all five, as they share the same x and the same legends. At the minimum
    // width of 80 the sum is 42 + 80 + 3 = 125, the board's own width, so nothing grows; a label
    // of 100 adds 20.
    const int grow = std::max(0, SW[0]->x() + SW[0]->width() + 3 - PanelWy->width());
    PanelWy->resize(PanelWy->width() + grow, PanelWy->height());
    FullWidth += grow;
    resize(FullWidth, height());

    MakeDetailsGrid(4, QRect(4, 344, 511, 230), 13);
    StartWiring();
}

void TFormkeypad6::SpeedButton1Click()
{
    // The clock bytes are printed as hexadecimal digits, so 0x14 and 0x05 read as 14:05.
    setWindowTitle(WithSilence(FileNameNoExt(DataFileName) + QStringLiteral("  ") + IntToHexEven(OnlineState.PanelClock[0]) +
                                   QLatin1Char(':') + IntToHexEven(OnlineState.PanelClock[1]),
                               PanelSilent()));
}

void TFormkeypad6::ShowCaption() { SpeedButton1Click(); }

void TFormkeypad6::showEvent(QShowEvent *e)
{
    TKeypadWindow::showEvent(e);
    OnlineState.Kv6PollPartition = 0;
    SpeedButton1Click();
    TimerLED.start();
    Patterns = TKv6Leds{};
    // Emptied before the first request, so keys left from an earlier showing are not carried into
    // this one.
    OnlineState.Kv6KeyQueue.clear();
    // The link state picks the route. In any other state no request is sent from here, though the
    // timers still start.
    if (CommState == stop_) SendOnlineRs(OnlineState.Kv6PollPartition);
    else if (CommState == modem_ready_) SendOnlineModem(OnlineState.Kv6PollPartition);
    Timer1.start();
    // Tooltips are set again at each showing, so they follow the names held at that moment.
    for (int n = 1; n <= 8; ++n)
        for (TZShape *l : InputLamps[n - 1]) l->setToolTip(KeypadLcdName(LcdInputNamesAddr, n));
    for (int i = 1; i <= 2; ++i)
        for (TZShape *l : PartitionLamps[i - 1]) l->setToolTip(KeypadLcdName(LcdPartitionNamesAddr, i));
    for (int n = 1; n <= 5; ++n) OutputLamps[n - 1]->setToolTip(KeypadLcdName(LcdOutputNamesAddr, n));
}

void TFormkeypad6::hideEvent(QHideEvent *e)
{
    TKeypadWindow::hideEvent(e);
    // Nor a key typed before.
    ModemKeyFrame.clear();
    EndShowing(true);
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
    // A dark LED takes the panel's background colour, also for the three LEDs on Panel4.
    const TColor off = Panel2->Color();
    // The pattern is a bit mask over phases: an LED is lit when it shares a bit with the current
    // phase. With pattern 0x0F, phase 0x01 lights it and phase 0x10 leaves it dark; 0 never
    // lights, 0xFF does in every non-zero phase.
    for (int n = 0; n < 16; ++n)
        Leds[n]->Brush().SetColor((Patterns.Led[n] & phase) ? (n == 8 || n == 9 ? clLime : clRed) : off);
    LedZa->Brush().SetColor((Patterns.Za & phase) ? clLime : off);
    LedTel->Brush().SetColor((Patterns.Tel & phase) ? clRed : off);
    LedAw->Brush().SetColor((Patterns.Aw & phase) ? clYellow : off);
}

void TFormkeypad6::TimerLEDTimer() { LedStep(OnlineState.Kv6KeyQueue); }

void TFormkeypad6::Timer1Timer()
{
    const bool alive = AliveTicks() > 0;
    std::array<bool, 6> stUsed{};
    // InputStates counts from 1, while the lamps and the image bytes count from 0. stUsed collects
    // over all eight inputs, so the legends can be set only after the loop.
    for (int n = 1; n <= 8; ++n)
        ShowInputLamps(InputLamps[n - 1], ImageVarByte(pv::typ_czujnik, n - 1) != 0, alive, OnlineState.InputStates[n],
                       stUsed);
    ShowInputLegends(stUsed, ST.data());

    // Unlike the KV-10 board, a dead link darkens the partition lamps too.
    std::array<bool, 10> sstUsed{};
    for (int i = 1; i <= 2; ++i)
        ShowPartitionLamps(PartitionLamps[i - 1], alive ? OnlineState.PartitionStates[i - 1] : 0,
                           ImageVarByte(pv::we_strefy0, i - 1) != 0, alive ? clAqua : clBtnFace, sstUsed);
    ShowPartitionLegends(sstUsed, SST.data());

    // OutputStates counts from 1 as well, unlike PartitionStates above. The raw state is first
    // converted to the one ShowOutputLamp takes.
    for (int k = 1; k <= 5; ++k)
        ShowOutputLamp(OutputLamps[k - 1], SW[k - 1], Kv6OutputShownState(OnlineState.OutputStates[k]), alive);
    CountDown();
}

void TFormkeypad6::KeyMouseDown(TZShape *key)
{
    key->Brush().SetColor(clSilver);
    QueueKey(OnlineState.Kv6KeyQueue, key->Tag);
}

void TFormkeypad6::FormKeyPress(QChar c)
{
    // A negative code means the character has no key here; it is dropped without queueing anything
    // or moving the focus.
    const int code = KeypadCharCode(c);
    if (code < 0) return;
    QueueKey(OnlineState.Kv6KeyQueue, code);
    Edit1->setFocus();
}

bool TFormkeypad6::FormKeyDown(int qtKey)
{
    // Returns true only when the key was queued, so the caller can tell which keys were used.
    const int code = KeypadKeyCode(qtKey);
    if (code < 0) return false;
    QueueKey(OnlineState.Kv6KeyQueue, code);
    return true;
}

// Toggles between the keypad alone and the whole window. The boards begin at x 200, so that width
// cuts them off exactly; any wider window first shrinks to 200, and the next click restores
// FullWidth with its added legend room.
void TFormkeypad6::Button2Click(QObject *) { resize(width() <= 200 ? FullWidth : 200, height()); }

// The pointer carries no length, so the caller must supply a complete reply.
void TFormkeypad6::FillDetails(const std::uint8_t *r) { FillModemDetailsGrid(SG1, r); }
