/*
 * Turns grid positions of a height field into points and colours. Heights lie row by row in one
 * list, xDimension to a row, and colours follow the same layout or one with a shorter row.
 * GetGridPoint tests the position against the dimensions, GetGridColor tests the finished index
 * against the colour list.
 */
#include "SgElevationGrid.h"

#include <climits>
#include <cstring>

#include "SgClassInfo.h"

namespace {
SgClassInfo* g_info = nullptr;
// Grid indices are computed wide; one that does not fit an int is reported as the largest int.
int ToIndex(long long index)
{
    // For example, i = 0, j = 50000 and xDimension = 50000 give 2500000000, which is above INT_MAX
    // and would not survive a plain cast.
    return index < INT_MIN || index > INT_MAX ? INT_MAX : static_cast<int>(index);
}
}

SgClassInfo* SgElevationGrid::ClassRecord()
{
    return SgClassInfo::Register(&g_info, "SgElevationGrid", SgNode::NodeClassInfo());
}

SgElevationGrid::SgElevationGrid()
{
    if (!g_info)
        ClassRecord();
    RegisterMember("color", &color, 0);
    RegisterMember("normal", &normal, 0);
    RegisterMember("texCoord", &texCoord, 0);
    RegisterMember("height", &height, 1);
    RegisterMember("ccw", &ccw, 1);
    RegisterMember("colorPerVertex", &colorPerVertex, 1);
    RegisterMember("creaseAngle", &creaseAngle, 1);
    RegisterMember("normalPerVertex", &normalPerVertex, 1);
    RegisterMember("solid", &solid, 1);
    RegisterMember("xDimension", &xDimension, 1);
    RegisterMember("xSpacing", &xSpacing, 1);
    RegisterMember("zDimension", &zDimension, 1);
    RegisterMember("zSpacing", &zSpacing, 1);
    RegisterEventIn("height");
    RegisterDone();
}

SgElevationGrid::~SgElevationGrid()
{
    ReleaseMemberNodes();
}

SgClassInfo* SgElevationGrid::ClassInfo() const
{
    return g_info;
}

int SgElevationGrid::ExecSpecialEvent(const char* name, SgField* field, SgRouter* router)
{
    // The new heights are already stored, so the event counts as handled and the base is not
    // asked.
    if (name && std::strcmp(name, "height") == 0)
        return 0;
    return SgNode::ExecSpecialEvent(name, field, router);
}

int SgElevationGrid::GetGridPoint(int i, int j, SgVec3f* point)
{
    // The position is filled in before the range test, so a caller outside the grid still gets x
    // and z along with the result 1.
    point->x = static_cast<float>(i) * *xSpacing.Get();
    point->z = static_cast<float>(j) * *zSpacing.Get();
    point->y = 0.0f;
    const int xd = *xDimension.Get();
    const int zd = *zDimension.Get();
    if (i < 0 || i >= xd || j < 0 || j >= zd)
        return 1;
    // With xDimension 4, point (1, 2) reads height 1 + 2 * 4 = 9. When Get yields no value, y
    // stays 0 and the result is still 0.
    const float* h = height.Get(ToIndex(static_cast<long long>(i) + static_cast<long long>(j) * xd));
    if (h)
        point->y = *h;
    return 0;
}

int SgElevationGrid::GetGridColor(SgCol* colour, int i, int j)
{
    SgNode* node = *color.Get();
    if (!node || std::strcmp(node->ClassName(), "SgColor") != 0)
        return 1;
    const long long xd = *xDimension.Get();
    // Colours per cell need one fewer to a row than colours per point. With xDimension 4, position
    // (1, 2) is index 1 + 2 * 3 = 7 per cell and 9 per point.
    const long long row = *colorPerVertex.Get() != SG_TRUE ? xd - 1 : xd;
    const long long index = static_cast<long long>(i) + static_cast<long long>(j) * row;
    SgMFColor* list = SgNode::GetMFColor(node);
    if (!list || index < 0 || index >= list->GetCount())
        return 1;
    *colour = list->GetArray()[index];
    return 0;
}
