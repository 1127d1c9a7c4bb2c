// Slot registry behind generational handles.
#include "engine/Object.h"

namespace {
struct Slot {
    Object* ptr = nullptr;
    uint32_t gen = 0;
};
// A function-local static is built on first use, so an Object constructed during static
// initialisation still finds the registry.
std::vector<Slot>& Slots() {
    static std::vector<Slot> slots(1);  // slot 0 is never used
    return slots;
}
std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
size_t g_live = 0;
}  // namespace

Object::Object() {
    auto& slots = Slots();
    auto& free = FreeSlots();
    if (!free.empty()) {
        slot_ = free.back();
        free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(slots.size());
        slots.push_back({});
    }
    Slot& s = slots[slot_];
    // Each reuse gets a new generation: a fresh slot starts at 1, its release makes it 2, and the
    // next owner gets 3.
    s.gen += 1;
    if (s.gen == 0) s.gen = 1;  // 0 marks an empty handle
    s.ptr = this;
    gen_ = s.gen;
    ++g_live;
}

Object::~Object() {
    auto& slots = Slots();
    slots[slot_].ptr = nullptr;
    slots[slot_].gen += 1;
    if (slots[slot_].gen == 0) slots[slot_].gen = 1;
    FreeSlots().push_back(slot_);
    --g_live;
}

Object* Object::Resolve(uint32_t slot, uint32_t gen) {
    auto& slots = Slots();
    if (slot >= slots.size()) return nullptr;
    const Slot& s = slots[slot];
    // An object marked for destruction stops resolving at once, even while it still exists and
    // holds its slot.
    if (s.gen != gen || !s.ptr || s.ptr->destroyRequested_) return nullptr;
    return s.ptr;
}

size_t Object::LiveCount() {
    return g_live;
}
