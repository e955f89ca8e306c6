/*
 * Keeps the toggle, the stored sound setting and the audio system's mute state in agreement. A
 * user's switch is stored first and then applied from storage, the same path that activation uses.
 */
#include "game/screens/SoundToggle.h"

#include "engine/audio/AudioSystem.h"
#include "modules/saves/Saves.h"

namespace salto::game {

void SoundToggle::Reflect(FieldBuilder<Component>& f) { f.Add("_toggle", &SoundToggle::_toggle); }

void SoundToggle::ApplyStoredSetting() {
  if (AudioSystem* audio = AudioSystem::Current()) {
    // Only 0 mutes; any other stored value counts as on.
    audio->SetMuted(modules::saves::Saves::SoundSetting().Value() == 0);
  }
}

void SoundToggle::OnActivate() {
  ui::Toggle* toggle = _toggle.Get();
  if (toggle == nullptr) return;
  // Set without notifying, so showing the stored state is not taken for a user's change and saved
  // again.
  toggle->SetIsOnWithoutNotify(modules::saves::Saves::SoundSetting().Value() != 0);
  toggle->OnValueChanged().Add(this, &SoundToggle::OnToggled);
  ApplyStoredSetting();
}

void SoundToggle::OnDeactivate() {
  if (ui::Toggle* toggle = _toggle.Get()) toggle->OnValueChanged().Remove(this, &SoundToggle::OnToggled);
}

void SoundToggle::OnToggled(bool on) {
  modules::saves::Saves::SoundSetting().SetValue(on ? 1 : 0);
  ApplyStoredSetting();
}

}  // namespace salto::game
