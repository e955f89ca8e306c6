#pragma once
// The UI's part of the frame: the canvases of the running engine, the pointer events
// they receive and the overlay drawer that draws them.
//
// Where in the frame: pointer events are handed out in step 1, in this subsystem's
// OnFrameBegin, right after the engine's Input sampled the pointer (the UI system is
// added after Input, so its turn comes later in the same step). Handlers therefore run
// before any OnStart or OnUpdate of that frame, in the fixed order of PointerEvents.h.
// Drawing happens in step 9 through the overlay drawer "ui", which the render system
// calls after the 3D scene and before the console's.
//
// The first canvas brings the system into the engine: at once when it is created
// between frames (scene loads from tools and tests), else at its OnStart in step 2,
// which then hands out the pointer events of that frame (their step 1 has passed).

#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Subsystem.h"
#include "engine/ui/PointerEvents.h"

namespace salto {
class Engine;
}  // namespace salto

namespace salto::ui {

class Canvas;

class UiSystem final : public Subsystem {
 public:
  UiSystem() = default;
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  /// The UI system of the current engine, or nullptr.
  static UiSystem* Current();
  /// The engine's UI system, added when missing (`created` tells which). Call it only
  /// where the engine is not walking its subsystems: between frames or in step 2.
  static UiSystem& Ensure(Engine& engine, bool* created = nullptr);
  /// Adds a function run for every UI system as it is added to an engine (the console
  /// joins the engine this way). Process-wide; the same callable is not added twice
  /// when it has the same `key`.
  static void AddCreationHook(const void* key, std::function<void(Engine&)> hook);

  void OnFrameBegin() override;
  void OnDraw() override;

  /// Registers the drawer "ui" with the engine's render system once there is one; the
  /// console calls it before adding its own drawer, so the UI is drawn beneath it.
  void EnsureOverlay();
  /// True once the drawer is registered.
  bool HasOverlay() const { return _overlayId != 0; }

  void AddCanvas(Canvas& canvas);
  void RemoveCanvas(Canvas& canvas);
  /// Active root canvases in draw order (sorting order, then activation order).
  std::vector<Canvas*> Canvases() const;

  /// The topmost object whose graphic catches the pointer at `screen` (window pixels),
  /// or nullptr.
  SceneObject* Raycast(const Vec2& screen) const;
  /// Hands out this frame's pointer events (once per frame; later calls do nothing).
  void DispatchPointer();

  /// The object the pointer was over at the last dispatch while held (or at a tap).
  /// While the gesture has an object that listens (one pressed, to click or to drag:
  /// a pressed control asks whether it is still under the pointer) the dispatch looks
  /// it up; otherwise it is looked up at the dispatch's position when first asked, so
  /// a held pointer that nothing listens to costs no search of the canvases.
  SceneObject* HoveredObject() const;
  /// True when the topmost hit at the pointer leads to a handler that would react.
  bool PointerOverInteractable() const;

  float DragThreshold() const { return _dragThreshold; }
  void SetDragThreshold(float pixels) { _dragThreshold = pixels; }
  /// While blocked no new gesture starts (the console has the pointer); one in
  /// progress runs to its end.
  void SetBlocked(bool blocked) { _blocked = blocked; }
  bool IsBlocked() const { return _blocked; }

 private:
  struct Gesture {
    bool active = false;
    Vec2 pressPosition{0.0f};
    Vec2 lastPosition{0.0f};
    Handle<SceneObject> press;  ///< receives up (and down)
    Handle<SceneObject> click;  ///< clicks when the pointer goes up over it again
    Handle<SceneObject> drag;   ///< receives the drag events
    bool dragging = false;
    bool eligibleForClick = true;
  };

  void Begin(const Vec2& position);
  void Move(const Vec2& position);
  void Finish(const Vec2& position);
  PointerEventData Data(const Vec2& position, const Vec2& delta) const;

  /// True while the running gesture has a live object that receives its events.
  bool GestureListens() const;

  std::vector<Handle<Canvas>> _canvases;
  Gesture _gesture;
  mutable Handle<SceneObject> _hovered;
  mutable bool _hoverPending = false;  ///< _hovered is still to be looked up at _hoverPosition
  Vec2 _hoverPosition{0.0f};
  std::int64_t _dispatchedFrame = -1;
  float _dragThreshold = 10.0f;
  bool _blocked = false;
  int _overlayId = 0;
};

}  // namespace salto::ui
