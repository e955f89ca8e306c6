/*
 * Decides which panel is on screen, using a stack of opened panels, a list of known ones and a
 * bounded list of opened ids. Open, Back and the initial open all meet in OpenPanel, which hides
 * the top, finds or copies the wanted panel, pushes it and shows it. CreateSinglePanel shares only
 * the copying, the data hand-over and the show. Show and hide requests pass through StartShow and
 * StartHide, which can queue them until the first OnActivate.
 */
#include "modules/ui/UI.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/io/SceneBuilder.h"
#include "engine/scene/SceneObject.h"
#include "modules/ui/IDataConsumer.h"
#include "modules/ui/IDestroyable.h"

namespace salto::modules::ui {

void UI::Reflect(FieldBuilder<Component>& f) {
  f.Add("_initPanelId", &UI::_initPanelId);
  f.Add("_maxCountHistory", &UI::_maxCountHistory);
  f.Add("_canvasPanels", &UI::_canvasPanels);
  f.Add("_templatePanels", &UI::_templatePanels);
}

void UI::OnCreate() {
  if (!IsAlive(Instance)) {
    Instance = this;
    GetSceneObject().MarkPersistent();
  } else {
    // Only the shared navigator persists: a second one that persisted too would pile up,
    // one more with every load of a scene that brings one. It lives with its scene.
    LogWarning(
        "a second panel navigator on \"{}\" was created while \"{}\" is the shared one; it stays unregistered and "
        "goes with its scene",
        GetSceneObject().Name(), Instance->GetSceneObject().Name());
  }
  // Runs for an unregistered navigator too, so that one also opens its own first panel.
  Initialize();
}

void UI::OnActivate() {
  if (_hasBeenActive) return;
  // Set before the queue is drained: an open made by one of these routines then starts directly,
  // instead of joining a queue that is not drained again.
  _hasBeenActive = true;
  std::vector<PendingRoutine> pending;
  pending.swap(_pending);
  for (const PendingRoutine& routine : pending) {
    if (routine.kind == PendingRoutine::Kind::Show) {
      // The panel may have been destroyed since the request was queued. HidePanel makes the same
      // check itself.
      if (IPanel* panel = routine.panel.Get()) StartRoutine(panel->Show());
    } else {
      StartRoutine(HidePanel(routine.panel));
    }
  }
}

// -----------------------------------------------------------------------------------------
// Public operations.

void UI::Open(std::int32_t id, const IDataProvider* dataProvider) { OpenPanel(id, dataProvider); }

void UI::Back() {
  if (_stack.empty()) return;  // decision: with nothing on the path, Back does nothing
  const std::int32_t current = CurrentPanelId();
  for (auto it = _stack.rbegin(); it != _stack.rend(); ++it) {
    if (it->Id() != current) {
      // With 1, 2, 3 on the path this opens 2, and OpenPanel leaves 1, 2. Going back is itself an
      // open: a history of 2, 3 becomes 3, 2. The loop must end here, because OpenPanel changes
      // the stack and invalidates the iterator.
      OpenPanel(it->Id(), nullptr);
      return;
    }
  }
}

// Decision: an empty history and an empty path answer -1, which is never one of the
// game's panel ids, so callers can tell "none" apart.
std::int32_t UI::GetPreviousPanelId() const { return _history.empty() ? -1 : _history.front(); }

std::int32_t UI::CurrentPanelId() const { return _stack.empty() ? -1 : _stack.back().Id(); }

void UI::CreateSinglePanel(std::int32_t id, const IDataProvider* dataProvider) {
  std::optional<PanelRef> panel = InstantiatePanel(id);
  if (!panel) {
    LogWarning("CreateSinglePanel: no panel template carries the id {}", id);
    return;
  }
  if (dataProvider != nullptr) {
    if (auto* consumer = panel->Get()->GetComponent<IDataConsumer>()) consumer->SetData(*dataProvider);
  }
  StartShow(*panel);
}

// -----------------------------------------------------------------------------------------
// The algorithm.

void UI::Initialize() {
  _canvas = GetSceneObject().GetComponent<salto::ui::Canvas>();
  _stack.clear();
  _panels.clear();
  _history.clear();
  for (std::size_t i = 0; i < _canvasPanels.size(); ++i) {
    SceneObject* object = _canvasPanels[i].Get();
    if (object == nullptr) {
      LogWarning("panel navigator \"{}\": _canvasPanels/{} refers to no object; skipped", GetSceneObject().Name(), i);
      continue;
    }
    if (IPanel* panel = object->GetComponent<IPanel>()) {
      _panels.emplace_back(panel);
    } else {
      LogWarning("panel navigator \"{}\": _canvasPanels/{} ({}) has no panel; skipped", GetSceneObject().Name(), i,
                 object->Path());
    }
  }
  // Comes last, so that panels placed in the scene are already known and are preferred to a
  // template with the same id.
  OpenPanel(_initPanelId, nullptr);
}

void UI::UpdateHistory(std::int32_t value) {
  _history.push_back(value);
  // One id is added per call, so dropping one is enough: with a bound of 2, opening 1, 2, 3 leaves
  // 2, 3. The signed comparison keeps a negative bound from turning into a huge unsigned number.
  if (static_cast<std::int64_t>(_history.size()) > _maxCountHistory) _history.erase(_history.begin());
}

void UI::OpenPanel(std::int32_t id, const IDataProvider* dataProvider) {
  UpdateHistory(id);
  // Must precede the lookup, since FindPanel may pop the current top and it could then no longer
  // be reached for hiding.
  HideTop(id);

  std::optional<PanelRef> panel;
  // FindPanel pops while it searches, so it is called only for an id known to be on the path;
  // otherwise it would empty the path.
  const bool onStack = std::any_of(_stack.begin(), _stack.end(), [id](const PanelRef& p) { return p.Id() == id; });
  if (onStack) {
    panel = FindPanel(id);
  } else {
    const auto known = std::find_if(_panels.begin(), _panels.end(), [id](const PanelRef& p) { return p.Id() == id; });
    if (known != _panels.end()) panel = *known;
  }

  // A destroyable panel leaves _panels when hidden but stays on the stack, so the entry found
  // there may be dead. A fresh copy then takes its place.
  if (!panel || !panel->IsAlive()) {
    panel = InstantiatePanel(id);
    if (!panel) {
      OnPanelChanged.Raise(id);
      return;
    }
    HideTop(id);  // the lookup may have popped entries: the top can be another panel now
    _panels.push_back(*panel);
  }

  _stack.push_back(*panel);
  SetPanelActive(_stack.back());
  if (dataProvider != nullptr) {
    if (auto* consumer = panel->Get()->GetComponent<IDataConsumer>()) consumer->SetData(*dataProvider);
  }
  StartShow(*panel);
  OnPanelChanged.Raise(id);
}

// Pops entries up to and including the match, which the caller pushes again. With 1, 2, 3, 4 on
// the path, asking for 2 returns 2 and leaves only 1.
std::optional<PanelRef> UI::FindPanel(std::int32_t id) {
  while (!_stack.empty()) {
    PanelRef top = _stack.back();
    const std::int32_t topId = top.Id();
    _stack.pop_back();
    if (topId == id) return top;
  }
  return std::nullopt;
}

std::optional<PanelRef> UI::InstantiatePanel(std::int32_t id) {
  for (std::size_t i = 0; i < _templatePanels.size(); ++i) {
    const std::optional<std::int32_t> templateId = TemplateId(i);
    // When several templates carry the same id, the first in the list wins.
    if (!templateId || *templateId != id) continue;
    SceneObject* copy = _templatePanels[i]->Instantiate(&CanvasObject());
    if (copy == nullptr) return std::nullopt;  // Instantiate has logged why
    IPanel* panel = copy->GetComponent<IPanel>();
    if (panel == nullptr) {
      LogError("the copy of the panel template {} has no panel on its root", _templatePanels[i]->AssetPath());
      // The copy already hangs under the canvas and would stay there with nothing referring to it.
      SceneObject::Destroy(copy);
      return std::nullopt;
    }
    return PanelRef(panel);
  }
  return std::nullopt;
}

void UI::SetPanelActive(const PanelRef& panel) {
  SceneObject* object = panel.Object();
  if (object != nullptr && !object->ActiveSelf()) object->SetActive(true);
}

// Takes the reference by value: the coroutine outlives the call that starts it, and the caller's
// reference may be to a stack entry that is popped meanwhile.
Routine UI::HidePanel(PanelRef panel) {
  const Handle<SceneObject> object(panel.Object());
  if (!IsAlive(object) || !object->ActiveSelf()) co_return;
  const Handle<IDestroyable> destroyable(panel.Get()->GetComponent<IDestroyable>());
  if (destroyable.IsSet()) {
    const auto it = std::find(_panels.begin(), _panels.end(), panel);
    // Removed before the wait, so that the _panels lookup in OpenPanel does not pick a panel about
    // to be destroyed.
    if (it != _panels.end()) _panels.erase(it);
  }
  const RoutineHandle hide = StartRoutine(panel.Get()->Hide());
  co_await hide;
  if (!destroyable.IsSet()) co_return;
  // Checked again after the wait, and once more after Destroy, because either may have ended the
  // object's life.
  if (IsAlive(destroyable)) destroyable->Destroy();
  if (IsAlive(object)) SceneObject::Destroy(object.Get());
}

// -----------------------------------------------------------------------------------------
// Helpers.

void UI::HideTop(std::int32_t id) {
  if (_stack.empty()) return;
  const PanelRef& top = _stack.back();
  if (top.Id() != id && top.IsAlive()) StartHide(top);
}

void UI::StartShow(const PanelRef& panel) {
  // Both tests count: a navigator that is already active starts the routine at once, even if
  // OnActivate has not run yet.
  if (!_hasBeenActive && !IsActive()) {
    _pending.push_back({PendingRoutine::Kind::Show, panel});
    return;
  }
  if (IPanel* target = panel.Get()) StartRoutine(target->Show());
}

void UI::StartHide(const PanelRef& panel) {
  if (!_hasBeenActive && !IsActive()) {
    _pending.push_back({PendingRoutine::Kind::Hide, panel});
    return;
  }
  StartRoutine(HidePanel(panel));
}

std::optional<std::int32_t> UI::TemplateId(std::size_t index) {
  // Keeps one probe per template at the same index; existing results survive the growth.
  if (_templateProbes.size() < _templatePanels.size()) _templateProbes.resize(_templatePanels.size());
  TemplateProbe& probe = _templateProbes[index];
  if (probe.probed) return probe.id;
  // Set before anything can fail, so a broken template is built and logged once and later calls
  // return the empty id.
  probe.probed = true;
  const std::shared_ptr<Prefab>& prefab = _templatePanels[index];
  if (!prefab) {
    LogWarning("panel navigator \"{}\": _templatePanels/{} is empty; skipped", GetSceneObject().Name(), index);
    return std::nullopt;
  }
  // A detached build gets no lifecycle calls: it only tells what the root's panel reads as.
  Result<std::unique_ptr<SceneObject>> built = SceneBuilder::BuildObject(prefab->Definition(), GetSceneObject().GetScene());
  if (!built) {
    LogError("the panel template {} cannot be built: {}", prefab->AssetPath(), built.GetError().ToString());
    return std::nullopt;
  }
  if (const IPanel* panel = built.Value()->GetComponent<IPanel>()) {
    // Only the id is kept; the trial object is destroyed with `built` on return.
    probe.id = panel->Id();
  } else {
    LogWarning("the panel template {} has no panel on its root; skipped", prefab->AssetPath());
  }
  return probe.id;
}

SceneObject& UI::CanvasObject() const {
  // Read through the handle on each call, so copies fall back to the navigator's own object if the
  // canvas is gone.
  if (const salto::ui::Canvas* canvas = _canvas.Get()) return canvas->GetSceneObject();
  return GetSceneObject();
}

}  // namespace salto::modules::ui
