// The renderer's frame: what it gathers from the scene, sorting, skinned meshes, world
// text, overlays in order, debug drawing and its F2 toggle, and the screenshot request
// without a GPU.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/DebugDraw.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/Approx.h"
#include "tests/support/render/RenderFixture.h"

namespace salto {
namespace {

// Loads scenes, steps frames on a device without a GPU and checks the result in two places: the
// frame list, which holds what was gathered, and the device's statistics, which count what was
// submitted. The two can differ, since an object outside the view is listed but not drawn. Both
// describe the latest frame, so a change to the scene shows up only after another step. Input goes
// through the fixture's pointer, and overlays and screenshots are requested from the renderer
// before the step that serves them.
class RenderSystemTest : public test::RenderFixture {};

// Seen from the camera at z = -5, the depths are 7 for Near, 25 for Far, 35 for GlassFar and 8 for
// GlassNear. The confetti material sends the two glass boxes to the transparent list. Hidden and
// NoMesh are there to be left out. Several tests share this scene, so adding an object changes
// their counts.
constexpr const char* kRow = R"({"objects": [
  {"name": "Cam", "position": [0, 0, -5], "components": [{"Camera": {}}]},
  {"name": "Sun", "rotation": [50, 0, 0], "components": [{"Light": {"_intensity": 0.8}}]},
  {"name": "Near", "position": [0, 0, 2], "components": [{"MeshFilter": {"_mesh": "meshes/unit_box.json"}}, {"MeshRenderer": {}}]},
  {"name": "Far", "position": [0, 0, 20], "components": [{"MeshFilter": {"_mesh": "meshes/unit_box.json"}}, {"MeshRenderer": {}}]},
  {"name": "GlassFar", "position": [0, 0, 30], "components": [{"MeshFilter": {"_mesh": "meshes/unit_box.json"}}, {"MeshRenderer": {"_material": "materials/confetti.json"}}]},
  {"name": "GlassNear", "position": [0, 0, 3], "components": [{"MeshFilter": {"_mesh": "meshes/unit_box.json"}}, {"MeshRenderer": {"_material": "materials/confetti.json"}}]},
  {"name": "Hidden", "active": false, "components": [{"MeshFilter": {"_mesh": "meshes/unit_box.json"}}, {"MeshRenderer": {}}]},
  {"name": "NoMesh", "components": [{"MeshFilter": {}}, {"MeshRenderer": {}}]}
]})";

TEST_F(RenderSystemTest, GathersActiveRenderersSortedForDrawing) {
  ASSERT_NE(LoadScene(kRow), nullptr);
  StepFrames(1);
  const FrameList& f = LastFrame();
  ASSERT_TRUE(f.hasCamera);
  EXPECT_TRUE(f.light.present);
  EXPECT_FLOAT_EQ(f.light.intensity, 0.8f);
  ASSERT_EQ(f.opaque.size(), 2u) << "inactive objects and empty filters draw nothing";
  ASSERT_EQ(f.transparent.size(), 2u);
  EXPECT_LT(f.opaque[0].viewDepth, f.opaque[1].viewDepth) << "opaque: near to far";
  EXPECT_GT(f.transparent[0].viewDepth, f.transparent[1].viewDepth) << "transparent: far to near";
  // Two opaque and two transparent items, one call each.
  EXPECT_EQ(Renderer().Device().Stats().drawCalls, 4);

  // One box joins the list and one leaves it, so the count stays at 2.
  Find("/Hidden")->SetActive(true);
  Find("/Near")->GetComponent<MeshRenderer>()->SetEnabled(false);
  StepFrames(1);
  EXPECT_EQ(LastFrame().opaque.size(), 2u);
}

