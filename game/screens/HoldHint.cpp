/*
 * Keeps a canvas group fully visible until a pointer hold is seen, then lowers its alpha and
 * deactivates its own object at zero.
 */
#include "game/screens/HoldHint.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"

namespace salto::game {

void HoldHint::Reflect(FieldBuilder<Component>& f) {
  f.Add("_group", &HoldHint::_group);
  f.Add("_fadeSeconds", &HoldHint::_fadeSeconds);
}

void HoldHint::OnActivate() {
  // _held is not cleared here, so a later activation does not bring a used hint back to full
  // alpha.
  if (_held) return;
  _alpha = 1.0f;
  if (ui::CanvasGroup* group = _group.Get()) group->SetAlpha(1.0f);
}

void HoldHint::OnUpdate() {
  // A hold is the pointer staying down, not the tap that started the level.
  if (!_held && Input::GetPointer() && !Input::GetPointerDown()) _held = true;
  if (!_held) return;
  // With 0.4 s, a 0.1 s frame takes off 0.25; a length of zero or less skips the division and ends
  // at once.
  _alpha = _fadeSeconds > 0.0f ? std::max(0.0f, _alpha - Time::UnscaledDeltaTime() / _fadeSeconds) : 0.0f;
  if (ui::CanvasGroup* group = _group.Get()) group->SetAlpha(_alpha);
  if (_alpha <= 0.0f) GetSceneObject().SetActive(false);
}

}  // namespace salto::game
