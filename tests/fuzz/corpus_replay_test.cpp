// Every saved fuzz input (the seed corpus and the inputs that once found a fault) replayed
// through the fuzz targets' checks, so they hold in every build of the native tests: plain,
// under the sanitizers and under valgrind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_checks.h"
#include "test_files.h"

namespace {

struct Target {
  const char* name;
  std::string (*check)(const uint8_t* data, size_t size);
};

std::vector<std::filesystem::path> SavedInputs(const char* target) {
  std::vector<std::filesystem::path> inputs;
  for (const char* kind : {"corpus", "regressions"}) {
    std::filesystem::path directory = std::filesystem::path(MIRVANE_FUZZ_DIR) / kind / target;
    if (!std::filesystem::is_directory(directory)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

TEST(FuzzCorpus, EverySavedInputPassesItsTargetsChecks) {
  const Target targets[] = {{"settings", CheckSettingsInput},
                            {"picture", CheckPictureInput},
                            {"saver_run", CheckSaverRunInput}};
  for (const Target& target : targets) {
    SCOPED_TRACE(target.name);
    ResetProgramState();
    std::vector<std::filesystem::path> inputs = SavedInputs(target.name);
    // A wrong path must not pass as an empty corpus.
    EXPECT_FALSE(inputs.empty()) << "no saved inputs under " << MIRVANE_FUZZ_DIR;
    for (const std::filesystem::path& input : inputs) {
      std::ifstream in(input, std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ("", target.check(bytes.data(), bytes.size())) << input;
    }
  }
  ResetProgramState();
}

}  // namespace
