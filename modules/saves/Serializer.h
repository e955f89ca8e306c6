#pragma once
// Named data files in the application's persistent data folder: <data folder>/<name>.dat.
// Load and Save keep a plain record (a struct with a static Reflect(FieldBuilder<T>&))
// as a JSON object of its fields.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/scene/Fields.h"

namespace salto::modules::saves {

class Serializer {
 public:
  Serializer() = delete;

  /// The data folder's path, then "/", then `filename`, then ".dat" (the name is not
  /// interpreted: "a/b" names a file in the sub-folder a).
  static std::filesystem::path PathOf(std::string_view filename);

  /// Reads the record T stored under `filename`. A missing file, text that is not JSON
  /// or a field that does not fit gives an Error naming the file and the place; fields
  /// the file leaves out keep their defaults.
  template <typename T>
    requires IsRecord<T>
  static Result<T> Load(std::string_view filename) {
    const std::filesystem::path path = PathOf(filename);
    Result<std::string> text = ReadText(path);
    if (!text) return text.GetError();
    return Parse<T>(text.Value(), path.string());
  }

  /// Reads the record T from the text of a data file; `file` names it in errors. The
  /// text is checked as every loader checks JSON (size, nesting depth, a key given twice,
  /// UTF-8, numbers that overflow): a fault is an Error naming the file and the place,
  /// never a crash. Fields the text leaves out keep their defaults.
  template <typename T>
    requires IsRecord<T>
  static Result<T> Parse(std::string_view text, const std::string& file) {
    Result<Json> json = ParseText(text, file);
    if (!json) return json.GetError();
    T value{};
    if (Status s = ReadRecord(RecordFields<T>(), &value, json.Value(), file); !s) return s.GetError();
    return value;
  }

  /// Writes the record as the file for `filename`, replacing it whole: a crash while
  /// writing leaves the old file or the new one, never a mix.
  template <typename T>
    requires IsRecord<T>
  static Status Save(std::string_view filename, const T& data) {
    return WriteJson(PathOf(filename), WriteFields(RecordFields<T>(), &data));
  }

  /// Deletes the file for `filename`; a missing file is no error.
  static void Delete(std::string_view filename);
  /// True when a file exists for `filename`.
  static bool IsFileExist(std::string_view filename);

 private:
  static Result<std::string> ReadText(const std::filesystem::path& path);
  static Result<Json> ParseText(std::string_view text, const std::string& file);
  static Status ReadRecord(const FieldList& fields, void* record, const Json& json, const std::string& file);
  static Status WriteJson(const std::filesystem::path& path, const Json& json);
};

}  // namespace salto::modules::saves
