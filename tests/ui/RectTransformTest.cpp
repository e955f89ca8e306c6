// Anchors, pivots, size deltas and nesting turned into rectangles and world corners,
// the canvas scale at several screen sizes, and the anchored position following moves
// made through the transform.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/Approx.h"
#include "tests/support/ui/UiFixture.h"

namespace salto::ui {
namespace {

class RectTransformTest : public test::UiFixture {
 protected:
  // Looks the element up on each call, so it also fits tests that load a new scene in a loop. The
  // object must carry a RectTransform.
  RectTransform& Rt(std::string_view path) {
    SceneObject* object = Find(path);
    EXPECT_NE(object, nullptr) << path;
    return *object->GetComponent<RectTransform>();
  }
};

// Writes a vector as a JSON array for the scene text, for example [0.5, -100].
std::string V(Vec2 v) { return fmt::format("[{}, {}]", v.x, v.y); }

::testing::AssertionResult Near(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
  // Compares as 3D vectors with z = 0 on both sides, so that VecNear can be used for 2D values.
  return test::VecNear(Vec3(actual, 0.0f), Vec3(expected, 0.0f), tolerance);
}

// Two opposite corners are enough only because the rectangle is upright. A turned element cannot
// be checked with this; the test for turn and scale works on the corners directly.
void ExpectCorners(const std::array<Vec3, 4>& corners, Vec2 bottomLeft, Vec2 topRight, const std::string& what) {
  // Bottom-left, top-left, top-right, bottom-right, in window pixels with z = 0.
  const Vec2 expected[4] = {bottomLeft, {bottomLeft.x, topRight.y}, topRight, {topRight.x, bottomLeft.y}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i].x, expected[i].x, 1e-3f) << what << " corner " << i;
    EXPECT_NEAR(corners[i].y, expected[i].y, 1e-3f) << what << " corner " << i;
    EXPECT_NEAR(corners[i].z, 0.0f, 1e-4f) << what << " corner " << i;
  }
}

// The first five vectors go into the scene and the rest are what must come out, the size in canvas
// units and the corners in pixels.
struct PlacementCase {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Vec2 size;                   // canvas units
  Vec2 bottomLeft, topRight;   // window pixels at 540 × 960 (scale 0.5)
};

TEST_F(RectTransformTest, AnchorsPivotsAndSizeDeltasPlaceAnElementInItsCanvas) {
  // The size is the anchors' span of the 1080 × 1920 canvas plus the size delta: the stretched
  // case gives 1080 - 100 = 980 by 1920 - 200 = 1720. The pivot is placed at the anchor point plus
  // the anchored position. In the last case it sits at (540, 960), so the left edge is 540 - 2 ×
  // 100 = 340 units, or 170 pixels, and the bottom 960 + 50 = 1010 units, or 505 pixels.
  const PlacementCase cases[] = {
      {"centred default", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {100, 100}, {245, 455}, {295, 505}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 100}, {200, 100}, {5, 10}, {105, 60}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}, {980, 1720}, {25, 50}, {515, 910}},
      {"top-right, pivot at the corner", {1, 1}, {1, 1}, {1, 1}, {-20, -40}, {300, 150}, {300, 150}, {380, 865}, {530, 940}},
      {"a bar across the middle", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, -100}, {0, 80}, {1080, 80}, {0, 430}, {540, 470}},
      {"pivot off the element", {0.5f, 0.5f}, {0.5f, 0.5f}, {2, -1}, {0, 0}, {100, 50}, {100, 50}, {170, 505}, {220, 530}},
  };
  for (const PlacementCase& c : cases) {
    // Doubled braces are literal braces to fmt; the single pairs take the five vectors.
    LoadScene(fmt::format(R"({{"objects": [{{"name": "Canvas", "components": [{{"Canvas": {{}}}}], "children": [
      {{"name": "E", "components": [{{"RectTransform": {{"_anchorMin": {}, "_anchorMax": {}, "_pivot": {}, "_anchoredPosition": {},
        "_sizeDelta": {}}}}}]}}]}}]}})",
                          V(c.anchorMin), V(c.anchorMax), V(c.pivot), V(c.anchoredPosition), V(c.sizeDelta)));
    const RectTransform& rt = Rt("/Canvas/E");
    EXPECT_NEAR(rt.Size().x, c.size.x, 1e-3f) << c.what;
    EXPECT_NEAR(rt.Size().y, c.size.y, 1e-3f) << c.what;
    // The local rectangle has its origin at the pivot.
    EXPECT_NEAR(rt.GetRect().min.x, -c.pivot.x * c.size.x, 1e-3f) << c.what;
    // With pivot y = -1 and height 50, the top lies (1 + 1) × 50 = 100 above the pivot: the
    // rectangle need not contain its own origin.
    EXPECT_NEAR(rt.GetRect().max.y, (1.0f - c.pivot.y) * c.size.y, 1e-3f) << c.what;
    ExpectCorners(rt.GetWorldCorners(), c.bottomLeft, c.topRight, c.what);
    EXPECT_TRUE(rt.ContainsScreenPoint((c.bottomLeft + c.topRight) * 0.5f)) << c.what;
    // One pixel beyond the top-right corner in both directions must already be outside.
    EXPECT_FALSE(rt.ContainsScreenPoint(c.topRight + Vec2(1.0f))) << c.what;
  }
}