TEST_F(RenderSystemTest, WhatLiesOutsideTheViewIsListedButNotDrawn) {
  // The camera at (0, 0, -5) looks along +z with a 60° view, far plane 500 m.
  const struct {
    // The window is 540 × 960, so at depth d the view reaches 0.577 d up and 0.325 d sideways. The
    // straddling box is at depth 25, where the edge is at 8.1: its centre at 8.7 is outside, and
    // only a test of its extent keeps it. The box around the camera has its centre at depth 0 and
    // also depends on its extent.
    const char* what;
    Vec3 position;
    bool inView;
  } cases[] = {
      {"ahead", {0, 0, 10}, true},
      {"behind", {0, 0, -12}, false},
      {"far off to the left", {-40, 0, 10}, false},
      {"straddling the right edge", {8.7f, 0, 20}, true},
      {"above", {0, 30, 10}, false},
      {"beyond the far plane", {0, 0, 600}, false},
      {"around the camera", {0, 0, -5}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(LoadScene(R"({"objects": [
      {"name": "Cam", "position": [0, 0, -5], "components": [{"Camera": {}}]},
      {"name": "Box", "scale": [2, 2, 2], "components": [{"MeshFilter": {"_mesh": "meshes/unit_box.json"}}, {"MeshRenderer": {}}]}
    ]})"),
              nullptr);
    // Moved after loading, so the visibility test must use the object's current transform.
    Find("/Box")->GetTransform().SetPosition(c.position);
    StepFrames(1);
    ASSERT_EQ(LastFrame().opaque.size(), 1u) << "kept for the shadow pass";
    EXPECT_EQ(LastFrame().opaque.front().inView, c.inView);
    EXPECT_EQ(Renderer().Device().Stats().drawCalls, c.inView ? 1 : 0);
  }
}

TEST_F(RenderSystemTest, SwappingTheFiltersMeshChangesWhatIsDrawn) {
  ASSERT_NE(LoadScene(kRow), nullptr);
  auto torus = std::make_shared<Mesh>(MeshBuilder::Torus(1.0f, 0.2f, 12, 6));
  Find("/Near")->GetComponent<MeshFilter>()->SetMesh(torus);
  StepFrames(1);
  bool drawn = false;
  // Looks through the whole list, because the position of an item depends on the depth sort.
  // Meshes are compared by address, so only this very torus counts.
  for (const DrawItem& item : LastFrame().opaque) drawn = drawn || item.mesh == torus.get();
  EXPECT_TRUE(drawn);
}

TEST_F(RenderSystemTest, NoCameraDrawsNoScene) {
  ASSERT_NE(
      LoadScene(
          R"({"objects": [{"name": "Box", "components": [{"MeshFilter": {"_mesh": "meshes/unit_box.json"}}, {"MeshRenderer": {}}]}]})"),
      nullptr);
  StepFrames(1);
  EXPECT_FALSE(LastFrame().hasCamera);
  EXPECT_EQ(Renderer().Device().Stats().drawCalls, 0);
}

/// Two bones along y; the upper half of a box follows the second bone.
std::shared_ptr<Mesh> TwoBoneMesh() {
  auto mesh = std::make_shared<Mesh>(MeshBuilder::Box({1, 2, 1}));
  mesh->bones.resize(mesh->VertexCount());
  for (std::size_t i = 0; i < mesh->VertexCount(); ++i) {
    // Each vertex hangs on one bone with full weight, and the unused slots have weight 0. The
    // skinned position is therefore a single bone's matrix times the vertex, which can be worked
    // out by hand.
    mesh->bones[i].index = {static_cast<std::uint16_t>(mesh->positions[i].y > 0 ? 1 : 0), 0, 0, 0};
    mesh->bones[i].weight = {1, 0, 0, 0};
  }
  // Bone 1 sits at y = 1 in the bind pose.
  mesh->bindPoses = {Mat4(1.0f), glm::inverse(glm::translate(Mat4(1.0f), Vec3(0, 1, 0)))};
  // Comes last, after the bones and bind poses have been written straight into the mesh's fields.
  mesh->MarkChanged();
  return mesh;
}

