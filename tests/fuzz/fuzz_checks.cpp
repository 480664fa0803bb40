#include "fuzz_checks.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "fake_host.h"
#include "scene/keyed_bmp.h"
#include "scene/scene_state.h"
#include "shell/settings.h"
#include "scene/scene_pictures.h"
#include "shell/shell_state.h"
#include "test_files.h"

namespace {

// One scratch directory per process, removed at exit: the files are rewritten for every
// input, so a run leaves nothing behind.
std::string scratchDirectory;

void RemoveScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(scratchDirectory, ignored);
}

const std::string& ScratchDirectoryPath() {
  if (scratchDirectory.empty()) {
    // Memory-backed where the machine has it: every input is written and read back. The
    // process id in the name lets reliability.sh remove what a crashed run leaves.
    char shm[64];
    char tmp[64];
    snprintf(shm, sizeof shm, "/dev/shm/mirvane-fuzz-%d-XXXXXX", static_cast<int>(getpid()));
    snprintf(tmp, sizeof tmp, "/tmp/mirvane-fuzz-%d-XXXXXX", static_cast<int>(getpid()));
    char* made = mkdtemp(shm);
    if (made == nullptr) made = mkdtemp(tmp);
    if (made == nullptr) {
      perror("mirvane fuzz: mkdtemp");
      abort();
    }
    scratchDirectory = std::string(made) + "/";
    atexit(RemoveScratchDirectory);
  }
  return scratchDirectory;
}

// A failure here is the test machine's, not the program's: stop loudly.
void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr || (size > 0 && fwrite(data, 1, size, file) != size) || fclose(file) != 0) {
    perror("mirvane fuzz: writing the input file");
    abort();
  }
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// fgets with a 256-byte buffer: up to 255 bytes, through the first line end.
bool NextPiece(const uint8_t* data, size_t size, size_t* at, std::string* piece) {
  if (*at >= size) return false;
  size_t start = *at;
  while (*at < size && *at - start < 255) {
    if (data[(*at)++] == '\n') break;
  }
  piece->assign(reinterpret_cast<const char*>(data + start), *at - start);
  return true;
}

// atoi's reading of the text before the first NUL, saturating at the int range.
int ModelLineToInt(const std::string& piece) {
  const char* c = piece.c_str();
  while (*c == ' ' || (*c >= '\t' && *c <= '\r')) ++c;
  bool negative = *c == '-';
  if (*c == '-' || *c == '+') ++c;
  long long value = 0;
  for (; *c >= '0' && *c <= '9'; ++c) {
    if (value <= 2147483648LL) value = value * 10 + (*c - '0');
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return 2147483647;
  if (value < -2147483648LL) return -2147483647 - 1;
  return static_cast<int>(value);
}

const char* const kFieldNames[7] = {"screenWidth", "screenHeight", "backdropSize", "overlaySize",
                                    "walkerSize",  "walkerCount",  "stripCount"};

void FieldsOf(const Settings& s, int out[7]) {
  const int values[7] = {s.screenWidth, s.screenHeight, s.backdropSize, s.overlaySize,
                         s.walkerSize,  s.walkerCount,  s.stripCount};
  memcpy(out, values, sizeof values);
}

// What ReadSettings makes of the file, by the rules of the settings file.
void ModelSettings(const uint8_t* data, size_t size, int fields[7], std::vector<std::string>* calls) {
  FieldsOf(Settings(), fields);
  size_t at = 0;
  std::string piece;
  for (int line = 0; line < 7 && NextPiece(data, size, &at, &piece); ++line) {
    if (line < 2 && piece[0] == '-') {
      fields[line] = line == 0 ? fake.screenWidth : fake.screenHeight;
      calls->push_back(line == 0 ? "GetSystemMetrics(0)" : "GetSystemMetrics(1)");
    } else {
      fields[line] = ModelLineToInt(piece);
    }
  }
}

}  // namespace

std::string CheckSettingsInput(const uint8_t* data, size_t size) {
  const std::string& directory = ScratchDirectoryPath();
  WriteWholeFile(directory + "Mirvane.ini", data, size);

  ResetFake();
  char* savedDirectory = shell.programDirectory;
  shell.programDirectory = strdup(directory.c_str());
  settings = Settings();
  ReadSettings();
  free(shell.programDirectory);
  shell.programDirectory = savedDirectory;

  int expected[7];
  std::vector<std::string> expectedCalls;
  ModelSettings(data, size, expected, &expectedCalls);

  int got[7];
  FieldsOf(settings, got);
  for (int i = 0; i < 7; ++i) {
    if (got[i] != expected[i]) {
      return Format("%s is %d, the file says %d", kFieldNames[i], got[i], expected[i]);
    }
  }
  std::string calls;
  for (const std::string& call : fake.calls) calls += call + "; ";
  bool callsAsExpected = fake.calls == expectedCalls;
  // The log is given back within the input, so libFuzzer sees no growing heap.
  ResetFake();
  if (!callsAsExpected) return "host calls while reading: " + calls;
  return "";
}

