// The rounding of one polygon vertex: its weights from the rounding factors, its rounded
// position, the corner and edge points around it and the tangents of its edges. The result is
// linear in the polygon positions, which the inverse rounding uses.
#ifndef BR_SS_OP_ROUND_H
#define BR_SS_OP_ROUND_H

#include <unordered_map>
#include <vector>

#include "brOpUtil.h"

class brSsOp0;

namespace brRound {

extern double const K;   // 2 - sqrt 2
extern double const C3;  // the extra pull of a vertex of valence 3

struct Weights {
  std::vector<brHalf *> hs;  // outgoing half-edges in rotation order
  std::vector<int> crease;
  std::vector<double> w;
  std::vector<double> fe;  // edge factors, 0 beside a face without surface
  int corner = 0;
  int k = 0;
};

struct Points {
  brVector D;                    // rounded position
  std::vector<brVector> P, E;    // corner points, edge points
  int c = 0;                     // edges with a bare side or a zero factor
  bool border = false;           // an edge with a face without surface
};

// Rounded positions and tangents of a set of vertices, read from the polygon as it is.
struct Rounded {
  std::unordered_map<brVertex *, brVector> pos;
  std::unordered_map<brHalf *, brVector> tan;
};

// The work data of one rounding run: loop centres taken from the positions as they are when
// first asked for, and the tolerances.
class Rounder {
public:
  explicit Rounder(brShell *shell);
  double ShellFactor() const { return m_s; }
  brVector LoopCentre(brLoop *l);

  Weights VtxRndWeights(brVertex *v);
  Points VtxRndPoints(brVertex *v, Weights const &w);
  // The tangent of each outgoing half-edge, scaled as a cubic Bezier derivative.
  std::vector<brVector> VtxTangents(brVertex *v, Weights const &w, Points const &p);
  // The normal N of the corner polygon and, at valence 2, the loop normals Na, Nb.
  void Normals(Weights const &w, Points const &p, brVector *N, brVector *Na, brVector *Nb);
  bool HfRndFrame(brVector const &D, brVector const &N, brVector const &Na, brVector const &Nb,
               Points const &p, int i, brVector *A, brVector *B, brVector *C) const;
  static double TangentScale(brHalf *h, int n);
  double G() const;

  double ptol, dtol;

private:
  double m_s;
  std::unordered_map<brLoop *, brVector> m_cen;
};

}  // namespace brRound

#endif
