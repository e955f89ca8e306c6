/*
 * Runs raw fuzzer bytes through the engine's readers and checks what comes out. Input that a text
 * reader refuses ends the target early; accepted input has to meet a property: bounds for meshes
 * and sounds, a stable parse-write-parse round trip for saved data, or simply a scene that can be
 * built and run. Check aborts the process when a property is broken. InitOnce and StoreFolder keep
 * state for the whole process, since one process handles many inputs, so the store folder is
 * emptied before each preference input.
 */
#include "fuzz/FuzzTargets.h"

#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/core/Log.h"
#include "engine/io/JsonText.h"
#include "engine/io/SceneBuilder.h"
#include "engine/io/SceneParser.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Engine.h"
#include "modules/saves/DoubleText.h"
#include "modules/saves/PrefsIntArray.h"
#include "modules/saves/Serializer.h"
#include "registration/Registration.h"

namespace salto::fuzz {
namespace {

// The lambda initialises a static, so components are registered on the first call only, however
// many inputs follow. The log echo goes off first, which keeps refused inputs from flooding
// stderr.
void InitOnce() {
  static const bool done = [] {
    Log::SetEchoToStderr(false);
    registration::RegisterAllComponents();
    return true;
  }();
  (void)done;
}

// Views the caller's bytes without copying them: the result is valid only as long as `data` is,
// has no terminating zero, and counts embedded zeros as characters.
std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A broken round trip is a fault of ours even when nothing crashed: abort, so that the
// fuzzer keeps the input and the replay test fails on it.
void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

/// A saved record with a field of every plain kind a data file can hold.
struct Inner {
  std::int32_t id = 0;
  std::string tag;
  static void Reflect(FieldBuilder<Inner>& f) {
    f.Add("id", &Inner::id);
    f.Add("tag", &Inner::tag);
  }
};

struct Saved {
  std::int32_t level = 0;
  std::int64_t total = 0;
  std::uint8_t small = 0;
  bool flag = false;
  float best = 0.0f;
  double seconds = 0.0;
  std::string name;
  std::vector<std::int32_t> stars;
  Vec3 checkpoint{};
  Color tint{};
  Inner inner;
  std::vector<Inner> history;
  // Parsing and writing both go through this list, so a field left out here would take no part in
  // the round trip that SavedRecord checks.
  static void Reflect(FieldBuilder<Saved>& f) {
    f.Add("level", &Saved::level);
    f.Add("total", &Saved::total);
    f.Add("small", &Saved::small);
    f.Add("flag", &Saved::flag);
    f.Add("best", &Saved::best);
    f.Add("seconds", &Saved::seconds);
    f.Add("name", &Saved::name);
    f.Add("stars", &Saved::stars);
    f.Add("checkpoint", &Saved::checkpoint);
    f.Add("tint", &Saved::tint);
    f.Add("inner", &Saved::inner);
    f.Add("history", &Saved::history);
  }
};

// A folder of this process's own for the store files (in memory where the system has
// one), emptied before each input and removed when the process ends normally.
class StoreFolder {
 public:
  StoreFolder() {
    std::error_code ec;
    std::filesystem::path base = "/dev/shm";
    // With an error_code a missing /dev/shm gives false instead of an exception, and the temporary
    // folder takes its place.
    if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
    // The process id keeps fuzzers that run side by side from emptying each other's folder.
    _path = base / ("salto-fuzz-prefs-" + std::to_string(getpid()));
    std::filesystem::create_directories(_path, ec);
  }
  ~StoreFolder() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  StoreFolder(const StoreFolder&) = delete;
  StoreFolder& operator=(const StoreFolder&) = delete;

  static const std::filesystem::path& Path() {
    // Made on the first call and destroyed at normal exit. A failed Check aborts, which skips
    // static destructors, so the folder then stays behind with its store file.
    static const StoreFolder folder;
    return folder._path;
  }

 private:
  std::filesystem::path _path;
};

using StoredValue = std::variant<std::int32_t, float, std::string>;

std::vector<std::pair<std::string, StoredValue>> Contents(const PreferenceStore& store) {
  std::vector<std::pair<std::string, StoredValue>> contents;
  for (const std::string& key : store.Keys()) {
    // Each key comes from Keys() of this same store, which is why the kind is read without a test.
    switch (*store.KindOf(key)) {
      case PreferenceKind::Int: contents.emplace_back(key, store.GetInt(key)); break;
      case PreferenceKind::Float:
        // Bits, so that a NaN compares equal to itself.
        contents.emplace_back(key, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(store.GetFloat(key))));
        break;
      case PreferenceKind::String: contents.emplace_back(key, store.GetString(key)); break;
    }
  }
  return contents;
}

}  // namespace

