/*
 * Turns the news of one idle source into calls on the shared idleShowing record, which WaitForIdle
 * reads to decide when to show. The registry's globals are bound first, then StartIdleWatch takes
 * the first source that works. StopIdleWatch clears the handles, so the same statics serve the
 * next connection.
 */
#include "wl_idle.h"

#include <poll.h>
#include <stdio.h>
#include <string.h>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"
#include "signals.h"
#include "window_system.h"
#include "wl_host.h"

IdleShowing idleShowing;

// Both managers may be bound at once, but a start sets only one of notification, kdeTimeout and
// onMutter.
static ext_idle_notifier_v1* notifier = nullptr;
static ext_idle_notification_v1* notification = nullptr;
static org_kde_kwin_idle* kdeIdle = nullptr;
static org_kde_kwin_idle_timeout* kdeTimeout = nullptr;
static int onMutter = 0;

int TakeIdleGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (!strcmp(interface, ext_idle_notifier_v1_interface.name)) {
    notifier = static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    return 1;
  }
  if (!strcmp(interface, org_kde_kwin_idle_interface.name)) {
    kdeIdle = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
    return 1;
  }
  return 0;
}

static void OnIdled(void*, ext_idle_notification_v1*) { IdleSourceIdle(&idleShowing); }
static void OnResumed(void*, ext_idle_notification_v1*) { IdleSourceActive(&idleShowing); }

static const ext_idle_notification_v1_listener kNotificationListener = {OnIdled, OnResumed};

static void OnKdeIdle(void*, org_kde_kwin_idle_timeout*) { IdleSourceIdle(&idleShowing); }
static void OnKdeResumed(void*, org_kde_kwin_idle_timeout*) { IdleSourceActive(&idleShowing); }

static const org_kde_kwin_idle_timeout_listener kKdeTimeoutListener = {OnKdeIdle, OnKdeResumed};

int StartIdleWatch(int seconds, char* error, size_t errorSize) {
  // The record outlives connections, so it hears of the new start before a listener can report to
  // it.
  IdleSourceStarted(&idleShowing);
  // 300 seconds become 300000 ms; the product fits 32 bits up to 4294967 seconds.
  uint32_t timeoutMs = static_cast<uint32_t>(seconds) * 1000;
  // Both protocols watch a seat; without one there is no input to be idle from.
  if (wl.seat != nullptr && notifier != nullptr) {
    notification = ext_idle_notifier_v1_get_idle_notification(notifier, timeoutMs, wl.seat);
    ext_idle_notification_v1_add_listener(notification, &kNotificationListener, nullptr);
    return 1;
  }
  if (wl.seat != nullptr && kdeIdle != nullptr) {
    kdeTimeout = org_kde_kwin_idle_get_idle_timeout(kdeIdle, wl.seat, timeoutMs);
    org_kde_kwin_idle_timeout_add_listener(kdeTimeout, &kKdeTimeoutListener, nullptr);
    return 1;
  }
  // Also tried when there is no seat, since this watch goes over the session bus and names none.
  char mutterError[256];
  if (StartMutterIdleWatch(seconds, mutterError, sizeof mutterError)) {
    onMutter = 1;
    return 1;
  }
  // With no seat the text adds "for a seat", as a protocol may be offered and still be of no use.
  snprintf(error, errorSize,
           "no idle source: the Wayland compositor offers neither ext-idle-notify-v1 nor org_kde_kwin_idle%s, "
           "and GNOME's idle monitor is not there (%s)",
           wl.seat == nullptr ? " for a seat" : "", mutterError);
  return 0;
}

int WaitForIdle() {
  for (;;) {
    HandleEvents();
    // A stop and continue while hidden leaves nothing to take out of a clock; the wake-up
    // it wrote is drained so the wait does not spin on it.
    TakeContinued();
    // Tested before the record, so an ending signal wins over an idle report handled in the same
    // turn.
    if (EndSignalled()) return 0;
    if (IdleTakeShow(&idleShowing)) return 1;
    pollfd fds[2] = {{DisplayFd(), POLLIN, 0}, {SignalFd(), POLLIN, 0}};
    // Sleeps without a time limit; the result is not needed, as an interrupted wait also goes
    // round and checks everything again.
    poll(fds, 2, -1);
  }
}

int HandleIdleEvents() { return onMutter ? HandleMutterIdleEvents() : 1; }

// When this gives -1, *events is left unwritten.
int IdleFd(short* events) { return onMutter ? MutterIdleFd(events) : -1; }

// Each watch goes before the manager it came from; the null checks and resets make a second call
// do nothing.
void StopIdleWatch() {
  if (notification != nullptr) ext_idle_notification_v1_destroy(notification);
  if (notifier != nullptr) ext_idle_notifier_v1_destroy(notifier);
  if (kdeTimeout != nullptr) org_kde_kwin_idle_timeout_release(kdeTimeout);
  if (kdeIdle != nullptr) org_kde_kwin_idle_destroy(kdeIdle);
  if (onMutter) StopMutterIdleWatch();
  notification = nullptr;
  notifier = nullptr;
  kdeTimeout = nullptr;
  kdeIdle = nullptr;
  onMutter = 0;
}
