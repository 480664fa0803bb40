// Desktop OpenGL in the compatibility profile through EGL on the Wayland platform, so the
// scene's fixed-function calls stay as they are: one context, one EGL surface per window at
// its size in pixels, presented at a swap interval of 0. EGL's own wait for the compositor
// would block the whole program on one output that shows nothing; the program asks for the
// frame callbacks itself and waits for them with everything else (wl_host.cpp).
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <stdio.h>

#include "window_system.h"
#include "wl_host.h"

// An 8-bit-a-channel config with a depth buffer, opaque where one is offered: Mesa may list
// a 10-bit one first, and one with alpha would let the desktop show through the clear colour.
static EGLConfig ChooseConfig() {
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                           EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 1, EGL_NONE};
  EGLConfig configs[128];
  EGLint count = 0;
  if (!eglChooseConfig(wl.eglDisplay, wanted, configs, 128, &count)) return nullptr;
  EGLConfig withAlpha = nullptr;
  for (EGLint i = 0; i < count; ++i) {
    EGLint red = 0, green = 0, blue = 0, alpha = 0;
    eglGetConfigAttrib(wl.eglDisplay, configs[i], EGL_RED_SIZE, &red);
    eglGetConfigAttrib(wl.eglDisplay, configs[i], EGL_GREEN_SIZE, &green);
    eglGetConfigAttrib(wl.eglDisplay, configs[i], EGL_BLUE_SIZE, &blue);
    eglGetConfigAttrib(wl.eglDisplay, configs[i], EGL_ALPHA_SIZE, &alpha);
    if (red != 8 || green != 8 || blue != 8) continue;
    if (alpha == 0) return configs[i];
    if (withAlpha == nullptr) withAlpha = configs[i];
  }
  return withAlpha;
}

int MakeEglContext(char* error, size_t errorSize) {
  wl.eglDisplay = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, wl.display, nullptr);
  if (wl.eglDisplay == EGL_NO_DISPLAY || !eglInitialize(wl.eglDisplay, nullptr, nullptr)) {
    snprintf(error, errorSize, "no EGL for the Wayland compositor (error 0x%x)", eglGetError());
    wl.eglDisplay = EGL_NO_DISPLAY;
    return 0;
  }
  if (!eglBindAPI(EGL_OPENGL_API)) {
    snprintf(error, errorSize, "EGL offers no desktop OpenGL here");
    return 0;
  }
  wl.eglConfig = ChooseConfig();
  if (wl.eglConfig == nullptr) {
    snprintf(error, errorSize, "EGL offers no window config with 8 bits a channel and a depth buffer");
    return 0;
  }
  wl.context = eglCreateContext(wl.eglDisplay, wl.eglConfig, EGL_NO_CONTEXT, nullptr);
  if (wl.context == EGL_NO_CONTEXT) {
    snprintf(error, errorSize, "no OpenGL context from EGL (error 0x%x)", eglGetError());
    return 0;
  }
  return 1;
}

int MakeEglSurface(WlWindow* window) {
  window->eglWindow = wl_egl_window_create(window->surface, window->pixelWidth, window->pixelHeight);
  if (window->eglWindow == nullptr) return 0;
  window->eglSurface = eglCreatePlatformWindowSurface(wl.eglDisplay, wl.eglConfig, window->eglWindow, nullptr);
  if (window->eglSurface == EGL_NO_SURFACE) {
    wl_egl_window_destroy(window->eglWindow);
    window->eglWindow = nullptr;
    return 0;
  }
  // The swap interval belongs to the surface current when it is set.
  if (!MakeWindowCurrent(window)) return 1;
  eglSwapInterval(wl.eglDisplay, 0);
  return 1;
}

// Another window the context can draw into, so that the one going is current no more.
static void MakeOtherWindowCurrent(WlWindow* going) {
  for (WlWindow* window = NextWindow(nullptr); window != nullptr; window = NextWindow(window)) {
    if (window != going && Drawable(window) && MakeWindowCurrent(window)) return;
  }
  MakeWindowCurrent(nullptr);
}

void DestroyEglSurface(WlWindow* window) {
  if (wl.current == window) MakeOtherWindowCurrent(window);
  if (window->eglSurface != EGL_NO_SURFACE) eglDestroySurface(wl.eglDisplay, window->eglSurface);
  if (window->eglWindow != nullptr) wl_egl_window_destroy(window->eglWindow);
  window->eglSurface = EGL_NO_SURFACE;
  window->eglWindow = nullptr;
}

int MakeWindowCurrent(WlWindow* window) {
  if (window == wl.current) return 1;
  EGLSurface surface = window != nullptr ? window->eglSurface : EGL_NO_SURFACE;
  if (!eglMakeCurrent(wl.eglDisplay, surface, surface, wl.context)) {
    EGLint code = eglGetError();
    if (window == nullptr) {
      // Without surfaceless contexts nothing is current until a window is: the textures
      // and the fixed state stay in the context meanwhile.
      eglMakeCurrent(wl.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      wl.current = nullptr;
      return 1;
    }
    fprintf(stderr, "%s: EGL cannot draw into a window of %dx%d (error 0x%x); leaving it\n", kProgramName,
            window->pixelWidth, window->pixelHeight, code);
    window->closed = 1;
    // EGL leaves the current surface as it was; nothing may be drawn into the one refused.
    return 0;
  }
  wl.current = window;
  if (window != nullptr) glViewport(0, 0, window->pixelWidth, window->pixelHeight);
  return 1;
}

void ReleaseEgl() {
  if (wl.eglDisplay == EGL_NO_DISPLAY) return;
  eglMakeCurrent(wl.eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (wl.context != EGL_NO_CONTEXT) eglDestroyContext(wl.eglDisplay, wl.context);
  eglTerminate(wl.eglDisplay);
  eglReleaseThread();
  wl.eglDisplay = EGL_NO_DISPLAY;
  wl.context = EGL_NO_CONTEXT;
}
