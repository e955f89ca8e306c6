/*
 * One step forwards a panel id to the live navigator, the other polls the stored consent flag, so
 * accepting on a screen is what lets the sequence continue.
 */
#include "game/sequences/ScreenSteps.h"

#include "engine/core/Log.h"
#include "modules/saves/Saves.h"
#include "modules/ui/UI.h"

namespace salto::game {

void OpenPanel::Reflect(FieldBuilder<ISequence>& f) { f.Add("_panelId", &OpenPanel::_panelId); }

Routine OpenPanel::Do() {
  // Without a navigator the step logs and still yields its frame, so the sequence goes on.
  if (IsAlive(modules::ui::UI::Instance)) {
    modules::ui::UI::Instance->Open(static_cast<std::int32_t>(_panelId), nullptr);
  } else {
    LogError("OpenPanel: no screen navigator is loaded, so screen {} cannot open", static_cast<int>(_panelId));
  }
  co_await NextFrame{};
}

Routine ShowPrivacyPolicy::Do() {
  if (modules::saves::Saves::PrivacyPolicy().Value() == 1) {
    co_await NextFrame{};
    co_return;
  }
  co_await WaitUntil{[] { return modules::saves::Saves::PrivacyPolicy().Value() == 1; }};
}

}  // namespace salto::game
