/*
 * Supplies the clock and the due times that pace frames.
 */
#include "frame_pacing.h"

#include <time.h>

int64_t NowUs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int64_t NextFrameDue(int64_t lastDueUs, int64_t nowUs, int64_t periodUs) {
  int64_t due = lastDueUs + periodUs;
  // Last due 100, period 10: now 120 gives 110, 121 gives 121.
  if (nowUs - due > periodUs) return nowUs;
  return due;
}
