// Frames of the scrambled panel sessions: the keystreams (linkkeys.bin), the
// two scramblers, the KV-5 check byte, the builders of the frames sent to
// KV-6/KV-10 (TModemFrame) and KV-5 panels (TKv5Frame), the panel error
// lines and the dial string of a panel number. Pure functions over bytes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>

// ---- keystreams -----------------------------------------------------------
constexpr int ModemScrambleSize = 128;
constexpr int LinkTableCount = 12;
constexpr int LinkTableSize = 256;
constexpr int LinkKeysFileSize = ModemScrambleSize + LinkTableCount * LinkTableSize;  // 3200

// The key file: the setting LinkKeysFile, or linkkeys.bin beside the program.
QString LinkKeysPath();
// Loads the key file (again); false with the reason logged when it is missing
// or of another size, after which no session may start.
bool LoadLinkKeys();
// Whether the keystreams are there (loaded on first use).
bool LinkKeysAvailable();
// The tables (all zero while no key file is loaded; callers test LinkKeysAvailable).
const std::array<std::uint8_t, ModemScrambleSize> &ModemScrambleTable();
const std::array<std::uint8_t, LinkTableSize> &LinkScrambleTables(int table);
// The version label of a KV-5 table: its bytes 24..26 ("100" for 1.00).
QString Kv5TableLabel(int table);

// ---- scramblers -----------------------------------------------------------
// KV-6/KV-10: reads the status byte at start (bit 7: an error whose line is
// logged), XORs start+1..last with the modem keystream from entry (s&0x7F)+1.
// Returns the error code, 0 when there is none. Positions outside the buffer
// raise ERangeError.
std::uint8_t ScrambleFrame(std::uint8_t *buffer, int size, int last, int start);
std::uint8_t ScrambleFrame(QByteArray &buffer, int last, int start);
// KV-5: XORs start+1..last with table Kv5Version from entry buffer[start].
void ScrambleFrameKv5(std::uint8_t *buffer, int size, int last, int start);
void ScrambleFrameKv5(QByteArray &buffer, int last, int start);
// XOR of first..last inclusive; 0 when last < first.
std::uint8_t XorCheck(const std::uint8_t *buffer, int size, int first, int last);
std::uint8_t XorCheck(const QByteArray &buffer, int first, int last);

// The log line of a panel error code (4, 9..14, any other).
QString PanelErrorLine(int code);

// ---- random byte of every frame (0..126) -------------------------------------
std::uint8_t LinkRandomByte();
// Tests: a source of their own (empty: the system's).
void SetLinkRandomSource(std::function<int()> source);

// ---- frames to the panels -------------------------------------------------------
namespace ModemCmd {
constexpr std::uint8_t Start = '1', KeepAlive = 0xAA, End = 'A', Suspend = '&', Read = 'u', Write1 = 0xA5,
                       Write2 = 'Z', Finish = 'R';
}
// A TModemFrame: 01 01 01, command, p1, p2, random, password (3), copy of 3..9,
// "!" or "=", data, FF FF FF; scrambled from byte 7 (the "!" stays clear).
QByteArray BuildModemFrame(std::uint8_t command, std::uint8_t p1, std::uint8_t p2, const std::uint8_t password[3],
                           const QByteArray &data = QByteArray());
// A TKv5Frame: 01 01 01, two letters, random, payload, check, FF FF FF; the
// payload scrambled with table Kv5Version.
QByteArray BuildKv5Frame(const char letters[2], const QByteArray &payload);
// Offset of the first scrambled byte of a TModemFrame and of a TKv5Frame (dumps stop there).
constexpr int ModemFrameClear = 7;
constexpr int Kv5FrameClear = 6;

// ---- replies -----------------------------------------------------------------
constexpr int ModemReplyHeader = 16;
constexpr int HelloSize = 13;
constexpr int Kv5ReplySize = 13;

// A dump of a frame with the secret bytes [from, to) shown as "**".
QString MaskedHexCharDump(const QByteArray &frame, int from, int to);

// ---- modem helpers ----------------------------------------------------------------
// Digits, "," and "W" as they stand; "D" -> "W", "E" -> ",", "F" -> ",,,"; others dropped.
QString DialString(const QString &phone);
