/*
 * Builds the lamps, keys, display and buttons of the on-line keypad windows and runs the steps
 * they share. A derived window's constructor makes its parts first and calls StartWiring last,
 * because the event filter goes only on children that exist by then. Mouse and key events pass
 * from that filter through KeypadEvent to the derived window's handlers. Two timers drive the
 * rest: LedStep paints the blink phase and the key queue, CountDown measures silence. Heartbeat
 * and CountDown share SilentTicks, which a good reply clears and each tick raises, and EndShowing
 * puts the link state, timers and queued requests back to rest.
 */
#include "comm/KeypadParts.h"
#include <algorithm>
#include <QKeyEvent>
#include "comm/ModemProc.h"
#include "comm/Online.h"
#include "comm/PortWait.h"
#include "comm/SerialLink.h"
#include "comm/UnitOLRS.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitZegar.h"
#include "core/CommLog.h"
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "platform/VclGrid.h"

TZShape *NewKeypadShape(QWidget *parent, int x, int y, int w, int h, const QString &text, bool bold, int pen)
{
    auto *s = new TZShape(parent);
    s->SetShape(stEllipse);
    s->setGeometry(x, y, w, h);
    s->Brush().SetColor(clBtnFace);
    s->Pen().SetColor(clBlack);
    s->Pen().SetWidth(pen);
    QFont f = s->Font().Font();
    f.setBold(bold);
    s->SetFont(f, clBlack);
    s->SetText(text);
    s->SetShowText(true);
    s->SetCenteredText(true);
    return s;
}

TLabel *NewKeypadLabel(QWidget *parent, int x, int y, const QString &text)
{
    auto *l = new TLabel(parent, text);
    l->move(x, y);
    l->adjustSize();
    return l;
}

// The worst overlap of all legend and lamp pairs moves every lamp, so the lamps keep their places
// relative to each other. A legend whose right() is 59 and a lamp at 58 give 59 + 1 + 4 - 58 = 6:
// the lamp lands at 64, with pixels 60 to 63 clear. Starting from 0 means that lamps never move
// left.
int ClearLegends(const QList<TLabel *> &legends, const QList<TZShape *> &lamps)
{
    int lack = 0;
    for (const TLabel *l : legends) {
        const QRect g = l->geometry();
        for (const TZShape *s : lamps) {
            const QRect r = s->geometry();
            // QRect's bottom() is its last row, so both comparisons include equality: sharing a
            // single pixel row is enough to count as level.
            if (r.top() <= g.bottom() && r.bottom() >= g.top()) lack = std::max(lack, g.right() + 1 + 4 - r.left());
        }
    }
    if (lack > 0)
        for (TZShape *s : lamps) s->move(s->x() + lack, s->y());
    return lack;
}

// A returned 0 can also be a stored 0, so a caller that must tell the two apart has to check the
// address itself.
std::uint8_t ImageVarByte(const Dl_Dt &v, int offset)
{
    if (v.a == NoVarAddress || v.a + offset >= 1024 || v.a + offset < 0) return 0;
    return PanelImage[v.a + offset];
}

QString KeypadLcdName(int base, int slot) { return ReadLcdName16(LcdImages[0], base, slot).trimmed(); }

// Reads bytes 16 to 42 of the reply and writes columns 0 to 3, rows 0 to 15, so the grid needs at
// least four columns and sixteen rows.
void FillModemDetailsGrid(TStringGrid *g, const std::uint8_t *r)
{
    for (int row = 0; row < 16; ++row) {
        g->SetCells(0, row, IntToHexEven(std::uint32_t(row + 1)));
        g->SetCells(1, row, BitsToText(r[16 + row], 8));
    }
    for (int row = 0; row < 10; ++row) g->SetCells(2, row, BitsToText(r[32 + row], 8));
    for (int row = 0; row < 4; ++row) g->SetCells(3, row, BitsToText(r[39 + row], 8));
    g->SetCells(2, 15, BitsToText(r[38], 8));
}

// Digits map to their own value, '7' (55) giving 55 - 48 = 7. As 0 is a real key code, a caller
// must test for -1 and not for zero.
int KeypadCharCode(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c == QLatin1Char('#')) return KeyHash;
    if (c == QLatin1Char('*')) return KeyStar;
    return -1;
}

// Qt reports the main Enter key and the numeric pad's as two different codes, hence the two
// comparisons.
int KeypadKeyCode(int qtKey)
{
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) return KeyHash;
    if (qtKey == Qt::Key_Delete) return KeyStar;
    return -1;
}

