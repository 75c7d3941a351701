#pragma once
// Tells each member of a live list once, in list order, while the receivers themselves may add
// members to the list or take them out (leave, unregister, destroy, deselect). The list is read
// afresh at every step, so no member that has left is touched; when the member just told is no
// longer at its place, the walk goes on from the front past the members told already, so that
// none behind it is skipped and none is told twice. Members added during the walk are told too.
#include <algorithm>
#include <type_traits>
#include <vector>

#include "katArray.h"

class kaxSimpleBox;

// `list` answers GetLength () and At (i); `same` (a, b) says whether two members are one;
// `tell` (member) answers false to stop the walk; the result is false when it was stopped. Each
// member is handed to `tell` as a copy, so a receiver may take it out of the list meanwhile.
template <class List, class Same, class Tell>
bool kaxTellEachOnceBy(List const &list, Same same, Tell tell)
{
    using Member = std::decay_t<decltype(list.At(0u))>;
    if (list.GetLength() == 0)
        return true;
    std::vector<Member> told;
    auto was_told = [&](Member const &m) {
        return std::any_of(told.begin(), told.end(), [&](Member const &t) { return same(t, m); });
    };
    for (unsigned i = 0; i < list.GetLength(); ++i) {
        Member const member = list.At(i);
        if (was_told(member))
            continue;
        told.push_back(member);
        if (!tell(member))
            return false;
        if (i >= list.GetLength() || !same(list.At(i), member))
            i = static_cast<unsigned>(-1); // the next step starts at 0
    }
    return true;
}

// The same over an array of boxes, a box being one with itself only.
template <class Tell>
bool kaxTellEachOnce(katArray<kaxSimpleBox *> const &boxes, Tell tell)
{
    return kaxTellEachOnceBy(
        boxes, [](kaxSimpleBox *a, kaxSimpleBox *b) { return a == b; }, tell);
}
