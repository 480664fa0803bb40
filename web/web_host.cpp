#include "web_host.h"

#include <emscripten/emscripten.h>

#include "scene/scene_host.h"

WebHost web;

// The page's clock, less the gaps the frame loop took out of it.
DWORD GetTickCount() { return static_cast<DWORD>(emscripten_get_now() - web.skippedMs); }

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
