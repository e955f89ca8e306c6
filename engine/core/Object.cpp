/*
 * Gives each object a slot in a process-wide table, reusing the most recently freed slot before
 * growing.
 */
#include "engine/core/Object.h"

#include <vector>

namespace salto {
namespace {

using Slot = detail::ObjectSlot;

struct ObjectTable {
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::size_t live = 0;

  // Past the table's end (at exit) a lookup finds nothing rather than freed slots.
  ~ObjectTable() {
    detail::objectSlots = nullptr;
    detail::objectSlotCount = 0;
  }
};

ObjectTable& Table() {
  static ObjectTable table;
  return table;
}

}  // namespace

Object::Object() {
  ObjectTable& table = Table();
  std::uint32_t index;
  if (!table.freeSlots.empty()) {
    index = table.freeSlots.back();
    table.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(table.slots.size());
    table.slots.push_back({});
    // Growing may move the slots, so the pointer and count that Object::Find reads are refreshed
    // here; reusing a slot changes neither.
    detail::objectSlots = table.slots.data();
    detail::objectSlotCount = table.slots.size();
  }
  Slot& slot = table.slots[index];
  slot.object = this;
  // A slot freed at generation 1 returns as generation 2, so ids from its former occupant stop
  // matching.
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;  // 0 marks the null id
  _id = {index, slot.generation};
  ++table.live;
}

Object::~Object() {
  ObjectTable& table = Table();
  Slot& slot = table.slots[_id.index];
  // The generation stays as it is; until reuse, the old id still matches but yields this null.
  slot.object = nullptr;
  table.freeSlots.push_back(_id.index);
  --table.live;
}

std::size_t Object::LiveCount() { return Table().live; }

}  // namespace salto
