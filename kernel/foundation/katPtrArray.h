// An array of owned objects: it holds pointers to T and deletes every object that leaves it
// (replaced, removed, cleared, or with the array). Null pointers may be held and are skipped.
// An exception thrown while one object is deleted is contained, so the others still go.
#pragma once

#include "OrArray.h"
#include "SortIndexList.h"
#include "katArray.h"

template <class T>
class katPtrArray {
public:
    explicit katPtrArray(unsigned bufferSize = 8, unsigned expandSize = 16) : m_pointers(bufferSize, expandSize) {}
    katPtrArray(katPtrArray const &) = delete;
    katPtrArray &operator=(katPtrArray const &) = delete;

    virtual ~katPtrArray()
    {
        for (unsigned k = 0; k < m_pointers.GetLength(); ++k)
            Delete(m_pointers[k]);
    }

    virtual void SetExpandSize(unsigned e) { m_pointers.SetExpandSize(e); }
    virtual unsigned Append(T *const *src, unsigned n) { return m_pointers.Append(src, n); }
    virtual unsigned Append(T *p) { return m_pointers.Append(p); }
    // False, leaving p with the caller, when i is at or past the length.
    virtual bool Insert(unsigned i, T *p) { return m_pointers.Insert(i, p); }

    virtual bool Set(unsigned i, T *p)
    {
        T *old = m_pointers.At(i);
        if (old == p)
            return false;
        Delete(old);
        return m_pointers.Set(i, p);
    }

    virtual bool RemoveAt(unsigned i)
    {
        Delete(m_pointers.At(i));
        return m_pointers.RemoveAt(i);
    }

    virtual bool RemoveBlock(unsigned start, unsigned n)
    {
        unsigned length = m_pointers.GetLength();
        if (start >= length)
            return false;
        if (n > length - start)
            n = length - start;
        for (unsigned k = start; k < start + n; ++k)
            Delete(m_pointers[k]);
        return m_pointers.RemoveBlock(start, n);
    }

    // Every listed index is checked before anything is deleted (an index at or past the length
    // throws the integer 0 with the array unchanged). The objects go in list order; a place is
    // emptied as its object goes, so an index named twice is deleted once.
    virtual bool RemoveByList(unsigned const *list, unsigned n)
    {
        if (n == 0)
            return false;
        for (unsigned j = 0; j < n; ++j)
            if (list[j] >= m_pointers.GetLength())
                throw 0;
        unsigned *work = new unsigned[n];
        for (unsigned j = 0; j < n; ++j) {
            work[j] = list[j];
            T *p = m_pointers[list[j]];
            m_pointers[list[j]] = nullptr;
            Delete(p);
        }
        unsigned k = SortUniqueIndexList(work, n);
        bool removed = m_pointers.RemoveByList(work, k);
        delete[] work;
        return removed;
    }

    virtual void RemoveAll()
    {
        for (unsigned k = 0; k < m_pointers.GetLength(); ++k)
            Delete(m_pointers[k]);
        m_pointers.RemoveAll();
    }

    virtual T *At(unsigned i) { return m_pointers.At(i); }
    virtual bool Swap(unsigned a, unsigned b) { return m_pointers.Swap(a, b); }

    virtual void Convert(OrArray<T *> const &src)
    {
        RemoveAll();
        m_pointers.Convert(src);
    }

    virtual void Joint(OrArray<T *> const &src) { m_pointers.Joint(src); }
    virtual void Joint(katArray<T *> const &src)
    {
        if (&src == &m_pointers)
            return; // the same objects twice would be deleted twice
        m_pointers.Joint(src);
    }

    virtual T *operator[](unsigned i) const { return m_pointers.At(i); }
    virtual T *operator[](unsigned i) { return m_pointers.At(i); }

    unsigned GetLength() const { return m_pointers.GetLength(); }
    unsigned GetBufferSize() const { return m_pointers.GetBufferSize(); }
    // Makes the buffer hold exactly the present pointers (one place when there are none).
    void FitBuffer() { m_pointers.Allocate(m_pointers.GetLength() ? m_pointers.GetLength() : 1, false); }
    unsigned GetExpandSize() const { return m_pointers.GetExpandSize(); }
    T *At(unsigned i) const { return m_pointers.At(i); }

private:
    static void Delete(T *p)
    {
        if (!p)
            return;
        try {
            delete p;
        } catch (...) {
        }
    }

    katArray<T *> m_pointers;
};
