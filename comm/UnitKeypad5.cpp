/*
 * Runs the on-line KV-5 keypad over the modem, one request at a time. Keys collect in Entry,
 * Kv5BuildCommand turns them into a command, and SendNextRequest sends that, a pending clock
 * setting or the next state query. Answers to commands come in through ShowAnswer, which sets the
 * entry mode, LED and buzzer; query replies come through QueryReply and refresh the view from the
 * shared Kv5Query state. m_unanswered holds the command still awaiting its answer. Two timers, for
 * the LEDs and the lamp board, repaint from that same state.
 */
#include "comm/UnitKeypad5.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include "comm/KeypadParts.h"
#include "comm/Kv5Exchange.h"
#include "comm/ModemLink.h"
#include "comm/ModemProc.h"
#include "comm/SerialLink.h"
#include "comm/UnitAwarie.h"
#include "comm/UnitZegar.h"
#include "core/CommLog.h"
#include "core/Encodings.h"
#include "core/MyTools.h"
#include "core/Teksty.h"
#include "core/UnitConst.h"
#include "core/UnitVAR.h"
#include "platform/FormPos.h"

TFormKeypad5 *FormKeypad5 = nullptr;

// ---- buzzer -------------------------------------------------------------------------

std::vector<TBeepSegment> BeepSegments(std::uint32_t pattern)
{
    std::vector<TBeepSegment> out;
    pattern &= 0xFFFFFF;
    while (pattern != 0) {
        const bool tone = pattern & 0x800000;
        int ms = 0;
        while (pattern != 0 && bool(pattern & 0x800000) == tone) {
            pattern = (pattern << 1) & 0xFFFFFF;
            ms += BeepBitMs;
        }
        out.push_back({tone, ms});
    }
    return out;
}

// Joins the segments into one wave. The first MakeTone call only supplies the format and rate; its
// samples are cleared.
TWaveData BeepWave(std::uint32_t pattern)
{
    TWaveData w = MakeTone(BeepHz, BeepBitMs);
    w.Pcm.clear();
    for (const TBeepSegment &s : BeepSegments(pattern)) {
        if (s.Tone) w.Pcm += MakeTone(BeepHz, s.Ms, 0.5, w.Rate).Pcm;
        else w.Pcm += QByteArray(qsizetype(w.Rate) * s.Ms / 1000 * 2, '\0');
    }
    return w;
}

TLCDBip::TLCDBip(bool pcSpeaker, TPortIo &ports)
{
    if (pcSpeaker) Speaker = std::make_unique<TPCSpeaker>(ports);
    SpeakerTimer.setTimerType(Qt::PreciseTimer);
    SpeakerTimer.setInterval(BeepBitMs);
    connect(&SpeakerTimer, &QTimer::timeout, this, [this] { PlaySpeaker(); });
}

TLCDBip::~TLCDBip()
{
    SpeakerTimer.stop();
    if (Speaker) Speaker->ToneOff();
    // The sound output is stopped only if this object has started a sound there.
    if (m_played) Sound::Stop();
}

// Replaces whatever pattern was running. On the speaker the first bit is taken at once, not one
// interval later, and a zero pattern silences it; on the sound output a zero pattern starts
// nothing and stops nothing.
void TLCDBip::SetPattern(std::uint32_t pattern)
{
    m_pattern = pattern & 0xFFFFFF;
    if (Speaker) {
        PlaySpeaker();
        if (m_pattern != 0 || SpeakerTimer.isActive()) SpeakerTimer.start();
    } else {
        PlayBeep();
    }
}

void TLCDBip::PlayBeep()
{
    if (m_pattern == 0) return;
    Sound::Play(BeepWave(m_pattern));
    m_played = true;
    m_pattern = 0;  // handed over whole
}

// Plays the top bit of the pattern and shifts it out, so each call moves one BeepBitMs further.
// Once no set bits are left, the next call turns the tone off and stops the timer.
void TLCDBip::PlaySpeaker()
{
    if (!Speaker) return;
    if (m_pattern == 0) {
        Speaker->ToneOff();
        SpeakerTimer.stop();
        return;
    }
    if (m_pattern & 0x800000) Speaker->ToneOn(BeepHz);
    else Speaker->ToneOff();
    m_pattern = (m_pattern << 1) & 0xFFFFFF;
}

// ---- key entry and the pure rules ------------------------------------------------------

namespace {
// Eighteen hex digits are the nine data bytes of a command. Shorter text is filled with "A" and
// longer text is cut.
QString Padded(const QString &s) { return s.leftJustified(18, QLatin1Char('A'), true); }
}

