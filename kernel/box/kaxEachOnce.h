#pragma once
// Tells each member of a live list once, in list order, while the receivers themselves may add
// members to the list or take them out (leave, unregister, destroy, deselect). The list is read
// afresh at every step, so no member that has left is touched; when the member just told is no
// longer at its place, the walk goes on from the front past the members told already, so that
// none behind it is skipped and none is told twice. Members added during the walk are told too.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "katArray.h"

class kaxSimpleBox;

namespace kaxEachOnceDetail {

// The boxes told so far. A walk asks about every box it meets, so a long list (a parent of
// thousands of children moved at each mouse move) is kept as an open-addressing set, a short one
// as a plain list in place (most walks are over a handful of boxes and allocate nothing).
class ToldBoxes {
public:
    explicit ToldBoxes(unsigned expected)
    {
        if (expected > kShort)
            rehash(expected);
    }

    bool Contains(kaxSimpleBox *box) const
    {
        if (!box)
            return m_null;
        if (m_slots.empty())
            return std::find(m_list, m_list + m_listed, box) != m_list + m_listed;
        size_t const mask = m_slots.size() - 1;
        for (size_t at = slotOf(box) & mask;; at = (at + 1) & mask) {
            if (m_slots[at] == box)
                return true;
            if (!m_slots[at])
                return false;
        }
    }

    void Add(kaxSimpleBox *box)
    {
        if (!box) {
            m_null = true;
            return;
        }
        if (m_slots.empty()) {
            if (m_listed < kShort) {
                m_list[m_listed++] = box;
                return;
            }
            rehash(m_listed + 1);
        }
        if (4 * (m_count + 1) > 3 * m_slots.size())
            rehash(m_count + 1);
        put(box);
    }

private:
    static constexpr size_t kShort = 16;

    static size_t slotOf(kaxSimpleBox *box)
    {
        std::uintptr_t v = reinterpret_cast<std::uintptr_t>(box);
        v ^= v >> 17;
        v *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(v ^ (v >> 29));
    }

    void put(kaxSimpleBox *box)
    {
        size_t const mask = m_slots.size() - 1;
        size_t at = slotOf(box) & mask;
        while (m_slots[at])
            at = (at + 1) & mask;
        m_slots[at] = box;
        ++m_count;
    }

    // Room for at least twice `count` boxes; what is kept so far moves over.
    void rehash(size_t count)
    {
        size_t size = 32;
        while (size < 2 * count)
            size *= 2;
        std::vector<kaxSimpleBox *> kept;
        if (m_slots.empty()) {
            kept.assign(m_list, m_list + m_listed);
            m_listed = 0;
        } else {
            for (kaxSimpleBox *box : m_slots)
                if (box)
                    kept.push_back(box);
        }
        m_slots.assign(size, nullptr);
        m_count = 0;
        for (kaxSimpleBox *box : kept)
            put(box);
    }

    kaxSimpleBox *m_list[kShort];
    size_t m_listed = 0;
    std::vector<kaxSimpleBox *> m_slots;
    size_t m_count = 0;
    bool m_null = false;
};


// The members told so far of a list whose members are compared by `same`: searched in turn.
template <class Member, class Same>
class ToldList {
public:
    explicit ToldList(Same same) : m_same(same) {}
    bool Contains(Member const &m) const
    {
        return std::any_of(m_told.begin(), m_told.end(), [&](Member const &t) { return m_same(t, m); });
    }
    void Add(Member const &m) { m_told.push_back(m); }

private:
    Same m_same;
    std::vector<Member> m_told;
};

// The walk itself over any list, `told` keeping the members told so far.
template <class List, class Told, class Same, class Tell>
bool TellEachOnce(List const &list, Told &told, Same same, Tell tell)
{
    using Member = std::decay_t<decltype(list.At(0u))>;
    for (unsigned i = 0; i < list.GetLength(); ++i) {
        Member const member = list.At(i);
        if (told.Contains(member))
            continue;
        told.Add(member);
        if (!tell(member))
            return false;
        if (i >= list.GetLength() || !same(list.At(i), member))
            i = static_cast<unsigned>(-1); // the next step starts at 0
    }
    return true;
}

} // namespace kaxEachOnceDetail

// `list` answers GetLength () and At (i); `same` (a, b) says whether two members are one;
// `tell` (member) answers false to stop the walk; the result is false when it was stopped. Each
// member is handed to `tell` as a copy, so a receiver may take it out of the list meanwhile.
template <class List, class Same, class Tell>
bool kaxTellEachOnceBy(List const &list, Same same, Tell tell)
{
    using Member = std::decay_t<decltype(list.At(0u))>;
    kaxEachOnceDetail::ToldList<Member, Same> told(same);
    return kaxEachOnceDetail::TellEachOnce(list, told, same, tell);
}

// The same over an array of boxes, a box being one with itself only.
template <class Tell>
bool kaxTellEachOnce(katArray<kaxSimpleBox *> const &boxes, Tell tell)
{
    if (boxes.GetLength() == 0)
        return true;
    kaxEachOnceDetail::ToldBoxes told(boxes.GetLength());
    return kaxEachOnceDetail::TellEachOnce(
        boxes, told, [](kaxSimpleBox *a, kaxSimpleBox *b) { return a == b; }, tell);
}
