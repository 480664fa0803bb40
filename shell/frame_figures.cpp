#include "frame_figures.h"

#include <stdio.h>

FpsCounter fpsCounter;

static const double kWindowSeconds = 1.0;

void CountFrame(FpsCounter* counter, double nowSeconds, double busySeconds) {
  // The first frame, or one before the window began, only opens a window: the work it ended
  // lay before it.
  if (!counter->started || nowSeconds < counter->windowStart) {
    counter->started = 1;
    counter->windowStart = nowSeconds;
    counter->windowFrames = 0;
    counter->windowBusy = 0;
    return;
  }
  ++counter->windowFrames;
  counter->windowBusy += busySeconds;
  double elapsed = nowSeconds - counter->windowStart;
  if (elapsed < kWindowSeconds) return;
  counter->shown = 1;
  counter->fps = counter->windowFrames / elapsed;
  // A coarse clock can credit more work than time passed.
  double share = counter->windowBusy / elapsed;
  counter->busyShare = share > 1 ? 1 : share < 0 ? 0 : share;
  counter->windowStart = nowSeconds;
  counter->windowFrames = 0;
  counter->windowBusy = 0;
}

void FormatFps(const FpsCounter& counter, char* text, size_t size) {
  if (!counter.shown) {
    snprintf(text, size, "fps: --");
    return;
  }
  snprintf(text, size, "fps: %.1f  busy: %d%%", counter.fps, static_cast<int>(counter.busyShare * 100 + 0.5));
}
