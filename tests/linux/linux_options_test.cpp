/*
 * Checks how ReadOptions turns a command line into Options or a one-line error, and what
 * PrintUsage prints, for two descriptions of a program. Nearly every test walks a table of cases:
 * ReadArgs builds an argv from a row and returns the result, the options and the error together,
 * and Joined turns the same row into the label shown when a check fails. Usage catches the printed
 * help as a string. The value of XSCREENSAVER_WINDOW is handed over as an argument, so no test
 * touches the environment. The tests share nothing but the two constant descriptions and can run
 * in any order.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "linux/options.h"

namespace {

// The two kinds of program: one that draws into windows daemons hand over, as the X11
// program does, and one that does not, as the Wayland program.
const ProgramOptions kGivenWindows = {"mirvane", 1, "cover the whole screen", "the X display"};
// The second field, 0 here, goes with having no -root or -window-id. The last field is the help
// text for -idle, which kGivenWindows leaves out, and the tests expect -idle to be known only
// where it is present. The line break inside the -fullscreen text is followed by 20 spaces, the
// column where the help texts start, because usage prints the text as it stands.
const ProgramOptions kOwnWindowsOnly = {"mirvane-wayland", 0, "cover every output\n                    and more",
                                        "the Wayland display", "show after SECONDS idle"};

// What one call of ReadOptions gave. The options are looked at only when ok is true, the error
// mostly when it is false.
struct Read {
  int ok;
  Options options;
  std::string error;
};

// Callers pass only what follows the program's name, which is put in front here. The name is
// "mirvane" whichever description is used, so the name in the usage text has to come from the
// description.
Read ReadArgs(std::vector<const char*> args, const char* screensaverWindow,
              const ProgramOptions& program = kGivenWindows) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>("mirvane"));
  for (const char* arg : args) argv.push_back(const_cast<char*>(arg));
  // The array ends in a null pointer as main's does, and the count passed below leaves it out: for
  // {"-delay", "0"} the vector holds four entries and the count is 3.
  argv.push_back(nullptr);
  Read read;
  // Starts empty, so a read that writes no message gives an empty string and not stray bytes.
  char error[256] = "";
  read.ok = ReadOptions(static_cast<int>(argv.size()) - 1, argv.data(), program, screensaverWindow, &read.options,
                        error, sizeof error);
  // Copied into a string because the buffer ends with this function. The text options need no
  // copy: the arguments are string literals in the tests' tables, so a pointer to one stays good
  // after argv is gone.
  read.error = error;
  return read;
}

// Each argument stands in brackets so that empty ones and stray blanks can be seen: {"-window-id",
// " 5"} without the variable reads "unset [-window-id] [ 5]". A variable that is set but empty
// shows as XSCREENSAVER_WINDOW='', distinct from "unset".
std::string Joined(const std::vector<const char*>& args, const char* screensaverWindow) {
  std::string text = screensaverWindow ? std::string("XSCREENSAVER_WINDOW='") + screensaverWindow + "'" : "unset";
  for (const char* arg : args) text += std::string(" [") + arg + "]";
  return text;
}

struct ModeCase {
  std::vector<const char*> args;
  const char* screensaverWindow;  // null: not in the environment
  int mode;
  unsigned long windowId;  // compared for the modes that draw into a given window
};

TEST(LinuxOptions, ChooseTheModeAndItsWindow) {
  // The hex and decimal rows name the same windows: 0x1a00007 is 27262983 and 0x2c0000a is
  // 46137354. 0xffffffff, or 4294967295, is the largest id accepted; one more is among the refused
  // cases. "junk" in the variable does no harm where the final mode is not root.
  const ModeCase cases[] = {
      {{}, nullptr, RunModeWindow, 0},
      {{}, "0x1a00007", RunModeWindow, 0},
      {{"-window"}, nullptr, RunModeWindow, 0},
      {{"--fullscreen"}, nullptr, RunModeFullscreen, 0},
      {{"-fullscreen"}, "junk", RunModeFullscreen, 0},
      // -root: the daemon's window, in hex as xscreensaver writes it or decimal as
      // xsecurelock does; unset or empty, the real root.
      {{"-root"}, nullptr, RunModeRoot, 0},
      {{"--root"}, "", RunModeRoot, 0},
      {{"-root"}, "0x1a00007", RunModeRoot, 0x1a00007},
      {{"-root"}, "0X1A00007", RunModeRoot, 0x1a00007},
      {{"-root"}, "27262983", RunModeRoot, 27262983},
      {{"-window-id", "0x2c0000a"}, nullptr, RunModeWindowId, 0x2c0000a},
      {{"--window-id", "46137354"}, "0x1a00007", RunModeWindowId, 46137354},
      {{"-window-id", "0xffffffff"}, nullptr, RunModeWindowId, 0xffffffff},
      {{"-window-id", "4294967295"}, nullptr, RunModeWindowId, 4294967295},
      // The last mode named wins, with its own window.
      {{"-root", "-window"}, "junk", RunModeWindow, 0},
      {{"-window", "-fullscreen"}, nullptr, RunModeFullscreen, 0},
      {{"-fullscreen", "--window-id", "0x10"}, nullptr, RunModeWindowId, 0x10},
      {{"-window-id", "0x10", "-root"}, nullptr, RunModeRoot, 0},
      {{"-window-id", "0x10", "-root"}, "0x20", RunModeRoot, 0x20},
      {{"-root", "-window-id", "0x10"}, "0x20", RunModeWindowId, 0x10},
      {{"-window-id", "0x10", "-window-id", "0x30"}, nullptr, RunModeWindowId, 0x30},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(Joined(c.args, c.screensaverWindow));
    Read read = ReadArgs(c.args, c.screensaverWindow);
    // An ASSERT and not an EXPECT: it ends the test at the first refused row, since the options of
    // a refused read mean nothing.
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.options.mode, c.mode);
    // In the other modes the 0 in the table only fills the field and is not checked.
    if (c.mode == RunModeRoot || c.mode == RunModeWindowId) {
      EXPECT_EQ(read.options.windowId, c.windowId);
    }
    EXPECT_FALSE(read.options.help);
  }
}

// A count has a flag beside it because 0 is a value a user may give: "-walkers 0" expects 1 and 0,
// no option at all 0 and 0. The period has no flag, only its default of 20000.
struct ValueCase {
  std::vector<const char*> args;
  long delayUs;
  int walkersGiven, walkers;
  int stripsGiven, strips;
  int showFps;
  const char* dataDirectory;
  int help;
};

TEST(LinuxOptions, ReadEveryValue) {
  // Rows are filled by position, in the order of the fields above. The last row reads: period
  // 30000, walkers given and 50, strips given and 36, rate shown, directory "d", no help. A new
  // field in the middle of the struct would shift every row.
  const ValueCase cases[] = {
      {{}, 20000, 0, 0, 0, 0, 0, nullptr, 0},
      {{"-delay", "0"}, 0, 0, 0, 0, 0, 0, nullptr, 0},
      {{"--delay", "100000"}, 100000, 0, 0, 0, 0, 0, nullptr, 0},
      {{"-delay", "+30000"}, 30000, 0, 0, 0, 0, 0, nullptr, 0},
      {{"-delay", "99999999999999999999"}, INT_MAX, 0, 0, 0, 0, 0, nullptr, 0},
      // Walker and strip counts as the settings file takes them: any integer, saturated.
      {{"-walkers", "0"}, 20000, 1, 0, 0, 0, 0, nullptr, 0},
      {{"-walkers", "-3"}, 20000, 1, -3, 0, 0, 0, nullptr, 0},
      {{"--walkers", "3000000000"}, 20000, 1, INT_MAX, 0, 0, 0, nullptr, 0},
      {{"-walkers", "-99999999999999999999"}, 20000, 1, INT_MIN, 0, 0, 0, nullptr, 0},
      {{"-strips", "0"}, 20000, 0, 0, 1, 0, 0, nullptr, 0},
      {{"-strips", "-72"}, 20000, 0, 0, 1, -72, 0, nullptr, 0},
      {{"--strips", "99999999999999999999"}, 20000, 0, 0, 1, INT_MAX, 0, nullptr, 0},
      {{"-walkers", "5", "-walkers", "7"}, 20000, 1, 7, 0, 0, 0, nullptr, 0},
      {{"-fps"}, 20000, 0, 0, 0, 0, 1, nullptr, 0},
      {{"--fps"}, 20000, 0, 0, 0, 0, 1, nullptr, 0},
      {{"-data-dir", "/opt/pictures"}, 20000, 0, 0, 0, 0, 0, "/opt/pictures", 0},
      // A value is taken whatever it looks like.
      {{"--data-dir", "-root"}, 20000, 0, 0, 0, 0, 0, "-root", 0},
      {{"-help"}, 20000, 0, 0, 0, 0, 0, nullptr, 1},
      {{"--help"}, 20000, 0, 0, 0, 0, 0, nullptr, 1},
      {{"-walkers", "5", "-help"}, 20000, 1, 5, 0, 0, 0, nullptr, 1},
      {{"-root", "-delay", "30000", "-walkers", "50", "-strips", "36", "-fps", "-data-dir", "d"},
       30000, 1, 50, 1, 36, 1, "d", 0},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(Joined(c.args, nullptr));
    Read read = ReadArgs(c.args, nullptr);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.options.delayUs, c.delayUs);
    EXPECT_EQ(read.options.walkersGiven, c.walkersGiven);
    EXPECT_EQ(read.options.walkers, c.walkers);
    EXPECT_EQ(read.options.stripsGiven, c.stripsGiven);
    EXPECT_EQ(read.options.strips, c.strips);
    EXPECT_EQ(read.options.showFps, c.showFps);
    // Compares the text, and takes two null pointers as equal but null and "" as different, so a
    // directory that was not given must stay null.
    EXPECT_STREQ(read.options.dataDirectory, c.dataDirectory);
    EXPECT_EQ(read.options.help, c.help);
  }
}

TEST(LinuxOptions, TakeTheDisplayNamedAsEveryHackDoes) {
  EXPECT_EQ(ReadArgs({}, nullptr).options.displayName, nullptr);
  // The vector type is spelled out for each entry because a loop over nested braces alone has no
  // type to deduce. In the last entry the second -display replaces ":9".
  for (std::vector<const char*> args : {std::vector<const char*>{"-display", "host:1.0"},
                                        std::vector<const char*>{"--display", "host:1.0"},
                                        std::vector<const char*>{"-display", ":9", "-root", "-display", "host:1.0"}}) {
    SCOPED_TRACE(Joined(args, nullptr));
    Read read = ReadArgs(args, nullptr);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_STREQ(read.options.displayName, "host:1.0");
  }
}

struct RefusedCase {
  std::vector<const char*> args;
  const char* screensaverWindow;
  const char* reason;  // a part of the error, naming what was wrong
};

TEST(LinuxOptions, RefuseWhatIsNotAnOptionOrNotANumber) {
  // The row with -help before -bogus shows that reading goes on after -help, so a later mistake is
  // still refused.
  const RefusedCase cases[] = {
      {{"-bogus"}, nullptr, "unknown option '-bogus'"},
      {{"root"}, nullptr, "unknown option 'root'"},
      {{"-"}, nullptr, "unknown option '-'"},
      {{"--"}, nullptr, "unknown option '--'"},
      {{"---root"}, nullptr, "unknown option '---root'"},
      {{"-Root"}, nullptr, "unknown option '-Root'"},
      {{"--window-id=0x10"}, nullptr, "unknown option '--window-id=0x10'"},
      {{"-help", "-bogus"}, nullptr, "unknown option '-bogus'"},
      // Missing values.
      {{"-window-id"}, nullptr, "'-window-id' needs a value"},
      {{"-delay"}, nullptr, "'-delay' needs a value"},
      {{"-fps", "--walkers"}, nullptr, "'--walkers' needs a value"},
      {{"-strips"}, nullptr, "'-strips' needs a value"},
      {{"-data-dir"}, nullptr, "'-data-dir' needs a value"},
      {{"-root", "--display"}, nullptr, "'--display' needs a value"},
      // Window ids: never 0, nothing but hex after 0x or decimal, 32 bits at most.
      {{"-window-id", "0"}, nullptr, "'0' is not a window id"},
      {{"-window-id", "0x0"}, nullptr, "'0x0' is not a window id"},
      {{"-window-id", "0x"}, nullptr, "'0x' is not a window id"},
      {{"-window-id", ""}, nullptr, "'' is not a window id"},
      {{"-window-id", "0x1g"}, nullptr, "'0x1g' is not a window id"},
      {{"-window-id", "12ab"}, nullptr, "'12ab' is not a window id"},
      {{"-window-id", "-5"}, nullptr, "'-5' is not a window id"},
      {{"-window-id", " 5"}, nullptr, "' 5' is not a window id"},
      {{"-window-id", "0x100000000"}, nullptr, "'0x100000000' is not a window id"},
      {{"-window-id", "4294967296"}, nullptr, "'4294967296' is not a window id"},
      {{"-window-id", "99999999999999999999999"}, nullptr, "is not a window id"},
      // The daemon's window, read only in root mode.
      {{"-root"}, "junk", "XSCREENSAVER_WINDOW 'junk' is not a window id"},
      {{"-root"}, "0x", "XSCREENSAVER_WINDOW '0x' is not a window id"},
      {{"-root"}, "0", "XSCREENSAVER_WINDOW '0' is not a window id"},
      {{"-window", "-root"}, "12ab", "XSCREENSAVER_WINDOW '12ab' is not a window id"},
      // Numbers: whole decimal integers; a frame period is never negative.
      {{"-delay", "-1"}, nullptr, "'-1' is not a frame period"},
      {{"-delay", "20ms"}, nullptr, "'20ms' is not a frame period"},
      {{"-delay", ""}, nullptr, "'' is not a frame period"},
      {{"-delay", "-99999999999999999999"}, nullptr, "is not a frame period"},
      {{"-walkers", "many"}, nullptr, "'many' is not a number of walkers"},
      {{"-walkers", "0x10"}, nullptr, "'0x10' is not a number of walkers"},
      {{"-walkers", "5 "}, nullptr, "'5 ' is not a number of walkers"},
      {{"-walkers", " 5"}, nullptr, "' 5' is not a number of walkers"},
      {{"-walkers", "-"}, nullptr, "'-' is not a number of walkers"},
      {{"-strips", "1.5"}, nullptr, "'1.5' is not a number of strips"},
      {{"-strips", ""}, nullptr, "'' is not a number of strips"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(Joined(c.args, c.screensaverWindow));
    Read read = ReadArgs(c.args, c.screensaverWindow);
    EXPECT_FALSE(read.ok);
    // If a row is accepted by mistake, the error is empty and this fails too, but the loop goes on
    // to the remaining rows.
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
    EXPECT_EQ(read.error.find('\n'), std::string::npos) << "one line: " << read.error;
  }
}

std::string Usage(const ProgramOptions& program) {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  PrintUsage(out, program);
  // The stream sets text and size for good only when it is flushed or closed, so the close must
  // come before they are read. The buffer is then the caller's to free.
  fclose(out);
  std::string usage(text, size);
  free(text);
  return usage;
}

// A program without windows handed to it has no -root or -window-id, in either spelling,
// and its usage names neither; the rest reads as for any program.
TEST(LinuxOptions, KnowOnlyTheProgramsOwnOptions) {
  const RefusedCase cases[] = {
      {{"-root"}, "0x20", "unknown option '-root'"},
      {{"--root"}, nullptr, "unknown option '--root'"},
      {{"-window-id", "0x10"}, nullptr, "unknown option '-window-id'"},
      {{"-fullscreen", "--window-id", "0x10"}, nullptr, "unknown option '--window-id'"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(Joined(c.args, c.screensaverWindow));
    Read read = ReadArgs(c.args, c.screensaverWindow, kOwnWindowsOnly);
    EXPECT_FALSE(read.ok);
    // Here the reason is the whole error, not a part of it, and it repeats the option as it was
    // typed, with one dash or two.
    EXPECT_EQ(read.error, c.reason);
  }
  // "-root" is taken here as the value of -data-dir, though this program does not know it as an
  // option.
  Read read = ReadArgs({"--fullscreen", "-delay", "30000", "-display", "wayland-1", "-data-dir", "-root"}, "0x20",
                       kOwnWindowsOnly);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.options.mode, RunModeFullscreen);
  EXPECT_EQ(read.options.delayUs, 30000);
  EXPECT_STREQ(read.options.displayName, "wayland-1");
  EXPECT_STREQ(read.options.dataDirectory, "-root");

  std::string own = Usage(kOwnWindowsOnly);
  // rfind with position 0 can match only at the start, so this asks that the usage begin with that
  // line.
  EXPECT_EQ(own.rfind("usage: mirvane-wayland [option...]\n", 0), 0u) << own;
  EXPECT_NE(own.find("  -fullscreen       cover every output\n                    and more\n"), std::string::npos);
  EXPECT_NE(own.find("  -display NAME     the Wayland display\n"), std::string::npos);
  EXPECT_EQ(own.find("-root"), std::string::npos) << own;
  EXPECT_EQ(own.find("-window-id"), std::string::npos) << own;
  std::string given = Usage(kGivenWindows);
  // The line break and two blanks tie the match to the start of an option's own line, so a mention
  // inside another option's text would not pass.
  EXPECT_NE(given.find("\n  -root "), std::string::npos) << given;
  EXPECT_NE(given.find("\n  -window-id ID "), std::string::npos) << given;
  // The blank after "-window" matters: without it the -window-id line would satisfy the search in
  // the X11 program's usage.
  for (const char* option : {"-window ", "-delay USECS", "-walkers N", "-strips N", "-fps", "-data-dir DIR", "-help"}) {
    EXPECT_NE(own.find(std::string("\n  ") + option), std::string::npos) << option;
    EXPECT_NE(given.find(std::string("\n  ") + option), std::string::npos) << option;
  }
}

// -idle belongs to the program that has it, and its idle time is whole seconds from 1 to a
// day: nothing a user could mistake for minutes or milliseconds, nothing a compositor's
// 32-bit millisecond timeout cannot hold.
TEST(LinuxOptions, TakeAnIdleTimeOfWholeSeconds) {
  struct IdleCase {
    std::vector<const char*> args;
    int seconds;  // 0: refused
  };
  // 86400 is 24 * 60 * 60, and as 86400000 ms it is well below 2147483647. "0600" must give 600,
  // so a leading zero does not mean octal, which would give 384. "+5" is refused although -delay
  // takes "+30000".
  const IdleCase cases[] = {
      {{"-idle", "1"}, 1},
      {{"--idle", "300"}, 300},
      {{"-idle", "86400"}, 86400},
      {{"-idle", "0600"}, 600},
      {{"-fullscreen", "-idle", "60", "-delay", "30000"}, 60},
      {{"-idle", "0"}, 0},
      {{"-idle", "86401"}, 0},
      {{"-idle", "99999999999999999999"}, 0},
      {{"-idle", "-5"}, 0},
      {{"-idle", "+5"}, 0},
      {{"-idle", "5m"}, 0},
      {{"-idle", "1.5"}, 0},
      {{"-idle", ""}, 0},
      {{"-idle", " 5"}, 0},
  };
  for (const IdleCase& c : cases) {
    SCOPED_TRACE(Joined(c.args, nullptr));
    Read read = ReadArgs(c.args, nullptr, kOwnWindowsOnly);
    if (c.seconds == 0) {
      EXPECT_FALSE(read.ok);
      // Looks for the value in args[1], so a refused row must have -idle first and its value
      // second.
      EXPECT_NE(read.error.find(std::string("-idle '") + c.args[1] + "': the idle time is a whole number of seconds"),
                std::string::npos)
          << read.error;
      continue;
    }
    ASSERT_TRUE(read.ok) << read.error;
    // -idle is a mode as well as a value, so in the row that starts with -fullscreen it wins as
    // the later one.
    EXPECT_EQ(read.options.mode, RunModeIdle);
    EXPECT_EQ(read.options.idleSeconds, c.seconds);
  }
  Read missing = ReadArgs({"-idle"}, nullptr, kOwnWindowsOnly);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, "option '-idle' needs a value");
  // A later mode wins over the idle mode, as modes do.
  EXPECT_EQ(ReadArgs({"-idle", "5", "-window"}, nullptr, kOwnWindowsOnly).options.mode, RunModeWindow);

  // Read with the default description, which has no idle text: the option itself is refused before
  // its value counts.
  Read x11 = ReadArgs({"-idle", "5"}, nullptr);
  EXPECT_FALSE(x11.ok);
  EXPECT_EQ(x11.error, "unknown option '-idle'");
  EXPECT_EQ(Usage(kGivenWindows).find("-idle"), std::string::npos);
  EXPECT_NE(Usage(kOwnWindowsOnly).find("\n  -idle SECONDS     show after SECONDS idle\n"), std::string::npos);
}

}  // namespace
