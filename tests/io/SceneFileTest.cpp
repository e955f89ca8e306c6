// Scene and prefab files: what they build, and the errors a bad file gives.

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/io/FileSceneSource.h"
#include "engine/io/JsonText.h"
#include "engine/io/Prefab.h"
#include "engine/io/RecordAsset.h"
#include "engine/io/SceneParser.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/Approx.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {
namespace {

// Loads scenes, prefabs and data records and compares the objects they build, or the errors they
// give, with the text they came from. The types declared first cover the kinds of field a file can
// fill, and one component, Everything, holds them. The fixture registers these types, points the
// asset folder at a temporary one and writes a record and a prefab that most scenes below refer
// to. Registration and files have to be in place before a scene is loaded. A table of faulty files
// at the end runs through the same fixture.
enum class Mood : std::int32_t { Calm = 0, Excited = 3 };

}  // namespace
}  // namespace salto::test

// A specialisation must be declared in a namespace that encloses its template, which is why the
// test namespaces are closed above and opened again below.
template <>
struct salto::EnumNames<salto::test::Mood> {
  static std::span<const EnumEntry<salto::test::Mood>> Get() {
    // Static, because the returned span just points at the array. The order here is also the order
    // in which the error for an unknown member lists the names: "Calm, Excited".
    static const EnumEntry<salto::test::Mood> entries[] = {{salto::test::Mood::Calm, "Calm"},
                                                          {salto::test::Mood::Excited, "Excited"}};
    return entries;
  }
};

namespace salto::test {
namespace {

/// A shared data record loaded from its own file.
struct Tuning final : Asset {
  // The initial values of this record matter: a key missing from the file leaves them as they are,
  // which EveryKindOfFieldLoads checks with `size`.
  float speed = 5.0f;
  Vec2 size{3.2f, 0.25f};
  static void Reflect(FieldBuilder<Tuning>& f) {
    f.Add("speed", &Tuning::speed);
    f.Add("size", &Tuning::size);
  }
  // The name and type under which AssetCache::Load<Tuning> and a `tuning` field handle this
  // record.
  static const AssetType& StaticAssetType() { return RecordAssetType<Tuning>("Tuning"); }
};

/// A step of a scripted list: an interface with two concrete kinds.
struct IStep {
  // Virtual because the steps are owned, and deleted, through pointers to this interface.
  virtual ~IStep() = default;
};
struct WaitStep final : IStep {
  int seconds = 0;
  // The builder is typed on the interface, while the field belongs to the concrete step.
  static void Reflect(FieldBuilder<IStep>& f) { f.Add("seconds", &WaitStep::seconds); }
};
struct ShowStep final : IStep {
  // Written in the scene as a path, such as "/B", and resolved to the object itself.
  Handle<SceneObject> target;
  static void Reflect(FieldBuilder<IStep>& f) { f.Add("target", &ShowStep::target); }
};

/// A row of a table.
struct Row {
  Color col;
  std::string label;
  static void Reflect(FieldBuilder<Row>& f) {
    f.Add("col", &Row::col);
    f.Add("label", &Row::label);
  }
};

// One component with a field of each kind the loader is tested on: plain values, an enum, a
// rotation, a list of rows, a list of steps of mixed types, a shared record and references to
// other components.
class Everything final : public Component {
  SALTO_COMPONENT(Everything)

