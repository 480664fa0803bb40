// Decoding a picture of the size the program loads (256 x 256) from a file, against a plain
// decoder that reads the pixels with one fread into a buffer of its own and then loops. Both
// must give the same bytes before either is timed. scripts/bench runs these in a process of
// their own, which never has a second thread.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scene/keyed_bmp.h"

namespace {

const int kSize = 256;

// The plain decoder: the pixels in one fread, missing bytes read as 0xFF, then one loop.
void ReferenceDecode(FILE* file, int size, unsigned char* rgba) {
  static std::vector<unsigned char> bytes;
  size_t pixels = static_cast<size_t>(size) * size;
  bytes.assign(pixels * 3, 0xFF);
  fseek(file, 54, SEEK_SET);
  size_t got = fread(bytes.data(), 1, bytes.size(), file);
  (void)got;
  for (size_t i = 0; i < pixels; ++i) {
    unsigned char b = bytes[3 * i], g = bytes[3 * i + 1], r = bytes[3 * i + 2];
    rgba[4 * i] = r;
    rgba[4 * i + 1] = g;
    rgba[4 * i + 2] = b;
    rgba[4 * i + 3] = (r == 0 && g == 0 && b == 0) ? 0 : 255;
  }
}

// A picture file of stripes, gradients and black holes (alpha 0), cut to `bytes` long.
std::string WritePicture(size_t bytes) {
  std::vector<unsigned char> data(54 + static_cast<size_t>(kSize) * kSize * 3);
  data[0] = 'B';
  data[1] = 'M';
  size_t at = 54;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      bool hole = ((x / 64) + (y / 64)) % 5 == 0;
      data[at++] = hole ? 0 : static_cast<unsigned char>(x * 7 + y);
      data[at++] = hole ? 0 : static_cast<unsigned char>(y * 3);
      data[at++] = hole ? 0 : static_cast<unsigned char>((x ^ y) | 1);
    }
  }
  char path[] = "/tmp/mirvane-bench-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) abort();
  size_t length = bytes < data.size() ? bytes : data.size();
  if (write(fd, data.data(), length) != static_cast<ssize_t>(length)) abort();
  close(fd);
  return path;
}

enum Decoder { Program, FreadReference };

void Run(Decoder decoder, FILE* file, unsigned char* rgba) {
  switch (decoder) {
    case Program: DecodeKeyedBmp(file, kSize, rgba); break;
    case FreadReference: ReferenceDecode(file, kSize, rgba); break;
  }
}

std::vector<unsigned char> Decode(const std::string& path, Decoder decoder) {
  std::vector<unsigned char> rgba(KeyedBmpBufferBytes(kSize));
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) abort();
  Run(decoder, file, rgba.data());
  fclose(file);
  return rgba;
}

// The whole picture, and one that ends in the middle of a pixel.
void CheckSameBytes() {
  static bool checked = false;
  if (checked) return;
  const size_t lengths[] = {static_cast<size_t>(-1), 54 + static_cast<size_t>(kSize) * kSize * 3 / 2 + 1};
  for (size_t length : lengths) {
    std::string path = WritePicture(length);
    bool same = Decode(path, Program) == Decode(path, FreadReference);
    unlink(path.c_str());
    if (!same) {
      fprintf(stderr, "DecodeKeyedBmp differs from the fread decoder (file of %zu bytes)\n", length);
      abort();
    }
  }
  checked = true;
}

// Opening and closing the file are part of each load, as in LoadKeyedBmpTexture.
void BM_Decode(benchmark::State& state, Decoder decoder) {
  CheckSameBytes();
  std::string path = WritePicture(static_cast<size_t>(-1));
  std::vector<unsigned char> rgba(KeyedBmpBufferBytes(kSize));
  for (auto _ : state) {
    FILE* file = fopen(path.c_str(), "rb");
    Run(decoder, file, rgba.data());
    fclose(file);
    benchmark::ClobberMemory();
  }
  unlink(path.c_str());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSize) * kSize * 3);
}

BENCHMARK_CAPTURE(BM_Decode, DecodeKeyedBmp, Program)->UseRealTime();
BENCHMARK_CAPTURE(BM_Decode, fread_then_loop, FreadReference)->UseRealTime();

}  // namespace
