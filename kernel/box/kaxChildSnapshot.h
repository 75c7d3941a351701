#pragma once
// The children of a box as they stand when a walk over them starts, so that boxes added or
// removed by a child's own drawing or picking do not disturb the walk (a box removed meanwhile is
// passed over: see StillIn). A box without children costs nothing and a few children stay on the
// stack: a frame walks every box of the scene.
#include <algorithm>
#include <memory>

#include "katArray.h"

class kaxSimpleBox;

class kaxChildSnapshot {
public:
    explicit kaxChildSnapshot(katArray<kaxSimpleBox *> const &children) : m_length(children.GetLength())
    {
        kaxSimpleBox *const *from = children;
        if (m_length > kInline) {
            m_heap.reset(new kaxSimpleBox *[m_length]);
            m_items = m_heap.get();
        }
        std::copy_n(from, m_length, m_items);
    }
    kaxChildSnapshot(kaxChildSnapshot const &) = delete;
    kaxChildSnapshot &operator=(kaxChildSnapshot const &) = delete;

    unsigned GetLength() const { return m_length; }
    kaxSimpleBox *operator[](unsigned i) const { return m_items[i]; }

    // The i-th box of the snapshot while it is still one of `live` (the children as they are
    // now), else null: a child's drawing or picking may have destroyed or taken out a sibling
    // that the walk has not reached yet. The usual unchanged list costs one comparison.
    kaxSimpleBox *StillIn(unsigned i, katArray<kaxSimpleBox *> const &live) const
    {
        kaxSimpleBox *const box = m_items[i];
        if (i < live.GetLength() && live[i] == box)
            return box;
        for (unsigned k = 0; k < live.GetLength(); ++k)
            if (live[k] == box)
                return box;
        return nullptr;
    }

private:
    static constexpr unsigned kInline = 8;
    unsigned m_length;
    kaxSimpleBox *m_inline[kInline];
    kaxSimpleBox **m_items = m_inline;
    std::unique_ptr<kaxSimpleBox *[]> m_heap;
};
