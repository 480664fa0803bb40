// GNOME's idle monitor: mutter has no idle protocol for Wayland clients, but answers on the
// session bus. An idle watch fires each time the session has been idle for its interval; a
// user-active watch fires once, at the next input, and is gone. Mutter sends WatchFired to
// the connection that added the watch, so that connection is kept and listened on; only
// signals from the monitor's owner are taken.
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <systemd/sd-bus.h>

#include "window_system.h"
#include "wl_idle.h"

static const char kMonitorName[] = "org.gnome.Mutter.IdleMonitor";
static const char kMonitorPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
static const char kMonitorInterface[] = "org.gnome.Mutter.IdleMonitor";

static sd_bus* bus = nullptr;
static sd_bus_slot* firedSlot = nullptr;
static uint32_t idleWatch = 0;
static uint32_t activeWatch = 0;

static int AddWatch(const char* method, uint32_t* id, uint64_t intervalMs, sd_bus_error* failure) {
  sd_bus_message* reply = nullptr;
  int result = intervalMs != 0
                   ? sd_bus_call_method(bus, kMonitorName, kMonitorPath, kMonitorInterface, method, failure, &reply,
                                        "t", intervalMs)
                   : sd_bus_call_method(bus, kMonitorName, kMonitorPath, kMonitorInterface, method, failure, &reply,
                                        "");
  if (result >= 0) result = sd_bus_message_read(reply, "u", id);
  sd_bus_message_unref(reply);
  return result;
}

// After the session went idle, the next input is what ends this idle period.
static int OnWatchFired(sd_bus_message* message, void*, sd_bus_error*) {
  uint32_t id = 0;
  if (sd_bus_message_read(message, "u", &id) < 0) return 0;
  if (id == idleWatch) {
    IdleSourceIdle(&idleShowing);
    sd_bus_error failure = SD_BUS_ERROR_NULL;
    if (AddWatch("AddUserActiveWatch", &activeWatch, 0, &failure) < 0) {
      fprintf(stderr, "%s: GNOME's idle monitor refused a user-active watch: %s\n", kProgramName,
              failure.message != nullptr ? failure.message : "no reason given");
    }
    sd_bus_error_free(&failure);
  } else if (id == activeWatch && activeWatch != 0) {
    activeWatch = 0;
    IdleSourceActive(&idleShowing);
  }
  return 0;
}

int StartMutterIdleWatch(int seconds, char* error, size_t errorSize) {
  int result = sd_bus_open_user(&bus);
  if (result < 0) {
    snprintf(error, errorSize, "no session bus: %s", strerror(-result));
    bus = nullptr;
    return 0;
  }
  // The monitor's unique name, so that no other client can send its signals.
  sd_bus_error failure = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  const char* owner = nullptr;
  result = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "GetNameOwner", &failure, &reply, "s", kMonitorName);
  if (result >= 0) result = sd_bus_message_read(reply, "s", &owner);
  if (result >= 0) {
    result = sd_bus_match_signal(bus, &firedSlot, owner, kMonitorPath, kMonitorInterface, "WatchFired",
                                 OnWatchFired, nullptr);
  }
  sd_bus_message_unref(reply);
  if (result >= 0) result = AddWatch("AddIdleWatch", &idleWatch, static_cast<uint64_t>(seconds) * 1000, &failure);
  if (result < 0) {
    snprintf(error, errorSize, "%s", failure.message != nullptr ? failure.message : strerror(-result));
    sd_bus_error_free(&failure);
    StopMutterIdleWatch();
    return 0;
  }
  sd_bus_error_free(&failure);
  return 1;
}

int HandleMutterIdleEvents() {
  for (;;) {
    int result = sd_bus_process(bus, nullptr);
    if (result < 0) {
      fprintf(stderr, "%s: lost the session bus: %s\n", kProgramName, strerror(-result));
      return 0;
    }
    if (result == 0) return 1;
  }
}

int MutterIdleFd(short* events) {
  int wanted = sd_bus_get_events(bus);
  *events = static_cast<short>(wanted > 0 ? wanted : POLLIN);
  return sd_bus_get_fd(bus);
}

void StopMutterIdleWatch() {
  if (bus == nullptr) return;
  // The monitor forgets a connection's watches as the connection closes.
  sd_bus_slot_unref(firedSlot);
  sd_bus_flush_close_unref(bus);
  bus = nullptr;
  firedSlot = nullptr;
  idleWatch = 0;
  activeWatch = 0;
}
