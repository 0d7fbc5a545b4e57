// Code-to-text tables of the coded panel values shown by the settings editors,
// and the Telim format tests. Texts come from the text table at each call.
#pragma once
#include <cstdint>
#include <QString>

// Coded values as stored in the image (after the field's own encoding is undone).
enum InputWiring : std::uint8_t { iwNoDetector = 0, iwNC = 1, iwNO = 2, iwEOL = 3, iw2EolNC = 4, iw2EolNO = 5 };
constexpr int InputWiringCount = 6;
using InputType = std::uint8_t;      // reaction type; KV10/KV6 share one numbering, KV5 has its own
using OutputType = std::uint8_t;     // typ_wy1.. ; KV10/KV6 share one numbering, KV5 has its own
using TimerFunction = std::uint8_t;  // one nibble per timer (tim_fun); KV10 and KV6 number differently
using TelimEvent = int;              // index 0..23 into TelimCodes
constexpr int InputTypeCount = 21;       // KV10/KV6 codes 0..20 (20 from device type 6)
constexpr int InputTypeKv5Count = 11;
constexpr int OutputTypeCount = 42;      // KV10/KV6
constexpr int OutputTypeKv5Count = 17;
constexpr int TimerFunctionCount = 12;   // KV10, one nibble per timer
constexpr int TimerFunctionKv6Count = 10;
enum MonitoringFormat : std::uint8_t {
    mfAdemcoSlow = 0, mfSescoa = 1, mfSilentKnight = 2, mfRadionics1400 = 3, mfRadionics2300 = 4,
    mfRadionics1400Parity = 5, mfRadionics2300Parity = 6, mfAdemcoExpress = 7, mfAdemcoSlowExt = 8,
    mfSescoaExt = 9, mfSilentKnightExt = 10, mfRadionics1400Ext = 11, mfRadionics2300Ext = 12,
    mfTelim = 13, mfContactIdSelected = 14, mfContactIdAll = 15, mfTelimNoTone = 141
};

// With withCode set, the text is preceded by the code in decimal and ": ".
QString InputWiringName(int code, bool withCode = false);
QString InputTypeName(int code, bool withCode = false);     // KV10 and KV6
QString InputTypeNameKV5(int code, bool withCode = false);
QString OutputTypeName(int code, bool withCode = false);    // KV10 and KV6
// Code 1 reads differently below KV-5 firmware version 8 (callers pass Kv5Version).
QString OutputTypeNameKV5(int code, bool withCode, int kv5Version);

// With withDigit set, the text is preceded by the code's last hex digit and ": ".
QString TimerFunctionName(int code, bool withDigit = false);     // KV10
QString TimerFunctionNameKV6(int code, bool withDigit = false);

QString MonitoringFormatName(int code);

// Name of the system event reported through the code slot at image address addr.
QString SystemEventName(int addr);

// Telim format: 24 events, each a one-byte code.
constexpr int TelimEventCount = 24;
extern const std::uint8_t TelimCodes[TelimEventCount];
int TelimCodeIndex(int code);      // index 0..23, or -1 for a code outside the list
QString TelimEventName(int index); // 20-character text; "???" outside 0..23

bool Station1IsTelim();
bool Station2IsTelim();
bool TelimInUse();
