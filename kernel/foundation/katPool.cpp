#include "katPool.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 256;
constexpr std::size_t kClasses = kLargest / kGrain + 1;
constexpr std::size_t kSlabBytes = 64 * 1024;

// Every slab ever made, so that blocks on the free lists of threads that have ended stay
// reachable (and are not taken for leaks); slabs are never given back.
struct SlabRegistry {
    std::mutex lock;
    std::vector<void *> slabs;
};

SlabRegistry &Registry()
{
    static SlabRegistry *const registry = new SlabRegistry();
    return *registry;
}

struct FreeBlock {
    FreeBlock *next;
};

struct ThreadPool {
    FreeBlock *free[kClasses] = {};
    char *next = nullptr;
    char *end = nullptr;

    void *Carve(std::size_t bytes)
    {
        if (static_cast<std::size_t>(end - next) < bytes) {
            // The rest of the old slab is left as it is: at most one block's worth.
            char *slab = static_cast<char *>(::operator new(kSlabBytes));
            {
                SlabRegistry &r = Registry();
                std::lock_guard<std::mutex> hold(r.lock);
                try {
                    r.slabs.push_back(slab);
                } catch (...) {
                    ::operator delete(slab);
                    throw;
                }
            }
            next = slab;
            end = slab + kSlabBytes;
        }
        void *p = next;
        next += bytes;
        return p;
    }
};

thread_local ThreadPool t_pool;

} // namespace

void *katPoolAllocate(std::size_t size)
{
#ifdef KAT_POOLS_OFF
    return ::operator new(size);
#else
    if (size == 0 || size > kLargest)
        return ::operator new(size);
    std::size_t const cls = (size + kGrain - 1) / kGrain;
    ThreadPool &pool = t_pool;
    if (FreeBlock *b = pool.free[cls]) {
        pool.free[cls] = b->next;
        return b;
    }
    return pool.Carve(cls * kGrain);
#endif
}

void katPoolFree(void *p, std::size_t size) noexcept
{
    if (!p)
        return;
#ifdef KAT_POOLS_OFF
    (void)size;
    ::operator delete(p);
#else
    if (size == 0 || size > kLargest) {
        ::operator delete(p);
        return;
    }
    std::size_t const cls = (size + kGrain - 1) / kGrain;
    ThreadPool &pool = t_pool;
    auto *b = static_cast<FreeBlock *>(p);
    b->next = pool.free[cls];
    pool.free[cls] = b;
#endif
}
