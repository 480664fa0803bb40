// A scripted stand-in for the Win32 operations the program uses. A test sets the script
// (command line, results of calls that can fail, clock, cursor, queued messages), runs the
// program's own code, and reads back the log of every call, in order.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "shell/host.h"

struct FakeHost {
  // The script.
  std::string commandLine = "Mirvane.scr /s";
  DWORD mutexLastError = 0;            // ERROR_ALREADY_EXISTS plays another running instance
  LONG displayResult = DISP_CHANGE_SUCCESSFUL;
  int screenWidth = 1024;              // what GetSystemMetrics reports
  int screenHeight = 768;
  int yesNoAnswer = IDYES;             // answer to a MB_YESNO box; every other box gets IDOK
  bool registerClassFails = false;
  bool createWindowFails = false;
  int chosenFormat = 1;                // 0 makes ChoosePixelFormat fail
  bool setPixelFormatFails = false;
  bool describeFails = false;
  int formatColourBits = 24;
  bool createContextFails = false;
  bool makeCurrentFails = false;
  bool cursorReadable = true;
  POINT cursor = {512, 384};
  DWORD ticks = 1000;                  // what GetTickCount returns
  DWORD ticksPerRead = 0;              // added after every GetTickCount
  bool realGl = false;                 // wglCreateContext makes a real off-screen Mesa context
  int maxSwaps = 100000;               // a run that has not ended by then is stopped as a runaway
  std::deque<MSG> queue;
  std::function<void(int swap)> onSwap;  // after each SwapBuffers, with its count from 1

  // What happened.
  std::vector<std::string> calls;
  WNDPROC windowProcedure = nullptr;
  int windowWidth = 0;
  int windowHeight = 0;
  int swaps = 0;
  bool windowDestroyed = false;        // the default handling of WM_CLOSE destroyed it
  int cursorShowCount = 0;             // ShowCursor's display counter
  bool runaway = false;
  std::vector<unsigned char> frame;    // RGBA of the last presented frame, bottom row first
};

extern FakeHost fake;

// A fresh script and log; ends any GL context a previous run left.
void ResetFake();

// Queues a message for the program's window.
void QueueMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Queues Alt+F4 as Windows delivers it: a system key message for F4, with Alt held.
void QueueAltF4();

// Position in the log of the first call that starts with `prefix`, or -1.
int CallIndex(const std::string& prefix);

// How many calls in the log start with `prefix`.
int CallCount(const std::string& prefix);
