#pragma once
// A text label in the world: drawn in the object's local xy plane, readable from a
// camera that looks along the object's +z axis (or always facing the camera when
// billboarded), centred vertically on the object. Colour is sRGB.

#include <string>

#include "engine/render/Renderer.h"

namespace salto {

enum class TextAlignment : std::uint8_t { Left, Center, Right };

class WorldText final : public Renderer {
  SALTO_COMPONENT(WorldText)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  const std::string& Text() const { return _text; }
  void SetText(std::string text) { _text = std::move(text); }
  Color GetColor() const { return _color; }
  void SetColor(const Color& color) { _color = color; }
  /// Height of one line of text in metres.
  float CharacterSize() const { return _characterSize; }
  void SetCharacterSize(float metres) { _characterSize = metres; }
  TextAlignment Alignment() const { return _alignment; }
  void SetAlignment(TextAlignment alignment) { _alignment = alignment; }

  void CollectDraws(FrameList& frame) override;

 protected:
  const std::shared_ptr<Material>& FallbackMaterial() const override;

 private:
  std::string _text;
  Color _color = Color::White();
  float _characterSize = 0.5f;
  TextAlignment _alignment = TextAlignment::Center;
  bool _billboard = false;
};

template <>
struct EnumNames<TextAlignment> {
  static constexpr std::array<EnumEntry<TextAlignment>, 3> Get() {
    return {{{TextAlignment::Left, "Left"}, {TextAlignment::Center, "Center"}, {TextAlignment::Right, "Right"}}};
  }
};

}  // namespace salto
