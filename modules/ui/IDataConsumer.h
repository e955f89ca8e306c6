#pragma once
// The part of a panel that takes the data it is opened with.

#include "modules/ui/IDataProvider.h"

namespace salto::modules::ui {

/// A component on a panel's scene object (the panel itself or another one) that
/// receives the provider given to the open, before the panel's show routine starts.
class IDataConsumer {
 public:
  virtual ~IDataConsumer() = default;
  /// Called with the open's provider; it is valid only during the call, so a consumer
  /// copies what it wants to keep.
  virtual void SetData(const IDataProvider& dataProvider) = 0;
};

}  // namespace salto::modules::ui