void SceneLoader(const std::uint8_t* data, std::size_t size) {
  InitOnce();
  const std::string_view text = Text(data, size);
  Result<SceneDefinition> definition = SceneParser::ParseScene(text, "<fuzz>", "fuzz");
  if (!definition) return;
  Result<std::unique_ptr<Scene>> scene = SceneBuilder::BuildScene(definition.Value(), -1);
  if (!scene) return;
  Engine engine;
  engine.AttachScene(std::move(scene).Value(), LoadMode::Single);
  // Parsing and building do not run the components' frame code; two steps of 1/60 s do.
  engine.RunFrames(2, 1.0f / 60.0f);
}

namespace {

// Zero indices pass, as 0 % 3 is 0, so an empty mesh is accepted. An index must stay below the
// position count: with 4 positions, 3 is the highest allowed. The ceiling is 4 * 2^20 = 4,194,304
// positions.
void CheckMesh(const Mesh& mesh) {
  Check(mesh.indices.size() % 3 == 0, "a mesh whose indices are not whole triangles");
  for (const std::uint32_t index : mesh.indices) Check(index < mesh.positions.size(), "a mesh index outside the mesh");
  Check(mesh.positions.size() <= 4u * (1u << 20), "a mesh far beyond the vertex budget of a description");
}

}  // namespace

void MeshDescription(const std::uint8_t* data, std::size_t size) {
  InitOnce();
  Result<Json> json = ParseJson(Text(data, size), "<fuzz mesh>");
  if (!json) return;
  Result<Mesh> mesh = MeshBuilder::FromDescription(json.Value(), "<fuzz mesh>");
  // Refusing a description is a valid outcome; only a mesh that was really built has to keep the
  // limits.
  if (mesh) CheckMesh(mesh.Value());
}

void SoundDescription(const std::uint8_t* data, std::size_t size) {
  InitOnce();
  Result<Json> json = ParseJson(Text(data, size), "<fuzz sound>");
  if (!json) return;
  Result<std::shared_ptr<SoundClip>> clip = SoundClip::FromDescription(json.Value(), "<fuzz sound>");
  if (!clip) return;
  // Each layer starts and lasts at most kMaxSoundSeconds.
  Check(clip.Value()->Duration() <= 2.0 * kMaxSoundSeconds + 0.001, "a clip longer than its bounded layers");
  // Both comparisons are false for NaN, so a NaN sample fails this check as well.
  for (const float sample : clip.Value()->Samples()) Check(sample >= -1.0f && sample <= 1.0f, "a sample beyond -1...1");
}

// Puts the fuzzed fields into the RouteMesh of an otherwise fixed scene, so the input varies the
// route and need not first form a valid scene. JSON that is not an object is dropped.
void PipeDescription(const std::uint8_t* data, std::size_t size) {
  InitOnce();
  Result<Json> fields = ParseJson(Text(data, size), "<fuzz pipe>");
  if (!fields || !fields.Value().is_object()) return;
  Json scene = Json::parse(R"({"objects": [{"name": "Pipe", "children": [
      {"name": "P0", "position": [0, 0, 0]}, {"name": "P1", "position": [0, 0.5, 4]},
      {"name": "P2", "position": [1.5, 1.5, 8]}, {"name": "P3", "position": [3, 1.5, 12]}]}]})");
  Json route = fields.Value();
  // Only a missing key is filled in: `{}` gets a route through P0 to P3, while an input with its
  // own `_points`, whatever it holds, keeps it.
  if (!route.contains("_points")) route["_points"] = Json::array({"P0", "P1", "P2", "P3"});
  scene["objects"][0]["components"] = Json::array({{{"MeshFilter", Json::object()}}, {{"RouteMesh", route}}});
  Result<SceneDefinition> definition = SceneParser::ParseScene(scene.dump(), "<fuzz pipe>", "fuzz");
  if (!definition) return;
  Result<std::unique_ptr<Scene>> built = SceneBuilder::BuildScene(definition.Value(), -1);
  if (!built) return;
  Engine engine;
  Scene* attached = engine.AttachScene(std::move(built).Value(), LoadMode::Single);
  // No frame is run, so the mesh is looked for as AttachScene left it. "Pipe" is the root that
  // carries the MeshFilter; a filter without a mesh is passed over.
  for (SceneObject* root : attached->Roots()) {
    if (const MeshFilter* filter = root->GetComponent<MeshFilter>(); filter != nullptr && filter->GetMesh()) {
      CheckMesh(*filter->GetMesh());
    }
  }
}

