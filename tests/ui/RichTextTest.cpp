// Colour markup parsed into runs; markup that is not well formed shows as text.

#include <gtest/gtest.h>

#include "engine/ui/RichText.h"

namespace salto::ui {
namespace {

// Feeds a table of markup strings through ParseRichText and compares each result with the expected
// runs, first by count, then by text and colour. The three colours here are shared by the table's
// rows, while a run without one holds nullopt. StripRichText is checked once at the end, outside
// the table.
const Color kWhite = Color::FromBytes(255, 255, 255);
const Color kRed = Color::FromBytes(255, 0, 0);
// Alpha 128 is the 80 in hex that ends the eight-digit tag #00FF0080.
const Color kHalfGreen = Color::FromBytes(0, 255, 0, 128);

struct ParseCase {
  const char* text;
  std::vector<TextRun> runs;
};

TEST(RichTextTest, ColourTagsBecomeRunsAndBadMarkupStaysText) {
  // A closing tag pairs with the nearest open one: in "<color=#FF0000>a<color=#FFFFFF>b</color>"
  // it closes the white tag, so the red one stays text. Neighbouring runs of equal colour merge,
  // as "ab" shows, and an empty pair leaves no run.
  const ParseCase cases[] = {
      {"plain", {{"plain", std::nullopt}}},
      {"", {}},
      {"<color=#FFFFFF>12</color>MB", {{"12", kWhite}, {"MB", std::nullopt}}},
      {"a<color=#ff0000>b</color>c", {{"a", std::nullopt}, {"b", kRed}, {"c", std::nullopt}}},
      {"<color=#00FF0080>half</color>", {{"half", kHalfGreen}}},
      {"<color=#FF0000>r<color=#FFFFFF>w</color>r</color>", {{"r", kRed}, {"w", kWhite}, {"r", kRed}}},
      {"<color=#FF0000></color>x", {{"x", std::nullopt}}},
      {"<color=#FF0000>a</color><color=#FF0000>b</color>", {{"ab", kRed}}},
      // Not well formed: shown as text.
      {"<color=#FFF>x</color>", {{"<color=#FFF>x</color>", std::nullopt}}},
      {"<color=#GGGGGG>x</color>", {{"<color=#GGGGGG>x</color>", std::nullopt}}},
      {"<color=red>x</color>", {{"<color=red>x</color>", std::nullopt}}},
      {"<b>bold</b>", {{"<b>bold</b>", std::nullopt}}},
      {"a < b > c", {{"a < b > c", std::nullopt}}},
      {"x <color=#FF0000", {{"x <color=#FF0000", std::nullopt}}},
      // Without a partner: shown as text.
      {"<color=#FF0000>never closed", {{"<color=#FF0000>never closed", std::nullopt}}},
      {"never opened</color>", {{"never opened</color>", std::nullopt}}},
      {"<color=#FF0000>a<color=#FFFFFF>b</color>", {{"<color=#FF0000>a", std::nullopt}, {"b", kWhite}}},
      {"<color=#FF0000>a</color></color>", {{"a", kRed}, {"</color>", std::nullopt}}},
  };
  for (const ParseCase& c : cases) {
    const std::vector<TextRun> runs = ParseRichText(c.text);
    // Must stop the test on a mismatch, since the loop below indexes both vectors by the same i.
    ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text << " run " << i;
      // Also fatal: once both sides agree, checking runs[i].color alone makes both dereferences
      // below valid.
      ASSERT_EQ(runs[i].color.has_value(), c.runs[i].color.has_value()) << c.text << " run " << i;
      if (runs[i].color) {
        EXPECT_NEAR(runs[i].color->r, c.runs[i].color->r, 1e-6f) << c.text;
        EXPECT_NEAR(runs[i].color->g, c.runs[i].color->g, 1e-6f) << c.text;
        EXPECT_NEAR(runs[i].color->a, c.runs[i].color->a, 1e-6f) << c.text;
      }
    }
  }
  EXPECT_EQ(StripRichText("<color=#FFFFFF>5</color>MB"), "5MB");
}

}  // namespace
}  // namespace salto::ui
