// Helpers shared by the operation sets: the current world's sets and tolerances, and arrays
// gathered in vectors handed out as kernel arrays.
#ifndef BR_OP_UTIL_H
#define BR_OP_UTIL_H

#include <vector>

#include "brArray.h"
#include "brEuler.h"
#include "brTopo.h"
#include "brWorld.h"

namespace brOpUtil {

inline brEuler *Eu() { return brCurWorld->EulerCell.InUse; }
inline brEps *Eps() { return brCurWorld->Eps(); }
inline brModel *Cur() { return brCurWorld->CurMdl(); }

inline brVector Pos(brVertex const *v) { return v && v->VxPt() ? v->VxPt()->PosPrm() : brVector(); }

template <class T> brArray<T> ToArr(std::vector<T> const &v) {
  return brArray<T>(v.data(), static_cast<int>(v.size()));
}

// A point value at p with the current model's tolerance, as the Euler operators take it.
inline brPoint PtAt(brVector const &p) {
  brPoint q;
  q.SetPnt(p, Cur()->MdlTol());
  return q;
}

}  // namespace brOpUtil

#endif
