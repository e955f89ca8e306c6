// Text laid out in a rectangle: lines broken at '\n' and between words, long words
// broken between characters, each line aligned, the block placed vertically.

#include <gtest/gtest.h>

#include "engine/render/FontAtlas.h"
#include "engine/ui/TextLayout.h"

namespace salto::ui {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = FontAtlas::Default();
    if (font == nullptr) GTEST_SKIP() << "the default font (fonts-dejavu-core) is not installed";
  }
  /// Width of `text` at `size`, as the layout measures it.
  float Width(std::string_view text, float size) const { return font->LineWidths(text).front() * size / font->PixelHeight(); }
  TextLayoutResult Lay(std::string_view text, const Rect& rect, TextLayoutSettings settings = {}) const {
    return LayoutText(*font, {{std::string(text), std::nullopt}}, rect, settings);
  }
  const FontAtlas* font = nullptr;
};

struct WrapCase {
  const char* what;
  const char* text;
  float widthInChars;  // rectangle width, in widths of "0"
  bool wrap;
  std::vector<std::string> lines;
};

TEST_F(TextLayoutTest, LinesBreakAtNewlinesAndBetweenWordsThatDoNotFit) {
  const float digit = Width("0", 36.0f);
  const WrapCase cases[] = {
      {"fits on one line", "00 00", 6.0f, true, {"00 00"}},
      {"wraps between words", "00 00 00", 5.5f, true, {"00 00 ", "00"}},
      {"the space at the break stays at the end of the first line", "000 000", 4.0f, true, {"000 ", "000"}},
      {"a word longer than the line is broken", "0000000", 3.2f, true, {"000", "000", "0"}},
      {"explicit newlines", "0\n\n00", 6.0f, true, {"0", "", "00"}},
      {"indentation after a newline is kept", "0\n  0", 6.0f, true, {"0", "  0"}},
      {"without wrapping only newlines break", "00 00 00 00\n0", 3.0f, false, {"00 00 00 00", "0"}},
      {"spaces at a break stay on the first line, not counted in its width", "00    00", 3.0f, true, {"00    ", "00"}},
  };
  for (const WrapCase& c : cases) {
    TextLayoutSettings settings;
    settings.wrap = c.wrap;
    const TextLayoutResult r = Lay(c.text, {{0, 0}, {digit * c.widthInChars, 500}}, settings);
    EXPECT_EQ(r.lines, c.lines) << c.what;
    for (std::size_t i = 0; c.wrap && i < r.lineWidths.size(); ++i) {
      EXPECT_LE(r.lineWidths[i], digit * c.widthInChars + 1e-3f) << c.what << " line " << i;
    }
  }
}

TEST_F(TextLayoutTest, EachLineIsAlignedAndTheBlockPlacedInTheRectangle) {
  const Rect rect{{100, 100}, {500, 400}};
  const std::string text = "00\n0000";
  const float size = 40.0f;
  const TextLayoutResult left = Lay(text, rect, {size, TextAnchor::UpperLeft, true, 1.0f});
  ASSERT_EQ(left.glyphs.size(), 6u);
  const float bearing = left.glyphs[0].min.x - rect.min.x;  // the glyph's offset from its pen
  const float w0 = Width("00", size), w1 = Width("0000", size);
  const float block = left.lineHeight + font->LineHeight() * size / font->PixelHeight();
  struct Case {
    TextAnchor anchor;
    float firstLineX, secondLineX;  // pen position of each line's first character
    float drop;                     // how far below the upper-aligned block
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, 100, 100, 0},
      {TextAnchor::UpperCenter, 300 - w0 / 2, 300 - w1 / 2, 0},
      {TextAnchor::UpperRight, 500 - w0, 500 - w1, 0},
      {TextAnchor::MiddleLeft, 100, 100, (300 - block) / 2},
      {TextAnchor::MiddleCenter, 300 - w0 / 2, 300 - w1 / 2, (300 - block) / 2},
      {TextAnchor::LowerRight, 500 - w0, 500 - w1, 300 - block},
  };
  for (const Case& c : cases) {
    const TextLayoutResult r = Lay(text, rect, {size, c.anchor, true, 1.0f});
    ASSERT_EQ(r.glyphs.size(), 6u);
    EXPECT_NEAR(r.glyphs[0].min.x - bearing, c.firstLineX, 1e-3f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(r.glyphs[2].min.x - bearing, c.secondLineX, 1e-3f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(left.glyphs[0].min.y - r.glyphs[0].min.y, c.drop, 1e-3f) << static_cast<int>(c.anchor);
    EXPECT_EQ(r.glyphs[2].line, 1);
  }
  // The first line's glyphs stay inside the top of the rectangle; lines are a line
  // height apart, times the line spacing.
  EXPECT_LE(left.glyphs[0].max.y, rect.max.y);
  const TextLayoutResult spaced = Lay(text, rect, {size, TextAnchor::UpperLeft, true, 2.0f});
  EXPECT_NEAR(left.glyphs[0].min.y - left.glyphs[2].min.y, left.lineHeight, 1e-3f);
  EXPECT_NEAR(spaced.glyphs[0].min.y - spaced.glyphs[2].min.y, 2.0f * left.lineHeight, 1e-3f);
}

TEST_F(TextLayoutTest, GlyphsKeepTheColourOfTheirRunAcrossABreak) {
  const std::vector<TextRun> runs = ParseRichText("ab <color=#FF0000>cd ef</color> gh");
  const float width = Width("ab cd ", 36.0f) + 0.5f;
  const TextLayoutResult r = LayoutText(*font, runs, {{0, 0}, {width, 300}}, {});
  EXPECT_EQ(r.lines, (std::vector<std::string>{"ab cd ", "ef gh"}));
  ASSERT_EQ(r.glyphs.size(), 8u);
  const bool red[] = {false, false, true, true, true, true, false, false};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(r.glyphs[i].color.has_value(), red[i]) << "glyph " << i;
  // Sizes scale the font: twice the size, twice the width.
  EXPECT_NEAR(Width("abc", 72.0f), 2.0f * Width("abc", 36.0f), 1e-3f);
}

}  // namespace
}  // namespace salto::ui
