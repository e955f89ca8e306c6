/*
 * Turns the sampled pointer state into press, drag, release and click calls on scene objects, and
 * feeds the quads of the active root canvases to the renderer. DispatchPointer drives one Gesture
 * through Begin, Move and Finish; Begin picks the receiving objects by a raycast and a walk up the
 * parents, and the later steps deliver to those stored handles. Canvases serves both sides:
 * drawing takes its order forwards and Raycast backwards, so what is drawn last is hit first.
 * Objects and canvases are held by Handle because a handler may destroy them between steps.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <utility>

#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace salto::ui {
namespace {

// A function-local static is built on first use, so hooks can be added even while other files'
// statics are still being initialised.
std::vector<std::pair<const void*, std::function<void(Engine&)>>>& Hooks() {
  static std::vector<std::pair<const void*, std::function<void(Engine&)>>> hooks;
  return hooks;
}

bool IsCanvasRoot(const SceneObject& object) {
  const Canvas* canvas = object.GetComponent<Canvas>();
  return canvas != nullptr && canvas->IsRootCanvas();
}

/// The nearest object from `hit` up to its canvas with an active component of kind I.
template <typename I>
SceneObject* FindHandler(SceneObject* hit) {
  for (SceneObject* o = hit; o != nullptr; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (c->IsActive() && dynamic_cast<I*>(c.get()) != nullptr) return o;
    }
    // The break comes after the component loop, so the canvas root itself can still be the
    // handler, but nothing above it can.
    if (IsCanvasRoot(*o)) break;
  }
  return nullptr;
}

/// Calls `call` on every active component of kind I on `object`, in component order.
template <typename I, typename Call>
void Execute(SceneObject* object, Call call) {
  if (object == nullptr || !object->ActiveInHierarchy()) return;
  // The targets are gathered before the first call, so a handler that adds or removes components
  // cannot upset a running loop over Components().
  std::vector<Handle<Component>> targets;
  for (const auto& c : object->Components()) {
    if (c->IsActive() && dynamic_cast<I*>(c.get()) != nullptr) targets.emplace_back(c.get());
  }
  // A handler may deactivate or destroy the others: each is checked before its call.
  for (const Handle<Component>& h : targets) {
    Component* c = h.Get();
    if (c != nullptr && c->IsActive()) call(*dynamic_cast<I*>(c));
  }
}

}  // namespace

UiSystem::~UiSystem() {
  // The drawer's lambda holds `this`, so it has to leave the renderer before this object is gone.
  if (_overlayId != 0) {
    if (RenderSystem* renderer = RenderSystem::Current()) renderer->RemoveOverlay(_overlayId);
  }
}

UiSystem* UiSystem::Current() {
  Engine* engine = Engine::Current();
  return engine != nullptr ? engine->GetSubsystem<UiSystem>() : nullptr;
}

UiSystem& UiSystem::Ensure(Engine& engine, bool* created) {
  if (UiSystem* existing = engine.GetSubsystem<UiSystem>()) {
    if (created != nullptr) *created = false;
    return *existing;
  }
  // The system joins the engine before the hooks run, so a hook that calls Ensure gets this one
  // back instead of adding a second.
  UiSystem& ui = engine.AddSubsystem<UiSystem>();
  if (created != nullptr) *created = true;
  ui.EnsureOverlay();
  // Copied: a hook may add hooks.
  const auto hooks = Hooks();
  for (const auto& [key, hook] : hooks) hook(engine);
  return ui;
}

void UiSystem::AddCreationHook(const void* key, std::function<void(Engine&)> hook) {
  for (const auto& entry : Hooks()) {
    // A null key never matches, so hooks added with one pile up, duplicates included.
    if (key != nullptr && entry.first == key) return;
  }
  Hooks().emplace_back(key, std::move(hook));
}

void UiSystem::EnsureOverlay() {
  if (_overlayId != 0) return;
  RenderSystem* renderer = RenderSystem::Current();
  if (renderer == nullptr) return;
  _overlayId = renderer->AddOverlay("ui", [this](OverlayContext& context) {
    // Headless nothing is shown, so nothing is built (tests call Canvas::BuildQuads).
    if (!context.hasGpu || context.quads == nullptr) return;
    std::vector<ScreenQuad> quads;
    for (Canvas* canvas : Canvases()) canvas->BuildQuads(quads);
    for (const ScreenQuad& q : quads) context.quads->Add(q);
  });
}

void UiSystem::OnFrameBegin() { DispatchPointer(); }

// Tries again each frame until a render system exists; once `_overlayId` is set the call returns
// at once.
void UiSystem::OnDraw() { EnsureOverlay(); }

void UiSystem::AddCanvas(Canvas& canvas) {
  const Handle<Canvas> handle(&canvas);
  // Handles of destroyed canvases are swept out here and in RemoveCanvas; Canvases() is const and
  // just skips them. A canvas already listed keeps its place, which decides between equal sorting
  // orders.
  std::erase_if(_canvases, [](const Handle<Canvas>& h) { return !IsAlive(h); });
  if (std::find(_canvases.begin(), _canvases.end(), handle) == _canvases.end()) _canvases.push_back(handle);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
  const Handle<Canvas> handle(&canvas);
  std::erase_if(_canvases, [&](const Handle<Canvas>& h) { return h == handle || !IsAlive(h); });
}

std::vector<Canvas*> UiSystem::Canvases() const {
  std::vector<Canvas*> out;
  for (const Handle<Canvas>& h : _canvases) {
    Canvas* c = h.Get();
    if (c != nullptr && c->IsActive() && c->IsRootCanvas()) out.push_back(c);
  }
  // Must be stable: with A (order 1), B (0) and C (1) added in turn the result is B, A, C, so C is
  // drawn over A and Raycast tries C first.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
  return out;
}

SceneObject* UiSystem::Raycast(const Vec2& screen) const {
  const std::vector<Canvas*> canvases = Canvases();
  std::vector<UiElement> elements;
  for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
    elements.clear();
    (*canvas)->CollectElements(elements);
    for (auto e = elements.rbegin(); e != elements.rend(); ++e) {
      // An element that fails one of these tests lets the pointer through to the elements and
      // canvases beneath it.
      if (e->blocksRaycasts && e->graphic->RaycastTarget() && e->graphic->HitTest(screen)) {
        return &e->graphic->GetSceneObject();
      }
    }
  }
  return nullptr;
}

bool UiSystem::PointerOverInteractable() const {
  for (SceneObject* o = Raycast(Input::PointerPosition()); o != nullptr; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (!c->IsActive()) continue;
      // The first active component that qualifies decides, from the hit object upwards. A
      // Selectable that is not interactable therefore answers false even when a parent has a
      // pointer handler.
      if (const auto* selectable = dynamic_cast<const Selectable*>(c.get())) return selectable->IsInteractable();
      if (dynamic_cast<IPointerDownHandler*>(c.get()) || dynamic_cast<IPointerUpHandler*>(c.get()) ||
          dynamic_cast<IPointerClickHandler*>(c.get()) || dynamic_cast<IDragHandler*>(c.get())) {
        return true;
      }
    }
    if (IsCanvasRoot(*o)) break;
  }
  return false;
}

PointerEventData UiSystem::Data(const Vec2& position, const Vec2& delta) const {
  return {position, delta, _gesture.pressPosition, _gesture.dragging};
}

void UiSystem::DispatchPointer() {
  const std::int64_t frame = Time::FrameCount();
  if (frame == _dispatchedFrame) return;
  // Marked before any handler runs, so a handler that calls DispatchPointer again in this frame
  // returns at once.
  _dispatchedFrame = frame;
  const bool down = Input::GetPointerDown();
  const bool up = Input::GetPointerUp();
  const bool held = Input::GetPointer();
  const Vec2 position = Input::PointerPosition();

  // Kept because Finish clears the gesture, while the press test below asks whether one was
  // running when the frame began.
  const bool wasActive = _gesture.active;
  if (wasActive && (up || !held)) {
    // The last stretch counts before the release: with a drag object and the default threshold of
    // 10, a jump of 15 pixels from the press point in the release frame becomes a drag and not a
    // click.
    Move(position);
    Finish(position);
  }
  // A press starts a gesture; with one already running it counts only after that one
  // ended in this frame (lifted and pressed again within one frame).
  if (down && (!wasActive || up)) {
    if (!_blocked) {
      Begin(position);
      if (!held) Finish(position);  // a tap shorter than a frame
    }
  } else if (_gesture.active) {
    Move(position);
  }
  // Done after the events, so the lookup sees the objects as the handlers left them.
  _hovered.Reset();
  _hoverPending = false;
  if (held || down) {
    if (GestureListens()) {
      _hovered = Handle<SceneObject>(Raycast(position));
    } else {
      _hoverPending = true;
      _hoverPosition = position;
    }
  }
}

bool UiSystem::GestureListens() const {
  return _gesture.active && (IsAlive(_gesture.press) || IsAlive(_gesture.click) || IsAlive(_gesture.drag));
}

SceneObject* UiSystem::HoveredObject() const {
  if (_hoverPending) {
    // The result is cached in mutable fields, so asking again before the next dispatch costs no
    // further raycast.
    _hoverPending = false;
    _hovered = Handle<SceneObject>(Raycast(_hoverPosition));
  }
  return _hovered.Get();
}

void UiSystem::Begin(const Vec2& position) {
  SceneObject* hit = Raycast(position);
  _gesture = {};
  _gesture.active = true;
  _gesture.pressPosition = position;
  _gesture.lastPosition = position;
  SceneObject* press = FindHandler<IPointerDownHandler>(hit);
  SceneObject* click = FindHandler<IPointerClickHandler>(hit);
  _gesture.click = click;
  _gesture.drag = FindHandler<IDragHandler>(hit);
  // Without a down handler the click object stands in as the pressed one, so a control that only
  // handles clicks can pass the press == click test in Finish. With a down handler on a child and
  // the click handler on its parent the two differ, and the release gives no click.
  _gesture.press = press != nullptr ? press : click;
  if (press != nullptr) {
    const PointerEventData data = Data(position, Vec2(0.0f));
    Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
  }
}

void UiSystem::Move(const Vec2& position) {
  const Vec2 delta = position - _gesture.lastPosition;
  _gesture.lastPosition = position;
  SceneObject* drag = _gesture.drag.Get();
  if (drag == nullptr) return;
  // Measured from the press point and not from the last position, so slow movement adds up: steps
  // of 4 pixels in one direction start a drag at the third, as 12 >= 10.
  if (!_gesture.dragging && glm::length(position - _gesture.pressPosition) >= _dragThreshold) {
    _gesture.dragging = true;
    _gesture.eligibleForClick = false;  // a drag is not a tap
    const PointerEventData data = Data(position, delta);
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
    // A drag taken by another object than the pressed one ends that press: no click.
    SceneObject* press = _gesture.press.Get();
    if (press != nullptr && press != drag) {
      Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
      // Cleared so that Finish does not send this object a second OnPointerUp.
      _gesture.press.Reset();
      _gesture.eligibleForClick = false;
    }
  }
  // Also reached in the call that began the drag, so OnDrag follows OnBeginDrag at once with the
  // same delta. The handle is read again because OnBeginDrag may have destroyed the object.
  if (_gesture.dragging && delta != Vec2(0.0f)) {
    const PointerEventData data = Data(position, delta);
    Execute<IDragHandler>(_gesture.drag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
  }
}

void UiSystem::Finish(const Vec2& position) {
  const PointerEventData data = Data(position, Vec2(0.0f));
  SceneObject* press = _gesture.press.Get();
  Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
  // A click needs the pointer to come up over the same handler it went down on.
  press = _gesture.press.Get();
  if (_gesture.eligibleForClick && press != nullptr && press == _gesture.click.Get()) {
    // This raycast runs after OnPointerUp, so a handler that hid or moved its object there also
    // gives up the click.
    if (FindHandler<IPointerClickHandler>(Raycast(position)) == press) {
      Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
  }
  if (_gesture.dragging) {
    Execute<IEndDragHandler>(_gesture.drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
  }
  // Cleared last, so the handlers above still see the gesture as running; afterwards `active` is
  // false and a press in the same frame can start a new one.
  _gesture = {};
}

}  // namespace salto::ui