// Turns queued keys into at most one command and returns the beep pattern to play, or -1 for none.
// Nothing is taken while a built command still waits, so commands cannot overwrite each other.
// Mode 1 sends each key by itself, mode 2 edits a bit mask, and otherwise a whole line ending in
// "#" or "*" is collected.
int Kv5BuildCommand(TKv5Entry &e, bool withBeeps)
{
    if (!e.Command.isEmpty() || e.Queue.isEmpty()) return -1;
    QByteArray &q = e.Queue;
    auto code = [&](int i) { return int(std::uint8_t(q.at(i))); };
    // One code is used per call and the rest stay queued: key 5 gives "DF05", "#" gives "DF0B" and
    // "*" gives "DF0A".
    if (e.Mode == 1) {
        int k = code(0);
        q.remove(0, 1);
        if (k == KeyHash) k = 0x0B;
        else if (k == KeyStar) k = 0x0A;
        e.Command = QStringLiteral("DF") + IntToHexEven(std::uint32_t(k));
        return -1;
    }
    if (e.Mode == 2) {
        const int k = code(0);
        q.remove(0, 1);
        // Keys 1 to 5 flip one bit each, so key 3 flips 0x04 and a second press flips it back. "#"
        // sends the mask and "*" abandons it; the other digits are used up without effect.
        if (k >= 1 && k <= 5) {
            e.BitMask ^= std::uint8_t(1 << (k - 1));
        } else if (k == KeyHash) {
            e.Command = QStringLiteral("BF") + IntToHexEven(e.BitMask);
            e.Mode = 0;
            e.PgmLed = 0;
        } else if (k == KeyStar) {
            e.Command = QStringLiteral("EF");
            e.Mode = 0;
            e.PgmLed = 0;
            q.clear();
        }
        return -1;
    }
    const int n = int(q.size());
    const int last = code(n - 1);
    // A lone "#" or "*" sends "EF" and leaves any mode. The comparison relies on both codes lying
    // above the digits 0 to 9.
    if (n == 1 && last >= KeyHash) {
        e.Command = QStringLiteral("EF");
        e.Mode = 0;
        e.PgmLed = 0;
        q.clear();
        return -1;
    }
    // Ten codes, or "#"/"*" before the last code, form no command anybody typed.
    bool early = n >= KeyQueueMax;
    for (int i = 0; i < n - 1; ++i) early = early || code(i) >= KeyHash;
    if (early) {
        q.clear();
        return withBeeps ? int(BeepError) : -1;
    }
    if (last < KeyHash) {
        // Up to eight digits may wait for their closing key; a ninth throws the line away. Until
        // then the codes stay in the queue and a click is the only result.
        if (n > 8) {
            q.clear();
            return withBeeps ? int(BeepError) : -1;
        }
        return withBeeps ? int(BeepClick) : -1;
    }
    QString digits;
    for (int i = 0; i < n - 1; ++i) digits += QChar('0' + code(i));
    int beep = -1;
    if (last == KeyHash) {
        // n counts the closing key too, so five codes mean four digits: "1234#" becomes "F71234".
        if (n >= 5) {
            e.Command = Padded(QStringLiteral("F7") + digits);
        } else {
            while (q.size() < 4) q.prepend(char(0));
            e.Command = Padded(QStringLiteral("FD") + IntToHexEven(std::uint8_t(q[0])) + IntToHexEven(std::uint8_t(q[1])) +
                               IntToHexEven(std::uint8_t(q[2])));
        }
    } else if (n >= 5) {
        // "1234*" becomes "FB1234"; with fewer than four digits "*" builds no command.
        e.Command = Padded(QStringLiteral("FB") + digits);
    } else if (withBeeps) {
        beep = int(BeepError);
    }
    q.clear();
    return beep;
}

// Picks the state query to send and moves the step on. After a reset, steps 0 and 1 both ask "G";
// then even steps ask "A" and odd ones "E", and step 16 returns to 1, so "G" comes round once in
// sixteen. From version 8, with a valid trouble memory, steps 3, 6, 9, 12 and 15 ask "C" instead.
char Kv5NextQuery(int &step, int version, bool troubleMemoryValid)
{
    char l;
    if (step == 0 || step == 1) l = 'G';
    else if (version >= 8 && step % 3 == 0 && troubleMemoryValid) l = 'C';
    else l = (step & 1) ? 'E' : 'A';
    step = step % 16 + 1;
    return l;
}

// Day and month are bytes with decimal digits in hex, hence the limits 0x31 and 0x12. Month 0x12,
// day 0x05 and 3725 seconds read "12/05  01:02:05"; a value out of range gives question marks.
// Their escapes keep the compiler from seeing a trigraph.
QString Kv5ClockCaption(const std::array<std::uint8_t, 4> &c, int secs)
{
    const std::uint8_t day = c[2], month = c[3];
    if (day < 0x01 || day > 0x31 || month < 0x01 || month > 0x12 || secs < 0 || secs >= 86400)
        return QStringLiteral("  ?\?/?\?  ?\?:?\?:?\?");
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("  ") + IntToHexEven(month) + QLatin1Char('/') + IntToHexEven(day) + QStringLiteral("  ") +
           two(secs / 3600) + QLatin1Char(':') + two(secs / 60 % 60) + QLatin1Char(':') + two(secs % 60);
}

