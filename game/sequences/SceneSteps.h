#pragma once
// The scene steps of scripted sequences and two small scene components: load a scene by
// name (replacing or added), unload one, show the banner slot, and — as components — load
// a scene by build index at start and keep an object across scene loads.

#include <cstdint>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/SceneLoading.h"
#include "game/sequences/ISequence.h"

namespace salto::game {

/// Starts loading a scene by name in single mode and goes on after one frame, without
/// waiting for the load.
class LoadScene final : public ISequence {
 public:
  static void Reflect(FieldBuilder<ISequence>& f);
  void Init() override {}
  Routine Do() override;

  std::string _scene;
};

/// Loads a scene by name added to the loaded ones, and ends once it is loaded.
class LoadSceneAsync final : public ISequence {
 public:
  static void Reflect(FieldBuilder<ISequence>& f);
  void Init() override {}
  Routine Do() override;

  std::string _scene;
  AsyncOperation _asyncOperation;  ///< the last load this step started
};

/// Starts unloading a loaded scene by name (with all its objects) and goes on after one frame.
class UnLoadSceneAsync final : public ISequence {
 public:
  static void Reflect(FieldBuilder<ISequence>& f);
  void Init() override {}
  Routine Do() override;

  std::string _scene;
};

/// The banner slot: waits one frame and does nothing else.
class LoadBanner final : public ISequence {
 public:
  void Init() override {}
  Routine Do() override;
};

/// Before its first frame, loads the scene with build index `_scene` in single mode.
class LoadAsyncScene final : public Component {
  SALTO_COMPONENT(LoadAsyncScene)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnStart() override;

 private:
  Routine Do();

  std::int32_t _scene = 0;
  AsyncOperation _asyncOperation;
};

/// Keeps its scene object across scene loads.
class DontDestroy final : public Component {
  SALTO_COMPONENT(DontDestroy)

 public:
  void OnCreate() override;
};

}  // namespace salto::game
