// The windows: our own xdg toplevel with -window; with -fullscreen one surface per output,
// on the overlay layer where the compositor has the layer shell, else an xdg toplevel set
// full screen on that output. Each gets its EGL surface at its first configure.
#include <stdio.h>

#include "frame_pacing.h"
#include "renderer_threads.h"
#include "wl_idle.h"
#include "shell/gl_state.h"
#include "window_system.h"
#include "wl_host.h"

static const int kOwnWidth = 1280;
static const int kOwnHeight = 720;
static const int kConfigureTrips = 100;

static void OnLayerConfigure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height) {
  WlWindow* window = static_cast<WlWindow*>(data);
  window->configureSerial = serial;
  window->configureWidth = static_cast<int>(width);
  window->configureHeight = static_cast<int>(height);
  window->configurePending = 1;
}

// Its output is going, or the compositor wanted the overlay for itself (ApplyConfigures).
static void OnLayerClosed(void* data, zwlr_layer_surface_v1*) { static_cast<WlWindow*>(data)->closed = 1; }

static const zwlr_layer_surface_v1_listener kLayerListener = {OnLayerConfigure, OnLayerClosed};

static void OnXdgSurfaceConfigure(void* data, xdg_surface*, uint32_t serial) {
  WlWindow* window = static_cast<WlWindow*>(data);
  window->configureSerial = serial;
  window->configurePending = 1;
}

static const xdg_surface_listener kXdgSurfaceListener = {OnXdgSurfaceConfigure};

// Whether any full-screen toplevel of ours is the activated one: where there is no layer
// shell, a window of another's opened over the saver takes that from it.
static int AnyActivated() {
  for (const WlOutput& output : wl.outputs) {
    if (output.used && output.window.used && output.window.activated) return 1;
  }
  return 0;
}

static void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
  WlWindow* window = static_cast<WlWindow*>(data);
  window->configureWidth = width;
  window->configureHeight = height;
  window->activated = 0;
  const uint32_t* state = static_cast<const uint32_t*>(states->data);
  for (size_t i = 0; i < states->size / sizeof *state; ++i) {
    if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED) window->activated = 1;
  }
  if (window != &wl.ownWindow) FocusActivated(&wl.focus, AnyActivated(), NowUs());
}

static void OnToplevelClose(void*, xdg_toplevel*) { wl.quit = 1; }

static const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, nullptr, nullptr};

// The window's surface as an xdg toplevel titled Mirvane, with app_id mirvane.
static void MakeToplevel(WlWindow* window) {
  window->xdgSurface = xdg_wm_base_get_xdg_surface(wl.wmBase, window->surface);
  xdg_surface_add_listener(window->xdgSurface, &kXdgSurfaceListener, window);
  window->toplevel = xdg_surface_get_toplevel(window->xdgSurface);
  xdg_toplevel_add_listener(window->toplevel, &kToplevelListener, window);
  xdg_toplevel_set_title(window->toplevel, "Mirvane");
  xdg_toplevel_set_app_id(window->toplevel, "mirvane");
}

