/*
 * Panel doubles that log their calls into one journal shared by the whole process. Nothing here
 * empties it, so a test that compares it in full has to clear it first.
 */
#include "tests/support/modules/PanelDoubles.h"

#include "engine/io/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"

namespace salto::test {

std::vector<std::string>& PanelJournal() {
  static std::vector<std::string> journal;
  return journal;
}

void RegisterPanelDoubles() {
  ComponentRegistry::Register<RecordingPanel>();
  ComponentRegistry::Register<RecordingDestroyable>();
  ComponentRegistry::Register<RecordingConsumer>();
}

void RecordingPanel::Reflect(FieldBuilder<Component>& f) {
  f.Add("_id", &RecordingPanel::_id);
  f.Add("_hideFrames", &RecordingPanel::_hideFrames);
}

Routine RecordingPanel::Show() {
  PanelJournal().push_back(GetSceneObject().Name() + ".Show");
  GetSceneObject().SetActive(true);
  co_return;
}

// With _hideFrames at 2 the routine waits twice before logging; at 0 or below it does not wait.
// The entry is written before the deactivation, so it precedes whatever that sets off.
Routine RecordingPanel::Hide() {
  for (std::int32_t i = 0; i < _hideFrames; ++i) co_await NextFrame{};
  PanelJournal().push_back(GetSceneObject().Name() + ".Hide");
  GetSceneObject().SetActive(false);
}

void RecordingDestroyable::Destroy() { PanelJournal().push_back(GetSceneObject().Name() + ".Destroy"); }

// Both values are overwritten on each call, so a type the provider lacks becomes nullopt instead
// of keeping the last result.
void RecordingConsumer::SetData(const modules::ui::IDataProvider& dataProvider) {
  PanelJournal().push_back(GetSceneObject().Name() + ".SetData");
  ++calls;
  const std::int32_t* n = dataProvider.GetData<std::int32_t>();
  number = n != nullptr ? std::optional<std::int32_t>(*n) : std::nullopt;
  const std::string* t = dataProvider.GetData<std::string>();
  text = t != nullptr ? std::optional<std::string>(*t) : std::nullopt;
}

}  // namespace salto::test
