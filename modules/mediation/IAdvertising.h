#pragma once
// What an advertising service offers: rewarded videos, interstitials and their events.

#include <cstdint>
#include <functional>
#include <string>

namespace salto::modules::mediation {

/// An advertising service. Listeners added through the Add… operations are removed with
/// the id they return; unknown ids are ignored.
class IAdvertising {
 public:
  using ListenerId = std::uint64_t;

  virtual ~IAdvertising() = default;

  /// Starts the service.
  virtual void Init() = 0;
  /// True when a rewarded video can be shown now.
  virtual bool IsRewardedVideoAvailable() = 0;
  /// Shows a rewarded video for `placementName`; `callback` runs when the reward is earned.
  virtual void ShowRewardedVideo(std::function<void()> callback, std::string placementName) = 0;
  /// Shows an interstitial ad.
  virtual void ShowInterstitial() = 0;
  /// Sets the interstitial timer (the adapter decides its unit and meaning).
  virtual void SetInterstitialTimer(std::int32_t value) = 0;
  virtual std::int32_t GetInterstitialTimer() = 0;

  /// Subscribe/unsubscribe: an interstitial ad opened.
  virtual ListenerId AddInterstitialAdOpened(std::function<void()> listener) = 0;
  virtual void RemoveInterstitialAdOpened(ListenerId id) = 0;
  /// Subscribe/unsubscribe: rewarded videos became available (true) or unavailable (false).
  virtual ListenerId AddRewardedVideoAvailabilityChanged(std::function<void(bool)> listener) = 0;
  virtual void RemoveRewardedVideoAvailabilityChanged(ListenerId id) = 0;
  /// Subscribe/unsubscribe: an interstitial ad closed.
  virtual ListenerId AddInterstitialAdClosed(std::function<void()> listener) = 0;
  virtual void RemoveInterstitialAdClosed(ListenerId id) = 0;
};

}  // namespace salto::modules::mediation
