// The kernel's growable array: elements by value in one buffer that grows by doubling; every
// indexed access is checked and a bad index throws the integer 0. Iterators are (array, index)
// pairs, so they survive growth; index -1 is the end position.
// Elements with a constructor of their own are built in a new array's first buffer and then only in
// the places that come into use (up to the largest length the buffer held, or handed out by Room):
// a buffer grown or reserved for millions of elements costs nothing until they are written.
#pragma once

#include <algorithm>

#include "OrArray.h"
#include "SortIndexList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>

// The memory of array buffers (katArrayInstances.cpp): the C allocator's, with a buffer of several
// megabytes placed on large-page boundaries and advised to use large pages, so that filling it
// takes a page fault per 2 MiB rather than per 4 KiB. Null when there is no memory.
void *katArrayMemory(std::size_t bytes);
void *katArrayMemoryGrown(void *p, std::size_t bytes);

template <class T>
class katArray {
public:
    template <class A, class R>
    class basic_iterator {
    public:
        basic_iterator() : m_array(nullptr), m_index(-1) {}
        basic_iterator(A *array, int index) : m_array(array), m_index(index) {}

        R &operator*() const { return (*m_array)[static_cast<unsigned>(m_index)]; }
        R *operator->() const { return &**this; }

        basic_iterator &operator++()
        {
            ++m_index;
            if (m_index < 0 || static_cast<unsigned>(m_index) >= m_array->GetLength())
                m_index = -1;
            return *this;
        }
        basic_iterator operator++(int)
        {
            basic_iterator old = *this;
            ++*this;
            return old;
        }
        basic_iterator &operator--()
        {
            // The end position counts as the largest index: it steps back to the last element.
            if (static_cast<unsigned>(m_index) >= m_array->GetLength())
                m_index = static_cast<int>(m_array->GetLength());
            --m_index;
            return *this;
        }
        basic_iterator operator--(int)
        {
            basic_iterator old = *this;
            --*this;
            return old;
        }
        bool operator==(basic_iterator const &o) const { return m_array == o.m_array && m_index == o.m_index; }
        bool operator!=(basic_iterator const &o) const { return !(*this == o); }

        int GetIndex() const { return m_index; }

    private:
        A *m_array;
        int m_index;
    };
    using iterator = basic_iterator<katArray, T>;
    using const_iterator = basic_iterator<katArray const, T const>;

    explicit katArray(unsigned bufferSize = 8, unsigned expandSize = 16)
        : m_buffer(bufferSize ? allocate(bufferSize) : nullptr), m_length(0), m_bufferSize(bufferSize),
          m_expandSize(expandSize < 8 ? 8 : expandSize)
    {
        // The first buffer is small: its places are built at once, as a new array's always were.
        try {
            build(m_bufferSize);
        } catch (...) {
            release(m_buffer, m_bufferSize);
            throw;
        }
    }

    katArray(katArray const &other)
        : m_buffer(other.m_bufferSize ? allocate(other.m_bufferSize) : nullptr), m_length(0),
          m_bufferSize(other.m_bufferSize), m_expandSize(other.m_expandSize)
    {
        try {
            copy_into(other.m_buffer, other.m_length, m_buffer);
        } catch (...) {
            release(m_buffer, m_bufferSize);
            throw;
        }
        m_length = other.m_length;
        m_built = m_length;
    }

    virtual ~katArray()
    {
        destroy(m_buffer, m_built);
        release(m_buffer, m_bufferSize);
    }

    // Appends n elements from src; returns the index of the last element (length - 1).
    virtual unsigned Append(T const *src, unsigned n)
    {
        if (!src)
            return m_length - 1;
        uint64_t needed = static_cast<uint64_t>(m_length) + n;
        if (needed >= m_bufferSize) {
            // src may lie inside this array's buffer: keep its offset across the move.
            bool inside = Contains(src);
            uint64_t offset = inside ? static_cast<uint64_t>(src - m_buffer) : 0;
            reserve_with_copying(GrowSizeFor(needed), *this);
            if (inside)
                src = m_buffer + offset;
        }
        build(m_length + n);
        // Through a local pointer: stores of byte elements could otherwise alias the members.
        std::copy_n(src, n, m_buffer + m_length);
        m_length += n;
        return m_length - 1;
    }

