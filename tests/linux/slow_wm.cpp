// A window manager of the tests' own, as far as maps go: it takes the screen's substructure
// redirect, says "managing", then answers each client's map request its own way:
//   slow_wm hold       never maps the window; says "held ID"
//   slow_wm resize W H resizes the window to W by H first, then maps it; says "mapped ID"
// Other configure requests are granted as asked. It ends when the X server does.
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int refused = 0;

static int OnError(Display*, XErrorEvent* event) {
  if (event->error_code == BadAccess) refused = 1;
  return 0;
}

int main(int argc, char** argv) {
  int hold = argc == 2 && !strcmp(argv[1], "hold");
  if (!hold && !(argc == 4 && !strcmp(argv[1], "resize"))) {
    fprintf(stderr, "usage: slow_wm hold | slow_wm resize W H\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    fprintf(stderr, "slow_wm: no display\n");
    return 1;
  }
  XSetErrorHandler(OnError);
  XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(display, False);
  if (refused) {
    fprintf(stderr, "slow_wm: another window manager runs\n");
    return 1;
  }
  printf("managing\n");
  fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapRequest) {
      Window window = event.xmaprequest.window;
      if (hold) {
        printf("held 0x%lx\n", window);
      } else {
        XResizeWindow(display, window, static_cast<unsigned>(atoi(argv[2])), static_cast<unsigned>(atoi(argv[3])));
        XMapWindow(display, window);
        printf("mapped 0x%lx\n", window);
      }
    } else if (event.type == ConfigureRequest) {
      XConfigureRequestEvent& asked = event.xconfigurerequest;
      XWindowChanges changes = {asked.x, asked.y, asked.width, asked.height, asked.border_width, asked.above,
                                asked.detail};
      XConfigureWindow(display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
    }
    XSync(display, False);
    fflush(stdout);
  }
}
