#pragma once
// The pointer events of the UI and the interfaces that components implement to receive
// them. For one gesture of the primary pointer the order is fixed:
//
//   pointer down → begin drag → drag (each frame the pointer moved) → pointer up →
//   click → end drag
//
// Begin drag, drag and end drag happen only once the pointer has moved at least
// UiInput::DragThreshold() window pixels from where it went down, and only for an
// object that handles drags; click only when no drag began and the pointer goes up over
// the same click handler it went down on: a press and release without a drag is a tap.
//
// Which object receives an event: the topmost graphic under the pointer that catches
// it (see Graphic::RaycastTarget) is hit; the event goes to the nearest object on the
// way from the hit object up to its canvas that has an active component implementing
// the event's interface, and there to every such component, in component order.
// Drag targets and the press target are chosen when the pointer goes down.

#include "engine/math/Math.h"

namespace salto::ui {

/// What every pointer event carries.
struct PointerEventData {
  Vec2 position{0.0f};       ///< the pointer now, window pixels (origin bottom-left, y up)
  Vec2 delta{0.0f};          ///< movement since the previous event of this gesture
  Vec2 pressPosition{0.0f};  ///< where the pointer went down
  bool dragging = false;     ///< true once the drag threshold has been passed
};

/// The pointer went down on this object (or a child that does not handle it).
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& data) = 0;
};

/// The pointer went up after going down on this object (wherever it is now).
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& data) = 0;
};

/// The pointer went down and up over this object (a tap, or a press that moved and
/// came back without a drag taking it away).
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& data) = 0;
};

/// A drag that began on this object passed the threshold (once per gesture).
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& data) = 0;
};

/// The pointer moved while dragging this object (once per frame with movement).
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& data) = 0;
};

/// The drag of this object ended: the pointer went up (after the up and click events).
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& data) = 0;
};

}  // namespace salto::ui
