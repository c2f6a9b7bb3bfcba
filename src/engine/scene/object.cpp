/*
 * Hands out ids as pairs of slot and generation, and empties them when an object is retired or
 * destructed. Retiring releases the id and drops the subscriptions at once, then queues the
 * memory, which FreeRetired frees unless a pin holds it.
 */
#include "engine/scene/object.h"

#include <vector>

#include "engine/async/disposable.h"

namespace kest {
namespace {

std::vector<detail::ObjectSlot>& slots = detail::objectSlots;
[[clang::no_destroy]] std::vector<std::uint32_t> freeSlots;
[[clang::no_destroy]] std::vector<std::unique_ptr<Object>> retired;
int liveCount = 0;

void Release(ObjectId id) {
  // A retired object comes here again from its destructor, and by then its id finds nothing.
  if (!id.Find()) return;
  // The generation moves on, so ids of the old object stay empty when the slot is used again.
  slots[id.slot] = {nullptr, id.generation + 1};
  freeSlots.push_back(id.slot);
}

}  // namespace

Object::Object() {
  if (freeSlots.empty()) {
    freeSlots.push_back(slots.size());
    slots.emplace_back();
  }
  id_ = {freeSlots.back(), slots[freeSlots.back()].generation};
  freeSlots.pop_back();
  slots[id_.slot].object = this;
  ++liveCount;
}

Object::~Object() {
  Release(id_);
  --liveCount;
}

CompositeDisposable& Object::UntilDestroyed() {
  if (!untilDestroyed_) untilDestroyed_ = std::make_unique<CompositeDisposable>();
  return *untilDestroyed_;
}

int Object::LiveCount() { return liveCount; }

void Object::Retire(std::unique_ptr<Object> object) {
  Release(object->id_);
  object->untilDestroyed_.reset();
  retired.push_back(std::move(object));
}

void Object::FreeRetired() {
  // A destructor may retire more objects, so the list is taken first.
  for (std::unique_ptr<Object>& object : std::exchange(retired, {})) {
    if (object->pins_ > 0) retired.push_back(std::move(object));
  }
}

}  // namespace kest
