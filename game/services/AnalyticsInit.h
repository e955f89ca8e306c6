#pragma once
// Starts the analytics layer before the first frame of its scene.

#include "engine/scene/Component.h"

namespace salto::game {

class AnalyticsInit final : public Component {
  SALTO_COMPONENT(AnalyticsInit)

 public:
  /// Calls the analytics layer's initialise operation (harmless when called again).
  void OnStart() override;
};

}  // namespace salto::game