// The filter sees the events of every child widget, so a mouse event counts only when its object
// is one of the twelve keys, while a typed key counts whichever widget has the focus. Anything not
// taken returns false and goes on to its widget.
bool KeypadEvent(QObject *o, QEvent *e, const std::array<TZShape *, 12> &keys, bool visible, const TKeypadInput &in)
{
    if (auto *key = dynamic_cast<TZShape *>(o); key && std::find(keys.begin(), keys.end(), key) != keys.end()) {
        if (e->type() == QEvent::MouseButtonPress) {
            in.Down(key);
            return true;
        }
        // Qt sends the release to the widget that was pressed even when the pointer has left it,
        // so a pressed key gets its Up.
        if (e->type() == QEvent::MouseButtonRelease) {
            in.Up(key);
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress && visible) {
        auto *k = static_cast<QKeyEvent *>(e);
        // The key code is offered first; only when it is declined is the typed character tried, so
        // one press is never handled twice.
        if (in.KeyDown(k->key())) return true;
        const QString t = k->text();
        // Control characters are not printable: the "\r" of Enter goes no further here if KeyDown
        // declined it.
        if (t.size() == 1 && t.at(0).isPrint()) {
            in.KeyPress(t.at(0));
            return true;
        }
    }
    return false;
}

// ---- the window base ----

TKeypadWindow::TKeypadWindow(QWidget *owner, const QString &name, int width, int height) : QDialog(owner)
{
    setObjectName(name);
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    resize(width, height);
    // A lost port closes the keypad as its own end does: nothing polls a closed port.
    AddPortWait(this);
}

// A count left from an earlier showing would make the window report silence before the panel had
// its full time-out.
void TKeypadWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    SilentTicks = 0;
}

// Worked out afresh at each call, so the limit follows CommState if the link's state changes while
// a window is open.
int TKeypadWindow::OnlineTimeoutTicks() { return InModemStates(CommState) ? 30 : 10; }

QString TKeypadWindow::WithSilence(const QString &caption, bool silent)
{
    return silent ? caption + QStringLiteral("  ") + Tekst(txt::txNieOdpowiada) : caption;
}

// E5 takes no focus and no typing: its text comes only from the key queue, through LedStep.
void TKeypadWindow::MakeDisplay(int x, int y, int w)
{
    E5 = new TEdit(this);
    E5->setGeometry(x, y, w, 22);
    E5->SetPasswordChar('*');
    E5->SetReadOnly(true);
    E5->setFocusPolicy(Qt::NoFocus);
    Edit1 = new TEdit(this);
    Edit1->setGeometry(0, 0, 1, 1);
}

void TKeypadWindow::MakeKeys(const char *const texts[12], const int codes[12], const std::function<QPoint(int)> &at)
{
    for (int k = 0; k < 12; ++k) {
        const QPoint p = at(k);
        TZShape *key = NewKeypadShape(this, p.x(), p.y(), 41, 26, QString::fromLatin1(texts[k]), true, 3);
        key->setObjectName(QStringLiteral("ZShape%1").arg(26 + 2 * k));
        // White is the colour of a key at rest, the one KeyMouseUp restores.
        key->Brush().SetColor(clWhite);
        key->Tag = codes[k];
        Keys[k] = key;
    }
}

void TKeypadWindow::MakeButtons(int x, int y, int dy)
{
    BitBtn1 = new TButton(this, Tekst(txt::kpAwarie));
    BitBtn1->setGeometry(x, y, 92, 25);
    BitBtn1->OnClick = [this](QObject *s) { BitBtn1Click(s); };
    BitBtn2 = new TButton(this, Tekst(txt::kpZegar));
    BitBtn2->setGeometry(x + 96, y, 92, 25);
    BitBtn2->OnClick = [this](QObject *s) { BitBtn2Click(s); };
    Button2 = new TButton(this, Tekst(txt::kpSzczegoly));
    Button2->setGeometry(x, y + dy, 92, 25);
    Button2->OnClick = [this](QObject *s) { Button2Click(s); };
    BitBtn3 = new TButton(this, Tekst(txt::kpZamknij));
    BitBtn3->setGeometry(x + 96, y + dy, 92, 25);
    BitBtn3->OnClick = [this](QObject *s) { BitBtn3Click(s); };
}

void TKeypadWindow::MakeDetailsGrid(int cols, const QRect &at, int rowHeight)
{
    // Sixteen rows are what FillModemDetailsGrid fills; a shorter grid would not hold its row 15.
    SG1 = new TStringGrid(this, cols, 16);
    SG1->setGeometry(at);
    SG1->SetFixedCols(0);
    SG1->SetFixedRows(0);
    SG1->SetDefaultColWidth(120);
    SG1->SetDefaultRowHeight(rowHeight);
}

