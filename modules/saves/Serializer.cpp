/*
 * Does the file and JSON work behind the record templates, which supply the field list. Reading
 * runs through ReadText, ParseText and ReadRecord, and the first failure ends it; saving runs
 * through WriteJson.
 */
#include "modules/saves/Serializer.h"

#include <fstream>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/JsonText.h"

namespace salto::modules::saves {
namespace {

/// Fields of saved records hold plain values only: no scene references, no assets.
class SavedRecordContext final : public ReadContext {
 public:
  // There is no return value to fail with, so the first error is kept for ReadRecord to find.
  void DeferReference(const std::string& path, ReferenceAssign) override {
    if (firstError.empty()) {
      firstError = Fail("a saved record cannot refer to the scene object \"" + path + "\"").ToString();
    }
  }
  Result<std::shared_ptr<Asset>> LoadAsset(const AssetType&, const std::string& path) override {
    return Fail("a saved record cannot refer to the asset \"" + path + "\"");
  }
  std::string firstError;
};

}  // namespace

std::filesystem::path Serializer::PathOf(std::string_view filename) {
  // Joined as text: with the path operator, a name starting with "/" would replace the data folder
  // instead of extending it.
  return std::filesystem::path(Application::DataFolder().string() + "/" + std::string(filename) + ".dat");
}

void Serializer::Delete(std::string_view filename) {
  std::error_code ec;
  std::filesystem::remove(PathOf(filename), ec);
  // A missing file leaves ec clear, so only real failures are logged.
  if (ec) LogWarning("cannot delete {}: {}", PathOf(filename).string(), ec.message());
}

bool Serializer::IsFileExist(std::string_view filename) {
  std::error_code ec;
  // A folder of that name does not count, and a failed query answers false.
  return std::filesystem::is_regular_file(PathOf(filename), ec);
}

Result<std::string> Serializer::ReadText(const std::filesystem::path& path) { return ReadTextFile(path, path.string()); }

Result<Json> Serializer::ParseText(std::string_view text, const std::string& file) { return ParseJson(text, file); }

Status Serializer::ReadRecord(const FieldList& fields, void* record, const Json& json, const std::string& file) {
  SavedRecordContext ctx;
  ctx.file = file;
  if (Status s = ReadFields(fields, record, json, ctx, "saved record"); !s) return s;
  // ReadFields can succeed although a scene reference was met, so the stored error needs its own
  // check.
  if (!ctx.firstError.empty()) return Error{"", "", ctx.firstError};
  return {};
}

Status Serializer::WriteJson(const std::filesystem::path& path, const Json& json) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path temporary = path;
  // For "a.dat" this gives "a.dat.tmp" in the same folder, which keeps the rename within one
  // directory.
  temporary += ".tmp";
  {
    // The inner block closes the stream before the rename, which Windows may refuse for an open
    // file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return Error{path.string(), "", "cannot write the file: " + temporary.string() + " cannot be created"};
    out << json.dump(2) << '\n';
    // Pushes buffered text out now, so a failed write shows in the stream state while the old file
    // is still untouched.
    out.flush();
    if (!out) return Error{path.string(), "", "cannot write the file (disk full?)"};
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return Error{path.string(), "", "cannot replace the file: " + ec.message()};
  }
  return {};
}

}  // namespace salto::modules::saves
