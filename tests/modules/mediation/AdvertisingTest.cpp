// The advertising base component: one live instance for the whole process.

#include <gtest/gtest.h>

#include "engine/io/ComponentRegistry.h"
#include "engine/io/FileSceneSource.h"
#include "modules/mediation/Advertising.h"
#include "modules/mediation/MediationRegistration.h"
#include "tests/support/SceneFixture.h"

namespace salto::modules::mediation {
namespace {

/// The smallest adapter: every operation is a no-op, which is all these tests need.
class TestAdvertising final : public Advertising {
  SALTO_COMPONENT(TestAdvertising)

 public:
  void Init() override {}
  bool IsRewardedVideoAvailable() override { return false; }
  void ShowRewardedVideo(std::function<void()>, std::string) override {}
  void ShowInterstitial() override {}
  void LoadBanner() override {}
  void SetInterstitialTimer(std::int32_t) override {}
  std::int32_t GetInterstitialTimer() override { return 0; }
  void ValidateIntegration() override {}
  void SetConsent(bool) override {}
};

class AdvertisingTest : public test::SceneFixture {
 protected:
  AdvertisingTest() {
    // Both registrations come before any LoadScene call, because the scene texts refer to
    // components by type name.
    RegisterMediationComponents();
    ComponentRegistry::Register<TestAdvertising>();
  }
};

TEST_F(AdvertisingTest, NoInstanceBeforeTheFirstAdvertisingComponent) {
  // The instance is process-wide, so this also fails if one survives from an earlier test in the
  // same run.
  EXPECT_EQ(Advertising::Instance(), nullptr);
  LoadScene(R"({"objects": [{"name": "Plain"}]})");
  EXPECT_EQ(Advertising::Instance(), nullptr);
}

TEST_F(AdvertisingTest, TheFirstCreatedIsTheInstanceAndALaterOneDestroysItsObject) {
  LoadScene(R"({"objects": [
    {"name": "Ads1", "components": [{"TestAdvertising": {}}]},
    {"name": "Ads2", "components": [{"TestAdvertising": {}}]}
  ]})");
  ASSERT_NE(Advertising::Instance(), nullptr);
  EXPECT_EQ(Advertising::Instance()->GetSceneObject().Name(), "Ads1");
  // The instance's object lives in the persistent scene instead of the one that was loaded, which
  // is what lets it outlast a single load.
  EXPECT_TRUE(Advertising::Instance()->GetSceneObject().GetScene()->IsPersistent());
  SceneObject* second = Find("/Ads2");
  ASSERT_NE(second, nullptr);
  // Destruction is deferred: the duplicate can still be found, already marked, until the frame
  // below removes it.
  EXPECT_TRUE(second->IsPendingDestroy());
  StepFrames(1);
  EXPECT_EQ(Find("/Ads2"), nullptr);
  EXPECT_EQ(Advertising::Instance()->GetSceneObject().Name(), "Ads1");
}

TEST_F(AdvertisingTest, ASceneChangeKeepsTheInstance) {
  LoadScene(R"({"objects": [{"name": "Ads", "components": [{"TestAdvertising": {}}]}]})", LoadMode::Single, "first");
  Advertising* instance = Advertising::Instance();
  ASSERT_NE(instance, nullptr);
  // The next scene brings an adapter of its own, which gives way to the first.
  LoadScene(R"({"objects": [{"name": "Ads", "components": [{"TestAdvertising": {}}]}]})", LoadMode::Single, "second");
  // Gives the second adapter's deferred destruction time to happen before the counts are checked.
  StepFrames(2);
  EXPECT_EQ(Advertising::Instance(), instance);
  // Equal pointers alone would not show that the object behind them still exists.
  EXPECT_TRUE(IsAlive(instance));
  // Exactly one root means that the second adapter's object did not stay behind in the persistent
  // scene.
  EXPECT_EQ(GetEngine().PersistentScene().Roots().size(), 1u);
}

TEST_F(AdvertisingTest, ADestroyedInstanceMakesRoomForTheNextOne) {
  LoadScene(R"({"objects": [{"name": "Old", "components": [{"TestAdvertising": {}}]}]})");
  SceneObject::Destroy(&Advertising::Instance()->GetSceneObject());
  // Destroy only marks the object; the flush carries it out without stepping a frame, and the
  // instance is expected to be null right after it.
  GetEngine().FlushDestroyed();
  EXPECT_EQ(Advertising::Instance(), nullptr);
  LoadScene(R"({"objects": [{"name": "New", "components": [{"TestAdvertising": {}}]}]})");
  ASSERT_NE(Advertising::Instance(), nullptr);
  EXPECT_EQ(Advertising::Instance()->GetSceneObject().Name(), "New");
}

TEST_F(AdvertisingTest, TheAbstractBaseCannotBePlacedInAScene) {
  // Loads through the variant that returns a Result, since the refusal itself is what gets
  // examined.
  Result<Scene*> loaded =
      LoadSceneFromText(R"({"objects": [{"name": "Ads", "components": [{"Advertising": {}}]}]})", "ads", LoadMode::Single);
  ASSERT_FALSE(loaded.Ok());
  EXPECT_NE(loaded.GetError().ToString().find("the component type \"Advertising\" is abstract"), std::string::npos)
      << loaded.GetError().ToString();
}

}  // namespace
}  // namespace salto::modules::mediation
