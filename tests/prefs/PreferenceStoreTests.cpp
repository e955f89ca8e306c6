// Values, kinds and deletes of the preference store, and when they reach the file.

#include "engine/prefs/PreferenceStore.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace salto {
namespace {

using Value = std::variant<std::int32_t, float, std::string>;

// One key with the value to store under it. The alternative the variant holds decides the kind, so
// a single list can mix ints, floats and strings.
struct Sample {
  std::string key;
  Value value;
};

// get_if returns null for every alternative the variant does not hold, so exactly one of the three
// setters runs for a sample.
void Put(PreferenceStore& store, const Sample& sample) {
  if (const auto* i = std::get_if<std::int32_t>(&sample.value)) store.SetInt(sample.key, *i);
  if (const auto* f = std::get_if<float>(&sample.value)) store.SetFloat(sample.key, *f);
  if (const auto* s = std::get_if<std::string>(&sample.value)) store.SetString(sample.key, *s);
}

// Compares floats by their bits, so -0.0 against 0.0 or a changed last bit fails.
void ExpectHolds(const PreferenceStore& store, const Sample& sample) {
  SCOPED_TRACE("key '" + sample.key + "'");
  // A fatal failure here returns from this helper only, so a caller's loop still goes on to its
  // next sample.
  ASSERT_TRUE(store.HasKey(sample.key));
  if (const auto* i = std::get_if<std::int32_t>(&sample.value)) {
    EXPECT_EQ(store.KindOf(sample.key), PreferenceKind::Int);
    // Flipping the lowest bit gives a default that always differs from the expected value (5 gives
    // 4, -1 gives -2), so a read that fell back to the default cannot pass.
    EXPECT_EQ(store.GetInt(sample.key, *i ^ 1), *i);
  } else if (const auto* f = std::get_if<float>(&sample.value)) {
    EXPECT_EQ(store.KindOf(sample.key), PreferenceKind::Float);
    // Comparing bits also lets NaN samples pass, since a NaN never equals itself as a float.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat(sample.key, 12345.0f)), std::bit_cast<std::uint32_t>(*f));
  } else {
    EXPECT_EQ(store.KindOf(sample.key), PreferenceKind::String);
    EXPECT_EQ(store.GetString(sample.key, "<absent>"), std::get<std::string>(sample.value));
  }
}

// Each test gets a fixture of its own, and so a path of its own. _dir must stay declared before
// _path, whose initializer reads it.
class PreferenceStoreTest : public testing::Test {
 protected:
  test::TempDir _dir{"salto-prefs"};
  std::filesystem::path _path = _dir.Path() / "prefs.sqlite3";
};

TEST_F(PreferenceStoreTest, ValuesOfEveryKindSurviveReopenExactly) {
  // Keys must stay unique, because the number of keys is later compared with the number of
  // samples: 20 listed here plus 200 random ones. The strings with a NUL inside pass their length
  // explicitly; built from the literal alone, "a\0b" would end after "a".
  std::vector<Sample> samples = {
      {"level", 0},
      {"coins", std::numeric_limits<std::int32_t>::max()},
      {"debt", std::numeric_limits<std::int32_t>::min()},
      {"minus one", -1},
      {"zero", 0.0f},
      {"negative zero", -0.0f},
      {"tenth", 0.1f},
      {"smallest subnormal", std::numeric_limits<float>::denorm_min()},
      {"largest", FLT_MAX},
      {"lowest", -FLT_MAX},
      {"infinity", std::numeric_limits<float>::infinity()},
      {"minus infinity", -std::numeric_limits<float>::infinity()},
      {"empty", std::string()},
      {"utf-8", std::string("Grüße, 世界 🏃")},
      {"nul inside", std::string("a\0b", 3)},
      {"sql-looking", std::string("it's \"quoted\"; DROP TABLE prefs; --")},
      {"long", std::string(100000, 'x') + "end"},
      {"", std::string("under the empty key")},
      {"ключ ✓", 7},
      {std::string("k\0ey", 4), 8},
  };
  // Random bit patterns reach every exponent, subnormals and both signs.
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    // The generator's result type may be wider than 32 bits, and bit_cast needs both sides to have
    // the same size, hence the inner cast.
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    samples.push_back({"random/" + std::to_string(i), f});  // NaN patterns included
  }

