// What a canvas draws, as screen quads: images where their rectangles are, canvas
// groups multiplying alpha, fill amounts cutting the image, rounded corners as nine
// slices, draw order by sibling order, and coloured runs of text.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/render/FontAtlas.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/QuadBuilder.h"
#include "engine/ui/Text.h"
#include "tests/support/Approx.h"
#include "tests/support/ui/UiFixture.h"

namespace salto::ui {
namespace {

// Positions in these tests are window pixels with the origin at the bottom left. The canvas scale
// is 0.5, so sizes written in the JSON come out halved in the quads.
class CanvasDrawTest : public test::UiFixture {
 protected:
  // Collects into a new list on each call, so a test can change the scene and call it again to see
  // the new picture. The canvas object must exist.
  std::vector<ScreenQuad> Quads(std::string_view canvas = "/Canvas") {
    std::vector<ScreenQuad> out;
    Find(canvas)->GetComponent<Canvas>()->BuildQuads(out);
    return out;
  }
  // `children` is the inside of a JSON array: one object, or several with commas between them.
  void LoadCanvas(const std::string& children) {
    LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}], "children": [)" + children + "]}]}");
  }
};

::testing::AssertionResult Near(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
  // Both points get z = 0, so the Vec3 comparison depends on x and y alone.
  return test::VecNear(Vec3(actual, 0.0f), Vec3(expected, 0.0f), tolerance);
}

TEST_F(CanvasDrawTest, AnImageIsOneQuadOverItsRectangleInItsColour) {
  // With anchors and pivot at the lower-left corner the rectangle spans 100 to 500 by 200 to 260
  // units, which at scale 0.5 is 50 to 250 by 100 to 130 pixels.
  LoadCanvas(R"({"name": "Bar", "components": [{"RectTransform": {"_anchorMin": [0, 0], "_anchorMax": [0, 0], "_pivot": [0, 0],
    "_anchoredPosition": [100, 200], "_sizeDelta": [400, 60]}}, {"Image": {"_color": "#3366CC"}}]})");
  const std::vector<ScreenQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_TRUE(Near(quads[0].min, {50, 100}));
  EXPECT_TRUE(Near(quads[0].max, {250, 130}));
  EXPECT_TRUE(test::ColorNear(quads[0].color, Color::FromBytes(0x33, 0x66, 0xCC)));
  EXPECT_EQ(quads[0].texture, nullptr) << "no texture: plain colour";
  EXPECT_TRUE(Near(quads[0].uvMin, {0, 0}));
  EXPECT_TRUE(Near(quads[0].uvMax, {1, 1}));
}

struct GroupCase {
  const char* what;
  // Pasted into the JSON as they are; an empty string means the object gets no CanvasGroup at all.
  std::string outer, inner;  // CanvasGroup fields of the outer and inner objects
  float imageAlpha;
  float drawnAlpha;          // < 0: nothing drawn
};

