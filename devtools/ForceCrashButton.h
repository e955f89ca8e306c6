#pragma once
// The developer screen's crash button, for trying out crash reporting.

#include "engine/scene/Component.h"

namespace salto::devtools {

/// OnClick() (bound to a button) ends the process at once through
/// Application::ForceCrash, as a fatal error. Debug builds only: in a release build the
/// handler is compiled without its body, so nothing reachable there crashes on purpose.
class ForceCrashButton final : public Component {
  SALTO_COMPONENT(ForceCrashButton)

 public:
  /// The button handler.
  void OnClick();
};

}  // namespace salto::devtools
