// The windows: our own xdg toplevel with -window; with -fullscreen one surface per output,
// on the overlay layer where the compositor has the layer shell, else an xdg toplevel set
// full screen on that output. Each is drawn at its output's own pixels, and gets its EGL
// surface at its first configure.
#include <stdio.h>

#include "frame_pacing.h"
#include "renderer_threads.h"
#include "shell/gl_state.h"
#include "window_system.h"
#include "wl_host.h"
#include "wl_idle.h"
#include "wl_scale.h"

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
static void OnLayerClosed(void* data, zwlr_layer_surface_v1*) {
  WlWindow* window = static_cast<WlWindow*>(data);
  window->closed = 1;
  window->closedByCompositor = 1;
}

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

static void FollowOutput(WlWindow* window, wl_output* shown, int entered) {
  for (int i = 0; i < kMaxOutputs; ++i) {
    if (!wl.outputs[i].used || wl.outputs[i].output != shown) continue;
    uint32_t bit = 1u << i;
    window->enteredOutputs = entered ? window->enteredOutputs | bit : window->enteredOutputs & ~bit;
    window->rescalePending = 1;
  }
}

static void OnSurfaceEnter(void* data, wl_surface*, wl_output* output) {
  FollowOutput(static_cast<WlWindow*>(data), output, 1);
}

static void OnSurfaceLeave(void* data, wl_surface*, wl_output* output) {
  FollowOutput(static_cast<WlWindow*>(data), output, 0);
}

static const wl_surface_listener kSurfaceListener = {OnSurfaceEnter, OnSurfaceLeave};

static void OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale120) {
  WlWindow* window = static_cast<WlWindow*>(data);
  window->preferredScale120 = static_cast<int>(scale120);
  window->rescalePending = 1;
}

static const wp_fractional_scale_v1_listener kFractionalScaleListener = {OnPreferredScale};

// A surface of ours, told which outputs it is on, and where the compositor can show a buffer
// of any size through a viewport, told the scale it prefers.
static void MakeSurface(WlWindow* window) {
  window->surface = wl_compositor_create_surface(wl.compositor);
  wl_surface_add_listener(window->surface, &kSurfaceListener, window);
  if (wl.fractionalScaleManager == nullptr || wl.viewporter == nullptr) return;
  window->fractionalScale = wp_fractional_scale_manager_v1_get_fractional_scale(wl.fractionalScaleManager,
                                                                                window->surface);
  wp_fractional_scale_v1_add_listener(window->fractionalScale, &kFractionalScaleListener, window);
  window->viewport = wp_viewporter_get_viewport(wl.viewporter, window->surface);
}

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
  MakeSurface(window);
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
  MakeSurface(window);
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

// The scale to draw at, in 120ths: the compositor's preferred one where a viewport shows the
// buffer; else the largest of the outputs the surface is on, or before it is on any, that of
// the output it covers (for our own window, the largest of all).
static int WindowScale120(const WlWindow* window) {
  if (window->viewport != nullptr && window->preferredScale120 > 0) return window->preferredScale120;
  int scale = 0;
  for (int i = 0; i < kMaxOutputs; ++i) {
    if (wl.outputs[i].used && (window->enteredOutputs & (1u << i)) && wl.outputs[i].scale > scale) {
      scale = wl.outputs[i].scale;
    }
  }
  if (scale == 0 && window->output != nullptr) scale = window->output->scale;
  for (int i = 0; scale == 0 && i < kMaxOutputs; ++i) {
    if (wl.outputs[i].used && wl.outputs[i].scale > scale) scale = wl.outputs[i].scale;
  }
  return (scale > 0 ? scale : 1) * 120;
}

// A size of 0 leaves it to us: the size drawn at so far, else our own window's.
static int ConfiguredSide(int configured, int current, int own) {
  return configured > 0 ? configured : current > 0 ? current : own;
}

// The buffer at the window's size and scale. The scale and the viewport are the surface's
// pending state, taken with the next buffer committed: the first frame drawn at the new
// size, since one drawn at the old size is given up here.
static void FitBuffer(WlWindow* window) {
  int scale120 = WindowScale120(window);
  int pixelWidth = PixelSide(window->width, scale120);
  int pixelHeight = PixelSide(window->height, scale120);
  if (window->viewport != nullptr) {
    wp_viewport_set_destination(window->viewport, window->width, window->height);
  } else if (scale120 != window->scale120 && wl_surface_get_version(window->surface) >= 3) {
    wl_surface_set_buffer_scale(window->surface, scale120 / 120);
  }
  window->scale120 = scale120;
  if (window->eglSurface != EGL_NO_SURFACE && pixelWidth == window->pixelWidth &&
      pixelHeight == window->pixelHeight) {
    return;
  }
  window->pixelWidth = pixelWidth;
  window->pixelHeight = pixelHeight;
  window->heldFrame = 0;
  // Made anew, not resized: llvmpipe's EGL keeps drawing into a buffer it has begun (for the
  // frame given up, or as the surface was made current) at the old size, and commits it.
  DestroyEglSurface(window);
  // A window the EGL surface cannot be made for goes, as if its output were not there.
  if (!MakeEglSurface(window)) {
    fprintf(stderr, "%s: no EGL surface for a window of %dx%d\n", kProgramName, pixelWidth, pixelHeight);
    window->closed = 1;
  }
}

