/*
 * Supplies the picture names that LoadPictures matches to textures by index.
 */
#include "scene_pictures.h"

const char* const kScenePictures[6] = {"background.bmp", "background2.bmp", "MUM1.bmp",
                                       "MUM2.bmp",       "MUM3.bmp",        "MUM4.bmp"};