 public:
  static void Reflect(FieldBuilder<Component>& f) {
    f.Add("count", &Everything::count);
    f.Add("ratio", &Everything::ratio);
    f.Add("flag", &Everything::flag);
    f.Add("mood", &Everything::mood);
    f.Add("turn", &Everything::turn);
    f.Add("rows", &Everything::rows);
    f.Add("steps", &Everything::steps);
    f.Add("tuning", &Everything::tuning);
    f.Add("others", &Everything::others);
  }
  int count = 0;
  float ratio = 0;
  bool flag = false;
  // A file may give the member's name or its number; the first test uses "Excited" for one object
  // and 0 for the other.
  Mood mood = Mood::Calm;
  // Written as three angles in degrees and stored as a quaternion.
  Quat turn = math::Identity();
  std::vector<Row> rows;
  // Each entry in the file is an object whose single key names the step's type, which decides what
  // is created.
  std::vector<std::unique_ptr<IStep>> steps;
  // Shared with the asset cache and with other components that name the same file.
  std::shared_ptr<Tuning> tuning;
  // Written as a path to an object, while the handle refers to the Everything component on it. An
  // object without one is an error, and null leaves the handle unset.
  std::vector<Handle<Everything>> others;
};

class SceneFileTest : public SceneFixture {
 protected:
  SceneFileTest() {
    ComponentRegistry::Register<Everything>();
    // These names are the keys that select the concrete step in a scene file.
    PolymorphicTypes<IStep>::Register<WaitStep>("WaitStep");
    PolymorphicTypes<IStep>::Register<ShowStep>("ShowStep");
    Application::SetAssetsFolder(assets.Path());
    // The cache outlives a test and is keyed by asset path, so a record left by an earlier test
    // could stand in for the file written next.
    AssetCache::Clear();
    assets.Write("settings/tuning.json", R"({"speed": 7.5})");
    // "./Landing" is relative to the object that holds the component, so in each instance it must
    // lead to that instance's own child.
    assets.Write("prefabs/ramp.json", R"({
      "name": "Ramp", "position": [0, 0, 5],
      "components": [{"Everything": {"count": 1, "ratio": 0.5, "others": ["./Landing"]}}],
      "children": [{"name": "Landing", "position": [0, -1, 20], "components": [{"Everything": {"count": 2}}]}]
    })");
  }
  ~SceneFileTest() override { AssetCache::Clear(); }

  TempDir assets{"salto-assets"};
};

TEST_F(SceneFileTest, EveryKindOfFieldLoads) {
  LoadScene(R"({"scene": "Everything", "objects": [
    {"name": "A", "components": [{"Everything": {
      "count": -4, "ratio": 2.5, "flag": true, "mood": "Excited", "turn": [0, 90, 0],
      "rows": [{"col": "#FF000080", "label": "red"}, {"col": [0, 1, 0], "label": "green"}],
      "steps": [{"WaitStep": {"seconds": 2}}, {"ShowStep": {"target": "/B"}}],
      "tuning": "settings/tuning.json",
      "others": ["/B", null]
    }}]},
    {"name": "B", "components": [{"Everything": {"mood": 0, "tuning": "settings/tuning.json"}}]}
  ]})");
  auto* a = Find("/A")->GetComponent<Everything>();
  auto* b = Find("/B")->GetComponent<Everything>();
  EXPECT_EQ(a->count, -4);
  EXPECT_FLOAT_EQ(a->ratio, 2.5f);
  EXPECT_TRUE(a->flag);
  EXPECT_EQ(a->mood, Mood::Excited);
  // A turn of 90 degrees about the vertical axis takes the forward direction from +z to +x.
  EXPECT_TRUE(VecNear(math::Forward(a->turn), Vec3(1, 0, 0)));
  ASSERT_EQ(a->rows.size(), 2u);
  // The fourth pair of hex digits is alpha: 80 is 128, giving 128/255.
  EXPECT_TRUE(ColorNear(a->rows[0].col, Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(a->rows[1].label, "green");
  ASSERT_EQ(a->steps.size(), 2u);
  EXPECT_EQ(dynamic_cast<WaitStep*>(a->steps[0].get())->seconds, 2);
  // B comes after A in the file, so a reference can point at an object that appears later.
  EXPECT_EQ(dynamic_cast<ShowStep*>(a->steps[1].get())->target.Get(), Find("/B"));
  EXPECT_FLOAT_EQ(a->tuning->speed, 7.5f);
  EXPECT_TRUE(VecNear(Vec3(a->tuning->size, 0), Vec3(3.2f, 0.25f, 0)));  // defaults kept
  EXPECT_EQ(a->tuning, b->tuning);  // one shared record per process
  EXPECT_EQ(a->others[0].Get(), b);
  EXPECT_FALSE(a->others[1].IsSet());
}

TEST_F(SceneFileTest, PrefabInstancesTakeTheirOverrides) {
  // In `override`, a key that names a component changes the prefab's root, and a key that names a
  // child opens a further set of overrides for that child.
  LoadScene(R"({"objects": [
    {"prefab": "prefabs/ramp.json", "name": "Ramp2", "position": [0, 0, 42],
     "override": {"Everything": {"count": 11}, "Landing": {"position": [0, -2, 64], "Everything": {"ratio": 9}}},
     "children": [{"name": "Extra"}]},
    {"prefab": "prefabs/ramp.json"}
  ]})");
  SceneObject* ramp2 = Find("/Ramp2");
  ASSERT_NE(ramp2, nullptr);
  EXPECT_TRUE(VecNear(ramp2->GetTransform().Position(), Vec3(0, 0, 42)));
  auto* root = ramp2->GetComponent<Everything>();
  EXPECT_EQ(root->count, 11);
  EXPECT_FLOAT_EQ(root->ratio, 0.5f);  // not overridden: the prefab's value
  SceneObject* landing = ramp2->FindChild("Landing");
  // An override replaces the prefab's value rather than adding to it: (0, -1, 20) becomes (0, -2,
  // 64), still local to the ramp.
  EXPECT_TRUE(VecNear(landing->GetTransform().LocalPosition(), Vec3(0, -2, 64)));
  EXPECT_FLOAT_EQ(landing->GetComponent<Everything>()->ratio, 9.0f);
  EXPECT_EQ(root->others[0].Get(), landing->GetComponent<Everything>());  // relative reference inside the instance
  EXPECT_NE(ramp2->FindChild("Extra"), nullptr);
  // The second instance gives no name and keeps the prefab's. Its position and count of 1 show
  // that the first instance's overrides did not leak into the shared prefab.
  SceneObject* plain = Find("/Ramp");
  EXPECT_TRUE(VecNear(plain->GetTransform().Position(), Vec3(0, 0, 5)));
  EXPECT_EQ(plain->GetComponent<Everything>()->count, 1);
}

