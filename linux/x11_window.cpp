#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "renderer_threads.h"
#include "shell/gl_state.h"
#include "window_system.h"
#include "x11_host.h"

static const int kOwnWidth = 1280;
static const int kOwnHeight = 720;
// GLX's own BadDrawable, counted from its error base (glxproto.h, which needs the server's
// protocol headers).
static const int kGlxBadDrawable = 2;

// Says once on standard error what went wrong, for each kind of error and the request it
// answered: a harmless error repeated every frame is not a flood.
static void NameErrorOnce(Display* display, const XErrorEvent* event) {
  int kind = event->error_code << 16 | event->request_code << 8 | event->minor_code;
  for (int i = 0; i < x11.namedErrorCount; ++i) {
    if (x11.namedErrors[i] == kind) return;
  }
  if (x11.namedErrorCount == static_cast<int>(sizeof x11.namedErrors / sizeof x11.namedErrors[0])) return;
  x11.namedErrors[x11.namedErrorCount++] = kind;
  char what[128], request[128], number[16];
  XGetErrorText(display, event->error_code, what, sizeof what);
  // Core requests have names in Xlib's database; an extension's are told by number.
  snprintf(number, sizeof number, "%d", event->request_code);
  XGetErrorDatabaseText(display, "XRequest", number, "", request, sizeof request);
  if (request[0] == '\0') snprintf(request, sizeof request, "request %d.%d", event->request_code, event->minor_code);
  fprintf(stderr, "%s: X error %s from %s on 0x%lx; going on\n", kProgramName, what, request, event->resourceid);
}

// X errors arrive after the call that caused them. Only BadWindow or BadDrawable on what we
// draw into means the window is gone, and every error after that follows from it; any other
// is named, and the program goes on.
static int OnXError(Display* display, XErrorEvent* event) {
  XID id = event->resourceid;
  int ours = id != 0 && (id == x11.window || id == x11.pixmap || id == x11.glxPixmap);
  int code = event->error_code;
  if (ours && (code == BadWindow || code == BadDrawable || code == x11.glxErrorBase + kGlxBadDrawable)) {
    x11.windowGone = 1;
  } else if (!x11.windowGone && !x11.tryingOffscreen) {
    NameErrorOnce(display, event);
  }
  return 0;
}

// The connection itself is lost (the X server ended): nothing can be released any more.
static int OnXIoError(Display*) {
  fprintf(stderr, "%s: lost the connection to the X server\n", kProgramName);
  _exit(1);
}

int OpenDisplay(const char* name, char* error, size_t errorSize) {
  if (name == nullptr) name = getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    snprintf(error, errorSize, "no X display: DISPLAY is not set");
    return 0;
  }
  x11.display = XOpenDisplay(name);
  if (x11.display == nullptr) {
    snprintf(error, errorSize, "cannot open the X display '%s'", name);
    return 0;
  }
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXIoError);
  int eventBase;
  if (!glXQueryExtension(x11.display, &x11.glxErrorBase, &eventBase)) {
    snprintf(error, errorSize, "the X display '%s' has no GLX extension, so no OpenGL", name);
    return 0;
  }
  return 1;
}

static Cursor MakeBlankCursor(Window window) {
  static const char noBits[8] = {0};
  Pixmap empty = XCreateBitmapFromData(x11.display, window, noBits, 8, 8);
  XColor black;
  memset(&black, 0, sizeof black);
  Cursor cursor = XCreatePixmapCursor(x11.display, empty, empty, &black, &black, 0, 0);
  XFreePixmap(x11.display, empty);
  return cursor;
}

// Asks a window manager, if there is one, for no frame and the whole screen.
static void AskForFullscreen(Window window) {
  Atom state = XInternAtom(x11.display, "_NET_WM_STATE", False);
  Atom fullscreen = XInternAtom(x11.display, "_NET_WM_STATE_FULLSCREEN", False);
  XChangeProperty(x11.display, window, state, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&fullscreen), 1);
}

struct ScreenArea {
  int x, y, width, height;
};