TEST_F(CanvasDrawTest, CanvasGroupsMultiplyTheAlphaOfEverythingBelowThem) {
  // The expected alpha is the product along the path: 0.5 × 0.8 × 0.5 = 0.2 with the image's own
  // alpha. Ignoring the parents drops the outer 0.5, so 0.8 remains instead of 0.4. A product of 0
  // gives no quad rather than an invisible one.
  const GroupCase cases[] = {
      {"no groups", "", "", 1.0f, 1.0f},
      {"one group", R"("_alpha": 0.5)", "", 1.0f, 0.5f},
      {"nested groups multiply", R"("_alpha": 0.5)", R"("_alpha": 0.5)", 1.0f, 0.25f},
      {"with the image's own alpha", R"("_alpha": 0.5)", R"("_alpha": 0.8)", 0.5f, 0.2f},
      {"an inner group ignoring its parents", R"("_alpha": 0.5)", R"("_alpha": 0.8, "_ignoreParentGroups": true)", 1.0f, 0.8f},
      {"a group at alpha 0 draws nothing", R"("_alpha": 0)", R"("_alpha": 1)", 1.0f, -1.0f},
      {"alpha is clamped to 1", "", R"("_alpha": 1)", 1.0f, 1.0f},
  };
  for (const GroupCase& c : cases) {
    // Starts with a comma because it follows the RectTransform in the list of components. It goes
    // into the format call as an argument, so its braces are single, while those of the format
    // string are doubled.
    auto group = [](const std::string& fields) { return fields.empty() ? std::string() : R"(, {"CanvasGroup": {)" + fields + "}}"; };
    LoadCanvas(fmt::format(R"({{"name": "Outer", "components": [{{"RectTransform": {{}}}}{}], "children": [
      {{"name": "Inner", "components": [{{"RectTransform": {{}}}}{}], "children": [
        {{"name": "Image", "components": [{{"RectTransform": {{}}}}, {{"Image": {{"_color": [1, 1, 1, {}]}}}}]}}]}}]}})",
                           group(c.outer), group(c.inner), c.imageAlpha));
    const std::vector<ScreenQuad> quads = Quads();
    if (c.drawnAlpha < 0.0f) {
      EXPECT_TRUE(quads.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(quads.size(), 1u) << c.what;
    EXPECT_NEAR(quads[0].color.a, c.drawnAlpha, 1e-5f) << c.what;
  }
  // Alpha set from code is clamped too.
  Find("/Canvas/Outer")->AddComponent<CanvasGroup>()->SetAlpha(3.0f);
  // The last row gave Outer no group, so the one read here is the one just added; the 3 that was
  // set reads back as 1.
  EXPECT_FLOAT_EQ(Find("/Canvas/Outer")->GetComponent<CanvasGroup>()->Alpha(), 1.0f);
}

struct FillCase {
  const char* what;
  const char* method;
  const char* origin;
  float amount;
  Vec2 min, max;      // window pixels; the image covers (0, 0)–(100, 50)
  // The texture is cut by the same share as the rectangle, so a partly filled image is cropped and
  // not squeezed.
  Vec2 uvMin, uvMax;
};

TEST_F(CanvasDrawTest, TheFillAmountCutsTheImageFromItsOrigin) {
  // Filling from the end keeps the far part: a quarter of 100 pixels from the right runs from 75
  // to 100, with u from 0.75 to 1. The vertical start is the bottom, so half of 50 pixels is 0 to
  // 25.
  const FillCase cases[] = {
      {"a quarter from the left", "Horizontal", "Start", 0.25f, {0, 0}, {25, 50}, {0, 0}, {0.25f, 1}},
      {"a quarter from the right", "Horizontal", "End", 0.25f, {75, 0}, {100, 50}, {0.75f, 0}, {1, 1}},
      {"half from the bottom", "Vertical", "Start", 0.5f, {0, 0}, {100, 25}, {0, 0}, {1, 0.5f}},
      {"full", "Horizontal", "Start", 1.0f, {0, 0}, {100, 50}, {0, 0}, {1, 1}},
      {"no fill method ignores the amount", "None", "Start", 0.1f, {0, 0}, {100, 50}, {0, 0}, {1, 1}},
  };
  for (const FillCase& c : cases) {
    LoadCanvas(fmt::format(R"({{"name": "Bar", "components": [{{"RectTransform": {{"_anchorMin": [0, 0], "_anchorMax": [0, 0],
      "_pivot": [0, 0], "_sizeDelta": [200, 100]}}}}, {{"Image": {{"_texture": null, "_fillMethod": "{}", "_fillOrigin": "{}",
      "_fillAmount": {}}}}}]}})",
                           c.method, c.origin, c.amount));
    const std::vector<ScreenQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 1u) << c.what;
    EXPECT_TRUE(Near(quads[0].min, c.min)) << c.what;
    EXPECT_TRUE(Near(quads[0].max, c.max)) << c.what;
    EXPECT_TRUE(Near(quads[0].uvMin, c.uvMin)) << c.what;
    EXPECT_TRUE(Near(quads[0].uvMax, c.uvMax)) << c.what;
  }
  // An empty bar draws nothing; amounts outside 0…1 are clamped.
  Image& image = *Find("/Canvas/Bar")->GetComponent<Image>();
  // The last row left the method at None, which ignores the amount; without this line an amount of
  // 0 would still draw the full image.
  image.SetFillMethod(FillMethod::Horizontal);
  image.SetFillAmount(0.0f);
  EXPECT_TRUE(Quads().empty());
  image.SetFillAmount(7.0f);
  EXPECT_FLOAT_EQ(image.FillAmount(), 1.0f);
  image.SetFillAmount(-1.0f);
  EXPECT_FLOAT_EQ(image.FillAmount(), 0.0f);
}

