// What the fuzz targets and the corpus replay test check for one input: the program's own
// code reads it like the files a user or a damaged disk can give, and its results are
// compared with a plain model of the reading rules. Each returns "" when all holds, or what
// went wrong.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// The input is the whole text of Mirvane.ini.
std::string CheckSettingsInput(const uint8_t* data, size_t size);

// Bytes 0-3: any int for KeyedBmpBufferBytes (little-endian); bytes 4-5: the edge to decode
// with, folded into -8..263 so no case asks for more than a few hundred kilobytes; the rest:
// the whole picture file.
std::string CheckPictureInput(const uint8_t* data, size_t size);

// A whole saver run on the scripted host. Byte 0: host refusals (display mode, cursor,
// another instance, a missing picture 1-6 in bits 3-5, a low-colour display and the user's
// answer); byte 1: window and GL context failures; byte 2: frames before the user ends it
// (low nibble), by moving the mouse (bit 4; a key before the first frame) or with a key,
// and the clock's step (bits 5-7); byte 3: the length of the command line (at most 63),
// which follows; the rest: Mirvane.ini.
// Whatever happens, the run must end by itself, with the display mode put back, the cursor
// visible and everything given back.
std::string CheckSaverRunInput(const uint8_t* data, size_t size);
