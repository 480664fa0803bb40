#include "tool_connect.h"

#include <stdio.h>

static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

wl_display* ConnectToGlobals(const char* name, GlobalHandler onGlobal) {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    fprintf(stderr, "%s: no Wayland compositor\n", name);
    return nullptr;
  }
  // The registry keeps a pointer to its listener for as long as the tool runs.
  static wl_registry_listener listener;
  listener = {onGlobal, OnGlobalRemove};
  wl_registry_add_listener(wl_display_get_registry(display), &listener, nullptr);
  wl_display_roundtrip(display);
  return display;
}
