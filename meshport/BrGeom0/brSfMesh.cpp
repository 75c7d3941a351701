// The trimmed-face mesher: a boundary of two to four corners is meshed as a quad over the
// surface's own division grid, and corner attributes are spread over the mesh by an affine
// plus radial-basis field.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "brError.h"
#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brSfMesh.h"
#include "brSparMat.h"

namespace {

constexpr char kSrc[] = "brSfMesh";
constexpr int kLineAnchors = 2008;

double MeshRbfKernel(double r, double a) { return std::exp(-r / a); }
constexpr double kRadius = 0.25;

double Dist2d(brVector const &a, brVector const &b) { return std::hypot(a.X() - b.X(), a.Y() - b.Y()); }

// The attribute field: an affine part plus radial basis functions at the anchors.
struct Field {
  double coef[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<brVector> anchors;
  std::vector<double> w;  // per anchor, k components
  int k = 2;
};

double Comp(brVector const &x, int c) { return c == 0 ? x.X() : (c == 1 ? x.Y() : x.Z()); }

double MeshAffineEval(Field const &F, int c, double u, double v) {
  return F.coef[3 * c] * u + F.coef[3 * c + 1] * v + F.coef[3 * c + 2];
}

double MeshRbfSum(Field const &F, int c, double u, double v) {
  double s = 0.0;
  for (size_t j = 0; j < F.anchors.size(); j++)
    s += F.w[j * static_cast<size_t>(F.k) + static_cast<size_t>(c)] *
         MeshRbfKernel(Dist2d(brVector(u, v, 0), F.anchors[j]), kRadius);
  return s;
}

brVector MeshRbfEval(Field const &F, double u, double v) {
  double r[3] = {0, 0, 0};
  for (int c = 0; c < F.k; c++) r[c] = MeshAffineEval(F, c, u, v) + MeshRbfSum(F, c, u, v);
  return brVector(r[0], r[1], F.k == 3 ? r[2] : 0.0);
}

// Least-squares affine part over the anchors; the defaults stay with fewer than three anchors
// or a singular system.
void MeshAffineFit(Field &F, std::vector<brVector> const &vals) {
  size_t n = F.anchors.size();
  if (n < 3) return;
  double M[9] = {0}, rhs[3][3] = {{0}};
  for (size_t i = 0; i < n; i++) {
    double u = F.anchors[i].X(), v = F.anchors[i].Y();
    double row[3] = {u, v, 1.0};
    for (int a = 0; a < 3; a++)
      for (int b = 0; b < 3; b++) M[3 * a + b] += row[a] * row[b];
    for (int c = 0; c < F.k; c++)
      for (int a = 0; a < 3; a++) rhs[c][a] += row[a] * Comp(vals[i], c);
  }
  double *inv = brGeomEps::Cur().InvMatrix(M, 3);
  if (!inv) return;
  for (int c = 0; c < F.k; c++)
    for (int a = 0; a < 3; a++)
      F.coef[3 * c + a] = inv[3 * a] * rhs[c][0] + inv[3 * a + 1] * rhs[c][1] + inv[3 * a + 2] * rhs[c][2];
  std::free(inv);
}

// The radial weights for the residuals of the affine part: sparse solve per component, a dense
// inverse where it fails, zero weights where that is singular too.
void MeshRbfSolve(Field &F, std::vector<brVector> const &vals) {
  int n = static_cast<int>(F.anchors.size()), k = F.k;
  F.w.assign(static_cast<size_t>(n * k), 0.0);
  std::vector<double> phi(static_cast<size_t>(n) * static_cast<size_t>(n));
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      phi[static_cast<size_t>(i * n + j)] =
          i == j ? 1.0
                 : MeshRbfKernel(Dist2d(F.anchors[static_cast<size_t>(i)], F.anchors[static_cast<size_t>(j)]), kRadius);
  for (int c = 0; c < k; c++) {
    std::vector<double> r(static_cast<size_t>(n)), x(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; i++) {
      brVector const &p = F.anchors[static_cast<size_t>(i)];
      r[static_cast<size_t>(i)] = Comp(vals[static_cast<size_t>(i)], c) - MeshAffineEval(F, c, p.X(), p.Y());
    }
    try {
      brSparMat M(n);
      for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) M.Set(i, j, phi[static_cast<size_t>(i * n + j)]);
      M.Solve(r.data(), x.data(), nullptr);
    } catch (brError &) {
      std::vector<double> a(phi);
      double *inv = brGeomEps::Cur().InvMatrix(a.data(), n, 0.01 * brGeomEps::Prm());
      std::fill(x.begin(), x.end(), 0.0);
      if (inv) {
        for (int i = 0; i < n; i++) {
          double s = 0.0;
          for (int j = 0; j < n; j++) s += inv[i * n + j] * r[static_cast<size_t>(j)];
          x[static_cast<size_t>(i)] = s;
        }
        std::free(inv);
      }
    }
    for (int i = 0; i < n; i++) F.w[static_cast<size_t>(i * k + c)] = x[static_cast<size_t>(i)];
  }
}

// A field needs at least three anchors (records with a positive flag).
void NeedAnchors(int count, brVector const *prm) {
  double dt = brGeomEps::Dist();
  int all = 0;
  for (int i = 0; i < count; i++)
    if (prm[i].Z() > dt) all++;
  if (count < 1 || all < 3) throw brErrInvMatrix(kSrc, kLineAnchors);
}

// The field through the anchors (records with a positive flag; of coincident ones the first).
Field MeshRbfFit(int count, int k, brVector const *prm, brVector const *val) {
  NeedAnchors(count, prm);
  double dt = brGeomEps::Dist();
  Field F;
  F.k = k;
  std::vector<brVector> vals;
  for (int i = 0; i < count; i++) {
    if (!(prm[i].Z() > dt)) continue;
    brVector p(prm[i].X(), prm[i].Y(), 0.0);
    bool dup = false;
    for (brVector const &q : F.anchors)
      if ((q - p).IsZero(dt)) dup = true;
    if (dup) continue;
    F.anchors.push_back(p);
    vals.push_back(val[i]);
  }
  MeshAffineFit(F, vals);
  MeshRbfSolve(F, vals);
  return F;
}

// Linear fill of the records strictly between anchors a and b.
void MeshLerpRun(brVector const *prm, brVector *val, int k, int a, int b) {
  if (b - a <= 1) return;
  double L = Dist2d(prm[a], prm[b]), dt = brGeomEps::Dist();
  for (int i = a + 1; i < b; i++) {
    double g = L <= dt ? 0.0 : Dist2d(prm[i], prm[a]) / L;
    val[i] = val[a] * (1.0 - g) + val[b] * g;
    if (k == 2) val[i].Z_() = 0.0;
  }
}

// The boundary records of flag 0 filled between anchors, from the end back to the first inside
// point.
void MeshFillRuns(int count, brVector const *prm, brVector *val, int k) {
  double dt = brGeomEps::Dist();
  int b = count - 1;
  for (int i = count - 2; i >= 0; i--) {
    double f = prm[i].Z();
    if (std::fabs(f - 1.0) <= dt) {
      MeshLerpRun(prm, val, k, i, b);
      b = i;
    } else if (std::fabs(f + 1.0) <= dt) {
      break;
    }
  }
}

// The inner values of a side blended between its first and last by the group parameters.
void MeshLerpSide(std::vector<double> const &s, std::vector<brVector> &val) {
  size_t m = val.size();
  for (size_t i = 1; i + 1 < m; i++) val[i] = val.front() * (1.0 - s[i]) + val.back() * s[i];
}

}  // namespace

