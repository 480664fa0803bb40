// Desktop OpenGL in the compatibility profile through EGL on the Wayland platform, so the
// scene's fixed-function calls stay as they are: one context, one EGL surface per window,
// presented at a swap interval of 0 so that showing a frame never waits for the compositor's
// frame callbacks; the run loop's pacing alone spaces the frames.
#include "wl_host.h"

#include <EGL/eglext.h>
#include <GL/gl.h>
#include <stdio.h>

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
  window->eglWindow = wl_egl_window_create(window->surface, window->width, window->height);
  if (window->eglWindow == nullptr) return 0;
  window->eglSurface = eglCreatePlatformWindowSurface(wl.eglDisplay, wl.eglConfig, window->eglWindow, nullptr);
  if (window->eglSurface == EGL_NO_SURFACE) {
    wl_egl_window_destroy(window->eglWindow);
    window->eglWindow = nullptr;
    return 0;
  }
  // The swap interval belongs to the surface current when it is set.
  MakeWindowCurrent(window);
  eglSwapInterval(wl.eglDisplay, 0);
  return 1;
}

void ResizeEglSurface(WlWindow* window) {
  wl_egl_window_resize(window->eglWindow, window->width, window->height, 0, 0);
  if (wl.current == window) glViewport(0, 0, window->width, window->height);
}

void DestroyEglSurface(WlWindow* window) {
  if (wl.current == window) MakeWindowCurrent(nullptr);
  if (window->eglSurface != EGL_NO_SURFACE) eglDestroySurface(wl.eglDisplay, window->eglSurface);
  if (window->eglWindow != nullptr) wl_egl_window_destroy(window->eglWindow);
  window->eglSurface = EGL_NO_SURFACE;
  window->eglWindow = nullptr;
}

void MakeWindowCurrent(WlWindow* window) {
  if (window == wl.current) return;
  EGLSurface surface = window != nullptr ? window->eglSurface : EGL_NO_SURFACE;
  eglMakeCurrent(wl.eglDisplay, surface, surface, wl.context);
  wl.current = window;
  if (window != nullptr) glViewport(0, 0, window->width, window->height);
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
