// The older growable array: elements live in a table of equal-capacity katFixedArray blocks, so an
// append never moves a stored element. Element i is element i mod C of block i div C; every block
// before the one holding the last element is full, every block after it is empty.
#pragma once

#include "katFixedArray.h"

#include <cstdint>

// Growing replaces only the table of block pointers, so references to elements survive Append and
// Reserve; Insert and RemoveAt shift elements and change what a reference shows.
template <class T>
class OrArray {
public:
    // Two blocks of 256 hold 512 elements before the table has to be replaced.
    OrArray() : m_blocks(new katFixedArray<T> *[2]), m_blockCapacity(256), m_blockCount(2), m_length(0)
    {
        m_blocks[0] = new katFixedArray<T>(m_blockCapacity);
        m_blocks[1] = new katFixedArray<T>(m_blockCapacity);
    }
    // The members start in the empty state because operator= first frees whatever blocks and table
    // it finds.
    OrArray(OrArray const &other) : m_blocks(nullptr), m_blockCapacity(256), m_blockCount(0), m_length(0)
    {
        *this = other;
    }
    virtual ~OrArray()
    {
        FreeBlocks();
        delete[] m_blocks;
    }

    // Makes n the length; the blocks' own lengths follow, so the layout stays readable.
    virtual void Allocate(unsigned n)
    {
        // Reserving first replaces the table at most once. Shrinking goes from the end, so no
        // element has to move between blocks.
        Reserve(n);
        while (m_length < n)
            Append(T());
        while (m_length > n)
            RemoveAt(m_length - 1);
    }

    virtual void Reserve(unsigned n)
    {
        // Rounds up to whole blocks: n = 600 gives 855 / 256 = 3. The sum is taken in 64 bits
        // because n + 255 could wrap in 32.
        uint32_t need = static_cast<uint32_t>((static_cast<uint64_t>(n) + m_blockCapacity - 1) / m_blockCapacity);
        if (m_blockCount >= need)
            return;
        katFixedArray<T> **table = new katFixedArray<T> *[need];
        for (uint32_t k = 0; k < m_blockCount; ++k)
            table[k] = m_blocks[k];
        for (uint32_t k = m_blockCount; k < need; ++k)
            table[k] = new katFixedArray<T>(m_blockCapacity);
        delete[] m_blocks;
        m_blocks = table;
        m_blockCount = need;
    }

    virtual unsigned Append(T const &e)
    {
        // The block follows from the length alone: with two blocks of 256 and 512 elements b is 2,
        // so the table grows to three.
        uint32_t b = m_length / m_blockCapacity;
        if (b >= m_blockCount) {
            T copy(e); // e may live in a block of this array
            katFixedArray<T> **table = new katFixedArray<T> *[b + 1];
            for (uint32_t k = 0; k < m_blockCount; ++k)
                table[k] = m_blocks[k];
            for (uint32_t k = m_blockCount; k <= b; ++k)
                table[k] = new katFixedArray<T>(m_blockCapacity);
            delete[] m_blocks;
            m_blocks = table;
            m_blockCount = b + 1;
            m_blocks[b]->Append(copy);
        } else {
            m_blocks[b]->Append(e);
        }
        return m_length++;
    }

    // Inserts before an existing element; i equal to the length is refused, so adding at the end
    // is Append's job.
    virtual bool Insert(unsigned i, T const &e)
    {
        if (i >= m_length)
            return false;
        // Copied first, since e may refer to an element that the shifting below moves.
        T copy(e);
        uint32_t b = i / m_blockCapacity;
        uint32_t last = m_blockCount - 1;
        katFixedArray<T> *lastBlock = m_blocks[last];
        // With the last block full, its last element is appended to a new block, which also raises
        // m_length; otherwise only the count rises here.
        if (lastBlock->GetLength() >= lastBlock->GetCapacity())
            Append(lastBlock->RefAt(lastBlock->GetLength() - 1));
        else
            ++m_length;
        // Works from the back so that each block's last element is copied on before that block
        // shifts. With 300 elements and i = 10, element 255 goes to the front of block 1, then
        // block 0 takes the new one at 10.
        for (uint32_t k = last; k > b; --k) {
            katFixedArray<T> *prev = m_blocks[k - 1];
            if (prev->GetLength() < prev->GetCapacity())
                continue;
            T carried(prev->RefAt(prev->GetCapacity() - 1));
            if (m_blocks[k]->GetLength() == 0)
                m_blocks[k]->Append(carried);
            else
                m_blocks[k]->Insert(0, carried);
        }
        m_blocks[b]->Insert(i % m_blockCapacity, copy);
        return true;
    }

    virtual bool Set(unsigned i, T const &e)
    {
        if (i >= m_length)
            return false;
        // Walk also turns i into the place within block k, so the array index is gone after this
        // call.
        uint32_t k = Walk(i);
        return m_blocks[k]->Set(i, e);
    }

