#pragma once

// Extent, amplitude and depth of one ripple sheet.
struct SheetParams {
  double halfExtent;
  double fullExtent;
  double amplitude;
  float depth;
};

extern const SheetParams kBackdropSheet;
extern const SheetParams kOverlaySheet;

// Writes one sheet of scene.stripCount strips into `vertices`, each strip slid sideways by
// a sine of its index and `degrees`.
void BuildRippleSheet(const SheetParams& params, int degrees, float* vertices);

// Rebuilds both sheets and their shared texture coordinates for the phase.
void BuildSheets(float phase);
