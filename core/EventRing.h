// Puts a panel's event ring in order, newest entry first.
#pragma once
#include "core/UnitConst.h"

// source: 256 four-byte entries in ring order, then 1024 16-bit words (four
// per entry). Fills target newest first and returns true; returns false with
// target unchanged when no newest entry exists (empty, full or erased ring).
bool UnrollEventRing(const TEventReadBuffer &source, TEventReadBuffer &target);
