// Input for the Wayland program's tests under KWin: org_kde_kwin_fake_input, which KWin offers
// to any client when KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. KWin's virtual seat has a pointer
// only while such a client is connected, so this one stays until its input ends. Takes one
// command a line on standard input and answers "done" once KWin has had it:
//   key NAME      a key pressed and released (Escape, Return, space, q, a, Shift_L)
//   by DX DY      the pointer moved DX, DY pixels
//   click         the left button pressed and released
//   scroll        the wheel turned one step down
//   touch X Y     a finger put down at X, Y of the layout and lifted
// Exit 1 when KWin offers no fake input or goes.
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "command_loop.h"
#include "tool_connect.h"
#include "fake-input-client-protocol.h"

static org_kde_kwin_fake_input* fake_input = nullptr;

static void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (!strcmp(interface, org_kde_kwin_fake_input_interface.name) && version >= 4) {
    fake_input = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
  }
}


struct NamedKey {
  const char* name;
  uint32_t code;
};

static const NamedKey kKeys[] = {{"Escape", KEY_ESC}, {"Return", KEY_ENTER}, {"space", KEY_SPACE},
                                 {"q", KEY_Q},        {"a", KEY_A},          {"Shift_L", KEY_LEFTSHIFT}};

// One command sent; 0 when it is not one.
static int Send(const char* line) {
  char name[32];
  double x, y;
  if (sscanf(line, "key %31s", name) == 1) {
    for (const NamedKey& key : kKeys) {
      if (strcmp(key.name, name) != 0) continue;
      org_kde_kwin_fake_input_keyboard_key(fake_input, key.code, WL_KEYBOARD_KEY_STATE_PRESSED);
      org_kde_kwin_fake_input_keyboard_key(fake_input, key.code, WL_KEYBOARD_KEY_STATE_RELEASED);
      return 1;
    }
    return 0;
  }
  if (sscanf(line, "by %lf %lf", &x, &y) == 2) {
    org_kde_kwin_fake_input_pointer_motion(fake_input, wl_fixed_from_double(x), wl_fixed_from_double(y));
  } else if (sscanf(line, "touch %lf %lf", &x, &y) == 2) {
    org_kde_kwin_fake_input_touch_down(fake_input, 0, wl_fixed_from_double(x), wl_fixed_from_double(y));
    org_kde_kwin_fake_input_touch_frame(fake_input);
    org_kde_kwin_fake_input_touch_up(fake_input, 0);
    org_kde_kwin_fake_input_touch_frame(fake_input);
  } else if (!strncmp(line, "click", 5)) {
    org_kde_kwin_fake_input_button(fake_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
    org_kde_kwin_fake_input_button(fake_input, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
  } else if (!strncmp(line, "scroll", 6)) {
    org_kde_kwin_fake_input_axis(fake_input, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(10));
  } else {
    return 0;
  }
  return 1;
}

int main() {
  wl_display* display = ConnectToGlobals("fake_input", OnGlobal);
  if (display == nullptr) return 1;
  if (fake_input == nullptr) {
    fprintf(stderr, "fake_input: no org_kde_kwin_fake_input version 4 (is KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 set?)\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(fake_input, "Mirvane's tests", "input for the tests");
  wl_display_roundtrip(display);
  if (!RunCommands("fake_input", display, Send)) return 1;
  org_kde_kwin_fake_input_destroy(fake_input);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
