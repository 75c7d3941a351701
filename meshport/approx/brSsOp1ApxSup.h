// Small helpers of the approximation's support, edge and face-grid routines.
#ifndef BR_SS_OP1_APX_SUP_H
#define BR_SS_OP1_APX_SUP_H

#include <vector>

#include "brAtData.h"
#include "brGeomElem.h"
#include "brPtr.h"
#include "brTopo.h"

namespace brApxSup {

// An edge curve element with data of its own (not automatic, not without datum).
inline bool HasData(brCurve const *c) { return c && !c->TstAuto() && c->CvData(); }

// The directed curve of a half-edge: its edge's curve in the half-edge's direction; an edge
// without curve data is the straight line between its vertices.
brCurve DirCurve(brHalf const *h);

// The tolerance a work mark carries as its first value (0 when it holds none).
double MarkTol(brPtr<brAtData> const &mark);

// Sets the mark on an element (a copy of it, so that the element holds its own).
void SetMark(brElem *e, brPtr<brAtData> const &mark);
bool HasMark(brElem const *e, brPtr<brAtData> const &mark);
void DelMark(brElem *e, brPtr<brAtData> const &mark);

// The start vertex of h has exactly two edges.
bool TwoEdged(brHalf const *h);

// The quarter points of every patch of a surface (one span each way when it has no knots).
std::vector<brVector> PatchQuarterPoints(brSurface const &s);

}  // namespace brApxSup

#endif
