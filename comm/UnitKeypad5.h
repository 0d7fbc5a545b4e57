// KV-5 on-line keypad: polls the panel with the status queries ("G", "E",
// "A", "C"), turns typed key sequences into keypad commands sent in "OL"
// frames, takes the "ol" answers and sounds the panel's buzzer patterns.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <QDateTime>
#include "comm/KeypadParts.h"
#include "comm/Online.h"
#include "comm/UnitRd5.h"
#include "platform/PCSpk.h"
#include "platform/Sound.h"

// ---- buzzer -----------------------------------------------------------------
constexpr int BeepHz = 2800;
constexpr int BeepBitMs = 64;
constexpr std::uint32_t BeepClick = 0xC00000, BeepError = 0xFCFC00, BeepBitMode = 0xCCC000;

struct TBeepSegment {
    bool Tone = false;
    int Ms = 0;
    bool operator==(const TBeepSegment &o) const { return Tone == o.Tone && Ms == o.Ms; }
};
// A 24-bit pattern, bit 23 first, 64 ms a bit: each run of set bits a tone,
// each run of clear bits a pause; the trailing clear bits are not played.
std::vector<TBeepSegment> BeepSegments(std::uint32_t pattern);
// The whole pattern as one sound.
TWaveData BeepWave(std::uint32_t pattern);

// Plays the patterns the keypad sets; a new pattern replaces the one playing.
// Without PcSpeakerBeep the pattern goes to the sound output as one buffer;
// with it, bit by bit to the PC speaker every 64 ms.
class TLCDBip : public QObject {
public:
    explicit TLCDBip(bool pcSpeaker, TPortIo &ports = SystemPorts());
    ~TLCDBip() override;
    std::uint32_t Pattern() const { return m_pattern; }
    void SetPattern(std::uint32_t pattern);
    void PlayBeep();
    void PlaySpeaker();  // one 64-ms step
    std::unique_ptr<TPCSpeaker> Speaker;
    QTimer SpeakerTimer;

private:
    std::uint32_t m_pattern = 0;
    bool m_played = false;
};

// ---- key entry ----------------------------------------------------------------
struct TKv5Entry {
    QByteArray Queue;           // key codes 0..11, up to 10
    QString Command;            // pending keypad command in hexadecimal digits
    std::uint8_t Mode = 0;      // 0 normal, 1 function mode, 2 option-bit mode
    std::uint8_t BitMask = 0;   // options edited in modes 1 and 2
    std::uint8_t PgmLed = 0;    // LED pattern of "PROGRAM"
};
// Turns the queued codes into a command; the buzzer pattern to set, -1 for none.
int Kv5BuildCommand(TKv5Entry &e, bool withBeeps);
// The query of the poll step, and the step after it (1..16).
char Kv5NextQuery(int &pollStep, int kv5Version, bool troubleMemoryValid);
// "  MM/DD  hh:mm:ss" from the panel's day, month and time of day, or the unknown clock.
QString Kv5ClockCaption(const std::array<std::uint8_t, 4> &clock, int panelSeconds);
// The 9 command bytes of an "OL" frame: the first 18 characters, padded with "A".
QByteArray Kv5CommandBytes(const QString &command);

struct TKv5Leds {
    std::array<std::uint8_t, 5> Zone{};
    std::uint8_t Al = 0, CZ = 0, Aw = 0, Za = 0;
    bool Service = false;
};
// The LED patterns of a query state (the trouble memory cleared where the panel keeps none).
void Kv5StateLeds(TKv5QueryState &q, int kv5Version, TKv5Leds &leds, std::uint8_t &pgmLed);

// ---- the window ----------------------------------------------------------------
class TFormKeypad5 : public TKeypadWindow {
    Q_OBJECT
public:
    explicit TFormKeypad5(QWidget *owner = nullptr);
    ~TFormKeypad5() override;

    void SendNextRequest();
    void BuildCommand(bool withBeeps);
    void SendCommand();
    void HandleAnswer();
    void ShowState();
    void PaintLeds(std::uint8_t phase) override;
    void TimerLEDTimer() override;
    void Timer1Timer() override;
    void QueryReply(char letter, const QByteArray &reply);
    void KeyMouseDown(TZShape *key) override;
    void FormKeyPress(QChar c) override;
    bool FormKeyDown(int qtKey) override;
    void Button2Click(QObject *sender = nullptr) override;
    void FormDblClick() override;
    // The command sent and not yet answered by an intact "ol" (empty: none).
    QString Unanswered() const { return m_unanswered; }
    // The command's answer never came whole (the response timer, a damaged answer): the
    // panel may have carried it out, so a key command is not sent again.
    void GiveUpCommand();

    TKv5Entry Entry;
    int PollStep = 0;
    TKv5Leds Leds;
    int LastPcSecond = -1;
    std::unique_ptr<TLCDBip> Beeper;
    // The PC clock, and a listener of every buzzer pattern set (tests give their own).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    std::function<void(std::uint32_t)> OnBeep;

    std::array<TZShape *, 5> ZoneLeds{};    // ZShape1..ZShape5
    TZShape *LedAl = nullptr, *LedCZ = nullptr, *LedAw = nullptr, *LedZa = nullptr, *LedPGM = nullptr;
    std::array<TLabel *, 6> ST{};
    std::array<TLabel *, 3> SW{};
    std::array<std::array<TZShape *, 7>, 5> ZoneLamps{};
    std::array<TZShape *, 3> OutputLamps{};

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    void ShowCaption() override;

private:
    void Beep(std::uint32_t pattern);
    void SendOl(const QString &command);
    // An "ol" answer (descrambled): taken for the command awaited, or a late one of a command given up.
    void ShowAnswer(const QByteArray &r, bool taken);
    void SetClockCaption();
    QString m_unanswered;
    bool m_clockSent = false;  // the unanswered command is the clock request
};

extern TFormKeypad5 *FormKeypad5;
