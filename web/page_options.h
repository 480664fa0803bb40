// The page's query parameters, the browser's counterpart of the Linux program's options:
// ?walkers=N&strips=N&delay=USEC&fps=1.
#pragma once

struct PageOptions {
  long delayUs = 0;  // the least period between frames; 0: every frame the browser shows
  int walkersGiven = 0;
  int walkers = 0;
  int stripsGiven = 0;
  int strips = 0;
  int showFps = 0;
};

// Takes one parameter, its name and its value already decoded from the address. 0 when the
// name is not one of the page's or the value is not one it takes; the options then stay as
// they were. walkers and strips take any whole number a 32-bit int holds, as the settings
// file's do; delay a whole number from 0; fps 1 (or nothing) to show the figures, 0 not to.
int TakePageOption(const char* name, const char* value, PageOptions* options);
