#pragma once
// A UI image: a rectangle filled with a texture (or plain colour) tinted by its colour,
// optionally with rounded corners and a fill amount (progress bars).
//
// Fill: with a fill method other than None only the part fillAmount (0…1) of the
// rectangle is drawn, from the fill origin (left or bottom by default); the texture is
// cut with it, not squeezed. The fill does not change what catches the pointer.
//
// Rounded corners: `_cornerRadius` in canvas units, drawn from a generated corner
// texture; they apply to untextured images (a textured image is drawn square).

#include <cstdint>
#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace salto::ui {

enum class FillMethod : std::uint8_t { None, Horizontal, Vertical };
/// Where the fill starts: Start is the left (horizontal) or bottom (vertical) edge.
enum class FillOrigin : std::uint8_t { Start, End };

class Image final : public Graphic {
  SALTO_COMPONENT(Image)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// The texture, or null for plain colour.
  const std::shared_ptr<Texture>& GetTexture() const { return _texture; }
  void SetTexture(std::shared_ptr<Texture> texture) { _texture = std::move(texture); }
  FillMethod GetFillMethod() const { return _fillMethod; }
  void SetFillMethod(FillMethod method) { _fillMethod = method; }
  FillOrigin GetFillOrigin() const { return _fillOrigin; }
  void SetFillOrigin(FillOrigin origin) { _fillOrigin = origin; }
  /// The drawn fraction, 0…1.
  float FillAmount() const { return _fillAmount; }
  /// Sets the drawn fraction (clamped to 0…1; NaN counts as 0).
  void SetFillAmount(float amount);
  float CornerRadius() const { return _cornerRadius; }
  void SetCornerRadius(float radius) { _cornerRadius = radius; }

  void BuildQuads(const GraphicDrawContext& context, std::vector<ScreenQuad>& out) const override;

 private:
  std::shared_ptr<Texture> _texture;
  FillMethod _fillMethod = FillMethod::None;
  FillOrigin _fillOrigin = FillOrigin::Start;
  float _fillAmount = 1.0f;
  float _cornerRadius = 0.0f;
};

}  // namespace salto::ui

namespace salto {
template <>
struct EnumNames<ui::FillMethod> {
  static constexpr std::array<EnumEntry<ui::FillMethod>, 3> Get() {
    return {{{ui::FillMethod::None, "None"}, {ui::FillMethod::Horizontal, "Horizontal"}, {ui::FillMethod::Vertical, "Vertical"}}};
  }
};
template <>
struct EnumNames<ui::FillOrigin> {
  static constexpr std::array<EnumEntry<ui::FillOrigin>, 2> Get() {
    return {{{ui::FillOrigin::Start, "Start"}, {ui::FillOrigin::End, "End"}}};
  }
};
}  // namespace salto
