#ifndef DICE_WALL_CLOCK_H
#define DICE_WALL_CLOCK_H

#include <cstdint>

// The current time in whole seconds since the Unix epoch, read through the C
// library so that clock tools such as faketime can set it.
int64_t WallClockSeconds();

#endif  // DICE_WALL_CLOCK_H
