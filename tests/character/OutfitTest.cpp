// The girl's outfits: every outfit file loads as a skinned body mesh by its path, bound to
// her skeleton with smooth weights (knees and elbows bend without tearing), the outfits
// differ in shape and colour, and each has its effect colour and ring icon.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "engine/character/BodyMeshBuilder.h"
#include "engine/character/BodySkeleton.h"
#include "engine/character/CharacterComponents.h"
#include "engine/character/Outfit.h"
#include "engine/character/OutfitIcon.h"
#include "engine/io/AssetCache.h"
#include "engine/io/JsonText.h"
#include "engine/io/Prefab.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/support/Approx.h"
#include "tests/support/character/AnimationFixture.h"
#include "tests/support/character/ShippedAssets.h"
#include "tests/support/physics/PhysicsFixture.h"

namespace salto::test {
namespace {

// The order matters: the skin table test compares row i of skins.json with entry i here, and the
// row count with this array's size. A new outfit therefore needs its row at the same position.
constexpr const char* kOutfits[] = {"sporty", "dress", "swimsuit", "tracksuit"};

// The same string serves as the cache key, as the mesh value in the prefab override and as the
// text expected in the skin table, so "dress" must give exactly "characters/outfits/dress.json" in
// all three.
std::string MeshPath(const std::string& outfit) { return "characters/outfits/" + outfit + ".json"; }

class Outfits : public AnimationFixture {
 protected:
  // Both calls run before a test body starts, so the component types and the shipped folder are in
  // place when the first scene or mesh is loaded.
  Outfits() {
    RegisterRenderComponents();
    UseShippedAssets();
  }
  // A failed load is recorded as a test failure but does not stop the test; the null returned then
  // has to be caught by the caller before the mesh is used.
  std::shared_ptr<Mesh> Body(const std::string& outfit) {
    Result<std::shared_ptr<Mesh>> mesh = AssetCache::Load<Mesh>(MeshPath(outfit));
    EXPECT_TRUE(mesh) << mesh.GetError().ToString();
    return mesh ? mesh.Value() : nullptr;
  }
  /// The girl's skeleton with a skinned body, at the origin.
  SkinnedMeshRenderer& Dressed(const std::string& outfit) {
    // The mesh path is spliced between two raw strings. The override key is a path below the
    // prefab's root, so "Player/Model" here is the object found at "/Girl/Player/Model". The four
    // closing braces end the component, the overridden object, the override and the prefab entry.
    EXPECT_NE(LoadScene(R"({"objects": [{"prefab": "prefabs/girl.json", "name": "Girl", "override": {
        "Player/Model": {"SkinnedMeshRenderer": {"_sharedMesh": ")" +
                        MeshPath(outfit) + R"("}}}}]})"),
              nullptr);
    return *Get<SkinnedMeshRenderer>("/Girl/Player/Model");
  }
};