TEST_F(CanvasDrawTest, RoundedCornersAreNineSlicesOfTheCornerTexture) {
  // In pixels the card is 100 × 50 with corners of 10. Its columns would be 0 to 10, 10 to 90 and
  // 90 to 100; the fill ends at 50, so the first column and part of the second remain, and three
  // rows of two make six quads.
  LoadCanvas(R"({"name": "Card", "components": [{"RectTransform": {"_anchorMin": [0, 0], "_anchorMax": [0, 0], "_pivot": [0, 0],
    "_sizeDelta": [200, 100]}}, {"Image": {"_cornerRadius": 20, "_fillMethod": "Horizontal", "_fillAmount": 0.5}}]})");
  const std::vector<ScreenQuad> quads = Quads();
  // Half filled: the left column and the middle band's left part, in three rows.
  ASSERT_EQ(quads.size(), 6u);
  // The middle pieces use the corner texture too, not just the corners, so the whole card shares
  // one texture.
  for (const ScreenQuad& q : quads) {
    EXPECT_EQ(q.texture, quads::RoundedCornerTexture().get());
    EXPECT_LE(q.max.x, 50.0f + 1e-3f) << "cut at half the width";
  }
  // The bottom-left corner: 10 × 10 pixels (20 units) from the texture's lower-left quarter.
  EXPECT_TRUE(Near(quads[0].min, {0, 0}));
  EXPECT_TRUE(Near(quads[0].max, {10, 10}));
  EXPECT_TRUE(Near(quads[0].uvMin, {0, 0}));
  EXPECT_TRUE(Near(quads[0].uvMax, {0.5f, 0.5f}));
  // The texture: transparent in its corner, opaque in its middle.
  const Texture& corner = *quads::RoundedCornerTexture();
  EXPECT_LT(corner.GetPixel(0, 0).a, 0.01f);
  EXPECT_GT(corner.GetPixel(corner.Width() / 2, corner.Height() / 2).a, 0.99f);

  // A radius larger than half the shorter side is clamped to it: no middle row is left.
  const std::vector<LocalQuad> pill = quads::RoundedRect({{0, 0}, {100, 40}}, 100.0f);
  // The radius of 100 becomes 20, half of the height of 40. The lower and upper rows then meet and
  // the middle one has no height, which leaves three columns by two rows.
  EXPECT_EQ(pill.size(), 6u);
  EXPECT_EQ(quads::RoundedRect({{0, 0}, {100, 40}}, 0.0f).size(), 1u);
  // A rectangle without width gives no quads, whatever the radius.
  EXPECT_TRUE(quads::RoundedRect({{0, 0}, {0, 40}}, 5.0f).empty());
}

