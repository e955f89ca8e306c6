#pragma once
// The base component of an ad-network adapter: one live instance for the whole process.

#include <cstdint>
#include <queue>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "modules/mediation/CallbackTypes.h"

namespace salto::modules::mediation {

/// Abstract: a concrete adapter derives from it (with its own SALTO_COMPONENT) and gives
/// every operation a body. On creation the first instance registers itself and persists
/// across scene loads; any later one destroys its own scene object, so only the first
/// lives. Nothing in the game calls an adapter yet.
class Advertising : public Component {
  SALTO_COMPONENT(Advertising)

 public:
  /// The live instance, or nullptr before one has been created (and after it is gone).
  static Advertising* Instance() { return _instance.Get(); }

  void OnCreate() override;

  // Plain assignable callbacks for the adapter's users (one listener each, may be empty).
  std::function<void()> InterstitialAdOpened;
  std::function<void()> InterstitialAdClosed;
  std::function<void(bool)> RewardedVideoAvailabilityChanged;
  std::function<void()> OnRewardedAdOpened;
  std::function<void()> OnRewardedAdClosed;

  virtual void Init() = 0;
  virtual bool IsRewardedVideoAvailable() = 0;
  /// Shows a rewarded video for `placementName`; `callback` runs when the reward is earned.
  virtual void ShowRewardedVideo(std::function<void()> callback, std::string placementName) = 0;
  virtual void ShowInterstitial() = 0;
  virtual void LoadBanner() = 0;
  virtual void SetInterstitialTimer(std::int32_t value) = 0;
  virtual std::int32_t GetInterstitialTimer() = 0;
  /// Checks the ad network's integration (the adapter reports what it finds).
  virtual void ValidateIntegration() = 0;
  /// Passes the player's consent to personalised ads on to the network.
  virtual void SetConsent(bool value) = 0;

 protected:
  std::function<void()> BannerPresented;
  std::function<void()> RewardedVideoAdReward;

  // Shared by every adapter: callbacks the network reports on its own threads are
  // queued here and dispatched on the main thread by the adapter.
  inline static std::function<void()> _actionCallback;
  inline static std::vector<std::function<void()>> _actionsCallback;
  inline static std::queue<CallbackTypes> _callbacksToDispatch;

  bool _successRewardedVideo = false;

 private:
  inline static Handle<Advertising> _instance;
};

}  // namespace salto::modules::mediation
