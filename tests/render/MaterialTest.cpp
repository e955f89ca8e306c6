// Materials: per-renderer instances (tinting one ring leaves the others alone), named
// properties, and material files with their errors.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/support/Approx.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/RenderFixture.h"

namespace salto {
namespace {

using test::ColorNear;

// The scene tests load renderers from JSON and follow one rule through them: GetSharedMaterial
// reads the common material, the first GetMaterial call gives the renderer a private copy, and
// DrawMaterial tells which of the two is drawn. The remaining tests need no scene. They work on
// Material directly, through its property getters and setters and through FromJson, where textures
// are looked up in the assets folder and kept in AssetCache. Those that need texture files
// therefore point the folder at a temporary one and clear the cache before and after.
class MaterialTest : public test::RenderFixture {};

// All three rings name the same mesh and material files, which is what makes them share one
// material. The camera stands back at z = -10 so that a stepped frame has a view of them.
constexpr const char* kRings = R"({"objects": [
  {"name": "Ring1", "components": [{"MeshFilter": {"_mesh": "meshes/ring_torus.json"}}, {"MeshRenderer": {"_material": "materials/ring.json"}}]},
  {"name": "Ring2", "components": [{"MeshFilter": {"_mesh": "meshes/ring_torus.json"}}, {"MeshRenderer": {"_material": "materials/ring.json"}}]},
  {"name": "Ring3", "components": [{"MeshFilter": {"_mesh": "meshes/ring_torus.json"}}, {"MeshRenderer": {"_material": "materials/ring.json"}}]},
  {"name": "Camera", "position": [0, 0, -10], "components": [{"Camera": {}}]}
]})";

TEST_F(MaterialTest, SettingColorOnOneRenderersMaterialLeavesTheOthersAlone) {
  ASSERT_NE(LoadScene(kRings), nullptr);
  salto::Renderer* r1 = Get<MeshRenderer>("/Ring1");
  salto::Renderer* r2 = Get<MeshRenderer>("/Ring2");
  salto::Renderer* r3 = Get<MeshRenderer>("/Ring3");
  ASSERT_TRUE(r1 && r2 && r3);
  // All three share the file's material until one asks for its own.
  EXPECT_EQ(r1->GetSharedMaterial(), r2->GetSharedMaterial());
  // Taken by value before any tinting, so the later checks compare with the colour from the file
  // and not with whatever the material holds by then.
  const Color fileColor = r1->GetSharedMaterial()->GetColor("_Color");

  const Color green{0.1f, 0.9f, 0.2f, 1.0f};
  r1->GetMaterial()->SetColor("_Color", green);
  r2->GetMaterial()->SetColor("_Color", Color{0, 0, 1, 1});
  EXPECT_TRUE(ColorNear(r1->GetMaterial()->GetColor("_Color"), green));
  EXPECT_TRUE(ColorNear(r2->GetMaterial()->GetColor("_Color"), Color{0, 0, 1, 1}));
  // Ring3 is read through DrawMaterial because GetMaterial would give it an instance of its own
  // and so disturb the state being checked.
  EXPECT_TRUE(ColorNear(r3->DrawMaterial().GetColor("_Color"), fileColor)) << "an untouched ring changed";
  EXPECT_TRUE(ColorNear(r1->GetSharedMaterial()->GetColor("_Color"), fileColor)) << "the shared material changed";
  EXPECT_EQ(r1->GetMaterial(), r1->GetMaterial()) << "each access made a new instance";
  EXPECT_TRUE(r1->GetMaterial()->IsInstance());

  // What is drawn follows the instances.
  StepFrames(1);
  // The order of the draw list is not assumed: colours are collected and counted instead of being
  // matched to rings by index.
  std::vector<Color> drawn;
  for (const DrawItem& item : LastFrame().opaque) drawn.push_back(item.material->GetColor("_Color"));
  // With exactly three items, the counts of one green, one blue and one original below account for
  // the whole list. This relies on the file's colour being neither that green nor that blue, or an
  // item would be counted twice.
  ASSERT_EQ(drawn.size(), 3u);
  int greens = 0, blues = 0, originals = 0;
  for (const Color& c : drawn) {
    greens += ColorNear(c, green) ? 1 : 0;
    blues += ColorNear(c, Color{0, 0, 1, 1}) ? 1 : 0;
    originals += ColorNear(c, fileColor) ? 1 : 0;
  }
  EXPECT_EQ(greens, 1);
  EXPECT_EQ(blues, 1);
  EXPECT_EQ(originals, 1);
}