// Converts hex text to nine bytes. Short text is filled up, and a pair that is not hex stays 0xAA:
// "BF05" gives BF 05 and seven times AA.
QByteArray Kv5CommandBytes(const QString &command)
{
    const QString c = (command + QString(20, QLatin1Char('A'))).left(18);
    QByteArray b(9, char(0xAA));
    for (int i = 0; i < 9; ++i) {
        bool ok = false;
        const int v = c.mid(2 * i, 2).toInt(&ok, 16);
        if (ok) b[i] = char(v);
    }
    return b;
}

// Derives blink patterns from the panel state, where 0xFF is steady and 0 is dark. It also clears
// the trouble memory in the shared state when the version or the valid flag rules it out, so a
// stale memory does not light the trouble LED.
void Kv5StateLeds(TKv5QueryState &q, int version, TKv5Leds &leds, std::uint8_t &pgmLed)
{
    if (version < 8) {
        q.Kv5TroubleMemory = 0;
        q.TroubleMemoryValid = false;
    }
    if (!q.TroubleMemoryValid) q.Kv5TroubleMemory = 0;
    leds.Aw = (q.Kv5TroubleWord + q.Kv5TroubleMemory) != 0 ? 0xF0 : 0;
    leds.CZ = (q.SystemFlags & 0x48) ? 0xFF : 0;
    // The exit time comes after the flags test and so replaces a steady light with a blinking one.
    if (q.ExitTimeFlag) leds.CZ = 0xF0;
    leds.Al = (q.SystemFlags & 0x30) ? 0x33 : 0;
    for (int z = 0; z < 5; ++z) {
        const std::uint8_t st = q.ZoneStates[z];
        const std::uint8_t bit = std::uint8_t(1 << z);
        std::uint8_t p = 0;
        // The first match wins: bit 0x80, then 0x20, then 0x40, then tamper memory, then alarm
        // memory. Bit 0x80 is passed over while the CZ pattern is steady, so that test needs
        // leds.CZ to be final by now.
        if (leds.CZ != 0xFF && (st & 0x80)) p = 0xF0;
        else if (st & 0x20) p = 0xFF;
        else if (st & 0x40) p = 0x3F;
        else if (q.TamperMemoryMask & bit) p = 0x30;
        else if (q.AlarmMemoryMask & bit) p = 0x33;
        leds.Zone[z] = p;
    }
    leds.Service = q.SystemFlags & 0x01;
    if (leds.Service) pgmLed = 0xFF;
}

// ---- the window -------------------------------------------------------------------------

namespace {
void Lamp(TZShape *l, TColor brush, TColor pen)
{
    l->Brush().SetColor(brush);
    l->Pen().SetColor(pen);
}

void Legend(TLabel *l, TColor back, TColor font, const QString &text)
{
    l->SetColor(back);
    l->SetFontColor(font);
    // Called on each lamp board tick, so unchanged text is not set again.
    if (l->text() != text) l->setText(text);
}

TKv5QueryState &Q() { return Kv5Query(); }
}  // namespace

