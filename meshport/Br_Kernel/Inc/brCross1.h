// brCross1: the level-1 crossing library: the point tests of level 0 and the crossings of
// straight geometry (lines with lines, lines with planes, planes with planes), whose faces'
// straight loops bound the regions crossed.
#ifndef BR_CROSS1_H
#define BR_CROSS1_H

#include "brCross0.h"

class brCvLine;

class brCross1 : public brCross0 {
public:
  int CvCrossCv(brCurve const &a, brCurve const &b, brArray<brPoint> *out) override;
  int SfCrossCv(brSurface const &s, brCurve const &c, brArray<brPoint> *out, int outer) override;
  int SfCrossSfEx(brSurface const &a, brSurface const &b, brArray<brPoint> const &pts, brArray<brCurve> *curves,
                  brArray<int> *first, brArray<int> *second, int outer, int strict) override;
  int SfCrossSf(brSurface const &a, brSurface const &b, brArray<brCurve> *curves, int outer) override;

private:
  // The index of p in the list: an equal point already there (overwritten by p when replace
  // is set), else p appended.
  int AddPnt(brArray<brPoint> &list, brPoint const &p, int replace);
  // Segments between neighbouring points of pts along the line; mode 0 the crossing line of
  // two planes, 1 a boundary line of one of them.
  void LineSegs(brSurface const &a, brSurface const &b, brArray<brPoint> const &pts, brCvLine const &line,
                double tolStart, double tolEnd, double tolLine, brArray<brCurve> &curves, brArray<int> &first,
                brArray<int> &second, int outer, int mode, int strict);
  // Whether the face of a plane needs every segment's midpoint tested (holes, or a turn
  // against the normal).
  int IsConcave(brSurface const &s);
};

#endif