TEST_F(MaterialTest, InstancesWorkForEveryKindOfRenderer) {
  // No component names a material, so each renderer starts from a built-in default. That is the
  // risky case, since tinting a default in place would recolour everything else that uses it.
  ASSERT_NE(LoadScene(R"({"objects": [
    {"name": "Fx", "components": [{"ParticleSystem": {}}, {"ParticleSystemRenderer": {}}]},
    {"name": "Body", "components": [{"SkinnedMeshRenderer": {}}]},
    {"name": "Plain", "components": [{"MeshFilter": {}}, {"MeshRenderer": {}}]}
  ]})"),
            nullptr);
  // The game holds them as plain renderers.
  std::vector<salto::Renderer*> renderers{Get<ParticleSystemRenderer>("/Fx"), Get<SkinnedMeshRenderer>("/Body"),
                                          Get<MeshRenderer>("/Plain")};
  const Color tint{0.9f, 0.4f, 0.1f, 1.0f};
  for (salto::Renderer* r : renderers) {
    ASSERT_NE(r, nullptr);
    // Must come before GetMaterial, which creates the instance.
    EXPECT_FALSE(r->HasMaterialInstance());
    r->GetMaterial()->SetColor("_Color", tint);
    EXPECT_TRUE(ColorNear(r->DrawMaterial().GetColor("_Color"), tint));
  }
  // The factory defaults were copied, not changed.
  EXPECT_TRUE(ColorNear(Material::Default()->GetColor("_Color"), Color::White()));
  EXPECT_TRUE(ColorNear(Material::DefaultParticle()->GetColor("_Color"), Color::White()));
  // A particle renderer's instance keeps the additive look of its default.
  EXPECT_EQ(renderers[0]->GetMaterial()->Blend(), BlendMode::Additive);
}

// Were the red instance kept, it would go on hiding the newly assigned material and the renderer
// would still draw red.
TEST_F(MaterialTest, SetSharedMaterialDropsTheInstance) {
  ASSERT_NE(LoadScene(kRings), nullptr);
  salto::Renderer* r = Get<MeshRenderer>("/Ring1");
  r->GetMaterial()->SetColor("_Color", Color{1, 0, 0, 1});
  auto fresh = std::make_shared<Material>("fresh");
  fresh->SetColor("_Color", Color{0, 1, 0, 1});
  r->SetSharedMaterial(fresh);
  EXPECT_FALSE(r->HasMaterialInstance());
  EXPECT_TRUE(ColorNear(r->DrawMaterial().GetColor("_Color"), Color{0, 1, 0, 1}));
}

TEST(MaterialPropertiesTest, NamedPropertiesAndTheirDefaults) {
  Material m;
  EXPECT_TRUE(ColorNear(m.GetColor("_Color"), Color::White()));
  EXPECT_TRUE(ColorNear(m.GetColor("_EmissionColor"), Color::Black()));
  EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
  // HasColor reports stored values only. The GetColor calls above returned white and black as
  // fallbacks, and a getter that saved them would make this true.
  EXPECT_FALSE(m.HasColor("_Color")) << "reading a default must not store it";

  auto icon = std::make_shared<Texture>(4, 4, Color{1, 0, 0, 1});
  m.SetTexture("_MainTex", icon);
  m.SetFloat("_Glossiness", 0.7f);
  m.SetColor("_Tint", Color{0.5f, 0.5f, 0.5f, 1});
  // GetMainTexture is a shortcut to the "_MainTex" property, so a texture set by name has to come
  // back here.
  EXPECT_EQ(m.GetMainTexture(), icon);
  EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.7f);
  EXPECT_TRUE(ColorNear(m.GetColor("_Tint"), Color{0.5f, 0.5f, 0.5f, 1}));

  // An instance starts as a copy and then goes its own way.
  auto copy = m.Instantiate();
  // Clearing the texture in the copy tests both directions: the original must keep its icon, while
  // the copy keeps the 0.7 it was created with.
  copy->SetTexture("_MainTex", nullptr);
  EXPECT_EQ(m.GetMainTexture(), icon);
  EXPECT_FLOAT_EQ(copy->GetFloat("_Glossiness"), 0.7f);
}

