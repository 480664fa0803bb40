// The browser build's thin GL layer. Force-included into the scene's files there, it sends
// the two calls WebGL's legacy GL emulation does not take as the scene makes them to small
// functions of its own; every other call reaches the emulation as it is.
#pragma once

#include <GL/gl.h>

// glTexImage2D as OpenGL 1.1 takes it: a count of components for the internal format, and
// edges of any length.
void WebTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                   GLint border, GLenum format, GLenum type, const void* pixels);

// glTexEnvf as OpenGL 1.1 takes it: the texture environment's mode too, which the emulation
// takes only through glTexEnvi.
void WebTexEnvf(GLenum target, GLenum name, GLfloat value);

#define glTexImage2D WebTexImage2D
#define glTexEnvf WebTexEnvf
