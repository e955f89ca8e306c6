// Data handed to an opened panel: the first value of the asked-for kind, where a value
// of a derived class or of a class implementing an interface counts as that kind.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "modules/ui/DataProvider.h"

namespace salto::modules::ui {
namespace {

struct IShape {
  virtual ~IShape() = default;
  virtual int Sides() const = 0;
};
struct Square final : IShape {
  int Sides() const override { return 4; }
};
struct Triangle final : IShape {
  int Sides() const override { return 3; }
};
struct Base {
  int tag = 1;
};
struct Derived : Base {
  Derived() { tag = 2; }
};
struct Hidden : private Base {};
struct Unrelated {};

TEST(DataProviderTest, TheFirstValueOfTheKindWins) {
  const DataProvider provider{7, std::string("seven"), Derived{}, Square{}, Triangle{}, 8};
  ASSERT_NE(provider.GetData<int>(), nullptr);
  EXPECT_EQ(*provider.GetData<int>(), 7);
  ASSERT_NE(provider.GetData<std::string>(), nullptr);
  EXPECT_EQ(*provider.GetData<std::string>(), "seven");
  ASSERT_NE(provider.GetData<Base>(), nullptr);
  EXPECT_EQ(provider.GetData<Base>()->tag, 2);  // the Derived value, seen as its base
  ASSERT_NE(provider.GetData<IShape>(), nullptr);
  EXPECT_EQ(provider.GetData<IShape>()->Sides(), 4);  // Square comes before Triangle
  ASSERT_NE(provider.GetData<Triangle>(), nullptr);
  EXPECT_EQ(provider.GetData<Triangle>()->Sides(), 3);
}

TEST(DataProviderTest, NoValueOfTheKindGivesNothing) {
  const DataProvider provider{7, Derived{}, Hidden{}};
  EXPECT_EQ(provider.GetData<double>(), nullptr);  // an int is no double: no conversions
  EXPECT_EQ(provider.GetData<long>(), nullptr);
  EXPECT_EQ(provider.GetData<Unrelated>(), nullptr);
  EXPECT_EQ(provider.GetData<IShape>(), nullptr);
  EXPECT_EQ(provider.GetData<Square>(), nullptr);
  const DataProvider hiddenOnly{Hidden{}};
  EXPECT_EQ(hiddenOnly.GetData<Base>(), nullptr);  // a private base does not count
  EXPECT_NE(hiddenOnly.GetData<Hidden>(), nullptr);
  const DataProvider empty{};
  EXPECT_EQ(empty.GetData<int>(), nullptr);
  EXPECT_EQ(empty.Count(), 0u);
}

TEST(DataProviderTest, ASharedObjectIsHandedOverItself) {
  auto shared = std::make_shared<Derived>();
  const DataProvider provider{shared};
  EXPECT_EQ(provider.GetData<Derived>(), shared.get());
  EXPECT_EQ(provider.GetData<Base>(), static_cast<const Base*>(shared.get()));
  shared->tag = 9;
  EXPECT_EQ(provider.GetData<Base>()->tag, 9);
}

TEST(DataProviderTest, AProviderOfItsOwnAnswersThroughTheSameRequest) {
  struct OneShape final : IDataProvider {
    Square square;
    const void* FindData(const DataRequest& request) const override { return request.Offer(square); }
  };
  const OneShape provider;
  const IDataProvider& asInterface = provider;
  EXPECT_EQ(asInterface.GetData<IShape>(), &provider.square);
  EXPECT_EQ(asInterface.GetData<Square>(), &provider.square);
  EXPECT_EQ(asInterface.GetData<Triangle>(), nullptr);
  EXPECT_EQ(asInterface.GetData<int>(), nullptr);
}

}  // namespace
}  // namespace salto::modules::ui