void MakeOutputWindow(WlOutput* output) {
  WlWindow* window = &output->window;
  *window = WlWindow();
  window->used = 1;
  window->madeUs = NowUs();
  window->output = output;
  window->surface = wl_compositor_create_surface(wl.compositor);
  if (wl.layerShell != nullptr) {
    window->layerSurface = zwlr_layer_shell_v1_get_layer_surface(wl.layerShell, window->surface, output->output,
                                                                 ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "mirvane");
    zwlr_layer_surface_v1_add_listener(window->layerSurface, &kLayerListener, window);
    zwlr_layer_surface_v1_set_anchor(window->layerSurface,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Over panels too, whatever room they keep for themselves; the keys are ours alone.
    zwlr_layer_surface_v1_set_exclusive_zone(window->layerSurface, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(window->layerSurface, 1);
  } else {
    MakeToplevel(window);
    xdg_toplevel_set_fullscreen(window->toplevel, output->output);
  }
  wl_surface_commit(window->surface);
}

void MakeOwnWindow() {
  WlWindow* window = &wl.ownWindow;
  window->used = 1;
  window->surface = wl_compositor_create_surface(wl.compositor);
  MakeToplevel(window);
  wl_surface_commit(window->surface);
}

// Tells the compositor that nothing beneath the window shows through it.
static void SetOpaque(WlWindow* window) {
  wl_region* region = wl_compositor_create_region(wl.compositor);
  wl_region_add(region, 0, 0, window->width, window->height);
  wl_surface_set_opaque_region(window->surface, region);
  wl_region_destroy(region);
}

// A size of 0 leaves it to us: the size drawn at so far, else our own window's.
static void ApplyConfigure(WlWindow* window) {
  window->configurePending = 0;
  if (window->layerSurface != nullptr) {
    zwlr_layer_surface_v1_ack_configure(window->layerSurface, window->configureSerial);
  } else {
    xdg_surface_ack_configure(window->xdgSurface, window->configureSerial);
  }
  int width = window->configureWidth > 0 ? window->configureWidth : window->width > 0 ? window->width : kOwnWidth;
  int height =
      window->configureHeight > 0 ? window->configureHeight : window->height > 0 ? window->height : kOwnHeight;
  if (window->eglSurface != EGL_NO_SURFACE && width == window->width && height == window->height) return;
  window->width = width;
  window->height = height;
  SetOpaque(window);
  if (window->eglSurface == EGL_NO_SURFACE) {
    // A window the EGL surface cannot be made for goes, as if its output were not there.
    if (!MakeEglSurface(window)) {
      fprintf(stderr, "%s: no EGL surface for a window of %dx%d\n", kProgramName, width, height);
      window->closed = 1;
    }
  } else {
    ResizeEglSurface(window);
  }
}

// A closed layer surface is made again once a round trip shows its output is still there:
// an output that goes closes its surface just before the output itself goes. One the
// compositor would not show, or closed again within a second, is not made again: it would
// only be closed again, at the round trip's pace.
static const int64_t kRemadeLifeUs = 1000000;

static void OnRemakeCheck(void*, wl_callback* callback, uint32_t) {
  wl_callback_destroy(callback);
  wl.remakeCheck = nullptr;
  for (WlOutput& output : wl.outputs) {
    if (output.used && output.remakeWindow && !output.window.used) MakeOutputWindow(&output);
    output.remakeWindow = 0;
  }
}

static const wl_callback_listener kRemakeCheckListener = {OnRemakeCheck};

static void CloseWindow(WlWindow* window) {
  WlOutput* output = window->output;
  int remake = window->layerSurface != nullptr && output != nullptr && window->eglSurface != EGL_NO_SURFACE &&
               NowUs() - window->madeUs >= kRemadeLifeUs;
  DestroyWindow(window);
  if (!remake) return;
  output->remakeWindow = 1;
  if (wl.remakeCheck == nullptr) {
    wl.remakeCheck = wl_display_sync(wl.display);
    wl_callback_add_listener(wl.remakeCheck, &kRemakeCheckListener, nullptr);
  }
}

void ApplyConfigures() {
  for (WlWindow* window = NextWindow(nullptr); window != nullptr; window = NextWindow(window)) {
    if (window->closed) {
      CloseWindow(window);
    } else if (window->configurePending) {
      ApplyConfigure(window);
    }
  }
  // With nothing left to show and nothing coming, the saver is over rather than running unseen.
  if (wl.windowsMade && NextWindow(nullptr) == nullptr && wl.remakeCheck == nullptr && !wl.quit) {
    wl.quit = 1;
    wl.endedUnseen = 1;
  }
}

void DestroyWindow(WlWindow* window) {
  if (!window->used) return;
  DestroyEglSurface(window);
  if (window->layerSurface != nullptr) zwlr_layer_surface_v1_destroy(window->layerSurface);
  if (window->toplevel != nullptr) xdg_toplevel_destroy(window->toplevel);
  if (window->xdgSurface != nullptr) xdg_surface_destroy(window->xdgSurface);
  wl_surface_destroy(window->surface);
  *window = WlWindow();
}

WlWindow* WindowOfSurface(wl_surface* surface) {
  for (WlWindow* window = NextWindow(nullptr); window != nullptr; window = NextWindow(window)) {
    if (window->surface == surface) return window;
  }
  return nullptr;
}

// Our own window first, then the outputs' in the order of their places.
WlWindow* NextWindow(WlWindow* window) {
  int i = 0;
  if (window != nullptr && window != &wl.ownWindow) {
    while (&wl.outputs[i].window != window) ++i;
    ++i;
  } else if (window == nullptr && wl.ownWindow.used) {
    return &wl.ownWindow;
  }
  for (; i < kMaxOutputs; ++i) {
    if (wl.outputs[i].window.used) return &wl.outputs[i].window;
  }
  return nullptr;
}

// Waits for the first configure of every window made, then draws into the first.
// The pixels one frame draws: every output's in full screen, else a window's first size.
static long FramePixels() {
  if (!wl.fullscreen) return static_cast<long>(kOwnWidth) * kOwnHeight;
  long pixels = 0;
  for (const WlOutput& output : wl.outputs) {
    if (output.used) pixels += static_cast<long>(output.modeWidth) * output.modeHeight;
  }
  return pixels;
}

static int AnyOutput() {
  for (const WlOutput& output : wl.outputs) {
    if (output.used) return 1;
  }
  return 0;
}

int OpenWindows(const Options& options, char* error, size_t errorSize) {
  wl.fullscreen = options.mode == RunModeFullscreen || options.mode == RunModeIdle;
  // Each showing of the idle mode is a saver of its own, with its own input rule.
  wl.quit = 0;
  wl.focus = FocusWatch();
  wl.pointerSeen = 0;
  wl.endedUnseen = 0;
  if (options.mode == RunModeIdle) {
    if (!StartIdleWatch(options.idleSeconds, error, errorSize)) return 0;
    // With no output to cover, this idle period passes unshown.
    int waited = WaitForIdle();
    while (waited && !AnyOutput()) {
      IdleShowingEnded(&idleShowing, 0);
      waited = WaitForIdle();
    }
    if (!waited) return 0;
  }
  // llvmpipe reads its thread count as EGL first looks at the display.
  ChooseRendererThreads(options.delayUs, FramePixels());
  if (!MakeEglContext(error, errorSize)) return 0;
  if (wl.fullscreen) {
    if (wl.layerShell == nullptr && wl.wmBase == nullptr) {
      snprintf(error, errorSize, "the Wayland compositor offers neither the layer shell nor xdg-shell");
      return 0;
    }
    for (WlOutput& output : wl.outputs) {
      if (output.used) MakeOutputWindow(&output);
    }
  } else {
    if (wl.wmBase == nullptr) {
      snprintf(error, errorSize, "the Wayland compositor offers no xdg-shell for a window");
      return 0;
    }
    MakeOwnWindow();
  }
  wl.windowsMade = 1;
  if (NextWindow(nullptr) == nullptr) {
    snprintf(error, errorSize, "the Wayland compositor shows no output to cover");
    return 0;
  }
  // A compositor configures a new surface within a round trip or two.
  for (int trip = 0; trip < kConfigureTrips; ++trip) {
    int waiting = 0;
    for (WlWindow* window = NextWindow(nullptr); window != nullptr; window = NextWindow(window)) {
      if (window->eglSurface == EGL_NO_SURFACE) waiting = 1;
    }
    if (!waiting) break;
    if (wl_display_roundtrip(wl.display) < 0) {
      snprintf(error, errorSize, "the Wayland compositor ended the connection before showing a window");
      return 0;
    }
    ApplyConfigures();
  }
  WlWindow* first = NextWindow(nullptr);
  while (first != nullptr && first->eglSurface == EGL_NO_SURFACE) first = NextWindow(first);
  if (first == nullptr) {
    snprintf(error, errorSize, "the Wayland compositor showed no window of ours");
    return 0;
  }
  MakeWindowCurrent(first);
  SetFixedGlState(first->width, first->height);
  return 1;
}
