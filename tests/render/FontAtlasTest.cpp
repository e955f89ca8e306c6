// A baked font: glyphs are baked when text is first laid out or drawn, never at load;
// the atlas holds the coverage in alpha under white, rows from the bottom.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/FontAtlas.h"
#include "tests/support/TempDir.h"

namespace salto {
namespace {

class FontAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FontAtlas::DefaultFontFile(), ec)) {
      GTEST_SKIP() << "the default font (fonts-dejavu-core) is not installed";
    }
    std::filesystem::copy_file(FontAtlas::DefaultFontFile(), copy);
  }
  test::TempDir folder{"salto-font"};
  std::filesystem::path copy = folder.Path() / "font.ttf";
};

TEST_F(FontAtlasTest, TheGlyphsAreBakedOnFirstUseWithTheirCoverageInAlphaUnderWhite) {
  Result<std::shared_ptr<FontAtlas>> loaded = FontAtlas::Load(copy, 48.0f);
  ASSERT_TRUE(loaded);
  const FontAtlas& font = *loaded.Value();
  EXPECT_GT(font.LineHeight(), 40.0f);  // the metrics are known before baking
  EXPECT_GT(font.Ascent(), 0.0f);

  const std::vector<GlyphQuad> quads = font.Layout("H.");
  ASSERT_EQ(quads.size(), 2u);
  const std::shared_ptr<Texture>& texture = font.GetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_FALSE(texture->IsSrgb());
  // The middle of the H's left stem is covered, the texture's rows running bottom up as
  // the quad's texture coordinates say; a corner of the atlas is not.
  const GlyphQuad& h = quads[0];
  const int x = static_cast<int>((h.uvMin.x + 0.1f * (h.uvMax.x - h.uvMin.x)) * static_cast<float>(texture->Width()));
  const int y = static_cast<int>(0.5f * (h.uvMin.y + h.uvMax.y) * static_cast<float>(texture->Height()));
  const Color stem = texture->GetPixel(x, y);
  EXPECT_GT(stem.a, 0.9f);
  EXPECT_EQ(stem.r, 1.0f);
  EXPECT_EQ(texture->GetPixel(texture->Width() - 1, 0), (Color{1, 1, 1, 0}));
  // The pen moves by each glyph's advance, so the full stop starts after the H.
  EXPECT_GT(quads[1].min.x, h.max.x - 1.0f);
}

TEST_F(FontAtlasTest, AFontFileGoneBeforeTheFirstBakeIsLoggedOnceAndLaysOutNoText) {
  Result<std::shared_ptr<FontAtlas>> loaded = FontAtlas::Load(copy, 48.0f);
  ASSERT_TRUE(loaded);
  std::filesystem::remove(copy);
  LogCapture log;
  EXPECT_TRUE(loaded.Value()->Layout("text").empty());
  EXPECT_EQ(loaded.Value()->LineWidths("text"), std::vector<float>{0.0f});
  EXPECT_EQ(loaded.Value()->GetTexture(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("font.ttf", LogLevel::Error));
}

TEST_F(FontAtlasTest, AFileThatIsNotAFontIsRefusedAtLoad) {
  for (const char* content : {"", "not a font", "not a font either, though longer than a font's header"}) {
    SCOPED_TRACE(content);
    Result<std::shared_ptr<FontAtlas>> loaded = FontAtlas::Load(folder.Write("notes.ttf", content), 48.0f);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.GetError().ToString().find("not a TrueType font"), std::string::npos);
  }
  EXPECT_FALSE(FontAtlas::Load(folder.Path() / "missing.ttf", 48.0f));
}

}  // namespace
}  // namespace salto