void IntArrayJson(const std::uint8_t* data, std::size_t size) {
  using Wrapper = modules::saves::PrefsIntArray::ArrayWrapper;
  const std::optional<Wrapper> parsed = Wrapper::FromJson(Text(data, size));
  if (!parsed) return;
  const std::string written = parsed->ToJson();
  const std::optional<Wrapper> again = Wrapper::FromJson(written);
  Check(again.has_value(), "the written array JSON does not parse");
  Check(again->Array.has_value(), "the written array JSON has no array");
  // Input may parse without holding an array. That counts as an empty one here, because the
  // written form must always contain an array.
  Check(*again->Array == parsed->Array.value_or(std::vector<std::int32_t>{}), "the array changed on a round trip");
  Check(again->ToJson() == written, "the array JSON is not written the same way twice");
}

void DoubleText(const std::uint8_t* data, std::size_t size) {
  const std::optional<double> parsed = modules::saves::ParseDoubleText(Text(data, size));
  if (!parsed) return;
  // The input itself is not compared with this text, since one number can be spelled in several
  // ways; only from the first writing on must the text stay the same.
  const std::string written = modules::saves::FormatDoubleText(*parsed);
  const std::optional<double> again = modules::saves::ParseDoubleText(written);
  Check(again.has_value(), "a written double text does not parse");
  // Texts are compared because NaN != NaN would fail a value that did survive.
  Check(modules::saves::FormatDoubleText(*again) == written, "a double text changes when written again");
  // Equal texts alone would not show this: were NaN written as "0", it would read back as 0 and be
  // written as "0" again.
  Check(std::isnan(*again) == std::isnan(*parsed), "NaN did not survive a round trip");
}

void SavedRecord(const std::uint8_t* data, std::size_t size) {
  using modules::saves::Serializer;
  Result<Saved> parsed = Serializer::Parse<Saved>(Text(data, size), "<fuzz>.dat");
  if (!parsed) {
    // An error text goes to logs and consoles: it must be valid UTF-8 (throws otherwise).
    static_cast<void>(Json(parsed.GetError().ToString()).dump());
    return;
  }
  // The record is compared in written form, which needs no equality operator on Saved and leaves
  // the key order and spacing of the input out of it.
  const std::string written = WriteFields(RecordFields<Saved>(), &parsed.Value()).dump();
  Result<Saved> again = Serializer::Parse<Saved>(written, "<written>.dat");
  Check(again.Ok(), "a written record does not parse");
  Check(WriteFields(RecordFields<Saved>(), &again.Value()).dump() == written, "a record changed on a round trip");
}

void PreferenceFile(const std::uint8_t* data, std::size_t size) {
  InitOnce();
  const std::filesystem::path& folder = StoreFolder::Path();
  std::error_code ec;
  // Files left by an earlier input would make the result depend on the order of inputs, and a kept
  // input might then not fail again on its own.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove(entry.path(), ec);
  const std::filesystem::path path = folder / PreferenceStore::kFileName;
  {
    // The block closes the stream, so all bytes have reached the file before the store opens it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::vector<std::pair<std::string, StoredValue>> before;
  {
    // This store is destroyed before the reopen, so `reopened` can only know what the file holds.
    PreferenceStore store(path);
    before = Contents(store);
    store.SetInt("fuzz: saved", static_cast<std::int32_t>(size));
    Check(store.Save().Ok(), "a save into the opened (or replaced) store failed");
  }
  PreferenceStore reopened(path);
  std::vector<std::pair<std::string, StoredValue>> after = Contents(reopened);
  std::erase_if(after, [](const auto& entry) { return entry.first == "fuzz: saved"; });
  // The fuzzed file may already contain this key with another value, so it is left out on both
  // sides and checked by itself below.
  std::erase_if(before, [](const auto& entry) { return entry.first == "fuzz: saved"; });
  Check(after == before, "the store did not hold the same values after a save and a reopen");
  // The fallback -1 differs from every size that fits an int32, so a lost key fails here too.
  Check(reopened.GetInt("fuzz: saved", -1) == static_cast<std::int32_t>(size), "the saved value was lost");
}

}  // namespace salto::fuzz
