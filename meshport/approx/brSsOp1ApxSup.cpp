// Support of the approximation: tolerance limits of faces and half-edges, the border of a face
// grid and its rows and columns, chains of edge half-edges, tangent continuity of half-edge
// sequences, and side curves rounded to six significant digits.
#include "brSsOp1ApxSup.h"

#include <cmath>
#include <vector>

#include "brAdvOp0.h"
#include "brEdSeq.h"
#include "brFcSet.h"
#include "brOpUtil.h"
#include "brSsOp0.h"

using namespace brOpUtil;

namespace brApxSup {

// Falls back to a straight line from h's vertex to the mate's vertex, or to the next half-edge's
// vertex without a mate, when the edge has no curve data. A null half-edge or one without an edge
// gives an empty curve.
brCurve DirCurve(brHalf const *h) {
  brEdge *e = h ? h->HfEd() : nullptr;
  if (!e) return brCurve();
  if (HasData(e->EdCv())) return h->HfCv();
  brCurve c;
  c.SetLine(Pos(h->HfVx()), Pos(h->MateHf() ? h->MateHf()->HfVx() : h->NextHf()->HfVx()),
            e->EdCv() ? e->EdCv()->CvTol() : 0.0);
  return c;
}

// The first double of the attribute's data, read only when the class is 2 and at least one entry
// exists; otherwise 0.0.
double MarkTol(brPtr<brAtData> const &mark) {
  if (!mark || mark->AtSize() < 1 || mark->AtClass() != 2) return 0.0;
  return *static_cast<double const *>(mark->AtData());
}

void SetMark(brElem *e, brPtr<brAtData> const &mark) {
  if (e && mark) e->SetAttr(brPtr<brAtData>(mark->Copy()), 0);
}

// Goes by the attribute's name alone, so an element marked with another value also counts as
// marked.
bool HasMark(brElem const *e, brPtr<brAtData> const &mark) {
  return e && mark && e->FindAttr(mark->AtName()) != nullptr;
}

void DelMark(brElem *e, brPtr<brAtData> const &mark) {
  if (HasMark(e, mark)) e->DelAttr(mark->AtName(), 0);
}

// Tests that no third edge meets h at its start vertex: the half-edge that follows h's mate there
// must be the mate of h's predecessor. An edge ending free at that vertex passes too, its
// predecessor being its own mate.
bool TwoEdged(brHalf const *h) {
  brHalf *p = h ? h->PrevHf() : nullptr, *m = h ? h->MateHf() : nullptr;
  return p && m && p->HfEd() && p->MateHf() == m->NextHf();
}

}  // namespace brApxSup

using namespace brApxSup;

namespace {

// The half-edges of a loop from its first one.
std::vector<brHalf *> LoopHalves(brLoop const *l) {
  // The size cap ends the walk on a damaged loop that does not come back to its first half-edge.
  std::vector<brHalf *> hs;
  brHalf *h0 = l ? l->LpHf() : nullptr, *h = h0;
  if (!h0) return hs;
  do {
    hs.push_back(h);
    h = h->NextHf();
  } while (h && h != h0 && hs.size() < 10000000);
  return hs;
}

brFace *FaceOf(brHalf const *h) { return h && h->HfLp() ? h->HfLp()->LpFc() : nullptr; }

bool HasSurface(brHalf const *h) {
  brFace *f = FaceOf(h);
  return f && f->FcSf();
}

}  // namespace

// ---- tolerance limits ------------------------------------------------------------------------

