// Code-to-text tables of the coded panel values shown by the settings editors,
// and the Telim format tests. Texts come from the text table at each call.
#pragma once
#include <cstdint>
#include <QString>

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

constexpr int FormatTelim = 13;
constexpr int FormatTelimNoTone = 141;
bool Station1IsTelim();
bool Station2IsTelim();
bool TelimInUse();
