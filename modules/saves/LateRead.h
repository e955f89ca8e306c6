#pragma once
// For the stored values: a member that reads a value again when the preference store
// reads its file late (it could not at first, so the value was taken from an empty
// store; see PreferenceStore::FileRead).

#include <functional>

#include "engine/core/Event.h"
#include "engine/prefs/PreferenceStore.h"

namespace salto::modules::saves {

/// Calls `reread` after every PreferenceStore::ReadLate, for the member's life.
class LateRead {
 public:
  explicit LateRead(std::function<void()> reread)
      : _subscription(PreferenceStore::ReadLate().Subscribe(std::move(reread))) {}
  ~LateRead() { PreferenceStore::ReadLate().Unsubscribe(_subscription); }
  LateRead(const LateRead&) = delete;
  LateRead& operator=(const LateRead&) = delete;

 private:
  Event<>::SubscriptionId _subscription;
};

}  // namespace salto::modules::saves