double brAdvOp1::FaceTol(brFace *f, double t) {
  brSurface *s = f ? f->FcSf() : nullptr;
  if (!s || s->TstAuto() || !s->SfData()) return t;
  double dt = Eps()->DistTol();
  // Listed around the parameter square, so that side (j + 2) % 4 lies opposite side j.
  brCurve side[4] = {s->IsoCurve(3, 0.0), s->IsoCurve(1, 1.0), s->IsoCurve(3, 1.0).Reversed(),
                     s->IsoCurve(1, 0.0).Reversed()};
  brVector mid[4];
  for (int j = 0; j < 4; j++) side[j].Eval(0.5, &mid[j], nullptr, nullptr);
  for (int j = 0; j < 4; j++) {
    brCurve const &o = side[(j + 2) % 4];
    // A side shrunk to a point is not projected onto, but its pair is still measured the other
    // way, from the point to the opposite side.
    if (o.IsPoint()) continue;
    double d = 0.0;
    if (!o.Project(mid[j], nullptr, nullptr, &d, 1, t, 0, 0.5)) continue;
    // Each distance above DistTol becomes the limit for the sides still to come: 0.3 from the
    // first side and 0.2 from the second leave 0.2.
    if (d > dt) {
      t = d;
      continue;
    }
    // Opposite sides that touch are passed over only when IsDegen answers 1 or 2 for that
    // direction. Otherwise the tiny distance is returned at once, so the result can lie below
    // DistTol.
    int closed = s->IsDegen(j % 2 == 0 ? 3 : 1);
    if (closed != 1 && closed != 2) return d;
  }
  return t;
}

// Measures from the middle of h to the other half-edges of its face, those of inner loops
// included. Without a face surface or an edge, t comes back unchanged.
double brAdvOp1::HalfEdgeTol(brHalf *h, double t) {
  brFace *f = FaceOf(h);
  if (!f || !f->FcSf() || !h->HfEd()) return t;
  double dt = Eps()->DistTol();
  brVector m;
  DirCurve(h).Eval(0.5, &m, nullptr, nullptr);
  for (brLoop *l = f->TopLp(); l; l = l->NextLp())
    for (brHalf *o : LoopHalves(l)) {
      if (o == h || !o->HfEd()) continue;
      brCurve c = DirCurve(o);
      brVector foot;
      double prm = 0.0, d = 0.0;
      if (!c.Project(m, &foot, &prm, &d, 1, t, 0, 0.5)) continue;
      // The neighbours touch the edge at the shared vertices: those feet do not count.
      if (o == h->PrevHf() && (std::fabs(prm - 1.0) <= Eps()->PrmTol() || foot.IsSame(c.EndPnt(), dt)))
        continue;
      if (o == h->NextHf() && (std::fabs(prm) <= Eps()->PrmTol() || foot.IsSame(c.StrPnt(), dt)))
        continue;
      t = d;
      // Here the result stops at DistTol, unlike in FaceTol: with DistTol 0.001, a distance of
      // 0.0004 returns 0.001.
      if (d < dt) return dt;
    }
  return t;
}

// ---- face grids ------------------------------------------------------------------------------

brArray<brHalf *> brAdvOp1::GridLoop(brArray<brSurface *> const &surfaces) {
  brArray<brHalf *> out;
  for (int i = 0; i < surfaces.Size(); i++) brRndOp0::CheckSurfaceSet(surfaces[i], 2);
  if (surfaces.Size() < 1) return out;
  brFcSet set;
  for (int i = 0; i < surfaces.Size(); i++) set.Insert(surfaces[i]->SfFc(), -1);
  brFcSet group = set.Split(0, 1);
  // Faces still in the set after one group was split off mean that the surfaces do not hang
  // together.
  if (set.Size() > 0) return out;
  brArray<brEdSeq> border = group.EdSeqs(0);
  // A grid with a hole has more than one border and a closed one has none; both give an empty
  // list.
  if (border.Size() != 1) return out;
  for (int i = 0; i < border[0].Size(); i++) out.Insert(border[0][i], -1);
  return out;
}

