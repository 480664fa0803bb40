// Decoding a 2,048 x 2,048 picture from a file, against a decoder that reads it byte by
// byte through getc. All must give the same bytes before any is timed.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "scene/keyed_bmp.h"

namespace {

const int kSize = 2048;

// The plain decoder: three getc calls a pixel, end of file read as 0xFF.
void ReferenceDecode(FILE* file, int size, unsigned char* rgba) {
  fseek(file, 54, SEEK_SET);
  size_t pixels = static_cast<size_t>(size) * size;
  for (size_t i = 0; i < pixels; ++i) {
    int blue = getc(file);
    int green = getc(file);
    int red = getc(file);
    unsigned char b = blue == EOF ? 0xFF : static_cast<unsigned char>(blue);
    unsigned char g = green == EOF ? 0xFF : static_cast<unsigned char>(green);
    unsigned char r = red == EOF ? 0xFF : static_cast<unsigned char>(red);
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

enum Decoder { Program, GetcReference };

void Run(Decoder decoder, FILE* file, unsigned char* rgba) {
  switch (decoder) {
    case Program: DecodeKeyedBmp(file, kSize, rgba); break;
    case GetcReference: ReferenceDecode(file, kSize, rgba); break;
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
    bool same = Decode(path, Program) == Decode(path, GetcReference);
    unlink(path.c_str());
    if (!same) {
      fprintf(stderr, "DecodeKeyedBmp differs from the getc decoder (file of %zu bytes)\n", length);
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

// glibc's getc takes the stream's lock on every call once the process has had a second
// thread (see bench_main), and skips it before: scripts/bench runs these both ways.
BENCHMARK_CAPTURE(BM_Decode, DecodeKeyedBmp, Program)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, getc, GetcReference)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
