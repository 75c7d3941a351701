// A grid of faces merged into one face with one approximated surface.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "brAdvOp0.h"
#include "brEdSeq.h"
#include "brError.h"
#include "brOpUtil.h"
#include "brSfLib.h"
#include "brSsOp0.h"
#include "brSsOp1ApxSup.h"

using namespace brOpUtil;

namespace {

bool Empty(brSurface const &s) { return s.TstAuto() || !s.SfData(); }

// Grid parameters along one direction: the mean over the sequences of each step of their
// tangent factors. False when a step is not above the parameter slack.
bool MeanParams(brArray<brEdSeq> const &seqs, int n, brArray<double> *out) {
  double g = 100.0 * Eps()->PrmTol();
  if (g < 0) g = Eps()->DistTol();
  std::vector<brArray<double>> f;
  for (int k = 0; k < seqs.Size(); k++) {
    f.push_back(seqs[k].TanFactors());
    if (f.back().Size() != n + 1) return false;
  }
  out->Resize(n + 1);
  (*out)[0] = 0.0;
  for (int i = 1; i <= n; i++) {
    double d = 0.0;
    for (auto const &a : f) d += a[i] - a[i - 1];
    d /= static_cast<double>(f.size());
    if (!(d > g)) return false;
    (*out)[i] = (*out)[i - 1] + d;
  }
  (*out)[n] = 1.0;
  return true;
}

// The tangent along a sequence at its vertex i, scaled to the grid parameters.
brVector SeqTangent(brEdSeq const &seq, brArray<double> const &P, int i) {
  int n = seq.Size();
  if (i == 0) return seq[0]->HfCv().StrVec() / (P[1] - P[0]);
  if (i == n) return seq[n - 1]->HfCv().EndVec() / (P[n] - P[n - 1]);
  return (seq[i - 1]->HfCv().EndVec() + seq[i]->HfCv().StrVec()) / (P[i + 1] - P[i - 1]);
}

brVertex *SeqVertex(brEdSeq const &seq, int i) {
  int n = seq.Size();
  return i < n ? seq[i]->HfVx() : seq[n - 1]->MateHf()->HfVx();
}

// A side vertex breaks the side when an edge from outside the grid ends there: it keeps more
// than two edges once the inner grid line that ends there is gone.
bool IsBreak(brVertex *v) { return Outgoing(v).size() > 3; }

struct Side {
  brEdSeq seq;
  brCurve curve;
  std::vector<int> breaks;   // vertex indices
  std::vector<double> prms;  // 0, the break parameters, 1
};

// The side's edges take the pieces of its curve between the breaks; the vertices between the
// breaks go with the edge before them.
void RebuildSide(Side const &s) {
  brEuler *eu = Eu();
  int n = s.seq.Size();
  size_t next = 0;
  brCurve none;
  // Straight edges first: a vertex goes only between two edges without curve data.
  for (int k = 0; k < n; k++) eu->ChgCvData(s.seq[k]->HfEd(), &none);
  for (int k = 1; k <= n; k++) {
    brHalf *h = s.seq[k - 1];
    bool brk = k == n || (next < s.breaks.size() && s.breaks[next] == k);
    if (!brk) {
      eu->KVE(h->MateHf(), nullptr);
      continue;
    }
    double t0 = s.prms[next], t1 = s.prms[next + 1];
    next++;
    int count = 0;
    brCurve piece = s.curve.Split(t0, t1, &count, nullptr, nullptr);
    if (piece.CvType() == 3 && piece.KnotData(nullptr, nullptr, nullptr) == 1) {
      brArray<brVector> cp = piece.CtlPnts();
      brCurve bez;
      bez.SetBez3(cp.Data(), 0.0);
      piece = bez;
    }
    if (h->HfEd()->RtHf() == h) piece = piece.Reversed();
    piece = piece.WithTol(Cur()->MdlTol());
    eu->ChgCvData(h->HfEd(), &piece);
  }
}


// The bits of a point: samples on a line shared by two patches come out twice, bit for bit.
struct PointBits {
  std::uint64_t w[3];
  bool operator==(PointBits const &o) const { return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2]; }
};
struct PointBitsHash {
  std::size_t operator()(PointBits const &b) const {
    std::uint64_t h = b.w[0] * 0x9E3779B97F4A7C15ull;
    h ^= b.w[1] + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= b.w[2] + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};

// Whether every point lies within tol of one of the surfaces. Neighbouring samples mostly lie on
// the same surface, so each point tries first the surface that took the point before; a point
// met before is not projected again.
bool Near(std::vector<brVector> const &pts, std::vector<brSurface> const &to, double tol) {
  auto within = [&](brVector const &p, size_t k) {
    brVector foot;
    double u = 0.5, v = 0.5, d = 0.0;
    return to[k].Project(p, &foot, &u, &v, &d, 1, tol, 0) && d <= tol;
  };
  std::unordered_set<PointBits, PointBitsHash> seen;
  seen.reserve(pts.size());
  size_t last = 0;
  for (brVector const &p : pts) {
    PointBits key;
    double const c[3] = {p.X(), p.Y(), p.Z()};
    std::memcpy(key.w, c, sizeof key.w);
    if (!seen.insert(key).second) continue;
    bool ok = !to.empty() && within(p, last);
    for (size_t k = 0; k < to.size() && !ok; k++)
      if (k != last && within(p, k)) ok = true, last = k;
    if (!ok) return false;
  }
  return true;
}

// The surface a face shows: its own data, or the one the kernel derives from its boundary.
brSurface Shown(brFace *f) {
  brSurface *s = f->FcSf();
  if (s && !s->TstAuto() && s->SfData()) return s->Copy();
  return f->GenSurface(1, 0);
}

// Whether the surfaces interpolated over the face's boundary (the kernel's own one for the face
// among them: a nearly planar boundary of straight sides gives a plane) lie within tol of the
// surfaces the face replaces.
bool InterpolationFits(brFace *f, std::vector<brSurface> const &to, double tol) {
  brArray<brSurface> N;
  try {
    N = brCurWorld->SfLibCell.InUse->IntplBound(f->GetBound(1, 0), 8);
  } catch (brError const &) {
    return false;
  }
  N.Insert(f->GenSurface(1, 0), -1);
  for (int k = 0; k < N.Size(); k++)
    if (!N[k].SfData() || !Near(brApxSup::PatchQuarterPoints(N[k]), to, tol)) return false;
  return true;
}

}  // namespace

