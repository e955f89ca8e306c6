// Handles: a handle never finds a later object that reuses its slot.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Assert.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"

namespace salto {
namespace {

struct Thing : Object {
  int value = 0;
};
struct Interface {
  virtual ~Interface() = default;
};
struct ThingWithInterface : Object, Interface {};

TEST(HandleTest, DeadHandleStaysDeadWhenTheSlotIsReused) {
  auto first = std::make_unique<Thing>();
  Handle<Thing> handle(first.get());
  EXPECT_TRUE(IsAlive(handle));
  first.reset();
  EXPECT_FALSE(IsAlive(handle));
  auto second = std::make_unique<Thing>();  // takes the freed slot
  // An equal index shows that the slot really was reused. Without it, the checks below could pass
  // merely because the new object sits elsewhere.
  EXPECT_EQ(second->Id().index, handle.Id().index);
  EXPECT_FALSE(IsAlive(handle));
  EXPECT_EQ(handle.Get(), nullptr);
  // The arrow operator throws instead of handing out a null or reused pointer, so the write never
  // reaches the second object.
  EXPECT_THROW(handle->value = 1, AssertionFailure);
}

TEST(HandleTest, UnsetHandlesAndInterfaces) {
  Handle<Thing> empty;
  EXPECT_FALSE(empty.IsSet());
  EXPECT_FALSE(IsAlive(empty));
  auto object = std::make_unique<ThingWithInterface>();
  // Interface does not derive from Object, yet a handle built from such a pointer must still
  // notice when the object dies.
  Handle<Interface> byInterface(static_cast<Interface*>(object.get()));
  EXPECT_EQ(byInterface.Get(), static_cast<Interface*>(object.get()));
  object.reset();
  EXPECT_EQ(byInterface.Get(), nullptr);
}

TEST(RandomTest, RangeIsHalfOpenAndRepeatableBySeed) {
  Random a(42);
  Random b(42);
  std::vector<int> seen(4, 0);
  for (int i = 0; i < 4000; ++i) {
    const int v = a.Range(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    // Both generators draw once per pass, so they stay in step and equal seeds must give equal
    // numbers.
    ASSERT_EQ(v, b.Range(0, 4));
    ++seen[static_cast<std::size_t>(v)];
  }
  // 4000 draws over 4 values average 1000 each, so 800 leaves room for spread.
  for (int count : seen) EXPECT_GT(count, 800);  // roughly uniform
  EXPECT_EQ(a.Range(5, 5), 5);                   // empty range
  EXPECT_EQ(a.Range(-3, -2), -3);
}

}  // namespace
}  // namespace salto
