#include "web_host.h"

#include <emscripten/emscripten.h>

#include "scene/scene_host.h"

WebHost web;

// Beyond 2^53 a double no longer counts whole milliseconds; no page lives that long (285,000
// years), but a clock read out of range would trap in WebAssembly rather than convert.
static const double kClockTopMs = 9007199254740992.0;

uint64_t PageClockMs() {
  double ms = emscripten_get_now();
  if (!(ms > 0)) return 0;
  if (ms > kClockTopMs) ms = kClockTopMs;
  return static_cast<uint64_t>(ms);
}

// The page's clock, less the gaps the frame loop took out of it, wrapping every 2^32 ms
// (49.7 days) as Windows' tick count does; the scene's differences of two counts stay right
// across the wrap.
DWORD GetTickCount() { return static_cast<DWORD>(PageClockMs() - web.skippedMs); }

BOOL GetCursorPos(POINT* point) {
  *point = web.pointer;
  return TRUE;
}

// The page's style hides the pointer in full screen; a visitor keeps it on the page.
int ShowCursor(BOOL show) { return show ? 0 : -1; }

// A page has no beep; the page says on the console when Mirvane.ini is missing.
BOOL Beep(DWORD, DWORD) { return TRUE; }

// Only the settings file's display size asks, and it means nothing here: the canvas sets it.
int GetSystemMetrics(int) { return 0; }

char* DataFilePath(const char* fileName) { return JoinFolderFile(WEB_DATA_FOLDER, fileName); }

// The browser shows the canvas once the frame callback returns.
void PresentFrame() {}
