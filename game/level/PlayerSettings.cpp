/*
 * Pairs the fields of the tuning record with the text keys that describe them to the field
 * builder. The setters in the header write the same members, so they replace whatever was loaded.
 */
#include "game/level/PlayerSettings.h"

namespace salto::game {

void PlayerSettings::Reflect(FieldBuilder<PlayerSettings>& f) {
  f.Add("_forceUp", &PlayerSettings::_forceUp);
  f.Add("_speedForward", &PlayerSettings::_speedForward);
  f.Add("_defaultSpeedRotate", &PlayerSettings::_defaultSpeedRotate);
  f.Add("_speedRotate", &PlayerSettings::_speedRotate);
  f.Add("_speedRotateHorizontal", &PlayerSettings::_speedRotateHorizontal);
  f.Add("_delayGround", &PlayerSettings::_delayGround);
  // Key and member share this spelling; changing the key would stop it matching data written with
  // it.
  f.Add("_raycastLenght", &PlayerSettings::_raycastLenght);
  f.Add("_colliderHeightUp", &PlayerSettings::_colliderHeightUp);
  f.Add("_colliderHeightDown", &PlayerSettings::_colliderHeightDown);
  f.Add("_startScale", &PlayerSettings::_startScale);
  f.Add("_scaleTorus", &PlayerSettings::_scaleTorus);
  f.Add("_playGameMode", &PlayerSettings::_playGameMode);
  f.Add("_tapDelay", &PlayerSettings::_tapDelay);
}

}  // namespace salto::game
