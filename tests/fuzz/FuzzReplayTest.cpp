// Every input a fuzzer once found to crash is kept under tests/fuzz/<target>/ and fed
// again to the same entry point here, so a fixed crash stays fixed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"

namespace salto {
namespace {

std::vector<std::filesystem::path> InputsOf(const std::string& target) {
  std::vector<std::filesystem::path> files;
  const auto folder = std::filesystem::path(SALTO_FUZZ_INPUTS) / target;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

void Replay(const std::string& target, void (*entry)(const std::uint8_t*, std::size_t)) {
  for (const auto& file : InputsOf(target)) {
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
}

TEST(FuzzReplay, SceneLoader) { Replay("scene-loader", &fuzz::SceneLoader); }

// The folder under tests/fuzz/ that keeps a target's inputs, and its entry point.
struct Target {
  const char* folder;
  void (*entry)(const std::uint8_t*, std::size_t);
};

// The parsers of stored text and files, and of asset descriptions (the scene loader has
// its own test above).
const Target kTargets[] = {
    {"int-array-json", &fuzz::IntArrayJson},
    {"double-text", &fuzz::DoubleText},
    {"saved-record", &fuzz::SavedRecord},
    {"preference-file", &fuzz::PreferenceFile},
    {"mesh-description", &fuzz::MeshDescription},
    {"sound-description", &fuzz::SoundDescription},
    {"pipe-description", &fuzz::PipeDescription},
};

TEST(FuzzReplay, EveryKeptInputOfTheStoredTextParsersRunsClean) {
  for (const Target& target : kTargets) {
    SCOPED_TRACE(target.folder);
    Replay(target.folder, target.entry);
  }
}

// The seeds the fuzzers start from run through their targets here too, so a seed that
// a change breaks shows up in the normal test run, not only under the fuzzer.
TEST(FuzzReplay, EverySeedRunsCleanThroughItsTarget) {
  for (const Target& target : kTargets) {
    SCOPED_TRACE(target.folder);
    const auto folder = std::filesystem::path(SALTO_FUZZ_SEEDS) / target.folder;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      target.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++seeds;
    }
    EXPECT_GT(seeds, 0) << "a target without seeds";
  }
}

}  // namespace
}  // namespace salto