    // Room for n more elements at the end, the buffer grown as Append would grow it, so a writer
    // can fill them in place; they join the array through Extend. Null when the length would
    // pass the largest count.
    T *Room(unsigned n)
    {
        uint64_t needed = static_cast<uint64_t>(m_length) + n;
        if (needed >= 0xFFFFFFFFull)
            return nullptr;
        if (needed >= m_bufferSize)
            reserve_with_copying(GrowSizeFor(needed), *this);
        build(static_cast<uint32_t>(needed));
        return m_buffer + m_length;
    }

    // Takes the first n elements of the room in; false (nothing changes) past the buffer.
    bool Extend(unsigned n)
    {
        if (static_cast<uint64_t>(m_length) + n > m_bufferSize)
            return false;
        build(m_length + n);
        m_length += n;
        return true;
    }

    virtual unsigned Append(T const &x)
    {
        if (m_length >= m_bufferSize) {
            T copy(x); // x may be an element of this array
            GrowOne();
            build(m_length + 1);
            m_buffer[m_length] = copy;
        } else {
            build(m_length + 1);
            m_buffer[m_length] = x;
        }
        return m_length++;
    }

    virtual bool Insert(unsigned i, T const &x)
    {
        if (i >= m_length)
            return false;
        T copy(x);
        if (m_length >= m_bufferSize)
            GrowOne();
        build(m_length + 1);
        for (uint32_t k = m_length; k > i; --k)
            m_buffer[k] = m_buffer[k - 1];
        m_buffer[i] = copy;
        ++m_length;
        return true;
    }

    virtual bool Set(unsigned i, T const &x)
    {
        if (i >= m_length)
            return false;
        m_buffer[i] = x;
        return true;
    }

    virtual bool Swap(unsigned i, unsigned j)
    {
        if (i >= m_length || j >= m_length)
            return false;
        if (i != j) {
            T tmp(m_buffer[i]);
            m_buffer[i] = m_buffer[j];
            m_buffer[j] = tmp;
        }
        return true;
    }

    virtual bool RemoveAt(unsigned i)
    {
        if (i >= m_length)
            return false;
        for (uint32_t k = i + 1; k < m_length; ++k)
            m_buffer[k - 1] = m_buffer[k];
        --m_length;
        return true;
    }

    virtual void RemoveAll() { m_length = 0; }

    virtual void Joint(katArray const &other)
    {
        if (&other == this)
            return;
        uint64_t needed = static_cast<uint64_t>(m_length) + other.m_length;
        if (needed > m_bufferSize)
            reserve_with_copying(GrowSizeFor(needed), *this);
        build(static_cast<uint32_t>(needed));
        for (uint32_t k = 0; k < other.m_length; ++k)
            m_buffer[m_length + k] = other.m_buffer[k];
        m_length += other.m_length;
    }

    virtual T const &operator[](int i) const { return At(CheckedInt(i)); }
    virtual T const &operator[](unsigned i) const { return At(i); }
    virtual T &operator[](int i) { return At(CheckedInt(i)); }
    virtual T &operator[](unsigned i) { return At(i); }

    virtual katArray &operator=(katArray const &other)
    {
        Set(other);
        return *this;
    }

    unsigned GetLength() const { return m_length; }

    T const &At(unsigned i) const
    {
        if (i >= m_length)
            throw 0;
        return m_buffer[i];
    }
    T &At(unsigned i)
    {
        if (i >= m_length)
            throw 0;
        return m_buffer[i];
    }

    // Buffer of exactly the other's length holding copies of its elements; expand size kept.
    void Set(katArray const &other)
    {
        uint32_t n = other.m_length;
        reserve_with_copying(n, other);
        m_length = n;
    }

