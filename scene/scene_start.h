#pragma once

#include "scene_pictures.h"

// Captures and hides the cursor, loads the six pictures, makes the arrays and places the
// walkers at the centre. 0 on any failure, with no message.
int StartScene();

// Deletes the textures (the GL context is still current) and frees the arrays.
void ReleaseScene();
