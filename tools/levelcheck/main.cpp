// salto_levelcheck: checks the scenes of the build (assets/build.json) and any scene files
// named on the command line for the data the game relies on, and exits non-zero naming
// the file and the object of every problem.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "registration/Registration.h"
#include "tools/levelcheck/LevelCheck.h"

int main(int argc, char** argv) {
  using namespace salto;
  std::vector<std::string> files;
  levelcheck::SceneRole role = levelcheck::SceneRole::Auto;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("usage: salto_levelcheck [--assets DIR] [--not-level] [SCENE.json ...]\n"
                  "Checks every scene of DIR/build.json (default: the shipped assets) and each scene file given.\n"
                  "A given file is a level when it holds a GameManager or a player; with --not-level only the\n"
                  "elements it holds are checked (previews, test scenes).\n");
      return 0;
    }
    if (arg == "--not-level") {
      role = levelcheck::SceneRole::NotLevel;
      continue;
    }
    if (arg == "--assets" && i + 1 < argc) {
      Application::SetAssetsFolder(argv[++i]);
      continue;
    }
    files.push_back(arg);
  }
  registration::RegisterAllComponents();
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