TEST_F(SceneFileTest, PrefabCanBeInstantiatedAtRunTime) {
  LoadScene(R"({"objects": [{"name": "Holder"}]})");
  Result<std::shared_ptr<Prefab>> prefab = AssetCache::Load<Prefab>("prefabs/ramp.json");
  ASSERT_TRUE(prefab.Ok());
  // The parent passed here decides the copy's path, checked below. The copy keeps the prefab's own
  // name.
  SceneObject* copy = prefab.Value()->Instantiate(Find("/Holder"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Path(), "/Holder/Ramp");
  EXPECT_TRUE(copy->GetComponent<Everything>()->IsActive());
}

TEST_F(SceneFileTest, AnAssetIsOneObjectUnderEverySpellingOfItsPathUntilItIsUnloaded) {
  // The cache remembers what each spelling found; what it remembers must not outlive the
  // entry (an unloaded asset is read again), nor stand for a path that failed.
  const char* const spellings[] = {"settings/tuning.json", "settings/./tuning.json", "settings/../settings/tuning.json"};
  // The first round reads the file as the fixture wrote it, with speed 7.5. The second comes after
  // the asset was unloaded and the file rewritten, so it must see 9.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Result<std::shared_ptr<Tuning>> first = AssetCache::Load<Tuning>(spellings[0]);
    ASSERT_TRUE(first.Ok()) << first.GetError().ToString();
    EXPECT_FLOAT_EQ(first.Value()->speed, round == 0 ? 7.5f : 9.0f);
    for (const char* path : spellings) {
      SCOPED_TRACE(path);
      // The first load of a spelling has to find the asset, the second may use what was
      // remembered; both must give the same object.
      for (int again = 0; again < 2; ++again) {
        Result<std::shared_ptr<Tuning>> loaded = AssetCache::Load<Tuning>(path);
        ASSERT_TRUE(loaded.Ok());
        EXPECT_EQ(loaded.Value(), first.Value());
      }
    }
    // Assigning an error drops the last reference held by the test. While `first` still held the
    // record, it would count as used and stay in the cache.
    first = Error{"", "", "released"};
    EXPECT_GE(AssetCache::UnloadUnused(), 1u);
    assets.Write("settings/tuning.json", R"({"speed": 9})");
  }
  // Asked twice, so that a remembered failure cannot turn into a success on the second call.
  for (int again = 0; again < 2; ++again) {
    EXPECT_FALSE(AssetCache::Load<Tuning>("../tuning.json").Ok()) << "outside the assets folder";
    EXPECT_FALSE(AssetCache::Load<Tuning>("settings/none.json").Ok());
  }
  assets.Write("settings/none.json", R"({"speed": 2})");
  Result<std::shared_ptr<Tuning>> late = AssetCache::Load<Tuning>("settings/none.json");
  ASSERT_TRUE(late.Ok()) << "a path that failed is tried again";
  EXPECT_FLOAT_EQ(late.Value()->speed, 2.0f);
}

