// The work data of a rounding run of polygon vertices (brSsOp0::VtxRndWeights,
// brSsOp0::VtxRndPoints): the loop centres, taken once, and the result of the run.
#ifndef BR_SS_OP_ROUND_H
#define BR_SS_OP_ROUND_H

#include <unordered_map>

#include "brOpUtil.h"

class brSsOp0;

namespace brRound {

extern double const K;   // 2 - sqrt 2
extern double const C3;  // the extra pull of a vertex of valence 3

// Rounded positions and tangents of a set of vertices, read from the polygon as it is.
struct Rounded {
  std::unordered_map<brVertex *, brVector> pos;
  std::unordered_map<brHalf *, brVector> tan;
};

// The mean of the positions of a loop's vertices.
brVector LoopMean(brLoop *l);
// 1 - the shell factor of s ("S@RndFact", 0 by default), clamped to [0.5, 1.5].
double ShellPull(brShell *s);
// What a half-edge factor's displacement of an edge point is divided by on shell s.
double EdgePointDivisor(brShell *s);

// Loop centres taken from the positions as they are when first asked for, so that they stay
// what they were while the run moves vertices; nothing of them is left on the loops.
class Rounder {
public:
  brVector LoopCentre(brLoop *l);

private:
  std::unordered_map<brLoop *, brVector> m_cen;
};

// Makes a run's centres the ones the rounding of op reads while it lives.
class RunScope {
public:
  RunScope(brSsOp0 *op, Rounder &r);
  ~RunScope();
  RunScope(RunScope const &) = delete;
  RunScope &operator=(RunScope const &) = delete;

private:
  brSsOp0 *m_op;
  Rounder *m_was;
};

}  // namespace brRound

#endif
