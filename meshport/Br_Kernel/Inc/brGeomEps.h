// Reading the current world's tolerance set from the value classes.
#ifndef BR_GEOM_EPS_H
#define BR_GEOM_EPS_H

#include "brEps.h"

namespace brGeomEps {

// The set of the current world; outside a world the defaults, so that value types made
// before a world opens (or after it closed) read sound tolerances instead of a null set.
brEps const &Defaults();
inline brEps const &Cur() { return brCurEps ? *brCurEps : Defaults(); }
inline double Dist() { return Cur().DistTol(); }
inline double Dist2() { return Cur().DistTol2(); }
inline double DistAxis() { return Cur().DistTolR3(); }
inline double Sec() { return Cur().SecTol(); }
inline double Prm() { return Cur().PrmTol(); }
inline double Zero() { return Cur().ZeroTol(); }

// A negative tolerance stands for the distance tolerance.
inline double Tol(double t) { return t < 0.0 ? Dist() : t; }

// Bound of a squared test: the stored square when t is exactly the distance
// tolerance (no rounding from squaring it again), else t * t.
inline double Bound2(double t) { return t == Dist() ? Dist2() : t * t; }

}  // namespace brGeomEps

#endif
