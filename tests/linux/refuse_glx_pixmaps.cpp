// Preloaded into mirvane by its tests, it plays a driver that cannot draw into GLX pixmaps
// with a direct context: glXMakeCurrent refuses every GLX pixmap made while it is loaded,
// and draws on windows as the real one does. Each refusal is noted in the file that
// REFUSED_GLX_PIXMAPS_LOG names, so a case can tell the refusal really happened.
#include <GL/glx.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

static const int kRemembered = 256;
static GLXPixmap madePixmaps[kRemembered];
static int madeCount = 0;

extern "C" GLXPixmap glXCreateGLXPixmap(Display* display, XVisualInfo* visual, Pixmap pixmap) {
  using Create = GLXPixmap (*)(Display*, XVisualInfo*, Pixmap);
  static Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "glXCreateGLXPixmap"));
  GLXPixmap made = real(display, visual, pixmap);
  madePixmaps[madeCount++ % kRemembered] = made;
  return made;
}

extern "C" Bool glXMakeCurrent(Display* display, GLXDrawable drawable, GLXContext context) {
  using MakeCurrent = Bool (*)(Display*, GLXDrawable, GLXContext);
  static MakeCurrent real = reinterpret_cast<MakeCurrent>(dlsym(RTLD_NEXT, "glXMakeCurrent"));
  for (int i = 0; i < kRemembered && i < madeCount; ++i) {
    if (drawable == None || drawable != madePixmaps[i]) continue;
    const char* path = getenv("REFUSED_GLX_PIXMAPS_LOG");
    FILE* log = path != nullptr ? fopen(path, "a") : nullptr;
    if (log != nullptr) {
      fprintf(log, "refused 0x%lx\n", drawable);
      fclose(log);
    }
    return False;
  }
  return real(display, drawable, context);
}