TEST_F(RectTransformTest, NestedElementsAreAnchoredInTheirParentsRectangle) {
  LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}], "children": [
    {"name": "Panel", "components": [{"RectTransform": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [-200, -400]}}],
     "children": [
       {"name": "Corner", "components": [{"RectTransform": {"_anchorMin": [1, 0], "_anchorMax": [1, 0], "_pivot": [1, 0]}}]},
       {"name": "Half", "components": [{"RectTransform": {"_anchorMin": [0, 0], "_anchorMax": [0.5, 1], "_sizeDelta": [0, 0], "_pivot": [0, 0]}}],
        "children": [{"name": "Inner", "components": [{"RectTransform": {"_anchorMin": [0.5, 1], "_anchorMax": [0.5, 1], "_pivot": [0.5, 1],
          "_anchoredPosition": [0, -10], "_sizeDelta": [40, 20]}}]}]}]}]}]})");
  // Panel: 880 × 1520 units around the canvas centre; its corner child sits in the
  // panel's bottom-right corner.
  ExpectCorners(Rt("/Canvas/Panel/Corner").GetWorldCorners(), {440, 100}, {490, 150}, "corner of the panel");
  // Half: the left half of the panel (440 × 1520), pivot bottom-left.
  EXPECT_NEAR(Rt("/Canvas/Panel/Half").Size().x, 440.0f, 1e-3f);
  ExpectCorners(Rt("/Canvas/Panel/Half").GetWorldCorners(), {50, 100}, {270, 860}, "left half");
  // Inner: top centre of the half, 10 units below its top edge.
  ExpectCorners(Rt("/Canvas/Panel/Half/Inner").GetWorldCorners(), {150, 845}, {170, 855}, "inner");

  // Resizing the parent moves the children that hang on it.
  Rt("/Canvas/Panel").SetSizeDelta({-400, -400});
  ExpectCorners(Rt("/Canvas/Panel/Corner").GetWorldCorners(), {390, 100}, {440, 150}, "corner after the resize");
}

// The match value weighs width against height: 0 follows the width, 1 the height.
struct ScaleCase {
  int width, height;
  const char* mode;
  float match;
  float scale;
  Vec2 canvasSize;
};

TEST_F(RectTransformTest, TheCanvasScalesFromItsReferenceResolution) {
  // The three square screens show the blend. The width ratio is 1080 / 1080 = 1 and the height
  // ratio 1080 / 1920 = 0.5625. A match of 0.5 gives 0.75, their geometric mean, where a plain
  // average would give 0.78125. The canvas size is the screen divided by the scale: 1080 / 0.75 =
  // 1440.
  const ScaleCase cases[] = {
      {540, 960, "ScaleWithScreenSize", 0.0f, 0.5f, {1080, 1920}},
      {1080, 1920, "ScaleWithScreenSize", 0.0f, 1.0f, {1080, 1920}},
      {2160, 3840, "ScaleWithScreenSize", 1.0f, 2.0f, {1080, 1920}},
      {1080, 1080, "ScaleWithScreenSize", 0.0f, 1.0f, {1080, 1080}},
      {1080, 1080, "ScaleWithScreenSize", 1.0f, 0.5625f, {1920, 1920}},
      {1080, 1080, "ScaleWithScreenSize", 0.5f, 0.75f, {1440, 1440}},
      {540, 960, "ConstantPixelSize", 0.0f, 2.0f, {270, 480}},
  };
  for (const ScaleCase& c : cases) {
    Screen::SetSize(c.width, c.height);
    // Every case carries the scale factor 2, but only the constant mode may use it; the first row
    // must still come out at 0.5.
    LoadScene(fmt::format(R"({{"objects": [{{"name": "Canvas", "components": [{{"Canvas": {{"_scaleMode": "{}", "_scaleFactor": 2,
      "_matchWidthOrHeight": {}}}}}], "children": [{{"name": "E", "components": [{{"RectTransform": {{"_anchorMin": [1, 1],
      "_anchorMax": [1, 1], "_pivot": [1, 1], "_sizeDelta": [100, 100]}}}}]}}]}}]}})",
                          c.mode, c.match));
    const std::string what = fmt::format("{}×{} {} match {}", c.width, c.height, c.mode, c.match);
    const Canvas& canvas = *Find("/Canvas")->GetComponent<Canvas>();
    EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5f) << what;
    EXPECT_NEAR(canvas.Size().x, c.canvasSize.x, 1e-2f) << what;
    EXPECT_NEAR(canvas.Size().y, c.canvasSize.y, 1e-2f) << what;
    // An element in the top-right corner stays there, 100 units = 100 × scale pixels.
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    // At scale 0.75 the element is 75 pixels wide, so on the 1080 × 1080 screen it runs from 1005
    // to 1080 on both axes.
    ExpectCorners(Rt("/Canvas/E").GetWorldCorners(), {w - 100 * c.scale, h - 100 * c.scale}, {w, h}, what);
  }
}

