#pragma once
// A test component that implements every pointer handler interface and writes what it
// receives into a journal shared by all journals of a test ("Panel:down", ...).
// Registered as "PointerJournal"; its field `_handles` lists the events it accepts
// ("down", "up", "click", "begin", "drag", "end"; empty: all).

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"

namespace salto::test {

class PointerJournal final : public Component,
                             public ui::IPointerDownHandler,
                             public ui::IPointerUpHandler,
                             public ui::IPointerClickHandler,
                             public ui::IBeginDragHandler,
                             public ui::IDragHandler,
                             public ui::IEndDragHandler {
  SALTO_COMPONENT(PointerJournal)

 public:
  static void Reflect(FieldBuilder<Component>& f);

  /// One received event.
  struct Entry {
    std::string text;  ///< "<object name>:<event>"
    ui::PointerEventData data;
  };
  /// Every event of every journal since the last Clear, in order.
  static std::vector<Entry>& Entries();
  /// The texts of Entries().
  static std::vector<std::string> Texts();
  static void Clear() { Entries().clear(); }

  void OnPointerDown(const ui::PointerEventData& data) override { Note("down", data); }
  void OnPointerUp(const ui::PointerEventData& data) override { Note("up", data); }
  void OnPointerClick(const ui::PointerEventData& data) override { Note("click", data); }
  void OnBeginDrag(const ui::PointerEventData& data) override { Note("begin", data); }
  void OnDrag(const ui::PointerEventData& data) override { Note("drag", data); }
  void OnEndDrag(const ui::PointerEventData& data) override { Note("end", data); }

 private:
  void Note(const std::string& event, const ui::PointerEventData& data);
  std::vector<std::string> _handles;
};

}  // namespace salto::test