namespace {

// Crosses the grid from the row (or column) half-edge r to the next one straight on through
// r's end vertex; null when that vertex is not a grid vertex of four edges.
brHalf *StraightOn(brHalf *r) {
  // Turning about r's end vertex gives n and r2 on one side and R on the other. P equal to R means
  // that only two edges meet there. With three edges r2 would be R's own mate, and the last test
  // fails.
  brHalf *n = r->NextHf(), *mr = r->MateHf();
  if (!n || !mr) return nullptr;
  brHalf *P = n->MateHf(), *R = mr->PrevHf();
  if (!P || !R || P == R || !R->MateHf()) return nullptr;
  brHalf *r2 = P->NextHf();
  if (!r2 || !r2->HfEd() || r2->MateHf() != R->MateHf()->PrevHf()) return nullptr;
  return r2;
}

// An inner row or column of k half-edges from first, which must end where the next half-edge of
// its last one is the border half-edge stop; false when the walk fails.
bool WalkLine(brHalf *first, int k, brHalf *stop, brEdSeq *out) {
  brHalf *r = first;
  for (int i = 0; i < k; i++) {
    if (!r || !r->HfEd() || !HasSurface(r) || !HasSurface(r->MateHf())) return false;
    out->Insert(r, -1);
    // No step follows the last half-edge, because its end vertex lies on the border, where
    // StraightOn would fail.
    if (i + 1 < k) r = StraightOn(r);
  }
  return r->NextHf() == stop;
}

brEdSeq Side(std::vector<brHalf *> const &L, int from, int k, bool mated) {
  brEdSeq s;
  for (int i = 0; i < k; i++) s.Insert(L[from + i], -1);
  if (mated) s.Mate();
  return s;
}

}  // namespace

// Gives b + 1 rows of a half-edges and a + 1 columns of b half-edges. A grid of 2 by 3 faces has a
// loop of 10 and yields 4 rows and 3 columns. Both outputs are cleared first and filled only on
// success, so a return of 0 leaves them empty.
int brAdvOp1::GridRows(brArray<brHalf *> const &loop, brArray<brEdSeq> *rows,
                       brArray<brEdSeq> *cols) {
  if (rows) rows->Clear();
  if (cols) cols->Clear();
  int n = loop.Size();
  if (n < 4 || n % 2) return 0;
  for (int i = 0; i < n; i++)
    if (!loop[i] || !loop[i]->HfEd() || !loop[i]->MateHf()) return 0;
  std::vector<int> corners;
  for (int i = 0; i < n; i++) {
    brHalf *h = loop[i], *p = loop[(i + n - 1) % n];
    // At a corner one face holds both border half-edges. At any other border vertex exactly one
    // inner edge must come in between, which the test on q checks.
    if (h->PrevHf() == p) {
      corners.push_back(i);
      if (corners.size() > 4) return 0;
      continue;
    }
    brHalf *q = h->PrevHf() ? h->PrevHf()->MateHf() : nullptr;
    if (!q || q->PrevHf() != p) return 0;
  }
  if (corners.size() != 4) return 0;
  std::vector<brHalf *> L(n);
  for (int i = 0; i < n; i++) L[i] = loop[(i + corners[0]) % n];
  // Corners at 1, 3, 6 and 8 in a loop of 10 give c1 = 2, c2 = 5, c3 = 7, hence a = 2 and b = 3;
  // the opposite sides must then count 7 - 5 = 2 and 10 - 7 = 3.
  int c1 = corners[1] - corners[0], c2 = corners[2] - corners[0], c3 = corners[3] - corners[0];
  int a = c1, b = c2 - c1;
  if (c3 - c2 != a || n - c3 != b) return 0;

  brArray<brEdSeq> R, C;
  R.Insert(Side(L, 0, a, false), -1);
  for (int i = 1; i < b; i++) {
    // The predecessor of L[n - i] runs along row i out to the border, so its mate starts the row
    // inwards. In the loop of 10, row 1 starts before L[9] and must end at L[3].
    brHalf *p = L[n - i]->PrevHf();
    brEdSeq row;
    if (!p || !WalkLine(p->MateHf(), a, L[c1 + i], &row)) return 0;
    R.Insert(row, -1);
  }
  // This side runs against the first row in the loop; taking the mates makes all rows point the
  // same way. The first column needs the same.
  R.Insert(Side(L, c2, a, true), -1);

  C.Insert(Side(L, c3, b, true), -1);
  for (int j = 1; j < a; j++) {
    brHalf *p = L[j]->PrevHf();
    brEdSeq col;
    if (!p || !WalkLine(p->MateHf(), b, L[c3 - j], &col)) return 0;
    C.Insert(col, -1);
  }
  C.Insert(Side(L, c1, b, false), -1);
  if (rows) *rows = R;
  if (cols) *cols = C;
  return 1;
}

