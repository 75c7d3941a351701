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
}  // namespace brPolygonErr

#endif
