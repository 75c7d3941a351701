// Handle tables of the windowed platform parts (windows, menus, hooks, cursors, device and
// rendering contexts).
#ifndef KAX_PLATFORM_KAXHANDLETABLE_H
#define KAX_PLATFORM_KAXHANDLETABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kaxui {

// Handles are slot numbers with a generation and a type tag, so a stale handle (or one of
// another kind) is recognised and never reaches a freed object.
template <class T, unsigned Tag>
class HandleTable {
public:
    void* add(std::unique_ptr<T> object)
    {
        size_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = slots_.size();
            slots_.push_back({});
        }
        Slot& s = slots_[slot];
        ++s.generation;
        s.object = std::move(object);
        return reinterpret_cast<void*>(encode(slot, s.generation));
    }
    T* find(const void* handle) const
    {
        size_t slot;
        uint32_t generation;
        if (!decode(handle, slot, generation))
            return nullptr;
        const Slot& s = slots_[slot];
        return s.generation == generation ? s.object.get() : nullptr;
    }
    std::unique_ptr<T> remove(const void* handle)
    {
        size_t slot;
        uint32_t generation;
        if (!decode(handle, slot, generation) || slots_[slot].generation != generation || !slots_[slot].object)
            return nullptr;
        free_.push_back(slot);
        // The generation moves on at once: the old handle is dead even before the slot is reused.
        ++slots_[slot].generation;
        return std::move(slots_[slot].object);
    }
    template <class F>
    void forEach(F f) const
    {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].object)
                f(reinterpret_cast<void*>(encode(i, slots_[i].generation)), slots_[i].object.get());
    }

private:
    struct Slot {
        uint32_t generation = 0;
        std::unique_ptr<T> object;
    };
    static uintptr_t encode(size_t slot, uint32_t generation)
    {
        return (uintptr_t(generation) << 32) | (uintptr_t(slot + 1) << 8) | Tag;
    }
    bool decode(const void* handle, size_t& slot, uint32_t& generation) const
    {
        uintptr_t v = reinterpret_cast<uintptr_t>(handle);
        if ((v & 0xFF) != Tag || ((v >> 8) & 0xFFFFFF) == 0)
            return false;
        slot = ((v >> 8) & 0xFFFFFF) - 1;
        generation = uint32_t(v >> 32);
        return slot < slots_.size();
    }
    std::vector<Slot> slots_;
    std::vector<size_t> free_;
};

} // namespace kaxui

#endif
