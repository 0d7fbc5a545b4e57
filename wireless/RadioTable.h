// VO-2D/RU-4D receiver: the table of remotes as the program keeps it and the
// byte frames spoken with the receiver (requests 0x55 ..., 10-byte answers).
#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QString>
#include "comm/Exchange.h"
#include "core/UnitConst.h"

constexpr int RemoteRecordCount = 351;   // 0 channels, 1-340 remotes, 341-342 learning, 350 spare
constexpr int RemoteLastRecord = 340;
constexpr int RemoteLearn1 = 341, RemoteLearn2 = 342, RemoteSpare = 350;
constexpr int RadioAnswerLen = 10;
constexpr int RadioRequestLen = 5;   // a read request

// Byte offsets of a record.
namespace rr {
constexpr int Serial = 8, Name = 14, LowBattery = 47, Read = 48, InSync = 49, New = 50, Deleted = 51;
constexpr int NameMax = 32;
}

// RemoteTable and TRemoteRecord (52 bytes) live in core/UnitConst.h.

TRemoteRecord &RemoteRec(int n);  // checked
std::uint32_t RemoteSerial(const TRemoteRecord &r);
// Serial number from bytes 0-3 into bytes 8-11.
void UpdateSerial(TRemoteRecord &r);
QString RemoteRecordName(const TRemoteRecord &r);
void SetRemoteRecordName(TRemoteRecord &r, const QString &name);  // Windows-1250, cut to 32
bool IsEmptyCode(const TRemoteRecord &r);

std::uint8_t RadioSum(const std::uint8_t *bytes, int n);
std::uint16_t RadioRecordAddress(int n);
// Record number of an answer's address; -1 for an address that is neither 0 nor 6n + 2.
int RadioRecordNumber(std::uint16_t address);
QByteArray RadioReadRequest(int n);
QByteArray RadioWriteRequest(int n, const std::uint8_t *six);
QByteArray RadioLearningPoll();

// The exchanges of the receiver's link. Every answer is 10 bytes: its code, eight
// bytes (the last one 00) and the sum of the nine.
// A record read: answered by the record's code with its own address.
TExchange RadioReadExchange(int n);
// A record write (not answered) and, behind it, the record's read-back.
TExchange RadioWriteExchange(int n, const std::uint8_t *six);
// The learning poll: answered by the status (B2/B4: 00 no code, FF a press).
TExchange RadioLearningExchange();
// After a press's status: its code (A2/A4) a moment later, with no request of its own.
TExchange RadioLearningCodeExchange();

enum TRadioAnswerCode : std::uint8_t {
    raLearnCode2 = 0xA2, raLearnCode4 = 0xA4, raLearnStatus2 = 0xB2, raLearnStatus4 = 0xB4,
    raRecord2 = 0xC2, raRecord4 = 0xC4
};
