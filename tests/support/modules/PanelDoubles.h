#pragma once
// Panel test doubles for the navigator's tests: a panel that records its show and hide,
// a destroyable marker and a data consumer, each writing into one shared journal as
// "<object name>.<call>".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "modules/ui/IDataConsumer.h"
#include "modules/ui/IDestroyable.h"
#include "modules/ui/IPanel.h"

namespace salto::test {

/// Every call of every panel double, in order ("A.Show", "D.Hide", "D.Destroy", "B.SetData").
std::vector<std::string>& PanelJournal();
/// Registers the doubles with the scene files (idempotent): RecordingPanel
/// {_id, _hideFrames}, RecordingDestroyable, RecordingConsumer.
void RegisterPanelDoubles();

/// A panel. Show activates its object at once; Hide deactivates it after `_hideFrames`
/// frames (0: at once, in the routine's first part), and records "…Hide" when it does.
class RecordingPanel final : public Component, public modules::ui::IPanel {
  SALTO_COMPONENT(RecordingPanel)

 public:
  using Component::GetComponent;
  static void Reflect(FieldBuilder<Component>& f);

  std::int32_t Id() const override { return _id; }
  void SetId(std::int32_t id) { _id = id; }
  Routine Show() override;
  Routine Hide() override;

 private:
  std::int32_t _id = 0;
  std::int32_t _hideFrames = 0;
};

/// Makes the panel on its object destroyable and records "…Destroy".
class RecordingDestroyable final : public Component, public modules::ui::IDestroyable {
  SALTO_COMPONENT(RecordingDestroyable)

 public:
  void Destroy() override;
};

/// Records "…SetData" and what the provider gave for an int and a text.
class RecordingConsumer final : public Component, public modules::ui::IDataConsumer {
  SALTO_COMPONENT(RecordingConsumer)

 public:
  void SetData(const modules::ui::IDataProvider& dataProvider) override;

  std::optional<std::int32_t> number;
  std::optional<std::string> text;
  int calls = 0;
};

}  // namespace salto::test
