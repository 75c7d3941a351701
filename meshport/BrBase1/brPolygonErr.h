// Throw sites of the polygon set operations (file name and line travel with the error).
#ifndef BR_POLYGON_ERR_H
#define BR_POLYGON_ERR_H

namespace brPolygonErr {
const char *const kModule = "brPolygon.cpp";
const int kLineTriCcw = 1364;      // brErrInvPolygon: triangulation needs Ccw
const int kLineTriGeneral = 1402;  // brErrNoModule: no surface library to cut a face
const int kLineMergeAttr = 1654;   // brErrInvPolygon: optional arrays differ
const int kLineMergeCcw = 1659;    // brErrInvPolygon: Ccw bits differ
const int kLineUnifyMem = 1890;    // brErrNoMemory: Unify's record block
const int kLineSmoothMem = 2077;   // brErrNoMemory: SmoothNorm's work area
const int kLineSectionMem = 246;   // brErrNoMemory: the section's point classes
const int kLineDistPnt = 828;      // brErrInvPolygon: a group that is not a triangle (point)
const int kLineDistPolyln = 881;   // ... (polyline distance)
const int kLineDistThis = 952;     // ... (polygon distance, this set)
const int kLineDistOther = 968;    // ... (polygon distance, the other set)
const int kLineCrossPolyln = 2401; // brErrInvPolygon: polyline cross without Cvx
const int kLineCrossPolygon = 2450;  // brErrInvPolygon: cross of two sets without Cvx
}  // namespace brPolygonErr

#endif
