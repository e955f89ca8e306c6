#pragma once
// The boot sequence's step that loads the level the stored progress picks.

#include "engine/scene/SceneLoading.h"
#include "game/sequences/ISequence.h"

namespace salto::game {

/// Loads, in single mode, the level scene that the stored level counter selects (the
/// same cycle as a restart: build index (counter mod (count − 1)) + 1) and ends once it is
/// loaded. With fewer than two scenes in the build it logs an error and ends at once.
class LoadProgressLevel final : public ISequence {
 public:
  void Init() override {}
  Routine Do() override;

 private:
  AsyncOperation _asyncOperation;
};

}  // namespace salto::game
