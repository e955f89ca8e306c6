#include "engine/core/Object.h"

#include <vector>

namespace salto {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 0;
};

struct ObjectTable {
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::size_t live = 0;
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
  }
  Slot& slot = table.slots[index];
  slot.object = this;
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;  // 0 marks the null id
  _id = {index, slot.generation};
  ++table.live;
}

Object::~Object() {
  ObjectTable& table = Table();
  Slot& slot = table.slots[_id.index];
  slot.object = nullptr;
  table.freeSlots.push_back(_id.index);
  --table.live;
}

Object* Object::Find(ObjectId id) {
  if (id.generation == 0) return nullptr;
  const ObjectTable& table = Table();
  if (id.index >= table.slots.size()) return nullptr;
  const Slot& slot = table.slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t Object::LiveCount() { return Table().live; }

}  // namespace salto
