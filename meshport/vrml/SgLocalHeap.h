// Allocation in 16-byte steps from blocks of at least 64 KiB, all freed at once: the token tree of
// one file costs few system allocations. Each new block is twice the size of the one before, up to
// 4 MiB, so that a large file needs few blocks.
#pragma once

#include <cstddef>

#include "SgObject.h"

class SgLocalHeapLst : public SgObject {
public:
    SgLocalHeapLst();
    const char* ClassName() const override { return "SgLocalHeapLst"; }
    SgClassInfo* ClassInfo() const override;

    SgLocalHeapLst* next = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;
    unsigned char* memory = nullptr;
};

class SgLocalHeap : public SgObject {
public:
    static constexpr std::size_t kBlockSize = 65536;
    static constexpr std::size_t kMaxBlockSize = 4u * 1024u * 1024u;

    SgLocalHeap();
    ~SgLocalHeap() override;
    SgLocalHeap(const SgLocalHeap&) = delete;
    SgLocalHeap& operator=(const SgLocalHeap&) = delete;
    const char* ClassName() const override { return "SgLocalHeap"; }
    SgClassInfo* ClassInfo() const override;

    // Null when a block cannot be allocated. Space left in older blocks is not reused.
    void* Allocate(std::size_t size);
    char* Duplicate(const char* text);

private:
    SgLocalHeapLst* blocks_ = nullptr;   // newest first
    std::size_t nextBlock_ = kBlockSize;
};
