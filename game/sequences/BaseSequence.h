#pragma once
// The sequence runner: plays its list of steps, one after another, each time its scene
// object becomes active.

#include <memory>
#include <vector>

#include "engine/scene/Component.h"
#include "game/sequences/ISequence.h"

namespace salto::game {

class BaseSequence final : public Component {
  SALTO_COMPONENT(BaseSequence)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  void OnActivate() override;

  /// The steps, in play order (owned; the same objects play again on every activation).
  const std::vector<std::unique_ptr<ISequence>>& Steps() const { return _sequences; }
  std::vector<std::unique_ptr<ISequence>>& Steps() { return _sequences; }

 private:
  Routine PlaySequence();

  std::vector<std::unique_ptr<ISequence>> _sequences;
};

}  // namespace salto::game
