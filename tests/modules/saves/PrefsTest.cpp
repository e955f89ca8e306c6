// The write rules of the stored values: what reaches the store, when the store is
// flushed and when listeners hear of it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "modules/saves/PrefsDouble.h"
#include "modules/saves/PrefsFloat.h"
#include "modules/saves/PrefsInt.h"
#include "modules/saves/PrefsIntArray.h"
#include "modules/saves/PrefsString.h"
#include "tests/support/modules/SavesFixture.h"

namespace salto::modules::saves {
namespace {

using test::SavesFixture;

/// A listener with member-function handlers, as the game's components subscribe.
template <typename T>
struct Listener {
  std::vector<T> seen;
  // Takes its own copy of the value, so it can be moved into the list, strings and shared pointers
  // included.
  void OnValue(T value) { seen.push_back(std::move(value)); }
};

// Compares floats by representation, which == cannot do: NaN differs from itself, while 0.0 and
// -0.0 are equal although their bits differ.
std::uint32_t Bits(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

using PrefsTest = SavesFixture;

TEST_F(PrefsTest, IntWritesOnlyChangesAndFlushesEachOne) {
  PrefsInt value("Coins");
  EXPECT_FALSE(Store().HasKey("Coins"));  // 0 over an absent key: nothing to write
  Listener<std::int32_t> listener;
  value.OnChanged.Add(&listener, &Listener<std::int32_t>::OnValue);

  struct Step {
    std::int32_t write;
    bool raises;
  };
  // Each step is judged against the value left by the one before, starting from 0. The listener
  // ends up with 5, -3 and 0.
  const Step steps[] = {{0, false}, {5, true}, {5, false}, {-3, true}, {-3, false}, {0, true}};
  std::vector<std::int32_t> expected;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.write);
    value.SetValue(step.write);
    if (step.raises) expected.push_back(step.write);
    EXPECT_EQ(value.Value(), step.write);
    EXPECT_EQ(listener.seen, expected);
    // Checked after every step, because each change has to be flushed by SetValue itself, with no
    // Save from the caller.
    EXPECT_FALSE(Store().HasUnsavedChanges());
  }
  // The fallback 99 tells a stored 0 from an absent key. The final 0 is written because it
  // replaced -3, unlike the 0 of the first step.
  EXPECT_EQ(Store().GetInt("Coins", 99), 0);
  // An equal write touches nothing, even an entry removed behind the value's back.
  Store().DeleteKey("Coins");
  // The comparison is with the value in memory, which is still 0, so the missing entry goes
  // unnoticed.
  value.SetValue(0);
  EXPECT_FALSE(Store().HasKey("Coins"));
}

TEST_F(PrefsTest, IntAddWrapsAroundAtTheEndsOfTheRange) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::int32_t start, delta, result;
  };
  // Sums wrap modulo 2^32: kMax + kMax is 4294967294, which reads as -2, and kMin + kMin is
  // -4294967296, which reads as 0.
  const Case cases[] = {{kMax, 1, kMin}, {kMin, -1, kMax}, {kMax, kMax, -2}, {kMin, kMin, 0}, {41, 1, 42}, {0, -7, -7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.delta));
    PrefsInt value("Wrap", c.start);
    value.Add(c.delta);
    EXPECT_EQ(value.Value(), c.result);
    EXPECT_EQ(Store().GetInt("Wrap"), c.result);
    // Without this the next case would construct over the stored result and ignore its own start
    // value.
    Store().DeleteKey("Wrap");
  }
}