static void ApplyConfigure(WlWindow* window) {
  window->configurePending = 0;
  if (window->layerSurface != nullptr) {
    zwlr_layer_surface_v1_ack_configure(window->layerSurface, window->configureSerial);
  } else {
    xdg_surface_ack_configure(window->xdgSurface, window->configureSerial);
  }
  int width = ConfiguredSide(window->configureWidth, window->width, kOwnWidth);
  int height = ConfiguredSide(window->configureHeight, window->height, kOwnHeight);
  if (width != window->width || height != window->height) {
    window->width = width;
    window->height = height;
    SetOpaque(window);
  }
  FitBuffer(window);
}

// A layer surface the compositor closed is made again once a round trip shows its output is
// still there: an output that goes closes its surface just before the output itself goes.
// One the compositor would not show, or closed again within a second, is not made again:
// it would only be closed again, at the round trip's pace; nor one EGL gave up on.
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
  int remake = window->closedByCompositor && output != nullptr && window->eglSurface != EGL_NO_SURFACE &&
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
      window->rescalePending = 0;
      ApplyConfigure(window);
    } else if (window->rescalePending && window->width > 0) {
      window->rescalePending = 0;
      FitBuffer(window);
    }
  }
  // With nothing left to show and nothing coming, the saver is over rather than running unseen.
  if (wl.windowsMade && NextWindow(nullptr) == nullptr && wl.remakeCheck == nullptr && !wl.quit) {
    wl.quit = 1;
    wl.endedUnseen = 1;
  }
}

void RescaleWindowsOn(WlOutput* output) {
  int place = static_cast<int>(output - wl.outputs);
  for (WlWindow* window = NextWindow(nullptr); window != nullptr; window = NextWindow(window)) {
    if (window->output == output || (window->enteredOutputs & (1u << place)) || window->enteredOutputs == 0) {
      window->rescalePending = 1;
    }
    if (!output->used) window->enteredOutputs &= ~(1u << place);
  }
}

void DestroyWindow(WlWindow* window) {
  if (!window->used) return;
  DestroyEglSurface(window);
  if (window->frameCallback != nullptr) wl_callback_destroy(window->frameCallback);
  if (window->viewport != nullptr) wp_viewport_destroy(window->viewport);
  if (window->fractionalScale != nullptr) wp_fractional_scale_v1_destroy(window->fractionalScale);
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

int Drawable(const WlWindow* window) { return window->eglSurface != EGL_NO_SURFACE && !window->closed; }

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

// The side of a window whose first configure leaves the size to us: our own window's, but
// no larger than the largest output (`largest`, 0 where unknown), where a tiling
// compositor puts it once it shows.
static int FirstSide(int configured, int own, int largest) {
  if (configured > 0) return configured;
  return largest > 0 && largest < own ? largest : own;
}

// The pixels one frame draws: every window's at its first configure and its scale.
static long FramePixels() {
  int largestWidth = 0, largestHeight = 0;
  for (const WlOutput& output : wl.outputs) {
    if (!output.used) continue;
    if (output.logicalWidth > largestWidth) largestWidth = output.logicalWidth;
    if (output.logicalHeight > largestHeight) largestHeight = output.logicalHeight;
  }
  long pixels = 0;
  for (WlWindow* window = NextWindow(nullptr); window != nullptr; window = NextWindow(window)) {
    int scale120 = WindowScale120(window);
    long width = PixelSide(FirstSide(window->configureWidth, kOwnWidth, largestWidth), scale120);
    long height = PixelSide(FirstSide(window->configureHeight, kOwnHeight, largestHeight), scale120);
    pixels += width * height;
  }
  return pixels;
}

static int AnyOutput() {
  for (const WlOutput& output : wl.outputs) {
    if (output.used) return 1;
  }
  return 0;
}

// Waits for the first configure of every window made, chooses the renderer's threads for
// the pixels they ask for, then gives each its EGL surface and draws into the first. In the
// idle mode, waits for the seat to be idle first.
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
    if (!waited) {
      // A signal: the run ends as quietly as a showing does.
      error[0] = '\0';
      return 0;
    }
  }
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
      if (!window->configurePending && !window->closed) waiting = 1;
    }
    if (!waiting) break;
    if (wl_display_roundtrip(wl.display) < 0) {
      snprintf(error, errorSize, "the Wayland compositor ended the connection before showing a window");
      return 0;
    }
  }
  // llvmpipe reads its thread count as EGL first looks at the display.
  ChooseRendererThreads(options.delayUs, FramePixels());
  if (!MakeEglContext(error, errorSize)) return 0;
  ApplyConfigures();
  WlWindow* first = NextWindow(nullptr);
  while (first != nullptr && (first->eglSurface == EGL_NO_SURFACE || !MakeWindowCurrent(first))) {
    first = NextWindow(first);
  }
  if (first == nullptr) {
    snprintf(error, errorSize, "the Wayland compositor showed no window of ours");
    return 0;
  }
  SetFixedGlState(first->pixelWidth, first->pixelHeight);
  return 1;
}
