// On-line mode of a KV-10 or KV-6 over a panel session (a modem or the KV-6
// service port): the scrambled "Y" state poll with a key press, or a pending
// clock or trouble request in its place, each sent as an exchange, and the reply
// handler that sends the next poll first and then fills the shared on-line state.
#pragma once
#include <QByteArray>

// The replies' lengths: the "Y" state reply, the "i" trouble reply, the clock reply.
constexpr int ModemStateReplySize = 44;
constexpr int ModemTroubleReplySize = 18;
constexpr int ModemClockReplySize = 16;

void SendOnlineModem(int partition);
// Every on-line reply: each frame sent is an exchange (comm/Exchange.h) whose answer
// names its command (and a state reply its partition); one the frame awaited does
// not confirm is dropped.
void HandleOnlineModemReply();
// Puts the handler on the session-reply dispatcher's hooks.
void RegisterOnlineModem();
// An on-line frame awaits its answer: the session's replies go to the handler first.
bool OnlineModemAwaited();

// The last scrambled poll that carried a key while its state reply is awaited
// (empty: none); never sent again.
extern QByteArray ModemKeyFrame;
// The key poll's answer never came (the response timer, an NG): the panel may have
// taken the key, so it is not sent again; the next poll carries none.
void GiveUpModemKey();
// A new session, port or Cancel: the unanswered key frame and the partition
// cycle start afresh.
void ResetOnlineModem();
