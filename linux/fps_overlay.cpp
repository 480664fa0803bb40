#include "linux/fps_overlay.h"

#include <GL/gl.h>
#include <string.h>

// 5 x 7 glyphs and two rows below for descenders, top row first, the leftmost column in
// bit 4. Other characters are blank.
struct Glyph {
  char character;
  unsigned char rows[9];
};
static const Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E, 0x00, 0x00}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E, 0x00, 0x00}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F, 0x00, 0x00}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E, 0x00, 0x00}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02, 0x00, 0x00}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E, 0x00, 0x00}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E, 0x00, 0x00}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08, 0x00, 0x00}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E, 0x00, 0x00}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C, 0x00, 0x00}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00, 0x00, 0x00}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03, 0x00, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {'b', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E, 0x00, 0x00}},
    {'f', {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08, 0x00, 0x00}},
    {'p', {0x00, 0x00, 0x1E, 0x11, 0x11, 0x11, 0x1E, 0x10, 0x10}},
    {'s', {0x00, 0x00, 0x0E, 0x10, 0x0E, 0x01, 0x1E, 0x00, 0x00}},
    {'u', {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D, 0x00, 0x00}},
    {'y', {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D, 0x01, 0x0E}},
};
static const int kGlyphWidth = 5;
static const int kGlyphHeight = 9;
static const int kAdvance = kGlyphWidth + 1;

static const Glyph* FindGlyph(char character) {
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.character == character) return &glyph;
  }
  return nullptr;
}

static void Rectangle(int left, int bottom, int right, int top) {
  glVertex2i(left, bottom);
  glVertex2i(right, bottom);
  glVertex2i(right, top);
  glVertex2i(left, top);
}

static int Lit(int rowBits, int column) { return (rowBits >> (kGlyphWidth - 1 - column)) & 1; }

// Each run of lit pixels in a glyph row is one quad, `scale` pixels to a glyph pixel.
static void GlyphQuads(const Glyph& glyph, int left, int top, int scale) {
  for (int row = 0; row < kGlyphHeight; ++row) {
    int column = 0;
    while (column < kGlyphWidth) {
      if (!Lit(glyph.rows[row], column)) {
        ++column;
        continue;
      }
      int start = column;
      while (column < kGlyphWidth && Lit(glyph.rows[row], column)) ++column;
      Rectangle(left + start * scale, top - (row + 1) * scale, left + column * scale, top - row * scale);
    }
  }
}

void DrawFpsOverlay(int width, int height, const char* text) {
  int length = static_cast<int>(strlen(text));
  if (width < 1 || height < 1 || length == 0) return;
  // Twice the font's size at 720 lines, three times at 1080; never below one.
  int scale = height / 360 > 1 ? height / 360 : 1;
  int margin = 4 * scale;
  int padding = 2 * scale;
  int textLeft = margin + padding;
  int textTop = margin + padding + kGlyphHeight * scale;

  // The scene's texturing, depth test, blending and polygon smoothing would tint, hide or
  // fray the quads; the attribute stack gives them, the colour and the matrix mode back.
  glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_VIEWPORT_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_POLYGON_SMOOTH);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  glBegin(GL_QUADS);
  glColor3f(0, 0, 0);
  Rectangle(margin, margin, textLeft + (length * kAdvance - 1) * scale + padding, textTop + padding);
  glColor3f(1, 1, 1);
  for (int i = 0; i < length; ++i) {
    const Glyph* glyph = FindGlyph(text[i]);
    if (glyph != nullptr) GlyphQuads(*glyph, textLeft + i * kAdvance * scale, textTop, scale);
  }
  glEnd();

  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
}
