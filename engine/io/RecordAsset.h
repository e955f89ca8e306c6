#pragma once
// Shared data records loaded from their own JSON file (the tuning record, settings):
// a struct that derives from Asset and lists its fields in
//   static void Reflect(FieldBuilder<T>& f);
// gets its asset type from RecordAssetType<T>("Name"):
//
//   static const AssetType& StaticAssetType() { return RecordAssetType<PlayerSettings>("PlayerSettings"); }
//
// The file is an object of the record's fields; fields it leaves out keep their defaults.
// Records cannot refer to scene objects (they outlive scenes).

#include <memory>
#include <string>

#include "engine/io/AssetCache.h"
#include "engine/io/JsonText.h"
#include "engine/scene/Fields.h"

namespace salto {

namespace detail {
/// A read context for records: assets may be referenced, scene objects may not.
class RecordReadContext final : public ReadContext {
 public:
  void DeferReference(const std::string& path, ReferenceAssign) override {
    if (firstError.empty()) firstError = "a shared record cannot refer to the scene object \"" + path + "\"";
  }
  Result<std::shared_ptr<Asset>> LoadAsset(const AssetType& type, const std::string& path) override {
    return AssetCache::Load(type, path);
  }
  std::string firstError;
};

/// Reads a record's fields from JSON text; `file` names it in errors.
template <typename T>
Status ReadRecord(T& record, const Json& json, const std::string& file) {
  RecordReadContext ctx;
  ctx.file = file;
  if (Status s = ReadFields(RecordFields<T>(), &record, json, ctx, "record"); !s) return s;
  if (!ctx.firstError.empty()) return Error{file, "", ctx.firstError};
  return {};
}
}  // namespace detail

/// The asset type of record T, made once.
template <typename T>
const AssetType& RecordAssetType(const char* name) {
  static const AssetType type{
      name, [](const std::filesystem::path& file, const std::string& assetPath) -> Result<std::shared_ptr<Asset>> {
        Result<Json> json = ReadJsonFile(file, assetPath);
        if (!json) return json.GetError();
        auto record = std::make_shared<T>();
        if (Status s = detail::ReadRecord(*record, json.Value(), assetPath); !s) return s.GetError();
        return std::shared_ptr<Asset>(std::move(record));
      }};
  return type;
}

}  // namespace salto
