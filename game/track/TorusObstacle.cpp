/*
 * Sets a ring up at start, then reacts to being passed or hit. Every component finds its animator
 * and trigger, while the main one also takes scale, shape, colours and icon from the game
 * manager's settings and the player's skin table. Missing settings end that set-up early; a
 * missing part costs only its own step. ActivationObstacle and ToCloseTorus rely on handles found
 * in OnStart.
 */
#include "game/track/TorusObstacle.h"

#include "engine/core/Log.h"
#include "engine/scene/Time.h"
#include "game/level/GameManager.h"
#include "game/player/PlayerHandler.h"
#include "game/player/SwitchSkins.h"

namespace salto::game {
namespace {

// False as well when there is no manager or no settings, so a ring passed then plays no success
// effect. The mode is read afresh on each call, not remembered from OnStart.
bool IsObstacleMode() {
  const GameManager* manager = GameManager::Instance.Get();
  return manager != nullptr && manager->PlayerSettings() && manager->PlayerSettings()->PlayGameMode() == 0;
}

}  // namespace

void TorusObstacle::Reflect(FieldBuilder<Component>& f) {
  f.Add("_materialTorus", &TorusObstacle::_materialTorus);
  f.Add("_materialIcon", &TorusObstacle::_materialIcon);
  f.Add("_meshTorus", &TorusObstacle::_meshTorus);
  f.Add("_meshFilterTorus", &TorusObstacle::_meshFilterTorus);
  f.Add("_playerSkin", &TorusObstacle::_playerSkin);
  f.Add("_isParent", &TorusObstacle::_isParent);
  f.Add("_collidersChild", &TorusObstacle::_collidersChild);
  f.Add("_trueParticle", &TorusObstacle::_trueParticle);
  f.Add("_damageParticle", &TorusObstacle::_damageParticle);
}

void TorusObstacle::OnStart() {
  if (ParticleSystem* damage = _damageParticle.Get()) damage->Stop();
  if (ParticleSystem* success = _trueParticle.Get()) success->Stop();
  _animatorTorus = GetSceneObject().GetComponentInParent<Animator>();
  _collider = GetComponent<Collider>();
  // Components on the solid parts stop here, so the shared look is set once, by the main
  // component.
  if (!_isParent) return;

  const GameManager* manager = GameManager::Instance.Get();
  if (manager == nullptr || !manager->PlayerSettings()) {
    LogError("ring {}: no GameManager with a tuning record in the level; the ring keeps its look", GetSceneObject().Path());
    return;
  }
  const PlayerSettings& settings = *manager->PlayerSettings();
  const float scale = settings.ScaleTorus();
  GetTransform().SetLocalScale(Vec3(scale, 1.0f, scale));

  const PlayerHandler* player = manager->PlayerHandler();
  const SwitchSkins* table = player != nullptr ? player->GetSkins() : nullptr;
  const bool pickup = settings.PlayGameMode() != 0;
  const std::size_t shape = pickup ? 0 : 1;

  if (SceneObject* solids = _collidersChild.Get()) {
    solids->SetActive(!pickup);
  } else {
    LogError("ring {}: _collidersChild is not set", GetSceneObject().Path());
  }
  if (MeshFilter* filter = _meshFilterTorus.Get()) {
    // A list with one entry serves pickup mode (index 0), while obstacle mode asks for index 1,
    // logs the error and keeps the current shape.
    if (shape < _meshTorus.size()) {
      filter->SetMesh(_meshTorus[shape]);
    } else {
      LogError("ring {}: _meshTorus has no entry {} for {} mode; the shape stays", GetSceneObject().Path(), shape,
               pickup ? "pickup" : "obstacle");
    }
  }

  // The sign is tested before the cast, because -1 as size_t would become a huge index. With 5
  // outfits, 0 to 4 pass. A true result also guarantees that the table is not null, which the uses
  // below depend on.
  const bool outfitKnown =
      table != nullptr && _playerSkin >= 0 && static_cast<std::size_t>(_playerSkin) < table->Skins().size();
  if (!outfitKnown) {
    LogError("ring {}: outfit {} is not in the player's skin table ({} outfits); no tint and no icon",
             GetSceneObject().Path(), _playerSkin, table != nullptr ? table->Skins().size() : 0);
  }
  if (pickup) {
    if (outfitKnown) {
      const Color& col = table->Skins()[static_cast<std::size_t>(_playerSkin)].col;
      for (const Handle<Renderer>& handle : _materialTorus) {
        if (Renderer* renderer = handle.Get()) renderer->GetMaterial()->SetColor("_Color", col);
      }
    }
  } else if (table != nullptr) {
    // These colours don't depend on the outfit, so an unknown outfit still gets them here and
    // loses only its icon. Entry 0 takes the default colour and the later entries the disc colour,
    // so the order of the list matters.
    for (std::size_t i = 0; i < _materialTorus.size(); ++i) {
      if (Renderer* renderer = _materialTorus[i].Get()) {
        renderer->GetMaterial()->SetColor("_Color", i == 0 ? table->DefaultColor() : table->DefaultColorDisc());
      }
    }
  }
  if (outfitKnown) {
    if (Renderer* icon = _materialIcon.Get()) {
      icon->GetMaterial()->SetTexture("_MainTex", table->Skins()[static_cast<std::size_t>(_playerSkin)].texture);
    }
  }
}

void TorusObstacle::ActivationObstacle() {
  if (Animator* animator = _animatorTorus.Get()) animator->SetTrigger("Play");
  if (IsObstacleMode()) {
    if (ParticleSystem* success = _trueParticle.Get()) success->Play();
  }
  _isActive = true;
  // Solid parts kill on contact, so they go off with the trigger once the ring counts as passed.
  if (SceneObject* solids = _collidersChild.Get()) solids->SetActive(false);
  if (Collider* trigger = _collider.Get()) trigger->SetEnabled(false);
}

void TorusObstacle::DamageAnimation() {
  // The flag belongs to this component, so another component of the same ring can still react once
  // itself.
  if (_isDamage) return;
  _isDamage = true;
  if (ParticleSystem* damage = _damageParticle.Get()) damage->Play();
  if (GameManager* manager = GameManager::Instance.Get()) {
    StartRoutine(manager->DoColor(Color{1.0f, 1.0f, 1.0f, 0.0f}, Color{1.0f, 1.0f, 1.0f, 0.1f}));
  }
  Time::SetTimeScale(1.0f);
}

void TorusObstacle::ToCloseTorus() {
  if (Animator* animator = _animatorTorus.Get()) animator->SetTrigger("Hit");
}

}  // namespace salto::game
