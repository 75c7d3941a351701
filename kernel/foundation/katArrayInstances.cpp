// The array instances that hosts link against, compiled whole into the kernel library.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#include "StrPtr.h"
#include "katArray.h"
#include "katSmartPointer.h"

namespace {

// Obtains and grows raw buffer memory, and instantiates the array and smart pointer templates for
// three element types. Both allocators draw on the malloc family, so a block from either can go to
// realloc; blocks of 4 MiB and up are also offered for huge pages.
constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kLargeBuffer = std::size_t(4) << 20;

// Only advice: where it is refused nothing changes.
void AdviseLargePages(void *p, std::size_t n)
{
#ifdef MADV_HUGEPAGE
    // Rounds the start up and the end down, so only whole 2 MiB pages inside the buffer are
    // advised: 3 to 9 MiB gives 4 to 8.
    std::uintptr_t lo = (reinterpret_cast<std::uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1);
    std::uintptr_t hi = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(kLargePage - 1);
    if (hi > lo)
        madvise(reinterpret_cast<void *>(lo), hi - lo, MADV_HUGEPAGE);
#else
    (void)p;
    (void)n;
#endif
}

} // namespace

void *katArrayMemory(std::size_t bytes)
{
    if (bytes < kLargeBuffer)
        return std::malloc(bytes ? bytes : 1);
    // The size is rounded to a multiple of the alignment for aligned_alloc: 5 MiB becomes 6.
    std::size_t whole = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void *p = std::aligned_alloc(kLargePage, whole);
    if (p)
        AdviseLargePages(p, whole);
    return p;
}

void *katArrayMemoryGrown(void *p, std::size_t bytes)
{
    // On failure the result is null and p stays valid, still owned by the caller.
    void *grown = std::realloc(p, bytes ? bytes : 1);
    if (grown && bytes >= kLargeBuffer)
        AdviseLargePages(grown, bytes);
    return grown;
}

class kaxSimpleBox;

template class katArray<StrPtr>;
template class katArray<NCRegularStrPtr>;
template class katArray<kaxSimpleBox *>;
template class katSmartPointer<katArray<StrPtr>>;
template class katSmartPointer<katArray<NCRegularStrPtr>>;
template class katSmartPointer<katArray<kaxSimpleBox *>>;
