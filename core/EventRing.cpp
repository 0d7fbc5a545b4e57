/*
 * Finds the first used entry followed by a gap, wrapping from 255 to 0, and copies backwards from
 * it, each entry together with its group of eight elements.
 */
#include "core/EventRing.h"

namespace {
bool EntryZero(const TEventReadBuffer &b, int i)
{
    for (int k = 0; k < 4; ++k)
        if (b[i * 4 + k] != 0) return false;
    return true;
}
}

bool UnrollEventRing(const TEventReadBuffer &source, TEventReadBuffer &target)
{
    const TEventReadBuffer src = source;  // source and target may be one buffer
    int n = -1;
    for (int i = 0; i < 256; ++i)
        if (!EntryZero(src, i) && EntryZero(src, (i + 1) % 256)) {
            n = i;
            break;
        }
    // Returning before the first write is what leaves target unchanged.
    if (n < 0) return false;
    for (int i = 0; i < 256; ++i) {
        for (int k = 0; k < 4; ++k) target[i * 4 + k] = src[n * 4 + k];
        for (int k = 0; k < 8; ++k) target[1024 + i * 8 + k] = src[1024 + n * 8 + k];
        n = n == 0 ? 255 : n - 1;
    }
    return true;
}
