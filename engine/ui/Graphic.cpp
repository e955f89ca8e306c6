#include "engine/ui/Graphic.h"

#include "engine/core/Log.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace salto::ui {

void Graphic::Reflect(FieldBuilder<Component>& f) {
  f.Add("_color", &Graphic::_color);
  f.Add("_raycastTarget", &Graphic::_raycastTarget);
}

Color Graphic::DrawColor(float alpha) const {
  return {_color.r * _tint.r, _color.g * _tint.g, _color.b * _tint.b, _color.a * _tint.a * alpha};
}

RectTransform* Graphic::GetRectTransform() const { return GetSceneObject().GetComponent<RectTransform>(); }

bool Graphic::HitTest(const Vec2& screen) const {
  const RectTransform* rt = GetRectTransform();
  return rt != nullptr && rt->ContainsScreenPoint(screen);
}

void Graphic::OnCreate() {
  // Not added here: adding a component while a scene is being created would activate
  // this object ahead of the others.
  if (GetRectTransform() == nullptr) {
    LogWarning("{}:{} has no RectTransform: it is not drawn and catches nothing", GetSceneObject().Path(), Type().name);
  }
}

}  // namespace salto::ui
