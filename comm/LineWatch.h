// What the link knows of the line beyond its frames: when the last frame it
// wrote has left the line, and the carrier watch of a modem session.
#pragma once
#include <cstdint>
#include <functional>
#include <QtGlobal>

class TComm64;

// The time n bytes take on the line at the port's settings (ms, rounded up).
int LineMs(const TComm64 &port, std::int32_t bytes);
// A begun answer is awaited once, for the line time of the rest of the longest
// answer it can become plus this margin.
constexpr int BegunAnswerMarginMs = 100;
// That wait for the rest bytes still to come.
inline int BegunAnswerWaitMs(const TComm64 &port, std::int32_t rest) { return LineMs(port, rest) + BegunAnswerMarginMs; }
// Milliseconds since the last frame the link wrote has left the line (its
// line time counted from the write); negative while it is still going out.
qint64 MsSinceFrameOnLine();

// While Active says so, "NO CARRIER" from the modem or its DCD line dropping
// (where the port reports the line) ends the session through Lost.
// The modem's own lines (CTS, DSR) going off end the session the same way; outside it,
// while ModemActive says so (a wait of the modem's, such as dialling), through ModemOff.
struct TCarrierWatch {
    std::function<bool()> Active;
    std::function<void()> Lost;
    std::function<bool()> ModemActive;
    std::function<void()> ModemOff;
};
TCarrierWatch &CarrierWatch();
