// The frame-rate figures every program can show: frames per second and the share of time
// spent drawing rather than asleep, counted over windows of about a second.
#pragma once

#include <stddef.h>

// Zero is a counter that has seen no frame.
struct FpsCounter {
  int started;         // a first frame has opened the current window
  double windowStart;  // seconds, on the caller's clock
  int windowFrames;    // frames ended since windowStart
  double windowBusy;   // their busy seconds
  int shown;           // a whole window has closed: the figures below are real
  double fps;
  double busyShare;    // 0 to 1
};

// The program's own counter.
extern FpsCounter fpsCounter;

// Room for any text FormatFps gives at a sane frame rate.
const size_t kFpsTextSize = 32;

// Counts a frame that ended at nowSeconds (a monotonic clock) and kept the program busy for
// busySeconds. Once at least a second has passed since the window began, the shown figures
// become that window's and a new window begins. A clock that runs back starts a new window.
void CountFrame(FpsCounter* counter, double nowSeconds, double busySeconds);

// "fps: 29.9  busy: 37%", or "fps: --" before the first window has closed; cut to size.
void FormatFps(const FpsCounter& counter, char* text, size_t size);
