// The Linux programs' command line: which window they draw into and how they run there.
#pragma once

#include <stdio.h>

enum RunMode {
  RunModeWindow,      // a window of its own, ended by q, Esc or the close button
  RunModeFullscreen,  // a window of its own over the whole screen, ended as the Windows saver ends
  RunModeRoot,        // the window a screen-saver daemon names, or the root window
  RunModeWindowId,    // a window named on the command line
  RunModeIdle,        // resident, covering every output after a time without input, as full screen
};

// -idle's SECONDS: a whole number from 1 to this (a day).
const int kMaxIdleSeconds = 86400;

struct Options {
  int mode = RunModeWindow;
  unsigned long windowId = 0;  // for RunModeRoot and RunModeWindowId; 0 in root mode: the real root
  int idleSeconds = 0;         // for RunModeIdle
  long delayUs = 20000;        // target frame period
  int walkersGiven = 0;
  int walkers = 0;
  int stripsGiven = 0;
  int strips = 0;
  int showFps = 0;
  const char* dataDirectory = nullptr;  // null: the installed data folder
  const char* displayName = nullptr;    // null: the display the environment names
  int help = 0;
};

// What sets one Linux program's command line apart from another's. Each window system
// gives its own (window_system.h).
struct ProgramOptions {
  const char* name;            // the usage's first word
  int givenWindows;            // -root and -window-id exist: it draws into windows daemons hand over
  const char* fullscreenHelp;  // what -fullscreen does, in the usage (lines after the first indented)
  const char* displayHelp;     // what -display NAME names
  const char* idleHelp = nullptr;  // what -idle SECONDS does, where the program has it
};

// Reads argv (options take one or two dashes) for `program`. `screensaverWindow` is the
// daemon's XSCREENSAVER_WINDOW, or null. Returns 0 on an unknown option (one the program
// does not have included), a missing value or a value that is not a number, with a
// one-line reason in `error`.
int ReadOptions(int argc, char** argv, const ProgramOptions& program, const char* screensaverWindow,
                Options* options, char* error, size_t errorSize);

// Names every option `program` has, for -help and after a bad command line.
void PrintUsage(FILE* out, const ProgramOptions& program);
