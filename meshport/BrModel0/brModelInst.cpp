// The container instances over the model's own element types: counted attribute and geometry
// data, the geometry elements and boundaries, group paths and edge sequences.
#include "brArray.h"
#include "brAtData.h"
#include "brEdSeq.h"
#include "brGeomElem.h"
#include "brPtr.h"
#include "brTopo.h"

template class brPtr<brAtData>;
template class brPtr<brPtData>;
template class brPtr<brCvData>;
template class brPtr<brSfData>;

template class brArray<brPtr<brAtData>>;
template class brArray<brPtr<brPtData>>;
template class brArray<brPtr<brCvData>>;
template class brArray<brPtr<brSfData>>;

template class brArray<brPoint>;
template class brArray<brCurve>;
template class brArray<brSurface>;
template class brArray<brBound>;
template class brArray<brGrpPath>;
template class brArray<brEdSeq>;
template class brArray<brElem *>;
