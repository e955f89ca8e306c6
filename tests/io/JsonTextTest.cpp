// The JSON reader every loader uses: what it refuses, and where it says the fault is.

#include <gtest/gtest.h>

#include "engine/io/JsonText.h"

namespace salto {
namespace {

// Feeds the JSON parser faulty texts and checks that the error names the file, the place and the
// reason, then checks that a good text comes back unchanged.
TEST(JsonTextTest, RefusalsNameTheirPlace) {
  std::string deep;
  // `<=` gives one bracket more than the limit: 65 for a limit of 64.
  for (std::size_t i = 0; i <= kMaxJsonDepth; ++i) deep += "[";
  struct Case {
    std::string text;
    const char* place;
    const char* message;
  };
  const Case cases[] = {
      {"{\"a\": 1,\n \"b\": }", "line 2, column 7", "not valid JSON"},
      {R"({"objects": [{"name": "A", "name": "B"}]})", "/objects/0/name", "the key \"name\" is given twice"},
      {R"({"a": {"b": 1}, "a": 2})", "/a", "given twice"},
      {deep, "/0/0/0", "nesting deeper than 64 levels"},
      {"\"\xff\xfe\"", "line 1", "ill-formed UTF-8"},
      {"[1e999]", "", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    Result<Json> parsed = ParseJson(c.text, "f.json");
    ASSERT_FALSE(parsed.Ok());
    const std::string text = parsed.GetError().ToString();
    EXPECT_NE(text.find("f.json"), std::string::npos) << text;
    // An empty place is found in any text, so the 1e999 case tests just the file and the message.
    EXPECT_NE(text.find(c.place), std::string::npos) << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
}

TEST(JsonTextTest, KeepsKeyOrderAndValues) {
  Result<Json> parsed = ParseJson(R"({"z": 1, "a": [true, null, 2.5, "x"], "m": {"k": -3}})", "f.json");
  ASSERT_TRUE(parsed.Ok());
  // Keys sorted by name would put "a" first and fail here.
  EXPECT_EQ(parsed.Value().dump(), R"({"z":1,"a":[true,null,2.5,"x"],"m":{"k":-3}})");
}

}  // namespace
}  // namespace salto
