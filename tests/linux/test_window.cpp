// A window for the Linux program's tests to hand over, as a screen-saver daemon or a settings
// pane would. Prints its id (hex) on standard output, then follows commands on standard input:
//   resize W H    resizes the window
//   destroy       destroys the window (the program keeps running until its input ends)
//   focus         gives the window the input focus, once it is viewable; says "focused"
//   grab          grabs the keyboard for the window, as a menu or another saver would; says
//                 "grabbed", or "refused N" with XGrabKeyboard's status
//   ungrab-after-map MS   says "watching", then lets the keyboard go MS milliseconds after
//                 another window is mapped on the screen, and says "ungrabbed"
// and ends when its input ends. With --gl the window gets a double-buffered GLX visual, as
// xscreensaver's windows do, with --gl-single a single-buffered one; without either, the
// screen's default visual.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static void Pause(long ms) {
  timespec pause = {ms / 1000, ms % 1000 * 1000000};
  nanosleep(&pause, nullptr);
}

// Focus can go only to a viewable window, which under a window manager comes a moment after
// the map request.
static void Focus(Display* display, Window window) {
  for (int tries = 0; tries < 500; ++tries) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) break;
    Pause(10);
  }
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  printf("focused\n");
}

// Waits for a window other than ours to be mapped on the screen.
static void WaitForOtherMap(Display* display, Window window) {
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  printf("watching\n");
  fflush(stdout);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != MapNotify || event.xmap.window == window);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: test_window WIDTH HEIGHT [--gl|--gl-single]\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    fprintf(stderr, "test_window: no display\n");
    return 1;
  }
  int screen = DefaultScreen(display);
  Window root = RootWindow(display, screen);
  Visual* visual = DefaultVisual(display, screen);
  int depth = DefaultDepth(display, screen);
  int single = argc > 3 && !strcmp(argv[3], "--gl-single");
  if (argc > 3 && (!strcmp(argv[3], "--gl") || single)) {
    int attributes[] = {GLX_DOUBLEBUFFER, GLX_RGBA, GLX_DEPTH_SIZE, 16, None};
    XVisualInfo* info = glXChooseVisual(display, screen, attributes + single);
    if (info == nullptr) return 1;
    visual = info->visual;
    depth = info->depth;
  }
  XSetWindowAttributes set;
  memset(&set, 0, sizeof set);
  set.colormap = XCreateColormap(display, root, visual, AllocNone);
  set.background_pixel = 0;
  set.border_pixel = 0;
  Window window = XCreateWindow(display, root, 0, 0, static_cast<unsigned>(atoi(argv[1])),
                                static_cast<unsigned>(atoi(argv[2])), 0, depth, InputOutput, visual,
                                CWColormap | CWBackPixel | CWBorderPixel, &set);
  XMapRaised(display, window);
  XSync(display, False);
  printf("0x%lx\n", window);
  fflush(stdout);
  char line[128];
  while (fgets(line, sizeof line, stdin)) {
    int width, height, ms;
    if (sscanf(line, "resize %d %d", &width, &height) == 2) {
      XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    } else if (!strncmp(line, "destroy", 7)) {
      XDestroyWindow(display, window);
    } else if (!strncmp(line, "focus", 5)) {
      Focus(display, window);
    } else if (!strncmp(line, "grab", 4)) {
      int status = XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
      if (status == GrabSuccess) {
        printf("grabbed\n");
      } else {
        printf("refused %d\n", status);
      }
    } else if (sscanf(line, "ungrab-after-map %d", &ms) == 1) {
      WaitForOtherMap(display, window);
      Pause(ms);
      XUngrabKeyboard(display, CurrentTime);
      printf("ungrabbed\n");
    }
    fflush(stdout);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return 0;
}
