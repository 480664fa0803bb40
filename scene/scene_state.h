// Everything the scene animates, in one process-wide record.
#pragma once

#include "shell/host_ops.h"

enum Heading { HeadingLeft = 0, HeadingRight = 1, HeadingUp = 2, HeadingDown = 3 };

// Positions are in the walkers' plane, -2.5 to 2.5 on each axis.
struct Walker {
  int heading;
  float x;
  float y;
};

// One entry of SortWalkers' tournament tree: the winning walker of a subtree and its height.
struct SortNode {
  float y;
  int position;
};

struct SceneState {
  GLuint backdropTexture = 0;
  GLuint overlayTexture = 0;
  GLuint walkerTextures[4] = {0, 0, 0, 0};
  float* backdropVertices = nullptr;  // stripCount x 6 vertices of (x, y, z)
  float* overlayVertices = nullptr;
  float* stripTexCoords = nullptr;    // stripCount x 6 pairs of (s, t), shared by both sheets
  Walker* walkers = nullptr;
  SortNode* sortTree = nullptr;       // SortWalkers' scratch, made with the walkers
  // The counts the arrays were made for: the settings' own, made usable.
  int stripCount = 0;
  int walkerCount = 0;
  float phase = 0;                    // ripple phase in degrees
  float fade = 0;                     // overlay opacity, 0 to 1
  int fadeRising = 1;
  float frameStep = 0;                // length of the current tick in 16 ms steps
  DWORD lastTick = 0;                 // 0: no tick has measured yet
  DWORD stepRemainderMs = 0;          // time the walkers have not yet taken as a whole step
  int walkCycle = 0;                  // walk animation counter, 0 to 50
  POINT startCursor = {0, 0};
};

extern SceneState scene;

// The rectangle every walker is drawn with: two triangles, 0.2 wide and 0.4 high.
extern const float kWalkerQuadVertices[6 * 3];
extern const float kWalkerQuadTexCoords[6 * 2];

// Float to int, cutting toward zero.
inline int TruncToInt(float value) { return static_cast<int>(value); }
