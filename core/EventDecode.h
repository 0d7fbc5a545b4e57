// Panel event memory: ring order to newest first, and the one-line text of
// each entry (date, time, class letter, description, names).
#pragma once
#include <cstdint>
#include <QString>
#include "core/UnitConst.h"

// One entry of a panel's event memory; all zero is a gap, all 0xFF erased memory.
struct TEventRecord {
    std::uint8_t B[4] = {0, 0, 0, 0};

    int Month() const { return B[0] >> 4; }
    int MinuteOfDay() const { return (B[0] & 0x0F) * 256 + B[1]; }
    int Day() const { return B[2] & 0x1F; }
    int Class() const { return B[2] >> 5; }  // KV10, KV6
    int Code() const { return B[3]; }
    bool IsGap() const { return (B[0] | B[1] | B[2] | B[3]) == 0; }
};

constexpr int EventCount = 256;
constexpr int EventRecordSize = 4;
constexpr int EventAddrOfs = 1024;   // groups of four 16-bit words, one per entry
constexpr int EventAddrGroup = 8;

TEventRecord EventAt(const TEventReadBuffer &buf, int i);
TEventRecord EventRecordOf(const std::uint8_t *event4);  // the 4 bytes of a stored entry

// Puts a ring-order buffer in newest-first order into target. False (target
// unchanged) when no newest entry exists: empty, full or erased memory.
bool UnrollEventRing(const TEventReadBuffer &ring, TEventReadBuffer &target);

// Class letters (13th character of a line).
constexpr char EventClassAlarm = 'A';
constexpr char EventClassControl = 'C';
constexpr char EventClassTrouble = 'T';
constexpr char EventClassFunction = 'F';
constexpr char EventClassRound = 'O';
constexpr char EventClassSystem = ' ';
constexpr int EventClassColumn = 12;  // zero-based index of the letter in a line

QString EventDatePart(const TEventRecord &e);  // "dd/mm hh:mm" or "??/?? ??:??"
QString EventText(const TEventRecord &e);      // KV10 and KV6 (names from LCD image 1)
QString EventTextKV5(const TEventRecord &e);   // KV5 (names from the settings image)
// The decoder the list uses for the current DeviceType.
QString DecodeEvent(const TEventRecord &e);

// Class letter and fixed-width description; 30 "?" without a letter outside the table.
QString ZoneEventText(int code);       // 0..12, 31 characters
QString PartitionEventText(int code);  // 0..19, 31 characters
QString SystemEventText(int code);     // 0..44, 36 characters
