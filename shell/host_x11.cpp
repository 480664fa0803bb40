#include "host_x11.h"

#include "linux/frame_pacing.h"
#include "scene/scene_host.h"

X11Host x11;

void SkipClockGap() { x11.clockSkipGap = 1; }

// The monotonic clock stands still while the machine sleeps; a stopped process's gap is
// taken out by SkipClockGap.
DWORD GetTickCount() {
  uint64_t now = static_cast<uint64_t>(NowUs() / 1000);
  if (x11.clockSkipGap && x11.clockLastMs != 0) x11.clockSkippedMs += now - x11.clockLastMs;
  x11.clockSkipGap = 0;
  x11.clockLastMs = now;
  return static_cast<DWORD>(now - x11.clockSkippedMs);
}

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

// Finishes the frame off screen, with the -fps figures over it; ShowFrame copies it to the
// window when it is due.
void PresentFrame() {
  if (x11.showFps) DrawFpsOverlay(x11.width, x11.height, x11.fpsText);
  glFinish();
  x11.framePending = 1;
}

void ShowFrame() {
  if (!x11.framePending) return;
  x11.framePending = 0;
  XCopyArea(x11.display, x11.pixmap, x11.window, x11.copyGc, 0, 0, static_cast<unsigned>(x11.width),
            static_cast<unsigned>(x11.height), 0, 0);
  XFlush(x11.display);
}

// No beep on Linux: a missing settings file is ordinary there.
BOOL Beep(DWORD, DWORD) { return TRUE; }

int GetSystemMetrics(int index) {
  Screen* screen = DefaultScreenOfDisplay(x11.display);
  return index == SM_CXSCREEN ? WidthOfScreen(screen) : index == SM_CYSCREEN ? HeightOfScreen(screen) : 0;
}
