#include "fuzz/FuzzTargets.h"

#include <string_view>

#include "app/Registration.h"
#include "engine/core/Log.h"
#include "engine/io/SceneBuilder.h"
#include "engine/io/SceneParser.h"
#include "engine/scene/Engine.h"

namespace salto::fuzz {
namespace {

void InitOnce() {
  static const bool done = [] {
    Log::SetEchoToStderr(false);
    app::RegisterAllComponents();
    return true;
  }();
  (void)done;
}

}  // namespace

void SceneLoader(const std::uint8_t* data, std::size_t size) {
  InitOnce();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Result<SceneDefinition> definition = SceneParser::ParseScene(text, "<fuzz>", "fuzz");
  if (!definition) return;
  Result<std::unique_ptr<Scene>> scene = SceneBuilder::BuildScene(definition.Value(), -1);
  if (!scene) return;
  Engine engine;
  engine.AttachScene(std::move(scene).Value(), LoadMode::Single);
  engine.RunFrames(2, 1.0f / 60.0f);
}

}  // namespace salto::fuzz
