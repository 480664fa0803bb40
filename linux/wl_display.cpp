// The compositor connection: its globals, its outputs as they come and go, and the events.
#include <errno.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "frame_pacing.h"
#include "window_system.h"
#include "wl_host.h"
#include "wl_idle.h"

WaylandHost wl;

// libwayland's own complaints, said in this program's name.
static void OnWaylandLog(const char* format, va_list arguments) {
  fprintf(stderr, "%s: wayland: ", kProgramName);
  vfprintf(stderr, format, arguments);
}

static uint32_t Lower(uint32_t offered, uint32_t wanted) { return offered < wanted ? offered : wanted; }

static void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }

static const xdg_wm_base_listener kWmBaseListener = {OnPing};

static void OnGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*,
                       const char*, int32_t) {
  // Where xdg-output says better, it says so later.
  WlOutput* output = static_cast<WlOutput*>(data);
  if (output->xdgOutput == nullptr) {
    output->x = x;
    output->y = y;
  }
}

static void OnMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}

// Scales come before the done that ends the output's news: windows on it are drawn at the
// new scale once that comes.
static void OnScale(void* data, wl_output*, int32_t scale) {
  static_cast<WlOutput*>(data)->scale = scale > 0 ? scale : 1;
}

static void OnOutputDone(void* data, wl_output*) {
  RescaleWindowsOn(static_cast<WlOutput*>(data));
  ForgetPointerPlace();
}

static const wl_output_listener kOutputListener = {OnGeometry, OnMode, OnOutputDone, OnScale, nullptr, nullptr};

// KWin moves the pointer to its place in the new layout before the output's done.
static void OnLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
  WlOutput* output = static_cast<WlOutput*>(data);
  if (x != output->x || y != output->y) ForgetPointerPlace();
  output->x = x;
  output->y = y;
}

static void OnLogicalSize(void* data, zxdg_output_v1*, int32_t width, int32_t height) {
  WlOutput* output = static_cast<WlOutput*>(data);
  if (width != output->logicalWidth || height != output->logicalHeight) ForgetPointerPlace();
  output->logicalWidth = width;
  output->logicalHeight = height;
}
static void OnXdgOutputDone(void*, zxdg_output_v1*) {}
static void OnXdgOutputName(void*, zxdg_output_v1*, const char*) {}
static void OnXdgOutputDescription(void*, zxdg_output_v1*, const char*) {}

static const zxdg_output_v1_listener kXdgOutputListener = {OnLogicalPosition, OnLogicalSize, OnXdgOutputDone,
                                                           OnXdgOutputName, OnXdgOutputDescription};

static void WatchOutputPosition(WlOutput* output) {
  if (wl.outputManager == nullptr || output->xdgOutput != nullptr) return;
  output->xdgOutput = zxdg_output_manager_v1_get_xdg_output(wl.outputManager, output->output);
  zxdg_output_v1_add_listener(output->xdgOutput, &kXdgOutputListener, output);
}

// A new output: in a full-screen run it is covered as soon as the windows exist.
static void AddOutput(uint32_t name, uint32_t version) {
  for (WlOutput& output : wl.outputs) {
    if (output.used) continue;
    output = WlOutput();
    output.used = 1;
    output.name = name;
    output.output = static_cast<wl_output*>(
        wl_registry_bind(wl.registry, name, &wl_output_interface, Lower(version, 3)));
    wl_output_add_listener(output.output, &kOutputListener, &output);
    WatchOutputPosition(&output);
    if (wl.windowsMade && wl.fullscreen) MakeOutputWindow(&output);
    return;
  }
}

static void RemoveOutput(WlOutput* output) {
  DestroyWindow(&output->window);
  if (wl.pointerOutput == output) wl.pointerOutput = nullptr;
  if (output->xdgOutput != nullptr) zxdg_output_v1_destroy(output->xdgOutput);
  if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output->output);
  } else {
    wl_output_destroy(output->output);
  }
  *output = WlOutput();
  RescaleWindowsOn(output);
}

static void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (!strcmp(interface, wl_compositor_interface.name)) {
    wl.compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, Lower(version, 4)));
  } else if (!strcmp(interface, xdg_wm_base_interface.name)) {
    wl.wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(wl.wmBase, &kWmBaseListener, nullptr);
  } else if (!strcmp(interface, zwlr_layer_shell_v1_interface.name)) {
    wl.layerShell =
        static_cast<zwlr_layer_shell_v1*>(wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
  } else if (!strcmp(interface, wp_viewporter_interface.name)) {
    wl.viewporter = static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
  } else if (!strcmp(interface, wp_fractional_scale_manager_v1_interface.name)) {
    wl.fractionalScaleManager = static_cast<wp_fractional_scale_manager_v1*>(
        wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
  } else if (!strcmp(interface, zxdg_output_manager_v1_interface.name)) {
    wl.outputManager = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, Lower(version, 3)));
    for (WlOutput& output : wl.outputs) {
      if (output.used) WatchOutputPosition(&output);
    }
  } else if (!strcmp(interface, wl_seat_interface.name) && wl.seat == nullptr) {
    wl.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, Lower(version, 5)));
    FollowSeat(wl.seat);
  } else if (!strcmp(interface, wl_output_interface.name)) {
    AddOutput(name, version);
  } else {
    TakeIdleGlobal(registry, name, interface, version);
  }
}

