#pragma once
// Marks an object as a developer aid that release builds must not show.

#include "engine/scene/Component.h"

namespace salto::devtools {

/// In a release build (NDEBUG) deactivates its object as soon as it is created, before
/// anything below it is activated; in a debug build it does nothing. The debug overlay
/// and the developer screen carry it, so level scenes can hold them in every build.
class DebugBuildOnly final : public Component {
  SALTO_COMPONENT(DebugBuildOnly)

 public:
  void OnCreate() override;
};

}  // namespace salto::devtools