TEST_F(Outfits, EveryOutfitIsABodyMeshSkinnedToHerSkeleton) {
  // The lambda is called on the spot, so the scene is loaded before the reference is bound to the
  // skeleton inside it.
  const Skeleton& skeleton = *[&] {
    EXPECT_NE(LoadScene(R"({"objects": [{"prefab": "characters/girl_skeleton.json", "name": "Model"}]})"), nullptr);
    return Get<Skeleton>("/Model");
  }();
  for (const char* outfit : kOutfits) {
    SCOPED_TRACE(outfit);
    const std::shared_ptr<Mesh> body = Body(outfit);
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->IsSkinned());
    // Equal counts are required first because the loop below uses j both as a bone of the mesh and
    // as a joint of the skeleton.
    ASSERT_EQ(body->bindPoses.size(), skeleton.JointCount());
    for (std::size_t j = 0; j < skeleton.JointCount(); ++j) {
      // A bind pose must undo its joint's bind matrix, so the product has to leave a point where
      // it was. The three coordinates differ, which exposes swapped axes, and w = 1 brings the
      // translation into the check.
      const Mat4 product = body->bindPoses[j] * skeleton.BindModelMatrix(j);
      EXPECT_TRUE(VecNear(Vec3(product * Vec4(0.3f, 0.2f, 0.1f, 1.0f)), Vec3(0.3f, 0.2f, 0.1f), 1e-4f)) << "bone " << j;
    }
    EXPECT_EQ(body->colors.size(), body->VertexCount());
    EXPECT_EQ(body->normals.size(), body->VertexCount());
    for (const BoneWeights& w : body->bones) {
      // All four slots are checked, including those of zero weight, so an unused slot must still
      // hold a valid joint index. The weights must add up to 1, or the blended position would be
      // scaled toward or away from the origin.
      float total = 0.0f;
      for (int k = 0; k < 4; ++k) {
        total += w.weight[static_cast<std::size_t>(k)];
        ASSERT_LT(w.index[static_cast<std::size_t>(k)], skeleton.JointCount());
        ASSERT_GE(w.weight[static_cast<std::size_t>(k)], 0.0f);
      }
      ASSERT_NEAR(total, 1.0f, 1e-4f);
    }
    // She stands 1.6 m tall on y = 0 (a hair bow or a swim cap a little above), arms at
    // her sides, mirrored left to right.
    const Bounds& b = body->GetBounds();
    // In numbers: the soles lie within 2 cm of the floor, the top is between 1.58 and 1.72 m, and
    // the left and right extents agree to 5 mm.
    EXPECT_NEAR(b.min.y, 0.0f, 0.02f);
    EXPECT_NEAR(b.max.y, 1.65f, 0.07f);
    EXPECT_NEAR(b.min.x, -b.max.x, 0.005f);
    EXPECT_GT(b.max.x, 0.2f);
    EXPECT_LT(body->TriangleCount(), 16000u) << "cheap enough to draw on a phone";
  }
}

TEST_F(Outfits, OutfitsDifferInShapeAndColour) {
  // One set of distinct colours per outfit; how often a colour occurs, and on which vertices,
  // plays no part in the comparison.
  std::map<std::string, std::set<std::uint32_t>> palettes;
  std::set<std::size_t> sizes;
  for (const char* outfit : kOutfits) {
    const std::shared_ptr<Mesh> body = Body(outfit);
    ASSERT_NE(body, nullptr);
    sizes.insert(body->VertexCount());
    for (const Color& c : body->colors) {
      // Each channel is rounded to a byte and packed as red, green, blue, with alpha left out:
      // (1.0, 0.5, 0.0) becomes 255, 128, 0, that is 0xFF8000. Rounding keeps tiny float
      // differences from counting as new colours.
      palettes[outfit].insert(static_cast<std::uint32_t>(c.r * 255.0f + 0.5f) << 16 |
                              static_cast<std::uint32_t>(c.g * 255.0f + 0.5f) << 8 |
                              static_cast<std::uint32_t>(c.b * 255.0f + 0.5f));
    }
  }
  // The vertex count stands in for the shape, so two outfits with equal counts fail here even if
  // their vertices lie in different places.
  EXPECT_EQ(sizes.size(), std::size(kOutfits)) << "each outfit has its own shape";
  for (const char* a : kOutfits) {
    for (const char* b : kOutfits) {
      // Takes each pair once and skips an outfit paired with itself: four names give six
      // comparisons. The std::string makes this a comparison of text, not of pointers.
      if (std::string(a) >= b) continue;
      // Only identical sets fail; outfits may have some colours in common.
      EXPECT_NE(palettes[a], palettes[b]) << a << " and " << b << " share their colours";
    }
  }
}

// One joint and the local rotation it is given for the measurement. A positive x turn bends a knee
// and a negative one an elbow, so the signs are not interchangeable.
struct BendCase {
  const char* joint;
  Vec3 turn;  // Euler degrees, as a clip would turn the joint
};

