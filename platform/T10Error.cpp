/*
 * Turns a failed check into an ERangeError reading, for example, "Range check error (index): 5 not
 * in 0..4".
 */
#include "platform/T10Error.h"

void RaiseRangeError(const char *what, long long value, long long low, long long high)
{
    throw ERangeError(std::string("Range check error (") + what + "): " + std::to_string(value) +
                      " not in " + std::to_string(low) + ".." + std::to_string(high));
}