// Sets the timers up without starting them.
void TKeypadWindow::StartWiring()
{
    TimerLED.setInterval(128);
    Timer1.setInterval(500);
    // Qt's default coarse timers may be off by 5 percent, and the 500-ms ticks are counted as
    // time.
    TimerLED.setTimerType(Qt::PreciseTimer);
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&TimerLED, &QTimer::timeout, this, [this] { TimerLEDTimer(); });
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>()) w->installEventFilter(this);
}

bool TKeypadWindow::eventFilter(QObject *o, QEvent *e)
{
    const TKeypadInput in{[this](TZShape *k) { KeyMouseDown(k); }, [this](TZShape *k) { KeyMouseUp(k); },
                          [this](int k) { return FormKeyDown(k); }, [this](QChar c) { FormKeyPress(c); }};
    return KeypadEvent(o, e, Keys, isVisible(), in) || QDialog::eventFilter(o, e);
}

void TKeypadWindow::mouseDoubleClickEvent(QMouseEvent *) { FormDblClick(); }

void TKeypadWindow::KeyMouseUp(TZShape *key) { key->Brush().SetColor(clWhite); }

void TKeypadWindow::BitBtn1Click(QObject *)
{
    if (FormAwarie) {
        // Read before show(), after which the list would be visible in either case.
        const bool opened = !FormAwarie->isVisible();
        FormAwarie->show();
        FormAwarie->raise();
        // A panel the keypad already says is silent: said at once, not after a wait of its own.
        if (opened && PanelSilent()) {
            FormAwarie->WaitTicks = OnlineTimeoutTicks();
            FormAwarie->ShowSilent();
        }
    }
}

void TKeypadWindow::BitBtn2Click(QObject *)
{
    // exec() runs an event loop of its own, so this window's timers go on ticking behind the
    // dialog.
    if (FormZegar) FormZegar->exec();
}

void TKeypadWindow::BitBtn3Click(QObject *)
{
    hide();
    TLinkHost *host = SerialPort ? &SerialPort->Host() : nullptr;
    if (host && host->ModemRS && host->ModemRS->Open && FormModProc) FormModProc->show();
}

// Any height above 340 shrinks to 340, one the user dragged to 400 included; 340 or less grows to
// 580.
void TKeypadWindow::FormDblClick() { resize(width(), height() <= 340 ? 580 : 340); }

void TKeypadWindow::Heartbeat(int ticks)
{
    ONLN_ind->setText(ONLN_ind->text() == QLatin1String(".") ? QStringLiteral(" ") : QStringLiteral("."));
    ONLN_ind->Tag = ticks;
    // The old state is read before the count is cleared and the caption rewritten after it,
    // because PanelSilent depends on SilentTicks. The caption is therefore redrawn only when a
    // silence ends.
    const bool was = PanelSilent();
    SilentTicks = 0;
    if (was) ShowCaption();
}

bool TKeypadWindow::LedStep(const QByteArray &queue)
{
    if (!isVisible()) {
        TimerLED.stop();
        return false;
    }
    // One bit walks from 0x80 down to 0x01 and starts again, a round of 8 steps or 1024 ms. Zero
    // and values above 0x80 also restart at 0x80.
    Phase = Phase <= 1 || Phase > 0x80 ? 0x80 : std::uint8_t(Phase >> 1);
    PaintLeds(Phase);
    const QString t = KeyQueueText(queue);
    if (E5->Text() != t) E5->SetText(t);
    return true;
}

// Only the on-line states are left: a modem session falls back to modem_ready_ and stays up, and
// any other CommState is kept.
void TKeypadWindow::EndShowing(bool rsLink)
{
    if (rsLink && CommState == online_) CommState = stop_;
    if (CommState == modem_online_) CommState = modem_ready_;
    Timer1.stop();
    TimerLED.stop();
    // A request queued here never reaches a later session.
    ClearOnlineRequests();
    if (FormAwarie && FormAwarie->isVisible()) FormAwarie->hide();
}

void TKeypadWindow::LightLamp(TZShape *lamp, TColor brush, TColor pen, TColor font)
{
    lamp->Brush().SetColor(brush);
    lamp->Pen().SetColor(pen);
    if (lamp->Font().Color() != font) {
        lamp->Font().SetColor(font);
        lamp->update();
    }
}

