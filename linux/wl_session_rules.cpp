/*
 * Turns keyboard, activation and idle events into answers, with all state in the caller's records.
 * Focus events store flags and leave times, from which FocusLossDue derives a deadline that
 * FocusLost compares with the clock. Idle events set or clear a flag that IdleTakeShow consumes.
 */
#include "wl_session_rules.h"

void FocusKeyboardEnter(FocusWatch* watch) {
  watch->keyboardHad = 1;
  watch->keyboardIn = 1;
}

void FocusKeyboardLeave(FocusWatch* watch, int64_t nowUs) {
  if (!watch->keyboardIn) return;
  watch->keyboardIn = 0;
  watch->keyboardLeftUs = nowUs;
}

void FocusKeyboardGone(FocusWatch* watch) {
  watch->keyboardHad = 0;
  watch->keyboardIn = 0;
}

void FocusActivated(FocusWatch* watch, int anyActivated, int64_t nowUs) {
  if (anyActivated) {
    watch->activatedHad = 1;
  } else if (watch->activatedIn) {
    // Only the first inactive report stamps the time, so repeats cannot postpone the deadline.
    watch->activatedLeftUs = nowUs;
  }
  watch->activatedIn = anyActivated;
}

int64_t FocusLossDue(const FocusWatch& watch) {
  int64_t due = 0;
  if (watch.keyboardHad && !watch.keyboardIn) due = watch.keyboardLeftUs + kFocusGraceUs;
  if (watch.activatedHad && !watch.activatedIn) {
    int64_t activatedDue = watch.activatedLeftUs + kFocusGraceUs;
    // The earlier deadline wins: losses at 2000000 and 2300000 give 2500000.
    if (due == 0 || activatedDue < due) due = activatedDue;
  }
  return due;
}

int FocusLost(const FocusWatch& watch, int64_t nowUs) {
  int64_t due = FocusLossDue(watch);
  return due != 0 && nowUs >= due;
}

void IdleSourceStarted(IdleShowing* idle) { idle->due = 0; }

void IdleSourceIdle(IdleShowing* idle) {
  // After an ending without input, idle reports are dropped until IdleSourceActive clears the
  // wait.
  if (!idle->waitForInput) idle->due = 1;
}

void IdleSourceActive(IdleShowing* idle) {
  idle->due = 0;
  idle->waitForInput = 0;
}

int IdleTakeShow(IdleShowing* idle) {
  if (!idle->due) return 0;
  idle->due = 0;
  return 1;
}

void IdleShowingEnded(IdleShowing* idle, int byInput) { idle->waitForInput = !byInput; }
