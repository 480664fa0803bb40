/*
 * Runs the saver's whole life through WinMain against a fake host that logs each system call as
 * text. A test resets the program state, sets the command line and files, scripts failures or
 * queues input from the onSwap hook, calls Run, and then checks the exit code and the log. The log
 * shows both what was called and in what order, so many checks are about sequence: setup, message
 * loop, then shutdown. Resetting must come before scripting, since it also puts the fake back to
 * its starting state. ProgramDirectoryFrom and SaverWindowProc are also called directly.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "fake_host.h"
#include "shell/saver_main.h"
#include "shell/shell_state.h"
#include "test_files.h"

namespace {

class ShellRun : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }
  // A new process's state, started as the screen-saver host starts the saver.
  void Restart() {
    ResetProgramState();
    // Gives "run\Mirvane.scr" in quotes followed by /s. kRunDirectory holds no forward slash, so
    // the switch's own slash is the first one and selects the saver.
    fake.commandLine = std::string("\"") + kRunDirectory + "Mirvane.scr\" /s";
  }
  int Run(int showCommand = SW_SHOWNORMAL) { return WinMain(nullptr, nullptr, nullptr, showCommand); }
  // Asserts that the log holds these calls, each after the one before.
  void ExpectInOrder(const std::vector<std::string>& prefixes) {
    int previous = -1;
    for (const std::string& prefix : prefixes) {
      int at = -1;
      // The search starts behind the last match, so a prefix listed twice needs two separate log
      // entries.
      for (size_t i = previous + 1; i < fake.calls.size(); ++i) {
        if (fake.calls[i].compare(0, prefix.size(), prefix) == 0) {
          at = static_cast<int>(i);
          break;
        }
      }
      EXPECT_GE(at, 0) << "no \"" << prefix << "\" after call " << previous;
      // A missing prefix leaves the position where it was, so the remaining prefixes are still
      // checked and one gap does not make them all fail.
      if (at >= 0) previous = at;
    }
  }
  // How many calls starting with `prefix` the log holds after the first that starts with
  // `after`.
  int CallCountAfter(const std::string& after, const std::string& prefix) {
    int from = CallIndex(after);
    EXPECT_GE(from, 0) << "no \"" << after << "\"";
    int count = 0;
    // The test on from matters when `after` is not in the log: from is then -1, i would start at
    // 0, and the whole log would be counted.
    for (size_t i = from + 1; from >= 0 && i < fake.calls.size(); ++i) {
      count += fake.calls[i].compare(0, prefix.size(), prefix) == 0;
    }
    return count;
  }
  ScratchDirectory scratch;
};

const char kOptionsBox[] = "MessageBoxA(null, \"Edit Mirvane.ini to change options.\", \"Mirvane\", 0x1000)";
// These are prefixes, so "wglDeleteContext" and "ReleaseDC" match whether the call got a handle or
// null. That lets the same list serve runs that failed early and runs that got as far as drawing.
const std::vector<std::string> kShutdown = {"ShowCursor(1)", "wglMakeCurrent(null, null)",
                                            "wglDeleteContext", "ReleaseDC", "ChangeDisplaySettingsA(null, 0)"};

// The character after the first slash anywhere in the command line decides, in either case: c
// opens the options box, s runs the saver, anything else does nothing. With no slash at all the
// options box is shown.
TEST_F(ShellRun, TheFirstSlashDecidesTheMode) {
  enum Outcome { Options, Saver, Quiet };
  struct Case {
    const char* commandLine;
    Outcome outcome;
  } cases[] = {
      {"Mirvane.scr", Options},
      {"\"C:\\Savers\\Mirvane.scr\"", Options},
      {"Mirvane.scr /c", Options},
      {"Mirvane.scr /C", Options},
      {"Mirvane.scr /c:1234", Options},
      {"Mirvane.scr /s", Saver},
      {"Mirvane.scr /S", Saver},
      {"Mirvane.scr /p 1234", Quiet},
      {"Mirvane.scr /a", Quiet},
      {"Mirvane.scr /", Quiet},
      {"C:/savers/Mirvane.scr /c", Saver},    // "/s" of the path itself
      {"C:/cfg/Mirvane.scr /s", Options},
      {"C:/x/Mirvane.scr /s", Quiet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    ResetProgramState();
    fake.commandLine = c.commandLine;
    fake.displayResult = DISP_CHANGE_BADMODE;  // a saver run stops right after the switch
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(fake.calls.front(), "CreateMutexA(null, 1, \"Mirvane\")");
    EXPECT_EQ(CallCount(kOptionsBox), c.outcome == Options ? 1 : 0);
    // A saver run logs two display calls here: the refused switch and the restore that follows it.
    EXPECT_EQ(CallCount("ChangeDisplaySettingsA("), c.outcome == Saver ? 2 : 0);
    if (c.outcome != Saver) {
      // The mutex call is the whole log of a quiet run; the options box adds one more entry.
      EXPECT_EQ(fake.calls.size(), c.outcome == Options ? 2u : 1u);
    }
  }
}

TEST(ProgramDirectory, IsThePathUpToItsLastBackslash) {
  struct Case {
    const char* commandLine;
    const char* directory;
  } cases[] = {
      {"C:\\SAVERS\\X.SCR /s", "C:\\SAVERS\\"},
      {"\"C:\\MY SAVERS\\X.SCR\" /s", "C:\\MY SAVERS\\"},
      {"C:\\X.SCR /s", "C:\\"},
      {"X.SCR /s", ""},
      {"\"X.SCR\" /s", ""},
      {"\"Z:\\a\\b c\\d\\Mirvane.scr\" /S", "Z:\\a\\b c\\d\\"},
  };
  for (const Case& c : cases) {
    // The result is heap memory that the caller frees. The opening quote is dropped, and a path
    // without a backslash gives an empty string, not null.
    char* directory = ProgramDirectoryFrom(c.commandLine);
    EXPECT_STREQ(directory, c.directory) << c.commandLine;
    free(directory);
  }
  std::string deep = "C:";
  // Each round adds 7 characters, so the path grows to 2 + 300 * 7 = 2102, far beyond MAX_PATH.
  for (int i = 0; i < 300; ++i) deep += "\\folder";
  char* directory = ProgramDirectoryFrom((deep + "\\X.SCR /s").c_str());
  EXPECT_EQ(std::string(directory), deep + "\\");
  free(directory);
}

TEST_F(ShellRun, AnotherInstanceEndsTheProcessAtOnceWhateverTheSwitch) {
  for (const char* line : {"Mirvane.scr /s", "Mirvane.scr /c", "Mirvane.scr"}) {
    ResetProgramState();
    fake.commandLine = line;
    // CreateMutex still succeeds when the name exists and reports it only through the last error,
    // so the fake sets that error instead of failing the call.
    fake.mutexLastError = ERROR_ALREADY_EXISTS;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(fake.calls, std::vector<std::string>{"CreateMutexA(null, 1, \"Mirvane\")"}) << line;
  }
}

TEST_F(ShellRun, ARefusedDisplayModeIsReportedAndRestored) {
  WriteRunFiles("1280\n1024\n");
  fake.displayResult = DISP_CHANGE_BADMODE;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{
                            "CreateMutexA(null, 1, \"Mirvane\")",
                            "ChangeDisplaySettingsA(1280x1024, fields 0x180000, size 148, 4)",
                            "MessageBoxA(null, \"Error switching resolution\", \"Mirvane\", 0x1000)",
                            "ChangeDisplaySettingsA(null, 0)",
                        }));
  // WinMain has released the directory string and cleared the pointer by the time it returns, even
  // on this early exit.
  EXPECT_EQ(shell.programDirectory, nullptr);
}

TEST_F(ShellRun, ASizeBelowOneIsRefusedWithoutAsking) {
  // One side below 1 is enough. The space before -5 is needed because a dash as first character
  // would ask for the desktop size instead.
  for (const char* size : {"0\n0\n", "0\n600\n", "800\n0\n", " -5\n600\n"}) {
    SCOPED_TRACE(size);
    Restart();
    WriteRunFiles(size);
    EXPECT_EQ(Run(), 0);
    // No switch to the bad size is logged, yet the restoring call with null is still made.
    EXPECT_EQ(fake.calls, (std::vector<std::string>{
                              "CreateMutexA(null, 1, \"Mirvane\")",
                              "MessageBoxA(null, \"Error switching resolution\", \"Mirvane\", 0x1000)",
                              "ChangeDisplaySettingsA(null, 0)",
                          }));
  }
}

TEST_F(ShellRun, EachWindowAndContextFailureShowsItsOwnMessageThenShutsDown) {
  struct Case {
    const char* name;
    std::function<void()> script;
    const char* message;
    std::vector<std::string> before;  // what the failed step does before its message
  } cases[] = {
      {"RegisterClass", [] { fake.registerClassFails = true; },
       "MessageBoxA(null, \"Fail on RegisterClass()\", \"Error\", 0x0)", {}},
      {"CreateWindow", [] { fake.createWindowFails = true; },
       "MessageBoxA(null, \"Fail on CreateWindow()\", \"Error\", 0x0)", {}},
      {"ChoosePixelFormat", [] { fake.chosenFormat = 0; },
       "MessageBoxA(null, \"Fail on ChoosePixelFormat()\", \"Error\", 0x1000)", {}},
      {"SetPixelFormat", [] { fake.setPixelFormatFails = true; },
       "MessageBoxA(null, \"Fail on SetPixelFormat()\", \"Error\", 0x1000)", {}},
      {"DescribePixelFormat", [] { fake.describeFails = true; },
       "MessageBoxA(null, \"Fail on DescribePixelFormat()\", \"Error\", 0x1000)", {}},
      {"wglCreateContext", [] { fake.createContextFails = true; },
       "MessageBoxA(null, \"Fail on wglCreateContext()\", \"Error\", 0x1000)", {"ReleaseDC(handle, handle)"}},
      {"wglMakeCurrent", [] { fake.makeCurrentFails = true; },
       "MessageBoxA(null, \"Fail on wglCreateContext()\", \"Error\", 0x1000)",
       {"ReleaseDC(handle, handle)", "wglMakeCurrent(null, null)", "wglDeleteContext(handle)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    // Runs after Restart, which would otherwise wipe the scripted failure.
    c.script();
    // A run that gets as far as creating the window returns 1 even when it fails; the exits before
    // that point return 0.
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(CallCount("MessageBoxA"), 1);
    // Builds the expected sequence as the step's own cleanup, its message, then the common
    // shutdown. For wglMakeCurrent the context is therefore released once before the message, and
    // shutdown's calls must appear again after it.
    std::vector<std::string> order = c.before;
    order.push_back(c.message);
    order.insert(order.end(), kShutdown.begin(), kShutdown.end());
    ExpectInOrder(order);
    // The window never became the saver's: shutdown releases nothing it did not get.
    EXPECT_EQ(CallCount("ShowWindow"), 0);
    EXPECT_EQ(CallCount("GetCursorPos"), 0);
    // Shutdown makes its delete call with null, as no context is left at that point. The
    // wglMakeCurrent case also logs a delete with a real handle, which this prefix does not count.
    EXPECT_EQ(CallCount("wglDeleteContext(null)"), 1);
    EXPECT_EQ(fake.calls.back(), "ChangeDisplaySettingsA(null, 0)");
  }
}

const char kLowColourQuestion[] =
    "MessageBoxA(null, \"Your display does not seem to be set to handle 16-bit or higher display.  "
    "This game will probably look like crap without it.  Do you still wish to run it?\", \"Hey you\", 0x1004)";

// The question comes below 16 colour bits only, before any GL context is made; a "No" then
// ends the run there, a "Yes" runs the saver.
TEST_F(ShellRun, ALowColourDisplayAsksFirst) {
  // The boundary lies between 15 and 16 bits. The 16 and 32 rows carry IDNO on purpose: the run
  // goes ahead, which shows that the answer plays no part when nothing is asked.
  struct Case {
    int colourBits;
    int answer;
    bool asked;
    bool runs;
  } cases[] = {
      {1, IDNO, true, false},   {4, IDNO, true, false},    {15, IDNO, true, false}, {8, IDYES, true, true},
      {15, IDYES, true, true},  {16, IDNO, false, true},   {32, IDNO, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colourBits << " bits, answer " << (c.answer == IDYES ? "yes" : "no"));
    Restart();
    // The three picture sizes of 4 match the 4 x 4 pictures that WriteRunFiles makes by default.
    WriteRunFiles("800\n600\n4\n4\n4\n2\n3\n");
    fake.formatColourBits = c.colourBits;
    fake.yesNoAnswer = c.answer;
    fake.onSwap = [](int swap) {
      if (swap == 2) QueueMessage(WM_KEYDOWN, 'A');
    };
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(CallCount(kLowColourQuestion), c.asked ? 1 : 0);
    EXPECT_EQ(CallCount("MessageBoxA"), c.asked ? 1 : 0);
    EXPECT_EQ(CallCount("wglCreateContext"), c.runs ? 1 : 0);
    // The key queued during the second swap is handled before a third frame is drawn, so a run
    // that goes ahead swaps exactly twice.
    EXPECT_EQ(fake.swaps, c.runs ? 2 : 0);
    if (c.asked && c.runs) ExpectInOrder({kLowColourQuestion, "wglCreateContext"});
    ExpectInOrder(kShutdown);
  }
}

TEST_F(ShellRun, TheWindowIsShownWithTheShowStateWinMainWasGiven) {
  for (int showCommand : {SW_SHOWNORMAL, 0, 3, 10}) {
    SCOPED_TRACE(showCommand);
    Restart();
    WriteRunFiles("800\n600\n4\n4\n4\n2\n3\n");
    // Queues a key during the first frame, so each run ends as soon as the window has been shown
    // and drawn once.
    fake.onSwap = [](int) { QueueMessage(WM_KEYDOWN, 'A'); };
    EXPECT_EQ(Run(showCommand), 1);
    EXPECT_EQ(CallCount("ShowWindow"), 1);
    // The closing bracket is part of the prefix; without it a show state of 1 would also match a
    // logged 10.
    EXPECT_EQ(CallCount("ShowWindow(handle, " + std::to_string(showCommand) + ")"), 1);
  }
}

// The key press posts the quit message; what was queued before it still reaches the window
// (the character TranslateMessage made of the key among it), then the quit ends the loop at
// once: no frame, no cursor check after the key, and shutdown with the textures gone before
// the context.
TEST_F(ShellRun, AKeyPressEndsTheLoopAfterWhatIsQueuedWithNoTickBetween) {
  WriteRunFiles("800\n600\n4\n4\n4\n3\n5\n");
  fake.realGl = true;
  // The click is queued ahead of the key and the system key behind it, so the log can show that
  // messages after the quit request are still delivered.
  fake.onSwap = [](int swap) {
    if (swap == 3) {
      QueueMessage(WM_LBUTTONDOWN);
      QueueMessage(WM_KEYDOWN, 'A', 0x001E0001);
      QueueMessage(WM_SYSKEYDOWN, 0x12, 0x20380001);
    }
  };
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(fake.swaps, 3);
  EXPECT_FALSE(fake.runaway);
  EXPECT_EQ(CallCount("PostQuitMessage"), 1);
  // The second entry is the character made from the key: 0x41 is 'A', and it keeps the key's own
  // 0x1e0001. Each entry is checked by itself, so their order relative to each other is left open.
  for (const char* queued : {"DefWindowProcA(0x1001, 0x104, 0x12, 0x20380001)",
                             "DefWindowProcA(0x1001, 0x102, 0x41, 0x1e0001)"}) {
    SCOPED_TRACE(queued);
    ExpectInOrder({"PeekMessageA -> 0x100", "PostQuitMessage(0)", queued, "PeekMessageA -> 0x12"});
  }
  EXPECT_EQ(CallCountAfter("PeekMessageA -> 0x100", "SwapBuffers"), 0);
  EXPECT_EQ(CallCountAfter("PeekMessageA -> 0x100", "GetCursorPos"), 0);
  // Once the quit message has been taken, the queue must not be read again.
  EXPECT_EQ(CallCountAfter("PeekMessageA -> 0x12", "PeekMessageA"), 0);
  ExpectInOrder({"PeekMessageA -> 0x12", "ShowCursor(1)", "wglMakeCurrent(null, null) live textures 0",
                 "wglDeleteContext(handle)", "ReleaseDC(handle, handle)", "ChangeDisplaySettingsA(null, 0)"});
}

// Alt+F4 reaches the window procedure as a system key; its default handling makes it the
// system command SC_CLOSE, whose default handling sends WM_CLOSE. That ends the run without
// destroying the window, so shutdown releases the device context of a live window.
TEST_F(ShellRun, AltF4EndsTheRunAndLeavesTheWindowStandingForShutdown) {
  WriteRunFiles("800\n600\n4\n4\n4\n3\n5\n");
  fake.realGl = true;
  fake.onSwap = [](int swap) {
    if (swap == 2) QueueAltF4();
  };
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(fake.swaps, 2);
  ExpectInOrder({"PeekMessageA -> 0x104", "DefWindowProcA(0x1001, 0x104, 0x73, 0x203e0001)",
                 "DefWindowProcA(0x1001, 0x112, 0xf060, 0x0)", "PostQuitMessage(0)", "PeekMessageA -> 0x12",
                 "ShowCursor(1)", "wglMakeCurrent(null, null) live textures 0", "wglDeleteContext(handle)",
                 "ReleaseDC(handle, handle)", "ChangeDisplaySettingsA(null, 0)"});
  EXPECT_EQ(CallCountAfter("PeekMessageA -> 0x104", "SwapBuffers"), 0);
  // Default handling of WM_CLOSE would destroy the window, so the procedure must keep that message
  // to itself.
  EXPECT_EQ(CallCount("DestroyWindow"), 0);
  EXPECT_FALSE(fake.windowDestroyed);
}

// A window destroyed by other means still ends the run.
TEST_F(ShellRun, AWindowDestroyedUnderTheSaverEndsTheRun) {
  WriteRunFiles("800\n600\n4\n4\n4\n3\n5\n");
  fake.onSwap = [](int swap) {
    if (swap == 2) QueueMessage(WM_DESTROY);
  };
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(fake.swaps, 2);
  // Unlike a close request, WM_DESTROY goes through the default handling first, and the quit is
  // posted after it.
  ExpectInOrder({"DispatchMessageA(0x2)", "DefWindowProcA(0x1001, 0x2, 0x0, 0x0)", "PostQuitMessage(0)",
                 "PeekMessageA -> 0x12"});
  ExpectInOrder(kShutdown);
}

// Every message but a key press and a close request goes to the default handling with the
// four arguments it came with; the procedure returns 1 whatever it did.
TEST(WindowProcedure, EndsTheRunOrHandsTheMessageOnUnchanged) {
  struct Case {
    uintptr_t window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<std::string> calls;
  } cases[] = {
      {0x1001, WM_KEYDOWN, 'A', 0x001E0001, {"PostQuitMessage(0)"}},
      {0x1001, WM_CLOSE, 0, 0, {"PostQuitMessage(0)"}},
      {0x1001, WM_DESTROY, 0, 0, {"DefWindowProcA(0x1001, 0x2, 0x0, 0x0)", "PostQuitMessage(0)"}},
      {0x1001, WM_LBUTTONDOWN, 0x1, 0x00C80064, {"DefWindowProcA(0x1001, 0x201, 0x1, 0xc80064)"}},
      {0x1001, WM_SYSKEYDOWN, 0x12, 0x20380001, {"DefWindowProcA(0x1001, 0x104, 0x12, 0x20380001)"}},
      {0xBEEF, WM_CHAR, 'a', 0x1E0001, {"DefWindowProcA(0xbeef, 0x102, 0x61, 0x1e0001)"}},
      {0x2002, 0x8123, 0xFFFFFFFFu, 0x7FFFFFFF, {"DefWindowProcA(0x2002, 0x8123, 0xffffffff, 0x7fffffff)"}},
  };
  for (const Case& c : cases) {
    // The last expected call names the case, since the table has no name column.
    SCOPED_TRACE(c.calls.back());
    ResetProgramState();
    EXPECT_EQ(SaverWindowProc(reinterpret_cast<HWND>(c.window), c.message, c.wParam, c.lParam), 1);
    // Comparing the full log also proves that a key press and a close request are not handed on.
    // The differing window values show that the handle passed in is the one forwarded.
    EXPECT_EQ(fake.calls, c.calls);
  }
  // This test has no fixture, so it clears the fake's log itself before other tests run.
  ResetProgramState();
}

TEST_F(ShellRun, ASaverRunSetsUpInOrderAndEndsWhenTheMouseMoves) {
  WriteRunFiles("640\n480\n4\n4\n4\n3\n5\n");
  fake.onSwap = [](int swap) {
    // Alt alone and a mouse button are queued early to show that neither ends the run; three more
    // frames follow them.
    if (swap == 1) {
      QueueMessage(WM_SYSKEYDOWN, 0x12);  // Alt alone
      QueueMessage(WM_LBUTTONDOWN);
    }
    // The pointer moves 6 pixels during the fourth swap, and the count of 4 shows that the move is
    // noticed before another frame is drawn.
    if (swap == 4) fake.cursor.x += 6;
  };
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(fake.swaps, 4);
  ExpectInOrder({"CreateMutexA(null, 1, \"Mirvane\")",
                 "ChangeDisplaySettingsA(640x480, fields 0x180000, size 148, 4)",
                 "LoadIconA(32517)", "LoadCursorA(32512)",
                 "RegisterClassA(style 0x20, proc, extra 0 0, icon handle, cursor handle, brush null, menu null, \"Mirvane\")",
                 "CreateWindowExA(0x0, \"Mirvane\", \"Mirvane\", 0x80000000, 0, 0, 640, 480, null, null, null)",
                 "GetDC(handle)",
                 "ChoosePixelFormat(size 40, version 1, flags 0x25, type 0, colour 16, depth 100)",
                 "SetPixelFormat(1)", "DescribePixelFormat(1, 40)", "wglCreateContext(handle)",
                 "wglMakeCurrent(handle, handle)", "GetDC(handle)", "ShowWindow(handle, 1)",
                 "SetWindowPos(handle, topmost, 0, 0, 640, 480, 0)", "GetCursorPos", "ShowCursor(0)",
                 "SwapBuffers", "DefWindowProcA(0x1001, 0x104", "DefWindowProcA(0x1001, 0x201"});
  ExpectInOrder(kShutdown);
  // A mouse move leaves the loop directly, without going through the message queue.
  EXPECT_EQ(CallCount("PostQuitMessage"), 0);
  // ShowCursor works on a counter, so the hide at the start must be balanced by exactly one show
  // at shutdown.
  EXPECT_EQ(fake.cursorShowCount, 0);
  EXPECT_EQ(shell.programDirectory, nullptr);
}

TEST_F(ShellRun, ASceneThatCannotStartEndsTheRunQuietly) {
  struct Case {
    const char* name;
    std::function<void()> script;
  } cases[] = {
      {"no pictures", [] {}},
      {"cursor unreadable", [] {
         WriteRunFiles("800\n600\n4\n4\n4\n3\n5\n");
         // Settings and pictures are in place here, so the failed cursor read alone is what stops
         // the scene.
         fake.cursorReadable = false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    c.script();
    // The exit code is the same 1 as after a normal run; only the missing frames tell the two
    // apart.
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(CallCount("MessageBoxA"), 0);
    EXPECT_EQ(fake.swaps, 0);
    ExpectInOrder(kShutdown);
  }
}

}  // namespace
