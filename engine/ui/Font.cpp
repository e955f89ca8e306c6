#include "engine/ui/Font.h"

#include "engine/core/Text.h"

namespace salto::ui {

const AssetType& Font::StaticAssetType() {
  static const AssetType type{
      "Font", [](const std::filesystem::path& file, const std::string& assetPath) -> Result<std::shared_ptr<Asset>> {
        std::error_code ec;
        std::filesystem::path source = file;
        // "fonts/X.ttf" not shipped in assets/ is looked for among the system's fonts
        // (fonts-dejavu-core), so scenes can name the DejaVu faces without copying them.
        if (!std::filesystem::is_regular_file(source, ec) && assetPath.starts_with("fonts/")) {
          source = FontAtlas::DefaultFontFile().parent_path() / std::filesystem::path(assetPath).filename();
        }
        if (const std::optional<std::string> why = NotARegularFile(source)) return Error{assetPath, "", "the font file " + *why};
        Result<std::shared_ptr<FontAtlas>> atlas = FontAtlas::Load(source, kBakeHeight);
        if (!atlas) return Error{assetPath, "", atlas.GetError().message};
        return std::shared_ptr<Asset>(std::make_shared<Font>(atlas.Value()));
      }};
  return type;
}

}  // namespace salto::ui
