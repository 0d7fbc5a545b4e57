// The TRU-100 controller link: frames (FF FF, LEN, CMD, arguments, SUM), the
// commands the program sends with their trace lines, and the state the
// replies and passes share.
#pragma once
#include <array>
#include <cstdint>
#include <QByteArray>
#include <QString>
#include "comm/Exchange.h"

enum TRbzCommand : std::uint8_t {
    rcReadBlock = 0x00, rcWriteBlock = 0x01, rcReadStatus = 0x02, rcReadOutputs = 0x03, rcSetTestMode = 0x04,
    rcReadLevels = 0x05, rcRequestNewDevice = 0x06, rcReadInputs = 0x07, rcReadVersion = 0x08,
    rcReadViolations = 0x09, rcTestCommand = 0x0A, rcReadCounters = 0x0B, rcSynchronise = 0x0C,
    rcReadStatistics = 0x0D, rcStartLevelStream = 0x0F
};

constexpr int RbzMaxReplyLen = 11;
constexpr std::uint8_t RbzNoPass = 255;

extern std::uint8_t RbzReadBlockNo, RbzWriteBlockNo, RbzLastBlock;
extern bool RbzTestModePending, RbzTestCommandPending;
extern std::uint8_t RbzTestCommandArg, RbzTestModeWanted;
extern std::array<std::uint8_t, 48> RbzCounters;
extern std::array<std::uint8_t, 50> RbzLevels;
extern std::uint8_t RbzExpanderTampers;
extern std::uint8_t RbzPollStep, RbzJamCountdown, RbzGroupMask;
// The exchange the controller owes an answer to: the last request sent. Its answer
// is taken whole, with its sum, of its code and (where the reply carries it) its
// block or group; every other frame is an answer of another request and dropped.
extern TExchangeLink RbzExchangeLink;
// The exchange of a request (the frame of cmd and args with the answers it takes).
TExchange RbzExchange(std::uint8_t cmd, const QByteArray &args);
// Puts the link state back to its value at start (the window's creation, tests).
void RbzResetLinkState();

std::uint8_t RbzFrameSum(const std::uint8_t *bytes, int n);
QByteArray RbzFrame(std::uint8_t cmd, const QByteArray &args);
// The trace line of a request (empty: none).
QString RbzTraceLine(std::uint8_t cmd, const QByteArray &args);
// The least LEN a reply of that code needs (group 6 levels need less).
int RbzMinReplyLen(std::uint8_t cmd, std::uint8_t firstDataByte);

// A line of the test window's second log (bounded to its last 20,000 lines).
void RbzM2Line(const QString &line);

// Senders: each stops the session's poll tick, sends the frame, traces it and
// starts the tick again (the level stream leaves it stopped).
// The writer pause before a request is the line's quiet: it counts from the last
// byte received or sent, not from the send, so that a request met by silence, or a
// command's first one, is not held a pause longer than the line needs.
void RbzReadBlock(int n);
void RbzWriteBlock(int n);
void RbzReadStatus(int g);
void RbzReadOutputs();
void RbzSetTestMode(bool toggle);
void RbzReadLevels(int g);
void RbzRequestNewDevice();
void RbzReadInputs();
void RbzReadVersion();
void RbzReadViolations();
void RbzTestCommand(int arg);
void RbzReadCounters(int g);
void RbzSynchronise();
void RbzReadStatistics();
void RbzStartLevelStream();
