// One polygon set from the Gregory patches over the regions of a divided face boundary: the
// quick fan of the centre to the boundary's corners for one division, else each patch
// tessellated (inside its region when a tolerance is given) and the pieces merged, with the
// midpoints that only served to build the patches taken out of straight sides again.
#include <algorithm>
#include <vector>

#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brSfLib0.h"

namespace {

// Starts of the faces of exactly three indices that use point p (at most three are listed),
// each with the offset of p inside it.
struct Use3 {
  int start, at;
};

std::vector<Use3> TrisUsing(brArray<int> const &idx, int p) {
  std::vector<Use3> r;
  int n = idx.Size(), s = 0;
  while (s < n && r.size() < 3) {
    int e = s;
    while (e < n && idx[e] >= 0) e++;
    if (e - s == 3)
      for (int k = 0; k < 3; k++)
        if (idx[s + k] == p) {
          r.push_back({s, k});
          break;
        }
    s = e + 1;
  }
  return r;
}

int FirstEqual(brPolygon const &P, brVector const &x) {
  double dt = brGeomEps::Dist();
  for (int i = 0; i < P.PntSize(); i++)
    if ((P.GetPnt(i) - x).IsZero(dt)) return i;
  return -1;
}

// Every index list that runs parallel to the point index list.
std::vector<brArray<int> *> Lists(brPolygon &P) {
  std::vector<brArray<int> *> r{&P.GetIdx_()};
  int n = P.IdxSize();
  for (brArray<int> *l : {&P.GetNormIdx_(), &P.GetCrdIdx_(), &P.GetColIdx_()})
    if (l->Size() == n && n > 0) r.push_back(l);
  return r;
}

// The first two triangles at the first point equal to mid, when no third one uses it: the
// index positions of (m, q1, r1) and (m, q2, r2), each read from m.
bool PairAt(brPolygon &P, brVector const &mid, int &a, int &b, int &c, int &d, int &e, int &f) {
  int p = FirstEqual(P, mid);
  if (p < 0) return false;
  std::vector<Use3> t = TrisUsing(P.GetIdx_(), p);
  if (t.size() != 2) return false;
  auto pos = [](Use3 const &u, int k) { return u.start + (u.at + k) % 3; };
  a = pos(t[0], 0), b = pos(t[0], 1), c = pos(t[0], 2);
  d = pos(t[1], 0), e = pos(t[1], 1), f = pos(t[1], 2);
  return true;
}

// Gives the quadrilateral of the two triangles at midpoint m its other diagonal, so that m
// stays in one triangle only.
void FlipAt(brPolygon &P, brVector const &mid) {
  int a, b, c, d, e, f;
  if (!PairAt(P, mid, a, b, c, d, e, f)) return;
  brArray<int> &idx = P.GetIdx_();
  int q1 = idx[b], r1 = idx[c], q2 = idx[e], r2 = idx[f];
  int n1[3], n2[3];
  if (r2 == q1) {
    int x[3] = {a, e, c}, y[3] = {b, c, e};
    for (int k = 0; k < 3; k++) n1[k] = x[k], n2[k] = y[k];
  } else if (q2 == r1) {
    int x[3] = {a, b, f}, y[3] = {c, f, b};
    for (int k = 0; k < 3; k++) n1[k] = x[k], n2[k] = y[k];
  } else {
    return;
  }
  for (brArray<int> *l : Lists(P)) {
    int v1[3], v2[3];
    for (int k = 0; k < 3; k++) v1[k] = (*l)[n1[k]], v2[k] = (*l)[n2[k]];
    (*l)[a] = v1[0], (*l)[b] = v1[1], (*l)[c] = v1[2];
    (*l)[d] = v2[0], (*l)[e] = v2[1], (*l)[f] = v2[2];
  }
}

// Joins the two triangles at a straight side's midpoint into one that does not use it.
void JoinAt(brPolygon &P, brVector const &mid) {
  int a, b, c, d, e, f;
  if (!PairAt(P, mid, a, b, c, d, e, f)) return;
  brArray<int> &idx = P.GetIdx_();
  int from;
  if (idx[b] == idx[f])
    from = e;
  else if (idx[e] == idx[c])
    from = f;
  else
    return;
  int s2 = std::min(d, std::min(e, f));  // the second triangle's start
  for (brArray<int> *l : Lists(P)) {
    (*l)[a] = (*l)[from];
    l->Remove(4, s2);
  }
}

}  // namespace

