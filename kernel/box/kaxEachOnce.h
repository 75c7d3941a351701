#pragma once
// Tells each box of a live array once, in array order, while the receivers themselves may add
// boxes to the array or take them out (leave, unregister, destroy). The array is read afresh at
// every step, so no box that has left is touched; when the box just told is no longer at its
// place, the walk goes on from the front past the boxes told already, so that no box behind it
// is skipped and none is told twice. Boxes added during the walk are told too.
#include <algorithm>
#include <vector>

#include "katArray.h"

class kaxSimpleBox;

// `tell` (box) answers false to stop the walk; the result is false when it was stopped.
template <class Tell>
bool kaxTellEachOnce(katArray<kaxSimpleBox *> const &boxes, Tell tell)
{
    if (boxes.GetLength() == 0)
        return true;
    std::vector<kaxSimpleBox *> told;
    for (unsigned i = 0; i < boxes.GetLength(); ++i) {
        kaxSimpleBox *box = boxes[i];
        if (std::find(told.begin(), told.end(), box) != told.end())
            continue;
        told.push_back(box);
        if (!tell(box))
            return false;
        if (i >= boxes.GetLength() || boxes[i] != box)
            i = static_cast<unsigned>(-1); // the next step starts at 0
    }
    return true;
}
