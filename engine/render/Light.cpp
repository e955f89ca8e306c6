/*
 * Keeps a list of active lights through the activation callbacks and packs a light's settings into
 * the plain data a frame carries. The main light is the front of that list, so deactivating it
 * lets another active light take over.
 */
#include "engine/render/Light.h"

#include "engine/render/ActiveList.h"
#include "engine/scene/SceneObject.h"

namespace salto {

void Light::Reflect(FieldBuilder<Component>& f) {
  f.Add("_color", &Light::_color);
  f.Add("_intensity", &Light::_intensity);
  f.Add("_shadows", &Light::_shadows);
  f.Add("_shadowStrength", &Light::_shadowStrength);
  f.Add("_shadowDistance", &Light::_shadowDistance);
}

Light* Light::Main() {
  const auto& all = ActiveList<Light>::All();
  return all.empty() ? nullptr : all.front();
}

LightData Light::MakeLightData() const {
  LightData data;
  data.present = true;
  data.direction = math::SafeNormalize(GetTransform().Forward());
  data.color = _color;
  data.intensity = _intensity;
  data.shadows = _shadows;
  // Out-of-range settings are corrected only in the frame's copy: a strength of 1.4 goes out as 1,
  // a distance of 0 as 1 metre, while the fields keep their values.
  data.shadowStrength = std::clamp(_shadowStrength, 0.0f, 1.0f);
  data.shadowDistance = std::max(_shadowDistance, 1.0f);
  return data;
}

void Light::OnActivate() { ActiveList<Light>::Add(this); }
void Light::OnDeactivate() { ActiveList<Light>::Remove(this); }

}  // namespace salto
