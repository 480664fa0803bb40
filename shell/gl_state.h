#pragma once

// Depth test, alpha blending, modulated textures and client arrays, set once for the run on
// the current context, with a square frustum stretched over a width x height viewport.
void SetFixedGlState(int width, int height);
