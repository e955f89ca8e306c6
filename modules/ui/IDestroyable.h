#pragma once
// Marks a panel that is thrown away whenever it is hidden.

namespace salto::modules::ui {

/// A component on a panel's scene object (the panel itself or another one) that makes
/// the panel destroyable: the navigator calls Destroy after the panel's hide routine
/// has finished, then destroys the panel's scene object; the next open of its id makes
/// a fresh copy from its template.
class IDestroyable {
 public:
  virtual ~IDestroyable() = default;
  /// The panel's own clean-up, just before its scene object is destroyed.
  virtual void Destroy() = 0;
};

}  // namespace salto::modules::ui