// The monitor a full-screen window covers: the one holding the pointer, where the user is,
// else the first. The whole screen when there is one monitor or no Xinerama to ask.
static ScreenArea FullscreenArea(Display* d, int screen) {
  ScreenArea area = {0, 0, DisplayWidth(d, screen), DisplayHeight(d, screen)};
  int count = 0;
  XineramaScreenInfo* monitors = XineramaIsActive(d) ? XineramaQueryScreens(d, &count) : nullptr;
  if (monitors == nullptr) return area;
  Window root, child;
  int pointerX = 0, pointerY = 0, x, y;
  unsigned int buttons;
  XQueryPointer(d, RootWindow(d, screen), &root, &child, &pointerX, &pointerY, &x, &y, &buttons);
  int chosen = 0;
  for (int i = count - 1; i >= 0; --i) {
    const XineramaScreenInfo& m = monitors[i];
    if (pointerX >= m.x_org && pointerX < m.x_org + m.width && pointerY >= m.y_org && pointerY < m.y_org + m.height)
      chosen = i;
  }
  if (count > 0) area = {monitors[chosen].x_org, monitors[chosen].y_org, monitors[chosen].width, monitors[chosen].height};
  XFree(monitors);
  return area;
}

// A window of our own: about 1280x720, titled "Mirvane", resizable; or, with `fullscreen`,
// one over the monitor holding the pointer (the whole screen when there is one), with or
// without a window manager.
static int MakeOwnWindow(int fullscreen, char* error, size_t errorSize) {
  Display* d = x11.display;
  int screen = DefaultScreen(d);
  // Double-buffered, as every GL hack's own window is, when the display has such a visual.
  int attributes[] = {GLX_DOUBLEBUFFER, GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1,
                      GLX_DEPTH_SIZE, 1, None};
  XVisualInfo* visual = glXChooseVisual(d, screen, attributes);
  if (visual == nullptr) visual = glXChooseVisual(d, screen, attributes + 1);
  if (visual == nullptr) {
    snprintf(error, errorSize, "the X display has no visual OpenGL can draw with");
    return 0;
  }
  Window root = RootWindow(d, screen);
  XSetWindowAttributes set;
  memset(&set, 0, sizeof set);
  set.colormap = XCreateColormap(d, root, visual->visual, AllocNone);
  set.background_pixel = BlackPixel(d, screen);
  set.border_pixel = 0;
  set.event_mask = StructureNotifyMask | KeyPressMask;
  ScreenArea area = fullscreen ? FullscreenArea(d, screen) : ScreenArea{0, 0, kOwnWidth, kOwnHeight};
  int width = area.width;
  int height = area.height;
  Window window = XCreateWindow(d, root, area.x, area.y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                visual->depth, InputOutput, visual->visual,
                                CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &set);
  XFree(visual);
  XStoreName(d, window, "Mirvane");
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  XChangeProperty(d, window, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("Mirvane"), 7);
  Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, window, &deleteWindow, 1);
  x11.protocolsAtom = XInternAtom(d, "WM_PROTOCOLS", False);
  if (fullscreen) {
    // Placed by us, so a window manager leaves it on that monitor as it makes it full screen.
    XSizeHints hints;
    memset(&hints, 0, sizeof hints);
    hints.flags = USPosition | USSize;
    hints.x = area.x;
    hints.y = area.y;
    hints.width = width;
    hints.height = height;
    XSetWMNormalHints(d, window, &hints);
    AskForFullscreen(window);
    x11.blankCursor = MakeBlankCursor(window);
    x11.hideCursor = 1;
  }
  XMapRaised(d, window);
  x11.window = window;
  x11.ownWindow = 1;
  x11.fullscreen = fullscreen;
  x11.width = width;
  x11.height = height;
  if (fullscreen) {
    // Without a window manager nothing gives a new window the keyboard.
    XEvent event;
    do {
      XWindowEvent(d, window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
  }
  return 1;
}

// Draws into a window someone else made (0: the root window), at its size.
static int UseGivenWindow(unsigned long id, char* error, size_t errorSize) {
  Display* d = x11.display;
  Window window = id != 0 ? static_cast<Window>(id) : DefaultRootWindow(d);
  x11.window = window;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, window, &attributes)) {
    snprintf(error, errorSize, "there is no window 0x%lx on this display", id);
    x11.windowGone = 0;  // it never was there, which is an error of the command line
    return 0;
  }
  // Only the window's fate and size: keys and the mouse are the daemon's.
  XSelectInput(d, window, StructureNotifyMask);
  x11.width = attributes.width;
  x11.height = attributes.height;
  return 1;
}