void brSurface::InterpAttr(int count, brVector const *prm, brVector *val, int k) {
  double dt = brGeomEps::Dist();
  // With no point to fill the field would change nothing: its anchors are only checked (the fit
  // grows with the square of their number).
  if (count < 1 || std::none_of(prm, prm + count, [dt](brVector const &p) { return p.Z() < -dt; })) {
    NeedAnchors(count, prm);
    return;
  }
  Field F = MeshRbfFit(count, k, prm, val);
  for (int i = 0; i < count; i++)
    if (prm[i].Z() < -dt) val[i] = MeshRbfEval(F, prm[i].X(), prm[i].Y());
}

// ---- the mesher -----------------------------------------------------------------------------

namespace {

brVector const kNoCrd(0.0, 0.0, 1.0), kNoCol(-1.0, -1.0, -1.0);

struct Group {
  brBound sides;                 // consecutive sides, running with the group
  std::vector<brVector> cornCrd, cornCol;  // values at the group's corners 0..m
  std::vector<brVector> pts, crd, col, nrm;
  std::vector<double> s;
  brVector Start() const { return sides[0].StrPnt(); }
};

// A straight side: no datum (an automatic curve has none) or a line.
bool Straight(brCurve const &c) { return !c.CvData() || c.CvType() == 1; }

void Tri(brArray<int> &idx, int a, int b, int c) {
  idx.Insert(a, -1);
  idx.Insert(b, -1);
  idx.Insert(c, -1);
  idx.Insert(-1, -1);
}

// The sides starting at a joint that is not tangent-continuous (five: more than four).
std::vector<int> MeshFindCorners(brBound const &B) {
  int N = B.Size(0);
  std::vector<int> cs;
  for (int i = 0; i < N && cs.size() < 5; i++)
    if (B[(i + N - 1) % N].Continuity(B[i], 1) == 0) cs.push_back(i);
  return cs;
}

// Three corners on four sides become four when the side starts meet the surface's four
// parameter corners.
void MeshFixCorners(brBound const &B, brSfData const *d, std::vector<int> &cs) {
  if (cs.size() != 3 || B.Size(0) != 4) return;
  double dt = brGeomEps::Dist();
  brVector pc[4];
  double uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  bool all = true;
  for (int k = 0; k < 4 && all; k++) {
    d->Eval(uv[k][0], uv[k][1], &pc[k], nullptr, nullptr, nullptr);
    bool hit = false;
    for (int i = 0; i < 4; i++)
      if ((B[i].StrPnt() - pc[k]).IsZero(dt)) hit = true;
    all = hit;
  }
  if (all) cs = {0, 1, 2, 3};
}

// The four side groups between the corners (a collapsed side where fewer than four); false
// for a corner count other than 2, 3 or 4.
bool MeshSplitSides(brBound const &B, std::vector<int> const &cs, std::vector<Group> &G) {
  int N = B.Size(0), nc = static_cast<int>(cs.size());
  if (nc < 2 || nc > 4) return false;
  int flags = B.DataFlag();
  bool tex = flags & 2, colr = flags & 4;
  auto cornerCrd = [&](int i) { return tex ? B.Coord(((i % N) + N) % N) : kNoCrd; };
  auto cornerCol = [&](int i) { return colr ? B.Color(((i % N) + N) % N) : kNoCol; };
  // (first side, side count), count 0 for a collapsed side at that corner.
  std::vector<std::pair<int, int>> spec;
  if (nc == 4)
    spec = {{cs[0], cs[1] - cs[0]}, {cs[1], cs[2] - cs[1]}, {cs[2], cs[3] - cs[2]}, {cs[3], N + cs[0] - cs[3]}};
  else if (nc == 3)
    spec = {{cs[0], cs[1] - cs[0]}, {cs[1], cs[2] - cs[1]}, {cs[2], 0}, {cs[2], N + cs[0] - cs[2]}};
  else
    spec = {{cs[0], 0}, {cs[0], cs[1] - cs[0]}, {cs[1], 0}, {cs[1], N + cs[0] - cs[1]}};
  G.assign(4, Group());
  for (int g = 0; g < 4; g++) {
    int first = spec[static_cast<size_t>(g)].first, m = spec[static_cast<size_t>(g)].second;
    Group &gr = G[static_cast<size_t>(g)];
    if (m == 0) {
      brVector p = B[first % N].StrPnt(), cp[4] = {p, p, p, p};
      gr.sides = brBound(1, 0);
      gr.sides[0].SetBez3(cp, 0.0);
      gr.cornCrd = {cornerCrd(first), cornerCrd(first)};
      gr.cornCol = {cornerCol(first), cornerCol(first)};
      continue;
    }
    gr.sides = brBound(m, 0);
    for (int k = 0; k < m; k++) {
      gr.sides.Curve(k) = B.Curve((first + k) % N);
      gr.sides.Cross(k) = B.Cross((first + k) % N);
    }
    for (int k = 0; k <= m; k++) {
      gr.cornCrd.push_back(cornerCrd(first + k));
      gr.cornCol.push_back(cornerCol(first + k));
    }
  }
  return true;
}

// The groups rotated so that G0 starts at S(0,0) and G1 at S(1,0) (left as they are when no
// rotation does).
void MeshAlignSides(brSfData const *d, std::vector<Group> &G) {
  double dt = brGeomEps::Dist();
  brVector s00, s10;
  d->Eval(0, 0, &s00, nullptr, nullptr, nullptr);
  d->Eval(1, 0, &s10, nullptr, nullptr, nullptr);
  if ((G[0].Start() - s00).IsZero(dt) && (G[1].Start() - s10).IsZero(dt)) return;
  for (int i = 1; i < 4; i++)
    if ((G[static_cast<size_t>(i)].Start() - s00).IsZero(dt) &&
        (G[static_cast<size_t>((i + 1) % 4)].Start() - s10).IsZero(dt)) {
      std::rotate(G.begin(), G.begin() + i, G.end());
      return;
    }
}

// One group divided into points with their group parameters and corner values; straight sides
// uniformly into c steps when the mode is not 0 and the tolerance is 0.
void MeshDivideSide(Group &gr, int mode, int c, bool neg, double tol) {
  int m = gr.sides.Size(0);
  brArray<double> cp = gr.sides.ChordPrm();
  for (int r = 0; r < m; r++) {
    brCurve const &cv = gr.sides[r];
    brArray<double> t;
    brArray<brVector> p;
    if (Straight(cv) && mode != 0 && tol == 0.0) {
      for (int i = 0; i <= c; i++) {
        double ti = static_cast<double>(i) / c;
        brVector q;
        cv.Eval(ti, &q, nullptr, nullptr);
        t.Insert(ti, -1);
        p.Insert(q, -1);
      }
    } else {
      cv.Divide(mode, neg ? -c : c, &t, &p, tol);
    }
    // The joint with the side before is this side's first point: it carries this side's corner.
    if (r > 0) {
      gr.crd.back() = gr.cornCrd[static_cast<size_t>(r)];
      gr.col.back() = gr.cornCol[static_cast<size_t>(r)];
    }
    for (int i = r == 0 ? 0 : 1; i < p.Size(); i++) {
      double ti = i < t.Size() ? t[i] : 0.0;
      gr.pts.push_back(p[i]);
      gr.s.push_back(cp[r] + ti * (cp[r + 1] - cp[r]));
      gr.crd.push_back(i == 0 ? gr.cornCrd[static_cast<size_t>(r)] : kNoCrd);
      gr.col.push_back(i == 0 ? gr.cornCol[static_cast<size_t>(r)] : kNoCol);
    }
  }
  gr.crd.back() = gr.cornCrd.back();
  gr.col.back() = gr.cornCol.back();
}

// The parameters of group g's point at group parameter s.
brVector SideUV(int g, double s) {
  switch (g) {
    case 0: return brVector(s, 0, 0);
    case 1: return brVector(1, s, 0);
    case 2: return brVector(s, 1, 0);
    default: return brVector(0, s, 0);
  }
}

void MeshSideNormals(brSfData const *d, std::vector<Group> &G) {
  for (int g = 0; g < 4; g++)
    for (double s : G[static_cast<size_t>(g)].s) {
      brVector uv = SideUV(g, s), nn;
      d->Eval(uv.X(), uv.Y(), nullptr, nullptr, nullptr, &nn);
      G[static_cast<size_t>(g)].nrm.push_back(nn);
    }
}

}  // namespace

