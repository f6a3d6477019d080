/*
 * Gives std::time's result as a 64-bit count, -1 if the clock cannot be read.
 */
#include "wall_clock.h"

#include <ctime>

int64_t WallClockSeconds() { return static_cast<int64_t>(std::time(nullptr)); }