// Only outputs come and go on a desktop; an output that goes costs its window and no more.
static void OnGlobalRemove(void*, wl_registry*, uint32_t name) {
  for (WlOutput& output : wl.outputs) {
    if (output.used && output.name == name) RemoveOutput(&output);
  }
}

static const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

int OpenDisplay(const char* name, char* error, size_t errorSize) {
  wl_log_set_handler_client(OnWaylandLog);
  wl.display = wl_display_connect(name);
  if (wl.display == nullptr) {
    const char* named = name != nullptr ? name : getenv("WAYLAND_DISPLAY");
    if (named == nullptr || *named == '\0') {
      snprintf(error, errorSize, "no Wayland compositor: WAYLAND_DISPLAY is not set and wayland-0 does not answer");
    } else {
      snprintf(error, errorSize, "cannot connect to the Wayland compositor '%s': %s", named, strerror(errno));
    }
    return 0;
  }
  wl.registry = wl_display_get_registry(wl.display);
  wl_registry_add_listener(wl.registry, &kRegistryListener, nullptr);
  // The globals, then what the first events of the bound ones say (outputs' places).
  if (wl_display_roundtrip(wl.display) < 0 || wl_display_roundtrip(wl.display) < 0) {
    snprintf(error, errorSize, "the Wayland compositor ended the connection at once");
    return 0;
  }
  if (wl.compositor == nullptr) {
    snprintf(error, errorSize, "the Wayland compositor offers no wl_compositor");
    return 0;
  }
  if (!OpenSessionWait()) {
    snprintf(error, errorSize, "cannot wait on the compositor's connection: %s", strerror(errno));
    return 0;
  }
  return 1;
}

// The connection is lost (the compositor ended, or found us at fault): nothing can be
// released any more, as with a lost X server.
static void LoseConnection() {
  int code = wl_display_get_error(wl.display);
  const wl_interface* interface = nullptr;
  uint32_t id = 0;
  if (code == EPROTO) {
    uint32_t protocolCode = wl_display_get_protocol_error(wl.display, &interface, &id);
    fprintf(stderr, "%s: the Wayland compositor ended the connection: error %u on %s\n", kProgramName,
            protocolCode, interface != nullptr ? interface->name : "the display");
  } else {
    fprintf(stderr, "%s: lost the connection to the Wayland compositor\n", kProgramName);
  }
  _exit(1);
}

// Whether some window can be shown a frame: the compositor has called back for its last.
static int WindowReady() {
  for (WlWindow* window = NextWindow(nullptr); window != nullptr; window = NextWindow(window)) {
    if (Drawable(window) && window->frameCallback == nullptr) return 1;
  }
  return 0;
}

WindowState HandleEvents() {
  wl_display* d = wl.display;
  while (wl_display_prepare_read(d) != 0) {
    if (wl_display_dispatch_pending(d) < 0) LoseConnection();
  }
  if (wl_display_flush(d) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(d);
    LoseConnection();
  }
  pollfd fd = {wl_display_get_fd(d), POLLIN, 0};
  if (poll(&fd, 1, 0) > 0) {
    if (wl_display_read_events(d) < 0) LoseConnection();
  } else {
    wl_display_cancel_read(d);
  }
  if (wl_display_dispatch_pending(d) < 0) LoseConnection();
  ApplyConfigures();
  // Making an EGL surface reads the connection for EGL's own queue and can leave events of
  // ours queued, a frame callback among them, which no wait on the connection would see.
  if (wl_display_dispatch_pending(d) < 0) LoseConnection();
  if (wl_display_flush(d) < 0 && errno != EAGAIN) LoseConnection();
  // GNOME's idle monitor, followed while the saver shows too, so that its words come in the
  // order they were said. Without the session bus the session is over.
  if (!HandleIdleEvents()) _exit(1);
  if (wl.fullscreen && !wl.quit && FocusLost(wl.focus, NowUs())) {
    wl.quit = 1;
    wl.endedUnseen = 1;
  }
  FollowSessionWait();
  if (wl.quit) return WindowsQuit;
  return WindowReady() ? WindowsReady : WindowsWaiting;
}

int DisplayFd() { return SessionWaitFd(); }

void CloseDisplay() {
  if (wl.display == nullptr) return;
  if (wl.windowsMade) IdleShowingEnded(&idleShowing, !wl.endedUnseen);
  StopIdleWatch();
  CloseSessionWait();
  if (wl.remakeCheck != nullptr) wl_callback_destroy(wl.remakeCheck);
  DestroyWindow(&wl.ownWindow);
  for (WlOutput& output : wl.outputs) {
    if (output.used) RemoveOutput(&output);
  }
  ReleaseEgl();
  ReleaseInput();
  if (wl.outputManager != nullptr) zxdg_output_manager_v1_destroy(wl.outputManager);
  if (wl.fractionalScaleManager != nullptr) wp_fractional_scale_manager_v1_destroy(wl.fractionalScaleManager);
  if (wl.viewporter != nullptr) wp_viewporter_destroy(wl.viewporter);
  if (wl.layerShell != nullptr) zwlr_layer_shell_v1_destroy(wl.layerShell);
  if (wl.wmBase != nullptr) xdg_wm_base_destroy(wl.wmBase);
  if (wl.compositor != nullptr) wl_compositor_destroy(wl.compositor);
  wl_registry_destroy(wl.registry);
  wl_display_flush(wl.display);
  wl_display_disconnect(wl.display);
  wl = WaylandHost();
}
