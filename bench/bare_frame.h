// The GL work of Mirvane's frame at the default settings, issued with nothing of the
// program around it: the reference the Linux programs are measured against, drawn by
// bare_glx (X11 and GLX) and bare_egl (Wayland and EGL) on a context they make current.
#pragma once

#include <string>

// What both bare programs are told on their command lines.
struct BareRun {
  bool empty = false;   // -empty: clear and present only
  bool firstFrame = false;  // -first-frame: the program's first frame each time, to compare with it
  long delayUs = 0;     // -delay USECS: a frame due each period, paced as mirvane paces its own
  std::string dataDir;  // -data-dir DIR, ending with a slash
};

// Reads the option at argv[*i] into `run` when it is -empty, -first-frame, -delay or -data-dir, moving *i
// past its value. 0 when it is none of them or its value is missing.
int ReadBareOption(int argc, char** argv, int* i, BareRun* run);

// On the current context: sets the frame up (but with -empty), prints the GL renderer on
// standard output, then, as the programs' run loop does, draws each frame ahead, waits until
// it is due (with -delay), calls `ready` (which may wait for the window system) and
// `present`, until either returns 0. With -delay the next frame is due one period after the
// last was due, so the drawing time comes off the wait; a frame more than a period late
// starts the count anew. 1 when the pictures cannot be read.
int RunBareFrames(const BareRun& run, int (*ready)(), int (*present)());

// Loads the six pictures from `dataDir` (ending with a slash) as textures on the current
// context and lays out the walkers, as after a while or as at the first frame. 0 when a
// picture cannot be read.
int SetUpBareFrame(const char* dataDir, bool firstFrame);

// Mirvane's frame, call for call, for frame number `frame` (or its first), flushed but not
// presented.
void DrawBareFrame(long frame, bool firstFrame);
