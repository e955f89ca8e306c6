#pragma once
// A component that writes down every contact it hears, for tests of contact delivery.
// Scene files name it "ContactRecorder" with a field "label". Hooks run after an entry is
// written, so a test can act from inside a delivery.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/ContactHandler.h"
#include "engine/scene/Component.h"

namespace salto::test {

class ContactRecorder final : public Component, public ContactHandler {
  SALTO_COMPONENT(ContactRecorder)

 public:
  enum class Kind : std::uint8_t { Enter, Stay, Exit, Begin };

  struct Entry {
    std::string label;  ///< the recorder's label
    Kind kind = Kind::Enter;
    std::string other;       ///< name of the other collider's object
    std::uint64_t step = 0;  ///< the world's step count at delivery
    Collision collision;     ///< begins only; the pointers are not valid afterwards
  };

  /// Registers the type with the scene files (idempotent).
  static void Register();
  static void Reflect(FieldBuilder<Component>& f);
  /// Every entry of every recorder, in delivery order.
  static std::vector<Entry>& Journal();
  /// The journal as "label enter Other" lines (kinds: enter, stay, exit, begin).
  static std::vector<std::string> Lines();

  /// This recorder's entries.
  const std::vector<Entry>& Entries() const { return _entries; }
  int Count(Kind kind) const;
  int Count(Kind kind, const std::string& other) const;
  void Clear() { _entries.clear(); }

  std::function<void(ContactRecorder&, Collider&)> onEnter, onStay, onExit;
  std::function<void(ContactRecorder&, const Collision&)> onBegin;

  std::string label = "C";

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnCollisionBegin(const Collision& collision) override;

 private:
  void Note(Kind kind, Collider& other, const Collision* collision);

  std::vector<Entry> _entries;
};

}  // namespace salto::test
