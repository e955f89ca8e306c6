/*
 * Holds two independent process-wide lists: a bounded journal that Record appends to, and named
 * triggers that Fire looks up and runs. Firing writes nothing to the journal by itself; an entry
 * appears only if the action leads to a Record call. Where options are compiled out, both lists
 * stay empty and Fire returns false.
 */
#include "engine/console/GameEventJournal.h"

#include <algorithm>

#include "engine/console/DebugOptions.h"
#include "engine/scene/Engine.h"

namespace salto::console {
namespace {
std::vector<GameEventJournal::Entry>& Journal() {
  static std::vector<GameEventJournal::Entry> entries;
  return entries;
}
std::vector<GameEventJournal::Trigger>& TriggerList() {
  static std::vector<GameEventJournal::Trigger> triggers;
  return triggers;
}
}  // namespace

void GameEventJournal::Record(std::string name) {
  if constexpr (!DebugOptions::kEnabled) return;
  Entry entry;
  entry.name = std::move(name);
  // Without a current engine the frame and both clocks stay 0.
  if (const Engine* engine = Engine::Current()) {
    entry.frame = engine->GetTime().frameCount;
    entry.gameTime = engine->GetTime().gameTime;
    entry.unscaledTime = engine->GetTime().unscaledTime;
  }
  auto& journal = Journal();
  journal.push_back(std::move(entry));
  // With 500 entries kept, the next makes 501 and one is erased from the front; the rest shift
  // down, so references to single entries do not survive this.
  if (journal.size() > kCapacity) journal.erase(journal.begin(), journal.begin() + static_cast<std::ptrdiff_t>(journal.size() - kCapacity));
}

const std::vector<GameEventJournal::Entry>& GameEventJournal::Entries() { return Journal(); }

void GameEventJournal::AddTrigger(std::string name, std::function<void()> raise) {
  if constexpr (!DebugOptions::kEnabled) return;
  for (Trigger& t : TriggerList()) {
    if (t.name == name) {
      // Replacing only the action keeps the trigger's place in the list.
      t.raise = std::move(raise);
      return;
    }
  }
  TriggerList().push_back({std::move(name), std::move(raise)});
}

void GameEventJournal::RemoveTrigger(std::string_view name) {
  std::erase_if(TriggerList(), [&](const Trigger& t) { return t.name == name; });
}

const std::vector<GameEventJournal::Trigger>& GameEventJournal::Triggers() { return TriggerList(); }

bool GameEventJournal::Fire(std::string_view name) {
  for (const Trigger& t : TriggerList()) {
    if (t.name == name) {
      const std::function<void()> raise = t.raise;  // the action may change the list
      if (raise) raise();
      // A trigger with an empty action was still found, so the result is true.
      return true;
    }
  }
  return false;
}

void GameEventJournal::Clear() { Journal().clear(); }

}  // namespace salto::console
