// The X11 program's host: the record of the display and window it draws into, which the
// cursor operations, the scene's PresentFrame and the window code work on.
#pragma once

#include <GL/glx.h>
#include <X11/Xlib.h>

struct X11Host {
  Display* display = nullptr;
  Window window = 0;           // the window drawn into: our own or one handed to us
  int ownWindow = 0;
  int fullscreen = 0;          // our own window over the screen, ended as the Windows saver ends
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
};

extern X11Host x11;
