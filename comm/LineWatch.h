// What the link knows of the line beyond its frames: when the last frame it
// wrote has left the line, and the carrier watch of a modem session.
#pragma once
#include <cstdint>
#include <functional>
#include <QtGlobal>

class TComm64;

// The time n bytes take on the line at the port's settings (ms, rounded up).
int LineMs(const TComm64 &port, std::int32_t bytes);
// Milliseconds since the last frame the link wrote has left the line (its
// line time counted from the write); negative while it is still going out.
qint64 MsSinceFrameOnLine();

// While Active says so, "NO CARRIER" from the modem or its DCD line dropping
// (where the port reports the line) ends the session through Lost.
struct TCarrierWatch {
    std::function<bool()> Active;
    std::function<void()> Lost;
};
TCarrierWatch &CarrierWatch();
