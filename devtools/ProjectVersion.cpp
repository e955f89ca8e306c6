/*
 * Fills the build label once at start, with the version on its own second line; an unset label is
 * skipped.
 */
#include "devtools/ProjectVersion.h"

#include "engine/core/Application.h"

namespace salto::devtools {

void ProjectVersion::Reflect(FieldBuilder<Component>& f) { f.Add("_version", &ProjectVersion::_version); }

void ProjectVersion::OnStart() {
  if (ui::Text* label = _version.Get()) label->SetText("Build:\n" + Application::Version());
}

}  // namespace salto::devtools