TFormKeypad5::TFormKeypad5(QWidget *owner) : TKeypadWindow(owner, QStringLiteral("FormKeypad5"), 458, 335)
{
    // ---- keypad picture ----
    MakeDisplay(8, 8, 188);
    Panel2 = new TPanel(this);
    Panel2->setGeometry(8, 36, 188, 30);
    for (int z = 0; z < 5; ++z) {
        ZoneLeds[z] = NewKeypadShape(Panel2, 14 + 36 * z, 8, 14, 14, QString(), false);
        ZoneLeds[z]->setObjectName(QStringLiteral("ZShape%1").arg(z + 1));
        ZoneLeds[z]->setToolTip(QString::number(z + 1));
    }
    static const char *keyTexts[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
    static const int keyCodes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, KeyStar, 0, KeyHash};
    // Three columns, 73 pixels apart: "0", the eleventh key, falls in column 1 of row 3, at 81,
    // 164.
    MakeKeys(keyTexts, keyCodes, [](int k) { return QPoint(8 + 73 * (k % 3), 74 + 30 * (k / 3)); });
    Panel4 = new TPanel(this);
    Panel4->setGeometry(8, 196, 188, 66);
    LedAl = NewKeypadShape(Panel4, 6, 5, 14, 14, QString(), false);
    NewKeypadLabel(Panel4, 24, 5, Tekst(txt::kpAlarm));
    LedAw = NewKeypadShape(Panel4, 96, 5, 14, 14, QString(), false);
    NewKeypadLabel(Panel4, 114, 5, Tekst(txt::kpAwaria));
    LedCZ = NewKeypadShape(Panel4, 6, 26, 14, 14, QString(), false);
    NewKeypadLabel(Panel4, 24, 26, Tekst(txt::kpDozor));
    LedZa = NewKeypadShape(Panel4, 96, 26, 14, 14, QString(), false);
    NewKeypadLabel(Panel4, 114, 26, Tekst(txt::kpZasilanie));
    LedPGM = NewKeypadShape(Panel4, 6, 47, 14, 14, QString(), false);
    NewKeypadLabel(Panel4, 24, 47, Tekst(txt::k5Program));
    LabelServis = NewKeypadLabel(Panel4, 114, 47, Tekst(txt::kpService));
    LabelServis->hide();

    MakeButtons(8, 270, 30);
    BitBtn2->setText(Tekst(txt::k5Zegar));

    // ---- lamp board ----
    PanelWe = new TPanel(this);
    PanelWe->setGeometry(205, 2, 250, 136);
    NewKeypadLabel(PanelWe, 4, 8, Tekst(txt::kpWejscia));
    const int stIds[6] = {txt::kpSt0, txt::kpSt1, txt::kpSt2, txt::kpSt3, txt::kpSt4, txt::kpSst8};
    for (int i = 0; i < 6; ++i) ST[i] = NewKeypadLabel(PanelWe, 4, 10 + 16 * (i + 1) + 5 + 3, Tekst(stIds[i]));
    ONLN_ind = NewKeypadLabel(PanelWe, 236, 4, QStringLiteral(" "));
    // Each zone is a stack of seven overlapping lamps, the numbered one first. For z = 2 that lamp
    // is at 128, 10 and the next at 135, 31.
    for (int z = 1; z <= 5; ++z)
        for (int i = 0; i <= 6; ++i) {
            const int sz = i == 0 ? 25 : 20;
            const int left = 105 + 23 * (z - 1) + 4 * i + (i > 0 ? 3 : 0);
            const int top = 10 + 16 * i + (i > 0 ? 5 : 0);
            ZoneLamps[z - 1][i] = NewKeypadShape(PanelWe, left, top, sz, sz, i == 0 ? QString::number(z) : QString(), true);
        }
    PanelStr = new TPanel(this);
    PanelStr->setGeometry(205, 141, 130, 190);
    NewKeypadLabel(PanelStr, 4, 4, Tekst(txt::k5System));
    const int sstIds[8] = {txt::kpSst1, txt::kpSst2, txt::kpSst3, txt::kpSst4,
                           txt::kpSst5, txt::kpSst6, txt::kpSst7, txt::kpSst8};
    for (int j = 0; j < 8; ++j) {
        SST[j] = NewKeypadLabel(PanelStr, 4, 24 + 20 * j, Tekst(sstIds[j]));
        SST[j]->setMinimumWidth(118);
        SST[j]->setAutoFillBackground(true);
    }
    PanelWy = new TPanel(this);
    PanelWy->setGeometry(338, 141, 117, 190);
    NewKeypadLabel(PanelWy, 4, 4, Tekst(txt::kpWyjscia).toUpper());
    for (int n = 1; n <= 3; ++n) {
        OutputLamps[n - 1] = NewKeypadShape(PanelWy, 5, 25 * n, 35, 25, QString::number(n), true);
        SW[n - 1] = NewKeypadLabel(PanelWy, 44, 25 * n + 5, QString());
        SW[n - 1]->setMinimumWidth(70);
        SW[n - 1]->setAutoFillBackground(true);
    }

    MakeDetailsGrid(5, QRect(4, 338, 450, 220), 12);
    const int widths[5] = {22, 100, 100, 100, 100};
    for (int c = 0; c < 5; ++c) SG1->SetColWidths(c, widths[c]);
    StartWiring();

    // The window's position is kept under its name.
    setWindowTitle(Tekst(txt::k5Caption));
    // The caption is set just for this call and cleared after it. The destructor sets the same
    // caption again before saving, so both work under the same name.
    if (!RegistryKey.isEmpty()) RestoreFormPos(static_cast<QWidget *>(this), RegistryKey + QStringLiteral("\\pos"));
    setWindowTitle(QString());

    Kv5KeypadHooks().sendNextRequest = [this] {
        if (!isVisible()) return;
        // A query answered late while a command waits for its answer: keep waiting.
        if (!m_unanswered.isEmpty()) {
            if (ModemHost().StartTimeout) ModemHost().StartTimeout();
            return;
        }
        SendNextRequest();
    };
    Kv5KeypadHooks().queryReply = [this](char letter, const QByteArray &reply, const TKv5QueryState &) {
        if (isVisible()) QueryReply(letter, reply);
    };
    Kv5KeypadHooks().giveUpCommand = [this] {
        // Dropped: the panel may have taken the command (a key is not sent again); the
        // response timer sends the next request.
        if (isVisible()) GiveUpCommand();
    };
    Kv5KeypadHooks().lateAnswer = [this](const QByteArray &r) {
        if (isVisible()) ShowAnswer(r, false);
    };
    ModemHost().Kv5OnlineReply = [this] { HandleAnswer(); };
}

