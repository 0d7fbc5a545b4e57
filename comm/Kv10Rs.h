// The KV-10 text-command protocol over RS-232: block reads of the settings
// image (blocks 0..3) and of the event memory (4..7), the write with its
// preceding version check, retries, and the identification of the panel's
// stored data file after a read.
#pragma once
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>
#include "core/UnitConst.h"

class TSerialPort;

// A block reply: 0x01 "OK.PCF", the block digit, a byte, 256 data bytes and their XOR.
constexpr int RsBlockReplySize = 266;
// The reply to a write step: 0x01 "OK.PCF", the block digit and a byte.
constexpr int RsAckSize = 9;

extern std::uint8_t RsReadBlock;
extern std::uint8_t RsReadRetries;
extern std::uint8_t RsWriteBlock;
extern std::uint8_t RsWriteRetries;
extern bool RsBlockSent;
// The event memory as read (1024 bytes) and the address of each byte (1024 words).
extern TEventReadBuffer EventRingImage;

// The headers of the panel's replies over RS-232: command taken, command refused.
extern const QByteArray OkPattern;
extern const QByteArray NgPattern;
// The refusal as an exchange's answer form: 0x01 "NG." (the rest is not examined).
struct TAnswerForm;
TAnswerForm Kv10NgForm();

constexpr int RsRepeatStep = 99;   // argument of SendRsRead/SendRsWrite: the current step again
constexpr int RsWriteEndStep = 8;
constexpr int RsRetryLimit = 10;

void SendRsRead(int block);
void HandleRsReadReply();
void SendRsWrite(int block);
void SendRsWriteEnd();
void HandleRsWriteReply();
// The response timer's expiry (below its last): a read asks the same block
// again; a write awaits a late answer, then recovers without sending WR.PCFn
// into a panel that may be waiting for its data block.
void RsReadTimeout();
void RsWriteTimeout();
// The failure text of the operation: a write that sent a data block says that
// the panel may hold part of the data.
QString RsWriteFailText(const QString &reason);
// The operation ended outside the protocol (the last expiry, a cancel): a late
// answer belongs to no request.
void RsSessionEnd();
// The length of the reply awaited now (for the rest of a begun answer).
int RsAwaitedReplySize();

// Puts the two reply handlers on the link's routes for odczyt_/zda_odczyt_ and zapis_.
void RegisterKv10RsRoutes(TSerialPort &link);

// What the protocol needs beyond the main window's session control.
struct TKv10RsHooks {
    // Opens a data file as the current data (TForm1::LoadDataFile): 1 done, 0 failed.
    std::function<int(const QString &path)> loadDataFile;
    // Pause after the last block before the state returns to stop_ (ms).
    int settleMs = 500;
};
TKv10RsHooks &Kv10RsHooks();
