// Straight lines through two points (parameter 0 at the first, 1 at the second), taken
// unbounded: the foot of a point and the crossing or closest approach of two lines, with the
// statuses the polyline and polygon queries decide on. Tolerances are the current world's.
#ifndef BR_SEG_LINE_H
#define BR_SEG_LINE_H

#include "brVector.h"

// Status of brLineCross.
enum {
  brLINE_APART = 0,     // parallel (or a line of no length) and apart
  brLINE_ONE = 1,       // parallel (or of no length) and touching within the distance tolerance
  brLINE_MEET = 3,      // one crossing point: the two closest points coincide
  brLINE_PASS = -1      // skew: the closest points differ
};

// Foot of q on the line a-b and its parameter; a line of no length answers its midpoint
// (parameter 0.5). Returns the distance from q to the foot.
double brLineFoot(brVector const &a, brVector const &b, brVector const &q, brVector *foot,
                  double *t);

// Crossing of the lines a0-a1 and b0-b1. For MEET and PASS the closest points and their
// parameters; for parallel or degenerate lines the midpoint of b and its foot on a (both
// midpoints when a has no length too). Outputs may be null.
int brLineCross(brVector const &a0, brVector const &a1, brVector const &b0, brVector const &b1,
                brVector *pa, brVector *pb, double *ta, double *tb);

// Where point p lies against the closed loop of n straight sides from corner k to corner
// k + 1 (the last back to corner 0), with the loop's normal nrm: 0 outside, 1 on a side
// (within the distance tolerance), 2 inside. With inPlane set, p and the corners are taken
// to lie in one plane; otherwise both are first projected along nrm. Decided by counting
// the sides a ray from p crosses, aimed at each side in turn until a ray meets no corner
// and runs along no side; 0 when no such ray is found.
int brPntInLoop(brVector const *corner, int n, brVector const &p, brVector const &nrm,
                int inPlane);

#endif