TFormKeypad5::~TFormKeypad5()
{
    setWindowTitle(Tekst(txt::k5Caption));
    if (!RegistryKey.isEmpty()) SaveFormPos(static_cast<QWidget *>(this), RegistryKey + QStringLiteral("\\pos"));
    // The hooks hold lambdas that capture this window, so they must be emptied before it is gone.
    Kv5KeypadHooks() = TKv5KeypadHooks();
    ModemHost().Kv5OnlineReply = nullptr;
    if (FormKeypad5 == this) FormKeypad5 = nullptr;
}

void TFormKeypad5::Beep(std::uint32_t pattern)
{
    if (OnBeep) OnBeep(pattern);
    // Beeper exists from showEvent to hideEvent; OnBeep is told of the pattern even without it.
    if (Beeper) Beeper->SetPattern(pattern);
}

void TFormKeypad5::SetClockCaption()
{
    const QString c = WithSilence(Kv5ClockCaption(Q().Kv5Clock, Q().PanelSeconds), PanelSilent());
    if (windowTitle() != c) setWindowTitle(c);
}

void TFormKeypad5::ShowCaption() { SetClockCaption(); }

// Begins a new session: entry, poll step, unanswered command and LEDs are reset before the first
// request. A request goes out from here only when the modem is ready.
void TFormKeypad5::showEvent(QShowEvent *e)
{
    TKeypadWindow::showEvent(e);
    Entry = TKv5Entry{};
    PollStep = 0;
    m_unanswered.clear();
    Leds = TKv5Leds{};
    TimerLED.start();
    // The state of an earlier run is not shown; the trouble memory and output 1's use stay.
    TKv5QueryState &q = Q();
    // The copy must be taken before the reset, since three fields are put back from it.
    const TKv5QueryState kept = q;
    q = TKv5QueryState{};
    q.Kv5TroubleMemory = kept.Kv5TroubleMemory;
    q.TroubleMemoryValid = kept.TroubleMemoryValid;
    q.Output1Mode = kept.Output1Mode;
    Beeper = std::make_unique<TLCDBip>(PcSpeakerBeep);
    ONLN_ind->Tag = 0;
    for (int z = 1; z <= 5; ++z) {
        QString name;
        // z counts from 1, so a + 16 * z is the end of that zone's 16-byte name; a name that would
        // run past byte 1024 is not read and the tool tip stays empty.
        if (pv::OpisWe0.a != NoVarAddress && pv::OpisWe0.a + 16 * z <= 1024) name = ReadName16(PanelImage, pv::OpisWe0.a, z).trimmed();
        for (TZShape *l : ZoneLamps[z - 1]) l->setToolTip(name);
    }
    SetClockCaption();
    if (CommState == modem_ready_) SendNextRequest();
    Timer1.start();
}

void TFormKeypad5::hideEvent(QHideEvent *e)
{
    TKeypadWindow::hideEvent(e);
    // Nothing queued here reaches a later session.
    Entry = TKv5Entry{};
    m_unanswered.clear();
    EndShowing(false);
    // Destroying the beeper also silences a tone still sounding.
    Beeper.reset();
}