TEST_F(Outfits, KneesAndElbowsBendWithoutTearing) {
  // Bent 100°, a joint's weights spread the bend over a few centimetres: no edge of the
  // body stretches to more than about twice its length (hard weights pull the rings at
  // the joint apart: see the next test).
  const BendCase cases[] = {{"LeftLowerLeg", Vec3(100, 0, 0)},  {"RightLowerLeg", Vec3(100, 0, 0)},
                            {"LeftLowerArm", Vec3(-100, 0, 0)}, {"RightLowerArm", Vec3(-100, 0, 0)},
                            {"LeftUpperLeg", Vec3(-90, 0, 0)},  {"Spine", Vec3(40, 0, 0)}};
  // Each pass loads the scene again, so the renderer, the mesh and the skeleton are fetched anew
  // instead of being kept from the outfit before.
  for (const char* outfit : {"sporty", "tracksuit"}) {
    SkinnedMeshRenderer& body = Dressed(outfit);
    const Mesh& mesh = *body.SharedMesh();
    Skeleton& skeleton = *Get<Skeleton>("/Girl/Player/Model");
    for (const BendCase& c : cases) {
      SCOPED_TRACE(std::string(outfit) + " " + c.joint);
      // Without this the bends would add up from case to case, and a stretch could no longer be
      // blamed on the joint named in the trace.
      skeleton.RestoreBindPose();
      skeleton.FindJointTransform(c.joint)->SetLocalEulerAngles(c.turn);
      std::vector<Vec3> skinned(mesh.VertexCount());
      // Vertices are skinned once up front because neighbouring triangles share them; the edge
      // loop then only looks positions up.
      for (std::size_t v = 0; v < mesh.VertexCount(); ++v) skinned[v] = body.SkinnedPosition(v);
      float worst = 0.0f;
      for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        // The modulo closes the triangle: corners 0-1, 1-2 and 2-0. An edge shared by two
        // triangles is measured twice, which cannot change a maximum.
        for (int e = 0; e < 3; ++e) {
          const std::uint32_t a = mesh.indices[3 * t + static_cast<std::size_t>(e)];
          const std::uint32_t b = mesh.indices[3 * t + static_cast<std::size_t>((e + 1) % 3)];
          const float rest = glm::distance(mesh.positions[a], mesh.positions[b]);
          // Edges shorter than 1 mm are left out: a tiny shift would give them a huge ratio, and a
          // length of zero would divide by zero.
          if (rest < 1e-3f) continue;
          // The ratio is bent length over rest length. An edge of 2 cm that ends up 5 cm long
          // gives 2.5 and fails; an edge that shrinks stays below 1 and never counts.
          worst = std::max(worst, glm::distance(skinned[a], skinned[b]) / rest);
        }
      }
      EXPECT_LT(worst, 2.1f);
    }
    // The loop restores the pose only before a bend, so the last one is undone here.
    skeleton.RestoreBindPose();
  }
}

