// The keyboard of a full-screen window of our own, held by an active grab, so that a key
// ends the run wherever the input focus goes meanwhile: a dialog, a notification, a window
// manager's rule. Windows handed over are the daemon's to watch, and never grab.
#include <stdio.h>

#include "frame_pacing.h"
#include "signals.h"
#include "window_system.h"
#include "x11_host.h"

static const int64_t kGrabPatienceUs = 1000000;
static const timespec kGrabRetry = {0, 50000000};

static const char* GrabRefusal(int status) {
  switch (status) {
    case AlreadyGrabbed:
      return "another client holds it";
    case GrabFrozen:
      return "another client's grab has frozen it";
    case GrabNotViewable:
      return "the window is not viewable";
    default:
      return "the server refused";
  }
}

// Another client's grab is often let go in a moment (a menu closing, a window manager's key
// being released): it is tried again for up to a second, then the run goes on without it,
// saying so once. Each try reads what the server sent, so the wait between tries is one
// for new events, a signal, or the next try. A signal ends the trying, and then the run.
void GrabKeyboard() {
  int64_t deadline = NowUs() + kGrabPatienceUs;
  for (;;) {
    int status = XGrabKeyboard(x11.display, x11.window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) {
      x11.keyboardGrabbed = 1;
      return;
    }
    if (EndSignalled()) return;
    if (NowUs() >= deadline) {
      fprintf(stderr, "%s: cannot grab the keyboard: %s; going on without it\n", kProgramName, GrabRefusal(status));
      return;
    }
    WaitForInput(ConnectionNumber(x11.display), &kGrabRetry);
  }
}

void ReleaseKeyboard() {
  if (!x11.keyboardGrabbed) return;
  XUngrabKeyboard(x11.display, CurrentTime);
  x11.keyboardGrabbed = 0;
}
