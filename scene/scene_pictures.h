#pragma once

// The six pictures' file names, in the order they are loaded: the backdrop, the overlay and
// the walkers' four frames.
extern const char* const kScenePictures[6];
