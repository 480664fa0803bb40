#include "web_gl.h"

#undef glTexImage2D
#undef glTexEnvf

static int PowerOfTwo(GLsizei n) { return n > 0 && (n & (n - 1)) == 0; }

void WebTexImage2D(GLenum target, GLint level, GLint, GLsizei width, GLsizei height, GLint border,
                   GLenum format, GLenum type, const void* pixels) {
  // WebGL takes only the pixels' own format as the internal format.
  glTexImage2D(target, level, static_cast<GLint>(format), width, height, border, format, type, pixels);
  // WebGL 1 samples a picture whose edges are not powers of two as black while it repeats;
  // the scene's texture coordinates stay within 0 to 1, so clamping draws the same.
  if (!PowerOfTwo(width) || !PowerOfTwo(height)) {
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
}

void WebTexEnvf(GLenum target, GLenum name, GLfloat value) {
  if (name == GL_TEXTURE_ENV_MODE) {
    glTexEnvi(target, name, static_cast<GLint>(value));
  } else {
    glTexEnvf(target, name, value);
  }
}
