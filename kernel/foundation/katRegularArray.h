// A katArray kept in ascending order without duplicates, searched by bisection. Order and
// uniqueness hold as long as elements are added through Append (one element); the inherited
// operations that place elements by index stay callable and do not sort.
#pragma once

#include "katArray.h"
#include "katCompare.h"

template <class T>
class katRegularArray : public katArray<T> {
    using Base = katArray<T>;

public:
    explicit katRegularArray(unsigned bufferSize = 8, unsigned expandSize = 16) : Base(bufferSize, expandSize) {}
    katRegularArray(katRegularArray const &) = default;
    katRegularArray &operator=(katRegularArray const &other)
    {
        Base::operator=(other);
        return *this;
    }
    using Base::Append;
    using Base::operator=;

    // Sorted insertion; the unsigned value of -1 when an equal element is present.
    unsigned Append(T const &x) override
    {
        unsigned n = Base::GetLength();
        if (n == 0)
            return Base::Append(x);
        unsigned p = Locate(x);
        T const &at = Base::operator[](p);
        if (katEqual(at, x))
            return static_cast<unsigned>(-1);
        if (katLess(at, x))
            ++p;
        if (p < n) {
            Base::Insert(p, x);
            return p;
        }
        return Base::Append(x);
    }

    bool RemoveAt(unsigned i) override { return Base::RemoveAt(i); }

    virtual bool Remove(T const &x)
    {
        if (Base::GetLength() == 0)
            return false;
        unsigned p = Locate(x);
        if (!katEqual(Base::operator[](p), x))
            return false;
        return RemoveAt(p);
    }

    virtual unsigned Search(T const &x) const
    {
        if (Base::GetLength() == 0)
            return static_cast<unsigned>(-1);
        unsigned p = Locate(x);
        return katEqual(Base::operator[](p), x) ? p : static_cast<unsigned>(-1);
    }

    // Element reference without a range check.
    virtual T &RefAt(int i) { return static_cast<T *>(*this)[i]; }

protected:
    unsigned search_index(T const &x, unsigned lo, unsigned hi) const
    {
        T const *a = static_cast<T const *>(*this);
        unsigned m = (lo + hi) / 2;
        while (!katEqual(a[m], x)) {
            bool g = !katLess(x, a[m]);
            if (m == lo)
                return g ? hi : lo;
            if (g)
                lo = m + 1;
            else
                hi = m - 1;
            m = (lo + hi) / 2;
        }
        return m;
    }

private:
    // The index of an equal element, or a neighbour of the insertion place (length > 0).
    unsigned Locate(T const &x) const
    {
        T const *a = static_cast<T const *>(*this);
        unsigned n = Base::GetLength() - 1;
        unsigned mid = n / 2;
        if (katEqual(x, a[mid]))
            return mid;
        if (mid == 0)
            return katLess(x, a[mid]) ? 0 : n;
        return katLess(x, a[mid]) ? search_index(x, 0, mid - 1) : search_index(x, mid + 1, n);
    }
};