TEST_F(SceneFileTest, DeveloperOnlyEntriesAreBuiltInDebugBuildsOnly) {
  // Known at compile time and used as the expected value below, so the same checks hold in both
  // kinds of build.
  constexpr bool kDebug = Application::IsDebugBuild();
  assets.Write("prefabs/aid.json", R"({"name": "Aid", "debugOnly": true, "components": [{"Everything": {"count": 3}}]})");
  LoadScene(R"({"objects": [
    {"name": "Game", "children": [
      {"name": "Kept", "components": [{"Everything": {}}]},
      {"name": "Tools", "debugOnly": true, "children": [{"name": "Timer", "components": [{"Everything": {"others": ["/Game/Kept"]}}]}]}]},
    {"prefab": "prefabs/ramp.json", "name": "DebugRamp", "debugOnly": true},
    {"prefab": "prefabs/ramp.json", "name": "PlainRamp", "debugOnly": false},
    {"prefab": "prefabs/aid.json"}
  ]})");
  EXPECT_NE(Find("/Game/Kept"), nullptr);
  EXPECT_NE(Find("/PlainRamp/Landing"), nullptr);
  EXPECT_EQ(Find("/Game/Tools/Timer") != nullptr, kDebug) << "a child and what is below it";
  EXPECT_EQ(Find("/DebugRamp") != nullptr, kDebug) << "a prefab instance";
  EXPECT_EQ(Find("/Aid") != nullptr, kDebug) << "an instance of a prefab whose root is developer-only";
  if constexpr (kDebug) {
    // A reference from inside a developer-only entry to an object outside it is allowed.
    EXPECT_EQ(Find("/Game/Tools/Timer")->GetComponent<Everything>()->others[0].Get(),
              Find("/Game/Kept")->GetComponent<Everything>());
  }

  // Parsed in both builds: an unknown type or field name fails everywhere; a bad value
  // is read (and reported) where the entry is built, in debug builds.
  Result<Scene*> unknown = LoadSceneFromText(
      R"({"objects": [{"name": "Tools", "debugOnly": true, "components": [{"Everything": {"cuont": 1}}]}]})", "bad",
      LoadMode::Single);
  ASSERT_FALSE(unknown.Ok());
  EXPECT_NE(unknown.GetError().ToString().find("/objects/0/components/0/Everything/cuont"), std::string::npos);
  Result<Scene*> badValue = LoadSceneFromText(
      R"({"objects": [{"name": "Tools", "debugOnly": true, "components": [{"Everything": {"count": "many"}}]}]})", "bad",
      LoadMode::Single);
  // Debug builds must refuse the text, and the others must load it: the two values have to differ.
  EXPECT_NE(badValue.Ok(), kDebug);
  Result<Scene*> notAFlag =
      LoadSceneFromText(R"({"objects": [{"name": "Tools", "debugOnly": "yes"}]})", "bad", LoadMode::Single);
  ASSERT_FALSE(notAFlag.Ok());
  EXPECT_NE(notAFlag.GetError().ToString().find("/objects/0/debugOnly"), std::string::npos) << notAFlag.GetError().ToString();
  // Outside a developer-only entry nothing may point into it: a release build cannot resolve it.
  Result<Scene*> pointsIn = LoadSceneFromText(R"({"objects": [
      {"name": "Tools", "debugOnly": true, "components": [{"Everything": {}}]},
      {"name": "Game", "components": [{"Everything": {"others": ["/Tools"]}}]}]})",
                                              "in", LoadMode::Single);
  // Here the outcome is reversed. A debug build has /Tools and must succeed; a release build lacks
  // it and must fail, since the reference leads nowhere.
  EXPECT_NE(pointsIn.Ok(), !kDebug);
}

// One faulty text with the three fragments its error must contain. The table fills the fields by
// position, so their order matters.
struct BadFile {
  const char* name;
  const char* scene;
  const char* prefabPath;  // an extra prefab file, or nullptr
  // The content for that file. It need not be a prefab: the last case uses it for a faulty data
  // record.
  const char* prefab;
  // "<text>" stands for the scene, which is passed as a string and has no file. A fault inside an
  // asset file names that file instead.
  const char* expectedFile;
  const char* expectedPlace;
  const char* expectedMessage;
};