TEST_F(RectTransformTest, AnElementKeepsItsAnchoredPlaceWhenTheScreenChanges) {
  LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}], "children": [
    {"name": "E", "components": [{"RectTransform": {"_anchoredPosition": [100, -200]}}]}]}]})");
  // The centre is (540 + 100, 960 - 200) = (640, 760) units, or pixel (320, 380), with 25 pixels
  // to each side.
  ExpectCorners(Rt("/Canvas/E").GetWorldCorners(), {295, 355}, {345, 405}, "540 × 960");
  // The scale goes from 0.5 to 1 on the loaded scene, so the same units cover twice the pixels.
  Screen::SetSize(1080, 1920);
  ExpectCorners(Rt("/Canvas/E").GetWorldCorners(), {590, 710}, {690, 810}, "1080 × 1920");
  EXPECT_TRUE(Near(Rt("/Canvas/E").AnchoredPosition(), Vec2(100, -200)));
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition) {
  LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}], "children": [
    {"name": "Widget", "position": [0, 0, 5], "components": [{"RectTransform": {"_anchorMin": [0, 1], "_anchorMax": [0, 1]}}]}]}]})");
  RectTransform& rt = Rt("/Canvas/Widget");
  // Lays the element out first, so that the move below starts from a placed transform.
  rt.UpdateLayout();
  // A drag places the widget's pivot under the pointer (window pixels), keeping its z.
  Transform& transform = rt.GetTransform();
  transform.SetPosition(Vec3(100.0f, 700.0f, transform.Position().z));
  // Anchor point: the canvas's top-left corner (0, 1920) in canvas units.
  EXPECT_TRUE(Near(rt.AnchoredPosition(), Vec2(200.0f, 1400.0f - 1920.0f)));
  EXPECT_NEAR(rt.GetTransform().LocalPosition().z, 5.0f, 1e-5f) << "the z of the transform is its own";
  // Setting the anchored position moves the transform back.
  rt.SetAnchoredPosition({50.0f, -100.0f});
  // Counted from the anchor at (0, 1920), this is (50, 1820) units, or pixel (25, 910). The
  // transform has to show it at once, without a frame in between.
  EXPECT_NEAR(transform.Position().x, 25.0f, 1e-3f);
  EXPECT_NEAR(transform.Position().y, 910.0f, 1e-3f);
}

TEST_F(RectTransformTest, CornersFollowTheElementsOwnTurnAndScale) {
  LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}], "children": [
    {"name": "E", "rotation": [0, 0, 90], "scale": [2, 1, 1], "components": [{"RectTransform": {"_sizeDelta": [200, 100]}}]}]}]})");
  // The corners keep their order through the turn: 0 and 1 form the element's own left edge, 2 and
  // 3 its right edge, wherever these end up on the screen.
  const std::array<Vec3, 4> c = Rt("/Canvas/E").GetWorldCorners();
  // Whatever the turn: the left and right edges' midpoints lie symmetric about the
  // centre, the element's scaled width apart (200 units × 2 × 0.5 pixels per unit).
  const Vec3 left = (c[0] + c[1]) * 0.5f, right = (c[2] + c[3]) * 0.5f;
  EXPECT_TRUE(test::VecNear((left + right) * 0.5f, Vec3(270, 480, 0), 1e-3f));
  EXPECT_NEAR(glm::length(right - left), 200.0f, 1e-3f);
  // The scale of 2 applies to x alone, so the height stays 100 units, or 50 pixels.
  EXPECT_NEAR(glm::length(c[1] - c[0]), 50.0f, 1e-3f) << "the edge from bottom-left to top-left is the height";
  EXPECT_NEAR(std::abs(right.x - left.x), 0.0f, 1e-3f) << "turned a quarter: the width runs up the screen";
}

TEST_F(RectTransformTest, AParentWithoutARectTransformCountsAsAnEmptyRectangle) {
  LoadScene(R"({"objects": [{"name": "Canvas", "components": [{"Canvas": {}}], "children": [
    {"name": "Plain", "position": [100, 100, 0], "children": [
      {"name": "E", "components": [{"RectTransform": {"_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [10, 20]}}]}]}]}]})");
  // Anchors from 0 to 1 span nothing in an empty rectangle, so only the size delta remains.
  EXPECT_TRUE(Near(Rt("/Canvas/Plain/E").Size(), Vec2(10, 20)));
  // The plain object's position counts in canvas units from the bottom-left corner: (100, 100) is
  // pixel (50, 50), with 5 × 10 pixels around it.
  ExpectCorners(Rt("/Canvas/Plain/E").GetWorldCorners(), {47.5f, 45}, {52.5f, 55}, "under a plain object");
}

}  // namespace
}  // namespace salto::ui