int brAdvOp1::SideBreakParams(brCurve const &side, brArray<brVector> const &pts, brArray<double> *prms) {
  prms->Clear();
  brArray<double> knots;
  side.KnotData(&knots, nullptr, nullptr);
  double tol = 1e-4 * Eps()->DistTol();
  int n = side.CtlNum();
  for (int k = 0; k < pts.Size(); k++) {
    bool found = false;
    for (int i = 3; i < n && !found; i += 3)
      if ((side.CtlPnt(i) - pts[k]).IsZero(tol) && i / 3 < knots.Size()) {
        prms->Insert(knots[i / 3], -1);
        found = true;
      }
    if (!found) return 0;
  }
  return 1;
}

brSurface *brAdvOp1::ApxFaceGrid(brArray<brSurface *> const &surfaces, double tol, int arcLength) {
  brArray<brHalf *> loop = GridLoop(surfaces);
  if (loop.Size() == 0) return nullptr;
  brArray<brEdSeq> rows, cols;
  if (!GridRows(loop, &rows, &cols)) return nullptr;
  int b = rows.Size() - 1, a = cols.Size() - 1;
  if (a < 1 || b < 1) return nullptr;
  for (int j = 0; j <= b; j++)
    if (rows[j].Size() != a || !IsSeqWithinTol(rows[j], tol)) return nullptr;
  for (int i = 0; i <= a; i++)
    if (cols[i].Size() != b || !IsSeqWithinTol(cols[i], tol)) return nullptr;

  brArray<double> U, V;
  if (!MeanParams(rows, a, &U) || !MeanParams(cols, b, &V)) return nullptr;

  // The fitting data at the grid's vertices and edge middles, row by row.
  int nu = a + 1, nv = b + 1;
  brArray<brVector> P(nu * nv), Tu(nu * nv), Tv(nu * nv), Mu(a * nv), Mv(nu * b), none;
  for (int j = 0; j <= b; j++)
    for (int i = 0; i <= a; i++) {
      P[i + j * nu] = Pos(SeqVertex(rows[j], i));
      Tu[i + j * nu] = SeqTangent(rows[j], U, i);
      Tv[i + j * nu] = SeqTangent(cols[i], V, j);
      if (i < a) rows[j][i]->HfCv().Eval(0.5, &Mu[i + a * j], nullptr, nullptr);
      if (j < b) cols[i][j]->HfCv().Eval(0.5, &Mv[i + nu * j], nullptr, nullptr);
    }
  brSurface S0;
  S0.SetCompoPrmEx(U, V, P, Tu, Tv, none, Mu, Mv, 0.0);

  // Knots kept where a side breaks.
  Side sides[4];
  sides[0].seq = rows[0];
  sides[1].seq = rows[b];
  sides[2].seq = cols[0];
  sides[3].seq = cols[a];
  brArray<int> keepU, keepV;
  for (int k = 0; k < 4; k++) {
    int n = sides[k].seq.Size();
    for (int i = 1; i < n; i++)
      if (IsBreak(SeqVertex(sides[k].seq, i))) sides[k].breaks.push_back(i);
  }
  for (int i = 1; i < a; i++)
    if (std::count(sides[0].breaks.begin(), sides[0].breaks.end(), i) ||
        std::count(sides[1].breaks.begin(), sides[1].breaks.end(), i))
      keepU.Insert(i, -1);
  for (int j = 1; j < b; j++)
    if (std::count(sides[2].breaks.begin(), sides[2].breaks.end(), j) ||
        std::count(sides[3].breaks.begin(), sides[3].breaks.end(), j))
      keepV.Insert(j, -1);

  brSurface O = ApxSurface(S0, tol, arcLength, 0, 0, &keepU, &keepV, nullptr, 0);
  if (Empty(O)) O = S0;
  brSurface N = ApxSurface(O, tol, arcLength, 0, 0, nullptr, nullptr, nullptr, 0);
  if (Empty(N)) N = O;
  int kN = N.KnotData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  int kO = O.KnotData(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!(kN <= 1 || kN < kO / 2)) return nullptr;

  // The fitted surface must stand for the faces it replaces, and they for it: the surface the
  // grid's edges span is only an estimate of theirs.
  std::vector<brSurface> given;
  for (int i = 0; i < surfaces.Size(); i++) {
    brSurface g = Shown(surfaces[i]->SfFc());
    if (!g.SfData()) return nullptr;
    given.push_back(g);
  }
  if (!Near(brApxSup::PatchQuarterPoints(O), given, tol)) return nullptr;
  for (brSurface const &g : given)
    if (!Near(brApxSup::PatchQuarterPoints(g), std::vector<brSurface>{O}, tol)) return nullptr;

  // The sides of the merged face and their break parameters; a break that matches no knot of
  // its side refuses the merge before anything changes.
  sides[0].curve = O.IsoCurve(3, 0.0);
  sides[1].curve = O.IsoCurve(3, 1.0);
  sides[2].curve = O.IsoCurve(1, 0.0);
  sides[3].curve = O.IsoCurve(1, 1.0);
  for (Side &s : sides) {
    brArray<brVector> at;
    for (int i : s.breaks) at.Insert(Pos(SeqVertex(s.seq, i)), -1);
    brArray<double> prms;
    if (!SideBreakParams(s.curve, at, &prms)) return nullptr;
    s.prms.push_back(0.0);
    for (int i = 0; i < prms.Size(); i++) s.prms.push_back(prms[i]);
    s.prms.push_back(1.0);
  }

  // The inner edges go, and with them the faces but one.
  brEuler *eu = Eu();
  brSsOp0 *sop = static_cast<brSsOp0 *>(brCurWorld->SsOpCell.Level0);
  brSurface empty;
  auto killInner = [&](brHalf *h) {
    for (brHalf *x : {h, h->MateHf()}) {
      brFace *f = x->HfLp()->LpFc();
      if (f->FcSf() && !f->FcSf()->TstAuto()) eu->ChgSfData(f, &empty);
    }
    sop->KillEdgeChecked(h, h->MateHf(), nullptr, nullptr);
  };
  for (int j = 1; j < b; j++)
    for (int i = 0; i < a; i++) killInner(rows[j][i]);
  for (int i = 1; i < a; i++)
    for (int j = 0; j < b; j++) killInner(cols[i][j]);
  brFace *F = sides[0].seq[0]->HfLp()->LpFc();

  bool plain = true;
  for (Side const &s : sides) {
    if (!s.breaks.empty()) plain = false;
    RebuildSide(s);
  }

  // Four plain sides meeting at four corners: the face keeps the surface they interpolate, as
  // long as that stays within the tolerance of the grid's own surface.
  if (plain) {
    LoopCorners lc;
    brLoop *l = F->OutLp();
    int halves = 0;
    for (brHalf *h = l->LpHf(); h && halves < 5;) {
      halves++;
      h = h->NextHf();
      if (h == l->LpHf()) break;
    }
    if (halves == 4 && WalkLoopCorners(l, 0, &lc) && lc.count == 4 && InterpolationFits(F, given, tol))
      return F->FcSf();
  }
  eu->ChgSfData(F, &O);
  return F->FcSf();
}