brPolygon &brSfLib0::PatchPolygon(brPolygon &out, brArray<brBound> const &regions, brArray<brSurface> const &patches,
                                  brArray<int> const &kinds, brArray<brVector> const &mids, int mode, int normals,
                                  int count, double tol) {
  int nr = regions.Size();
  if (count == 1 && nr > 1) {
    brPolygon R;
    int first = 0;
    bool anyQuad = false;
    for (int k = 0; k < nr && !anyQuad; k++)
      if (regions[k].Size(0) == 4) {
        first = k;
        anyQuad = true;
      }
    std::vector<int> inc;
    int after = 0;
    for (int s = 0; s < nr; s++) {
      int k = (first + s) % nr;
      if (regions[k].Size(0) == 4) {
        inc.push_back(k);
        after = 0;
      } else if (!anyQuad || (++after % 2) == 0) {
        inc.push_back(k);
      }
    }
    brBound const &r0 = regions[0];
    int fl = r0.DataFlag();
    auto eval = [&](int k, double u, double v) {
      brVector p, nrm;
      if (k < patches.Size()) patches[k].Eval(u, v, &p, nullptr, nullptr, &nrm);
      return nrm;
    };
    R.AddPnt(r0.Size(0) > 2 ? r0[2].StrPnt() : r0[0].StrPnt());
    if (normals) R.AddNorm(eval(0, 1.0, 1.0));
    if ((fl & 2) && r0.Size(0) > 2) R.AddCrd(r0.Coord(2));
    if ((fl & 4) && r0.Size(0) > 2) R.AddCol(r0.Color(2));
    for (int k : inc) {
      brBound const &r = regions[k];
      R.AddPnt(r[0].StrPnt());
      if (normals) R.AddNorm(eval(k, 0.0, 0.0));
      if ((fl & 2) && (r.DataFlag() & 2)) R.AddCrd(r.Coord(0));
      if ((fl & 4) && (r.DataFlag() & 4)) R.AddCol(r.Color(0));
    }
    int nf = static_cast<int>(inc.size());
    for (int k = 0; k < nf; k++) {
      R.AddIdx(0);
      R.AddIdx(k + 1);
      R.AddIdx(k + 1 < nf ? k + 2 : 1);
      R.AddIdx(-1);
    }
    if (R.CrdSize() != R.PntSize()) R.ClrCrd();
    if (R.ColSize() != R.PntSize()) R.ClrCol();
    R.GetFlag_() = 3;
    out = R;
    return out;
  }

  brPolygon S;
  bool started = false;
  for (int k = 0; k < nr && k < patches.Size(); k++) {
    brBound const &r = regions[k];
    int kind = k < kinds.Size() ? kinds[k] : 0;
    int div = kind != 0 ? count / (2 * kind) : count;
    brBound empty;
    brBound const &trim = tol > 0.0 ? r : empty;
    int fl = r.DataFlag(), rn = r.Size(0);
    brVector K[4], L[4];
    bool useK = (fl & 2) && tol <= 0.0 && rn >= 3, useL = (fl & 4) && tol <= 0.0 && rn >= 3;
    for (int c = 0; c < 4 && (useK || useL); c++) {
      int src = c < rn ? c : 2;
      if (useK) K[c] = r.Coord(src);
      if (useL) L[c] = r.Color(src);
    }
    brSurface sf = patches[k];
    brPolygon piece = sf.TrimPolygon(trim, mode, normals, -div, tol, useK ? K : nullptr, useL ? L : nullptr);
    brArray<int> &idx = piece.GetIdx_();
    int m = idx.Size();
    if (m >= 2 && idx[m - 1] < 0 && idx[m - 2] < 0)
      for (brArray<int> *l : Lists(piece)) l->Resize(l->Size() - 1);
    if (piece.PntSize() <= 4)
      for (int i = 0; i < mids.Size(); i++) FlipAt(piece, mids[i]);
    if (!started) {
      S = piece;
      started = true;
    } else {
      S.Merge(piece);
    }
  }
  if (!started) S.GetFlag_() = 3;
  if (mids.Size() > 0) {
    double dt = brGeomEps::Dist();
    S.Unify(dt);
    for (int i = 0; i < mids.Size(); i++) JoinAt(S, mids[i]);
    S.Unify(dt);
  }
  out = S;
  return out;
}