// ---- edge chains -----------------------------------------------------------------------------

brArray<brHalf *> brAdvOp1::ChainHalfEdges(brArray<brCurve *> const &curves) {
  brArray<brHalf *> out;
  for (int i = 0; i < curves.Size(); i++) brRndOp0::CheckCurveSet(curves[i], 2, 2);
  brEdSeq pool;
  std::vector<brEdge *> edges;
  for (int i = 0; i < curves.Size(); i++) {
    brEdge *e = curves[i]->CvEd();
    for (brEdge *o : edges)
      if (o == e) return out;  // a curve listed twice is no chain
    edges.push_back(e);
    // With both half-edges of each edge in the pool, an open chain closes into one sequence there
    // and back, while a ring falls into two, one per direction.
    pool.Insert(e->LfHf(), -1);
    pool.Insert(e->RtHf(), -1);
  }
  if (pool.Size() == 0) return out;
  std::vector<brEdSeq> seqs;
  std::vector<brEdge *> taken;
  seqs.push_back(pool.Chain(0));
  for (;;) {
    for (int i = 0; i < seqs.back().Size(); i++) taken.push_back(seqs.back()[i]->HfEd());
    int next = -1;
    // Looks for a leftover half-edge whose edge was already used, which is the other direction of
    // a ring. Edges foreign to the chains stay in the pool and cause the empty result below.
    for (int i = 0; i < pool.Size() && next < 0; i++)
      for (brEdge *e : taken)
        if (pool[i]->HfEd() == e) {
          next = i;
          break;
        }
    if (next < 0) break;
    seqs.push_back(pool.Chain(next));
  }
  // Curves that the chains did not reach are apart from them.
  if (pool.Size() > 0) return out;
  if (seqs.size() == 1) {
    brEdSeq const &s = seqs[0];
    brArray<brVertex *> ends;
    if (s.CheckSeq(&ends, nullptr, nullptr) != 0 || ends.Size() != 2) return out;
    // Half the sequence, counted from one end vertex, passes each edge once. Three edges give m =
    // 6, and start = 4 picks entries 4, 5 and 0.
    int m = s.Size(), start = -1;
    for (int i = 0; i < m && start < 0; i++)
      if (s[i]->HfVx() == ends[0]) start = i;
    if (start < 0 || m % 2) return out;
    for (int i = 0; i < m / 2; i++) out.Insert(s[(start + i) % m], -1);
    return out;
  }
  if (seqs.size() == 2) {
    // The two directions of a ring must match in length; the first one is handed out. Three or
    // more sequences leave the list empty.
    if (seqs[0].Size() != seqs[1].Size()) return out;
    if (seqs[0].CheckSeq(nullptr, nullptr, nullptr) != 0 ||
        seqs[1].CheckSeq(nullptr, nullptr, nullptr) != 0)
      return out;
    for (int i = 0; i < seqs[0].Size(); i++) out.Insert(seqs[0][i], -1);
  }
  return out;
}

// Compares neighbours only, not the last with the first, so a closed sequence is not tested at its
// seam. Fewer than two half-edges pass.
int brAdvOp1::IsSeqWithinTol(brArray<brHalf *> const &seq, double t) {
  for (int i = 0; i + 1 < seq.Size(); i++) {
    brCurve a = DirCurve(seq[i]).WithTol(t), b = DirCurve(seq[i + 1]).WithTol(t);
    if (!a.Continuity(b, 1)) return 0;
  }
  return 1;
}

