#pragma once

#include <stddef.h>
#include <stdio.h>

#include "shell/host_ops.h"

// Bytes of the RGBA buffer for a size x size picture, or 0 when size is not positive or
// the buffer would be larger than a 32-bit program could ever hold.
size_t KeyedBmpBufferBytes(int size);

// Reads a size x size picture of blue-green-red pixels from byte 54 of the file into RGBA,
// bottom row first: pure black gets alpha 0, every other colour 255. Where the file ends
// early the missing bytes read as 0xFF, so those pixels come out white and opaque.
void DecodeKeyedBmp(FILE* file, int size, unsigned char* rgba);

// Loads a picture into an already generated texture. 0 when the file cannot be opened or
// the size cannot be held in memory.
int LoadKeyedBmpTexture(GLuint texture, const char* path, int size);