    void Joint(OrArray<T> const &other)
    {
        uint64_t needed = static_cast<uint64_t>(m_length) + other.GetLength();
        if (needed > m_bufferSize)
            reserve_with_copying(static_cast<unsigned>(needed), *this);
        build(static_cast<uint32_t>(needed));
        katForEachOrBlock(other, [this](T const *p, unsigned n) {
            for (unsigned k = 0; k < n && m_length < m_bufferSize; ++k)
                m_buffer[m_length++] = p[k];
        });
    }

    void Convert(OrArray<T> const &other)
    {
        destroy(m_buffer, m_built);
        release(m_buffer, m_bufferSize);
        m_buffer = nullptr;
        m_length = 0;
        m_built = 0;
        m_bufferSize = 0;
        if (other.GetLength())
            m_buffer = allocate(other.GetLength());
        m_bufferSize = other.GetLength();
        build(m_bufferSize);
        katForEachOrBlock(other, [this](T const *p, unsigned n) {
            for (unsigned k = 0; k < n && m_length < m_bufferSize; ++k)
                m_buffer[m_length++] = p[k];
        });
    }

    const_iterator GetHead() const { return const_iterator(this, m_length ? 0 : -1); }
    iterator GetHead() { return iterator(this, m_length ? 0 : -1); }
    const_iterator GetTail() const { return const_iterator(this, m_length ? static_cast<int>(m_length) - 1 : -1); }
    iterator GetTail() { return iterator(this, m_length ? static_cast<int>(m_length) - 1 : -1); }
    const_iterator GetEnd() const { return const_iterator(this, -1); }
    iterator GetEnd() { return iterator(this, -1); }
    const_iterator GetIterator(unsigned i) const { return const_iterator(this, i < m_length ? static_cast<int>(i) : -1); }
    iterator GetIterator(unsigned i) { return iterator(this, i < m_length ? static_cast<int>(i) : -1); }

    // Makes the buffer exactly `size` places; with setLength the length becomes size too.
    void Allocate(unsigned size, bool setLength)
    {
        reserve_with_copying(size, *this);
        if (setLength)
            build(size);
        if (setLength || m_length > size)
            m_length = size;
    }

    unsigned GetBufferSize() const { return m_bufferSize; }
    unsigned GetExpandSize() const { return m_expandSize; }
    void SetExpandSize(unsigned e) { m_expandSize = e; }

    bool RemoveBlock(unsigned start, unsigned n)
    {
        if (start >= m_length)
            return false;
        if (static_cast<uint64_t>(start) + n >= m_length) {
            m_length = start;
            return true;
        }
        for (uint32_t k = start + n; k < m_length; ++k)
            m_buffer[k - n] = m_buffer[k];
        m_length -= n;
        return true;
    }

    // Removes the listed elements in one pass; each index counts once, indices at or past the
    // length are ignored. False (nothing changed) when no listed index is below the length.
    bool RemoveByList(unsigned const *const indices, unsigned count)
    {
        if (!indices || count == 0)
            return false;
        unsigned *work = new unsigned[count];
        unsigned k = 0;
        for (unsigned j = 0; j < count; ++j)
            if (indices[j] < m_length)
                work[k++] = indices[j];
        if (k == 0) {
            delete[] work;
            return false;
        }
        k = SortUniqueIndexList(work, k);
        uint32_t w = work[0];
        for (unsigned j = 0; j < k; ++j) {
            uint32_t end = j + 1 < k ? work[j + 1] : m_length;
            for (uint32_t s = work[j] + 1; s < end; ++s)
                m_buffer[w++] = m_buffer[s];
        }
        m_length -= k;
        delete[] work;
        return true;
    }

