// A pointer for the Wayland program's tests: a wlr virtual pointer on the compositor's seat
// (a headless compositor has no other), moved by exact amounts. Takes one command a line on
// standard input and answers "done" once the compositor has had it:
//   to X Y W H    to X,Y of a W x H layout (absolute)
//   by DX DY      DX, DY pixels from where it is (relative)
//   click         the left button pressed and released
//   scroll        the wheel turned one step down
// Ends at the end of its input, or when the compositor goes. Exit 1 when the compositor
// offers no virtual pointer or goes.
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "command_loop.h"
#include "tool_connect.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

static wl_seat* seat = nullptr;
static zwlr_virtual_pointer_manager_v1* manager = nullptr;

static void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (!strcmp(interface, wl_seat_interface.name) && seat == nullptr) {
    seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (!strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name)) {
    manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}


static uint32_t NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

static zwlr_virtual_pointer_v1* pointer = nullptr;

// One command sent; 0 when it is not one.
static int Send(const char* line) {
  int x, y, width, height;
  double dx, dy;
  if (sscanf(line, "to %d %d %d %d", &x, &y, &width, &height) == 4) {
    zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMs(), static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                            static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  } else if (sscanf(line, "by %lf %lf", &dx, &dy) == 2) {
    zwlr_virtual_pointer_v1_motion(pointer, NowMs(), wl_fixed_from_double(dx), wl_fixed_from_double(dy));
  } else if (!strncmp(line, "scroll", 6)) {
    zwlr_virtual_pointer_v1_axis(pointer, NowMs(), WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(10));
  } else if (!strncmp(line, "click", 5)) {
    zwlr_virtual_pointer_v1_button(pointer, NowMs(), BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer);
    zwlr_virtual_pointer_v1_button(pointer, NowMs(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
  } else {
    return 0;
  }
  zwlr_virtual_pointer_v1_frame(pointer);
  return 1;
}

int main() {
  wl_display* display = ConnectToGlobals("virtual_pointer", OnGlobal);
  if (display == nullptr) return 1;
  if (seat == nullptr || manager == nullptr) {
    fprintf(stderr, "virtual_pointer: the compositor offers no seat or no virtual pointer\n");
    return 1;
  }
  pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
  wl_display_roundtrip(display);
  if (!RunCommands("virtual_pointer", display, Send)) return 1;
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
