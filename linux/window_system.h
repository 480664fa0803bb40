// What a Linux program's window system does for the shared entry and run loop. Each program
// links one implementation: mirvane the x11_ files, mirvane-wayland the wl_ files. Each owns
// how its frames are presented and paced: the X11 program shows a frame when it is due, the
// Wayland program also waits for the compositor to call back for each output's last frame.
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
// fixed GL state. 0 with a reason, or with an empty reason when the window handed over
// vanished meanwhile: that ends the program as quietly as it does once the program runs.
int OpenWindows(const Options& options, char* error, size_t errorSize);

enum WindowState {
  WindowsReady,    // a frame can be shown once it is due
  WindowsWaiting,  // no window can take a frame until the display server says so
  WindowsQuit,     // the user ended a window of our own
  WindowsGone,     // the window drawn into has gone: destroyed by its owner, or named in an error
};

// Handles every event waiting, without blocking: resizes are followed, and in windows of our
// own the ending keys (and the close button) are looked for.
WindowState HandleEvents();

// Shows the frame drawn last in every window ready for it. Called once the frame is due and
// HandleEvents has said WindowsReady.
void ShowFrame();

// Advances the scene one frame and draws it into every window that takes one, to be shown
// by the next ShowFrame. 0 when the scene's own check ends the run (the pointer moved).
int DrawNextFrame();

// The file descriptor of the display connection, to wait on.
int DisplayFd();

// Releases the GL context, the windows that are ours and the connection.
void CloseDisplay();
