#pragma once
// Small objects (value objects, record nodes) are made and deleted by the hundred thousand when a
// scene is read or dropped. They come from slabs kept per thread rather than one heap allocation
// each: a new one is cut from the slab in order, a deleted one goes on the free list of its size
// and is handed out again for that size. Making or deleting one costs
// a few instructions, and objects read one after another lie side by side. The slabs stay with
// the process for reuse; bigger objects go to the heap as usual. Under address or memory
// sanitizers every object goes to the heap, so their checks see each one.
#include <cstddef>
#include <new>

// Defined when the address or memory sanitizer watches the build: pools and spare lists then
// hand every object to the heap, so that a use after delete is reported.
#if defined(__SANITIZE_ADDRESS__)
#define KAT_POOLS_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define KAT_POOLS_OFF 1
#endif
#endif

void *katPoolAllocate(std::size_t size);
void katPoolFree(void *p, std::size_t size) noexcept;

// In a class: its objects (and those of classes derived from it) come from the pool.
#define KAT_POOLED_ALLOCATION                                                                        \
    static void *operator new(std::size_t size) { return katPoolAllocate(size); }                    \
    static void *operator new(std::size_t size, std::nothrow_t const &) noexcept                     \
    {                                                                                                \
        try {                                                                                        \
            return katPoolAllocate(size);                                                            \
        } catch (...) {                                                                              \
            return nullptr;                                                                          \
        }                                                                                            \
    }                                                                                                \
    static void *operator new(std::size_t, void *place) noexcept { return place; }                   \
    static void operator delete(void *p, std::size_t size) noexcept { katPoolFree(p, size); }        \
    static void operator delete(void *p, std::size_t size, std::nothrow_t const &) noexcept          \
    {                                                                                                \
        katPoolFree(p, size);                                                                        \
    }                                                                                                \
    static void operator delete(void *, void *) noexcept {}
