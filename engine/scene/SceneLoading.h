#pragma once
// Scene loading: what a load request names, where built scenes come from, and the
// handle that reports when an asynchronous load is done.

#include <memory>
#include <string>

#include "engine/core/Result.h"

namespace salto {

class Scene;

/// Loading a scene replaces every loaded scene except the persistent one (Single), or
/// adds it to them (Additive).
enum class LoadMode { Single, Additive };

/// Names a scene: by build index, by name in the build list, or by file path.
struct SceneKey {
  enum class Kind { Index, Name, File } kind = Kind::Index;
  int index = 0;
  std::string text;

  static SceneKey ByIndex(int index) { return {Kind::Index, index, {}}; }
  static SceneKey ByName(std::string name) { return {Kind::Name, 0, std::move(name)}; }
  static SceneKey ByFile(std::string path) { return {Kind::File, 0, std::move(path)}; }
  std::string Describe() const;
};

/// Builds detached scenes (no lifecycle calls yet) from their data; the io layer
/// provides the one that reads the build list and scene files.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  /// Number of scenes in the build list.
  virtual int SceneCount() const = 0;
  /// Name of the scene at a build index ("" when out of range).
  virtual std::string SceneName(int buildIndex) const = 0;
  /// Builds the named scene. A bad file gives an Error naming the file and place.
  virtual Result<std::unique_ptr<Scene>> BuildScene(const SceneKey& key) = 0;
};

/// Progress of one asynchronous load or unload. Done on a frame after the request.
class AsyncOperation {
 public:
  struct State {
    bool done = false;
    bool succeeded = false;
    std::string error;
  };

  AsyncOperation() = default;
  explicit AsyncOperation(std::shared_ptr<State> state) : _state(std::move(state)) {}

  /// True once the request has been applied (successfully or not). An empty handle is done.
  bool IsDone() const { return !_state || _state->done; }
  /// True when it was applied and succeeded.
  bool Succeeded() const { return _state && _state->done && _state->succeeded; }
  /// Why it failed ("" otherwise).
  const std::string& ErrorText() const;
  bool IsSet() const { return _state != nullptr; }

 private:
  std::shared_ptr<State> _state;
};

}  // namespace salto