bool MeshZipStep(double curA, double nextA, double curB, double nextB) { return (nextB - curA) > (nextA - curB); }

void MeshZipRows(std::vector<int> const &A, std::vector<double> const &pa, std::vector<int> const &B,
                 std::vector<double> const &pb, brArray<int> &idx) {
  size_t a = A.size(), b = B.size();
  if (a == 0 || b == 0) return;
  if (b == 1) {
    for (size_t i = 0; i + 1 < a; i++) Tri(idx, A[i], B[0], A[i + 1]);
    return;
  }
  if (a == 1) {
    for (size_t j = 0; j + 1 < b; j++) Tri(idx, A[0], B[j], B[j + 1]);
    return;
  }
  size_t i = 0, j = 0;
  while (i + 1 < a || j + 1 < b) {
    bool advA;
    if (i + 1 >= a)
      advA = false;
    else if (j + 1 >= b)
      advA = true;
    else
      advA = MeshZipStep(pa[i], pa[i + 1], pb[j], pb[j + 1]);
    if (advA) {
      Tri(idx, A[i], B[j], A[i + 1]);
      i++;
    } else {
      Tri(idx, A[i], B[j], B[j + 1]);
      j++;
    }
  }
}

namespace {

// The surface's grid and the mesh case: 3 a single quad, 1 and 2 strips, 0 the general case,
// for which the grid is thickened where it has no inner line and stripped of its outer ring.
struct InnerGrid {
  int mcase = 0;
  int nu = 0, nv = 0;
  brArray<brVector> gx, gn;           // the surface's grid points and normals
  int m = 0, rows = 0;                // the inside grid, case 0
  std::vector<brVector> rec;          // its parameter records (u, v, -1)
};

InnerGrid MeshInnerGrid(brSfData const *d, std::vector<Group> const &G, int mode, int c, int normals, double tol,
                        brPolygon &P) {
  InnerGrid ig;
  auto match = [&](Group const &a, Group const &b, Group const &x, Group const &y) {
    if (a.pts.size() != 2 || b.pts.size() != 2 || x.pts.size() != y.pts.size()) return false;
    for (size_t i = 1; i + 1 < x.s.size(); i++)
      if (std::fabs(x.s[i] - y.s[i]) > 0.001) return false;
    return true;
  };
  bool c1 = match(G[1], G[3], G[0], G[2]), c2 = match(G[0], G[2], G[1], G[3]);
  int &nu = ig.nu, &nv = ig.nv;
  brArray<brVector> gp;
  d->Divide(mode, c, &nu, &nv, &gp, &ig.gx, normals ? &ig.gn : nullptr, tol);
  if (c1 && c2 && nu == 2 && nv == 2)
    ig.mcase = 3;
  else if (c1 && !c2 && nv == 2)
    ig.mcase = 1;
  else if (c2 && !c1 && nu == 2)
    ig.mcase = 2;
  if (ig.mcase != 0) return ig;
  std::vector<brVector> prm(gp.Data(), gp.Data() + gp.Size()), pts(ig.gx.Data(), ig.gx.Data() + ig.gx.Size());
  std::vector<brVector> nrm;
  if (normals) nrm.assign(ig.gn.Data(), ig.gn.Data() + ig.gn.Size());
  auto evalAt = [&](brVector const &uv, brVector *p, brVector *nn) { d->Eval(uv.X(), uv.Y(), p, nullptr, nullptr, nn); };
  if (nu == 2) {
    std::vector<brVector> p2, x2, n2;
    for (int r = 0; r < nv; r++) {
      brVector a = prm[static_cast<size_t>(2 * r)], b = prm[static_cast<size_t>(2 * r + 1)], mid = (a + b) / 2.0, mp, mn;
      evalAt(mid, &mp, &mn);
      p2.insert(p2.end(), {a, mid, b});
      x2.insert(x2.end(), {pts[static_cast<size_t>(2 * r)], mp, pts[static_cast<size_t>(2 * r + 1)]});
      if (normals) n2.insert(n2.end(), {nrm[static_cast<size_t>(2 * r)], mn, nrm[static_cast<size_t>(2 * r + 1)]});
    }
    prm = p2;
    pts = x2;
    nrm = n2;
    nu = 3;
  }
  if (nv == 2) {
    std::vector<brVector> p2(prm.begin(), prm.begin() + nu), x2(pts.begin(), pts.begin() + nu), n2;
    if (normals) n2.assign(nrm.begin(), nrm.begin() + nu);
    for (int col = 0; col < nu; col++) {
      brVector mid = (prm[static_cast<size_t>(col)] + prm[static_cast<size_t>(nu + col)]) / 2.0, mp, mn;
      evalAt(mid, &mp, &mn);
      p2.push_back(mid);
      x2.push_back(mp);
      if (normals) n2.push_back(mn);
    }
    p2.insert(p2.end(), prm.begin() + nu, prm.end());
    x2.insert(x2.end(), pts.begin() + nu, pts.end());
    if (normals) n2.insert(n2.end(), nrm.begin() + nu, nrm.end());
    prm = p2;
    pts = x2;
    nrm = n2;
    nv = 3;
  }
  int m = ig.m = nu - 2, rows = ig.rows = nv - 2;
  for (int r = 1; r + 1 < nv; r++)
    for (int col = 1; col + 1 < nu; col++) {
      size_t i = static_cast<size_t>(r * nu + col);
      P.AddPnt(pts[i]);
      if (normals) P.AddNorm(nrm[i]);
      ig.rec.push_back(brVector(prm[i].X(), prm[i].Y(), -1.0));
    }
  if (m > 1 && rows > 1) {
    brVector s00, s11, s10, s01;
    d->Eval(0, 0, &s00, nullptr, nullptr, nullptr);
    d->Eval(1, 1, &s11, nullptr, nullptr, nullptr);
    d->Eval(1, 0, &s10, nullptr, nullptr, nullptr);
    d->Eval(0, 1, &s01, nullptr, nullptr, nullptr);
    bool anti = (s10 - s01).Length2() <= (s00 - s11).Length2();
    brArray<int> &idx = P.GetIdx_();
    for (int r = 0; r + 1 < rows; r++)
      for (int col = 0; col + 1 < m; col++) {
        int V = r * m + col, Gx = V + 1, T = V + m;
        if (anti) {
          Tri(idx, V, Gx, T);
          Tri(idx, Gx, T + 1, T);
        } else {
          Tri(idx, V, Gx, T + 1);
          Tri(idx, V, T + 1, T);
        }
      }
  }
  return ig;
}

// The general case: the four groups appended to the inside grid and stitched to it, the
// attributes spread, and the corners that stand twice merged.
brPolygon MeshAssemble(brPolygon &P, std::vector<Group> const &G, InnerGrid &ig, int normals, bool tex, bool colr) {
  brArray<int> &idx = P.GetIdx_();
  int m = ig.m, rows = ig.rows;
  std::vector<brVector> &rec = ig.rec;
  int base[4];
  int order[4] = {0, 2, 3, 1};
  for (int g : order) {
    Group const &gr = G[static_cast<size_t>(g)];
    base[g] = P.PntSize();
    for (size_t i = 0; i < gr.pts.size(); i++) {
      P.AddPnt(gr.pts[i]);
      if (normals) P.AddNorm(gr.nrm[i]);
      brVector uv = SideUV(g, gr.s[i]);
      rec.push_back(brVector(uv.X(), uv.Y(), 0.0));
    }
  }
  auto groupIdx = [&](int g) {
    std::vector<int> r;
    for (size_t i = 0; i < G[static_cast<size_t>(g)].pts.size(); i++) r.push_back(base[g] + static_cast<int>(i));
    return r;
  };
  std::vector<int> row0, rowL, col0, colL;
  std::vector<double> pr0, prL, pc0, pcL;
  for (int col = 0; col < m; col++) {
    row0.push_back(col);
    pr0.push_back(rec[static_cast<size_t>(col)].X());
    rowL.push_back((rows - 1) * m + col);
    prL.push_back(rec[static_cast<size_t>((rows - 1) * m + col)].X());
  }
  for (int r = 0; r < rows; r++) {
    col0.push_back(r * m);
    pc0.push_back(rec[static_cast<size_t>(r * m)].Y());
    colL.push_back(r * m + m - 1);
    pcL.push_back(rec[static_cast<size_t>(r * m + m - 1)].Y());
  }
  MeshZipRows(row0, pr0, groupIdx(0), G[0].s, idx);
  MeshZipRows(groupIdx(2), G[2].s, rowL, prL, idx);
  MeshZipRows(groupIdx(3), G[3].s, col0, pc0, idx);
  MeshZipRows(colL, pcL, groupIdx(1), G[1].s, idx);
  int total = P.PntSize();
  if (tex || colr) {
    std::vector<brVector> crd(static_cast<size_t>(total), kNoCrd), col(static_cast<size_t>(total), kNoCol);
    for (int g : order) {
      Group const &gr = G[static_cast<size_t>(g)];
      for (size_t i = 0; i < gr.pts.size(); i++) {
        size_t at = static_cast<size_t>(base[g]) + i;
        crd[at] = gr.crd[i];
        col[at] = gr.col[i];
        bool known = colr ? !(gr.col[i].X() == -1 && gr.col[i].Y() == -1 && gr.col[i].Z() == -1)
                          : !(gr.crd[i].X() == 0 && gr.crd[i].Y() == 0 && gr.crd[i].Z() == 1);
        if (i == 0 || i + 1 == gr.pts.size()) known = true;
        rec[at].Z_() = known ? 1.0 : 0.0;
      }
    }
    if (tex) {
      brSurface::InterpAttr(total, rec.data(), crd.data(), 2);
      MeshFillRuns(total, rec.data(), crd.data(), 2);
      for (brVector const &v : crd) P.AddCrd(v);
    }
    if (colr) {
      brSurface::InterpAttr(total, rec.data(), col.data(), 3);
      MeshFillRuns(total, rec.data(), col.data(), 3);
      for (brVector const &v : col) P.AddCol(v);
    }
  }
  // The four corners stand twice: the duplicates give way to their first occurrence.
  std::vector<int> remap(static_cast<size_t>(total));
  for (int i = 0; i < total; i++) remap[static_cast<size_t>(i)] = i;
  int last3 = base[3] + static_cast<int>(G[3].pts.size()) - 1, last1 = base[1] + static_cast<int>(G[1].pts.size()) - 1;
  int last0 = base[0] + static_cast<int>(G[0].pts.size()) - 1, last2 = base[2] + static_cast<int>(G[2].pts.size()) - 1;
  std::vector<std::pair<int, int>> dups = {{base[3], base[0]}, {last3, base[2]}, {base[1], last0}, {last1, last2}};
  std::vector<bool> gone(static_cast<size_t>(total), false);
  for (auto [dup, orig] : dups) {
    remap[static_cast<size_t>(dup)] = orig;
    gone[static_cast<size_t>(dup)] = true;
  }
  std::vector<int> shift(static_cast<size_t>(total));
  for (int i = 0, k = 0; i < total; i++) {
    shift[static_cast<size_t>(i)] = k;
    if (!gone[static_cast<size_t>(i)]) k++;
  }
  for (int i = 0; i < idx.Size(); i++)
    if (idx[i] >= 0) idx[i] = shift[static_cast<size_t>(remap[static_cast<size_t>(idx[i])])];
  brPolygon R;
  for (int i = 0; i < total; i++) {
    if (gone[static_cast<size_t>(i)]) continue;
    R.AddPnt(P.GetPnt(i));
    if (normals) R.AddNorm(P.GetNorm(i));
    if (tex) R.AddCrd(P.GetCrd(i));
    if (colr) R.AddCol(P.GetCol(i));
  }
  R.AddIdx(idx);
  R.GetFlag_() = 3;
  return R;
}

}  // namespace

