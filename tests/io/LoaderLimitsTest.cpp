// Scene and prefab files that break the loader's limits or the rules of JSON: nesting
// too deep, files too large, numbers that overflow, NaN and infinities where positions
// and speeds go, a key given twice, bytes that are not UTF-8. Each is loaded from disk
// through the build list, as the game loads its levels, and must give one error that
// names the file and the place in it, never a crash, and leave the loaded scene alone.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "engine/io/ComponentRegistry.h"
#include "engine/io/FileSceneSource.h"
#include "engine/io/JsonText.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/SceneFixture.h"

namespace salto::test {
namespace {

/// A component with one field of each kind that carries a number or a text.
class LimitProbe final : public Component {
  SALTO_COMPONENT(LimitProbe)

 public:
  // The keys given here are the ones the scene texts below use and the last part of the places the
  // errors name; renaming one means changing the cases too.
  static void Reflect(FieldBuilder<Component>& f) {
    f.Add("count", &LimitProbe::count);
    f.Add("speed", &LimitProbe::speed);
    f.Add("distance", &LimitProbe::distance);
    f.Add("velocity", &LimitProbe::velocity);
    f.Add("tint", &LimitProbe::tint);
    f.Add("label", &LimitProbe::label);
    f.Add("path", &LimitProbe::path);
  }
  // 32 bits wide, so 2147483647 is the largest value that fits; the range cases go one past each
  // end.
  std::int32_t count = 0;
  float speed = 0.0f;
  // The one double among the fields. A value such as 1e39 would fit it, so its overflow cases need
  // 1e999, which no double can hold.
  double distance = 0.0;
  Vec3 velocity{};
  Color tint{};
  std::string label;
  std::vector<Vec3> path;
};

// Empty arrays inside one another: two levels give `[[]]`. The result is valid JSON at any depth,
// so depth is the sole fault it can bring.
std::string Nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// One object whose LimitProbe has `fields` (a JSON object body).
std::string ProbeScene(const std::string& fields) {
  // The text before `fields` is 62 characters long, and one case depends on that: `"distance":
  // 1e999` adds 17, so the number ends at column 79. Changing this wrapper, even by a space, moves
  // that column.
  return R"({"objects": [{"name": "Probe", "components": [{"LimitProbe": {)" + fields + "}}]}]}";
}

// The path to the probe's fields in the text ProbeScene builds. The two must change together.
const char* const kProbe = "/objects/0/components/0/LimitProbe";

// One faulty set of files and the error it must give. The texts are std::string rather than C
// strings because one scene holds a NUL byte, at which a C string would end.
struct LimitCase {
  // Also becomes the test's name, with an underscore for each character that is not a letter or
  // digit. Two names that differ in such characters alone would clash.
  std::string name;
  std::string scene;                           ///< the text of scenes/limits.json
  std::map<std::string, std::string> files;    ///< more asset files (prefabs)
  std::string file;                            ///< the file the error must name (the innermost one)
  std::string place;                           ///< the place in that file it must name
  std::string message;                         ///< what it must say after that place
};

// Builds the table once for the parameterised test. Places and messages are fragments to search
// for, not whole errors. A place that starts with "JSON at" or a line number belongs to text the
// parser refused; a bare path belongs to a value that parsed but did not fit its field.
std::vector<LimitCase> Cases() {
  // A sound prefab, used where the fault lies in the scene that places it.
  const std::string prefab = R"({"name": "Ramp", "children": [{"name": "Landing"}]})";
  std::string deepChildren = R"({"name": "L0")";
  // Each round opens an array and an object, so 40 rounds make 80 levels on top of L0, well past
  // the limit of 64. The next loop closes them in reverse order.
  for (int i = 1; i <= 40; ++i) deepChildren += R"(, "children": [{"name": "L)" + std::to_string(i) + "\"";
  for (int i = 1; i <= 40; ++i) deepChildren += "}]";
  deepChildren += "}";
  // Spaces between JSON tokens are allowed, so a text padded with them stays valid and its size is
  // the one thing wrong with it. With the characters around the padding it is over the limit by a
  // few bytes.
  const std::string huge = std::string(kMaxDataFileBytes, ' ');