TEST_F(CanvasDrawTest, ElementsAreDrawnParentsFirstAndLaterSiblingsOnTop) {
  // Each box gets its own red value, which later identifies its quad in the drawing order.
  auto box = [](const char* name, const char* color, const std::string& children = "") {
    return fmt::format(R"({{"name": "{}", "components": [{{"RectTransform": {{}}}}, {{"Image": {{"_color": "{}"}}}}], "children": [{}]}})",
                       name, color, children);
  };
  LoadCanvas(box("A", "#110000", box("A1", "#220000") + "," + box("A2", "#330000")) + "," + box("B", "#440000") + "," +
             box("C", "#550000"));
  // Builds the quads anew on each call. The rounding matters: a red stored as a fraction may come
  // back slightly under its whole number, and cutting it off would give one less.
  auto order = [&] {
    std::vector<int> reds;
    for (const ScreenQuad& q : Quads()) reds.push_back(static_cast<int>(std::lround(q.color.r * 255.0f)));
    return reds;
  };
  // A parent comes before its children, and its whole subtree before its next sibling.
  EXPECT_EQ(order(), (std::vector<int>{0x11, 0x22, 0x33, 0x44, 0x55}));
  Find("/Canvas/C")->SetAsFirstSibling();
  Find("/Canvas/A/A2")->SetAsFirstSibling();
  // C moves ahead of A, and A2 ahead of A1 but still behind A: being first among siblings does not
  // lift a child out of its parent's place.
  EXPECT_EQ(order(), (std::vector<int>{0x55, 0x11, 0x33, 0x22, 0x44}));
  Find("/Canvas/A")->SetActive(false);
  Find("/Canvas/B")->GetComponent<Image>()->SetEnabled(false);
  // Switching off A takes A1 and A2 with it, while for B just the image is disabled; C is what
  // remains.
  EXPECT_EQ(order(), (std::vector<int>{0x55})) << "inactive objects and disabled images are not drawn";
}

TEST_F(CanvasDrawTest, AGraphicWithoutARectTransformIsNotDrawnAndSaysSo) {
  LoadCanvas(R"({"name": "Loose", "components": [{"Image": {}}]})");
  EXPECT_TRUE(Quads().empty());
  // The warning names both the object's path and the component, so the element can be found in the
  // scene.
  EXPECT_TRUE(GetLog().Contains("/Canvas/Loose:Image has no RectTransform", LogLevel::Warning));
}

TEST_F(CanvasDrawTest, ColourTagsColourTheirGlyphsAndTheRestTakesTheLabelsColour) {
  // Without a font there are no glyph quads to check, and the atlas is dereferenced below.
  if (FontAtlas::Default() == nullptr) GTEST_SKIP() << "the default font (fonts-dejavu-core) is not installed";
  LoadCanvas(R"({"name": "Memory", "components": [{"RectTransform": {"_sizeDelta": [600, 100]}},
    {"Text": {"_text": "<color=#FFFFFF>12</color>MB", "_color": "#FF000080", "_fontSize": 40}}]})");
  const std::vector<ScreenQuad> quads = Quads();
  ASSERT_EQ(quads.size(), 4u) << "one quad per visible character, the markup not drawn";
  for (const ScreenQuad& q : quads) EXPECT_EQ(q.texture, FontAtlas::Default()->GetTexture().get());
  // The digits in white with the label's alpha, the unit in the label's red.
  EXPECT_TRUE(test::ColorNear(quads[0].color, {1, 1, 1, 128 / 255.0f}));
  // The tag gives a colour without alpha, so the digits turn white but keep the label's alpha of
  // 128 out of 255.
  EXPECT_TRUE(test::ColorNear(quads[1].color, {1, 1, 1, 128 / 255.0f}));
  EXPECT_TRUE(test::ColorNear(quads[2].color, Color::FromBytes(255, 0, 0, 128)));
  EXPECT_TRUE(test::ColorNear(quads[3].color, Color::FromBytes(255, 0, 0, 128)));
  // Left to right on one line, inside the label (300 × 50 pixels around the centre).
  for (std::size_t i = 1; i < quads.size(); ++i) EXPECT_GT(quads[i].min.x, quads[i - 1].min.x);
  // 600 × 100 units are 300 × 50 pixels around the centre of the screen at (270, 480), so the
  // label's left edge is at 270 - 150 = 120 and its top at 480 + 25 = 505.
  for (const ScreenQuad& q : quads) {
    EXPECT_GE(q.min.x, 120.0f);
    EXPECT_LE(q.max.y, 505.0f);
  }
}

}  // namespace
}  // namespace salto::ui
