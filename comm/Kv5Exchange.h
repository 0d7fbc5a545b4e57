// The KV-5's requests as exchanges: the session's start, keep-alive, end and
// suspension ("ST", "SP", "SZ"), the block reads and writes ("RD", "WR", the
// keypad's status queries are "RD" too) and the keypad's commands ("OL").
// Every answer of the panel has a fixed head and length ("st" "sd" "sp" "sz"
// "ng" 13 bytes, "ol" 14, "rd" 38, "wr" 6), its body scrambled and its check
// byte over the clear bytes; each request accepts every one of them and takes
// only the ones that confirm it (the kind, the block or query asked). The
// others are another request's (late, doubled, given up): dropped whole.
#pragma once
#include <functional>
#include <QByteArray>
#include "comm/Exchange.h"

enum class TKv5Ask { None, Start, KeepAlive, End, Suspend, Read, Write, Key };

// The exchange of one request: its frame as sent and the block or query it asks.
TExchange Kv5Exchange(TKv5Ask ask, const QByteArray &frame, int block = -1);
// Sends it (what came before its write answers nothing of it).
void Kv5Send(TKv5Ask ask, const QByteArray &frame, int block = -1);
// The request awaited, None once its answer was taken or it was given up.
TKv5Ask Kv5Asked();
// The request last sent (awaited or not).
TKv5Ask Kv5LastAsk();
int Kv5AskedBlock();
// Its answer from the receive ring, whole, well formed and confirming it.
TAnswerScan Kv5Take(const std::function<void()> &rerun);
void Kv5GiveUp();
// The answer taken is passed over (a refusal that may be another request's): awaited again.
void Kv5Resume();
// The answer taken last, as it came and descrambled.
const QByteArray &Kv5TakenRaw();
const QByteArray &Kv5Taken();
// The frame with its body descrambled (the table of the session).
QByteArray Kv5Clear(const QByteArray &raw);
// "st", "rd", ... of a whole answer.
QByteArray Kv5Letters(const QByteArray &frame);
