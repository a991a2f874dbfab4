/*
 * Hands out generational handles from one shared slot table. The constructor claims a slot and
 * bumps its generation, the destructor empties and recycles the slot, and Resolve returns an
 * object only while index and generation both match.
 */
#include "platform/object/object.h"

#include <vector>

namespace platform {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 0;
};

// Objects of every world share one table; all of it is touched from the main thread only.
struct HandleTable {
  // The placeholder at index 0 makes the first object take index 1.
  std::vector<Slot> slots{Slot{}};
  std::vector<std::uint32_t> freeSlots;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

Object::Object() {
  HandleTable& t = Table();
  std::uint32_t index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back({});
  }
  Slot& slot = t.slots[index];
  // Bumping on reuse outdates old handles: {5, 1} fails once slot 5 reaches generation 2.
  ++slot.generation;
  slot.object = this;
  handle_ = {index, slot.generation};
}

Object::~Object() {
  HandleTable& t = Table();
  t.slots[handle_.index].object = nullptr;
  t.freeSlots.push_back(handle_.index);
}

Object* Object::Resolve(Handle handle) {
  const HandleTable& t = Table();
  if (handle.index == 0 || handle.index >= t.slots.size()) return nullptr;
  const Slot& slot = t.slots[handle.index];
  return slot.generation == handle.generation ? slot.object : nullptr;
}

}  // namespace platform
