// Reads back what the Linux program drew, for its tests; one snapshot of the window per call
// (XGetImage), so every number printed comes from the same frame:
//   read_window WINDOW mean X Y W H [X Y W H...]  each region's mean colour, "R G B" a line
//   read_window WINDOW box RRGGBB [RRGGBB...]      the bounding box "W H X Y" of the pixels
//                                                  more than 48 off each colour given on
//                                                  some channel ("0 0 0 0" when none are)
//   read_window WINDOW size                        "W H"
//   read_window cursor                             "blank" when the cursor shown has no
//                                                  visible pixel, else "shown"
// WINDOW is an id (hex 0x... or decimal) or "root". Exit 1 when the window cannot be read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const int kBoxTolerance = 48;

struct Rgb {
  int r, g, b;
};

// A channel of a TrueColor pixel scaled to 0..255, whatever its mask.
static int Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return static_cast<int>(((pixel >> shift) & mask) * 255 / mask);
}

static Rgb PixelAt(XImage* image, int x, int y) {
  unsigned long pixel = XGetPixel(image, x, y);
  return {Channel(pixel, image->red_mask), Channel(pixel, image->green_mask), Channel(pixel, image->blue_mask)};
}

static int CursorShown(Display* display) {
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (cursor == nullptr) return -1;
  int shown = 0;
  for (int i = 0; i < cursor->width * cursor->height; ++i) {
    if ((cursor->pixels[i] >> 24) & 0xff) shown = 1;
  }
  XFree(cursor);
  return shown;
}

static void PrintMeans(XImage* image, int count, char** regions) {
  for (int i = 0; i + 3 < count; i += 4) {
    int x = atoi(regions[i]), y = atoi(regions[i + 1]), w = atoi(regions[i + 2]), h = atoi(regions[i + 3]);
    long sum[3] = {0, 0, 0};
    for (int row = y; row < y + h; ++row) {
      for (int column = x; column < x + w; ++column) {
        Rgb c = PixelAt(image, column, row);
        sum[0] += c.r;
        sum[1] += c.g;
        sum[2] += c.b;
      }
    }
    long n = static_cast<long>(w) * h;
    printf("%ld %ld %ld\n", (sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n);
  }
}

static int Near(Rgb c, unsigned long rgb) {
  return abs(c.r - static_cast<int>((rgb >> 16) & 0xff)) <= kBoxTolerance &&
         abs(c.g - static_cast<int>((rgb >> 8) & 0xff)) <= kBoxTolerance &&
         abs(c.b - static_cast<int>(rgb & 0xff)) <= kBoxTolerance;
}

static void PrintBox(XImage* image, int width, int height, int count, char** colours) {
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgb c = PixelAt(image, x, y);
      int near = 0;
      for (int i = 0; i < count && !near; ++i) near = Near(c, strtoul(colours[i], nullptr, 16));
      if (near) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
  }
  if (right < 0) {
    printf("0 0 0 0\n");
  } else {
    printf("%d %d %d %d\n", right - left + 1, bottom - top + 1, left, top);
  }
}

// Regions must lie inside the window.
static int RegionsFit(int count, char** regions, int width, int height) {
  if (count == 0 || count % 4 != 0) return 0;
  for (int i = 0; i < count; i += 4) {
    int x = atoi(regions[i]), y = atoi(regions[i + 1]), w = atoi(regions[i + 2]), h = atoi(regions[i + 3]);
    if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > width || y + h > height) return 0;
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2 || (strcmp(argv[1], "cursor") != 0 && argc < 3)) {
    fprintf(stderr, "usage: read_window WINDOW mean X Y W H... | WINDOW box RRGGBB... | WINDOW size | cursor\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    fprintf(stderr, "read_window: no display\n");
    return 1;
  }
  if (!strcmp(argv[1], "cursor")) {
    int shown = CursorShown(display);
    if (shown >= 0) printf("%s\n", shown ? "shown" : "blank");
    XCloseDisplay(display);
    return shown >= 0 ? 0 : 1;
  }
  Window window = !strcmp(argv[1], "root") ? DefaultRootWindow(display) : strtoul(argv[1], nullptr, 0);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) {
    fprintf(stderr, "read_window: no window %s\n", argv[1]);
    return 1;
  }
  int width = attributes.width, height = attributes.height;
  const char* what = argv[2];
  if (!strcmp(what, "size")) {
    printf("%d %d\n", width, height);
    XCloseDisplay(display);
    return 0;
  }
  if (!strcmp(what, "mean") && !RegionsFit(argc - 3, argv + 3, width, height)) {
    fprintf(stderr, "read_window: regions must be X Y W H inside the %dx%d window\n", width, height);
    return 2;
  }
  if (strcmp(what, "mean") != 0 && (strcmp(what, "box") != 0 || argc < 4)) {
    fprintf(stderr, "read_window: unknown request '%s'\n", what);
    return 2;
  }
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) {
    fprintf(stderr, "read_window: cannot read window %s\n", argv[1]);
    return 1;
  }
  if (!strcmp(what, "mean")) {
    PrintMeans(image, argc - 3, argv + 3);
  } else {
    PrintBox(image, width, height, argc - 3, argv + 3);
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  return 0;
}
