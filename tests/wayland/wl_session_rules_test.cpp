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

// The idle mode over what its source says and how each showing ends.
TEST(WaylandIdle, ShowOncePerIdlePeriod) {
  struct IdleStep {
    const char* what;  // idle, active, ended; or show, stay (what IdleTakeShow says then)
  };
  const std::vector<IdleStep> steps = {
      {"stay"},
      {"active"}, {"stay"},
      {"idle"}, {"show"}, {"stay"},
      // The source's words while the saver shows (a small move, then stillness) change nothing.
      {"active"}, {"idle"}, {"stay"},
      // Ended by a key: the source says active after it, then idle again a period later.
      {"ended"}, {"stay"}, {"active"}, {"stay"}, {"idle"}, {"show"},
      // Ended with no input (another window took the keys): the seat is still idle, and the
      // saver waits for the user to come back and go away again.
      {"ended"}, {"stay"}, {"stay"}, {"active"}, {"idle"}, {"show"}, {"ended"},
      // Idle, then active before the saver could show: the user is back.
      {"idle"}, {"active"}, {"stay"},
  };
  IdleShowing idle;
  int at = 0;
  for (const IdleStep& step : steps) {
    std::string what = step.what;
    SCOPED_TRACE("step " + std::to_string(at++) + ": " + what);
    if (what == "idle") IdleSourceIdle(&idle);
    if (what == "active") IdleSourceActive(&idle);
    if (what == "ended") IdleShowingEnded(&idle);
    if (what == "show") {
      EXPECT_TRUE(IdleTakeShow(&idle));
    }
    if (what == "stay") {
      EXPECT_FALSE(IdleTakeShow(&idle));
    }
  }
}

}  // namespace
