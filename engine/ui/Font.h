#pragma once
// A TrueType font as a shared asset for UI text: a .ttf path under assets/, baked once
// per process. "fonts/<name>.ttf" that assets/ does not ship is taken from the system's
// DejaVu fonts (fonts-dejavu-core), e.g. "fonts/DejaVuSans-Bold.ttf".

#include <memory>

#include "engine/render/FontAtlas.h"
#include "engine/scene/Asset.h"

namespace salto::ui {

class Font final : public Asset {
 public:
  explicit Font(std::shared_ptr<FontAtlas> atlas) : _atlas(std::move(atlas)) {}

  /// Loads TrueType files; errors name the file.
  static const AssetType& StaticAssetType();
  /// The size fonts are baked at, in pixels per line; text of other sizes is scaled.
  static constexpr float kBakeHeight = 48.0f;

  const FontAtlas& Atlas() const { return *_atlas; }

 private:
  std::shared_ptr<FontAtlas> _atlas;
};

}  // namespace salto::ui
