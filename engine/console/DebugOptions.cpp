/*
 * Keeps a process-wide list of options and converts between their typed callbacks and one common
 * double form. The Add methods for properties wrap getter and setter in lambdas over double, and
 * one helper replaces or appends the option. Typed reads and writes look it up by category, name
 * and kind; SetFloat and SetInt pass the value through Constrain before the setter runs. With
 * options compiled out the list stays empty, so each lookup fails.
 */
#include "engine/console/DebugOptions.h"

#include <algorithm>
#include <cmath>

namespace salto::console {
namespace {

std::vector<DebugOption>& Options() {
  static std::vector<DebugOption> options;
  return options;
}

void Add(DebugOption option) {
  if constexpr (!DebugOptions::kEnabled) {
    return;
  } else {
    for (DebugOption& existing : Options()) {
      // Category and name together form the key, whatever the kind. Overwriting in place keeps the
      // option's position, and with it the order of All and Categories.
      if (existing.category == option.category && existing.name == option.name) {
        existing = std::move(option);
        return;
      }
    }
    // Appending may reallocate the vector, which invalidates pointers from Find and references to
    // elements of All.
    Options().push_back(std::move(option));
  }
}

const DebugOption* FindKind(std::string_view category, std::string_view name, OptionKind kind) {
  const DebugOption* option = DebugOptions::Find(category, name);
  // After AddBool replaces a float option of the same name, GetFloat finds no match and returns
  // nullopt.
  return option != nullptr && option->kind == kind ? option : nullptr;
}

}  // namespace

void DebugOptions::AddFloat(std::string category, std::string name, float min, float max, float step,
                            std::function<float()> get, std::function<void(float)> set) {
  DebugOption o;
  o.kind = OptionKind::Float;
  o.category = std::move(category);
  o.name = std::move(name);
  // Bounds given in reverse, such as 10 and 0, are stored as 0 to 10; std::clamp in Constrain
  // needs min not above max.
  o.min = std::min(min, max);
  o.max = std::max(min, max);
  o.step = std::abs(step);
  // Calling an empty std::function throws, so the getter and setter passed in must both be set.
  o.get = [get = std::move(get)] { return static_cast<double>(get()); };
  o.set = [set = std::move(set)](double v) { set(static_cast<float>(v)); };
  Add(std::move(o));
}

void DebugOptions::AddInt(std::string category, std::string name, int min, int max, int step, std::function<int()> get,
                          std::function<void(int)> set) {
  DebugOption o;
  o.kind = OptionKind::Int;
  o.category = std::move(category);
  o.name = std::move(name);
  o.min = std::min(min, max);
  o.max = std::max(min, max);
  // 0 becomes 1 and -5 becomes 5, so an int option has a step of at least 1, while a float step of
  // 0 turns snapping off.
  o.step = std::max(std::abs(step), 1);
  o.get = [get = std::move(get)] { return static_cast<double>(get()); };
  // lround takes the nearest integer, where a plain cast would turn 2.9999 into 2.
  o.set = [set = std::move(set)](double v) { set(static_cast<int>(std::lround(v))); };
  Add(std::move(o));
}

void DebugOptions::AddBool(std::string category, std::string name, std::function<bool()> get, std::function<void(bool)> set) {
  DebugOption o;
  o.kind = OptionKind::Bool;
  o.category = std::move(category);
  o.name = std::move(name);
  o.max = 1.0;
  o.get = [get = std::move(get)] { return get() ? 1.0 : 0.0; };
  o.set = [set = std::move(set)](double v) { set(v != 0.0); };
  Add(std::move(o));
}

void DebugOptions::AddButton(std::string category, std::string name, std::function<void()> press) {
  DebugOption o;
  o.kind = OptionKind::Button;
  o.category = std::move(category);
  o.name = std::move(name);
  o.press = std::move(press);
  Add(std::move(o));
}

void DebugOptions::Remove(std::string_view category, std::string_view name) {
  std::erase_if(Options(), [&](const DebugOption& o) { return o.category == category && (name.empty() || o.name == name); });
}

void DebugOptions::Clear() { Options().clear(); }

const std::vector<DebugOption>& DebugOptions::All() { return Options(); }

std::vector<std::string> DebugOptions::Categories() {
  std::vector<std::string> categories;
  for (const DebugOption& o : Options()) {
    if (std::find(categories.begin(), categories.end(), o.category) == categories.end()) categories.push_back(o.category);
  }
  return categories;
}

const DebugOption* DebugOptions::Find(std::string_view category, std::string_view name) {
  for (const DebugOption& o : Options()) {
    if (o.category == category && o.name == name) return &o;
  }
  return nullptr;
}

double DebugOptions::Constrain(const DebugOption& option, double value) {
  if (option.kind == OptionKind::Bool) return value != 0.0 ? 1.0 : 0.0;
  // std::clamp would hand NaN back unchanged, since comparisons with it are false, so it is caught
  // first.
  if (std::isnan(value)) return option.min;
  double v = std::clamp(value, option.min, option.max);
  if (option.step > 0.0) {
    // With range 0 to 10 and step 4, 9 gives round(2.25) = 2 and so 8, while 10 gives round(2.5) =
    // 3 and so 12, which the step back turns into 8.
    v = option.min + std::round((v - option.min) / option.step) * option.step;
    // A step that does not divide the range overshoots the maximum: one step back. The
    // tolerance keeps a float step (0.1f is a little more than 0.1) from taking back
    // the maximum itself.
    if (v > option.max + option.step * 1e-3) v -= option.step;
    // Ten steps of 0.1f from 0 land just above 1; that is within the tolerance and is trimmed to
    // the maximum here.
    v = std::clamp(v, option.min, option.max);
  }
  if (option.kind == OptionKind::Int) v = std::round(v);
  return v;
}

std::optional<float> DebugOptions::GetFloat(std::string_view category, std::string_view name) {
  const DebugOption* o = FindKind(category, name, OptionKind::Float);
  if (o == nullptr) return std::nullopt;
  return static_cast<float>(o->get());
}

std::optional<int> DebugOptions::GetInt(std::string_view category, std::string_view name) {
  const DebugOption* o = FindKind(category, name, OptionKind::Int);
  if (o == nullptr) return std::nullopt;
  return static_cast<int>(std::lround(o->get()));
}

std::optional<bool> DebugOptions::GetBool(std::string_view category, std::string_view name) {
  const DebugOption* o = FindKind(category, name, OptionKind::Bool);
  if (o == nullptr) return std::nullopt;
  return o->get() != 0.0;
}

bool DebugOptions::SetFloat(std::string_view category, std::string_view name, float value) {
  const DebugOption* o = FindKind(category, name, OptionKind::Float);
  if (o == nullptr) return false;
  // Registering can move or overwrite the stored option, destroying its std::function while it
  // runs; the copy lasts through the call.
  const std::function<void(double)> set = o->set;  // the setter may register options
  set(Constrain(*o, value));
  return true;
}

bool DebugOptions::SetInt(std::string_view category, std::string_view name, int value) {
  const DebugOption* o = FindKind(category, name, OptionKind::Int);
  if (o == nullptr) return false;
  const std::function<void(double)> set = o->set;
  set(Constrain(*o, value));
  return true;
}

bool DebugOptions::SetBool(std::string_view category, std::string_view name, bool value) {
  const DebugOption* o = FindKind(category, name, OptionKind::Bool);
  if (o == nullptr) return false;
  const std::function<void(double)> set = o->set;
  set(value ? 1.0 : 0.0);
  return true;
}

bool DebugOptions::Press(std::string_view category, std::string_view name) {
  const DebugOption* o = FindKind(category, name, OptionKind::Button);
  if (o == nullptr) return false;
  const std::function<void()> press = o->press;
  // A button with an empty action still counts as pressed: nothing runs and the result is true.
  if (press) press();
  return true;
}

}  // namespace salto::console