TEST_F(PrefsTest, IntConstructionWritesBackANonZeroValueAndDefault) {
  Store().SetInt("Stored", 7);
  // Saved up front, so that the unsaved-changes check at the end speaks only for the
  // constructions.
  ASSERT_TRUE(Store().Save().Ok());
  // A stored value wins over the default: 7, not 1.
  PrefsInt stored("Stored", 1);
  EXPECT_EQ(stored.Value(), 7);
  PrefsInt defaulted("Absent", 1);
  EXPECT_EQ(defaulted.Value(), 1);
  EXPECT_EQ(Store().GetInt("Absent"), 1);
  // A default of 0 equals what an absent key already reads as, so no entry is created.
  PrefsInt zero("AbsentZero", 0);
  EXPECT_FALSE(Store().HasKey("AbsentZero"));
  EXPECT_FALSE(Store().HasUnsavedChanges());
}

TEST_F(PrefsTest, FloatComparesAsFloatsSoNaNIsAlwaysWrittenAndMinusZeroNever) {
  PrefsFloat value("Volume");
  Listener<float> listener;
  value.OnChanged.Add(&listener, &Listener<float>::OnValue);
  const float nan = std::numeric_limits<float>::quiet_NaN();

  value.SetValue(-0.0f);  // equals 0.0: nothing written
  EXPECT_FALSE(Store().HasKey("Volume"));
  EXPECT_TRUE(listener.seen.empty());
  value.SetValue(nan);
  value.SetValue(nan);
  // NaN never equals the current value, so both writes count as changes and both are raised.
  ASSERT_EQ(listener.seen.size(), 2u);
  EXPECT_TRUE(std::isnan(listener.seen[0]) && std::isnan(listener.seen[1]));
  // Compared by bits because EXPECT_EQ on two NaN values would fail.
  EXPECT_EQ(Bits(Store().GetFloat("Volume")), Bits(nan));
  EXPECT_FALSE(Store().HasUnsavedChanges());
  value.SetValue(0.25f);
  value.SetValue(0.25f);
  // Two NaN writes and the first 0.25 make three; the repeated 0.25 is equal and stays silent.
  EXPECT_EQ(listener.seen.size(), 3u);
  value.Add(0.5f);
  // 0.25, 0.5 and 0.75 are all exact in binary, so an exact comparison holds.
  EXPECT_EQ(Store().GetFloat("Volume"), 0.75f);
}

TEST_F(PrefsTest, StringTellsAbsentFromEmpty) {
  PrefsString absentStart("Name");
  // Constructed from absent, the empty text of a missing key differs: it is written.
  EXPECT_TRUE(Store().HasKey("Name"));
  EXPECT_EQ(absentStart.Value(), std::optional<std::string>(""));

  Listener<std::optional<std::string>> listener;
  absentStart.OnChanged.Add(&listener, &Listener<std::optional<std::string>>::OnValue);
  struct Step {
    std::optional<std::string> write;
    bool raises;
  };
  // The value starts as the empty text. Absent and empty count as different in both directions,
  // and case matters, so "Ann" to "ann" is a change.
  const Step steps[] = {{"", false}, {std::nullopt, true}, {std::nullopt, false}, {"", true},
                        {"", false}, {"Ann", true},        {"ann", true},         {"ann", false}};
  std::vector<std::optional<std::string>> expected;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.write.value_or("<absent>"));
    absentStart.SetValue(step.write);
    if (step.raises) expected.push_back(step.write);
    EXPECT_EQ(listener.seen, expected);
    // Writing nullopt removes the key, whereas an empty text keeps it.
    EXPECT_EQ(Store().HasKey("Name"), step.write.has_value());
    if (step.write) {
      EXPECT_EQ(Store().GetString("Name", "<none>"), *step.write);
    }
  }
}

TEST_F(PrefsTest, StringValueIfNoneCreatesTheKeyEvenWhenEmpty) {
  Store().SetString("Present", "kept");
  PrefsString present("Present", "default");
  PrefsString absentEmpty("AbsentEmpty", "");
  PrefsString absentText("AbsentText", "v1");
  EXPECT_EQ(present.Value(), std::optional<std::string>("kept"));
  EXPECT_EQ(absentEmpty.Value(), std::optional<std::string>(""));
  EXPECT_TRUE(Store().HasKey("AbsentEmpty"));
  EXPECT_EQ(Store().GetString("AbsentText"), "v1");
  // "Present" was set without a Save, so this holds only because the constructions flush the
  // store.
  EXPECT_FALSE(Store().HasUnsavedChanges());
}

