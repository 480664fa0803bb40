// What both Linux programs' hosts answer alike (the tick count, no beep, the data folder's
// files) and the record of the run they share.
#pragma once

#include <stdint.h>

#include "fps_overlay.h"

struct LinuxRun {
  char* dataFolder = nullptr;  // ends with a slash; every data file is opened from it
  int showFps = 0;
  char fpsText[kFpsTextSize] = "";  // drawn over each frame when showFps is set
  uint64_t clockLastMs = 0;         // the monotonic clock at the last tick-count read
  uint64_t clockSkippedMs = 0;      // time taken out of the tick count
  int clockSkipGap = 0;
};

extern LinuxRun run;

// Makes the next tick-count read follow on from the previous one, as if no time had
// passed between them: after the process was stopped and continued.
void SkipClockGap();
