/*
 * Keeps the console's mode, tab and entry check in one shared state that the window reads when it
 * draws. Open goes to the tabs or to the code question, SubmitEntryCode leads from the question to
 * the tabs, and Close ends either. A tab requested by code travels separately as a pending tab,
 * which the window clears once it has shown it.
 */
#include "engine/console/Console.h"

#include <string>

#include "engine/console/ConsoleSystem.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/DebugDraw.h"
#include "engine/scene/Engine.h"
#include "engine/ui/UiSystem.h"

namespace salto::console {
namespace {

enum class Mode { Closed, AwaitingCode, Open };

// `tab` is the current choice, `pendingTab` a one-time request to the window (-1 for none).
// `unlocked` outlives Close, so reopening does not ask again.
struct State {
  Mode mode = Mode::Closed;
  int tab = kOptionsTab;
  int pendingTab = -1;
  bool unlocked = false;
  bool physicsShapes = false;
};

State& GetState() {
  static State state;
  return state;
}

constexpr std::string_view kTabNames[kTabCount] = {"Options", "Log", "Scene", "Time", "Drawing", "Preferences", "System",
                                                    "Game events"};

}  // namespace

std::string Console::EntryCode() {
  // Read at each call, so a changed preference counts from the next check on. The word "off"
  // cannot itself serve as a code.
  const std::string code = PreferenceStore::Default().GetString(kEntryCodeKey);
  return code == "off" ? std::string() : code;
}

void Console::Open(int tab, bool checkEntry) {
  if constexpr (!kAvailable) return;
  State& s = GetState();
  if (tab < 0 || tab >= kTabCount) {
    LogWarning("the console has no tab {}; it opens on tab {} ({})", tab, static_cast<int>(kOptionsTab), kTabNames[0]);
    tab = kOptionsTab;
  }
  s.tab = tab;
  s.pendingTab = tab;
  // Opening without the check leaves `unlocked` as it was, so a later Toggle can still ask for the
  // code.
  s.mode = checkEntry && !s.unlocked && !EntryCode().empty() ? Mode::AwaitingCode : Mode::Open;
}

void Console::Close() { GetState().mode = Mode::Closed; }

void Console::Toggle() {
  if (GetState().mode != Mode::Closed) {
    Close();
  } else {
    Open(GetState().tab, true);
  }
}

bool Console::IsOpen() { return GetState().mode == Mode::Open; }

bool Console::IsAwaitingEntryCode() { return GetState().mode == Mode::AwaitingCode; }

int Console::CurrentTab() { return GetState().tab; }

void Console::SelectTab(int tab) {
  // A bad number is ignored here, where Open falls back to the options tab. A pending request is
  // left alone.
  if (tab >= 0 && tab < kTabCount) GetState().tab = tab;
}

bool Console::SubmitEntryCode(std::string_view code) {
  State& s = GetState();
  if (s.mode != Mode::AwaitingCode) return false;
  const std::string wanted = EntryCode();
  // A wrong code leaves the question up for another try. If the preference was emptied meanwhile,
  // there is nothing left to match and the tabs open.
  if (!wanted.empty() && code != wanted) {
    LogWarning("the console's entry code was not right");
    return false;
  }
  s.unlocked = true;
  s.mode = Mode::Open;
  s.pendingTab = s.tab;
  return true;
}

std::string_view Console::TabName(int tab) { return tab >= 0 && tab < kTabCount ? kTabNames[tab] : std::string_view(); }

int Console::PendingTab() { return GetState().pendingTab; }

void Console::ClearPendingTab() { GetState().pendingTab = -1; }

bool Console::ShowsPhysicsShapes() { return GetState().physicsShapes; }

// Switching the shapes off leaves debug drawing on, since other lines may be using it.
void Console::SetShowPhysicsShapes(bool show) {
  GetState().physicsShapes = show;
  // Debug lines are stored only while debug drawing is on.
  if (show) DebugDraw::SetEnabled(true);
}

void Console::Install(Engine& engine) {
  if constexpr (!kAvailable) return;
  if (engine.GetSubsystem<ConsoleSystem>() != nullptr) return;
  // The UI system first, so that its drawer comes before the console's. Making it runs
  // its creation hooks, which may install the console already.
  ui::UiSystem& uiSystem = ui::UiSystem::Ensure(engine);
  uiSystem.EnsureOverlay();
  if (engine.GetSubsystem<ConsoleSystem>() != nullptr) return;
  engine.AddSubsystem<ConsoleSystem>().EnsureOverlay();
}

// Assigns a whole fresh State, so fields added later are reset as well.
void Console::Reset() { GetState() = State{}; }

}  // namespace salto::console