  // Overflow is caught at two stages. 1e999 fits no double, so the parser stops there; 1e39 is a
  // valid double but passes the largest float, about 3.4e38, so it is refused when the field is
  // read. 18446744073709551616 is 2 to the power 64: too large for any 64-bit integer, it arrives
  // as a floating-point number and gets a different message from 2147483648. In the first case six
  // levels already surround the label's value, so 64 more exceed the limit.
  return {
      // Nesting and size.
      {"nesting in a field", ProbeScene(R"("label": )" + Nested(kMaxJsonDepth)), {}, "scenes/limits.json",
       std::string(kProbe) + "/label/0/0", "nesting deeper than 64 levels"},
      {"nesting of children", R"({"objects": [)" + deepChildren + "]}", {}, "scenes/limits.json",
       "/objects/0/children/0/children/0", "nesting deeper than 64 levels"},
      {"nesting in a prefab", R"({"objects": [{"prefab": "prefabs/deep.json"}]})",
       {{"prefabs/deep.json", R"({"name": "Deep", "components": [{"LimitProbe": {"path": )" + Nested(70) + "}}]}"}},
       "prefabs/deep.json", "/components/0/LimitProbe/path/0", "nesting deeper than 64 levels"},
      {"scene over the size limit", R"({"objects": [])" + huge + "}", {}, "scenes/limits.json", "",
       "the file is larger than 16777216 bytes"},
      {"prefab over the size limit", R"({"objects": [{"prefab": "prefabs/huge.json"}]})",
       {{"prefabs/huge.json", R"({"name": "Huge")" + huge + "}"}}, "prefabs/huge.json", "",
       "the file is larger than 16777216 bytes"},

      // Numbers that overflow the field's type, or any number.
      {"int above its range", ProbeScene(R"("count": 2147483648)"), {}, "scenes/limits.json",
       std::string(kProbe) + "/count", "integer out of range"},
      {"int below its range", ProbeScene(R"("count": -2147483649)"), {}, "scenes/limits.json",
       std::string(kProbe) + "/count", "integer out of range"},
      {"int beyond 64 bits", ProbeScene(R"("count": 18446744073709551616)"), {}, "scenes/limits.json",
       std::string(kProbe) + "/count", "expected an integer, got the number 1.8446744073709552e+19"},
      {"number beyond a double", ProbeScene(R"("distance": 1e999)"), {}, "scenes/limits.json",
       "line 1, column 79: not valid JSON at " + std::string(kProbe) + "/distance:", "number overflow parsing '1e999'"},
      {"negative number beyond a double", ProbeScene(R"("distance": -1e999)"), {}, "scenes/limits.json",
       "JSON at " + std::string(kProbe) + "/distance:", "number overflow"},
      {"speed beyond a float", ProbeScene(R"("speed": 1e39)"), {}, "scenes/limits.json",
       std::string(kProbe) + "/speed", "number out of range"},
      {"position beyond a float", R"({"objects": [{"name": "A", "position": [0, 1e39, 0]}]})", {},
       "scenes/limits.json", "/objects/0/position/1", "number out of range"},
      {"rotation beyond a float", R"({"objects": [{"name": "A", "rotation": [-4e38, 0, 0]}]})", {},
       "scenes/limits.json", "/objects/0/rotation/0", "number out of range"},
      {"scale beyond a float", R"({"objects": [{"name": "A", "scale": [1, 1, 1e300]}]})", {}, "scenes/limits.json",
       "/objects/0/scale/2", "number out of range"},
      {"velocity beyond a float", ProbeScene(R"("velocity": [0, 0, 3.5e38])"), {}, "scenes/limits.json",
       std::string(kProbe) + "/velocity/2", "number out of range"},
      {"colour beyond a float", ProbeScene(R"("tint": [1e39, 0, 0])"), {}, "scenes/limits.json",
       std::string(kProbe) + "/tint/0", "number out of range"},
      {"path point beyond a float", ProbeScene(R"("path": [[0, 0, 0], [0, 0, 1e39]])"), {}, "scenes/limits.json",
       std::string(kProbe) + "/path/1/2", "number out of range"},
      {"prefab instance position beyond a float",
       R"({"objects": [{"prefab": "prefabs/ramp.json", "position": [1e39, 0, 0]}]})", {{"prefabs/ramp.json", prefab}},
       "scenes/limits.json", "/objects/0/position/0", "number out of range"},
      {"override position beyond a float",
       R"({"objects": [{"prefab": "prefabs/ramp.json", "override": {"Landing": {"position": [0, 0, 1e39]}}}]})",
       {{"prefabs/ramp.json", prefab}}, "scenes/limits.json", "/objects/0/override/Landing/position/2",
       "number out of range"},

      // NaN and the infinities: not JSON, and not numbers when quoted.
      {"NaN as a speed", ProbeScene(R"("speed": NaN)"), {}, "scenes/limits.json",
       "JSON at " + std::string(kProbe) + "/speed:", "syntax error"},
      {"Infinity in a position", R"({"objects": [{"name": "A", "position": [Infinity, 0, 0]}]})", {},
       "scenes/limits.json", "JSON at /objects/0/position/0:", "syntax error"},
      {"-Infinity in a velocity", ProbeScene(R"("velocity": [0, -Infinity, 0])"), {}, "scenes/limits.json",
       "JSON at " + std::string(kProbe) + "/velocity/1:", "syntax error"},
      {"quoted NaN as a speed", ProbeScene(R"("speed": "NaN")"), {}, "scenes/limits.json",
       std::string(kProbe) + "/speed", "expected a number, got the text \"NaN\""},
      {"quoted Infinity in a position", R"({"objects": [{"name": "A", "position": [0, "Infinity", 0]}]})", {},
       "scenes/limits.json", "/objects/0/position/1", "expected a number, got the text \"Infinity\""},

      // A key given twice, wherever it is.
      {"object key twice", R"({"objects": [{"name": "A", "active": true, "name": "B"}]})", {}, "scenes/limits.json",
       "/objects/0/name", "the key \"name\" is given twice"},
      {"field twice", ProbeScene(R"("speed": 1, "speed": 2)"), {}, "scenes/limits.json", std::string(kProbe) + "/speed",
       "the key \"speed\" is given twice"},
      {"top-level key twice", R"({"objects": [], "objects": []})", {}, "scenes/limits.json", "/objects",
       "the key \"objects\" is given twice"},
      {"override key twice",
       R"({"objects": [{"prefab": "prefabs/ramp.json", "override": {"Landing": {}, "Landing": {}}}]})",
       {{"prefabs/ramp.json", prefab}}, "scenes/limits.json", "/objects/0/override/Landing", "given twice"},
      {"key twice in a prefab", R"({"objects": [{"prefab": "prefabs/twice.json"}]})",
       {{"prefabs/twice.json", R"({"name": "T", "position": [0, 0, 0], "position": [1, 1, 1]})"}}, "prefabs/twice.json",
       "/position", "the key \"position\" is given twice"},

      // Bytes that are not UTF-8, in values and keys.
      {"invalid byte in a name", "{\"objects\": [{\"name\": \"A\xFF\"}]}", {}, "scenes/limits.json",
       "line 1, column 25: not valid JSON at /objects/0/name:", "ill-formed UTF-8"},
      {"sequence cut short", ProbeScene("\"label\": \"caf\xC3\""), {}, "scenes/limits.json",
       "JSON at " + std::string(kProbe) + "/label:", "ill-formed UTF-8"},
      {"overlong encoding", ProbeScene("\"label\": \"\xC0\x80\""), {}, "scenes/limits.json",
       "JSON at " + std::string(kProbe) + "/label:", "ill-formed UTF-8"},
      {"surrogate encoded as UTF-8", ProbeScene("\"label\": \"\xED\xA0\x80\""), {}, "scenes/limits.json",
       "JSON at " + std::string(kProbe) + "/label:", "ill-formed UTF-8"},
      {"beyond U+10FFFF", ProbeScene("\"label\": \"\xF4\x90\x80\x80\""), {}, "scenes/limits.json",
       "JSON at " + std::string(kProbe) + "/label:", "ill-formed UTF-8"},
      {"lone surrogate escape", ProbeScene(R"("label": "\ud800")"), {}, "scenes/limits.json",
       "JSON at " + std::string(kProbe) + "/label:", "surrogate"},
      {"invalid byte in a key", "{\"objects\": [{\"na\xFEme\": \"A\"}]}", {}, "scenes/limits.json",
       "JSON at /objects/0:", "ill-formed UTF-8"},
      {"invalid byte in a prefab", R"({"objects": [{"prefab": "prefabs/bytes.json"}]})",
       {{"prefabs/bytes.json", "{\"name\": \"\x80\"}"}}, "prefabs/bytes.json", "JSON at /name:", "ill-formed UTF-8"},

      // Text that stops or goes on where it must not.
      {"empty file", "", {}, "scenes/limits.json", "line 1, column 1", "not valid JSON"},
      {"cut short", R"({"objects": [{"name": "A")", {}, "scenes/limits.json", "JSON at /objects/0:", "syntax error"},
      {"NUL byte", std::string("{\"objects\": [\0]}", 16), {}, "scenes/limits.json", "JSON at /objects/0:",
       "syntax error"},
      {"text after the end", R"({"objects": []} {})", {}, "scenes/limits.json", "line 1, column 17",
       "not valid JSON"},
  };
}

// GoogleTest finds this through the argument's namespace and uses it to show the parameter.
// Printing the name alone keeps the bytes of the struct, and scene texts of 16 MiB, out of the
// test output.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LoaderLimitsTest : public SceneFixture, public testing::WithParamInterface<LimitCase> {
 protected:
  // Runs before each case. The folder is set before anything is loaded, and the cache is emptied
  // because it outlives a single test and several cases reuse the path prefabs/ramp.json.
  LoaderLimitsTest() {
    ComponentRegistry::Register<LimitProbe>();
    Application::SetAssetsFolder(_assets.Path());
    AssetCache::Clear();
    // The build list has one entry, so index 0 is the scene file that a case writes.
    _assets.Write("build.json", R"({"scenes": ["scenes/limits.json"]})");
  }
  ~LoaderLimitsTest() override {
    // The source belongs to the test body and is gone by now, while the engine was given a plain
    // pointer to it. It is cleared here, before the base fixture is torn down.
    GetEngine().SetSceneSource(nullptr);
    AssetCache::Clear();
  }