static void ReleaseOffscreen() {
  if (x11.glxPixmap) glXDestroyGLXPixmap(x11.display, x11.glxPixmap);
  if (x11.pixmap) XFreePixmap(x11.display, x11.pixmap);
  x11.glxPixmap = 0;
  x11.pixmap = 0;
}

// An off-screen picture of that size, made current in place of the one before. 0 when the
// driver cannot draw into it; its errors then say nothing new.
static int MakeOffscreen(int width, int height) {
  Display* d = x11.display;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, x11.window, &attributes)) return 0;
  x11.tryingOffscreen = 1;
  Pixmap pixmap = XCreatePixmap(d, x11.window, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                static_cast<unsigned>(attributes.depth));
  GLXPixmap glxPixmap = glXCreateGLXPixmap(d, x11.visual, pixmap);
  int current = glXMakeCurrent(d, glxPixmap, x11.context);
  if (!current) {
    glXDestroyGLXPixmap(d, glxPixmap);
    XFreePixmap(d, pixmap);
  }
  XSync(d, False);
  x11.tryingOffscreen = 0;
  if (!current) return 0;
  ReleaseOffscreen();
  x11.pixmap = pixmap;
  x11.glxPixmap = glxPixmap;
  x11.framePending = 0;
  // A double-buffered visual still draws straight into the picture that is copied out.
  glDrawBuffer(GL_FRONT);
  return 1;
}

// Draws on the window itself from now on: each frame swapped in on a double-buffered
// visual, drawn in place on a single-buffered one. Never on a window known to be gone.
static int DrawOnWindow() {
  if (x11.windowGone || !glXMakeCurrent(x11.display, x11.window, x11.context)) return 0;
  ReleaseOffscreen();
  x11.onWindow = 1;
  x11.framePending = 0;
  glDrawBuffer(x11.doubleBuffered ? GL_BACK : GL_FRONT);
  return 1;
}

// A GL context for the window's own visual, current on the window when it is ours, else on
// an off-screen picture of the window's size (on the window when the driver cannot draw off
// screen), with the scene's fixed GL state.
static int MakeGlContext(char* error, size_t errorSize) {
  Display* d = x11.display;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(d, x11.window, &attributes)) {
    snprintf(error, errorSize, "the window 0x%lx went away", x11.window);
    return 0;
  }
  XVisualInfo wanted;
  memset(&wanted, 0, sizeof wanted);
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int found = 0;
  x11.visual = XGetVisualInfo(d, VisualIDMask, &wanted, &found);
  int usesGl = 0;
  if (x11.visual == nullptr || glXGetConfig(d, x11.visual, GLX_USE_GL, &usesGl) != 0 || !usesGl) {
    snprintf(error, errorSize, "the visual 0x%lx of window 0x%lx cannot be drawn with OpenGL",
             static_cast<unsigned long>(wanted.visualid), x11.window);
    return 0;
  }
  glXGetConfig(d, x11.visual, GLX_DOUBLEBUFFER, &x11.doubleBuffered);
  x11.context = glXCreateContext(d, x11.visual, nullptr, True);
  if (x11.context == nullptr) {
    snprintf(error, errorSize, "no OpenGL context for the visual 0x%lx", static_cast<unsigned long>(wanted.visualid));
    return 0;
  }
  int current = x11.ownWindow ? DrawOnWindow() : MakeOffscreen(attributes.width, attributes.height) || DrawOnWindow();
  if (!current) {
    snprintf(error, errorSize, "OpenGL can draw neither on the window 0x%lx nor off screen for it", x11.window);
    return 0;
  }
  // No exposure events for the copies: the whole frame is copied every time anyway.
  XGCValues gcValues;
  memset(&gcValues, 0, sizeof gcValues);
  gcValues.graphics_exposures = False;
  if (!x11.onWindow) x11.copyGc = XCreateGC(d, x11.window, GCGraphicsExposures, &gcValues);
  x11.width = attributes.width;
  x11.height = attributes.height;
  SetFixedGlState(x11.width, x11.height);
  return 1;
}

