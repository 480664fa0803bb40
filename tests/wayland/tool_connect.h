// How the tests' Wayland tools (virtual_pointer, fake_input, later_window) reach the
// compositor and the globals they bind.
#pragma once

#include <wayland-client.h>

typedef void (*GlobalHandler)(void* data, wl_registry* registry, uint32_t name, const char* interface,
                              uint32_t version);

// Connects to the compositor WAYLAND_DISPLAY names and hands each of its globals to
// onGlobal, in one round trip. Null, with a line from NAME on standard error, when no
// compositor is there.
wl_display* ConnectToGlobals(const char* name, GlobalHandler onGlobal);
