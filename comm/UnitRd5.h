// KV-5 transfers over a panel session: 32-byte "RD" block reads of the
// settings image (0..13, 15) and the event memory (32..63), "WR" writes of
// the changed settings blocks and the event-memory erase, and the decoding of
// the on-line keypad's status queries.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include "core/UnitConst.h"

extern std::uint16_t Rd5Block;
extern std::uint16_t Rd5StopBlock;
extern std::int32_t Rd5NewestEvent;
extern TEventReadBuffer Rd5EventArea;
extern std::uint8_t Kv5ChangedBlocks[48];
extern std::uint16_t Wr5Block;
extern std::uint16_t Wr5Errors;
constexpr std::uint16_t Kv5LastBlock = 13;
// The "rd" reply (a block or a query's 32 bytes) and the "wr" reply.
constexpr int Kv5ReadReplySize = 38;
constexpr int Kv5WriteReplySize = 6;

// The KV-5 block that follows b in a read (13 -> 15; 63 -> 32).
int NextKv5ReadBlock(int b);

void SendKv5Read(int block);
void HandleKv5ReadReply();
void RetryKv5Read();
void SendKv5Write(int block);
void HandleKv5WriteReply();
void RetryKv5Write();
// A "WR" frame of the current write went out: the panel may hold part of it.
bool Kv5WritePartly();

// What the keypad's status queries report ("A", "C", "E", "G").
struct TKv5QueryState {
    std::uint8_t SystemFlags = 0, OutputBits1 = 0, OutputBits2 = 0;
    bool TroubleMemoryValid = false, Output1Mode = false;
    std::uint16_t Kv5TroubleWord = 0, Kv5TroubleMemory = 0;
    std::uint8_t TamperMemoryMask = 0, AlarmMemoryMask = 0, FireFlag = 0, AlarmFlag = 0, ExitTimeFlag = 0;
    std::array<std::uint8_t, 5> ZoneStates{}, ZoneEntry{};
    std::array<std::uint8_t, 4> Kv5Clock{};  // hour, minute, day, month
    int PanelSeconds = 0;
};
// Decodes a descrambled 38-byte "rd" query reply into state; false for another letter.
bool DecodeKv5Query(const QByteArray &reply, int kv5Version, TKv5QueryState &state);
// The keypad's entry points: its next request, and the decoded reply (letter, reply bytes).
struct TKv5KeypadHooks {
    std::function<void()> sendNextRequest;
    std::function<void(char letter, const QByteArray &reply, const TKv5QueryState &)> queryReply;
    // The command awaited is given up (its answer damaged or refused): never sent again.
    std::function<void()> giveUpCommand;
    // An "ol" answer (descrambled) of a command given up, come while another request is awaited.
    std::function<void(const QByteArray &reply)> lateAnswer;
};
TKv5KeypadHooks &Kv5KeypadHooks();
TKv5QueryState &Kv5Query();
