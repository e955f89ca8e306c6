/*
 * Computes a UI element's rectangle from its anchors, pivot and size delta, and keeps the
 * Transform's local x and y in step with the anchored position. The work is split in two: Pull
 * takes in a move made directly on the Transform, and Push writes the place the layout wants and
 * remembers what it wrote. Setters run Pull, change their value and run Push, in that order, so an
 * outside move is not overwritten. Sizes are not cached; they are worked out by recursion through
 * the parents. Both halves leave an object with its own root canvas alone.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"

namespace salto::ui {

void RectTransform::Reflect(FieldBuilder<Component>& f) {
  f.Add("_anchorMin", &RectTransform::_anchorMin);
  f.Add("_anchorMax", &RectTransform::_anchorMax);
  f.Add("_pivot", &RectTransform::_pivot);
  f.Add("_anchoredPosition", &RectTransform::_anchoredPosition);
  f.Add("_sizeDelta", &RectTransform::_sizeDelta);
}

namespace {
/// The root canvas on this very object, if any: it drives the object's rectangle.
const Canvas* OwnRootCanvas(const SceneObject& object) {
  const Canvas* canvas = object.GetComponent<Canvas>();
  return canvas != nullptr && canvas->IsRootCanvas() ? canvas : nullptr;
}
}  // namespace

void RectTransform::SetAnchorMin(const Vec2& anchor) {
  Pull();
  _anchorMin = anchor;
  Push();
}

void RectTransform::SetAnchorMax(const Vec2& anchor) {
  Pull();
  _anchorMax = anchor;
  Push();
}

void RectTransform::SetAnchors(const Vec2& min, const Vec2& max) {
  Pull();
  _anchorMin = min;
  _anchorMax = max;
  Push();
}

void RectTransform::SetPivot(const Vec2& pivot) {
  Pull();
  _pivot = pivot;
  Push();
}

Vec2 RectTransform::AnchoredPosition() const {
  Pull();
  return _anchoredPosition;
}

void RectTransform::SetAnchoredPosition(const Vec2& position) {
  Pull();
  _anchoredPosition = position;
  Push();
}

// Only this element's own Transform is written here. Children whose place depends on the new size
// follow at their next layout.
void RectTransform::SetSizeDelta(const Vec2& size) {
  Pull();
  _sizeDelta = size;
  Push();
}

Rect RectTransform::ParentRect() const {
  const SceneObject* parent = GetSceneObject().Parent();
  if (parent == nullptr) return {};
  // The canvas is asked before the RectTransform, because a root canvas sets its object's
  // rectangle whatever the anchors there say.
  if (const Canvas* canvas = OwnRootCanvas(*parent)) return canvas->GetRect();
  if (const RectTransform* rt = parent->GetComponent<RectTransform>()) return rt->GetRect();
  return {};
}

Vec2 RectTransform::Size() const {
  if (const Canvas* canvas = OwnRootCanvas(GetSceneObject())) return canvas->Size();
  // With a parent of 800×600, anchors (0, 0) to (1, 0.5) and a delta of (-20, 10), the size is
  // (780, 310). When both anchors are equal, the parent's size drops out and the delta is the
  // whole size.
  return ParentRect().Size() * (_anchorMax - _anchorMin) + _sizeDelta;
}

Rect RectTransform::GetRect() const {
  if (const Canvas* canvas = OwnRootCanvas(GetSceneObject())) return canvas->GetRect();
  const Vec2 size = Size();
  return {-_pivot * size, (Vec2(1.0f) - _pivot) * size};
}

Vec2 RectTransform::AnchorPoint() const {
  const Rect parent = ParentRect();
  // With a parent rectangle from (-400, -300) to (400, 300), anchors (0, 0) to (1, 1) and pivot
  // (0.25, 0.5), the point is (-200, 0).
  return parent.min + parent.Size() * (_anchorMin + (_anchorMax - _anchorMin) * _pivot);
}

void RectTransform::Pull() const {
  // Before the first Push there is nothing to compare with, so the stored anchored position wins
  // over whatever the Transform holds.
  if (!_applied || OwnRootCanvas(GetSceneObject()) != nullptr) return;
  const Vec3 local = GetTransform().LocalPosition();
  const Vec2 now(local.x, local.y);
  // Code moved the transform since the last layout: the anchored position follows.
  if (now != _appliedLocal) {
    // This uses the anchor of the last Push, not a fresh one, since the parent may have been
    // resized in between. Applied at 120 from anchor 100 and then moved to 150, the element gets
    // an anchored position of 50; if the anchor is now 200, Push places it at 250.
    _anchoredPosition = now - _appliedAnchor;
    _appliedLocal = now;
  }
}

void RectTransform::Push() const {
  if (OwnRootCanvas(GetSceneObject()) != nullptr) return;  // the canvas places its object
  const Vec2 anchor = AnchorPoint();
  const Vec2 wanted = anchor + _anchoredPosition;
  Transform& transform = GetTransform();
  const Vec3 local = transform.LocalPosition();
  if (local.x != wanted.x || local.y != wanted.y) transform.SetLocalPosition(Vec3(wanted, local.z));
  // Recorded even when the Transform already matched, since the next Pull measures outside moves
  // against these values.
  _appliedLocal = wanted;
  _appliedAnchor = anchor;
  _applied = true;
}

void RectTransform::UpdateLayout() const {
  // Parents first: a child's place depends on its parent's size, its world placement on
  // every transform above it.
  std::vector<const RectTransform*> chain;
  for (const SceneObject* o = &GetSceneObject(); o != nullptr; o = o->Parent()) {
    if (const Canvas* canvas = OwnRootCanvas(*o)) {
      // The root canvas is laid out before the collected elements and ends the climb, so nothing
      // above it is visited from here.
      canvas->UpdateLayout();
      break;
    }
    if (const RectTransform* rt = o->GetComponent<RectTransform>()) chain.push_back(rt);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->Pull();
    (*it)->Push();
  }
}

std::array<Vec3, 4> RectTransform::GetLocalCorners() const {
  const Rect r = GetRect();
  return {Vec3(r.min.x, r.min.y, 0.0f), Vec3(r.min.x, r.max.y, 0.0f), Vec3(r.max.x, r.max.y, 0.0f),
          Vec3(r.max.x, r.min.y, 0.0f)};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  UpdateLayout();
  std::array<Vec3, 4> corners = GetLocalCorners();
  for (Vec3& c : corners) c = GetTransform().TransformPoint(c);
  return corners;
}

bool RectTransform::ContainsScreenPoint(const Vec2& screen) const {
  UpdateLayout();
  // Testing in local space stays exact for a rotated element, whose ScreenRect would also cover
  // empty corners.
  const Vec3 local = GetTransform().InverseTransformPoint(Vec3(screen, 0.0f));
  return GetRect().Contains(Vec2(local.x, local.y));
}

Rect RectTransform::ScreenRect() const {
  const std::array<Vec3, 4> corners = GetWorldCorners();
  // Starts from a real corner; a zero rectangle would stretch the result to the window's origin.
  Rect r{Vec2(corners[0]), Vec2(corners[0])};
  for (const Vec3& c : corners) {
    r.min = glm::min(r.min, Vec2(c));
    r.max = glm::max(r.max, Vec2(c));
  }
  return r;
}

Canvas* RectTransform::GetCanvas() const { return GetSceneObject().GetComponentInParent<Canvas>(); }

}  // namespace salto::ui
