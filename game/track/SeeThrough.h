#pragma once
// Keeps a track part that stands in the way see-through: the drawn parts under this
// object (every MeshRenderer in it and its children) fade while they
//
//   - come near the camera: invisible closer than `_hideDistance` metres (nearest point
//     of their box), opaque beyond `_fadeDistance`, a ramp between;
//   - cover a ViewTarget behind them (her, the finish banner, the pool, a bar's grip):
//     their box on screen overlaps the target's and starts nearer the camera than the
//     target; they fade to `_coverAlpha`;
//   - reach into the HUD's box (`_hudMin` … `_hudMax`, viewport units: 0…1 from the left
//     and the bottom), where the LEVEL pill and the progress bar are drawn: each part
//     whose own box does is invisible (a ring's badge goes, its ring stays).
//
// The fade eases over `_fadeSeconds` (the same at any frame rate) and is drawn with the
// alpha blend; back at full strength each part returns to its own material's blend.
// Only the drawn parts change: colliders and the game's rules never read it.

#include <cstddef>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

namespace salto::game {

/// Something a SeeThrough part must not hide: a sphere of `_radius` metres at this
/// object's drawn position plus `_center`.
class ViewTarget final : public Component {
  SALTO_COMPONENT(ViewTarget)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  Vec3 Center() const;
  float Radius() const { return _radius; }
  void OnActivate() override;
  void OnDeactivate() override;
  /// The active targets, in activation order.
  static const std::vector<ViewTarget*>& All();

 private:
  Vec3 _center{0.0f};
  float _radius = 1.0f;
};

class SeeThrough final : public Component {
  SALTO_COMPONENT(SeeThrough)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  /// The strength part `i` (in the order of GetComponentsInChildren) is drawn with now,
  /// 0 (hidden) … 1; 1 for an index past the parts.
  float PartAlpha(std::size_t i) const { return i < _parts.size() ? _parts[i].alpha : 1.0f; }

  void OnStart() override;
  void OnLateUpdate() override;

 private:
  struct Part {
    Handle<MeshRenderer> renderer;
    BlendMode blend = BlendMode::Opaque;  ///< its own material's blend, restored at full strength
    float alpha = 1.0f;
  };

  /// The strength the distance and cover rules ask of the whole group in this frame, and
  /// whether the group's box on screen reaches into the HUD's (`hud`), from the parts'
  /// world boxes (`_bounds`, filled for this frame).
  float GroupGoal(const Camera& camera, bool& hud) const;
  static void Apply(MeshRenderer& renderer, const Part& part);

  float _hideDistance = 2.0f;
  float _fadeDistance = 5.0f;
  float _coverAlpha = 0.35f;
  Vec2 _hudMin{0.2f, 0.86f};
  Vec2 _hudMax{0.8f, 1.0f};
  float _fadeSeconds = 0.15f;

  std::vector<Part> _parts;
  std::vector<Bounds> _bounds;  ///< this frame's world box of each part (empty: not drawn)
  bool _eased = false;
};

}  // namespace salto::game
