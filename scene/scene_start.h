#pragma once

#include "scene_pictures.h"

// Which of the settings' picture sizes and counts a program cannot hold, the first found in
// the order StartScene would meet it.
enum SceneSizeFault {
  SceneSizesHeld,
  ScenePictureSizeUnheld,  // an edge below 1, or a picture too large for memory
  SceneStripsUnheld,
  SceneWalkersUnheld,
};

// The rule StartScene refuses by, so a program can tell before it starts anything.
SceneSizeFault FindSceneSizeFault();

// Captures and hides the cursor, loads the six pictures, makes the arrays and places the
// walkers at the centre. 0 on any failure, with no message.
int StartScene();

// Deletes the textures (the GL context is still current) and frees the arrays.
void ReleaseScene();
