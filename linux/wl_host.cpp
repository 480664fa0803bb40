// The Wayland program's answers to the scene: its name and options, the pointer, and each
// finished frame, drawn into every window and presented together when it is due.
#include "fps_overlay.h"
#include "host_shared.h"
#include "scene/frame_drawing.h"
#include "scene/scene_host.h"
#include "window_system.h"
#include "wl_host.h"

const char kProgramName[] = "mirvane-wayland";

const ProgramOptions kProgramOptions = {
    kProgramName, 0,
    "cover every output, pointer hidden; a key press, a button or a\n"
    "                    pointer move of more than 5 pixels ends it",
    "the Wayland display to draw on (default: $WAYLAND_DISPLAY)",
    "stay resident; after SECONDS without input cover every output as\n"
    "                    -fullscreen does, until input ends the showing"};

// Where the pointer was last seen over our windows; the run's end is decided from the
// seat's events, not from here.
BOOL GetCursorPos(POINT* point) {
  point->x = static_cast<LONG>(wl.pointerX);
  point->y = static_cast<LONG>(wl.pointerY);
  return TRUE;
}

// The pointer is hidden over full-screen windows as it enters them.
int ShowCursor(BOOL show) { return show ? 0 : -1; }

// Finishes the frame in the window drawn into, with the -fps figures over it; ShowFrame
// presents it when it is due.
void PresentFrame() {
  WlWindow* window = wl.current;
  if (window == nullptr) return;
  if (run.showFps) DrawFpsOverlay(window->width, window->height, run.fpsText);
  glFinish();
  window->framePending = 1;
}

// The tick drew into the window current then; every other window gets the same frame.
void DrawOtherWindows() {
  WlWindow* ticked = wl.current;
  for (WlWindow* window = NextWindow(nullptr); window != nullptr; window = NextWindow(window)) {
    if (window == ticked || window->eglSurface == EGL_NO_SURFACE) continue;
    MakeWindowCurrent(window);
    DrawFrame();
  }
}

void ShowFrame() {
  for (WlWindow* window = NextWindow(nullptr); window != nullptr; window = NextWindow(window)) {
    if (!window->framePending) continue;
    window->framePending = 0;
    MakeWindowCurrent(window);
    eglSwapBuffers(wl.eglDisplay, window->eglSurface);
  }
}
