/*
 * Scales a canvas to the window and turns its object tree into a flat, ordered list of drawable
 * elements. CollectElements first places the root transform, then walks the tree, laying out each
 * object before its children and folding canvas groups into the alpha and flags passed down;
 * BuildQuads turns that list into screen quads. The lifecycle methods register the canvas with the
 * shared UiSystem, which may not exist yet when the canvas is created or activated.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace salto::ui {

void Canvas::Reflect(FieldBuilder<Component>& f) {
  f.Add("_scaleMode", &Canvas::_scaleMode);
  f.Add("_scaleFactor", &Canvas::_scaleFactor);
  f.Add("_referenceResolution", &Canvas::_referenceResolution);
  f.Add("_matchWidthOrHeight", &Canvas::_matchWidthOrHeight);
  f.Add("_sortingOrder", &Canvas::_sortingOrder);
}

float Canvas::ComputeScale(CanvasScaleMode mode, float scaleFactor, const Vec2& referenceResolution, float match,
                           int width, int height) {
  if (mode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f)) return 1.0f;
  // A window side of 0 counts as 1 pixel, which keeps the logarithm finite. For a 2160 × 1920
  // window, a 1080 × 1920 reference and match 0.5, the logs are 1 and 0, so the scale is 2^0.5,
  // about 1.41.
  const float logWidth = std::log2(static_cast<float>(std::max(width, 1)) / referenceResolution.x);
  const float logHeight = std::log2(static_cast<float>(std::max(height, 1)) / referenceResolution.y);
  // NaN needs its own test because clamp would let it through.
  const float t = std::isnan(match) ? 0.0f : std::clamp(match, 0.0f, 1.0f);
  return std::exp2(logWidth + (logHeight - logWidth) * t);
}

float Canvas::ScaleFactor() const {
  return ComputeScale(_scaleMode, _scaleFactor, _referenceResolution, _matchWidthOrHeight, Screen::Width(), Screen::Height());
}

Vec2 Canvas::Size() const {
  return Vec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())) / ScaleFactor();
}

void Canvas::SetMatchWidthOrHeight(float match) { _matchWidthOrHeight = std::isnan(match) ? 0.0f : std::clamp(match, 0.0f, 1.0f); }

bool Canvas::IsRootCanvas() const {
  for (const SceneObject* o = GetSceneObject().Parent(); o != nullptr; o = o->Parent()) {
    if (o->GetComponent<Canvas>() != nullptr) return false;
  }
  return true;
}

void Canvas::UpdateLayout() const {
  // A nested canvas keeps its own placement, since the outer canvas already supplies the pixel
  // scale.
  if (!IsRootCanvas()) return;
  Transform& t = GetTransform();
  const float s = ScaleFactor();
  // World space is window pixels: the origin at the bottom-left corner, unrotated, one
  // canvas unit s pixels. Written only when it changes, so the world version stays put.
  const Vec3 wantedScale = [&] {
    const Transform* parent = t.Parent();
    if (parent == nullptr) return Vec3(s, s, 1.0f);
    const Vec3 p = parent->LossyScale();
    // Dividing by the parent's scale cancels it: s = 0.5 under a parent scaled by 2 gives a local
    // 0.25. A scale near zero can't be cancelled and is taken as 1 to avoid dividing by it.
    auto safe = [](float v) { return std::abs(v) > 1e-12f ? v : 1.0f; };
    return Vec3(s / safe(p.x), s / safe(p.y), 1.0f / safe(p.z));
  }();
  if (t.LocalScale() != wantedScale) t.SetLocalScale(wantedScale);
  if (t.Parent() == nullptr) {
    if (t.LocalPosition() != Vec3(0.0f)) t.SetLocalPosition(Vec3(0.0f));
    if (t.LocalRotation() != math::Identity()) t.SetLocalRotation(math::Identity());
  } else {
    // World values under a parent carry rounding errors, so small tolerances replace the exact
    // tests above; otherwise the transform could be rewritten on each layout.
    if (glm::length(t.Position()) > 1e-4f) t.SetPosition(Vec3(0.0f));
    // The absolute value is needed because q and -q are the same rotation.
    if (std::abs(glm::dot(t.Rotation(), math::Identity())) < 1.0f - 1e-6f) t.SetRotation(math::Identity());
  }
}

namespace {

struct GroupState {
  float alpha = 1.0f;
  bool blocks = true;
  bool interactable = true;
};

// `state` is passed by value, so a group affects its own object and what lies below it, but not
// siblings. Nested alphas of 0.5 and 0.5 give 0.25.
void Walk(const SceneObject& object, GroupState state, std::vector<UiElement>& out) {
  if (const RectTransform* rt = object.GetComponent<RectTransform>()) rt->UpdateLayoutSelf();
  for (const CanvasGroup* group : object.GetComponents<CanvasGroup>()) {
    if (!group->IsActive()) continue;
    if (group->IgnoreParentGroups()) {
      // Replaces everything gathered so far, including groups listed earlier on this same object.
      state = {group->Alpha(), group->BlocksRaycasts(), group->Interactable()};
    } else {
      state.alpha *= group->Alpha();
      state.blocks = state.blocks && group->BlocksRaycasts();
      state.interactable = state.interactable && group->Interactable();
    }
  }
  for (Graphic* graphic : object.GetComponents<Graphic>()) {
    if (graphic->IsActive()) out.push_back({graphic, state.alpha, state.blocks, state.interactable});
  }
  for (const SceneObject* child : object.Children()) {
    // The own flag is enough here, because CollectElements has checked the root's whole parent
    // chain and the walk enters active children only.
    if (child->ActiveSelf()) Walk(*child, state, out);
  }
}

}  // namespace

void Canvas::CollectElements(std::vector<UiElement>& out) const {
  if (!GetSceneObject().ActiveInHierarchy()) return;
  UpdateLayout();
  Walk(GetSceneObject(), {}, out);
}

void Canvas::BuildQuads(std::vector<ScreenQuad>& out) const {
  std::vector<UiElement> elements;
  CollectElements(elements);
  for (const UiElement& e : elements) {
    // Fully transparent elements are dropped only here; they remain in the list CollectElements
    // returns.
    if (e.alpha <= 0.0f) continue;
    e.graphic->BuildQuads({e.alpha}, out);
  }
}

void Canvas::OnCreate() {
  Engine& engine = Engine::Get();
  // Between frames nothing walks the engine's subsystems, so the UI's can join now;
  // otherwise it joins at this canvas's start (see OnStart).
  if (!engine.InFrame()) UiSystem::Ensure(engine);
}

void Canvas::OnActivate() {
  // Without a UiSystem this does nothing, and OnStart registers the canvas instead.
  if (UiSystem* ui = UiSystem::Current()) ui->AddCanvas(*this);
}

void Canvas::OnStart() {
  bool created = false;
  UiSystem& ui = UiSystem::Ensure(Engine::Get(), &created);
  // Repeats the call from OnActivate if the system already existed then.
  ui.AddCanvas(*this);
  // The frame's input was sampled before the UI existed: hand it out now.
  if (created) ui.DispatchPointer();
}

void Canvas::OnDeactivate() {
  // Uses Current rather than Ensure, so that deactivating a canvas doesn't create a UI system.
  if (UiSystem* ui = UiSystem::Current()) ui->RemoveCanvas(*this);
}

}  // namespace salto::ui
