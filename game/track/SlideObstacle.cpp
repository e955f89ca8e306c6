/*
 * Supplies the slide's tuning fields and checks them as one question: push strength first, then
 * end position. The first problem found is the only one returned.
 */
#include "game/track/SlideObstacle.h"

#include <fmt/format.h>

#include "engine/physics/BoxCollider.h"
#include "game/track/TriggerVolume.h"

namespace salto::game {

void SlideObstacle::Reflect(FieldBuilder<Component>& f) {
  f.Add("_endSlide", &SlideObstacle::_endSlide);
  f.Add("_speedSlide", &SlideObstacle::_speedSlide, Range{kMinPush, kMaxPush});
  f.Add("_speedSlideDown", &SlideObstacle::_speedSlideDown);
}

std::string SlideObstacle::WhyItCannotCarry() const {
  // The negated form also refuses NaN, since both comparisons are false for it.
  if (!(_speedSlide >= kMinPush && _speedSlide <= kMaxPush)) {
    return fmt::format("SlideObstacle._speedSlide is {}: a slide needs a push toward its end from {} to {} N, or she "
                       "stays on it",
                       _speedSlide, kMinPush, kMaxPush);
  }
  const SceneObject* end = _endSlide.Get();
  if (end == nullptr) return {};
  for (const BoxCollider* box : GetSceneObject().GetComponents<BoxCollider>()) {
    // Solid boxes are skipped; an end exactly on a trigger's face counts as inside and is refused.
    if (box->IsTrigger() && InsideBox(*box, end->GetTransform().Position())) {
      return fmt::format("the end {} lies inside the slide's trigger: pushed toward it, she never leaves the slide",
                         end->Path());
    }
  }
  return {};
}

}  // namespace salto::game
