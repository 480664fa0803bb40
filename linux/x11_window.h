// The window the Linux program draws into, and the GL context drawing into it.
#pragma once

#include <stddef.h>

// Opens the display DISPLAY names. 0 with a reason when there is none.
int OpenDisplay(char* error, size_t errorSize);

// A window of our own: about 1280x720, titled "Mirvane", resizable; or, with `fullscreen`,
// one over the monitor holding the pointer (the whole screen when there is one), with or
// without a window manager.
int MakeOwnWindow(int fullscreen, char* error, size_t errorSize);

// Draws into a window someone else made (0: the root window), at its size. 0 with a reason
// when it does not exist.
int UseGivenWindow(unsigned long id, char* error, size_t errorSize);

// A GL context for the window's own visual, current on an off-screen picture of the
// window's size, with the scene's fixed GL state. 0 with a reason.
int MakeGlContext(char* error, size_t errorSize);

// What the events waiting on the display asked for.
enum WindowRequest {
  WindowKeepGoing,
  WindowQuit,  // a key or the close button ended a window of our own
};

// Handles every event waiting: resizes are followed, a destroyed window is noted in
// x11.windowGone, and in a window of our own the ending keys are looked for (any key when
// `anyKeyEnds`, else q, Q and Esc).
WindowRequest HandleEvents(int anyKeyEnds);

// Asks the window its size, for windows whose owner resizes them without telling us.
void CheckWindowSize();

// Unbinds and deletes the context and its off-screen picture, then closes the display.
void CloseWindowAndDisplay();

// The file descriptor of the display connection, to wait on.
int DisplayFd();
