// On-line mode of a KV-10 on the RS-232 link: the state poll with a key
// press, or a pending trouble or clock request in its place, each sent as an
// exchange (comm/Exchange.h), and the reply handler that fills the shared
// on-line state and sends the next poll.
#pragma once
#include <functional>
#include <QByteArray>

class TSerialPort;

void SendOnlineRs(int partition);
void HandleOnlineRsReply();
// Puts the reply handler on the link's route for online_.
void RegisterOnlineRsRoutes(TSerialPort &link);

// What the driver needs of the main window.
struct TOnlineRsHooks {
    std::function<void()> stopTimeout;          // TForm1.StopTimeout
    std::function<void()> restartTimeout;       // TForm1.RestartTimeout
    std::function<void()> showDeferredMessage;  // TForm1.ShowDeferredMessage
    int waitMs = 100;                           // pause after a trouble reply
    std::function<int()> intervalMs;            // the response interval (TForm1.RsTimeoutMs)
};
TOnlineRsHooks &OnlineRsHooks();

// Last frame sent that carried a key, until a state reply comes (empty: none).
extern QByteArray RsKeyFrame;
// What the last RS-232 on-line frame was.
enum class TRsSent { Poll, Trouble, Clock };
extern TRsSent RsLastSent;
// Drops the key frame still unanswered (a new session or port).
void ResetOnlineRs();
// Forgets the poll still unanswered (the keypad closed): the next one moves on.
void DropOnlineRsPoll();
// Resends of the current poll; the next one due past RsGiveUpResends gives it up.
extern int RsResends;
constexpr int RsGiveUpResends = 5;
