// The idle mode's sources: what tells the program that the seat has been idle for the time
// asked, and when it is in use again. The compositor's own protocol where it has one
// (ext-idle-notify-v1, else KDE's org_kde_kwin_idle, which sway 1.7 has too), else GNOME's
// idle monitor on the session bus. Each says so into one record (wl_session_rules.h).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <wayland-client.h>

#include "wl_session_rules.h"

// The idle mode's record, kept across showings and the connections each has.
extern IdleShowing idleShowing;

// wl_idle.cpp
// Binds the registry's global when it is an idle protocol's; 1 if it was.
int TakeIdleGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
// Starts watching for `seconds` without input with the first source the session offers, on
// this connection (each showing's own). 0 with a reason when it offers none.
int StartIdleWatch(int seconds, char* error, size_t errorSize);
// Waits, following the compositor and the idle source, until the saver is to show. 0 when
// an ending signal came first.
int WaitForIdle();
// Reads what the session bus has for us, where GNOME's monitor is the source; 0 when the
// bus went away under it.
int HandleIdleEvents();
// The session bus's descriptor and the events to wait for on it, or -1 without one.
int IdleFd(short* events);
// Ends the watch and releases the source, as the connection closes.
void StopIdleWatch();

// wl_idle_mutter.cpp: org.gnome.Mutter.IdleMonitor, through sd-bus. 0 with a reason where
// the session bus or the monitor is not there.
int StartMutterIdleWatch(int seconds, char* error, size_t errorSize);
int HandleMutterIdleEvents();
int MutterIdleFd(short* events);
void StopMutterIdleWatch();