std::string CheckPictureInput(const uint8_t* data, size_t size) {
  uint8_t head[6] = {};
  size_t headSize = size < 6 ? size : 6;
  for (size_t i = 0; i < headSize; ++i) head[i] = data[i];
  const uint8_t* fileBytes = data + headSize;
  size_t fileSize = size - headSize;
  int anySize = static_cast<int>(static_cast<uint32_t>(head[0]) | static_cast<uint32_t>(head[1]) << 8 |
                                 static_cast<uint32_t>(head[2]) << 16 | static_cast<uint32_t>(head[3]) << 24);
  int edge = (head[4] | head[5] << 8) % 272 - 8;

  const std::string path = ScratchDirectoryPath() + "picture.bmp";
  WriteWholeFile(path, fileBytes, fileSize);

  // The buffer size for any int: 0 for what a 32-bit program cannot hold.
  uint64_t anyBytes = anySize <= 0 ? 0 : static_cast<uint64_t>(anySize) * static_cast<uint64_t>(anySize) * 4;
  size_t expectedBytes = anyBytes > 2147483647u ? 0 : static_cast<size_t>(anyBytes);
  if (KeyedBmpBufferBytes(anySize) != expectedBytes) {
    return Format("KeyedBmpBufferBytes(%d) is %zu, not %zu", anySize, KeyedBmpBufferBytes(anySize),
                  expectedBytes);
  }
  // Such a size must be refused before anything is read or uploaded.
  if (expectedBytes == 0 && LoadKeyedBmpTexture(1, path.c_str(), anySize) != 0) {
    return Format("LoadKeyedBmpTexture took size %d", anySize);
  }
  if (edge <= 0) {
    if (KeyedBmpBufferBytes(edge) != 0 || LoadKeyedBmpTexture(1, path.c_str(), edge) != 0) {
      return Format("edge %d was not refused", edge);
    }
    return "";
  }

  size_t pixels = static_cast<size_t>(edge) * edge;
  if (KeyedBmpBufferBytes(edge) != pixels * 4) return Format("wrong buffer size for edge %d", edge);
  // Exactly the buffer the loader allocates, so a write past it is caught.
  unsigned char* rgba = static_cast<unsigned char*>(malloc(pixels * 4));
  FILE* file = fopen(path.c_str(), "rb");
  if (rgba == nullptr || file == nullptr) {
    perror("mirvane fuzz: decoding");
    abort();
  }
  DecodeKeyedBmp(file, edge, rgba);
  fclose(file);

  std::string failure;
  auto byteAt = [&](size_t k) -> unsigned char { return k < fileSize ? fileBytes[k] : 0xFF; };
  for (size_t i = 0; i < pixels && failure.empty(); ++i) {
    unsigned char blue = byteAt(54 + 3 * i), green = byteAt(55 + 3 * i), red = byteAt(56 + 3 * i);
    unsigned char alpha = (red | green | blue) ? 255 : 0;
    const unsigned char* p = rgba + 4 * i;
    if (p[0] != red || p[1] != green || p[2] != blue || p[3] != alpha) {
      failure = Format("edge %d, pixel %zu is %02x%02x%02x/%02x, the file says %02x%02x%02x/%02x", edge,
                       i, p[0], p[1], p[2], p[3], red, green, blue, alpha);
    }
  }
  free(rgba);
  if (!failure.empty()) return failure;

  if (LoadKeyedBmpTexture(1, path.c_str(), edge) != 1) return Format("edge %d did not load", edge);
  if (LoadKeyedBmpTexture(1, (path + ".missing").c_str(), edge) != 0) return "a missing file loaded";
  return "";
}