// Chooses the next thing to send, in strict order: an unanswered clock setting, a command from
// typed keys, a newly pending clock setting, then a state query. Once the end command is out, just
// the time-out is restarted.
void TFormKeypad5::SendNextRequest()
{
    if (EndCommandSent) {
        if (ModemHost().RestartTimeout) ModemHost().RestartTimeout();
        return;
    }
    CommState = modem_online_;
    // A key command without its intact answer (refused with "ng", its answer lost, late or
    // damaged) may have reached the panel: never sent again; the poll's next query goes, which
    // is safe to repeat and shows what the panel did.
    if (!m_unanswered.isEmpty() && !m_clockSent) GiveUpCommand();
    if (!m_unanswered.isEmpty() && m_clockSent) {
        // The clock goes again with the time of this send, or no more once dropped.
        if (ClockRequest.Pending) {
            RefreshClockRequest();
            m_unanswered = QString::fromLatin1(ClockRequest.Request).left(18);
        } else {
            m_unanswered.clear();
            m_clockSent = false;
        }
    }
    // Only the clock setting can still be here, because an unanswered key command was given up
    // above.
    if (!m_unanswered.isEmpty()) {
        SendOl(m_unanswered);
        return;
    }
    // Keys typed on the computer's keyboard become a command here, without beeps. In modes 1 and 2
    // one call takes one code, so the others wait for later requests.
    if (!Entry.Queue.isEmpty()) BuildCommand(false);
    m_clockSent = false;
    // A typed command goes first; the clock stays pending for a later turn.
    if (Entry.Command.isEmpty() && ClockRequest.Pending) {
        RefreshClockRequest();
        m_clockSent = true;
        const QString r = QString::fromLatin1(ClockRequest.Request);
        static const QRegularExpression hex(QStringLiteral("^[0-9A-F]{18}$"));
        // A clock request for this keypad is exactly 18 upper-case hex digits, the nine bytes of a
        // command. Text of another shape is dropped, so that it does not come back at each poll.
        if (hex.match(r).hasMatch()) {
            Entry.Command = r;
        } else {
            ClockRequest.Pending = false;  // a request of another panel family
            m_clockSent = false;
        }
    }
    if (!Entry.Command.isEmpty()) {
        SendCommand();
        return;
    }
    SendKv5Read(Kv5NextQuery(PollStep, Kv5Version, Q().TroubleMemoryValid));
}

void TFormKeypad5::BuildCommand(bool withBeeps)
{
    const int beep = Kv5BuildCommand(Entry, withBeeps);
    if (beep >= 0) Beep(std::uint32_t(beep));
}

void TFormKeypad5::GiveUpCommand()
{
    // The clock goes again with the time of its sending; a key never twice.
    if (m_unanswered.isEmpty() || m_clockSent) return;
    LogLine(QStringLiteral("ON LINE - polecenie bez odpowiedzi, nie powtórzono"));
    m_unanswered.clear();
}

void TFormKeypad5::SendOl(const QString &command)
{
    const QByteArray bytes = Kv5CommandBytes(command);
    // Just the first byte is logged, not the digits that follow it.
    LogLine(QStringLiteral("ON LINE ? ") + IntToHexEven(std::uint8_t(bytes[0])));
    Kv5Send(TKv5Ask::Key, BuildKv5Frame("OL", bytes));
}

void TFormKeypad5::SendCommand()
{
    Entry.Command += QString(20, QLatin1Char('A'));
    // The command is remembered before Entry.Command is cleared; clearing it lets the next keys be
    // built while this one awaits its answer.
    m_unanswered = Entry.Command.left(18);
    Entry.Command.clear();
    SendOl(m_unanswered);
}

void TFormKeypad5::HandleAnswer()
{
    // The exchange took it: the whole, well-formed answer of the command sent.
    if (!isVisible()) return;
    ShowAnswer(Kv5Taken(), true);
}

// Applies the panel's answer: byte 4 is its code and the data follow from byte 5. Codes 8, 9, 10
// and 15 carry a 24-bit beep pattern, high byte first. Codes 10 and 16 also open modes 1 and 2
// with a starting bit mask in byte 5, and 15 closes the mode. The length test guards the byte
// reads below.
void TFormKeypad5::ShowAnswer(const QByteArray &r, bool taken)
{
    if (r.size() < 14) return;
    // An answer of a command given up (late past its time-out) is the panel's: it is shown, and the
    // request sent since is still awaited.
    const bool awaited = taken && !m_unanswered.isEmpty();
    if (taken) m_unanswered.clear();
    auto B = [&](int i) { return std::uint32_t(std::uint8_t(r[i])); };
    const int code = int(B(4));
    LogLine(QStringLiteral("ON LINE OK ") + IntToHexEven(std::uint32_t(code)));
    switch (code) {
    case 8:
        Beep(B(5) << 16 | B(6) << 8 | B(7));
        break;
    case 9:
        Entry.PgmLed = 0xCC;
        Beep(B(5) << 16 | B(6) << 8 | B(7));
        break;
    case 10:
        Entry.PgmLed = 0xAA;
        Entry.Mode = 1;
        // Byte 5 is the bit mask here, so the pattern starts one byte later than in the other
        // codes.
        Beep(B(6) << 16 | B(7) << 8 | B(8));
        Entry.BitMask = std::uint8_t(B(5));
        break;
    case 15:
        Beep(B(5) << 16 | B(6) << 8 | B(7));
        Entry.PgmLed = 0;
        Entry.Mode = 0;
        break;
    case 16:
        Entry.PgmLed = 0xCC;
        Entry.Mode = 2;
        Beep(BeepBitMode);
        Entry.BitMask = std::uint8_t(B(5));
        break;
    // Ends the pending clock setting and restarts the polling, so the next query is "G".
    case 255:
        ClockRequest.Pending = false;
        PollStep = 0;
        break;
    default:
        break;
    }
    // A late answer is only shown; sending now would cut in on the request still awaited.
    if (!taken) return;
    // When no command was waiting, only the time-out is started and nothing new is sent.
    if (!awaited) {
        if (ModemHost().StartTimeout) ModemHost().StartTimeout();
        return;
    }
    SendNextRequest();
}

