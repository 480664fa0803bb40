/*
 * Computes the vertices and texture coordinates of two rippling sheets, each a stack of strips
 * slid sideways along a sine wave. The strip count and the destination arrays come from the shared
 * scene, so both must be in place, with a count of at least 1, before BuildSheets runs.
 */
#include "ripple_sheets.h"

#include <math.h>

#include "scene_state.h"

const SheetParams kBackdropSheet = {3.8, 7.6, 0.5, -3.0f};
const SheetParams kOverlaySheet = {1.2, 2.4, 0.15, -2.0f};

static void PutVertex(float*& out, double x, double y, float z) {
  *out++ = static_cast<float>(x);
  *out++ = static_cast<float>(y);
  *out++ = z;
}

void BuildRippleSheet(const SheetParams& params, int degrees, float* vertices) {
  int strips = scene.stripCount;
  // Whole-number division: 50 strips step 7 degrees each, and more than 360 strips step 0, so the
  // sheet then slides as one piece.
  float step = static_cast<float>(360 / strips);
  double stripHeight = params.fullExtent / strips;
  for (int i = 0; i < strips; ++i) {
    double angle = (static_cast<double>(i) * step + degrees) * static_cast<double>(0.01745329f);
    double shift = params.amplitude * sin(angle);
    double top = params.halfExtent - i * stripHeight;
    double bottom = params.halfExtent - (i + 1) * stripHeight;
    double left = -params.halfExtent + shift;
    double right = params.halfExtent + shift;
    PutVertex(vertices, left, top, params.depth);
    PutVertex(vertices, right, top, params.depth);
    PutVertex(vertices, left, bottom, params.depth);
    PutVertex(vertices, right, top, params.depth);
    PutVertex(vertices, left, bottom, params.depth);
    PutVertex(vertices, right, bottom, params.depth);
  }
}

static void BuildStripTexCoords(float* out) {
  int strips = scene.stripCount;
  for (int i = 0; i < strips; ++i) {
    // The picture's top is at 1: with 4 strips, strip 1 runs from 0.75 down to 0.5. The pairs
    // follow the corner order of BuildRippleSheet's vertices.
    float top = static_cast<float>(1.0 - static_cast<double>(i) / strips);
    float bottom = static_cast<float>(1.0 - static_cast<double>(i + 1) / strips);
    const float pairs[12] = {0, top, 1, top, 0, bottom, 1, top, 0, bottom, 1, bottom};
    for (float value : pairs) *out++ = value;
  }
}

void BuildSheets(float phase) {
  int degrees = TruncToInt(phase);
  BuildRippleSheet(kBackdropSheet, degrees, scene.backdropVertices);
  BuildRippleSheet(kOverlaySheet, degrees, scene.overlayVertices);
  BuildStripTexCoords(scene.stripTexCoords);
}