TEST(MaterialFileTest, ReadsSettingsAndProperties) {
  Result<std::shared_ptr<Material>> m = Material::FromJson(Json::parse(R"({
    "color": "#FF8000", "doubleSided": true, "transparent": true,
    "colors": {"_EmissionColor": [0.1, 0.2, 0.3]}, "floats": {"_Glossiness": 0.9}})"),
                                                           "materials/x.json");
  ASSERT_TRUE(m) << m.GetError().ToString();
  // The hex pairs FF, 80 and 00 are the bytes 255, 128 and 0.
  EXPECT_TRUE(ColorNear(m.Value()->GetMainColor(), Color::FromBytes(255, 128, 0)));
  EXPECT_TRUE(m.Value()->IsDoubleSided());
  EXPECT_EQ(m.Value()->Blend(), BlendMode::Alpha);
  EXPECT_EQ(m.Value()->Shading(), ShadingModel::Lit);
  // The file gives three numbers only, and alpha is expected to come out as 1.
  EXPECT_TRUE(ColorNear(m.Value()->GetColor("_EmissionColor"), Color{0.1f, 0.2f, 0.3f, 1}));
  EXPECT_FLOAT_EQ(m.Value()->GetFloat("_Glossiness"), 0.9f);

  Result<std::shared_ptr<Material>> additive = Material::FromJson(Json::parse(R"({"additive": true})"), "m.json");
  ASSERT_TRUE(additive);
  EXPECT_EQ(additive.Value()->Blend(), BlendMode::Additive);
  // "additive" alone also switches the shading to Unlit, whereas the transparent material above
  // stayed Lit.
  EXPECT_EQ(additive.Value()->Shading(), ShadingModel::Unlit);
}

TEST(MaterialFileTest, BadFilesNameTheFileAndPlace) {
  test::TempDir assets("salto-materials");
  Application::SetAssetsFolder(assets.Path());
  // Drops textures cached by earlier tests, so the paths below are resolved in the temporary
  // folder.
  AssetCache::Clear();
  std::filesystem::create_directories(assets.Path() / "textures");
  // This file exists but holds no image, which separates the "not a readable image" error from the
  // "does not exist" one for missing.png.
  std::ofstream(assets.Path() / "textures/broken.png") << "not a png";
  const struct {
    const char* json;
    const char* place;
    const char* words;
  } cases[] = {
      {R"({"colour": "#FFFFFF"})", "/colour", "no setting \"colour\""},
      {R"({"color": "red"})", "/color", "colour"},
      {R"({"color": [1, 0]})", "/color", "colour"},
      {R"({"unlit": "yes"})", "/unlit", "true or false"},
      {R"({"floats": {"_Glossiness": "shiny"}})", "/floats/_Glossiness", "expected a number"},
      {R"({"texture": "textures/missing.png"})", "/texture", "does not exist"},
      {R"({"texture": "textures/broken.png"})", "/texture", "not a readable image"},
      {R"({"textures": {"_Detail": 3}})", "/textures/_Detail", "expected a texture path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // FromJson receives parsed JSON, so "materials/bad.json" need not exist; the name only has to
    // reappear in the error.
    Result<std::shared_ptr<Material>> m = Material::FromJson(Json::parse(c.json), "materials/bad.json");
    ASSERT_FALSE(m);
    EXPECT_EQ(m.GetError().file, "materials/bad.json");
    EXPECT_EQ(m.GetError().place, c.place);
    EXPECT_NE(m.GetError().ToString().find(c.words), std::string::npos) << m.GetError().ToString();
  }
  // The temporary folder goes away with this test, so nothing loaded from it should stay cached.
  AssetCache::Clear();
}

TEST(MaterialFileTest, TexturesLoadFromPngFiles) {
  test::TempDir assets("salto-textures");
  Application::SetAssetsFolder(assets.Path());
  AssetCache::Clear();
  std::filesystem::create_directories(assets.Path() / "textures");
  // A 2×1 PNG: red on the left, blue on the right.
  Image image{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
  ASSERT_TRUE(WritePng(assets.Path() / "textures/two.png", image));
  Result<std::shared_ptr<Material>> m =
      Material::FromJson(Json::parse(R"({"texture": "textures/two.png"})"), "materials/icon.json");
  ASSERT_TRUE(m) << m.GetError().ToString();
  const Texture& t = *m.Value()->GetMainTexture();
  EXPECT_EQ(t.Width(), 2);
  EXPECT_EQ(t.Height(), 1);
  // With a single row, these two pixels pin the left-to-right order and the channel order, but not
  // which row comes first.
  EXPECT_TRUE(ColorNear(t.GetPixel(0, 0), Color{1, 0, 0, 1}));
  EXPECT_TRUE(ColorNear(t.GetPixel(1, 0), Color{0, 0, 1, 1}));
  AssetCache::Clear();
}

}  // namespace
}  // namespace salto