TEST_F(Outfits, AHardBoundJointWouldTearAndTheTestSeesIt) {
  // The same measure on a leg whose weights do not blend: the check above is not blind.
  Result<std::shared_ptr<Prefab>> prefab = AssetCache::Load<Prefab>("characters/girl_skeleton.json");
  ASSERT_TRUE(prefab);
  // This skeleton comes straight from the prefab's definition, without a scene, so the test has to
  // do the skinning itself below.
  Result<BodySkeleton> skeleton =
      BodySkeleton::FromPrefab(prefab.Value()->Definition(), "characters/girl_skeleton.json");
  ASSERT_TRUE(skeleton) << skeleton.GetError().ToString();
  // Builds a plain leg with the given blend, bends its knee and returns the worst edge stretch,
  // measured as in the test above. Only the blend changes between calls, so a different result can
  // come from nothing else.
  const auto stretchOf = [&](float blend) {
    BodyPart leg;
    leg.blend = blend;
    // The tube runs through hip, knee and ankle without offsets and narrows on the way, from 0.066
    // to 0.035.
    leg.points = {{"LeftUpperLeg", Vec3(0.0f), Vec2(0.066f)},
                  {"LeftLowerLeg", Vec3(0.0f), Vec2(0.05f)},
                  {"LeftFoot", Vec3(0.0f), Vec2(0.035f)}};
    Result<Mesh> mesh = BodyMeshBuilder::Build(skeleton.Value(), {leg}, "<test>");
    EXPECT_TRUE(mesh);
    // The knee bent 100°: the lower leg's bone turns about the knee.
    const auto knee = static_cast<std::size_t>(skeleton.Value().Find("LeftLowerLeg"));
    // The bend has to turn about the knee's own position; turning about the origin would swing the
    // whole shin away and stretch edges for the wrong reason.
    const Vec3 pivot = skeleton.Value().Position(knee);
    const Quat bend = math::Euler(100, 0, 0);
    const Mesh& m = mesh.Value();
    std::vector<Vec3> moved(m.VertexCount());
    for (std::size_t v = 0; v < m.VertexCount(); ++v) {
      Vec3 p(0.0f);
      for (int k = 0; k < 4; ++k) {
        const float w = m.bones[v].weight[static_cast<std::size_t>(k)];
        // Every bone except the upper leg counts as below the knee, so the foot turns rigidly with
        // the shin. An unused slot may also land here, but its zero weight adds nothing.
        const bool below = m.bones[v].index[static_cast<std::size_t>(k)] != skeleton.Value().Find("LeftUpperLeg");
        // This is linear blending: a vertex weighted half to each side ends midway between its
        // rest position and its turned position. With hard weights it takes one or the other
        // entirely, and the edges across the knee carry the whole gap.
        p += w * (below ? pivot + bend * (m.positions[v] - pivot) : m.positions[v]);
      }
      moved[v] = p;
    }
    float worst = 0.0f;
    for (std::size_t t = 0; t < m.TriangleCount(); ++t) {
      for (int e = 0; e < 3; ++e) {
        const std::uint32_t a = m.indices[3 * t + static_cast<std::size_t>(e)];
        const std::uint32_t b = m.indices[3 * t + static_cast<std::size_t>((e + 1) % 3)];
        const float rest = glm::distance(m.positions[a], m.positions[b]);
        // The 1 mm cut-off matches the one used on the real outfits, so both tests' ratios can be
        // held to the same limit.
        if (rest > 1e-3f) worst = std::max(worst, glm::distance(moved[a], moved[b]) / rest);
      }
    }
    return worst;
  };
  // The two calls bracket the limit: a blend of 0.05 stays under 2.1 and no blend goes over it.
  // The outfit test uses the same 2.1, so changing the number means changing it in all three
  // places.
  EXPECT_LT(stretchOf(0.05f), 2.1f);
  EXPECT_GT(stretchOf(0.0f), 2.1f);
}

TEST_F(Outfits, EachOutfitHasItsEffectColourAndItsRingIcon) {
  // The skin table's rows, as a level's SwitchSkins holds them.
  Result<Json> table = ReadJsonFile(ShippedAssetsFolder() / "characters/outfits/skins.json", "skins.json");
  ASSERT_TRUE(table) << table.GetError().ToString();
  const Json& rows = table.Value()["skins"];
  // The row count must match before the loop, which uses one index for both the table rows and
  // kOutfits.
  ASSERT_EQ(rows.size(), std::size(kOutfits));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(kOutfits[i]);
    Result<Outfit> outfit = Outfit::Load(MeshPath(kOutfits[i]));
    ASSERT_TRUE(outfit) << outfit.GetError().ToString();
    EXPECT_EQ(rows[i]["mesh"], MeshPath(kOutfits[i])) << "outfit " << i << " in table order";
    EXPECT_EQ(rows[i]["texture"], outfit.Value().icon);
    // Only the first seven characters are compared, the # and six colour digits, so anything ToHex
    // appends for alpha is ignored.
    EXPECT_EQ(rows[i]["col"].get<std::string>(), ToHex(outfit.Value().effectColor).substr(0, 7));
    // The icon is what the icon drawer makes of the outfit.
    const std::shared_ptr<Texture> drawn = OutfitIcon::Draw(*Body(kOutfits[i]), outfit.Value().effectColor);
    const std::filesystem::path file = ShippedAssetsFolder() / outfit.Value().icon;
    // A writing run stores the fresh icon first and then goes on through the same load and
    // comparison as an ordinary run.
    if (WritingShippedAssets()) {
      ASSERT_TRUE(WritePng(file, OutfitIcon::ToImage(*drawn)));
    }
    Result<std::shared_ptr<Texture>> shipped = AssetCache::Load<Texture>(outfit.Value().icon);
    ASSERT_TRUE(shipped) << shipped.GetError().ToString() << " (write the icons with SALTO_WRITE_ASSETS=1)";
    // Both sizes have to agree before the pixel loop, which walks the two buffers with a single
    // index.
    ASSERT_EQ(shipped.Value()->Width(), drawn->Width());
    ASSERT_EQ(shipped.Value()->Height(), drawn->Height());
    int differing = 0;
    for (std::size_t p = 0; p < drawn->Pixels().size(); ++p) {
      // Counts stored values, not whole pixels, that are more than 2 steps apart: 120 against 122
      // passes, 120 against 123 is counted. This leaves room for small rounding differences in the
      // drawing.
      differing += std::abs(int(drawn->Pixels()[p]) - int(shipped.Value()->Pixels()[p])) > 2 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << outfit.Value().icon << " is out of date; write it again with SALTO_WRITE_ASSETS=1";
  }
}

