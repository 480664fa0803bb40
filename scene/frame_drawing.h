#pragma once

// Draws the backdrop, the walkers in array order and the faded overlay, and presents them.
void DrawFrame();
