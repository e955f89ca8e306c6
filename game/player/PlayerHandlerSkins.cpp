// PlayerHandler: outfits from the skin table (the start outfit, a ring's outfit and the
// shuffle bag).

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/DeferredCalls.h"
#include "engine/scene/Engine.h"
#include "game/player/PlayerHandler.h"

namespace salto::game {

// Fills the draw pool with each index of the table, puts on outfit 0 and takes 0 back out, so a
// table of three leaves {1, 2} to draw from. The indices are appended, not replaced: the pool must
// be empty on entry, or outfits would be in it twice. The flag drives both the tint and the effect
// restart.
void PlayerHandler::InitmMesh(bool isParticle) {
  SwitchSkins* table = _skinsSwitch.Get();
  if (table == nullptr || table->Skins().empty()) {
    LogError("PlayerHandler on {}: {}; she keeps the body mesh she has", GetSceneObject().Path(),
             table == nullptr ? "_skinsSwitch is not set" : "the skin table is empty");
    return;
  }
  const auto count = static_cast<std::int32_t>(table->Skins().size());
  for (std::int32_t i = 0; i < count; ++i) _numberMesh.push_back(i);
  PutOnOutfit(0, isParticle, isParticle);
  if (auto it = std::find(_numberMesh.begin(), _numberMesh.end(), 0); it != _numberMesh.end()) _numberMesh.erase(it);
}

// Leaves the draw pool alone, so an outfit chosen here can still come up in a random draw. A
// missing table counts as zero outfits, so no index passes.
void PlayerHandler::SelectedSkin(std::int32_t mesh) {
  const SwitchSkins* table = _skinsSwitch.Get();
  const std::size_t count = table != nullptr ? table->Skins().size() : 0;
  if (mesh < 0 || static_cast<std::size_t>(mesh) >= count) {
    LogError("PlayerHandler on {}: outfit {} is outside the skin table ({} outfits); the outfit stays",
             GetSceneObject().Path(), mesh, count);
    return;
  }
  PutOnOutfit(mesh, true, true);
}

// Draws without replacement. When the pool has run out, the call refills it and puts on outfit 0
// instead of a random one.
void PlayerHandler::RandomSelectedSkins() {
  if (_numberMesh.empty()) {
    InitmMesh(true);
    return;
  }
  const SwitchSkins* table = _skinsSwitch.Get();
  if (table == nullptr || table->Skins().empty()) {
    LogError("PlayerHandler on {}: no skin table to draw an outfit from", GetSceneObject().Path());
    return;
  }
  const int p = Engine::Get().GetRandom().Range(0, static_cast<int>(_numberMesh.size()));
  const std::int32_t k = _numberMesh[static_cast<std::size_t>(p)];
  if (k < 0 || static_cast<std::size_t>(k) >= table->Skins().size()) {
    // The table shrank since the pool was filled.
    LogError("PlayerHandler on {}: outfit {} of the pool is outside the skin table; dropped", GetSceneObject().Path(), k);
    _numberMesh.erase(std::find(_numberMesh.begin(), _numberMesh.end(), k));
    return;
  }
  PutOnOutfit(k, true, false);
  _numberMesh.erase(std::find(_numberMesh.begin(), _numberMesh.end(), k));
  RestartEffect();
}

// The tint changes at once, the mesh only after _duartionMesh. Neither the table nor the index is
// checked here, so callers must do that first.
void PlayerHandler::PutOnOutfit(std::int32_t index, bool tint, bool restartEffect) {
  const SwitchSkins::Skin& skin = _skinsSwitch->Skins()[static_cast<std::size_t>(index)];
  const std::shared_ptr<Mesh> mesh = skin.mesh;
  const Handle<SkinnedMeshRenderer> body = _skinnedMeshRenderer;
  // The delayed call holds its own mesh pointer, so a table edited meanwhile cannot take the mesh
  // away, and it resolves the renderer handle only when it runs.
  DeferredCall::After(_duartionMesh, *this, [body, mesh] {
    if (SkinnedMeshRenderer* renderer = body.Get()) renderer->SetSharedMesh(mesh);
  });
  if (tint) {
    for (const Handle<Renderer>* handle : {&_psRend, &_psRend2}) {
      if (Renderer* renderer = handle->Get()) renderer->GetMaterial()->SetColor("_Color", skin.col);
    }
  }
  if (restartEffect) RestartEffect();
}

void PlayerHandler::RestartEffect() {
  if (Renderer* effect = _psRend.Get()) {
    effect->GetSceneObject().SetActive(false);
    effect->GetSceneObject().SetActive(true);
  }
}

}  // namespace salto::game