// Marks are only ever set in used, never cleared, so the caller clears it before a pass over all
// inputs. An input in use on a silent link goes blank but keeps its dark text, unlike one not in
// use.
void TKeypadWindow::ShowInputLamps(std::array<TZShape *, 6> &row, bool inUse, bool alive, std::uint8_t st,
                                   std::array<bool, 6> &used)
{
    if (inUse && alive) {
        LightLamp(row[0], clAqua, clBlack, clBlack);
        for (int i = 1; i <= 5; ++i) {
            const TColor c = InputRowColor(i, st);
            if (c != clBtnFace) used[i] = true;
            LightLamp(row[i], c, clBlack, clBlack);
        }
    } else {
        for (TZShape *l : row) LightLamp(l, clBtnFace, clBtnShadow, inUse ? clBlack : clBtnShadow);
    }
}

void TKeypadWindow::ShowInputLegends(const std::array<bool, 6> &used, TLabel *const legends[5])
{
    // State 0xFF has every bit set, which asks for the row's colour when lit. Rows count from 1
    // and legends from 0.
    for (int i = 1; i <= 5; ++i) legends[i - 1]->SetColor(used[i] ? InputRowColor(i, 0xFF) : clBtnFace);
}

// Rows are numbered from 2 but the lamps lie at col[1] to col[8], hence j - 1; entries 0 and 1 of
// used stay untouched.
void TKeypadWindow::ShowPartitionLamps(std::array<TZShape *, 9> &col, std::uint8_t st, bool inUse, TColor letter,
                                       std::array<bool, 10> &used)
{
    const TColor pen = inUse ? clBlack : clBtnShadow;
    QFont f = col[0]->Font().Font();
    if (f.bold() != inUse) {
        f.setBold(inUse);
        col[0]->SetFont(f, pen);
    }
    LightLamp(col[0], letter, pen, pen);
    for (int j = 2; j <= 9; ++j) {
        const TColor c = PartitionRowColor(j, st);
        if (c != clBtnFace) used[j] = true;
        LightLamp(col[j - 1], c, pen, pen);
    }
}

void TKeypadWindow::ShowPartitionLegends(const std::array<bool, 10> &used, TLabel *const legends[8])
{
    for (int j = 2; j <= 9; ++j) legends[j - 2]->SetColor(used[j] ? PartitionRowColor(j, 0xFF) : clBtnFace);
}

void TKeypadWindow::ShowOutputLamp(TZShape *lamp, TLabel *legend, std::uint8_t shown, bool alive)
{
    // The lamp's present colour is an input of the step, so painting the lamp elsewhere would
    // change what comes next.
    const TOutputLamp o = OutputLampStep(shown, alive, lamp->Brush().Color());
    lamp->Brush().SetColor(o.Lamp);
    legend->SetColor(o.Legend);
    if (legend->text() != o.Text) legend->setText(o.Text);
}

void TKeypadWindow::CountDown()
{
    if (ONLN_ind->Tag > 0) --ONLN_ind->Tag;
    const int limit = OnlineTimeoutTicks();
    // The count stops at the limit, so the caption changes once per silence: with a limit of 10,
    // on the tenth tick.
    if (SilentTicks < limit && ++SilentTicks == limit) ShowCaption();
    const bool silent = PanelSilent();
    if (FormAwarie && FormAwarie->isVisible()) {
        if (FormAwarie->RefreshCountdown < 1) QueueRequest(TroubleRequest);
        else --FormAwarie->RefreshCountdown;
        if (FormAwarie->WaitTicks < limit) ++FormAwarie->WaitTicks;
        // Both waits must have run out: a list opened just before the panel fell silent still gets
        // its own full wait.
        if (silent && FormAwarie->WaitTicks >= limit) FormAwarie->ShowSilent();
    }
    // Waited grows only while a setting is pending, and other replies from the panel do not reset
    // it here.
    if (ClockRequest.Pending && ++ClockRequest.Waited >= limit) {
        // Sent later it would set the panel wrong: dropped, and the user told. A panel that hears
        // and does not answer may have set its clock: what is known is that it did not confirm it.
        ClockRequest.Pending = false;
        LogLine(QStringLiteral("ONLINE: clock setting dropped"));
        // A panel that answers and shows another time did not take it: only that is said.
        ErrorMessage = silent ? Tekst(txt::txNieOdpowiada) + QLatin1Char('\n') + Tekst(txt::zgNiePotwierdzono)
                              : Tekst(txt::zgNiePotwierdzono);
        // ErrorMessage is filled before the hook is called, since the hook is given no text of its
        // own.
        if (OnlineRsHooks().showDeferredMessage) OnlineRsHooks().showDeferredMessage();
    }
}
