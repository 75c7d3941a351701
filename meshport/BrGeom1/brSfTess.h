// Helpers shared by the sources of the level-1 triangulation: the work marks kept in bits 4-7
// of an element's work flags, vertex positions, and the world's basic operations.
#ifndef BR_SF_TESS_H
#define BR_SF_TESS_H

#include "brBasic.h"
#include "brGeomElem.h"
#include "brTopo.h"
#include "brWorld.h"

namespace brSfTess {

inline brBasic &Bas() { return *brCurWorld->BasicCell.InUse; }

inline unsigned Mark(brMemory const *e) { return (e->TstWork(0xF0u) >> 4) & 15u; }
inline void SetMark(brMemory *e, unsigned v) {
  e->ClrWork(0xF0u);
  e->SetWork((v & 15u) << 4);
}

inline brVector Pos(brVertex const *v) { return v && v->VxPt() ? v->VxPt()->PosPrm() : brVector(); }

}  // namespace brSfTess

#endif
