// A window opened while the saver shows, for the Wayland program's tests: an xdg toplevel of
// 320x240 in plain grey, as a chat window or a dialog would come. Says on standard output what
// the compositor gives it, a line each, so that a case sees the compositor really handed it
// the keyboard before it judges the saver:
//   mapped                   its first buffer is committed
//   keyboard enter | leave   the keyboard came to it or went
//   activated | inactive     its toplevel's activated state
// Stays until its standard input ends (or the compositor goes: exit 1).
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "tool_connect.h"
#include "xdg-shell-client-protocol.h"

static const int kWidth = 320;
static const int kHeight = 240;

static wl_compositor* compositor = nullptr;
static wl_shm* shm = nullptr;
static xdg_wm_base* wm_base = nullptr;
static wl_seat* seat = nullptr;
static wl_keyboard* keyboard = nullptr;
static wl_surface* surface = nullptr;
static wl_buffer* buffer = nullptr;
// Set by the first surface configure. It ends main's wait and keeps the buffer from being attached
// a second time.
static int configured = 0;
// Starts at -1, which matches neither 0 nor 1, so the first toplevel configure prints a line even
// when the window is inactive.
static int activated = -1;

// Flushed for each line because output to a pipe is held back until its buffer fills, and a reader
// waiting on a line would not see it.
static void Say(const char* what) {
  printf("%s\n", what);
  fflush(stdout);
}

// Each keymap event hands over a file descriptor that is ours to close, though the keymap goes
// unread.
static void OnKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
static void OnEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { Say("keyboard enter"); }
static void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) { Say("keyboard leave"); }
static void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
static void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
static void OnRepeat(void*, wl_keyboard*, int32_t, int32_t) {}
static const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeat};

// The seat repeats this event when its devices change. The null checks create one keyboard however
// often it comes, and drop it when the capability goes so that a later one gets a fresh object and
// listener.
static void OnCapabilities(void*, wl_seat*, uint32_t capabilities) {
  if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && keyboard == nullptr) {
    keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(keyboard, &kKeyboardListener, nullptr);
  } else if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && keyboard != nullptr) {
    wl_keyboard_destroy(keyboard);
    keyboard = nullptr;
  }
}
static void OnSeatName(void*, wl_seat*, const char*) {}
static const wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

static void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
static const xdg_wm_base_listener kWmBaseListener = {OnPing};

static void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (!strcmp(interface, wl_compositor_interface.name)) {
    compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
  } else if (!strcmp(interface, wl_shm_interface.name)) {
    shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (!strcmp(interface, xdg_wm_base_interface.name)) {
    wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(wm_base, &kWmBaseListener, nullptr);
  } else if (!strcmp(interface, wl_seat_interface.name) && seat == nullptr) {
    seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    // Added right after the bind, before the seat's first capabilities event can be dispatched.
    wl_seat_add_listener(seat, &kSeatListener, nullptr);
  }
}

// The protocol allows no buffer before the first configure, so the attach waits for it. The
// acknowledgement must come before the commit that answers it; later configures commit with the
// old contents.
static void OnSurfaceConfigure(void*, xdg_surface* xdg, uint32_t serial) {
  xdg_surface_ack_configure(xdg, serial);
  if (!configured) {
    configured = 1;
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, kWidth, kHeight);
  }
  wl_surface_commit(surface);
}
static const xdg_surface_listener kXdgSurfaceListener = {OnSurfaceConfigure};

static void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array* states) {
  int now = 0;
  // The array's size is in bytes: two states make 8, so the loop runs twice. Each configure lists
  // the full set of states, so a missing activated means inactive.
  for (const uint32_t* state = static_cast<const uint32_t*>(states->data);
       reinterpret_cast<const char*>(state) < static_cast<const char*>(states->data) + states->size; ++state) {
    if (*state == XDG_TOPLEVEL_STATE_ACTIVATED) now = 1;
  }
  if (now != activated) Say(now ? "activated" : "inactive");
  activated = now;
}
static void OnToplevelClose(void*, xdg_toplevel*) {}
// This event and the next belong to later protocol versions than the 1 bound here; the handlers
// fill the listener's slots.
static void OnConfigureBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
static void OnWmCapabilities(void*, xdg_toplevel*, wl_array*) {}
static const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, OnConfigureBounds,
                                                        OnWmCapabilities};

// A grey buffer of the window's size, in a shared memory file.
static wl_buffer* GreyBuffer() {
  // 320 pixels of 4 bytes make a stride of 1280, and 240 rows make 307200 bytes.
  const int stride = kWidth * 4;
  const int size = stride * kHeight;
  int fd = memfd_create("later_window", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) < 0) return nullptr;
  void* pixels = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return nullptr;
  // One value in every byte gives equal red, green and blue, whatever the byte order.
  memset(pixels, 0x80, static_cast<size_t>(size));
  munmap(pixels, static_cast<size_t>(size));
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* made = wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, so the pool and our descriptor can go at once.
  wl_shm_pool_destroy(pool);
  close(fd);
  return made;
}

int main() {
  wl_display* display = ConnectToGlobals("later_window", OnGlobal);
  if (display == nullptr) return 1;
  // GreyBuffer comes last because it uses shm, which the earlier tests have shown to be bound.
  if (compositor == nullptr || shm == nullptr || wm_base == nullptr || (buffer = GreyBuffer()) == nullptr) {
    fprintf(stderr, "later_window: no compositor, shared memory or xdg shell\n");
    return 1;
  }
  surface = wl_compositor_create_surface(compositor);
  xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
  xdg_surface_add_listener(xdg, &kXdgSurfaceListener, nullptr);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
  xdg_toplevel_add_listener(toplevel, &kToplevelListener, nullptr);
  xdg_toplevel_set_title(toplevel, "Later");
  xdg_toplevel_set_app_id(toplevel, "mirvane-later-window");
  // A commit without a buffer asks the compositor for the first configure.
  wl_surface_commit(surface);
  while (!configured) {
    if (wl_display_dispatch(display) < 0) return 1;
  }
  // Makes sure the compositor has handled the buffer's commit before "mapped" is said. Activation
  // or keyboard lines may already have been printed by then.
  wl_display_roundtrip(display);
  Say("mapped");
  for (;;) {
    // Sends what the handlers queued, such as pongs and acknowledgements, before poll sleeps
    // without a time limit.
    if (wl_display_flush(display) < 0) return 1;
    pollfd fds[2] = {{0, POLLIN, 0}, {wl_display_get_fd(display), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents != 0 && wl_display_dispatch(display) < 0) return 1;
    // Any event counts, since a closed pipe may report a hangup without POLLIN. Bytes that arrive
    // are discarded; a read of 0 is the end of input.
    if (fds[0].revents != 0) {
      char byte;
      if (read(0, &byte, 1) <= 0) break;
    }
  }
  wl_display_disconnect(display);
  return 0;
}