TEST_F(Outfits, AnIconIsTheOutfitOnARoundBadge) {
  const std::shared_ptr<Mesh> body = Body("dress");
  ASSERT_NE(body, nullptr);
  const Color badge = Color::FromBytes(0xFF, 0xB0, 0x00);
  // The size is given explicitly because the sample points below are pixel positions on a 128 by
  // 128 image.
  const std::shared_ptr<Texture> icon = OutfitIcon::Draw(*body, badge, 128);
  // One sampled pixel and the colour expected there. y counts upward from the bottom edge, as the
  // rim case at y = 2 shows.
  struct Case {
    int x, y;
    const char* what;
    Color expected;
    float tolerance;
  };
  // Measured from the centre at about (64, 64): the corner (1, 1) is some 89 pixels away and
  // outside the radius of 64, (64, 2) is 62 away and on the rim, (64, 12) is 52 away and on the
  // ground. That ground is white moved 30% toward the badge colour, about (1.0, 0.91, 0.7).
  const Case cases[] = {
      {1, 1, "outside the badge, a corner", Color::Clear(), 0.0f},
      {126, 126, "outside the badge, another corner", Color::Clear(), 0.0f},
      {64, 2, "the rim at the bottom", badge, 0.02f},
      {2, 64, "the rim at the left", badge, 0.02f},
      {64, 12, "inside, below her feet: the badge's ground", Lerp(Color::White(), badge, 0.3f), 0.02f},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ColorNear(icon->GetPixel(c.x, c.y), c.expected, c.tolerance)) << c.what;
  }
  // Her dress is in the middle of the badge (its yellow, lit a little).
  const Color middle = icon->GetPixel(64, 52);
  // The bound on blue is what tells the dress from the bare ground, whose blue of about 0.7 would
  // fail it while its red and green would pass.
  EXPECT_GT(middle.r, 0.7f);
  EXPECT_GT(middle.g, 0.5f);
  EXPECT_LT(middle.b, 0.4f);
}

