/*
 * Connects console options to the tuning record of the running level. The number options share one
 * lookup, Settings(), which their callbacks repeat on each read and write, so options registered
 * once follow the manager from level to level. Register() and Unregister() must name the same six
 * options, since removal goes by category and name.
 */
#include "devtools/GameplayOptions.h"

#ifndef NDEBUG
#include <string>

#include "engine/console/DebugOptions.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/level/GameManager.h"
#include "game/level/PlayerSettings.h"
#endif

namespace salto::devtools {

#ifndef NDEBUG
namespace {

using console::DebugOptions;
using game::PlayerSettings;

/// The record of the level's manager, or nullptr outside a level scene.
PlayerSettings* Settings() {
  // Yields null both without a live manager and with a manager that holds no record, so callers
  // need a single check.
  game::GameManager* manager = game::GameManager::Instance.Get();
  return manager != nullptr ? manager->PlayerSettings().get() : nullptr;
}

/// A float option over a getter and a setter of the record.
void AddTuning(std::string name, float max, float (PlayerSettings::*get)() const, void (PlayerSettings::*set)(float)) {
  DebugOptions::AddFloat(
      std::string(GameplayOptions::kCategory), std::move(name), 0.0f, max, 0.1f,
      [get] {
        // Looked up here and not captured, since a stored pointer could outlive the record.
        const PlayerSettings* settings = Settings();
        return settings != nullptr ? (settings->*get)() : 0.0f;
      },
      [set](float value) {
        if (PlayerSettings* settings = Settings()) (settings->*set)(value);
      });
}

void DeletePrefs() {
  PreferenceStore& store = PreferenceStore::Default();
  store.DeleteAll();
  // The emptied store is saved before quitting; a failure is logged and does not stop the quit.
  if (Status saved = store.Save(); !saved) LogError("DeletePrefs: {}", saved.GetError().ToString());
  Application::Quit();
}

void ShowReview() {}

}  // namespace
#endif

void GameplayOptions::Register() {
#ifndef NDEBUG
  const std::string category(kCategory);
  AddTuning("SclaeTorus", 100.0f, &PlayerSettings::ScaleTorus, &PlayerSettings::SetScaleTorus);
  AddTuning("TapSecondDelay", 10.0f, &PlayerSettings::TapDelay, &PlayerSettings::SetTapDelay);
  AddTuning("DefaultRotate", 100.0f, &PlayerSettings::DefaultSpeedRotate, &PlayerSettings::SetDefaultSpeedRotate);
  DebugOptions::AddInt(
      category, "PlayGameMode", 0, 1, 1,
      [] {
        const PlayerSettings* settings = Settings();
        return settings != nullptr ? settings->PlayGameMode() : 0;
      },
      [](int value) {
        if (PlayerSettings* settings = Settings()) settings->SetPlayGameMode(value);
      });
  DebugOptions::AddButton(category, "DeletePrefs", &DeletePrefs);
  DebugOptions::AddButton(category, "ShowReview", &ShowReview);
#endif
}

void GameplayOptions::Unregister() {
#ifndef NDEBUG
  // Only these six: other code may keep options of its own in the same category.
  for (std::string_view name : {"SclaeTorus", "TapSecondDelay", "DefaultRotate", "PlayGameMode", "DeletePrefs", "ShowReview"}) {
    // A name added to Register() has to be added to this list too, or its option stays behind.
    DebugOptions::Remove(kCategory, name);
  }
#endif
}

}  // namespace salto::devtools