    virtual bool RemoveAt(unsigned i)
    {
        if (m_blockCount == 0 || i >= m_length)
            return false;
        uint32_t k = Walk(i);
        if (!m_blocks[k]->RemoveAt(i))
            return false;
        // Closes the gap by joining each later block that holds something to the one before it.
        // RefAt finds elements by division alone, so blocks before the last used one have to be
        // full.
        for (uint32_t j = k; j + 1 < m_blockCount; ++j)
            if (m_blocks[j + 1]->GetLength() > 0)
                m_blocks[j]->Joint(*m_blocks[j + 1]);
        --m_length;
        return true;
    }

    virtual void RemoveAll()
    {
        // The blocks go before the count is cleared, because FreeBlocks loops up to it. The old
        // table stays allocated until the next growth, assignment or destruction deletes it.
        FreeBlocks();
        m_blockCount = 0;
        m_length = 0;
    }

    // No range check: i must be below the length.
    virtual T &RefAt(unsigned i) { return m_blocks[i / m_blockCapacity]->RefAt(i % m_blockCapacity); }
    virtual T const &RefAt(unsigned i) const
    {
        return m_blocks[i / m_blockCapacity]->RefAt(i % m_blockCapacity);
    }

    virtual bool Swap(unsigned a, unsigned b)
    {
        T tmp(RefAt(a));
        RefAt(a) = RefAt(b);
        RefAt(b) = tmp;
        return true;
    }

    virtual OrArray &operator=(OrArray const &other)
    {
        // Without this test RemoveAll would empty the source as well.
        if (&other == this)
            return *this;
        RemoveAll();
        m_length = other.m_length;
        // The copy takes over the source's block capacity and its empty spare blocks, not just the
        // elements.
        m_blockCapacity = other.m_blockCapacity;
        m_blockCount = other.m_blockCount;
        delete[] m_blocks;
        m_blocks = m_blockCount ? new katFixedArray<T> *[m_blockCount] : nullptr;
        for (uint32_t k = 0; k < m_blockCount; ++k) {
            katFixedArray<T> const *src = other.m_blocks[k];
            m_blocks[k] = nullptr;
            if (!src)
                continue;
            m_blocks[k] = new katFixedArray<T>(src->GetCapacity());
            for (unsigned j = 0; j < src->GetLength(); ++j)
                if (m_blocks[k]->Append(src->RefAt(j)) < 0)
                    break;
        }
        return *this;
    }

    // The int forms let a literal index such as a[0] match exactly; a negative value would turn
    // into a huge unsigned index.
    virtual T &operator[](int i) { return RefAt(static_cast<unsigned>(i)); }
    virtual T &operator[](unsigned i) { return RefAt(i); }
    virtual T const &operator[](int i) const { return RefAt(static_cast<unsigned>(i)); }
    virtual T const &operator[](unsigned i) const { return RefAt(i); }

    // Read access for the arrays that drain an OrArray block by block.
    unsigned GetLength() const { return m_length; }
    unsigned GetBlockCapacity() const { return m_blockCapacity; }
    unsigned GetBlockCount() const { return m_blockCount; }
    katFixedArray<T> const *RefBlock(unsigned k) const { return m_blocks[k]; }

private:
    // Finds the block of element i by walking the blocks' lengths; i becomes the place in it.
    uint32_t Walk(unsigned &i) const
    {
        // Stops at the last block whatever i is, so callers check the range first. With block
        // lengths 256 and 44, i = 299 ends as place 43 in block 1.
        uint32_t k = 0;
        while (k + 1 < m_blockCount && i >= m_blocks[k]->GetLength()) {
            i -= m_blocks[k]->GetLength();
            ++k;
        }
        return k;
    }

    // Leaves the table itself and m_blockCount to the caller.
    void FreeBlocks()
    {
        for (uint32_t k = 0; k < m_blockCount; ++k) {
            delete m_blocks[k];
            m_blocks[k] = nullptr;
        }
    }

    katFixedArray<T> **m_blocks;
    uint32_t m_blockCapacity;
    uint32_t m_blockCount;
    // Kept beside the blocks' own lengths, whose sum it must equal after each change.
    uint32_t m_length;
};

// Calls f(pointer, count) for each used block of src in element order.
template <class T, class F>
void katForEachOrBlock(OrArray<T> const &src, F f)
{
    unsigned c = src.GetBlockCapacity();
    // Counts only blocks that hold elements: 300 elements at capacity 256 give 2, and reserved
    // spare blocks are not visited.
    unsigned pages = c ? (src.GetLength() + c - 1) / c : 0;
    for (unsigned k = 0; k < pages && k < src.GetBlockCount(); ++k) {
        katFixedArray<T> const *block = src.RefBlock(k);
        if (block && block->GetLength())
            f(&block->RefAt(0), block->GetLength());
    }
}
