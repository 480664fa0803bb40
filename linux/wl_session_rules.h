// How the Wayland saver lives in a desktop session, as rules over the events the compositor
// sends, apart from the protocol so that they can be followed step by step: when the saver
// is no longer in front, and when the idle mode shows it.
#pragma once

#include <stdint.h>

// How long the keyboard or the activation may be away from every surface of ours before the
// saver counts as no longer in front. Focus moving between our own surfaces comes back
// within a round trip (on KWin between layer surfaces, on mutter from one toplevel to the
// next); a user's window taking it stays.
const int64_t kFocusGraceUs = 500000;

// Whether the showing saver is still in front: it has had the keyboard (wl_keyboard.enter on
// a surface of ours) or an activated full-screen toplevel, and lost it for longer than the
// grace. Never having had either is no loss: some compositors give neither to a new surface.
struct FocusWatch {
  int keyboardHad = 0;
  int keyboardIn = 0;
  int64_t keyboardLeftUs = 0;
  int activatedHad = 0;
  int activatedIn = 0;
  int64_t activatedLeftUs = 0;
};

void FocusKeyboardEnter(FocusWatch* watch);
void FocusKeyboardLeave(FocusWatch* watch, int64_t nowUs);
// The seat lost its keyboard (a device unplugged, a remote session ended): a leave just
// before it was no user's window taking the keys. A keyboard that comes later starts over.
void FocusKeyboardGone(FocusWatch* watch);
// Whether any full-screen toplevel of ours is activated, after each configure.
void FocusActivated(FocusWatch* watch, int anyActivated, int64_t nowUs);
int FocusLost(const FocusWatch& watch, int64_t nowUs);
// When FocusLost turns true if nothing else comes, so a wait can end then; 0 when it cannot.
int64_t FocusLossDue(const FocusWatch& watch);

// The idle mode: each showing is a saver started afresh, with a connection and an idle
// source of its own, made when the last showing ended. It shows once the source says the
// seat has been idle for the time asked. A showing that input ended is followed by the next
// idle period. One that ended with no input (another window took the front, or no output
// was left to cover) waits for the user to come back first: the seat has been idle all
// along, and the saver would only cover that window again at once. What the source says
// while the saver shows changes nothing: the saver's own rule ends it.
struct IdleShowing {
  int due = 0;           // the source said idle, and the saver has not shown since
  int waitForInput = 0;  // the last showing ended with no input
};

// A new source, at the start and after each showing.
void IdleSourceStarted(IdleShowing* idle);
void IdleSourceIdle(IdleShowing* idle);
void IdleSourceActive(IdleShowing* idle);
// Whether the saver is to show now; if so, the source's idle is taken.
int IdleTakeShow(IdleShowing* idle);
void IdleShowingEnded(IdleShowing* idle, int byInput);
