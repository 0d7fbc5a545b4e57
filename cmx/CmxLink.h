// Frames of the CMX module link: "$", the payload as upper-case hexadecimal
// digits, a checksum (255 minus the 8-bit sum of the digit characters) and
// CR LF. Requests and answers carry a command code first (answers + 0x80).
#pragma once
#include <cstdint>
#include <utility>
#include <QByteArray>
#include <QList>
#include <QString>
#include "comm/Exchange.h"

enum TCmxCommand : std::uint8_t {
    CmxIdentify = 0x00,
    CmxLogin = 0x01,
    CmxReadBlockCmd = 0x03,
    CmxWriteBlockCmd = 0x04,
    CmxStatus = 0x05,
    CmxExtStatus = 0x0D
};
constexpr int CmxBlockSize = 16;

// The frame characters ("$" to LF) of a payload.
QByteArray CmxFrameChars(const QByteArray &payload);
// The frame characters of the longest answer the request with this code can
// have (its layout's payload); 0 for a code that awaits none.
int CmxLongestAnswerChars(std::uint8_t request);
// The characters still to come of the longest answer to the request that the
// arrived bytes can still become, counted from their last "$"; -1 when they
// can become no answer to it (no "$", not hexadecimal, another answer code,
// longer than that answer, or a whole frame).
int CmxAnswerRest(const QByteArray &arrived, std::uint8_t request);
// Builds the frame and logs "Tx : " with the frame's characters; payload bytes
// marked secret (and then the checksum) show as "*".
QByteArray CmxBuildFrame(const QByteArray &payload, const QList<bool> &secret = {});

struct TCmxRxFrame {
    bool Ok = false;
    int Sum = 0;      // of the payload digits, modulo 256
    int Check = 0;    // value of the checksum digits
    QByteArray Payload;
};
// Checks and decodes one frame: "$" up to, not including, CR. Taken only when every
// character after "$" is a hexadecimal digit, their count is even and holds a code and
// the checksum, and the sum is right (a byte the line damaged into 0x00 keeps the sum).
TCmxRxFrame CmxParseFrame(const QByteArray &frame);

// The payload lengths an answer with this code may have (its layout); {0, 0}: none.
std::pair<int, int> CmxAnswerPayload(std::uint8_t code);
// The exchange of the request with this payload: its answers are the whole, well-formed
// frames of the codes that answer it, of their layout's length; every other frame is
// another request's answer and is dropped whole. Sent after the line's quiet time.
TExchange CmxExchange(const QByteArray &payload, const QList<bool> &secret = {});
// The module link's awaited exchange (one for every request to the module).
TExchangeLink &CmxLinkExchange();

// HexDump with the bytes marked secret shown as "*".
QString CmxMaskedDump(const QByteArray &bytes, const QList<bool> &secret);

// Requests; without a version, for the connected module's.
void CmxSendIdentify();
void CmxSendStatus();
void CmxSendStatus(const QString &version);
void CmxSendLogin();
void CmxSendLogin(const QString &version);
// The access code: the CMX-4's download password, or the CMX LT access code.
QString CmxLoginCode();
QString CmxLoginCode(const QString &version);
