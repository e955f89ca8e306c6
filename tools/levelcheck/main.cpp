// salto_levelcheck: checks the scenes of the build (assets/build.json) and any scene files
// named on the command line for the data the game relies on, and exits non-zero naming
// the file and the object of every problem.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "registration/Registration.h"
#include "tools/levelcheck/Fairness.h"
#include "tools/levelcheck/LevelCheck.h"

namespace {

/// The fairness sweep of the given levels (all levels of the build when none): a table per
/// level, the figures, and a non-zero exit when a level fails the windows it must give.
int RunFairness(const std::vector<int>& wanted) {
  using namespace salto;
  Result<std::unique_ptr<FileSceneSource>> build = FileSceneSource::Open(Application::AssetsFolder() / "build.json");
  if (!build) {
    std::printf("fairness: %s\n", build.GetError().ToString().c_str());
    return 1;
  }
  std::vector<int> levels = wanted;
  if (levels.empty()) {
    for (int i = 1; i < build.Value()->SceneCount(); ++i) levels.push_back(i);
  }
  // The runs keep their stored values (coins, the level counter) out of the person's own.
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("salto-fairness-" + std::to_string(static_cast<long>(getpid())));
  Application::SetDataFolder(data);
  // The game's chatter (every trigger of thousands of replays) stays out of the table.
  Log::SetEchoPlainMessages(false);
  levelcheck::FairnessOptions options;
  options.verbose = std::getenv("SALTO_FAIRNESS_VERBOSE") != nullptr;
  std::vector<levelcheck::LevelFairness> results;
  std::vector<std::string> failures;
  for (const int index : levels) {
    if (index < 1 || index >= build.Value()->SceneCount()) {
      std::printf("fairness: the build has no level %d (levels are 1 to %d)\n", index, build.Value()->SceneCount() - 1);
      return 1;
    }
    results.push_back(levelcheck::SweepLevel(*build.Value(), index, options));
    std::printf("%s", levelcheck::FairnessTable(results.back(), options).c_str());
    std::fflush(stdout);
    for (std::string& failure : levelcheck::FairnessFailures(results.back(), options)) failures.push_back(std::move(failure));
  }
  std::error_code ignored;
  std::filesystem::remove_all(data, ignored);
  std::printf("%s", levelcheck::FairnessFigures(results, options).c_str());
  for (const std::string& failure : failures) std::printf("fairness: %s\n", failure.c_str());
  return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace salto;
  std::vector<std::string> files;
  levelcheck::SceneRole role = levelcheck::SceneRole::Auto;
  bool fairness = false;
  std::vector<int> fairnessLevels;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("usage: salto_levelcheck [--assets DIR] [--not-level] [SCENE.json ...]\n"
                  "       salto_levelcheck [--assets DIR] --fairness [--level N ...]\n"
                  "Checks every scene of DIR/build.json (default: the shipped assets) and each scene file given.\n"
                  "A given file is a level when it holds a GameManager or a player; with --not-level only the\n"
                  "elements it holds are checked (previews, test scenes).\n"
                  "--fairness replays the autopilot's run of each level (or of each --level N) with each input\n"
                  "shifted and stretched frame by frame, prints the windows that still win, and fails when one is\n"
                  "too narrow (docs/autopilot.md).\n");
      return 0;
    }
    if (arg == "--not-level") {
      role = levelcheck::SceneRole::NotLevel;
      continue;
    }
    if (arg == "--fairness") {
      fairness = true;
      continue;
    }
    if (arg == "--level" && i + 1 < argc) {
      char* end = nullptr;
      const long level = std::strtol(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0') {
        std::printf("salto_levelcheck: --level takes a level number, not '%s'\n", argv[i]);
        return 2;
      }
      fairnessLevels.push_back(static_cast<int>(level));
      continue;
    }
    if (arg == "--assets" && i + 1 < argc) {
      Application::SetAssetsFolder(argv[++i]);
      continue;
    }
    files.push_back(arg);
  }
  registration::RegisterAllComponents();
  if (fairness) return RunFairness(fairnessLevels);
  const std::vector<levelcheck::Problem> problems =
      levelcheck::CheckAll(Application::AssetsFolder() / "build.json", files, role);
  for (const levelcheck::Problem& problem : problems) std::printf("%s\n", problem.ToString().c_str());
  if (problems.empty()) {
    std::printf("levelcheck: no problems\n");
    return 0;
  }
  std::printf("levelcheck: %zu problem%s\n", problems.size(), problems.size() == 1 ? "" : "s");
  return 1;
}
