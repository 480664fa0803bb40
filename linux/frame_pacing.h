#pragma once

#include <stdint.h>

// Microseconds on the monotonic clock.
int64_t NowUs();

// When the next frame is due: one period after the last was due, so the time spent drawing
// comes off the wait and the rate holds at one frame per period. A frame more than a whole
// period late starts the count again from now instead of drawing a burst to catch up.
int64_t NextFrameDue(int64_t lastDueUs, int64_t nowUs, int64_t periodUs);
