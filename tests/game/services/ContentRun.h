#pragma once
// The test level (assets/scenes/tests/track_run.json) rebuilt from the shipped content:
// the playable girl (prefabs/player.json) and the track prefabs (prefabs/track/) in the
// test prefabs' places, so the shipped elements are played through the same road.

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Application.h"

namespace salto::test {

inline std::string ContentRunLevel() {
  std::ifstream in(Application::AssetsFolder() / "scenes/tests/track_run.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string level = text.str();
  auto replace = [&](const std::string& from, const std::string& to) {
    for (std::size_t at = level.find(from); at != std::string::npos; at = level.find(from, at + to.size())) {
      level.replace(at, from.size(), to);
    }
  };
  replace("prefabs/tests/girl.json", "prefabs/player.json");
  replace("prefabs/tests/", "prefabs/track/");
  return level;
}

}  // namespace salto::test