// A faulty outfit file and the error it must give: place is the path inside the JSON, compared
// exactly, and message is a piece of the wording that must occur in the error.
struct BadOutfit {
  const char* name;
  const char* text;
  const char* place;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace;
// failures then show the case's name instead of its raw bytes.
void PrintTo(const BadOutfit& c, std::ostream* out) { *out << c.name; }

// Derives from AnimationFixture and not from Outfits, whose constructor would switch to the
// shipped assets; these tests write files of their own.
class BadOutfits : public AnimationFixture, public ::testing::WithParamInterface<BadOutfit> {};

TEST_P(BadOutfits, ABrokenOutfitFileNamesTheFileAndThePlace) {
  // A private assets folder with the girl's skeleton in it.
  Result<std::string> skeleton = ReadTextFile(ShippedAssets() / "characters/girl_skeleton.json", "skeleton");
  ASSERT_TRUE(skeleton);
  // The real skeleton is copied in so that the cases naming it get past loading it and fail on the
  // fault they describe.
  WriteAsset("characters/girl_skeleton.json", skeleton.Value());
  WriteAsset("characters/outfits/bad.json", GetParam().text);
  Result<std::shared_ptr<Mesh>> mesh = AssetCache::Load<Mesh>("characters/outfits/bad.json");
  // Must stop the test if the load succeeds, since the lines below read an error that would not
  // exist.
  ASSERT_FALSE(mesh);
  EXPECT_EQ(mesh.GetError().file, "characters/outfits/bad.json");
  EXPECT_EQ(mesh.GetError().place, GetParam().place);
  EXPECT_NE(mesh.GetError().message.find(GetParam().message), std::string::npos) << mesh.GetError().ToString();
}

// Opens the JSON object and ends after a comma, so each case using it must go on with a key and
// supply the final brace. Adjacent string literals are joined at compile time.
#define HEAD R"({"shape": "skinnedBody", "skeleton": "characters/girl_skeleton.json", )"
// Places count from 0: "/parts/0/colors/1/0" is the first part, its second colour stop, and that
// stop's position, 0.1, which goes back behind the 0.2 before it. The cases about a missing
// skeleton and missing parts write out their whole text because HEAD does not fit them.
INSTANTIATE_TEST_SUITE_P(
    Files, BadOutfits,
    ::testing::Values(
        BadOutfit{"an unknown joint",
                  HEAD R"("parts": [{"tube": "tail", "points": [{"joint": "Tail"}, {"joint": "Hips"}]}]})", "/parts/0",
                  "names the joint \"Tail\" (point 0), which the skeleton does not have"},
        BadOutfit{"a tube of one point", HEAD R"("parts": [{"tube": "arm", "points": [{"joint": "Hips"}]}]})",
                  "/parts/0/points", "a tube needs at least 2 points"},
        BadOutfit{"a tube without length",
                  HEAD R"("parts": [{"tube": "arm", "points": [{"joint": "Hips"}, {"joint": "Hips"}]}]})",
                  "/parts/0/points", "has no length"},
        BadOutfit{"a mistyped parameter",
                  HEAD R"("parts": [{"ellipsoid": "head", "joint": "Head", "radii": 0.1, "radius": 2}]})",
                  "/parts/0/radius", "an ellipsoid has no parameter \"radius\""},
        BadOutfit{"a part of no kind", HEAD R"("parts": [{"joint": "Head"}]})", "/parts/0",
                  "a part is one of \"tube\", \"ellipsoid\" or \"skirt\""},
        BadOutfit{"a bad colour",
                  HEAD R"("parts": [{"ellipsoid": "head", "joint": "Head", "radii": 0.1, "color": "pink"}]})",
                  "/parts/0/color", "expected"},
        BadOutfit{
            "colour stops out of order",
            HEAD
            R"("parts": [{"tube": "a", "colors": [[0.2, "#FFFFFF"], [0.1, "#000000"]], "points": [{"joint": "Hips"}, {"joint": "Spine"}]}]})",
            "/parts/0/colors/1/0", "colour stops must not go back"},
        BadOutfit{"a cut without a direction",
                  HEAD R"("parts": [{"ellipsoid": "cap", "joint": "Head", "radii": 0.1, "cuts": [[0, 0, 0, 0.5]]}]})",
                  "/parts/0/cuts/0", "a cut needs a direction"},
        BadOutfit{"a skirt hanging upward",
                  HEAD R"("parts": [{"skirt": "s", "joint": "Hips", "top": 0, "bottom": 0.3}]})", "/parts/0/bottom",
                  "the hem must hang below the top"},
        BadOutfit{
            "a missing skeleton",
            R"({"shape": "skinnedBody", "skeleton": "characters/nobody.json", "parts": [{"ellipsoid": "h", "joint": "Head", "radii": 0.1}]})",
            "/skeleton", "cannot load the skeleton"},
        BadOutfit{"no parts", R"({"shape": "skinnedBody", "skeleton": "characters/girl_skeleton.json"})", "/parts",
                  "is required"},
        BadOutfit{"an unknown key",
                  HEAD R"("parts": [{"ellipsoid": "h", "joint": "Head", "radii": 0.1}], "colour": "#FFFFFF"})",
                  "/colour", "an outfit has shape, skeleton, effectColor, icon and parts"}),
    CaseName<BadOutfit>);
#undef HEAD

}  // namespace
}  // namespace salto::test
