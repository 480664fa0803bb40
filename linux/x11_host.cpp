#include "x11_host.h"

#include "fps_overlay.h"
#include "frame_pacing.h"
#include "host_shared.h"
#include "scene/frame_tick.h"
#include "scene/scene_host.h"
#include "window_system.h"

// A window handed over is asked its size about twice a second.
static const int64_t kSizeCheckUs = 500000;

X11Host x11;

const char kProgramName[] = "mirvane";

const ProgramOptions kProgramOptions = {
    kProgramName, 1,
    "cover the whole screen, cursor hidden; a key press or a mouse\n"
    "                    move of more than 5 pixels ends it",
    "the X display to draw on (default: $DISPLAY)"};

// The pointer on the screen, wherever it is; the modes that ignore input never look.
BOOL GetCursorPos(POINT* point) {
  Window root, child;
  int rootX = 0, rootY = 0, x, y;
  unsigned int buttons;
  XQueryPointer(x11.display, DefaultRootWindow(x11.display), &root, &child, &rootX, &rootY, &x,
                &y, &buttons);
  point->x = rootX;
  point->y = rootY;
  return TRUE;
}

int ShowCursor(BOOL show) {
  if (!x11.hideCursor) return show ? 0 : -1;
  if (show) {
    XUndefineCursor(x11.display, x11.window);
  } else {
    XDefineCursor(x11.display, x11.window, x11.blankCursor);
  }
  return show ? 0 : -1;
}

// Finishes the frame, with the -fps figures over it, so that ShowFrame at its due time
// costs only the copy or the swap.
void PresentFrame() {
  if (run.showFps) DrawFpsOverlay(x11.width, x11.height, run.fpsText);
  glFinish();
  x11.framePending = 1;
}

// One window, drawn into by the tick; in full screen the tick's own pointer check ends the run.
int DrawNextFrame() {
  int64_t now = NowUs();
  if (x11.sizeCheckedUs == 0) x11.sizeCheckedUs = now;
  if (now - x11.sizeCheckedUs >= kSizeCheckUs) {
    CheckWindowSize();
    x11.sizeCheckedUs = now;
  }
  if (x11.fullscreen) return FrameTick();
  AdvanceFrame();
  return 1;
}

void ShowFrame() {
  if (!x11.framePending) return;
  x11.framePending = 0;
  // A single-buffered window showed the frame as it was drawn, with nothing left to do.
  if (!x11.onWindow) {
    XCopyArea(x11.display, x11.pixmap, x11.window, x11.copyGc, 0, 0, static_cast<unsigned>(x11.width),
              static_cast<unsigned>(x11.height), 0, 0);
  } else if (x11.doubleBuffered) {
    glXSwapBuffers(x11.display, x11.window);
  }
  XFlush(x11.display);
}
