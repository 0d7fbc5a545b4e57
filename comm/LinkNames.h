// Names of the link states for the communication log and the test window.
#pragma once
#include <cstdint>
#include <QString>

// The name of a link state; bit 7 is ignored, a state without a name gives "???".
QString TransferStateName(std::uint8_t state);