// llvmpipe reads its thread count when GLX first looks at the display: for a window of our
// own that is while its visual is chosen, before the window exists, so the count is for the
// size it is asked to have.
int OpenWindows(const Options& options, char* error, size_t errorSize) {
  int fullscreen = options.mode == RunModeFullscreen;
  if (fullscreen || options.mode == RunModeWindow) {
    ScreenArea area = fullscreen ? FullscreenArea(x11.display, DefaultScreen(x11.display))
                                 : ScreenArea{0, 0, kOwnWidth, kOwnHeight};
    ChooseRendererThreads(options.delayUs, static_cast<long>(area.width) * area.height);
    if (!MakeOwnWindow(fullscreen, error, errorSize)) return 0;
  } else {
    if (!UseGivenWindow(options.windowId, error, errorSize)) return 0;
    ChooseRendererThreads(options.delayUs, static_cast<long>(x11.width) * x11.height);
  }
  if (MakeGlContext(error, errorSize)) return 1;
  if (x11.windowGone) error[0] = '\0';
  return 0;
}

// A window drawn on directly has its buffers resized by GLX; an off-screen picture is made
// anew, and where that cannot be done the window is drawn on instead.
static void FollowSize(int width, int height) {
  if (width == x11.width && height == x11.height) return;
  if (width < 1 || height < 1 || x11.context == nullptr) return;
  if (!x11.onWindow && !MakeOffscreen(width, height) && !DrawOnWindow()) return;
  x11.width = width;
  x11.height = height;
  glViewport(0, 0, width, height);
}

void CheckWindowSize() {
  if (x11.ownWindow) return;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(x11.display, x11.window, &attributes)) return;
  FollowSize(attributes.width, attributes.height);
}

// In full screen any key ends the run, as on Windows; in a window only q, Q and Esc.
static int IsEndingKey(XKeyEvent* event) {
  if (x11.fullscreen) return 1;
  KeySym key = XLookupKeysym(event, 0);
  return key == XK_q || key == XK_Q || key == XK_Escape;
}

WindowState HandleEvents() {
  Display* d = x11.display;
  WindowState state = WindowsReady;
  while (XPending(d)) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.xany.window != x11.window) continue;
    switch (event.type) {
      case ConfigureNotify:
        FollowSize(event.xconfigure.width, event.xconfigure.height);
        break;
      case DestroyNotify:
        x11.windowGone = 1;
        break;
      case KeyPress:
        if (x11.ownWindow && IsEndingKey(&event.xkey)) state = WindowsQuit;
        break;
      case ClientMessage:
        if (x11.ownWindow && event.xclient.message_type == x11.protocolsAtom) state = WindowsQuit;
        break;
    }
  }
  return x11.windowGone ? WindowsGone : state;
}

void CloseDisplay() {
  Display* d = x11.display;
  if (d == nullptr) return;
  if (x11.context != nullptr) {
    glXMakeCurrent(d, None, nullptr);
    glXDestroyContext(d, x11.context);
  }
  ReleaseOffscreen();
  if (x11.copyGc) XFreeGC(d, x11.copyGc);
  if (x11.blankCursor) XFreeCursor(d, x11.blankCursor);
  if (x11.visual) XFree(x11.visual);
  if (x11.ownWindow) XDestroyWindow(d, x11.window);
  XCloseDisplay(d);
  x11 = X11Host();
}

int DisplayFd() { return ConnectionNumber(x11.display); }
