// The Wayland program's answers to the scene: its name and options, the pointer, and each
// finished frame, drawn into every window that takes it and shown in each once it is due and
// the compositor has called back for the window's last.
#include <stdio.h>

#include "fps_overlay.h"
#include "host_shared.h"
#include "scene/frame_drawing.h"
#include "scene/frame_tick.h"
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
// shows it when it is due and the compositor is ready for it.
void PresentFrame() {
  WlWindow* window = wl.current;
  if (window == nullptr) return;
  if (run.showFps) DrawFpsOverlay(window->pixelWidth, window->pixelHeight, run.fpsText);
  glFinish();
  window->heldFrame = wl.frameNumber;
}

// A window takes the next frame once it holds none: the one it held was shown or given up.
static int TakesFrame(const WlWindow* window) {
  return Drawable(window) && window->heldFrame == 0;
}

// The frame is advanced once, drawn by the tick into the first window that takes it, then
// into each other one; windows still holding an unshown frame (their output shows nothing)
// cost no drawing.
int DrawNextFrame() {
  WlWindow* first = NextWindow(nullptr);
  while (first != nullptr && !(TakesFrame(first) && MakeWindowCurrent(first))) first = NextWindow(first);
  if (first == nullptr) return 1;
  if (++wl.frameNumber == 0) wl.frameNumber = 1;
  AdvanceFrame();
  for (WlWindow* window = NextWindow(first); window != nullptr; window = NextWindow(window)) {
    if (TakesFrame(window) && MakeWindowCurrent(window)) DrawFrame();
  }
  return 1;
}

static void OnFrameDone(void* data, wl_callback* callback, uint32_t) {
  wl_callback_destroy(callback);
  static_cast<WlWindow*>(data)->frameCallback = nullptr;
}

static const wl_callback_listener kFrameListener = {OnFrameDone};

// Each window the compositor has called back for shows the frame it holds, asking to be
// called back for that one in the same commit (EGL's swap commits the surface). A frame
// drawn before its output stopped showing is older than the newest: it is given up, and the
// window takes the next.
void ShowFrame() {
  for (WlWindow* window = NextWindow(nullptr); window != nullptr; window = NextWindow(window)) {
    if (!Drawable(window) || window->frameCallback != nullptr || window->heldFrame == 0) continue;
    int newest = window->heldFrame == wl.frameNumber;
    window->heldFrame = 0;
    if (!newest || !MakeWindowCurrent(window)) continue;
    window->frameCallback = wl_surface_frame(window->surface);
    wl_callback_add_listener(window->frameCallback, &kFrameListener, window);
    if (!eglSwapBuffers(wl.eglDisplay, window->eglSurface)) {
      fprintf(stderr, "%s: EGL cannot show a frame in a window of %dx%d (error 0x%x); leaving it\n",
              kProgramName, window->pixelWidth, window->pixelHeight, eglGetError());
      window->closed = 1;
    }
  }
}
