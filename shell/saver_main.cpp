#include "saver_main.h"

#include <stdlib.h>
#include <string.h>

#include "saver_window.h"
#include "scene/frame_tick.h"
#include "scene/scene_start.h"
#include "settings.h"
#include "shell_state.h"

static const char kOptionsText[] = "Edit Mirvane.ini to change options.";
static const char kCaption[] = "Mirvane";

LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Alt+F4 asks to close the window (the default handling of the system key turns it into
  // WM_CLOSE). The run ends as on a key press, and the window is left standing, so shutdown
  // gives back the scene, the GL context and the device context of a live window; the
  // window goes with the process.
  if (message == WM_KEYDOWN || message == WM_CLOSE) {
    PostQuitMessage(0);
    return 1;
  }
  DefWindowProcA(window, message, wParam, lParam);
  // A window destroyed some other way ends the run too, rather than leaving the saver
  // running unseen with the display switched.
  if (message == WM_DESTROY) PostQuitMessage(0);
  return 1;
}

char* ProgramDirectoryFrom(const char* commandLine) {
  const char* start = commandLine[0] == '"' ? commandLine + 1 : commandLine;
  const char* lastBackslash = strrchr(commandLine, '\\');
  size_t length = lastBackslash != nullptr ? lastBackslash + 1 - start : 0;
  char* directory = static_cast<char*>(malloc(length + 1));
  if (directory == nullptr) return nullptr;
  memcpy(directory, start, length);
  directory[length] = '\0';
  return directory;
}

// Takes one waiting message per turn and ticks whenever the queue is empty, until a key
// press has posted the quit message or the tick asks to stop.
static void RunLoop() {
  MSG message;
  for (;;) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else if (!FrameTick()) {
      return;
    }
  }
}

// Gives everything back in the reverse order of acquisition; each step is harmless on what
// was never acquired.
static void Shutdown() {
  ShowCursor(TRUE);
  ReleaseScene();
  ReleaseGlContext();
  ReleaseDC(shell.saverWindow, shell.saverDc);
  ChangeDisplaySettingsA(nullptr, 0);
  free(shell.programDirectory);
  shell.programDirectory = nullptr;
}

static int RunSaver(HINSTANCE instance, int showCommand, const char* commandLine) {
  shell.programDirectory = ProgramDirectoryFrom(commandLine);
  if (shell.programDirectory == nullptr) return 0;
  ReadSettings();

  DEVMODEA request;
  memset(&request, 0, sizeof request);
  request.dmSize = 148;
  request.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  request.dmPelsWidth = static_cast<DWORD>(settings.screenWidth);
  request.dmPelsHeight = static_cast<DWORD>(settings.screenHeight);
  // A full-screen change is temporary: Windows puts the stored mode back when the process
  // ends, however it ends, so a crash or a kill cannot leave the desktop at this size. A
  // width or height below 1 is refused here: a display may read 0 as "keep the current
  // size" and take it, leaving the saver running in a window of no size.
  bool usable = settings.screenWidth >= 1 && settings.screenHeight >= 1;
  if (!usable || ChangeDisplaySettingsA(&request, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
    MessageBoxA(nullptr, "Error switching resolution", kCaption, MB_SYSTEMMODAL);
    ChangeDisplaySettingsA(nullptr, 0);
    free(shell.programDirectory);
    shell.programDirectory = nullptr;
    return 0;
  }

  shell.saverWindow =
      CreateSaverWindow(settings.screenWidth, settings.screenHeight, SaverWindowProc, instance);
  if (shell.saverWindow != nullptr) {
    shell.saverDc = GetDC(shell.saverWindow);
    ShowWindow(shell.saverWindow, showCommand);
    SetWindowPos(shell.saverWindow, HWND_TOPMOST, 0, 0, settings.screenWidth,
                 settings.screenHeight, 0);
    if (StartScene()) RunLoop();
  }
  Shutdown();
  return 1;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  shell.singleInstanceMutex = CreateMutexA(nullptr, TRUE, "Mirvane");
  if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;

  // The first '/' anywhere, the program's own path included, picks the mode; a command line
  // without one asks for the options message.
  const char* commandLine = GetCommandLineA();
  const char* slash = strchr(commandLine, '/');
  char mode = slash != nullptr ? slash[1] : 'c';
  if (mode == 's' || mode == 'S') return RunSaver(instance, showCommand, commandLine);
  if (mode == 'c' || mode == 'C') MessageBoxA(shell.saverWindow, kOptionsText, kCaption, MB_SYSTEMMODAL);
  return 0;
}