    operator T *() { return m_buffer; }
    operator T const *() const { return m_buffer; }

protected:
    // Replaces the buffer by one of exactly `size` places holding the source's first elements.
    bool reserve_with_copying(unsigned size, katArray const &source)
    {
        if constexpr (kPlain) {
            // Plain bytes grow in place where the allocator can (large buffers then cost no copy).
            if (&source == this && m_buffer && size) {
                void *grown = katArrayMemoryGrown(m_buffer, static_cast<std::size_t>(size) * sizeof(T));
                if (!grown)
                    throw std::bad_alloc();
                m_buffer = static_cast<T *>(grown);
                m_bufferSize = size;
                if (m_length > size)
                    m_length = size;
                return true;
            }
        }
        T *fresh = size ? allocate(size) : nullptr;
        uint32_t n = source.m_length < size ? source.m_length : size;
        try {
            copy_into(source.m_buffer, n, fresh);
        } catch (...) {
            release(fresh, size);
            throw;
        }
        destroy(m_buffer, m_built);
        release(m_buffer, m_bufferSize);
        m_buffer = fresh;
        m_bufferSize = size;
        m_built = n;
        if (m_length > n)
            m_length = n;
        return true;
    }

    unsigned _expand_size_expand()
    {
        if (m_bufferSize != 0)
            m_expandSize = m_bufferSize * 2;
        return m_expandSize;
    }

    // One growth step for one more element.
    void GrowOne()
    {
        unsigned size = _expand_size_expand();
        if (size <= m_length) // an expand size of 0 on an empty buffer
            size = m_length + 1;
        reserve_with_copying(size, *this);
    }

    // The smallest multiple of the growth step that holds `needed` elements.
    unsigned GrowSizeFor(uint64_t needed)
    {
        uint64_t step = _expand_size_expand();
        if (step == 0)
            step = 1;
        uint64_t k = (needed + step - 1) / step;
        if (k == 0)
            k = 1;
        uint64_t size = k * step;
        if (size > 0xFFFFFFFFull)
            size = needed;
        return static_cast<unsigned>(size);
    }

private:
    // Elements that are plain bytes live in memory of the C allocator, which can grow it in place.
    static constexpr bool kPlain = std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T> &&
                                   std::is_trivially_destructible_v<T>;
    // Room for n elements; elements with a constructor get raw memory, built as they come in use.
    static constexpr bool kOwnMemory = alignof(T) <= alignof(std::max_align_t);
    static T *allocate(unsigned n)
    {
        if constexpr (kOwnMemory) {
            void *p = katArrayMemory(static_cast<std::size_t>(n) * sizeof(T));
            if (!p)
                throw std::bad_alloc();
            return static_cast<T *>(p);
        } else {
            return std::allocator<T>().allocate(n);
        }
    }
    static void release(T *p, unsigned n)
    {
        if constexpr (kOwnMemory) {
            std::free(p);
        } else if (p) {
            std::allocator<T>().deallocate(p, n);
        }
    }
    static void destroy(T *p, uint32_t n)
    {
        if constexpr (!kPlain)
            std::destroy_n(p, n);
    }
    // Copies n elements into raw room (the copies made so far go again when one fails).
    static void copy_into(T const *src, uint32_t n, T *dst)
    {
        if constexpr (kPlain)
            std::copy_n(src, n, dst);
        else
            std::uninitialized_copy_n(src, n, dst);
    }
    // Builds the places up to n (within the buffer) that were never in use.
    void build(uint32_t n)
    {
        if constexpr (!kPlain) {
            if (n > m_bufferSize)
                n = m_bufferSize;
            if (n > m_built) {
                std::uninitialized_default_construct_n(m_buffer + m_built, n - m_built);
                m_built = n;
            }
        }
    }

    static unsigned CheckedInt(int i)
    {
        if (i < 0)
            throw 0;
        return static_cast<unsigned>(i);
    }

    bool Contains(T const *p) const
    {
        std::less<T const *> lt;
        return m_buffer && !lt(p, m_buffer) && lt(p, m_buffer + m_bufferSize);
    }

    T *m_buffer;
    uint32_t m_length;
    uint32_t m_bufferSize;
    uint32_t m_expandSize;
    uint32_t m_built = 0; // places holding a built element (elements with a constructor only)
};
