// probe.exe: the end-to-end tests' eyes and hands inside the Wine prefix. Windows in Wine's
// virtual desktop are not X windows, so message boxes, the saver's window, the display mode
// and the cursor are only seen from a Windows program running in the same desktop.
//
// Usage: probe COMMAND [ARGS] [COMMAND [ARGS]]...   (commands run in order, in one process)
//   mode                    the current display mode
//   window [WAIT_MS]        the window of class "Mirvane", waiting up to WAIT_MS for it to be
//                           shown as a started saver shows it: visible and topmost
//   box WAIT_MS [ok]        the first message box to show within WAIT_MS; "ok" then dismisses it
//   cursor                  the cursor position and whether it is shown
//   setcursor X Y           puts the cursor at X, Y (screen pixels)
//   sleep MS                waits MS milliseconds
//   button WAIT_MS TITLE TEXT [click]
//                           the enabled button or check box TEXT (without its '&') in the
//                           window titled TITLE, waiting up to WAIT_MS for it; "click" then
//                           clicks it
//   run WAIT_MS LINE        starts the command line LINE as Windows starts a screen saver
//                           (CreateProcess given the line alone) and waits up to WAIT_MS
//                           for it to end
// Every fact is printed as one "key=value" line. The exit code is 0, or 2 for bad usage.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

namespace {

void Put(const char* key, const std::string& value) {
  printf("%s=%s\n", key, value.c_str());
  fflush(stdout);
}

std::string Format(const char* format, long a, long b) {
  char text[64];
  snprintf(text, sizeof text, format, a, b);
  return text;
}

std::string Hex(DWORD value) {
  char text[16];
  snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
  return text;
}

std::string ClassOf(HWND window) {
  char name[256] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

// Message texts can hold line breaks; one fact stays on one line.
std::string TextOf(HWND window) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  std::string flat = text;
  for (char& c : flat) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return flat;
}

void Mode() {
  DEVMODEA mode;
  memset(&mode, 0, sizeof mode);
  mode.dmSize = sizeof mode;
  if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
    Put("mode", Format("%ldx%ld", static_cast<long>(mode.dmPelsWidth), static_cast<long>(mode.dmPelsHeight)));
  } else {
    Put("mode", "unknown");
  }
  Put("screen", Format("%ldx%ld", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

// Polls every 20 ms until found() gives a window or the time is up.
template <typename Find>
HWND WaitFor(DWORD waitMs, Find found) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND window = found();
    if (window != nullptr || GetTickCount() - start >= waitMs) return window;
    Sleep(20);
  }
}

// The saver shows its window before it raises it above every other, so a look in between
// sees a window that is not yet the one a user sees.
HWND StartedSaverWindow() {
  HWND window = FindWindowA("Mirvane", nullptr);
  if (window == nullptr || !IsWindowVisible(window)) return nullptr;
  DWORD exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
  return (exStyle & WS_EX_TOPMOST) ? window : nullptr;
}

void Window(DWORD waitMs) {
  HWND window = WaitFor(waitMs, StartedSaverWindow);
  if (window == nullptr) window = FindWindowA("Mirvane", nullptr);
  if (window == nullptr) {
    Put("window", "none");
    return;
  }
  RECT rect;
  GetWindowRect(window, &rect);
  DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  DWORD exStyle = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
  // A saver that ends while it is read leaves nothing true to report.
  if (!IsWindow(window)) {
    Put("window", "none");
    return;
  }
  Put("window", "present");
  Put("window.title", TextOf(window));
  Put("window.origin", Format("%ld,%ld", rect.left, rect.top));
  Put("window.size", Format("%ldx%ld", rect.right - rect.left, rect.bottom - rect.top));
  Put("window.style", Hex(style));
  Put("window.exstyle", Hex(exStyle));
  Put("window.popup", (style & WS_POPUP) ? "1" : "0");
  Put("window.frame", (style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME | WS_DLGFRAME)) ? "1" : "0");
  Put("window.topmost", (exStyle & WS_EX_TOPMOST) ? "1" : "0");
  Put("window.visible", IsWindowVisible(window) ? "1" : "0");
  Put("window.foreground", GetForegroundWindow() == window ? "1" : "0");
}

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  if (ClassOf(window) == "#32770" && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

HWND VisibleBox() {
  HWND box = nullptr;
  EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
  return box;
}

struct BoxParts {
  std::string text;
  HWND button = nullptr;
};

BOOL CALLBACK ReadBoxPart(HWND child, LPARAM parts) {
  BoxParts* box = reinterpret_cast<BoxParts*>(parts);
  std::string kind = ClassOf(child);
  // The icon of a box is a static too, but without text.
  if (_stricmp(kind.c_str(), "Static") == 0 && box->text.empty()) box->text = TextOf(child);
  if (_stricmp(kind.c_str(), "Button") == 0 && box->button == nullptr) box->button = child;
  return TRUE;
}

void Box(DWORD waitMs, bool dismiss) {
  HWND box = WaitFor(waitMs, VisibleBox);
  if (box == nullptr) {
    Put("box", "none");
    return;
  }
  BoxParts parts;
  EnumChildWindows(box, ReadBoxPart, reinterpret_cast<LPARAM>(&parts));
  Put("box", "present");
  Put("box.caption", TextOf(box));
  Put("box.text", parts.text);
  Put("box.button", parts.button != nullptr ? TextOf(parts.button) : "none");
  if (dismiss) {
    // The box's only button, as if clicked; a box without one still takes IDOK.
    int id = parts.button != nullptr ? GetDlgCtrlID(parts.button) : IDOK;
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(parts.button));
    HWND gone = WaitFor(5000, [box]() { return IsWindow(box) ? nullptr : box; });
    Put("box.dismissed", gone != nullptr ? "1" : "0");
  }
}

