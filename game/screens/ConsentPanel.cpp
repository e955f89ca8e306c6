/*
 * Ties the consent screen's visibility to the stored flag: activation reads it, accepting writes
 * it, and both can hide the object.
 */
#include "game/screens/ConsentPanel.h"

#include "engine/scene/SceneObject.h"
#include "modules/saves/Saves.h"

namespace salto::game {

void ConsentPanel::OnActivate() {
  if (modules::saves::Saves::PrivacyPolicy().Value() == 1) GetSceneObject().SetActive(false);
}

void ConsentPanel::OnAccept() {
  modules::saves::Saves::PrivacyPolicy().SetValue(1);
  GetSceneObject().SetActive(false);
}

}  // namespace salto::game
