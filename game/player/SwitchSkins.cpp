/*
 * Exposes the table's fields to the engine and, each frame, compares the requested index with the
 * last one applied, so an outfit is put on once per change. Both indices start at 0, so a preview
 * left at 0 changes nothing until another index is chosen.
 */
#include "game/player/SwitchSkins.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace salto::game {

void SwitchSkins::Skin::Reflect(FieldBuilder<Skin>& f) {
  f.Add("mesh", &Skin::mesh);
  f.Add("col", &Skin::col);
  f.Add("texture", &Skin::texture);
}

void SwitchSkins::Reflect(FieldBuilder<Component>& f) {
  f.Add("n", &SwitchSkins::n);
  f.Add("smr", &SwitchSkins::smr);
  f.Add("psRends", &SwitchSkins::psRends);
  f.Add("skins", &SwitchSkins::skins);
  f.Add("_defaultColor", &SwitchSkins::_defaultColor);
  f.Add("_defaultColorDisc", &SwitchSkins::_defaultColorDisc);
}

void SwitchSkins::OnUpdate() {
  if (skins.empty()) {
    if (!_reportedEmpty) {
      LogError("SwitchSkins on {}: the skin table is empty; it needs at least one outfit", GetSceneObject().Path());
      _reportedEmpty = true;
    }
    return;
  }
  // The empty table has to return first: std::clamp with an upper bound of -1 is undefined. With
  // three outfits, 7 becomes 2 and -4 becomes 0.
  n = std::clamp(n, 0, static_cast<std::int32_t>(skins.size()) - 1);
  if (n == nOld) return;
  const Skin& skin = skins[static_cast<std::size_t>(n)];
  if (SkinnedMeshRenderer* body = smr.Get()) body->SetSharedMesh(skin.mesh);
  for (const Handle<Renderer>& handle : psRends) {
    if (Renderer* renderer = handle.Get()) renderer->GetMaterial()->SetColor("_Color", skin.col);
  }
  if (!psRends.empty()) {
    if (Renderer* first = psRends.front().Get()) {
      first->GetSceneObject().SetActive(false);
      first->GetSceneObject().SetActive(true);
    }
  }
  nOld = n;
}

}  // namespace salto::game