void Cursor() {
  POINT p;
  if (GetCursorPos(&p)) {
    Put("cursor", Format("%ld,%ld", p.x, p.y));
  } else {
    Put("cursor", "unknown");
  }
  CURSORINFO info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  if (GetCursorInfo(&info)) {
    Put("cursor.shown", (info.flags & CURSOR_SHOWING) ? "1" : "0");
  } else {
    Put("cursor.shown", "unknown");
  }
}

void SetCursor(long x, long y) {
  Put("setcursor", SetCursorPos(x, y) ? "1" : "0");
  Cursor();
}

void Run(DWORD waitMs, const char* commandLine) {
  std::string line = commandLine;  // CreateProcessA may write to it
  STARTUPINFOA startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    Put("run", "failed " + std::to_string(GetLastError()));
    return;
  }
  Put("run", "started");
  DWORD exitCode = 0;
  if (WaitForSingleObject(process.hProcess, waitMs) == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &exitCode)) {
    Put("run.exit", std::to_string(exitCode));
  } else {
    Put("run.exit", "running");
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

struct ButtonSearch {
  std::string title;
  std::string text;
  HWND found = nullptr;
};

BOOL CALLBACK FindButton(HWND child, LPARAM search) {
  ButtonSearch* wanted = reinterpret_cast<ButtonSearch*>(search);
  if (_stricmp(ClassOf(child).c_str(), "Button") != 0 || !IsWindowVisible(child) || !IsWindowEnabled(child)) {
    return TRUE;
  }
  std::string text = TextOf(child);
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  if (text != wanted->text) return TRUE;
  wanted->found = child;
  return FALSE;
}

// Every top-level window of the title is searched; NSIS ends its window titles with a blank.
BOOL CALLBACK SearchWindowForButton(HWND window, LPARAM search) {
  ButtonSearch* wanted = reinterpret_cast<ButtonSearch*>(search);
  std::string title = TextOf(window);
  while (!title.empty() && title.back() == ' ') title.pop_back();
  if (title == wanted->title) EnumChildWindows(window, FindButton, search);
  return wanted->found == nullptr;
}

void Button(DWORD waitMs, const char* title, const char* text, bool click) {
  HWND button = WaitFor(waitMs, [title, text]() -> HWND {
    ButtonSearch search;
    search.title = title;
    search.text = text;
    EnumWindows(SearchWindowForButton, reinterpret_cast<LPARAM>(&search));
    return search.found;
  });
  if (button == nullptr) {
    Put("button", "none");
    return;
  }
  Put("button", "present");
  Put("button.checked", SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0");
  if (click) {
    SendMessageA(button, BM_CLICK, 0, 0);
    Put("button.clicked", "1");
  }
}

int Usage() {
  fprintf(stderr,
          "usage: probe [mode] [window [WAIT_MS]] [box WAIT_MS [ok]] [cursor]\n"
          "             [setcursor X Y] [sleep MS] [button WAIT_MS TITLE TEXT [click]]\n"
          "             [run WAIT_MS LINE] ...\n");
  return 2;
}

bool IsNumber(const char* text) {
  if (*text == '-') ++text;
  if (*text == '\0') return false;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  for (int i = 1; i < argc; ++i) {
    std::string command = argv[i];
    auto number = [&](long& value) {
      if (i + 1 >= argc || !IsNumber(argv[i + 1])) return false;
      value = atol(argv[++i]);
      return true;
    };
    long a = 0;
    long b = 0;
    if (command == "mode") {
      Mode();
    } else if (command == "window") {
      if (!number(a)) a = 0;
      Window(static_cast<DWORD>(a));
    } else if (command == "box") {
      if (!number(a)) return Usage();
      bool dismiss = i + 1 < argc && strcmp(argv[i + 1], "ok") == 0;
      if (dismiss) ++i;
      Box(static_cast<DWORD>(a), dismiss);
    } else if (command == "cursor") {
      Cursor();
    } else if (command == "setcursor") {
      if (!number(a) || !number(b)) return Usage();
      SetCursor(a, b);
    } else if (command == "sleep") {
      if (!number(a)) return Usage();
      Sleep(static_cast<DWORD>(a));
    } else if (command == "button") {
      if (!number(a) || i + 2 >= argc) return Usage();
      const char* title = argv[++i];
      const char* text = argv[++i];
      bool click = i + 1 < argc && strcmp(argv[i + 1], "click") == 0;
      if (click) ++i;
      Button(static_cast<DWORD>(a), title, text, click);
    } else if (command == "run") {
      if (!number(a) || i + 1 >= argc) return Usage();
      Run(static_cast<DWORD>(a), argv[++i]);
    } else {
      return Usage();
    }
  }
  return 0;
}
