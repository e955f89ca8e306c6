#pragma once
// The build label of the developer screen.

#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace salto::devtools {

/// Before its first frame sets `_version` to "Build:\n" and the application's version
/// text (Application::Version()).
class ProjectVersion final : public Component {
  SALTO_COMPONENT(ProjectVersion)

 public:
  static void Reflect(FieldBuilder<Component>& f);
  void OnStart() override;

 private:
  Handle<ui::Text> _version;
};

}  // namespace salto::devtools
