#include "engine/ui/Font.h"

namespace salto::ui {

const AssetType& Font::StaticAssetType() {
  static const AssetType type{
      "Font", [](const std::filesystem::path& file, const std::string& assetPath) -> Result<std::shared_ptr<Asset>> {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return Error{assetPath, "", "the font file does not exist"};
        Result<std::shared_ptr<FontAtlas>> atlas = FontAtlas::Load(file, kBakeHeight);
        if (!atlas) return Error{assetPath, "", atlas.GetError().message};
        return std::shared_ptr<Asset>(std::make_shared<Font>(atlas.Value()));
      }};
  return type;
}

}  // namespace salto::ui