brPolygon brSurface::MeshBound(brBound const &B, int mode, int normals, int n, double tol) {
  brPolygon P;
  int N = B.Size(0);
  if (N < 1) return P;
  bool neg = n < 0;
  // A side is divided at least once: count 0 (and the lowest int, which has no magnitude)
  // runs as 1.
  int c = n < 0 ? (n == INT_MIN ? INT_MAX : -n) : n;
  if (c < 1) c = 1;
  if (mode == 3) {
    mode = 0;
    if (tol > 0.0) tol *= 10.0;
  }
  if (c == 1) tol = 0.0;
  double dt = brGeomEps::Dist();
  Use use(this, 0);
  brSurface S(Need()->Copy());
  if (TstNorm()) S.Reverse();
  brSfData const *d = S.SfData();
  std::vector<int> cs = MeshFindCorners(B);
  MeshFixCorners(B, d, cs);
  std::vector<Group> G;
  if (!MeshSplitSides(B, cs, G)) return P;
  int flags = B.DataFlag();
  bool tex = flags & 2, colr = flags & 4;
  if (cs.size() >= 3) MeshAlignSides(d, G);
  // G2 and G3 run in increasing u and v.
  for (int g = 2; g < 4; g++) {
    Group &gr = G[static_cast<size_t>(g)];
    gr.sides.Reverse();
    std::reverse(gr.cornCrd.begin(), gr.cornCrd.end());
    std::reverse(gr.cornCol.begin(), gr.cornCol.end());
  }
  for (Group &gr : G) MeshDivideSide(gr, mode, c, neg, tol);
  if (normals) MeshSideNormals(d, G);
  double D = (G[0].pts.front() - G[2].pts.back()).Length(), H = (G[0].pts.back() - G[2].pts.front()).Length();
  InnerGrid ig = MeshInnerGrid(d, G, mode, c, normals, tol, P);
  brArray<int> &idx = P.GetIdx_();
  if (ig.mcase == 3) {
    for (int i = 0; i < 4; i++) {
      P.AddPnt(ig.gx[i]);
      if (normals && ig.gn.Size() > i) P.AddNorm(ig.gn[i]);
    }
    if (H + dt < D) {
      Tri(idx, 0, 1, 2);
      Tri(idx, 2, 1, 3);
    } else {
      Tri(idx, 0, 1, 3);
      Tri(idx, 0, 3, 2);
    }
    // Corner values at (0,0), (1,0), (0,1), (1,1).
    brVector cc[4] = {G[0].crd.front(), G[0].crd.back(), G[2].crd.front(), G[2].crd.back()};
    brVector ll[4] = {G[0].col.front(), G[0].col.back(), G[2].col.front(), G[2].col.back()};
    for (int i = 0; i < 4; i++) {
      if (tex) P.AddCrd(cc[i]);
      if (colr) P.AddCol(ll[i]);
    }
    P.GetFlag_() = 3;
    return P;
  }
  if (ig.mcase == 1 || ig.mcase == 2) {
    Group &A = ig.mcase == 1 ? G[0] : G[1], &Bg = ig.mcase == 1 ? G[2] : G[3];
    int k = static_cast<int>(A.pts.size());
    for (Group *gr : {&A, &Bg}) {
      if (tex) MeshLerpSide(gr->s, gr->crd);
      if (colr) MeshLerpSide(gr->s, gr->col);
      for (size_t i = 0; i < gr->pts.size(); i++) {
        P.AddPnt(gr->pts[i]);
        if (normals) P.AddNorm(gr->nrm[i]);
        if (tex) P.AddCrd(gr->crd[i]);
        if (colr) P.AddCol(gr->col[i]);
      }
    }
    bool diag00 = H + dt >= D;
    for (int i = 0; i + 1 < k; i++) {
      if (ig.mcase == 1) {
        if (diag00) {
          Tri(idx, i, i + 1, k + i + 1);
          Tri(idx, i, k + i + 1, k + i);
        } else {
          Tri(idx, i, i + 1, k + i);
          Tri(idx, k + i, i + 1, k + i + 1);
        }
      } else {
        if (diag00) {
          Tri(idx, i, i + 1, k + i);
          Tri(idx, k + i, i + 1, k + i + 1);
        } else {
          Tri(idx, i, i + 1, k + i + 1);
          Tri(idx, i, k + i + 1, k + i);
        }
      }
    }
    P.GetFlag_() = 3;
    return P;
  }
  return MeshAssemble(P, G, ig, normals, tex, colr);
}
