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
    fake.commandLine = std::string("\"") + kRunDirectory + "Mirvane.scr\" /s";
  }
  int Run() { return WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL); }
  // Asserts that the log holds these calls, each after the one before.
  void ExpectInOrder(const std::vector<std::string>& prefixes) {
    int previous = -1;
    for (const std::string& prefix : prefixes) {
      int at = -1;
      for (size_t i = previous + 1; i < fake.calls.size(); ++i) {
        if (fake.calls[i].compare(0, prefix.size(), prefix) == 0) {
          at = static_cast<int>(i);
          break;
        }
      }
      EXPECT_GE(at, 0) << "no \"" << prefix << "\" after call " << previous;
      if (at >= 0) previous = at;
    }
  }
  ScratchDirectory scratch;
};

const char kOptionsBox[] = "MessageBoxA(null, \"Edit Mirvane.ini to change options.\", \"Mirvane\", 0x1000)";
const std::vector<std::string> kShutdown = {"ShowCursor(1)", "wglMakeCurrent(null, null)",
                                            "wglDeleteContext", "ReleaseDC", "ChangeDisplaySettingsA(null, 0)"};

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
    EXPECT_EQ(CallCount("ChangeDisplaySettingsA("), c.outcome == Saver ? 2 : 0);
    if (c.outcome != Saver) {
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
    char* directory = ProgramDirectoryFrom(c.commandLine);
    EXPECT_STREQ(directory, c.directory) << c.commandLine;
    free(directory);
  }
  std::string deep = "C:";
  for (int i = 0; i < 300; ++i) deep += "\\folder";
  char* directory = ProgramDirectoryFrom((deep + "\\X.SCR /s").c_str());
  EXPECT_EQ(std::string(directory), deep + "\\");
  free(directory);
}

TEST_F(ShellRun, AnotherInstanceEndsTheProcessAtOnceWhateverTheSwitch) {
  for (const char* line : {"Mirvane.scr /s", "Mirvane.scr /c", "Mirvane.scr"}) {
    ResetProgramState();
    fake.commandLine = line;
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
  EXPECT_EQ(shell.programDirectory, nullptr);
}

TEST_F(ShellRun, ASizeBelowOneIsRefusedWithoutAsking) {
  for (const char* size : {"0\n0\n", "0\n600\n", "800\n0\n", " -5\n600\n"}) {
    SCOPED_TRACE(size);
    Restart();
    WriteRunFiles(size);
    EXPECT_EQ(Run(), 0);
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
    c.script();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(CallCount("MessageBoxA"), 1);
    std::vector<std::string> order = c.before;
    order.push_back(c.message);
    order.insert(order.end(), kShutdown.begin(), kShutdown.end());
    ExpectInOrder(order);
    // The window never became the saver's: shutdown releases nothing it did not get.
    EXPECT_EQ(CallCount("ShowWindow"), 0);
    EXPECT_EQ(CallCount("GetCursorPos"), 0);
    EXPECT_EQ(CallCount("wglDeleteContext(null)"), 1);
    EXPECT_EQ(fake.calls.back(), "ChangeDisplaySettingsA(null, 0)");
  }
}

TEST_F(ShellRun, ALowColourDisplayAsksFirst) {
  const char kQuestion[] =
      "MessageBoxA(null, \"Your display does not seem to be set to handle 16-bit or higher display.  "
      "This game will probably look like crap without it.  Do you still wish to run it?\", \"Hey you\", 0x1004)";
  WriteRunFiles("800\n600\n4\n4\n4\n2\n3\n");

  fake.formatColourBits = 4;
  fake.yesNoAnswer = IDNO;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(CallCount(kQuestion), 1);
  EXPECT_EQ(CallCount("MessageBoxA"), 1);
  EXPECT_EQ(CallCount("wglCreateContext"), 0);
  ExpectInOrder(kShutdown);

  Restart();
  fake.formatColourBits = 8;
  fake.yesNoAnswer = IDYES;
  fake.onSwap = [](int swap) {
    if (swap == 2) QueueMessage(WM_KEYDOWN, 'A');
  };
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(CallCount(kQuestion), 1);
  EXPECT_EQ(fake.swaps, 2);
}

TEST_F(ShellRun, AKeyPressEndsTheLoopAfterWhatIsQueuedWithNoTickBetween) {
  WriteRunFiles("800\n600\n4\n4\n4\n3\n5\n");
  fake.realGl = true;
  fake.onSwap = [](int swap) {
    if (swap == 3) {
      QueueMessage(WM_LBUTTONDOWN);
      QueueMessage(WM_KEYDOWN, 'A');
      QueueMessage(WM_SYSKEYDOWN, 0x12);
    }
  };
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(fake.swaps, 3);
  EXPECT_FALSE(fake.runaway);
  int key = CallIndex("PeekMessageA -> 0x100");
  ASSERT_GE(key, 0);
  std::vector<std::string> afterKey(fake.calls.begin() + key, fake.calls.end());
  EXPECT_EQ(afterKey, (std::vector<std::string>{
                          "PeekMessageA -> 0x100", "TranslateMessage(0x100)", "DispatchMessageA(0x100)",
                          "PostQuitMessage(0)", "PeekMessageA -> 0x104", "TranslateMessage(0x104)",
                          "DispatchMessageA(0x104)", "DefWindowProcA(handle, 0x104)",
                          "PeekMessageA -> 0x102", "TranslateMessage(0x102)", "DispatchMessageA(0x102)",
                          "DefWindowProcA(handle, 0x102)", "PeekMessageA -> 0x12",
                          "ShowCursor(1)", "wglMakeCurrent(null, null) live textures 0",
                          "wglDeleteContext(handle)", "ReleaseDC(handle, handle)",
                          "ChangeDisplaySettingsA(null, 0)"}));
}

TEST_F(ShellRun, AWindowClosedByTheSystemEndsTheRun) {
  WriteRunFiles("800\n600\n4\n4\n4\n3\n5\n");
  fake.onSwap = [](int swap) {
    if (swap == 2) QueueMessage(WM_DESTROY);
  };
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(fake.swaps, 2);
  ExpectInOrder({"DispatchMessageA(0x2)", "DefWindowProcA(handle, 0x2)", "PostQuitMessage(0)",
                 "PeekMessageA -> 0x12"});
  ExpectInOrder(kShutdown);
}

TEST_F(ShellRun, ASaverRunSetsUpInOrderAndEndsWhenTheMouseMoves) {
  WriteRunFiles("640\n480\n4\n4\n4\n3\n5\n");
  fake.onSwap = [](int swap) {
    if (swap == 1) {
      QueueMessage(WM_SYSKEYDOWN, 0x12);  // Alt alone
      QueueMessage(WM_LBUTTONDOWN);
    }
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
                 "SwapBuffers", "DefWindowProcA(handle, 0x104)", "DefWindowProcA(handle, 0x201)"});
  ExpectInOrder(kShutdown);
  EXPECT_EQ(CallCount("PostQuitMessage"), 0);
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
         fake.cursorReadable = false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    c.script();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(CallCount("MessageBoxA"), 0);
    EXPECT_EQ(fake.swaps, 0);
    ExpectInOrder(kShutdown);
  }
}

}  // namespace
