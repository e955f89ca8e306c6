// The player's tuning record: its defaults, the shipped asset, and file errors.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/io/AssetCache.h"
#include "game/level/PlayerSettings.h"
#include "tests/support/SceneFixture.h"

namespace salto::game {
namespace {

using PlayerSettingsTest = test::SceneFixture;

// Checks the tuning record as constructed, as loaded from the shipped asset, and as loaded from
// small files the tests write themselves. Loading goes through AssetCache, which hands the same
// object to later callers for a path, so the loading tests clear the cache before and after;
// otherwise an edited or stale record would reach the next load. The file tests point the assets
// folder at a temporary directory, while the shipped-asset test needs SALTO_ASSETS in the
// environment and is skipped without it.
TEST_F(PlayerSettingsTest, ANewRecordHoldsTheDefaults) {
  const PlayerSettings s;
  struct Case {
    const char* name;
    float value;
    float expected;
  };
  const Case cases[] = {
      {"ForceUp", s.ForceUp(), 8.0f},
      {"SpeedForward", s.SpeedForward(), 5.0f},
      {"DefaultSpeedRotate", s.DefaultSpeedRotate(), 20.0f},
      {"SpeedRotate", s.SpeedRotate(), 45.0f},
      {"SpeedRotateHorizontal", s.SpeedRotateHorizontal(), -25.0f},
      {"DelayGround", s.DelayGround(), 0.2f},
      {"RaycastLenght", s.RaycastLenght(), 1.5f},
      {"ColliderHeightUp.x", s.ColliderHeightUp().x, 3.2f},
      {"ColliderHeightUp.y", s.ColliderHeightUp().y, 0.25f},
      {"ColliderHeightDown.x", s.ColliderHeightDown().x, 1.15f},
      {"ColliderHeightDown.y", s.ColliderHeightDown().y, 0.61f},
      {"ScaleTorus", s.ScaleTorus(), 1.0f},
      {"TapDelay", s.TapDelay(), 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value, c.expected);
  }
  EXPECT_EQ(s.PlayGameMode(), 1);
  // _startScale is checked through the written JSON rather than a getter, which also pins its key
  // and its form as an array of three numbers.
  const Json written = WriteFields(RecordFields<PlayerSettings>(), &s);
  EXPECT_EQ(written["_startScale"], Json::array({1.0f, 1.0f, 1.0f}));
}

TEST_F(PlayerSettingsTest, TheShippedRecordLoadsOnceAndIsShared) {
  if (std::getenv("SALTO_ASSETS") == nullptr) GTEST_SKIP() << "SALTO_ASSETS is not set";
  AssetCache::Clear();
  Result<std::shared_ptr<PlayerSettings>> first = AssetCache::Load<PlayerSettings>("settings/player_settings.json");
  ASSERT_TRUE(first.Ok()) << first.GetError().ToString();
  const int mode = first.Value()->PlayGameMode();
  EXPECT_TRUE(mode == 0 || mode == 1) << mode;
  // A developer option changes the shared record; the next reader sees the change.
  first.Value()->SetScaleTorus(2.5f);
  // The same path is loaded with no Clear in between, so equal pointers prove sharing, and 2.5
  // proves the file was not read over the edit.
  Result<std::shared_ptr<PlayerSettings>> second = AssetCache::Load<PlayerSettings>("settings/player_settings.json");
  ASSERT_TRUE(second.Ok());
  EXPECT_EQ(second.Value(), first.Value());
  EXPECT_EQ(second.Value()->ScaleTorus(), 2.5f);
  // The changed ScaleTorus lives in the cached object, so it has to be dropped here or later loads
  // of this path would get 2.5.
  AssetCache::Clear();
}

class PlayerSettingsFileTest : public test::SceneFixture {
 protected:
  // Members are built before this body runs, so the temporary directory already exists when its
  // path is handed over.
  PlayerSettingsFileTest() {
    Application::SetAssetsFolder(assets.Path());
    AssetCache::Clear();
  }
  ~PlayerSettingsFileTest() override { AssetCache::Clear(); }
  test::TempDir assets{"salto-settings"};
};

TEST_F(PlayerSettingsFileTest, TheFileReplacesTheValuesItNamesOnly) {
  assets.Write("settings/p.json", R"({"_speedForward": 7.5, "_colliderHeightDown": [1, 0.5], "_playGameMode": 0})");
  Result<std::shared_ptr<PlayerSettings>> loaded = AssetCache::Load<PlayerSettings>("settings/p.json");
  ASSERT_TRUE(loaded.Ok()) << loaded.GetError().ToString();
  const PlayerSettings& s = *loaded.Value();
  EXPECT_EQ(s.SpeedForward(), 7.5f);
  EXPECT_EQ(s.ColliderHeightDown(), Vec2(1.0f, 0.5f));
  EXPECT_EQ(s.PlayGameMode(), 0);
  EXPECT_EQ(s.ForceUp(), 8.0f);
  EXPECT_EQ(s.ColliderHeightUp(), Vec2(3.2f, 0.25f));
}

TEST_F(PlayerSettingsFileTest, ABadFileIsAnErrorNamingTheFileAndThePlace) {
  struct Case {
    const char* content;  // nullptr: no file
    // Only a part the error text must contain, so the syntax error is tied to its line and not to
    // the parser's wording.
    const char* message;
  };
  const Case cases[] = {
      {R"({"_speedForward": "fast"})", "settings/bad.json: at /_speedForward: expected a number, got the text \"fast\""},
      {R"({"_colliderHeightUp": [3.2]})", "settings/bad.json: at /_colliderHeightUp: expected an array of 2 numbers"},
      {R"({"_playGameMode": 1.5})", "settings/bad.json: at /_playGameMode: expected an integer"},
      {R"({"_speed": 5})", "settings/bad.json: at /_speed: record has no field \"_speed\""},
      {"{\n  \"_forceUp\": 8,\n}", "settings/bad.json: at line 3"},
      {nullptr, "settings/bad.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case reuses one path. The cache and the old file both go first, or the case without a
    // file would find the one before it.
    AssetCache::Clear();
    std::filesystem::remove(assets.Path() / "settings/bad.json");
    if (c.content != nullptr) assets.Write("settings/bad.json", c.content);
    Result<std::shared_ptr<PlayerSettings>> loaded = AssetCache::Load<PlayerSettings>("settings/bad.json");
    ASSERT_FALSE(loaded.Ok());
    const std::string text = loaded.GetError().ToString();
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace salto::game
