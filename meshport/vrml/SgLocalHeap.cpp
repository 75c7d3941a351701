/*
 * Hands out memory by moving a fill mark through the newest block and starts another block when
 * the rest is too small. Single allocations are not freed; the destructor frees the blocks
 * together, so no pointer from Allocate or Duplicate may outlive the heap.
 */
#include "SgLocalHeap.h"
#include "SgObject.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_heapInfo = nullptr;
SgClassInfo* g_lstInfo = nullptr;
}

SgLocalHeapLst::SgLocalHeapLst()
{
    if (!g_lstInfo)
        SgClassInfo::Register(&g_lstInfo, "SgLocalHeapLst", nullptr, true);
}

SgClassInfo* SgLocalHeapLst::ClassInfo() const
{
    return g_lstInfo;
}

SgLocalHeap::SgLocalHeap()
{
    if (!g_heapInfo)
        SgClassInfo::Register(&g_heapInfo, "SgLocalHeap", nullptr, true);
}

SgLocalHeap::~SgLocalHeap()
{
    while (blocks_) {
        SgLocalHeapLst* next = blocks_->next;
        // free takes memory from malloc and posix_memalign alike, so the block need not record its
        // origin.
        std::free(blocks_->memory);
        delete blocks_;
        blocks_ = next;
    }
}

namespace {
constexpr std::size_t kHugePage = 2u * 1024u * 1024u;

// Large blocks are aligned to and advised as huge pages: first touch of a big token tree then costs
// one page fault per 2 MiB instead of one per 4 KiB.
unsigned char* AllocateBlock(std::size_t size)
{
    void* p = nullptr;
    if (size >= kHugePage) {
        // Rounds up to whole huge pages: 3 MiB becomes 4 MiB.
        std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
        if (posix_memalign(&p, kHugePage, rounded) != 0)
            return nullptr;
#ifdef MADV_HUGEPAGE
        // Only advice: the result is ignored because the block works with ordinary pages too.
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
        return static_cast<unsigned char*>(p);
    }
    return static_cast<unsigned char*>(std::malloc(size));
}
}

SgClassInfo* SgLocalHeap::ClassInfo() const
{
    return g_heapInfo;
}

void* SgLocalHeap::Allocate(std::size_t size)
{
    // Keeps the rounding below from wrapping around to a small size.
    if (size > (static_cast<std::size_t>(-1) >> 1))
        return nullptr;
    // 1 becomes 16 and 17 becomes 32. A size of 0 still takes 16, so each successful call gets its
    // own address.
    std::size_t rounded = (size + 15u) & ~static_cast<std::size_t>(15u);
    if (rounded == 0)
        rounded = 16;
    if (!blocks_ || blocks_->size - blocks_->used < rounded) {
        // A request above the next block size gets a block of just its own size. The next size
        // doubles even then.
        std::size_t blockSize = rounded > nextBlock_ ? rounded : nextBlock_;
        if (nextBlock_ < kMaxBlockSize)
            nextBlock_ *= 2;
        SgLocalHeapLst* block = new (SgNoThrow) SgLocalHeapLst();
        if (!block)
            return nullptr;
        // malloc aligns for any fundamental type; 16-byte steps keep that alignment.
        block->memory = AllocateBlock(blockSize);
        if (!block->memory) {
            delete block;
            return nullptr;
        }
        // Linked only once it has memory, so a failure leaves the list as it was.
        block->size = blockSize;
        block->next = blocks_;
        blocks_ = block;
    }
    void* p = blocks_->memory + blocks_->used;
    blocks_->used += rounded;
    return p;
}

char* SgLocalHeap::Duplicate(const char* text)
{
    if (!text)
        return nullptr;
    std::size_t n = std::strlen(text) + 1;
    char* p = static_cast<char*>(Allocate(n));
    if (p)
        std::memcpy(p, text, n);
    return p;
}