// Takes a query reply, already stored in the shared state, and refreshes what depends on it. "A"
// fills grid columns 1 and 2 and "E" columns 3 and 4, from bytes 5 to 36, so those replies need at
// least 37 bytes.
void TFormKeypad5::QueryReply(char letter, const QByteArray &r)
{
    auto B = [&](int i) { return std::uint8_t(r.at(i)); };
    // The trouble window is updated only while its request is pending; hiding it clears that flag.
    if ((letter == 'A' || letter == 'C') && FormAwarie && FormAwarie->isVisible() && TroubleRequest.Pending)
        FormAwarie->ShowKv5Troubles();
    if (letter == 'A' || letter == 'E') {
        const int col = letter == 'A' ? 1 : 3;
        for (int row = 0; row < 16; ++row) {
            SG1->SetCells(0, row, IntToHexEven(std::uint32_t(row)));
            SG1->SetCells(col, row, BitsToTextMsbFirst(B(5 + row), 8));
            SG1->SetCells(col + 1, row, BitsToTextMsbFirst(B(21 + row), 8));
        }
        SG1->update();
    }
    // The current second is marked as counted, so the LED timer does not add it again to a clock
    // just read.
    if (letter == 'G') LastPcSecond = Now().time().second();
    Heartbeat(30);
    ShowState();
}

void TFormKeypad5::ShowState()
{
    SetClockCaption();
    Kv5StateLeds(Q(), Kv5Version, Leds, Entry.PgmLed);
    LabelServis->setVisible(Leds.Service);
}

// Between clock readings the panel's time runs on the computer's clock: each change of the second
// adds one, and 86399 wraps to 0. Without a valid date the count stands still.
void TFormKeypad5::TimerLEDTimer()
{
    const int sec = Now().time().second();
    if (sec != LastPcSecond) {
        LastPcSecond = sec;
        const std::uint8_t day = Q().Kv5Clock[2], month = Q().Kv5Clock[3];
        if (day >= 0x01 && day <= 0x31 && month >= 0x01 && month <= 0x12) Q().PanelSeconds = (Q().PanelSeconds + 1) % 86400;
        SetClockCaption();
    }
    LedStep(Entry.Queue);
}

void TFormKeypad5::PaintLeds(std::uint8_t phase)
{
    const TColor off = Panel2->Color();
    for (int z = 0; z < 5; ++z) {
        // In modes 1 and 2 the zone LEDs show the bit mask, not the zones: 0x05 lights 1 and 3.
        const bool on = Entry.Mode != 0 ? (Entry.BitMask >> z & 1) : (Leds.Zone[z] & phase) != 0;
        ZoneLeds[z]->Brush().SetColor(on ? clRed : off);
    }
    LedAl->Brush().SetColor((Leds.Al & phase) ? clRed : off);
    LedAw->Brush().SetColor((Leds.Aw & phase) ? clYellow : off);
    LedZa->Brush().SetColor((Leds.Za & phase) ? clLime : off);
    LedPGM->Brush().SetColor((Entry.PgmLed & phase) ? clRed : off);
    LedCZ->Brush().SetColor((Leds.CZ & phase) ? clLime : off);
}

