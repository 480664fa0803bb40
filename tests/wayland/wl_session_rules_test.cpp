#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux/wl_session_rules.h"

namespace {

// One step of what a compositor sends, or a look at the rule: at a time in milliseconds.
struct Step {
  int64_t ms;
  const char* what;  // enter, leave, gone, activated, deactivated; or kept, lost
};

void Follow(const std::vector<Step>& steps) {
  FocusWatch watch;
  for (const Step& step : steps) {
    std::string what = step.what;
    int64_t us = step.ms * 1000;
    SCOPED_TRACE(what + " at " + std::to_string(step.ms) + " ms");
    if (what == "enter") FocusKeyboardEnter(&watch);
    if (what == "leave") FocusKeyboardLeave(&watch, us);
    if (what == "gone") FocusKeyboardGone(&watch);
    if (what == "activated") FocusActivated(&watch, 1, us);
    if (what == "deactivated") FocusActivated(&watch, 0, us);
    if (what == "kept") {
      EXPECT_FALSE(FocusLost(watch, us));
    }
    if (what == "lost") {
      EXPECT_TRUE(FocusLost(watch, us));
    }
  }
}

struct FocusCase {
  const char* name;
  std::vector<Step> steps;
};

TEST(WaylandFocus, EndTheShowingOnlyWhenAnotherWindowHoldsTheFocus) {
  const FocusCase cases[] = {
      {"another window takes the keyboard and keeps it: half a second, not less",
       {{0, "enter"}, {1000, "leave"}, {1499, "kept"}, {1500, "lost"}, {5000, "lost"}}},
      {"KWin moves the keyboard between our layer surfaces",
       {{0, "enter"}, {1000, "leave"}, {1002, "enter"}, {3000, "kept"}}},
      {"a keyboard given back late does not undo the loss once due",
       {{0, "enter"}, {1000, "leave"}, {1600, "lost"}}},
      {"a second leave does not restart the half second",
       {{0, "enter"}, {1000, "leave"}, {1400, "leave"}, {1500, "lost"}}},
      {"never given the keyboard or activated: nothing is lost",
       {{0, "kept"}, {100, "leave"}, {5000, "kept"}, {5000, "deactivated"}, {9000, "kept"}}},
      {"mutter unplugs the keyboard: a leave, then the seat without one",
       {{0, "enter"}, {1000, "leave"}, {1001, "gone"}, {5000, "kept"}}},
      {"a keyboard plugged in later that enters and is taken counts again",
       {{0, "enter"}, {1000, "leave"}, {1001, "gone"}, {2000, "enter"}, {3000, "leave"}, {3499, "kept"},
        {3500, "lost"}}},
      {"mutter moves activated from our first toplevel to our second",
       {{0, "activated"}, {1000, "deactivated"}, {1030, "activated"}, {4000, "kept"}}},
      {"another window is activated over the saver",
       {{0, "activated"}, {1000, "deactivated"}, {1499, "kept"}, {1500, "lost"}}},
      {"the keys stay but the activation goes",
       {{0, "enter"}, {0, "activated"}, {1000, "deactivated"}, {1500, "lost"}}},
      {"the activation stays but the keys go",
       {{0, "enter"}, {0, "activated"}, {1000, "leave"}, {1500, "lost"}}},
      {"a configure that keeps the window activated is no loss",
       {{0, "activated"}, {1000, "activated"}, {1000, "enter"}, {9000, "kept"}}},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.name);
    Follow(c.steps);
  }
}

// The wait for the next frame may be long (a large -delay, an output that asks for none):
// the loss's due time bounds it, the earlier of the two when both are pending.
TEST(WaylandFocus, SayWhenTheLossFallsDue) {
  FocusWatch watch;
  EXPECT_EQ(FocusLossDue(watch), 0);
  FocusKeyboardEnter(&watch);
  FocusActivated(&watch, 1, 0);
  EXPECT_EQ(FocusLossDue(watch), 0);
  FocusActivated(&watch, 0, 2000000);
  EXPECT_EQ(FocusLossDue(watch), 2000000 + kFocusGraceUs);
  FocusKeyboardLeave(&watch, 2100000);
  EXPECT_EQ(FocusLossDue(watch), 2000000 + kFocusGraceUs);
  FocusActivated(&watch, 1, 2200000);
  EXPECT_EQ(FocusLossDue(watch), 2100000 + kFocusGraceUs);
  FocusKeyboardEnter(&watch);
  EXPECT_EQ(FocusLossDue(watch), 0);
}

// The idle mode over what its sources say and how each showing ends. Each showing ends with
// a new source (the next connection's), which says idle after its own time without input.
TEST(WaylandIdle, ShowOncePerIdlePeriod) {
  const std::vector<const char*> steps = {
      "started", "stay", "active", "stay",
      "idle", "show", "stay",
      // While it shows the source may say anything; the next source starts clean.
      "active", "idle", "ended by input", "started", "stay",
      "idle", "show",
      // Another window took the front: the seat was idle all along, and the new source says
      // so at once (GNOME) or after its time (the Wayland protocols). Not until the user has
      // come back and gone again.
      "ended without input", "started", "idle", "stay", "idle", "stay",
      "active", "stay", "idle", "show",
      // So too when that source is itself replaced before the user comes back.
      "ended without input", "started", "idle", "stay", "started", "idle", "stay",
      "active", "idle", "show",
      // Idle, then active before the saver could show: the user is back.
      "ended by input", "started", "idle", "active", "stay",
  };
  IdleShowing idle;
  int at = 0;
  for (const char* step : steps) {
    std::string what = step;
    SCOPED_TRACE("step " + std::to_string(at++) + ": " + what);
    if (what == "started") IdleSourceStarted(&idle);
    if (what == "idle") IdleSourceIdle(&idle);
    if (what == "active") IdleSourceActive(&idle);
    if (what == "ended by input") IdleShowingEnded(&idle, 1);
    if (what == "ended without input") IdleShowingEnded(&idle, 0);
    if (what == "show") {
      EXPECT_TRUE(IdleTakeShow(&idle));
    }
    if (what == "stay") {
      EXPECT_FALSE(IdleTakeShow(&idle));
    }
  }
}

}  // namespace
