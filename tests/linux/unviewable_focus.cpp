// Preloaded into mirvane by its tests, it makes XSetInputFocus answer with a real, harmless
// BadMatch: the window is unmapped (so unviewable) around the call, which is made three
// times so the error comes thrice, and is mapped again after.
#include <X11/Xlib.h>
#include <dlfcn.h>

extern "C" int XSetInputFocus(Display* display, Window focus, int revertTo, Time time) {
  using SetInputFocus = int (*)(Display*, Window, int, Time);
  static SetInputFocus real = reinterpret_cast<SetInputFocus>(dlsym(RTLD_NEXT, "XSetInputFocus"));
  XUnmapWindow(display, focus);
  int result = 0;
  for (int i = 0; i < 3; ++i) result = real(display, focus, revertTo, time);
  XMapWindow(display, focus);
  return result;
}