// ---- six significant digits ------------------------------------------------------------------

double brAdvOp1::Sig6(double x) {
  // Zero has no logarithm, and infinities and NaN cannot be scaled, so they pass through
  // unchanged.
  if (x == 0.0 || !std::isfinite(x)) return x;
  double a = std::fabs(x);
  int e = static_cast<int>(std::floor(std::log10(a)));
  // Scale by a whole power of ten (exact up to 1e22) so that the rounding step is exact.
  double r;
  if (e <= 5 && e >= -300) {
    // For 1234.5678, e is 3 and c is 100; 123456.78 rounds to 123457 and gives 1234.57.
    double c = std::pow(10.0, 5 - e);
    r = std::floor(a * c + 0.5) / c;
  } else {
    // Large values, and values so small that the scale would overflow.
    double d = std::pow(10.0, e - 5);
    // For 12345678, e is 7 and d is 100, which gives 12345700.
    r = std::floor(a / d + 0.5) * d;
  }
  // The magnitude was rounded without its sign, so x and -x round to opposite values.
  return x < 0.0 ? -r : r;
}

brVector brAdvOp1::SigVec6(brVector const &v) {
  return brVector(Sig6(v.X()), Sig6(v.Y()), Sig6(v.Z()));
}

brCurve brAdvOp1::SideCurve(brCurve const &c) {
  double tol = Eps()->SecTol();
  brCurve out;
  if (!c.CvData() || c.CvType() == 1) {
    out.SetLine(SigVec6(c.StrPnt()), SigVec6(c.EndPnt()), tol);
    return out;
  }
  if (c.CvType() == 2) {
    brVector S = SigVec6(c.StrPnt()), E = SigVec6(c.EndPnt()), A = SigVec6(c.StrVec()),
             B = SigVec6(c.EndVec());
    // The end derivatives of a cubic are three times its outer control legs, hence the thirds.
    // Ends and derivatives are rounded before this step, so the inner control points may carry
    // more digits.
    brVector p[4] = {S, S + A / 3.0, E - B / 3.0, E};
    out.SetBez3(p, tol);
    return out;
  }
  brArray<double> prm;
  brArray<brVector> pts, vec;
  c.KnotData(&prm, &pts, &vec);
  for (int i = 0; i < prm.Size(); i++) prm[i] = Sig6(prm[i]);
  for (int i = 0; i < pts.Size(); i++) pts[i] = SigVec6(pts[i]);
  for (int i = 0; i < vec.Size(); i++) vec[i] = SigVec6(vec[i]);
  out.SetCompoPnt(prm, pts, vec, 0.0, tol);
  // The curve is rebuilt from knot data alone, so the direction flag of c has to be applied again.
  return c.TstDir() ? out.Reversed() : out;
}

std::vector<brVector> brApxSup::PatchQuarterPoints(brSurface const &s) {
  std::vector<brVector> out;
  brArray<double> U, V;
  if (s.SfData() && s.SfType() == 3) s.KnotData(&U, &V, nullptr, nullptr, nullptr, nullptr);
  // A surface without composite knot data counts as one patch over the whole parameter square.
  if (U.Size() < 2 || V.Size() < 2) {
    double one[2] = {0.0, 1.0};
    U = brArray<double>(one, 2);
    V = brArray<double>(one, 2);
  }
  // Each patch adds 25 points, u running fastest, and patches follow along U first. Points on a
  // shared patch border appear once per patch: 3 knots in U and 2 in V give 50 entries.
  for (int b = 0; b + 1 < V.Size(); b++)
    for (int a = 0; a + 1 < U.Size(); a++)
      for (int j = 0; j <= 4; j++)
        for (int i = 0; i <= 4; i++) {
          brVector p;
          s.Eval(U[a] + (U[a + 1] - U[a]) * i / 4.0, V[b] + (V[b + 1] - V[b]) * j / 4.0, &p, nullptr, nullptr,
                 nullptr);
          out.push_back(p);
        }
  return out;
}
