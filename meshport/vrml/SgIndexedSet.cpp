/*
 * Finds where the runs of coordIndex start, asks the coordinate node for the box, and tells
 * whether a shared member still holds its default.
 */
#include "SgIndexedSet.h"

SgIndexedSet::~SgIndexedSet()
{
    ReleaseMemberNodes();
}

int SgIndexedSet::GetBoundingBox(SgVec3f* min, SgVec3f* max)
{
    SgNode* c = *coord.Get();
    return c ? c->GetBoundingBox(min, max) : 1;
}

int SgIndexedSet::GetNumSegment(unsigned* count, std::vector<int>* starts) const
{
    *count = 0;
    if (starts)
        starts->clear();
    const int n = coordIndex.GetCount();
    if (n < 2)
        return 0;
    const int* ci = coordIndex.GetArray();
    for (int a = 0; a < n; ++a) {
        // A run starts at an index that is first or follows a -1, so doubled separators add no
        // empty run: 0 1 -1 -1 2 gives starts 0 and 4 and a count of 2.
        const bool afterSeparator = a == 0 || ci[a - 1] == -1;
        if (!afterSeparator || ci[a] == -1)
            continue;
        if (starts)
            starts->push_back(a);
        ++*count;
    }
    return 0;
}

bool SgIndexedSet::MemberAtDefault(const SgMemberTable& m) const
{
    if (m.field == &color)
        return *color.Get() == nullptr;
    if (m.field == &coord)
        return *coord.Get() == nullptr;
    if (m.field == &colorIndex)
        return colorIndex.GetCount() == 0;
    if (m.field == &coordIndex)
        return coordIndex.GetCount() == 0;
    if (m.field == &colorPerVertex)
        return *colorPerVertex.Get() == SG_TRUE;
    return false;
}
