#pragma once
// The scene's sky gradient, hemisphere ambient light and distance fog. The first active
// Environment is used; without one the defaults of EnvironmentData apply.

#include "engine/render/FrameList.h"
#include "engine/scene/Component.h"

namespace salto {

class Environment final : public Component {
  SALTO_COMPONENT(Environment)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// The first active environment, or nullptr.
  static Environment* Main();

  /// The settings as the frame needs them (colours sRGB; fog distances in metres).
  EnvironmentData MakeData() const;

  Color skyTop = EnvironmentData{}.skyTop;
  Color skyHorizon = EnvironmentData{}.skyHorizon;
  Color skyBottom = EnvironmentData{}.skyBottom;
  Color ambientSky = EnvironmentData{}.ambientSky;
  Color ambientGround = EnvironmentData{}.ambientGround;
  float ambientIntensity = EnvironmentData{}.ambientIntensity;
  bool fog = EnvironmentData{}.fog;
  Color fogColor = EnvironmentData{}.fogColor;
  float fogStart = EnvironmentData{}.fogStart;
  float fogEnd = EnvironmentData{}.fogEnd;

  void OnActivate() override;
  void OnDeactivate() override;
};

}  // namespace salto
