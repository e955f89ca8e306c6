#pragma once
// The kinds of ad-network callbacks an adapter queues for the main thread.

#include <cstdint>

namespace salto::modules::mediation {

enum class CallbackTypes : std::int32_t {
  RewardedOpened = 0,
  RewardedClosed = 1,
  RewardedEnded = 2,
  RewardedReward = 3,
  RewardedShowFailed = 4,
  RewardedAvailable = 5,
  RewardedNotAvailable = 6,
  InterstitialOpened = 7,
  InterstitialClosed = 8,
  InterstitialEnded = 9,
};

}  // namespace salto::modules::mediation
