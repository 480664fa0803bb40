// Reads back what the Linux programs drew, for their tests; one snapshot per call, so every
// number printed comes from the same frame:
//   read_window WINDOW mean X Y W H [X Y W H...]  each region's mean colour, "R G B" a line
//   read_window WINDOW box RRGGBB [RRGGBB...]      the bounding box "W H X Y" of the pixels
//                                                  more than 48 off each colour given on
//                                                  some channel ("0 0 0 0" when none are)
//   read_window WINDOW size                        "W H"
//   read_window cursor                             "blank" when the cursor shown has no
//                                                  visible pixel, else "shown"
// WINDOW is an X window's id (hex 0x... or decimal, read with XGetImage), "root", or the
// path of a binary PPM picture (any name with a slash in it), as grim writes a Wayland
// compositor's outputs. Exit 1 when it cannot be read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

static const int kBoxTolerance = 48;

struct Rgb {
  int r, g, b;
};

// One snapshot, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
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

static int ReadXWindow(Display* display, Window window, const XWindowAttributes& attributes, Picture* picture) {
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  picture->width = attributes.width;
  picture->height = attributes.height;
  picture->pixels.resize(static_cast<size_t>(attributes.width) * attributes.height);
  for (int y = 0; y < attributes.height; ++y) {
    for (int x = 0; x < attributes.width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      picture->pixels[static_cast<size_t>(y) * attributes.width + x] = {
          Channel(pixel, image->red_mask), Channel(pixel, image->green_mask), Channel(pixel, image->blue_mask)};
    }
  }
  XDestroyImage(image);
  return 1;
}

// A binary PPM ("P6 W H 255", then RGB bytes), as grim writes one.
static int ReadPpm(const char* path, Picture* picture) {
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return 0;
  int width = 0, height = 0, top = 0;
  int ok = fscanf(file, "P6 %d %d %d", &width, &height, &top) == 3 && top == 255 && width > 0 && height > 0 &&
           fgetc(file) != EOF;
  std::vector<unsigned char> bytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(width) * height * 3);
    ok = fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  fclose(file);
  if (!ok) return 0;
  picture->width = width;
  picture->height = height;
  picture->pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < picture->pixels.size(); ++i) {
    picture->pixels[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
  }
  return 1;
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

static void PrintMeans(const Picture& picture, int count, char** regions) {
  for (int i = 0; i + 3 < count; i += 4) {
    int x = atoi(regions[i]), y = atoi(regions[i + 1]), w = atoi(regions[i + 2]), h = atoi(regions[i + 3]);
    long sum[3] = {0, 0, 0};
    for (int row = y; row < y + h; ++row) {
      for (int column = x; column < x + w; ++column) {
        Rgb c = picture.At(column, row);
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

static void PrintBox(const Picture& picture, int count, char** colours) {
  int left = picture.width, top = picture.height, right = -1, bottom = -1;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      Rgb c = picture.At(x, y);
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
  Picture picture;
  int read = 0;
  if (strchr(argv[1], '/') != nullptr) {
    read = ReadPpm(argv[1], &picture);
  } else {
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
    read = XGetWindowAttributes(display, window, &attributes) && ReadXWindow(display, window, attributes, &picture);
    XCloseDisplay(display);
  }
  if (!read) {
    fprintf(stderr, "read_window: cannot read %s\n", argv[1]);
    return 1;
  }
  const char* what = argv[2];
  if (!strcmp(what, "size")) {
    printf("%d %d\n", picture.width, picture.height);
    return 0;
  }
  if (!strcmp(what, "mean") && !RegionsFit(argc - 3, argv + 3, picture.width, picture.height)) {
    fprintf(stderr, "read_window: regions must be X Y W H inside the %dx%d picture\n", picture.width, picture.height);
    return 2;
  }
  if (strcmp(what, "mean") != 0 && (strcmp(what, "box") != 0 || argc < 4)) {
    fprintf(stderr, "read_window: unknown request '%s'\n", what);
    return 2;
  }
  if (!strcmp(what, "mean")) {
    PrintMeans(picture, argc - 3, argv + 3);
  } else {
    PrintBox(picture, argc - 3, argv + 3);
  }
  return 0;
}
