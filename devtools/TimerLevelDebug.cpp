/*
 * Measures a level run as the difference between the unscaled clock and a stored start, recomputed
 * each frame instead of summed up. Game events start and stop it; OnUpdate splits the difference
 * into parts, picks the colour and writes the label. OnTimeEnd takes its reading from that label's
 * text, so the log shows what was last written there.
 */
#include "devtools/TimerLevelDebug.h"

#include <fmt/format.h>

#include <cmath>

#include "devtools/Console.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "game/level/GameEvents.h"
#include "modules/saves/Saves.h"

namespace salto::devtools {

using game::GameEvents;

void TimerLevelDebug::Reflect(FieldBuilder<Component>& f) { f.Add("_timerText", &TimerLevelDebug::_timerText); }

TimerLevelDebug::Reading TimerLevelDebug::Split(float timer) {
  // Single-precision throughout, as the reading has always been computed.
  Reading r;
  // For 65.3 s: 65.3 / 60 rounds down to 1 minute, and 65.3 - 60 down to 5 seconds.
  r.minutes = static_cast<std::int32_t>(std::floor(timer / 60.0f));
  r.seconds = static_cast<std::int32_t>(std::floor(timer - static_cast<float>(r.minutes) * 60.0f));
  // In tenths: 653 - (1 * 60 + 5) * 10 leaves 3.
  r.miliseconds = std::floor(timer * 10.0f - static_cast<float>(r.minutes * 60 + r.seconds) * 10.0f);
  return r;
}

std::string TimerLevelDebug::Show(const Reading& r) {
  return fmt::format("{}:{:02}:{:.0f}", r.minutes, r.seconds, r.miliseconds);
}

std::string TimerLevelDebug::Format(float seconds) { return Show(Split(seconds)); }

void TimerLevelDebug::OnStart() {
  if (ui::Text* label = _timerText.Get()) {
    label->GetSceneObject().SetActive(Application::IsDebugBuild());
  } else {
    LogError("TimerLevelDebug on {}: _timerText is not set; the timer has no label", GetSceneObject().Path());
  }
  _lastTime = Time::UnscaledTime();
  GameEvents::OnGameStart.Add(this, &TimerLevelDebug::OnTimeStart);
  GameEvents::OnGameWin.Add(this, &TimerLevelDebug::OnTimeEnd);
  GameEvents::OnGameLose.Add(this, &TimerLevelDebug::OnTimeEnd);
  GameEvents::OnRestartGame.Add(this, &TimerLevelDebug::OnTimeEnd);
  _subscribed = true;
}

void TimerLevelDebug::OnDestroy() {
  // Without a completed OnStart there are no handlers to remove.
  if (!_subscribed) return;
  GameEvents::OnGameStart.Remove(this, &TimerLevelDebug::OnTimeStart);
  GameEvents::OnGameWin.Remove(this, &TimerLevelDebug::OnTimeEnd);
  GameEvents::OnGameLose.Remove(this, &TimerLevelDebug::OnTimeEnd);
  GameEvents::OnRestartGame.Remove(this, &TimerLevelDebug::OnTimeEnd);
  _subscribed = false;
}

void TimerLevelDebug::OnTimeStart() {
  _isStartTimer = true;
  _lastTime = Time::UnscaledTime();
  // OnUpdate leaves the colour alone up to 25 s, so a red label from the previous run would stay
  // red without this.
  if (ui::Text* label = _timerText.Get()) label->SetColor(Color::White());
}

void TimerLevelDebug::OnUpdate() {
  if (!_isStartTimer) return;
  // The subtraction runs in double, and only the small difference is narrowed to float.
  _timer = static_cast<float>(Time::UnscaledTime() - _lastTime);
  const Reading r = Split(_timer);
  _minutes = r.minutes;
  _seconds = r.seconds;
  _miliseconds = r.miliseconds;

  ui::Text* label = _timerText.Get();
  if (label == nullptr) return;
  const std::int32_t total = _minutes * 60 + _seconds;
  // Whole seconds leave no gap between the ranges: 34.9 s counts as 34 and is still yellow.
  if (total >= 26 && total <= 34) {
    label->SetColor(kYellow);
  } else if (total >= 35) {
    label->SetColor(kRed);
  }
  label->SetText(Show(r));
}

void TimerLevelDebug::OnTimeEnd() {
  const ui::Text* label = _timerText.Get();
  const std::string reading = label != nullptr ? label->GetText() : std::string();
  // A stored counter of 4 prints as level 5; without a label the reading is empty.
  Console::Print(fmt::format("Game Timer: Level {} {}", modules::saves::Saves::LevelComplete().Value() + 1, reading),
                 LogLevel::Log);
  _isStartTimer = false;
  _lastTime = Time::UnscaledTime();
}

}  // namespace salto::devtools
