// What a Linux program's window system does for the shared entry and run loop. Each program
// links one implementation: mirvane the x11_ files, mirvane-wayland the wl_ files.
#pragma once

#include <stddef.h>

#include "options.h"

// The program's name, the start of every message it prints.
extern const char kProgramName[];

// The program's options beyond those every Linux program has, and their help.
extern const ProgramOptions kProgramOptions;

// Connects to the display server: `name` as -display gave it, or null for the one the
// environment names. 0 with a reason.
int OpenDisplay(const char* name, char* error, size_t errorSize);

// Makes the windows the options ask for and a GL context current on them, with the scene's
// fixed GL state. 0 with a reason; WindowGone() then tells whether a window vanished meanwhile.
int OpenWindows(const Options& options, char* error, size_t errorSize);

// Whether the window drawn into has gone: destroyed by its owner, or named in an error.
int WindowGone();

enum WindowRequest {
  WindowKeepGoing,
  WindowQuit,  // the user ended a window of our own
};

// Handles every event waiting, without blocking: resizes are followed, and in windows of our
// own the ending keys (and the close button) are looked for.
WindowRequest HandleEvents();

// Whether the run ends by the scene's own cursor check (FrameTick) rather than by events.
int TickWatchesCursor();

// Draws the frame the scene just advanced to, which the tick drew into the window current
// then, into each other window the program shows (one per output, on Wayland).
void DrawOtherWindows();

// Shows the frame the scene finished last (PresentFrame), if there is one.
void ShowFrame();

// Asks the window its size, for windows whose owner resizes them without telling us. Called
// about twice a second.
void CheckWindowSize();

// The file descriptor of the display connection, to wait on.
int DisplayFd();

// Releases the GL context, the windows that are ours and the connection.
void CloseDisplay();
