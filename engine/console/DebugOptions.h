#pragma once
// The console's options container: named properties (float and int with a range and a
// step, bool) and buttons, grouped by category, registered from one place by the code
// that owns them (the game's options sit under "Gameplay"):
//
//   DebugOptions::AddFloat("Gameplay", "SclaeTorus", 0, 100, 0.1f,
//                          [] { return Settings().ScaleTorus; }, [](float v) { Settings().ScaleTorus = v; });
//
// The options tab shows each property as a control and each button as a button. A
// value set through the registry (by a control, a test or a tool) is clamped to its
// range and rounded to its step before the setter sees it. Options keep no value of
// their own: reading calls the getter.
//
// Registering a category and name again replaces the earlier option. The registry is
// process-wide and main-thread only, and works without a window. Release builds keep
// the registry's interface but register nothing, so developer options are absent there.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace salto::console {

enum class OptionKind { Float, Int, Bool, Button };

struct DebugOption {
  OptionKind kind = OptionKind::Float;
  std::string category;
  std::string name;
  double min = 0.0;   ///< Float and Int: the range, inclusive
  double max = 0.0;
  double step = 0.0;  ///< Float and Int: values are min + k × step (0: any value)
  std::function<double()> get;         ///< Float, Int and Bool (0 or 1)
  std::function<void(double)> set;
  std::function<void()> press;         ///< Button
};

class DebugOptions {
 public:
  /// True where options are kept (builds without NDEBUG).
  static constexpr bool kEnabled =
#ifdef NDEBUG
      false;
#else
      true;
#endif

  static void AddFloat(std::string category, std::string name, float min, float max, float step,
                       std::function<float()> get, std::function<void(float)> set);
  static void AddInt(std::string category, std::string name, int min, int max, int step, std::function<int()> get,
                     std::function<void(int)> set);
  static void AddBool(std::string category, std::string name, std::function<bool()> get, std::function<void(bool)> set);
  static void AddButton(std::string category, std::string name, std::function<void()> press);
  /// Removes one option, or a whole category when `name` is empty.
  static void Remove(std::string_view category, std::string_view name = {});
  static void Clear();

  /// Every option in registration order.
  static const std::vector<DebugOption>& All();
  /// Categories in the order of their first option.
  static std::vector<std::string> Categories();
  static const DebugOption* Find(std::string_view category, std::string_view name);

  /// The value a control would store for `value`: clamped to the range, then rounded
  /// to the nearest step from the minimum (a step that overshoots the maximum is taken
  /// back one step). NaN gives the minimum.
  static double Constrain(const DebugOption& option, double value);

  /// Reads a property; nullopt when there is none of that kind.
  static std::optional<float> GetFloat(std::string_view category, std::string_view name);
  static std::optional<int> GetInt(std::string_view category, std::string_view name);
  static std::optional<bool> GetBool(std::string_view category, std::string_view name);
  /// Writes a property through Constrain; false when there is none of that kind.
  static bool SetFloat(std::string_view category, std::string_view name, float value);
  static bool SetInt(std::string_view category, std::string_view name, int value);
  static bool SetBool(std::string_view category, std::string_view name, bool value);
  /// Presses a button; false when there is none.
  static bool Press(std::string_view category, std::string_view name);
};

}  // namespace salto::console