  {
    PreferenceStore store(_path);
    for (const Sample& sample : samples) Put(store, sample);
    // Checked only after all the samples are set, so a key that disturbed an earlier one shows up,
    // and before the save, so a fault in memory is told apart from one in the file.
    for (const Sample& sample : samples) ExpectHolds(store, sample);
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.HasUnsavedChanges());
  }

  // Has to exist before the store is reopened, to catch what the opening itself logs.
  LogCapture log;
  PreferenceStore reopened(_path);
  EXPECT_TRUE(log.Messages().empty());
  EXPECT_EQ(reopened.Keys().size(), samples.size());
  for (const Sample& sample : samples) ExpectHolds(reopened, sample);
  // Loading values from the file must not count as changing them.
  EXPECT_FALSE(reopened.HasUnsavedChanges());
}

TEST_F(PreferenceStoreTest, AbsentKeysAndOtherKindsReadAsTheDefault) {
  PreferenceStore store(_path);
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetInt("missing", 42), 42);
  EXPECT_EQ(store.GetFloat("missing"), 0.0f);
  EXPECT_EQ(store.GetFloat("missing", -2.5f), -2.5f);
  EXPECT_EQ(store.GetString("missing"), "");
  EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
  EXPECT_FALSE(store.HasKey("missing"));
  EXPECT_EQ(store.KindOf("missing"), std::nullopt);

  // No conversion between kinds: an int 1 is no float 1.0 and no string "1".
  store.SetInt("one", 1);
  // The default differs from 1.0f, which is what a conversion of the int would give.
  EXPECT_EQ(store.GetFloat("one", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("one", "none"), "none");
  store.SetString("text", "1");
  EXPECT_EQ(store.GetInt("text", -1), -1);
  EXPECT_EQ(store.GetFloat("text", -1.0f), -1.0f);
  store.SetFloat("real", 1.0f);
  EXPECT_EQ(store.GetInt("real", -1), -1);
}

TEST_F(PreferenceStoreTest, SettingAnotherKindReplacesTheKeyOnDiskToo) {
  // 0.0 then -0.0: equal as numbers, yet a change to keep.
  const std::vector<Sample> steps = {{"k", 5},  {"k", 2.5f}, {"k", 0.0f}, {"k", -0.0f}, {"k", std::string("five")},
                                     {"k", -7}, {"k", std::string()}};
  // Every step opens the file the step before left, so the value being replaced was loaded from
  // disk: 2.5f meets a stored int 5. At -0.0f the loaded value is 0.0f, and a change test using ==
  // would skip the write.
  for (const Sample& step : steps) {
    {
      PreferenceStore store(_path);
      Put(store, step);
      ExpectHolds(store, step);
      ASSERT_TRUE(store.Save());
    }
    PreferenceStore reopened(_path);
    ExpectHolds(reopened, step);
    // Exactly one key may remain, so the earlier kind leaves no second entry behind.
    EXPECT_EQ(reopened.Keys(), std::vector<std::string>{"k"});
  }
}

TEST_F(PreferenceStoreTest, DeletesReachTheFileAtSave) {
  {
    PreferenceStore store(_path);
    store.SetInt("a", 1);
    store.SetFloat("b", 2.0f);
    store.SetString("c", "3");
    ASSERT_TRUE(store.Save());
    store.DeleteKey("b");
    // Deleting an absent key is allowed and must not make the save fail.
    store.DeleteKey("never there");
    EXPECT_FALSE(store.HasKey("b"));
    ASSERT_TRUE(store.Save());
  }
  {
    PreferenceStore store(_path);
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "c"}));
    // Keys set after DeleteAll in the same save survive it.
    store.DeleteAll();
    EXPECT_TRUE(store.Keys().empty());
    store.SetInt("fresh", 1);
    // For one key the last call before a save wins: the pending delete must not remove the value
    // set after it.
    store.DeleteKey("gone");
    store.SetInt("gone", 2);
    ASSERT_TRUE(store.Save());
  }
  {
    PreferenceStore store(_path);
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"fresh", "gone"}));
    store.DeleteAll();
    ASSERT_TRUE(store.Save());
  }
  PreferenceStore store(_path);
  EXPECT_TRUE(store.Keys().empty());
}

