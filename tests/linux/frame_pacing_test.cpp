#include <gtest/gtest.h>

#include "linux/frame_pacing.h"

namespace {

struct PacingCase {
  const char* name;
  int64_t lastDue, now, period;
  int64_t next;
};

TEST(NextFrameDue, KeepsTheRateAndStartsAgainAfterALongStall) {
  const PacingCase cases[] = {
      // Drawing took 5 ms of the 20: the next frame is due one period after the last was,
      // not 20 ms from now.
      {"drawn in time", 1000000, 1005000, 20000, 1020000},
      {"drawn in no time", 1000000, 1000000, 20000, 1020000},
      // A little late: the next is due at once, and the one after that back on the beat.
      {"late by less than a period", 1000000, 1030000, 20000, 1020000},
      {"late by exactly a period", 1000000, 1040000, 20000, 1020000},
      // Later than that (the process was stopped, the machine was busy): no burst of
      // frames to catch up, the count starts from now.
      {"late by more than a period", 1000000, 1040001, 20000, 1040001},
      {"late by seconds", 1000000, 4000000, 20000, 4000000},
      {"no period: each frame as soon as the last is drawn", 1000000, 1000300, 0, 1000300},
  };
  for (const PacingCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NextFrameDue(c.lastDue, c.now, c.period), c.next);
  }
}

}  // namespace
