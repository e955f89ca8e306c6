#pragma once
// The directional light (the sun): it shines along its transform's forward axis. The
// first active light is the one the scene is lit by.

#include "engine/math/Color.h"
#include "engine/render/FrameList.h"
#include "engine/scene/Component.h"

namespace salto {

class Light final : public Component {
  SALTO_COMPONENT(Light)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// The first active light, or nullptr.
  static Light* Main();

  Color GetColor() const { return _color; }
  void SetColor(const Color& color) { _color = color; }
  float Intensity() const { return _intensity; }
  void SetIntensity(float intensity) { _intensity = intensity; }
  bool Shadows() const { return _shadows; }
  void SetShadows(bool shadows) { _shadows = shadows; }

  /// The light as the frame needs it.
  LightData MakeLightData() const;

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  Color _color = Color::FromBytes(255, 246, 232);
  float _intensity = 1.0f;
  bool _shadows = true;
  float _shadowStrength = 0.6f;
  float _shadowDistance = 40.0f;
};

}  // namespace salto