TEST_F(RenderSystemTest, SkinnedMeshesFollowTheirBones) {
  ASSERT_NE(LoadScene(R"({"objects": [
    {"name": "Cam", "position": [0, 0, -5], "components": [{"Camera": {}}]},
    {"name": "Girl", "children": [{"name": "Hips"}, {"name": "Chest", "position": [0, 1, 0]}],
     "components": [{"SkinnedMeshRenderer": {"_bones": ["Hips", "Chest"], "_rootBone": "Hips"}}]}
  ]})"),
            nullptr);
  auto* skin = Find("/Girl")->GetComponent<SkinnedMeshRenderer>();
  skin->SetSharedMesh(TwoBoneMesh());
  // Finds the first vertex above y = 0, which is one bound to the Chest. The search has no end
  // check and relies on the mesh having such a vertex.
  std::size_t top = 0;
  while (skin->SharedMesh()->positions[top].y <= 0) ++top;
  const Vec3 bindTop = skin->SharedMesh()->positions[top];
  // The Chest stands at (0, 1, 0) in the scene, just as in the bind pose, so its matrix and the
  // inverse bind matrix cancel out.
  EXPECT_TRUE(test::VecNear(skin->SkinnedPosition(top), bindTop)) << "the bind pose draws the mesh as built";

  // From (0, 1, 0) to (2, 1, 0) is a shift of 2 along x. No frame is stepped before the check, so
  // SkinnedPosition has to read the bones as they are now.
  Find("/Girl/Chest")->GetTransform().SetLocalPosition({2, 1, 0});
  EXPECT_TRUE(test::VecNear(skin->SkinnedPosition(top), bindTop + Vec3(2, 0, 0)));
  Find("/Girl/Chest")->GetTransform().SetLocalEulerAngles({0, 0, 90});
  // Rotated a quarter turn about z around the chest at (2, 1, 0).
  const Vec3 local = bindTop - Vec3(0, 1, 0);
  // A quarter turn about z takes (x, y) to (-y, x). A corner at (0.5, 1, 0.5), for example, is
  // (0.5, 0, 0.5) from the bone, turns to (0, 0.5, 0.5) and ends at (2, 1.5, 0.5).
  EXPECT_TRUE(test::VecNear(skin->SkinnedPosition(top), Vec3(2, 1, 0) + Vec3(-local.y, local.x, local.z), 1e-4f));

  StepFrames(1);
  ASSERT_EQ(LastFrame().opaque.size(), 1u);
  const DrawItem& item = LastFrame().opaque.front();
  ASSERT_EQ(item.skinCount, 2);
  // One matrix for each of the two bones, however many vertices use them.
  EXPECT_EQ(LastFrame().skinPalette.size(), 2u);

  // An outfit change swaps the mesh and keeps the bones.
  auto other = TwoBoneMesh();
  // Only the mesh is set again; the bone list stays with the renderer, so the new mesh must number
  // its bones in the same order.
  skin->SetSharedMesh(other);
  StepFrames(1);
  EXPECT_EQ(LastFrame().opaque.front().mesh, other.get());
  EXPECT_EQ(LastFrame().opaque.front().skinCount, 2);
}

TEST_F(RenderSystemTest, WorldTextLaysOutCentredQuads) {
  ASSERT_NE(LoadScene(R"({"objects": [
    {"name": "Cam", "position": [0, 0, -5], "components": [{"Camera": {}}]},
    {"name": "Label", "position": [0, 2, 0], "components": [{"WorldText": {"_text": "HI\nTHERE", "_characterSize": 1, "_color": "#FF0000"}}]}
  ]})"),
            nullptr);
  StepFrames(1);
  // Without the font there are no glyphs to lay out, so this has to come before the checks on the
  // batch.
  if (FontAtlas::Default() == nullptr) GTEST_SKIP() << "the system font is missing";
  ASSERT_EQ(LastFrame().billboards.size(), 1u);
  const BillboardBatch& text = LastFrame().billboards.front();
  // HI and THERE make 2 + 5 = 7 quads of four corners; the line break makes none.
  EXPECT_EQ(text.vertices.size(), 7u * 4u);
  Bounds b;
  for (const BillboardVertex& v : text.vertices) b.Encapsulate(v.position);
  EXPECT_NEAR(b.Center().x, 0.0f, 0.1f) << "centred across";
  EXPECT_NEAR(b.Center().y, 2.0f, 0.3f) << "centred on the object";
  EXPECT_NEAR(b.Size().y, 2.0f, 0.5f) << "two lines of one metre";
  EXPECT_TRUE(test::ColorNear(text.vertices.front().color, Color{1, 0, 0, 1}));

  // Empty text gives no batch at all, not a batch without vertices.
  Find("/Label")->GetComponent<WorldText>()->SetText("");
  StepFrames(1);
  EXPECT_TRUE(LastFrame().billboards.empty());
}

