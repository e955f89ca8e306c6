// Named data files in the persistent data folder: their paths, and plain records kept
// in them.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Application.h"
#include "modules/saves/Serializer.h"
#include "tests/support/SceneFixture.h"

namespace salto::modules::saves {
namespace {

// The record the tests store. Its initial values matter: a field that the file leaves out keeps
// them after loading, as the partial file below shows.
struct Progress {
  std::int32_t level = 0;
  float best = 0.0f;
  std::string name = "none";
  std::vector<std::int32_t> stars;
  // Ties each JSON key to its member. These names are what the error places such as /level and
  // /stars/1 are built from, and a key not listed here is refused as unknown.
  static void Reflect(FieldBuilder<Progress>& f) {
    f.Add("level", &Progress::level);
    f.Add("best", &Progress::best);
    f.Add("name", &Progress::name);
    f.Add("stars", &Progress::stars);
  }
};

using SerializerTest = test::SceneFixture;

// Puts raw text on the disk past the serializer, so tests can plant contents that Save would not
// produce. Binary mode keeps the bytes as given, and the stream closes on return, so the file is
// complete before it is read.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

TEST_F(SerializerTest, APathIsTheDataFolderTheNameAndDat) {
  const std::string folder = Application::DataFolder().string();
  EXPECT_EQ(Serializer::PathOf("progress").string(), folder + "/progress.dat");
  // The ending is appended and does not replace what follows a dot in the name, so "a.b" and "a"
  // stay two different files.
  EXPECT_EQ(Serializer::PathOf("a.b").string(), folder + "/a.b.dat");
  // An empty name is not refused; it gives a file called just ".dat".
  EXPECT_EQ(Serializer::PathOf("").string(), folder + "/.dat");
}

TEST_F(SerializerTest, ExistsAndDeleteWorkOnThatPath) {
  EXPECT_FALSE(Serializer::IsFileExist("slot"));
  Serializer::Delete("slot");  // a missing file is no error
  WriteFile(Serializer::PathOf("slot"), "{}");
  EXPECT_TRUE(Serializer::IsFileExist("slot"));
  EXPECT_FALSE(Serializer::IsFileExist("slot.dat"));  // the extension is added, never expected
  Serializer::Delete("slot");
  EXPECT_FALSE(Serializer::IsFileExist("slot"));
  EXPECT_FALSE(std::filesystem::exists(Serializer::PathOf("slot")));
}

TEST_F(SerializerTest, ARecordSavedIsLoadedBackWhole) {
  Progress saved;
  saved.level = 12;
  // 41.5 has an exact binary form, so the loaded value can be compared with plain equality.
  saved.best = 41.5f;
  saved.name = "Zoë";
  saved.stars = {3, 0, 2};
  ASSERT_TRUE(Serializer::Save("progress", saved).Ok());
  EXPECT_TRUE(Serializer::IsFileExist("progress"));
  // A finished save leaves no temporary file next to the record.
  EXPECT_FALSE(std::filesystem::exists(Serializer::PathOf("progress").string() + ".tmp"));

  Result<Progress> loaded = Serializer::Load<Progress>("progress");
  ASSERT_TRUE(loaded.Ok()) << loaded.GetError().ToString();
  EXPECT_EQ(loaded.Value().level, 12);
  EXPECT_EQ(loaded.Value().best, 41.5f);
  EXPECT_EQ(loaded.Value().name, "Zoë");
  EXPECT_EQ(loaded.Value().stars, (std::vector<std::int32_t>{3, 0, 2}));

  WriteFile(Serializer::PathOf("partial"), R"({"level": 4})");
  Result<Progress> partial = Serializer::Load<Progress>("partial");
  ASSERT_TRUE(partial.Ok());
  EXPECT_EQ(partial.Value().level, 4);
  EXPECT_EQ(partial.Value().name, "none");  // left out: the default
}

TEST_F(SerializerTest, ABadFileIsAnErrorNamingTheFileAndThePlace) {
  // Seventy arrays opened and none closed. The expected message is matched just as far as
  // /stars/0/0, so the exact depth at which reading stops is left open.
  std::string deep = R"({"stars": )";
  for (int i = 0; i < 70; ++i) deep += "[";
  // 17 << 20 is 17825792 letters, more than the limit of 16777216 bytes before the JSON around
  // them is counted.
  const std::string huge = R"({"name": ")" + std::string(17u << 20, 'x') + R"("})";
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file at all
    const char* message;
  };
  // Columns count from 1 and array places from 0. In the overflow case the number starts at column
  // 10 and ends at 14, the column reported. 1e39 fits a double but not a float, whose largest
  // value is about 3.4e38, so it fails at the field and not in the parser; 3000000000 likewise
  // passes the parser but exceeds 2147483647. In the utf-8 case the lone byte is at column 11, and
  // the error is at 12, where the closing quote stands in place of the second byte.
  const Case cases[] = {
      {"missing", nullptr, "missing.dat: the file does not exist"},
      {"syntax", "{\n  \"level\": 3,\n  oops\n}", "syntax.dat: at line 3, column 3: not valid JSON"},
      {"type", R"({"level": "three"})", "type.dat: at /level: expected an integer, got the text \"three\""},
      {"range", R"({"level": 3000000000})", "range.dat: at /level: integer out of range"},
      {"unknown", R"({"lives": 3})", "unknown.dat: at /lives: saved record has no field \"lives\""},
      {"nested", R"({"stars": [1, "x"]})", "nested.dat: at /stars/1: expected an integer"},
      {"shape", R"([1, 2])", "shape.dat: expected an object of saved record fields, got an array of 2"},
      // Faults of the text itself: each names the file and the place, none may crash.
      {"overflow", R"({"best": 1e999})",
       "overflow.dat: at line 1, column 14: not valid JSON at /best: number overflow parsing '1e999'"},
      {"float range", R"({"best": 1e39})", "float range.dat: at /best: number out of range"},
      {"twice", R"({"level": 1, "level": 2})", "twice.dat: at /level: the key \"level\" is given twice"},
      {"deep", deep.c_str(), "deep.dat: at /stars/0/0"},
      {"utf-8", "{\"name\": \"\xC3\"}", "utf-8.dat: at line 1, column 12: not valid JSON at /name: syntax error"},
      {"huge", huge.c_str(), "huge.dat: the file is larger than 16777216 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.content != nullptr) WriteFile(Serializer::PathOf(c.name), c.content);
    Result<Progress> loaded = Serializer::Load<Progress>(c.name);
    ASSERT_FALSE(loaded.Ok());
    const std::string text = loaded.GetError().ToString();
    // A search for a part of the text, because the message may carry more around it, such as the
    // rest of the place in the deep case.
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
}

// A save killed while it wrote its temporary file leaves that file behind: the record
// still loads from the last complete file, and the next save replaces both.
TEST_F(SerializerTest, ALeftoverTemporaryFileChangesNothing) {
  ASSERT_TRUE(Serializer::Save("progress", Progress{.level = 5, .best = 0.0f, .name = "five", .stars = {}}));
  const std::filesystem::path temporary = Serializer::PathOf("progress").string() + ".tmp";
  // Text cut off in the middle of a key. Had Load looked at this file, it would have failed or
  // given level 6 instead of 5.
  WriteFile(temporary, R"({"level": 6, "na)");

  Result<Progress> loaded = Serializer::Load<Progress>("progress");
  ASSERT_TRUE(loaded.Ok()) << loaded.GetError().ToString();
  EXPECT_EQ(loaded.Value().level, 5);

  ASSERT_TRUE(Serializer::Save("progress", Progress{.level = 7, .best = 0.0f, .name = "seven", .stars = {}}));
  // The leftover has the same name as the new save's own temporary file, so it does not block that
  // save and is gone once the save is done.
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_EQ(Serializer::Load<Progress>("progress").Value().level, 7);
}

}  // namespace
}  // namespace salto::modules::saves