TEST_F(PreferenceStoreTest, ChangesReachTheFileOnlyAtSaveOrClose) {
  {
    PreferenceStore store(_path);
    store.SetInt("level", 1);
    store.SetString("gone soon", "x");
    ASSERT_TRUE(store.Save());

    store.SetInt("level", 2);
    store.SetString("name", "Ada");
    store.DeleteKey("gone soon");
    EXPECT_TRUE(store.HasUnsavedChanges());
    {
      // A second store reads what the file holds while the first is still open with unsaved
      // changes, so it sees the values of the last save.
      PreferenceStore peek(_path);
      EXPECT_EQ(peek.GetInt("level"), 1);
      EXPECT_FALSE(peek.HasKey("name"));
      EXPECT_TRUE(peek.HasKey("gone soon"));
    }
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.HasUnsavedChanges());
    {
      PreferenceStore peek(_path);
      EXPECT_EQ(peek.GetInt("level"), 2);
      EXPECT_EQ(peek.GetString("name"), "Ada");
      EXPECT_FALSE(peek.HasKey("gone soon"));
    }
    store.SetInt("level", 3);  // left for the destructor to save
  }
  PreferenceStore reopened(_path);
  EXPECT_EQ(reopened.GetInt("level"), 3);
}

// Two stores on one file stand for a stale view: a save must write the keys it changed
// and nothing else, or it would put back values another writer has replaced.
TEST_F(PreferenceStoreTest, SaveWritesOnlyTheKeysThatChanged) {
  {
    PreferenceStore store(_path);
    store.SetInt("x", 1);
    store.SetInt("y", 1);
    ASSERT_TRUE(store.Save());
  }
  // Both stores load x = 1 and y = 1 before either writes. If the second save wrote its whole
  // view, it would put x back from 2 to 1.
  PreferenceStore first(_path);
  PreferenceStore second(_path);
  first.SetInt("x", 2);
  ASSERT_TRUE(first.Save());
  second.SetInt("y", 2);
  second.SetInt("y", 2);  // setting an equal value again is no new change
  ASSERT_TRUE(second.Save());
  // The value equals the one just saved, so the store stays free of unsaved changes.
  second.SetInt("y", 2);
  EXPECT_FALSE(second.HasUnsavedChanges());

  PreferenceStore reopened(_path);
  EXPECT_EQ(reopened.GetInt("x"), 2);
  EXPECT_EQ(reopened.GetInt("y"), 2);
}

TEST(PreferenceStoreDefault, FollowsTheDataFolderAndSavesWhenReset) {
  test::TempDir first("salto-prefs-a");
  test::TempDir second("salto-prefs-b");
  Application::SetDataFolder(first.Path());
  // The default store is shared by the whole process, so one opened earlier has to go before the
  // new data folder can take effect.
  PreferenceStore::ResetDefault();

  PreferenceStore::Default().SetInt("level", 3);
  EXPECT_EQ(PreferenceStore::Default().Path(), first.Path() / "prefs.sqlite3");
  EXPECT_EQ(&PreferenceStore::Default(), &PreferenceStore::Default());

  Application::SetDataFolder(second.Path());
  PreferenceStore::ResetDefault();  // saves level into the first folder
  EXPECT_EQ(PreferenceStore::Default().Path(), second.Path() / "prefs.sqlite3");
  EXPECT_FALSE(PreferenceStore::Default().HasKey("level"));
  {
    // Read through a store of its own, because the default one now belongs to the second folder.
    PreferenceStore inFirst(first.Path() / "prefs.sqlite3");
    EXPECT_EQ(inFirst.GetInt("level"), 3);
  }

  // Reset while the second folder is still set, then clear the folder, so that later tests inherit
  // neither this store nor its path.
  PreferenceStore::ResetDefault();
  Application::SetDataFolder({});
}

}  // namespace
}  // namespace salto
