// What the address sanitizer is told about storage a pool or free list keeps: a block held free
// is poisoned, so a read through a stale pointer is reported as a use after free; handed out
// again, it is unpoisoned. Without the sanitizer both are empty.
#ifndef BR_POISON_H
#define BR_POISON_H

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define BR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BR_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef BR_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
inline void brPoison(void const volatile *p, std::size_t n) { __asan_poison_memory_region(p, n); }
inline void brUnpoison(void const volatile *p, std::size_t n) { __asan_unpoison_memory_region(p, n); }
#else
inline void brPoison(void const volatile *, std::size_t) {}
inline void brUnpoison(void const volatile *, std::size_t) {}
#endif

#endif