TEST_F(PrefsTest, DoubleWritesEveryTimeEvenAnUnchangedValue) {
  PrefsDouble value("Distance", 2.5);
  // The default is written during construction, before a listener can be attached, so the list
  // below starts with the first SetValue.
  EXPECT_EQ(Store().GetString("Distance"), "2.5");
  Listener<double> listener;
  value.OnChanged.Add(&listener, &Listener<double>::OnValue);
  value.SetValue(2.5);
  value.SetValue(2.5);
  // Both equal writes are raised, unlike with the int and float values, which stay silent.
  EXPECT_EQ(listener.seen, (std::vector<double>{2.5, 2.5}));
  value.Add(1.0);
  EXPECT_EQ(Store().GetString("Distance"), "3.5");
  EXPECT_FALSE(Store().HasUnsavedChanges());
}

TEST_F(PrefsTest, DoubleOverTextThatIsNotANumberReadsZeroAndLeavesTheText) {
  struct Case {
    const char* stored;
    bool withDefault;
  };
  const Case cases[] = {{"not a number", true}, {"not a number", false}, {"", true}, {"3.5.1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Store().SetString("Broken", c.stored);
    // Saved first, so a later unsaved change could only come from the construction under test.
    ASSERT_TRUE(Store().Save().Ok());
    const double value = c.withDefault ? PrefsDouble("Broken", 5.0).Value() : PrefsDouble("Broken").Value();
    // Unreadable text gives 0 even where a default of 5 was passed, because the key exists.
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(Store().GetString("Broken"), c.stored);
    EXPECT_FALSE(Store().HasUnsavedChanges());
  }
  // An int entry under the key is no text either.
  Store().SetInt("Broken", 4);
  // The default is passed over here too: the key is present, only with another type.
  EXPECT_EQ(PrefsDouble("Broken", 5.0).Value(), 0.0);
  EXPECT_EQ(Store().GetInt("Broken"), 4);
  // Only an absent key takes the default, and writes it; a key-only value writes nothing.
  EXPECT_EQ(PrefsDouble("Fresh", 5.0).Value(), 5.0);
  EXPECT_EQ(Store().GetString("Fresh"), "5");
  EXPECT_EQ(PrefsDouble("Untouched").Value(), 0.0);
  EXPECT_FALSE(Store().HasKey("Untouched"));
}

TEST_F(PrefsTest, DoubleKeepsAllDigitsInMemoryAndFifteenAfterARestart) {
  const double precise = 0.12345678901234567;  // 17 significant digits
  {
    // The inner scope ends this object before the restart, so the later read cannot draw on its
    // memory.
    PrefsDouble value("Precise");
    value.SetValue(precise);
    EXPECT_EQ(value.Value(), precise);
    // The digits 0.12345678901234567 are cut to fifteen, and the rest rounds the final 5 up to 6.
    EXPECT_EQ(Store().GetString("Precise"), "0.123456789012346");
  }
  Restart();
  PrefsDouble reread("Precise");
  // After the restart only the text is left, so the two digits lost in writing are gone for good.
  EXPECT_EQ(reread.Value(), 0.123456789012346);
  EXPECT_NE(reread.Value(), precise);
}

TEST_F(PrefsTest, IntArrayStoresCompactWrapperJson) {
  PrefsIntArray value("Order");
  EXPECT_FALSE(Store().HasKey("Order"));  // construction writes nothing
  Listener<PrefsIntArray::IntArray> listener;
  value.OnChanged.Add(&listener, &Listener<PrefsIntArray::IntArray>::OnValue);

  value.SetValue(nullptr);
  // Null is stored as an empty array and read back as one, so Value() can be dereferenced after a
  // null write.
  EXPECT_EQ(Store().GetString("Order"), R"({"Array":[]})");
  ASSERT_NE(value.Value(), nullptr);
  EXPECT_TRUE(value.Value()->empty());

  auto mine = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{3, 1, 2});
  value.SetValue(mine);
  EXPECT_EQ(Store().GetString("Order"), R"({"Array":[3,1,2]})");
  // Compares the shared pointers, not their contents. A caller who changes the array afterwards
  // also changes what Value() shows, without a write.
  EXPECT_EQ(value.Value(), mine);  // the caller's array itself, not a copy
  value.SetValue(mine);            // written and raised again although unchanged
  // One for the null write and one for each of the two writes of the same array.
  ASSERT_EQ(listener.seen.size(), 3u);
  EXPECT_EQ(listener.seen[2], mine);
  EXPECT_FALSE(Store().HasUnsavedChanges());

  Restart();
  PrefsIntArray reread("Order");
  // Now parsed from the stored text, so the contents are compared and not the pointer.
  EXPECT_EQ(*reread.Value(), (std::vector<std::int32_t>{3, 1, 2}));
}

