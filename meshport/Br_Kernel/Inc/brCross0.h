// brCross0: the crossing library at levels 0 and 1: a point against another point, a curve,
// a surface and face boundaries. Level 1 (brCross1.h) keeps these and adds the crossings.
#ifndef BR_CROSS0_H
#define BR_CROSS0_H

#include "brCross.h"

class brCross0 : public brCross {
public:
  int MapPnt(brPoint const &a, brPoint const &b, brPoint *out) override;
  int CvCrossPnt(brCurve const &c, brPoint const &p, brPoint *out) override;
  int SfCrossPnt(brSurface const &s, brPoint const &p, brPoint *out, int outer) override;
  int PntInBounds(brArray<brBound> const &bounds, brPoint const &p, brPoint *out, brVector *normal, int onKnown,
                  int planar) override;
  int PntInBound(brBound const &b, brPoint const &p, brPoint *out, brVector *normal, int onKnown,
                 int planar) override;

  // The world's crossing library; a level-0 library of the module's own when the world has
  // none installed.
  static brCross &InUse();
};

#endif
