/*
 * Turns a picture file's three-byte pixels into an OpenGL texture in which pure black is
 * see-through. The size check yields the byte count, one buffer of that length serves both the
 * file's bytes and the decoded pixels, and it is freed once GL has its copy.
 */
#include "keyed_bmp.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

size_t KeyedBmpBufferBytes(int size) {
  if (size <= 0) return 0;
  uint64_t bytes = static_cast<uint64_t>(size) * static_cast<uint64_t>(size) * 4u;
  // The product is formed in 64 bits so it cannot wrap before this test: 23170 passes with
  // 2,147,395,600 bytes, 23171 does not.
  if (bytes > INT32_MAX) return 0;
  return static_cast<size_t>(bytes);
}

void DecodeKeyedBmp(FILE* file, int size, unsigned char* rgba) {
  size_t pixels = KeyedBmpBufferBytes(size) / 4;
  // The file's bytes are read in blocks into the tail of the output buffer, which the
  // RGBA pixels, four bytes to the file's three, overtake only after they are consumed.
  unsigned char* source = rgba + pixels;
  size_t wanted = pixels * 3;
  // A failed seek counts as nothing read, so the whole picture comes out white.
  size_t got = fseek(file, 54, SEEK_SET) == 0 ? fread(source, 1, wanted, file) : 0;
  memset(source + got, 0xFF, wanted - got);
  for (size_t i = 0; i < pixels; ++i) {
    // All three bytes are taken before any is written, since the last pixels overlap: at size 2,
    // pixel 3 is read from bytes 13 to 15 and written to 12 to 15.
    unsigned char blue = source[3 * i];
    unsigned char green = source[3 * i + 1];
    unsigned char red = source[3 * i + 2];
    rgba[4 * i] = red;
    rgba[4 * i + 1] = green;
    rgba[4 * i + 2] = blue;
    rgba[4 * i + 3] = (red | green | blue) ? 255 : 0;
  }
}

int LoadKeyedBmpTexture(GLuint texture, const char* path, int size) {
  size_t bytes = KeyedBmpBufferBytes(size);
  if (bytes == 0) return 0;
  unsigned char* rgba = static_cast<unsigned char*>(malloc(bytes));
  if (rgba == nullptr) return 0;
  FILE* file = fopen(path, "rb");
  if (file == nullptr) {
    free(rgba);
    return 0;
  }
  DecodeKeyedBmp(file, size, rgba);
  fclose(file);

  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  free(rgba);
  return 1;
}