TEST_F(PrefsTest, IntArrayReadsStoredTextsLeniently) {
  struct Case {
    const char* stored;
    std::vector<std::int32_t> value;
  };
  // One unfit element empties the whole result: [1,"x"] gives nothing, not {1}. 2147483647 is the
  // largest element accepted, and 2147483648 is already out of range. Other members beside "Array"
  // are ignored.
  const Case cases[] = {
      {R"({"Array":[4,5]})", {4, 5}},
      {R"( { "Array" : [ -1 , 2147483647 ] } )", {-1, 2147483647}},
      {R"({"Other":1,"Array":[7]})", {7}},
      {R"({})", {}},
      {R"({"Array":null})", {}},
      {R"(not json)", {}},
      {R"([1,2])", {}},
      {R"({"Array":[1,"x"]})", {}},
      {R"({"Array":[2147483648]})", {}},
      {R"({"Array":[1.5]})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Store().SetString("Lenient", c.stored);
    PrefsIntArray value("Lenient");
    EXPECT_EQ(*value.Value(), c.value);
    EXPECT_EQ(Store().GetString("Lenient"), c.stored);  // reading never rewrites
  }
}

TEST_F(PrefsTest, AListenerRemovedWithAFreshHandlerHearsNothingMore) {
  PrefsInt value("Level", 0);
  Listener<std::int32_t> first;
  Listener<std::int32_t> second;
  using Handler = void (Listener<std::int32_t>::*)(std::int32_t);
  value.OnChanged.Add(&first, &Listener<std::int32_t>::OnValue);
  value.OnChanged.Add(&second, &Listener<std::int32_t>::OnValue);
  // The same owner and method may be registered twice, and each registration is called, so the
  // first listener hears 1 twice.
  value.OnChanged.Add(&first, &Listener<std::int32_t>::OnValue);
  value.SetValue(1);
  EXPECT_EQ(first.seen, (std::vector<std::int32_t>{1, 1}));

  // The handler below is made anew; owner and method identify the registration.
  const Handler fresh = &Listener<std::int32_t>::OnValue;
  // Takes away one of the two registrations, not both: the value 2 still arrives once.
  value.OnChanged.Remove(&first, fresh);
  value.SetValue(2);
  EXPECT_EQ(first.seen, (std::vector<std::int32_t>{1, 1, 2}));
  value.OnChanged.Remove(&first, fresh);
  value.OnChanged.Remove(&first, fresh);  // not registered any more: nothing happens
  value.SetValue(3);
  EXPECT_EQ(first.seen, (std::vector<std::int32_t>{1, 1, 2}));
  // The second listener heard every value once; removing the first by its owner left this one in
  // place, although both share the same method.
  EXPECT_EQ(second.seen, (std::vector<std::int32_t>{1, 2, 3}));
}

}  // namespace
}  // namespace salto::modules::saves
