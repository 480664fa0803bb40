// The Wayland program's host: the record of the compositor connection, its outputs and the
// windows drawn into, which the wl_ files share, and what they call of one another.
//
// One process, one EGL context, one window per output: the scene's records are
// process-wide, so the frame is advanced once and drawn into each window in turn, every
// output showing the same moment. A window is shown a frame once it is due and once the
// compositor has called back for the window's last one, so an output that shows nothing
// gets no frames and costs no drawing.
#pragma once

#include <EGL/egl.h>
#include <stddef.h>
#include <stdint.h>
#include <wayland-client.h>
#include <wayland-egl.h>
#include <xkbcommon/xkbcommon.h>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wl_session_rules.h"
#include "wlr_layer_shell.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

struct WlOutput;

// A surface drawn into: our own toplevel, or the full-screen one covering an output.
struct WlWindow {
  int used = 0;
  WlOutput* output = nullptr;  // the output covered, for full-screen windows
  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layerSurface = nullptr;  // on the overlay layer, where there is one
  xdg_surface* xdgSurface = nullptr;              // else an xdg toplevel
  xdg_toplevel* toplevel = nullptr;
  // Where the compositor offers both, its preferred scale for the surface and a viewport
  // that shows a buffer of exactly that many pixels at the surface's size.
  wp_fractional_scale_v1* fractionalScale = nullptr;
  wp_viewport* viewport = nullptr;
  wl_egl_window* eglWindow = nullptr;
  EGLSurface eglSurface = EGL_NO_SURFACE;
  int width = 0;  // the surface's size, in the compositor's logical pixels
  int height = 0;
  int scale120 = 0;     // the scale drawn at, in 120ths
  int pixelWidth = 0;   // the size drawn at: the surface's at that scale
  int pixelHeight = 0;
  int preferredScale120 = 0;   // the compositor's preferred scale (with a viewport), 0 until it says
  uint32_t enteredOutputs = 0;  // the outputs the surface is on, a bit for each place in wl.outputs
  int configureWidth = 0;  // the last configure's size, 0 where the compositor leaves it to us
  int configureHeight = 0;
  uint32_t configureSerial = 0;
  int configurePending = 0;  // a configure to acknowledge
  int rescalePending = 0;    // the scale it should be drawn at may have changed
  int closed = 0;            // the compositor took the surface away, or EGL cannot draw into it
  wl_callback* frameCallback = nullptr;  // asked for with the frame shown last, until called back
  unsigned heldFrame = 0;    // the frame drawn into it and not yet shown, by number; 0 none
  int closedByCompositor = 0;  // a layer surface's closed event, not EGL, did it
  int activated = 0;         // an xdg toplevel's last configure said so
  int64_t madeUs = 0;
};

// An output of the compositor's and where it lies in the layout.
struct WlOutput {
  int used = 0;
  uint32_t name = 0;  // the registry's
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  int x = 0;  // logical position, for the pointer's place on the whole layout
  int y = 0;
  int scale = 1;      // wl_output's integer scale
  int logicalWidth = 0;   // its size on the layout, where xdg-output says it
  int logicalHeight = 0;
  WlWindow window;  // the full-screen window covering it
  int remakeWindow = 0;  // its window was closed under it, to be made again if it stays
};

// More outputs than this are not covered; no desktop has them.
const int kMaxOutputs = 16;

struct WaylandHost {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  xdg_wm_base* wmBase = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  zxdg_output_manager_v1* outputManager = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractionalScaleManager = nullptr;
  wl_seat* seat = nullptr;
  wl_pointer* pointer = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_touch* touch = nullptr;
  xkb_context* xkb = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* keyState = nullptr;
  EGLDisplay eglDisplay = EGL_NO_DISPLAY;
  EGLConfig eglConfig = nullptr;
  EGLContext context = EGL_NO_CONTEXT;
  WlOutput outputs[kMaxOutputs];
  WlWindow ownWindow;            // with -window
  int fullscreen = 0;            // one window per output, ended as the Windows saver ends
  int windowsMade = 0;           // OpenWindows has run: outputs that come later get windows at once
  WlWindow* current = nullptr;   // the window the context draws into
  unsigned frameNumber = 0;      // of the frame drawn last
  WlOutput* pointerOutput = nullptr;  // the output whose window the pointer is over
  int pointerSeen = 0;
  double pointerFirstX = 0;      // where the pointer was first seen, on the layout
  double pointerFirstY = 0;
  double pointerX = 0;
  double pointerY = 0;
  wl_callback* remakeCheck = nullptr;  // the round trip before closed windows are made again
  int quit = 0;                  // the user asked to end the run
  int endedUnseen = 0;           // ... or no input did: the front lost, no surface left
  FocusWatch focus;              // whether the full-screen windows are still in front
};

extern WaylandHost wl;

// wl_windows.cpp: the window covering `output` in full-screen runs; our own toplevel.
void MakeOutputWindow(WlOutput* output);
void MakeOwnWindow();
// Acknowledges configures, follows scale changes, and gives each configured window its EGL
// surface at its size in pixels; a frame drawn at another size is given up.
void ApplyConfigures();
// The windows that may be drawn at another scale once `output` says its new one, or goes.
void RescaleWindowsOn(WlOutput* output);

// wl_input.cpp: the layout changed under the pointer; where it is next seen, it rests.
void ForgetPointerPlace();
void DestroyWindow(WlWindow* window);
// The window whose surface this is, or null.
WlWindow* WindowOfSurface(wl_surface* surface);
// The window in use after `window` (null: the first), or null after the last.
WlWindow* NextWindow(WlWindow* window);
// Whether the context can draw into it: it has its EGL surface and is not being closed.
int Drawable(const WlWindow* window);

// wl_egl.cpp: the EGL display, config and context; each window's EGL surface.
int MakeEglContext(char* error, size_t errorSize);
int MakeEglSurface(WlWindow* window);
void DestroyEglSurface(WlWindow* window);
// Makes the context draw into the window (null: into nothing) at its size. 0 when EGL
// refuses: the window is then given up, as one whose EGL surface cannot be made.
int MakeWindowCurrent(WlWindow* window);
void ReleaseEgl();

// wl_session_wait.cpp: one descriptor for the run loop to wait on, readable when the
// compositor or the session bus has something, or when the focus rule's time runs out.
int OpenSessionWait();
int SessionWaitFd();
// After handling events: the timer set for the focus rule, the bus watched for what it needs.
void FollowSessionWait();
void CloseSessionWait();

// wl_input.cpp: the seat's pointer, keyboard and touch, following its capabilities.
void FollowSeat(wl_seat* seat);
void ReleaseInput();
