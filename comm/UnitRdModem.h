// KV-6/KV-10 reads over a panel session: the settings image and the event
// memory in runs of 1..8 16-byte blocks, each run read twice and taken only
// when both readings agree.
#pragma once
#include <cstdint>
#include <QByteArray>
#include <QString>
#include "comm/Exchange.h"
#include "core/UnitConst.h"

extern std::uint16_t RdBlock;
extern std::uint16_t RdSizeDefault;
extern std::uint16_t RdSize;
extern bool RdFirstPass;
extern std::uint16_t RdErrors;
extern std::uint16_t RdStopBlock;
extern std::int32_t RdNewestEvent;
extern std::uint8_t RdFirstData[128];
extern TEventReadBuffer RdEventArea;

constexpr int ModemRepeat = 255;   // NB request: the current block/step again
constexpr int ModemKeepSize = 15;  // WB request: RdSizeDefault

// The last settings block of a device type: 31 KV-6, 51 KV-10 types 6..15, else 47.
int LastImageBlockOf(int deviceType);
// The run limits: the largest WB a run from block nb may have (never across a
// 16-block boundary, never past block 51).
int LimitRunSize(int nb, int wb);

void SendModemRead(int nbRequest, int wbRequest);
void HandleModemReadReply();
void RetryModemRead();
// A block read ("u") of a read awaits its answer on the link's exchange.
bool ModemReadAwaited();
// The read's time-out: its answer, should it still come, belongs to no request.
void GiveUpModemRead();

// Pause at a transfer's end (ms); tests set 0.
struct TModemXferHooks {
    int settleMs = 500;
    int readTimeoutMs = 8000;
    int writeTimeoutMs = 15000;
    int kv5ReadTimeoutMs = 5000;
    int kv5WriteTimeoutMs = 3000;
};
TModemXferHooks &ModemXferHooks();

// Puts the read and write handlers on the modem session's hooks.
void RegisterModemTransfers();

namespace modemxfer {
// The working data as they are when an image read begins (restored when the line is lost).
void KeepImagesBeforeRead();
// Shared by the read and the write units.
void MemoLine(const QString &line);
void MemoAppend(const QString &text);
void MemoReset(const QString &line);
void Settle();
// The computer password of the frames: the three image bytes at has_komp.
QByteArray ComputerPassword();
void SendFrame(std::uint8_t cmd, int wb, int nb, const QByteArray &data, int timeoutMs);
// The header of the reply at the ring's tail, descrambled, not taken.
QByteArray PeekHeader();
// Takes the header and n data bytes, descrambled; empty when they are not there.
QByteArray TakeReply(int n);
void Deferred();
void PanelChanged();
void OfferNewPasswords();
// Event-memory bytes from address base into an event area; the stored newest event's address
// becomes -1 when the panel no longer holds that event there (continuity lost).
void PutEventBytes(TEventReadBuffer &area, int base, const std::uint8_t *data, int n, std::int32_t &newest);
// The end of an event read: the ring put in order and stored, the list reloaded, the user told.
void StoreEventArea(const TEventReadBuffer &area);

// The answers of the KV-6/KV-10 session frames, one form each, for every exchange of the session.
// A reply header as it came, its command (8), WB (9) and NB (10) descrambled; empty while short.
QByteArray ClearHeader(const QByteArray &head);
// The status byte's bit 7: set in a refusal, clear in every other reply.
bool StatusFits(const QByteArray &frame, bool ng);
// "OK" with the data of a "u" (16 shl WB bytes after the header).
TAnswerForm BlockReplyForm();
// "NG": the header alone, the command it refuses in it.
TAnswerForm ModemRefusalForm();
// "OK" or "ST" of any other command: the header alone.
TAnswerForm OtherReplyForm(const char *st);
// As above, the answer of the command asked: its status no refusal's.
TAnswerForm HeaderReplyForm(const char *st);
}  // namespace modemxfer
