#include "walkers.h"

#include <stdlib.h>

#include "scene_state.h"

static const float kBound = 2.5f;

static float Wrap(float value) {
  if (value < -kBound) value = kBound;
  if (value > kBound) value = -kBound;
  return value;
}

void MoveWalkers(int n) {
  float speed = n / 200.0f;
  for (int i = 0; i < scene.walkerCount; ++i) {
    Walker& w = scene.walkers[i];
    switch (w.heading) {
      case HeadingLeft: w.x -= speed; break;
      case HeadingRight: w.x += speed; break;
      case HeadingUp: w.y += speed; break;
      case HeadingDown: w.y -= speed; break;
    }
    w.x = Wrap(w.x);
    w.y = Wrap(w.y);
    bool turns = n > 0 ? (rand() % 100) / n == 0 : rand() % 1000 == 0;
    if (turns) w.heading = rand() % 4;
  }
}

void SortWalkers() {
  int count = scene.walkerCount;
  Walker* walkers = scene.walkers;
  for (int i = 0; i < count; ++i) {
    int best = i;
    for (int j = i; j < count; ++j) {
      if (walkers[best].y < walkers[j].y) best = j;
    }
    Walker held = walkers[i];
    walkers[i] = walkers[best];
    walkers[best] = held;
  }
}
