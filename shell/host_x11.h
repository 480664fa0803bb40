// The Linux program's host: the Win32 operations the shared scene and settings reader call,
// and the scene's PresentFrame, answered over X11 and GLX; and the record of the display and
// window they work on.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <stdint.h>

#include "host_native.h"
#include "linux/fps_overlay.h"

struct X11Host {
  Display* display = nullptr;
  Window window = 0;           // the window drawn into: our own or one handed to us
  int ownWindow = 0;
  Atom protocolsAtom = 0;      // a window manager's messages to our own window
  XVisualInfo* visual = nullptr;  // the window's own visual; the GL context is made for it
  GLXContext context = nullptr;
  // Each frame is drawn off screen and copied to the window, so a window destroyed under
  // the program costs an X error, never a renderer writing into a vanished window.
  Pixmap pixmap = 0;
  GLXPixmap glxPixmap = 0;
  GC copyGc = nullptr;
  int framePending = 0;        // a finished frame in the pixmap, not yet copied to the window
  int width = 0;               // of the window, and so of the off-screen picture
  int height = 0;
  int hideCursor = 0;          // ShowCursor(FALSE) blanks the cursor over our own full-screen window
  Cursor blankCursor = 0;
  int windowGone = 0;          // destroyed, or named by an X error
  int showFps = 0;
  char fpsText[kFpsTextSize] = "";  // drawn over each frame when showFps is set
  uint64_t clockLastMs = 0;    // the monotonic clock at the last tick-count read
  uint64_t clockSkippedMs = 0; // time taken out of the tick count
  int clockSkipGap = 0;
};

extern X11Host x11;

// Copies the frame the scene last finished (PresentFrame) to the window, if there is one.
void ShowFrame();

// Makes the next tick-count read follow on from the previous one, as if no time had
// passed between them: after the process was stopped and continued.
void SkipClockGap();