  TempDir _assets{"salto-limits"};
};

TEST_P(LoaderLimitsTest, IsOneErrorNamingTheFileAndPlaceNeverACrash) {
  const LimitCase& c = GetParam();
  // Written before the source is opened and the scene loaded, so that both find the files in
  // place.
  _assets.Write("scenes/limits.json", c.scene);
  for (const auto& [path, content] : c.files) _assets.Write(path, content);
  Result<std::unique_ptr<FileSceneSource>> source = FileSceneSource::Open(_assets.Path() / "build.json");
  ASSERT_TRUE(source.Ok()) << source.GetError().ToString();
  GetEngine().SetSceneSource(source.Value().get());
  // A sound scene to start from. Without it the last check could not tell a scene left alone from
  // one torn down by the failed load.
  LoadScene(R"({"objects": [{"name": "Before"}]})");

  Result<Scene*> loaded = GetEngine().LoadSceneNow(SceneKey::ByIndex(0), LoadMode::Single);
  ASSERT_FALSE(loaded.Ok());
  // A fault inside a prefab is reported at the instance that uses it, with the
  // prefab's own file and place after it.
  const std::string text = loaded.GetError().ToString();
  // Each search starts where the one before matched, so file, place and message must appear in
  // that order. This also keeps a prefab's error from being satisfied by the path of the instance
  // that precedes it. An empty place matches right at the file name.
  const std::size_t file = text.find(c.file + ": ");
  ASSERT_NE(file, std::string::npos) << text;
  const std::size_t place = text.find(c.place, file);
  EXPECT_NE(place, std::string::npos) << text;
  EXPECT_NE(text.find(c.message, place), std::string::npos) << text;
  // Several cases put bytes of 0x80 and above into the file, and the error must not repeat them
  // raw. The loop variable is unsigned because a signed char would turn such a byte negative, and
  // it would pass the comparison.
  for (const unsigned char byte : text) EXPECT_LT(byte, 0x80) << "the error text must be printable: " << text;
  EXPECT_NE(Find("/Before"), nullptr) << "a failed load must leave the loaded scene alone";
  // Two frames on the kept scene show that it still runs after the failed load.
  StepFrames(2);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoaderLimitsTest, testing::ValuesIn(Cases()), [](const auto& testInfo) {
  std::string name;
  // GoogleTest accepts letters, digits and underscores in these names, so "int above its range"
  // becomes int_above_its_range. The cast is needed because std::isalnum is undefined for negative
  // values.
  for (const char c : testInfo.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

// The same text given directly, rather than as a file, meets the same size limit.
TEST(JsonTextLimits, TextOverTheSizeLimitIsRefusedBeforeItIsParsed) {
  // The two brackets put this text exactly two bytes over the limit.
  const std::string text = "[" + std::string(kMaxDataFileBytes, ' ') + "]";
  Result<Json> parsed = ParseJson(text, "big.json");
  ASSERT_FALSE(parsed.Ok());
  EXPECT_EQ(parsed.GetError().ToString(), "big.json: the file is larger than 16777216 bytes");
  // Brackets included, this one is exactly as long as the limit, which must still be accepted: the
  // check is for larger, not for equal.
  EXPECT_TRUE(ParseJson("[" + std::string(kMaxDataFileBytes - 2, ' ') + "]", "fits.json").Ok());
  EXPECT_TRUE(ParseJson(Nested(kMaxJsonDepth), "deepest.json").Ok()) << "64 levels are allowed";
}

}  // namespace
}  // namespace salto::test
