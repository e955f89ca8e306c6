/*
 * Supplies the sky, ambient light and fog settings for drawing. Components join a shared list on
 * activation and leave it on deactivation, and MakeData copies the fields of one into frame data.
 */
#include "engine/render/Environment.h"

#include "engine/render/ActiveList.h"

namespace salto {

void Environment::Reflect(FieldBuilder<Component>& f) {
  f.Add("skyTop", &Environment::skyTop);
  f.Add("skyHorizon", &Environment::skyHorizon);
  f.Add("skyBottom", &Environment::skyBottom);
  f.Add("ambientSky", &Environment::ambientSky);
  f.Add("ambientGround", &Environment::ambientGround);
  f.Add("ambientIntensity", &Environment::ambientIntensity);
  f.Add("fog", &Environment::fog);
  f.Add("fogColor", &Environment::fogColor);
  f.Add("fogStart", &Environment::fogStart);
  f.Add("fogEnd", &Environment::fogEnd);
}

Environment* Environment::Main() {
  const auto& all = ActiveList<Environment>::All();
  // The front is the earliest activated; when it deactivates, the next in line takes over.
  return all.empty() ? nullptr : all.front();
}

EnvironmentData Environment::MakeData() const {
  EnvironmentData d;
  d.skyTop = skyTop;
  d.skyHorizon = skyHorizon;
  d.skyBottom = skyBottom;
  d.ambientSky = ambientSky;
  d.ambientGround = ambientGround;
  d.ambientIntensity = ambientIntensity;
  d.fog = fog;
  d.fogColor = fogColor;
  d.fogStart = fogStart;
  // Keeps the fog range at least about 0.01 m long: a start of 50 with an end of 20 gives 50.01.
  d.fogEnd = std::max(fogEnd, fogStart + 0.01f);
  return d;
}

void Environment::OnActivate() { ActiveList<Environment>::Add(this); }
void Environment::OnDeactivate() { ActiveList<Environment>::Remove(this); }

}  // namespace salto
