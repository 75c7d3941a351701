// A block of fixed capacity: storage is allocated once and never grows. An append that does not
// fit is refused with -1; an insert into a full block pushes the last element out. It is the page
// of OrArray.
#pragma once

#include "SortIndexList.h"

#include <cstdint>

// Stores elements in an array of which the first m_length slots are in use. Removals close the gap
// by assigning later elements forward and then lower m_length, so a vacated slot keeps its old
// value until it is overwritten or the storage is released. Only Set from another block and
// operator= replace the storage, and they take over the other block's capacity with its elements.
// T must be default constructible and assignable.
template <class T>
class katFixedArray {
public:
    explicit katFixedArray(unsigned capacity)
        : m_storage(capacity ? new T[capacity] : nullptr), m_length(0), m_capacity(capacity)
    {
    }
    // Starts with null storage so that the delete[] in Set has nothing to free.
    katFixedArray(katFixedArray const &other) : m_storage(nullptr), m_length(0), m_capacity(0)
    {
        Set(other);
    }
    virtual ~katFixedArray() { delete[] m_storage; }

    virtual int Append(T const *src, unsigned n)
    {
        // The whole run is refused if it does not fit, so no part of it is added. The sum is
        // 64-bit because a large n could wrap in 32 bits and pass the test.
        if (static_cast<uint64_t>(m_length) + n > m_capacity)
            return -1;
        for (unsigned k = 0; k < n; ++k)
            Append(src[k]);
        return static_cast<int>(m_length) - 1;
    }

    virtual int Append(T const &e)
    {
        if (m_length >= m_capacity)
            return -1;
        m_storage[m_length] = e;
        return static_cast<int>(m_length++);
    }

    // False means either that i was out of range and nothing changed, or that the insert was done
    // but the last element fell out. In a full block 1 2 3 4, Insert(1, 9) leaves 1 9 2 3 and
    // returns false. Adding at the end takes Append.
    virtual bool Insert(unsigned i, T const &e)
    {
        if (i >= m_length)
            return false;
        T copy(e); // e may be an element of this block
        bool room = m_length < m_capacity;
        if (room)
            ++m_length;
        // Runs from the back so that each element is moved before its slot is overwritten.
        for (unsigned k = m_length - 1; k > i; --k)
            m_storage[k] = m_storage[k - 1];
        m_storage[i] = copy;
        return room;
    }

    virtual bool Set(unsigned i, T const &e)
    {
        if (i >= m_length)
            return false;
        m_storage[i] = e;
        return true;
    }

    virtual bool RemoveAt(unsigned i)
    {
        if (i >= m_length)
            return false;
        for (unsigned k = i + 1; k < m_length; ++k)
            m_storage[k - 1] = m_storage[k];
        --m_length;
        return true;
    }

    virtual bool RemoveBlock(unsigned start, unsigned n)
    {
        if (start >= m_length)
            return false;
        // A run reaching past the end just cuts the block at start; the 64-bit sum keeps a huge n
        // from wrapping.
        if (static_cast<uint64_t>(start) + n >= m_length) {
            m_length = start;
            return true;
        }
        for (unsigned k = start + n; k < m_length; ++k)
            m_storage[k - n] = m_storage[k];
        m_length -= n;
        return true;
    }

    // Removes all listed positions in one pass. Indices out of range are ignored, and the result
    // is true even if none was valid. The caller's list is copied first and stays unchanged.
    virtual bool RemoveByList(unsigned const *list, unsigned n)
    {
        if (n == 0)
            return true;
        unsigned *work = new unsigned[n];
        unsigned k = 0;
        for (unsigned j = 0; j < n; ++j)
            if (list[j] < m_length)
                work[k++] = list[j];
        k = SortUniqueIndexList(work, k);
        if (k > 0) {
            // Needs work ascending and without repeats. For length 6 and indices 1 and 4, w starts
            // at 1, elements 2 and 3 go to slots 1 and 2, element 5 goes to slot 3, and the length
            // becomes 4.
            unsigned w = work[0];
            for (unsigned j = 0; j < k; ++j) {
                unsigned end = j + 1 < k ? work[j + 1] : m_length;
                for (unsigned s = work[j] + 1; s < end; ++s)
                    m_storage[w++] = m_storage[s];
            }
            m_length -= k;
        }
        delete[] work;
        return true;
    }

    virtual void RemoveAll() { m_length = 0; }

    // The index is not checked, so callers must keep it below GetLength(); the operator[] forms
    // pass through here too.
    virtual T &RefAt(unsigned i) { return m_storage[i]; }
    virtual T const &RefAt(unsigned i) const { return m_storage[i]; }

    virtual bool Swap(unsigned a, unsigned b)
    {
        T tmp(m_storage[a]);
        m_storage[a] = m_storage[b];
        m_storage[b] = tmp;
        return true;
    }

    virtual void Set(katFixedArray const &other)
    {
        if (&other == this)
            return;
        // The new storage is allocated before the old is released, so a failed allocation leaves
        // this block as it was.
        T *fresh = other.m_capacity ? new T[other.m_capacity] : nullptr;
        for (unsigned k = 0; k < other.m_length; ++k)
            fresh[k] = other.m_storage[k];
        delete[] m_storage;
        m_storage = fresh;
        m_capacity = other.m_capacity;
        m_length = other.m_length;
    }

    // Moves as many elements as fit from the front of other to the end of this block.
    virtual unsigned Joint(katFixedArray &other)
    {
        if (&other == this)
            return m_length;
        // With capacity 8, 6 elements here and 5 in other, room is 2: two elements move over and
        // other keeps its last 3.
        unsigned k = m_capacity - m_length;
        if (other.m_length < k)
            k = other.m_length;
        for (unsigned j = 0; j < k; ++j)
            m_storage[m_length + j] = other.m_storage[j];
        if (k)
            other.RemoveBlock(0, k);
        m_length += k;
        return m_length;
    }

    virtual T &operator[](int i) { return RefAt(static_cast<unsigned>(i)); }
    virtual T &operator[](unsigned i) { return RefAt(i); }
    virtual T const &operator[](int i) const { return RefAt(static_cast<unsigned>(i)); }
    virtual T const &operator[](unsigned i) const { return RefAt(i); }

    virtual katFixedArray &operator=(katFixedArray const &other)
    {
        if (&other == this)
            return *this;
        delete[] m_storage;
        m_capacity = other.m_capacity;
        // Append writes at m_length and tests it against m_capacity, so both must be set before
        // the copy loop.
        m_length = 0;
        m_storage = m_capacity ? new T[m_capacity] : nullptr;
        for (unsigned k = 0; k < other.m_length; ++k)
            Append(other.m_storage[k]);
        return *this;
    }

    unsigned GetLength() const { return m_length; }
    unsigned GetCapacity() const { return m_capacity; }

private:
    T *m_storage;
    uint32_t m_length;
    uint32_t m_capacity;
};
