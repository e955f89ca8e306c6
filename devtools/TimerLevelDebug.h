#pragma once
// The level timer: how long the current level has been played, on a label that only
// debug builds show.

#include <cstdint>
#include <string>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

namespace salto::devtools {

/// Runs on the unscaled clock (slow motion and pauses do not slow it) from the game
/// start until the next win, loss or restart, then holds its last reading.
///
/// - Before its first frame: shows the label's object in debug builds and hides it
///   otherwise (the timer still counts there); takes the clock as the start; adds
///   OnTimeStart to GameEvents::OnGameStart, then OnTimeEnd to OnGameWin, OnGameLose
///   and OnRestartGame. When destroyed it removes them.
/// - OnTimeStart: the timer runs from now; the label turns white.
/// - Every frame while it runs: the label shows minutes:seconds:tenths as
///   "{0:0}:{1:00}:{2:0}" (65.3 s is "1:05:3"), with every part rounded down in
///   single-precision floats. The colour follows the whole seconds: left as it is up
///   to 25, yellow (255, 235, 4) from 26 to 34, red from 35 on.
/// - OnTimeEnd: logs "Game Timer: Level <stored level counter + 1> <the label's text>"
///   through devtools::Console (debug builds only), stops the timer and takes the
///   clock as the next start. A restart after a win or a loss logs the held reading again.
class TimerLevelDebug final : public Component {
  SALTO_COMPONENT(TimerLevelDebug)

 public:
  /// The colours of a long level.
  static constexpr Color kYellow = Color::FromBytes(255, 235, 4);
  static constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};

  static void Reflect(FieldBuilder<Component>& f);

  /// The label text for a reading of `seconds` ("1:05:3").
  static std::string Format(float seconds);

  /// Handler of GameEvents::OnGameStart.
  void OnTimeStart();
  /// Handler of OnGameWin, OnGameLose and OnRestartGame.
  void OnTimeEnd();
  /// True while the timer runs.
  bool IsRunning() const { return _isStartTimer; }
  /// Seconds of the current (or the last) run.
  float Elapsed() const { return _timer; }

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  struct Reading {
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    float miliseconds = 0.0f;  ///< tenths of the second, a whole number 0…9
  };
  static Reading Split(float timer);
  static std::string Show(const Reading& reading);

  Handle<ui::Text> _timerText;
  /// Unscaled clock at the start of the current run, kept in the clock's own precision
  /// so that a long session does not eat the tenths; the reading itself is a float.
  double _lastTime = 0.0;
  bool _isStartTimer = false;
  std::int32_t _minutes = 0;
  std::int32_t _seconds = 0;
  float _miliseconds = 0.0f;
  float _timer = 0.0f;
  bool _subscribed = false;
};

}  // namespace salto::devtools
