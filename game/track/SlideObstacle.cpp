#include "game/track/SlideObstacle.h"

namespace salto::game {

void SlideObstacle::Reflect(FieldBuilder<Component>& f) {
  f.Add("_endSlide", &SlideObstacle::_endSlide);
  f.Add("_speedSlide", &SlideObstacle::_speedSlide);
  f.Add("_speedSlideDown", &SlideObstacle::_speedSlideDown);
}

}  // namespace salto::game