void TFormKeypad5::Timer1Timer()
{
    const TKv5QueryState &q = Q();
    const bool alive = AliveTicks() > 0;
    static const TColor rowColors[7] = {clAqua, clLime, clGreen, clRed, clFuchsia, clBlue, clYellow};
    std::array<bool, 7> rowLit{};
    for (int z = 1; z <= 5; ++z) {
        // Each zone has four bytes in the panel image; it is in use when bits 0x70 of the first
        // are not all zero.
        const bool inUse = (ImageVarByte(pv::TypCzWe0, 4 * (z - 1)) & 0x70) != 0;
        auto &row = ZoneLamps[z - 1];
        const std::uint8_t st = q.ZoneStates[z - 1];
        const std::uint8_t bit = std::uint8_t(1 << (z - 1));
        if (inUse && alive) {
            const bool lit[7] = {true, bool(st & 0x20), bool(st & 0x40), bool(q.AlarmMemoryMask & bit),
                                 bool(q.TamperMemoryMask & bit), bool(st & 0x80), q.ZoneEntry[z - 1] != 0};
            for (int i = 0; i <= 6; ++i) {
                LightLamp(row[i], lit[i] ? rowColors[i] : clBtnFace, clBlack, clBlack);
                // Lamp 0 is lit for each zone in use and has no legend, so only 1 to 6 colour the
                // labels.
                if (i > 0 && lit[i]) rowLit[i] = true;
            }
        } else {
            for (TZShape *l : row) LightLamp(l, clBtnFace, clBtnShadow, inUse ? clBlack : clBtnShadow);
        }
    }
    for (int i = 1; i <= 6; ++i) ST[i - 1]->SetColor(rowLit[i] ? rowColors[i] : clBtnFace);

    const std::uint8_t f = q.SystemFlags;
    const TColor sst[7] = {(f & 0x08) ? clLime : clBtnFace,   (f & 0x40) ? clOlive : clBtnFace,
                           q.AlarmFlag ? clRed : clBtnFace,  q.FireFlag ? clFuchsia : clBtnFace,
                           (f & 0x10) ? clRed : clBtnFace,   (f & 0x20) ? clPurple : clBtnFace,
                           q.ExitTimeFlag ? clLime : clBtnFace};
    for (int j = 0; j < 7; ++j) SST[j]->SetColor(sst[j]);
    // The last system legend follows the sixth zone legend, which is lit while a zone has its
    // ZoneEntry set. It must come after the ST loop above.
    SST[7]->SetColor(ST[5]->Color());

    if (alive) {
        // Trouble bit 2 is tested first and blinks; bit 1 alone turns the LED off, and with
        // neither it is steady. ShowState does not touch this pattern.
        Leds.Za = (q.Kv5TroubleWord & 2) ? 0x33 : (q.Kv5TroubleWord & 1) ? 0 : 0xFF;
        for (TZShape *l : OutputLamps) l->Pen().SetColor(clBlack);
        // Bit 0x01 has priority over 0x02 for output 1, so with both set the first legend is
        // shown.
        if (q.OutputBits1 & 0x01) {
            OutputLamps[0]->Brush().SetColor(clRed);
            Legend(SW[0], clPurple, clYellow, Tekst(txt::kpSst4));
        } else if (q.OutputBits1 & 0x02) {
            OutputLamps[0]->Brush().SetColor(clRed);
            Legend(SW[0], clRed, clYellow, q.Output1Mode ? Tekst(txt::kpWlaczone) : Tekst(txt::kpSst3));
        } else {
            OutputLamps[0]->Brush().SetColor(clGreen);
            Legend(SW[0], clGreen, clWhite, Tekst(txt::kpWylaczone));
        }
        // The bits run against the output numbers: 0x02 is output 2 and 0x01 is output 3.
        const bool on[2] = {bool(q.OutputBits2 & 0x02), bool(q.OutputBits2 & 0x01)};
        for (int k = 0; k < 2; ++k) {
            OutputLamps[k + 1]->Brush().SetColor(on[k] ? clRed : clGreen);
            Legend(SW[k + 1], on[k] ? clRed : clGreen, on[k] ? clYellow : clWhite,
                   on[k] ? Tekst(txt::kpWlaczone) : Tekst(txt::kpWylaczone));
        }
    } else {
        for (TZShape *l : OutputLamps) Lamp(l, clBtnFace, clBtnShadow);
        for (TLabel *l : SW) l->SetColor(clBtnFace);
        // Nothing is known of the supply without a live link, so its LED goes dark.
        Leds.Za = 0;
    }

    CountDown();
}

void TFormKeypad5::KeyMouseDown(TZShape *key)
{
    key->Brush().SetColor(clSilver);
    QueueKey(Entry.Queue, key->Tag);
    // A mouse key is built at once, so its click or error beep follows the press; typed keys wait
    // for the next request.
    BuildCommand(true);
}

void TFormKeypad5::FormKeyPress(QChar c)
{
    const int code = KeypadCharCode(c);
    if (code < 0) return;
    QueueKey(Entry.Queue, code);  // built at the next poll
    Edit1->setFocus();
}

bool TFormKeypad5::FormKeyDown(int qtKey)
{
    const int code = KeypadKeyCode(qtKey);
    if (code < 0) return false;
    QueueKey(Entry.Queue, code);
    return true;
}

// Width 204 hides the lamp board, which starts at x = 205. Narrowing also returns the height to
// 335, closing the details grid, while widening keeps the height.
void TFormKeypad5::Button2Click(QObject *)
{
    if (width() < 205) resize(458, height());
    else resize(204, 335);
}

// The details grid lies from y = 338 to 558, so height 561 shows it and 335 hides it.
void TFormKeypad5::FormDblClick() { resize(width(), height() > 560 ? 335 : 561); }
