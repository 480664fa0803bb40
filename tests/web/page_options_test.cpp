/*
 * Runs TakePageOption over a table of name and value pairs, then tries bad values after good ones.
 * The table test makes one call on fresh options per row and compares the return value and all the
 * fields, so a row also shows that a parameter leaves the others' fields alone. The second test
 * keeps one PageOptions across its calls, since only a field already changed from its default can
 * show that a refusal wrote nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "web/page_options.h"

namespace {

struct OptionCase {
  const char* name;
  const char* value;
  int taken;
  // The options afterwards, from the defaults.
  long delayUs;
  int walkersGiven, walkers, stripsGiven, strips, showFps;
};

// A refused row expects the defaults, all zeros. The lowest int is spelled -2147483647 - 1 because
// 2147483648, before its minus sign, is too large for an int literal.
const OptionCase kCases[] = {
    {"walkers", "7", 1, 0, 1, 7, 0, 0, 0},
    {"walkers", "-3", 1, 0, 1, -3, 0, 0, 0},
    {"walkers", "+12", 1, 0, 1, 12, 0, 0, 0},
    {"walkers", "007", 1, 0, 1, 7, 0, 0, 0},
    {"walkers", "2147483647", 1, 0, 1, 2147483647, 0, 0, 0},
    {"walkers", "-2147483648", 1, 0, 1, -2147483647 - 1, 0, 0, 0},
    {"walkers", "2147483648", 0, 0, 0, 0, 0, 0, 0},
    {"walkers", "99999999999999999999", 0, 0, 0, 0, 0, 0, 0},
    {"walkers", "", 0, 0, 0, 0, 0, 0, 0},
    {"walkers", "-", 0, 0, 0, 0, 0, 0, 0},
    {"walkers", " 5", 0, 0, 0, 0, 0, 0, 0},
    {"walkers", "5 ", 0, 0, 0, 0, 0, 0, 0},
    {"walkers", "2.5", 0, 0, 0, 0, 0, 0, 0},
    {"walkers", "0x10", 0, 0, 0, 0, 0, 0, 0},
    {"strips", "0", 1, 0, 0, 0, 1, 0, 0},
    {"strips", "360", 1, 0, 0, 0, 1, 360, 0},
    {"strips", "abc", 0, 0, 0, 0, 0, 0, 0},
    {"delay", "0", 1, 0, 0, 0, 0, 0, 0},
    {"delay", "100000", 1, 100000, 0, 0, 0, 0, 0},
    {"delay", "2147483647", 1, 2147483647, 0, 0, 0, 0, 0},
    {"delay", "-1", 0, 0, 0, 0, 0, 0, 0},
    {"delay", "1e5", 0, 0, 0, 0, 0, 0, 0},
    {"fps", "1", 1, 0, 0, 0, 0, 0, 1},
    {"fps", "", 1, 0, 0, 0, 0, 0, 1},
    {"fps", "0", 1, 0, 0, 0, 0, 0, 0},
    {"fps", "2", 0, 0, 0, 0, 0, 0, 0},
    {"fps", "yes", 0, 0, 0, 0, 0, 0, 0},
    {"Walkers", "5", 0, 0, 0, 0, 0, 0, 0},
    {"data-dir", "/", 0, 0, 0, 0, 0, 0, 0},
};

TEST(PageOptions, EachParameterTakesItsOwnValuesAndNoOthers) {
  for (const OptionCase& c : kCases) {
    // Names the row in a failure's output, as the expectations below are the same for each.
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    PageOptions options;
    EXPECT_EQ(TakePageOption(c.name, c.value, &options), c.taken);
    EXPECT_EQ(options.delayUs, c.delayUs);
    EXPECT_EQ(options.walkersGiven, c.walkersGiven);
    EXPECT_EQ(options.walkers, c.walkers);
    EXPECT_EQ(options.stripsGiven, c.stripsGiven);
    EXPECT_EQ(options.strips, c.strips);
    EXPECT_EQ(options.showFps, c.showFps);
  }
}

// A bad value after a good one keeps the good one.
TEST(PageOptions, ABadValueLeavesTheEarlierOne) {
  PageOptions options;
  // ASSERT, since the check for 3 below means nothing unless this value was taken.
  ASSERT_EQ(TakePageOption("walkers", "3", &options), 1);
  EXPECT_EQ(TakePageOption("walkers", "x", &options), 0);
  EXPECT_EQ(options.walkers, 3);
  ASSERT_EQ(TakePageOption("fps", "1", &options), 1);
  EXPECT_EQ(TakePageOption("fps", "on", &options), 0);
  EXPECT_EQ(options.showFps, 1);
}

}  // namespace