// The first member of each entry is used unchanged as a test name, so it must be unique and made
// of letters, digits and underscores. Places count from zero, as in /objects/0. A prefab that
// includes itself is reported at the instance in the scene, and 1.5 for a whole number is refused
// rather than cut to 1.
const BadFile kBadFiles[] = {
    {"NotJson", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", nullptr, nullptr, "<text>", "line 2", "not valid JSON"},
    {"NotAnObjectList", R"({"objects": {}})", nullptr, nullptr, "<text>", "/objects", "expected an array"},
    {"UnknownKey", R"({"objects": [{"nmae": "A"}]})", nullptr, nullptr, "<text>", "/objects/0/nmae", "unknown key"},
    {"UnknownComponent", R"({"objects": [{"components": [{"Jumper": {}}]}]})", nullptr, nullptr, "<text>",
     "/objects/0/components/0/Jumper", "unknown component type \"Jumper\""},
    {"UnknownField", R"({"objects": [{"components": [{"Everything": {"cuont": 1}}]}]})", nullptr, nullptr, "<text>",
     "/objects/0/components/0/Everything/cuont", "has no field \"cuont\""},
    {"WrongValueType", R"({"objects": [{"components": [{"Everything": {"count": "many"}}]}]})", nullptr, nullptr,
     "<text>", "/objects/0/components/0/Everything/count", "expected an integer"},
    {"WrongNestedType", R"({"objects": [{"components": [{"Everything": {"rows": [{"col": [1, 2]}]}}]}]})", nullptr,
     nullptr, "<text>", "/objects/0/components/0/Everything/rows/0/col", "expected a colour"},
    {"UnknownEnumMember", R"({"objects": [{"components": [{"Everything": {"mood": "Grumpy"}}]}]})", nullptr, nullptr,
     "<text>", "/objects/0/components/0/Everything/mood", "expected one of Calm, Excited"},
    {"DanglingReference", R"({"objects": [{"name": "A", "components": [{"Everything": {"others": ["/Nobody"]}}]}]})",
     nullptr, nullptr, "<text>", "/objects/0/components/0/Everything/others/0", "resolves to nothing"},
    {"ReferenceToWrongKind", R"({"objects": [{"name": "A", "components": [{"Everything": {"others": ["/B"]}}]}, {"name": "B"}]})",
     nullptr, nullptr, "<text>", "/objects/0/components/0/Everything/others/0", "has no component"},
    {"MissingPrefab", R"({"objects": [{"prefab": "prefabs/nope.json"}]})", nullptr, nullptr, "<text>",
     "/objects/0/prefab", "does not exist"},
    {"PrefabIncludesItself", R"({"objects": [{"prefab": "prefabs/loop.json"}]})", "prefabs/loop.json",
     R"({"name": "Loop", "children": [{"prefab": "prefabs/loop.json"}]})", "<text>", "/objects/0/prefab",
     "includes itself"},
    {"BadOverride", R"({"objects": [{"prefab": "prefabs/ramp.json", "override": {"Nowhere": {}}}]})", nullptr, nullptr,
     "<text>", "/objects/0/override/Nowhere", "neither a component"},
    {"BadValueInOverride", R"({"objects": [{"prefab": "prefabs/ramp.json", "override": {"Everything": {"count": 1.5}}}]})",
     nullptr, nullptr, "<text>", "/objects/0/override/Everything/count", "expected an integer"},
    {"AssetWithBadField", R"({"objects": [{"components": [{"Everything": {"tuning": "settings/bad.json"}}]}]})",
     "settings/bad.json", R"({"speed": "fast"})", "settings/bad.json", "/speed", "expected a number"},
};

// Shows a failing case by name; without it GoogleTest would print the raw bytes of the struct's
// pointers.
void PrintTo(const BadFile& bad, std::ostream* os) { *os << bad.name; }

// Adds the parameter to the fixture, so the registered types, the ramp prefab and the emptied
// cache are available to each case.
class BadSceneFileTest : public SceneFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadSceneFileTest, IsAnErrorNamingTheFilePlaceAndExpectation) {
  const BadFile& bad = GetParam();
  // Written before the load, because the faulty scene refers to this file by its path.
  if (bad.prefabPath != nullptr) assets.Write(bad.prefabPath, bad.prefab);
  // The failed load below asks for Single mode, which would replace this scene if it succeeded.
  // The object must therefore still be there afterwards.
  LoadScene(R"({"objects": [{"name": "Before"}]})");
  Result<Scene*> scene = LoadSceneFromText(bad.scene, "bad", LoadMode::Single);
  ASSERT_FALSE(scene.Ok());
  const std::string text = scene.GetError().ToString();
  EXPECT_NE(text.find(bad.expectedFile), std::string::npos) << text;
  EXPECT_NE(text.find(bad.expectedPlace), std::string::npos) << text;
  EXPECT_NE(text.find(bad.expectedMessage), std::string::npos) << text;
  EXPECT_NE(Find("/Before"), nullptr) << "a failed load must leave the loaded scene alone";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSceneFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace salto::test
