/*
 * Turns an image's rectangle into screen quads in three steps: slice it in local space, cut the
 * slices to the filled part, then map what remains to window pixels with the tinted colour.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/QuadBuilder.h"
#include "engine/ui/RectTransform.h"

namespace salto::ui {

void Image::Reflect(FieldBuilder<Component>& f) {
  Graphic::Reflect(f);
  f.Add("_texture", &Image::_texture);
  f.Add("_fillMethod", &Image::_fillMethod);
  f.Add("_fillOrigin", &Image::_fillOrigin);
  f.Add("_fillAmount", &Image::_fillAmount);
  f.Add("_cornerRadius", &Image::_cornerRadius);
}

void Image::SetFillAmount(float amount) { _fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

void Image::BuildQuads(const GraphicDrawContext& context, std::vector<ScreenQuad>& out) const {
  const RectTransform* rt = GetRectTransform();
  if (rt == nullptr) return;
  const Rect rect = rt->GetRect();
  // A NaN radius fails this comparison too and draws square corners.
  const bool rounded = !_texture && _cornerRadius > 0.0f;
  std::vector<LocalQuad> local = quads::RoundedRect(rect, rounded ? _cornerRadius : 0.0f);
  if (_fillMethod != FillMethod::None) {
    // Limited again because Reflect exposes the field itself, which bypasses SetFillAmount.
    const float amount = std::isnan(_fillAmount) ? 0.0f : std::clamp(_fillAmount, 0.0f, 1.0f);
    Rect clip = rect;
    if (_fillMethod == FillMethod::Horizontal) {
      // For x from -100 to 100 and amount 0.25, w is 50: Start keeps -100 to -50, End keeps 50 to
      // 100.
      const float w = rect.Width() * amount;
      if (_fillOrigin == FillOrigin::Start) clip.max.x = rect.min.x + w; else clip.min.x = rect.max.x - w;
    } else {
      const float h = rect.Height() * amount;
      if (_fillOrigin == FillOrigin::Start) clip.max.y = rect.min.y + h; else clip.min.y = rect.max.y - h;
    }
    quads::Clip(local, clip);
  }
  // The quads carry this raw pointer, so the texture must outlive their use.
  const Texture* texture = _texture ? _texture.get() : (rounded ? quads::RoundedCornerTexture().get() : nullptr);
  quads::AppendToScreen(local, GetTransform().LocalToWorld(), DrawColor(context.alpha), texture, out);
}

}  // namespace salto::ui