TEST_F(RenderSystemTest, OverlaysDrawInTheOrderTheyWereAdded) {
  ASSERT_NE(LoadScene(kRow), nullptr);
  std::vector<std::string> calls;
  int uiQuads = 0;
  // The returned number is the handle RemoveOverlay takes further down; the name only serves for
  // listing.
  const int ui = Renderer().AddOverlay("ui", [&](OverlayContext& c) {
    calls.push_back("ui");
    EXPECT_EQ(c.width, 540);
    EXPECT_EQ(c.height, 960);
    EXPECT_FALSE(c.hasGpu);
    c.quads->AddRect({0, 0}, {100, 50}, Color::White());
    c.quads->AddRect({10, 10}, {20, 20}, Color::Black());
    uiQuads += 2;
  });
  Renderer().AddOverlay("console", [&](OverlayContext&) { calls.push_back("console"); });
  EXPECT_EQ(Renderer().OverlayNames(), (std::vector<std::string>{"ui", "console"}));
  StepFrames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"ui", "console", "ui", "console"}));
  // Two frames added four rectangles in total, so a count of 2 also shows that the quads do not
  // pile up from frame to frame.
  EXPECT_EQ(Renderer().Device().Stats().screenQuads, 2) << "the batch reaches the device each frame";

  Renderer().RemoveOverlay(ui);
  calls.clear();
  StepFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"console"}));
}

TEST_F(RenderSystemTest, DebugDrawingIsToggledByF2AndStoresNothingWhileOff) {
  ASSERT_NE(LoadScene(kRow), nullptr);
  // Drawn before the toggle: the box is dropped and not queued, so it cannot add its 12 lines to
  // the counts below.
  DebugDraw::WireBox({0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(DebugDraw::LineCount(), 0u) << "off: nothing is kept";

  Pointer().SetKey(Key::F2, true);
  StepFrames(1);
  // The key has to come up again, or the press at the end of the test would not be a new one.
  Pointer().SetKey(Key::F2, false);
  ASSERT_TRUE(DebugDraw::IsEnabled());

  // A box has 12 edges, a cross one line for each axis, and a polyline through n points n - 1
  // segments, here 3 - 1 = 2.
  const struct {
    std::function<void()> draw;
    std::size_t lines;
  } shapes[] = {
      {[] {
         DebugDraw::Line({0, 0, 0}, {1, 0, 0});
       },
       1},
      {[] {
         DebugDraw::WireBox({0, 0, 0}, {1, 1, 1});
       },
       12},
      {[] {
         DebugDraw::WireSphere({0, 0, 0}, 1);
       },
       96},
      {[] {
         DebugDraw::Cross({0, 0, 0});
       },
       3},
      {[] {
         const Vec3 arc[] = {{0, 0, 0}, {0, 1, 1}, {0, 0, 2}};
         DebugDraw::Polyline(arc, Color::White());
       },
       2},
  };
  for (const auto& s : shapes) {
    s.draw();
    // The shape is drawn before the step, so this frame shows it and the next one must already
    // have dropped it.
    StepFrames(1);
    EXPECT_EQ(LastFrame().lines.size(), s.lines);
    StepFrames(1);
    EXPECT_TRUE(LastFrame().lines.empty()) << "a shape without duration shows once";
  }

  // One that lasts half a second.
  DebugDraw::Line({0, 0, 0}, {0, 1, 0}, Color::White(), 0.5f);
  StepFrames(10);
  EXPECT_EQ(LastFrame().lines.size(), 1u);
  // 0.6 s by itself is longer than the line's half second, whatever part of it the ten frames
  // above used up.
  RunFor(0.6);
  EXPECT_TRUE(LastFrame().lines.empty());

  Pointer().SetKey(Key::F2, true);
  StepFrames(1);
  EXPECT_FALSE(DebugDraw::IsEnabled());
}

TEST_F(RenderSystemTest, AScreenshotWithoutAGpuFailsWithAClearError) {
  ASSERT_NE(LoadScene(kRow), nullptr);
  // The call only files the request; the outcome is there after the next frame.
  Renderer().RequestScreenshot(DataDir().Path() / "shot.png");
  StepFrames(1);
  // Taken means the request has been dealt with, not that it succeeded: it is true here although
  // the status holds an error and no file exists.
  ASSERT_TRUE(Renderer().ScreenshotTaken());
  ASSERT_FALSE(Renderer().ScreenshotStatus());
  EXPECT_NE(Renderer().ScreenshotStatus().GetError().message.find("without a GPU"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(DataDir().Path() / "shot.png"));
}

}  // namespace
}  // namespace salto
