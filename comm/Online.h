// The shared on-line state of the KV-10 and KV-6 keypads, the two request
// slots that a poll sends instead of itself, and the pure rules over them:
// frame builders, reply readers, LED patterns, lamp colours, trouble texts.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include "platform/VclTypes.h"

// Key codes: 0..9 the digits, 10 "#", 11 "*".
constexpr int KeyHash = 10, KeyStar = 11;
constexpr int KeyQueueMax = 10;

struct TOnlineState {
    std::uint8_t KeypadPartition = 0;            // KV-10 keypad, 0..3
    std::array<QByteArray, 4> KeyQueues;         // per partition, up to 10 codes
    std::array<std::uint8_t, 17> InputStates{};  // 1..16
    std::array<std::uint8_t, 7> OutputStates{};  // 1..6
    std::array<std::uint8_t, 4> PartitionStates{};
    std::array<std::array<std::uint8_t, 4>, 7> PartitionBytes{};  // [1..6][partition]
    std::array<std::uint8_t, 2> PanelClock{};    // hour, minute (BCD)
    std::uint16_t TroubleWord = 0;
    QByteArray Kv6KeyQueue;                      // KV-6 keypad
    std::uint8_t Kv6PollPartition = 0;           // 0 or 1
};

struct TPendingRequest {
    bool Pending = false;
    QByteArray Request;
    int Waited = 0;  // keypad ticks (500 ms) it has waited for its answer
    // Sent, its confirmation awaited (it never goes twice).
    bool Sent = false;
};

// A state reply of a KV-10 over RS-232, header included.
constexpr int RsStateReplySize = 42;

extern TOnlineState OnlineState;
extern TPendingRequest TroubleRequest;
extern TPendingRequest ClockRequest;

// Driver variables.
extern std::uint8_t RsLastPartition;
extern std::uint8_t RsNgCount;
extern std::uint8_t ModemLastPartition;
extern std::uint8_t ModemStayCount;

// Drops both pending requests (keypad closed, Cancel, port or session changed).
void ClearOnlineRequests();
// Queues a request; its wait counts from now unless it was queued already.
void QueueRequest(TPendingRequest &r);
// Appends a key code to a queue unless it holds 10 codes already.
bool QueueKey(QByteArray &queue, int code);
// The queue as the keypad display shows it: "0".."9", "#", "*".
QString KeyQueueText(const QByteArray &queue);

// ---- RS-232 frames ----
QByteArray BuildRsPoll(int partition, int key);  // key 0xFF = none
QByteArray RsTroubleRequest();                   // 0x01 "RD.TRBL" CR
QByteArray RsEndCommand(const char *letters);    // 0x01 "EX.DWNL" CR and the like
// The state reply's fields into the state, stored under the polled partition.
void TakeRsStateReply(TOnlineState &s, const std::uint8_t *reply, int partition);

// ---- modem on-line frames, before scrambling ----
struct TModemPoll {
    std::uint8_t Command = 'Y';  // "Y" state poll, "i" trouble request, 0x96 clock request
    std::uint8_t Partition = 0;  // byte 4
    std::uint8_t Key = 0xFF;     // byte 5
};
// The next modem poll for the partition argument: a pending clock request
// not yet sent first, then a trouble request, else a state poll that takes a queued key
// and moves the partition cycle (ModemStayCount, ModemLastPartition).
TModemPoll ChooseModemPoll(TOnlineState &s, int partition, bool kv6);
// 21 bytes (33 with the 12 clock bytes of the clock request).
QByteArray BuildModemOnlineFrame(const TModemPoll &p, std::uint8_t random, const std::uint8_t password[3],
                                 const QByteArray &clockRequest);
// A descrambled 44-byte "Y" reply into the state; false when refused (copy
// byte differs, partition above 3). partition gets the reply's partition.
bool TakeModemStateReply(TOnlineState &s, const std::uint8_t *reply, bool kv6, int &partition);

// ---- clock requests (the dialog's fields) ----
QByteArray BuildClockRequest(const QDateTime &t);   // KV-10 / KV-6, 21 bytes
QByteArray BuildKv5ClockRequest(const QDateTime &t); // "FF" mm hh DD MM YY "AAAAAA"
// The PC clock that the clock dialog shows and the clock requests carry (tests give their own).
std::function<QDateTime()> &PcClock();
// A pending clock request made anew, in its own format, with the PC time of
// now: it is sent with the time of its sending.
void RefreshClockRequest();
// A BCD byte of at most `max` (hour 0x23, minute 0x59).
bool BcdAtMost(std::uint8_t b, int max);
// The panel's clock (BCD hour and minute) shows the time the clock request
// sent, or the minute after it.
bool ClockShowsSent(std::uint8_t hour, std::uint8_t minute);

// ---- trouble texts ----
QStringList TroubleLines(std::uint16_t word, int deviceType);
// KV-5: the current troubles, then the trouble memory ("Pamięć awarii: ...").
QStringList Kv5TroubleLines(std::uint16_t word, std::uint16_t memory);

// ---- LEDs of the KV-10 keypad picture ----
struct TKeypadLeds {
    std::array<std::uint8_t, 16> Input{};      // LEDs 1..16
    std::array<std::uint8_t, 4> Partition{};   // A..D
    std::uint8_t Alarm = 0, Trouble = 0;
    bool Service = false;
};
std::uint8_t InputLedPattern(std::uint8_t inputState);
void RsLeds(const TOnlineState &s, int p, TKeypadLeds &leds);
void ModemLeds(const TOnlineState &s, int p, TKeypadLeds &leds);

// ---- LEDs of the KV-6 keypad picture (from PartitionBytes[1..4][0]) ----
struct TKv6Leds {
    std::array<std::uint8_t, 16> Led{};  // LEDs 1..16 (13..16 stay dark)
    std::uint8_t Aw = 0, Za = 0, Tel = 0; // trouble, power, telephone
    bool Service = false;
};
void Kv6Leds(const TOnlineState &s, TKv6Leds &leds);
// A KV-6 output state with its "on" bit 3 moved to bit 4, as the lamp step reads it.
std::uint8_t Kv6OutputShownState(std::uint8_t state);

// ---- lamp board ----
// Colour of input lamp row 1..5 for a state byte (button face when clear).
TColor InputRowColor(int row, std::uint8_t state);
// Colour of partition lamp row 2..9 for a state byte.
TColor PartitionRowColor(int row, std::uint8_t state);
// Output k (1..6) state after the per-type and option-bit-7 inversions of bit 4.
std::uint8_t OutputShownState(std::uint8_t state, int deviceType, int k, std::uint8_t option);
struct TOutputLamp {
    TColor Lamp = clBtnFace;
    TColor Legend = clBtnFace;
    QString Text;
};
// One 500-ms step of an output lamp; warnings alternate with the on/off colour.
TOutputLamp OutputLampStep(std::uint8_t shown, bool alive, TColor current);