std::string CheckSaverRunInput(const uint8_t* data, size_t size) {
  uint8_t head[4] = {};
  size_t headSize = size < 4 ? size : 4;
  for (size_t i = 0; i < headSize; ++i) head[i] = data[i];
  size_t lineLength = head[3] & 63;
  if (lineLength > size - headSize) lineLength = size - headSize;
  std::string commandLine(reinterpret_cast<const char*>(data + headSize), lineLength);
  commandLine = commandLine.c_str();  // the host's command line is a C string
  const uint8_t* iniBytes = data + headSize + lineLength;
  size_t iniSize = size - headSize - lineLength;

  // Settings whose sizes only make a case slow (a picture of 23,000 pixels loads, but takes
  // gigabytes and seconds) are left to the settings and picture targets.
  int fields[7];
  std::vector<std::string> ignored;
  ModelSettings(iniBytes, iniSize, fields, &ignored);
  for (int i = 2; i < 7; ++i) {
    if (fields[i] > (i < 5 ? 300 : 3000)) return "";
  }

  // The saver opens "<directory>Mirvane.ini" with the directory from its command line: a
  // relative one with backslashes names files in the scratch directory.
  std::string previous = std::filesystem::current_path().string();
  if (chdir(ScratchDirectoryPath().c_str()) != 0) {
    perror("mirvane fuzz: chdir");
    abort();
  }
  WriteWholeFile(RunPath("Mirvane.ini"), iniBytes, iniSize);
  // An 8 by 8 picture, one pixel in three black; the loader skips the header unread.
  std::vector<uint8_t> picture(54, 0);
  for (int i = 0; i < 64; ++i) {
    const uint8_t pixel[3] = {0x80, 0x60, 0x40};
    for (uint8_t byte : pixel) picture.push_back(i % 3 ? byte : 0);
  }
  int missing = (head[0] >> 3) & 7;
  for (int i = 0; i < 6; ++i) {
    if (i + 1 == missing) {
      remove(RunPath(kScenePictures[i]).c_str());
    } else if (access(RunPath(kScenePictures[i]).c_str(), F_OK) != 0) {
      WriteWholeFile(RunPath(kScenePictures[i]), picture.data(), picture.size());
    }
  }

  ResetProgramState();
  fake.commandLine = commandLine;
  fake.displayResult = head[0] & 1 ? DISP_CHANGE_BADMODE : DISP_CHANGE_SUCCESSFUL;
  fake.cursorReadable = !(head[0] & 2);
  fake.mutexLastError = head[0] & 4 ? ERROR_ALREADY_EXISTS : 0;
  fake.formatColourBits = head[0] & 64 ? 8 : 24;
  fake.yesNoAnswer = head[0] & 128 ? IDNO : IDYES;
  fake.registerClassFails = head[1] & 1;
  fake.createWindowFails = head[1] & 2;
  fake.chosenFormat = head[1] & 4 ? 0 : 1;
  fake.setPixelFormatFails = head[1] & 8;
  fake.describeFails = head[1] & 16;
  fake.createContextFails = head[1] & 32;
  fake.makeCurrentFails = head[1] & 64;
  int frames = head[2] & 15;
  bool byMouse = head[2] & 16;
  fake.ticksPerRead = static_cast<DWORD>(head[2] >> 5) * 5;
  fake.maxSwaps = 64;
  auto endRun = [byMouse] {
    if (byMouse) {
      fake.cursor.x += 6;
    } else {
      QueueMessage(WM_KEYDOWN, 'A');
    }
  };
  // Before the first frame only a key can end it: the scene takes the cursor's place then.
  if (frames == 0) QueueMessage(WM_KEYDOWN, 'A');
  fake.onSwap = [frames, endRun](int swap) {
    if (swap == frames) endRun();
  };

  int exitCode = WinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL);

  std::string failure;
  int switches = 0;
  std::string lastDisplayCall;
  bool switched = false;
  for (const std::string& call : fake.calls) {
    if (call.compare(0, 23, "ChangeDisplaySettingsA(") != 0) continue;
    lastDisplayCall = call;
    if (call != "ChangeDisplaySettingsA(null, 0)") {
      ++switches;
      switched = fake.displayResult == DISP_CHANGE_SUCCESSFUL;
    }
  }
  bool contextMade = CallIndex("wglCreateContext") >= 0 && !fake.createContextFails;
  if (fake.runaway) {
    failure = "the run did not end when the user asked";
  } else if (switches > 1) {
    failure = "the display mode was switched more than once";
  } else if (switches == 1 && lastDisplayCall != "ChangeDisplaySettingsA(null, 0)") {
    failure = "the display mode was left as the saver set it";
  } else if (exitCode != (switched ? 1 : 0)) {
    failure = Format("exit code %d after %s", exitCode, switched ? "a run" : "no display switch");
  } else if (fake.cursorShowCount < 0) {
    failure = "the cursor was left hidden";
  } else if (contextMade && CallIndex("wglDeleteContext(handle)") < 0) {
    failure = "the GL context was not deleted";
  } else if (shell.programDirectory || shell.saverGlContext || scene.backdropVertices ||
             scene.overlayVertices || scene.stripTexCoords || scene.walkers || scene.sortTree) {
    failure = "the run kept memory or a context after it ended";
  }
  if (!failure.empty()) {
    std::string calls;
    for (const std::string& call : fake.calls) calls += "\n  " + call;
    failure += "; command line \"" + commandLine + "\"; host calls:" + calls;
  }
  ResetProgramState();
  if (chdir(previous.c_str()) != 0) {
    perror("mirvane fuzz: chdir back");
    abort();
  }
  return failure;
}
