// The level-1 boundary tessellation: the boundaries of a face are sampled into the surface's
// parameter plane, built as a work shell of a temporary model together with the surface's
// division grid points inside the region, joined and split into triangles, and read back.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "brBasic.h"
#include "brBox.h"
#include "brCross0.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brGeomEps.h"
#include "brModel.h"
#include "brSfLib0.h"
#include "brSfTess.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

using brSfTess::Bas;
using brSfTess::Pos;
unsigned TessMark(brMemory const *e) { return brSfTess::Mark(e); }
void SetTessMark(brMemory *e, unsigned v) { brSfTess::SetMark(e, v); }

constexpr char kSrc[] = "brSfLib1TPoly";
constexpr int kLineOneSide = 3807;
constexpr int kLineJoin = 3502;

// Where a parameter point lies against the sampled boundaries, seen along the reference normal,
// by the world's crossing library: 2 inside, 1 on a boundary, 0 outside. The point takes the
// sides' space (the sampling gives lines in the plane of the parameters, not on a surface).
int Classify(brCross &cross, brArray<brBound> const &B, double u, double v, brVector const &ref) {
  brPoint p;
  if (B[0][0].SpType() == 0)
    p.SetPnt(brVector(u, v, 0.0), brGeomEps::Dist());
  else
    p.SetPnt(brVector(u, v, 0.0), brSurface());  // no base, as the sides have none
  brVector n = ref;
  return cross.PntInBounds(B, p, nullptr, &n, 0, 1);
}

// The sampled sides in the parameter plane, for grid points that lie clear of every side: there
// the crossing library's answer is the plain even-odd count, and asking it for each of the many
// grid points of a finely divided face costs a copy of every side per point. Points near a side
// still go to the library, which alone decides what counts as on a boundary.
class ClearOfSides {
public:
  explicit ClearOfSides(brArray<brBound> const &B) {
    double m = 1000.0 * brGeomEps::Prm();
    for (int b = 0; b < B.Size(); b++)
      for (int k = 0; k < B[b].Size(0); k++) {
        double t = B[b][k].CvTol() > 0.0 ? B[b][k].CvTol() : 0.0;
        if (t + m > margin_) margin_ = t + m;
      }
    rings_.resize(static_cast<size_t>(B.Size()));
    for (int b = 0; b < B.Size(); b++)
      for (int k = 0; k < B[b].Size(0); k++) rings_[static_cast<size_t>(b)].push_back({B[b][k].StrPnt(), B[b][k].EndPnt()});
  }

  // Whether the point lies within band of a side (its squared distance from the segment at most
  // band squared).
  bool OnSide(double u, double v, double band) const {
    double b2 = band * band;
    for (auto const &ring : rings_)
      for (auto const &[a, c] : ring) {
        if (u < std::min(a.X(), c.X()) - band || u > std::max(a.X(), c.X()) + band ||
            v < std::min(a.Y(), c.Y()) - band || v > std::max(a.Y(), c.Y()) + band)
          continue;
        double dx = c.X() - a.X(), dy = c.Y() - a.Y(), l2 = dx * dx + dy * dy;
        double t = l2 > 0.0 ? std::clamp(((u - a.X()) * dx + (v - a.Y()) * dy) / l2, 0.0, 1.0) : 0.0;
        double ex = a.X() + t * dx - u, ey = a.Y() + t * dy - v;
        if (ex * ex + ey * ey <= b2) return true;
      }
    return false;
  }

  // The library's answer for a point clear of the sides it looks at: inside the outer ring and
  // inside no hole, 2, else 0; -1 when a side is too near to tell.
  int Classify(double u, double v) const {
    for (size_t r = 0; r < rings_.size(); r++) {
      bool in = false;
      for (auto const &[a, c] : rings_[r]) {
        if (u >= std::min(a.X(), c.X()) - margin_ && u <= std::max(a.X(), c.X()) + margin_ &&
            v >= std::min(a.Y(), c.Y()) - margin_ && v <= std::max(a.Y(), c.Y()) + margin_)
          return -1;
        if ((a.Y() > v) != (c.Y() > v) && u < (c.X() - a.X()) * (v - a.Y()) / (c.Y() - a.Y()) + a.X()) in = !in;
      }
      if (r == 0 && !in) return 0;
      if (r > 0 && in) return 0;
    }
    return rings_.empty() ? 0 : 2;
  }

private:
  std::vector<std::vector<std::pair<brVector, brVector>>> rings_;
  double margin_ = 0.0;
};

// The temporary model of one call: made current, and deleted again on every exit.
struct TmpModel {
  TmpModel() {
    brBasic &b = Bas();
    m = b.NewMdl(0);
    m->SetMode(0x100 | 0x200 | 0x400 | 0x1000 | 0x2000 | 0x4000 | 0x8000, 0);
    prev = b.SetCurMdl(m);
  }
  // Deleting a model asks for working storage; refused, the model stays with the world (which
  // deletes it when it closes) rather than the refusal leaving a destructor.
  ~TmpModel() {
    brBasic &b = Bas();
    b.SetCurMdl(prev);
    try {
      b.DelMdl(m);
    } catch (brError const &) {
    }
  }
  brModel *m = nullptr;
  brModel *prev = nullptr;
};

}  // namespace

// ---- entry ----------------------------------------------------------------------------------

brPolygon brSfLib1::PolyBound(brArray<brBound> const &bounds, brSurface const *sf, int fan, int mode, int normals,
                              int count, double tol) {
  brNeedOuterBound(bounds, sf != nullptr);
  brTolScope scope(bounds[0]);
  int flip = 0;
  brSurface S;
  Prepare(bounds, *sf, &S, &flip);
  brSfData const *d = S.SfData();
  TessFail = 0;
  VScale = 1.0;
  TessSize = 1.0;
  brVector P00, P10, P11, P01;
  d->Eval(0, 0, &P00, nullptr, nullptr, nullptr);
  d->Eval(1, 0, &P10, nullptr, nullptr, nullptr);
  d->Eval(1, 1, &P11, nullptr, nullptr, nullptr);
  d->Eval(0, 1, &P01, nullptr, nullptr, nullptr);
  double U, V, dt = brGeomEps::Dist();
  if (d->SfType() == 1) {
    U = (P10 - P00).Length();
    V = (P01 - P00).Length();
  } else {
    brVector M1, M2, M3, M4;
    d->Eval(0.5, 0, &M1, nullptr, nullptr, nullptr);
    d->Eval(1, 0.5, &M2, nullptr, nullptr, nullptr);
    d->Eval(0.5, 1, &M3, nullptr, nullptr, nullptr);
    d->Eval(0, 0.5, &M4, nullptr, nullptr, nullptr);
    U = std::max((M1 - P00).Length() + (P10 - M1).Length(), (M3 - P11).Length() + (P01 - M3).Length());
    V = std::max((M2 - P10).Length() + (P11 - M2).Length(), (M4 - P01).Length() + (P00 - M4).Length());
  }
  if (U > 10 * V)
    VScale = 0.1;
  else if (V > 10 * U)
    VScale = 10.0;
  else if (U <= dt || std::fabs(U - V) <= dt)
    VScale = 1.0;
  else
    VScale = V / U;
  TessSize = std::min(U, V);
  brPolygon core;
  if (NaturalPatch(bounds, S, flip, mode, normals, count, tol, &core)) return core;
  {
    TmpModel tmp;
    core = TriBound(bounds, S, flip, fan, mode, normals, count, tol);
  }
  if (TessFail) core.SetErr();
  return core;
}

// ---- core ----------------------------------------------------------------------------------

brPolygon brSfLib1::TriBound(brArray<brBound> const &bounds, brSurface const &S, int flip, int fan, int mode,
                             int normals, int count, double tol) {
  brSfData const *d = S.SfData();
  bool plane = d->SfType() == 1;
  bool polygons = fan == 0 && plane;
  brBound const &B0 = bounds[0];
  int tex = B0.Size(2) > 0, colr = B0.Size(4) > 0;
  brModel *mdl = brCurWorld->CurMdl();
  // Grid.
  int nu = 0, nv = 0;
  brArray<brVector> gp, gx, gn;
  if (bounds.Size() < 16 && plane && !(tol > 0.0) && mode != 0 && mode != 3) {
    int c = count < 1 ? 1 : count;
    nu = nv = c + 1;
    brVector pn = d->PlnNrm();
    for (int i = 0; i <= c; i++)
      for (int j = 0; j <= c; j++) {
        double u = static_cast<double>(j) / c, v = static_cast<double>(i) / c;
        brVector p;
        d->Eval(u, v, &p, nullptr, nullptr, nullptr);
        gp.Insert(brVector(u, v, 0.0), -1);
        gx.Insert(p, -1);
        if (normals) gn.Insert(pn, -1);
      }
  } else {
    if (bounds.Size() >= 16) mdl->SetWork(0x10u);
    d->Divide(mode, count, &nu, &nv, &gp, &gx, normals ? &gn : nullptr, tol);
  }
  // Inner box of the grid.
  double bu0 = 0.5, bu1 = 0.5, bv0 = 0.5, bv1 = 0.5;
  if (nu >= 3 && nv >= 3 && gp.Size() >= nu * nv) {
    bu0 = gp[1].X();
    bu1 = gp[nu - 2].X();
    bv0 = gp[nu].Y();
    bv1 = gp[(nv - 2) * nu].Y();
  }
  brBox inner(brVector(bu0, bv0, 0.0), brVector(bu1, bv1, 0.0), 0, brGeomEps::Dist());
  brArray<brBound> B;
  brArray<brVector> Q;
  brArray<int> cfl;
  int allClear = 0;
  SampleBound(B, bounds, S, flip, mode, count, tol, &Q, &cfl, &inner, &allClear);
  double dt = brGeomEps::Dist();
  brPolygon R;
  if (B.Size() == 0 || B[0].Size(0) == 0) {
    int n = B0.Size(0);
    brVector p[3] = {B0[0].StrPnt(), B0[1 % n].StrPnt(), B0[2 % n].StrPnt()};
    for (int i = 0; i < 3; i++) {
      R.AddPnt(p[i]);
      R.AddIdx(i);
    }
    R.AddIdx(-1);
    if (normals) {
      brVector t = p[0].TriNorm(p[1], p[2], nullptr, dt);
      if (t.IsZero(dt)) t = brVector(0.0, 0.0, 1.0);
      for (int i = 0; i < 3; i++) R.AddNorm(t);
    }
    for (int i = 0; i < 3; i++) {
      if (tex) R.AddCrd(B0.Coord(i % n));
      if (colr) R.AddCol(B0.Color(i % n));
    }
    R.GetFlag_() = 3;
    return R;
  }
  brBound const &O = B[0];
  if (O.Size(0) == 1) throw brErrInvSurface(kSrc, kLineOneSide);
  if (O.Size(0) == 2) {
    R.AddPnt(Q[0]);
    R.AddPnt(Q[1]);
    for (int k : {0, 1, 0, -1}) R.AddIdx(k);
    for (int i = 0; i < 2; i++) {
      brVector uv = O[i].StrPnt();
      if (normals) {
        brVector n;
        d->Eval(uv.X(), uv.Y(), nullptr, nullptr, nullptr, &n);
        R.AddNorm(n);
      }
      if (tex) R.AddCrd(brVector(O.Coord(i).X(), O.Coord(i).Y(), 0.0));
      if (colr) {
        brVector c = O.Color(i);
        if (c.Z() < 0.0) c.Z_() += 2.0;
        R.AddCol(c);
      }
    }
    R.GetFlag_() = 3;
    return R;
  }
  bool clockwise = O.Normal(nullptr) * brVector(0, 0, 1) < 0.0;
  brVector ref(0.0, 0.0, clockwise ? -1.0 : 1.0);
  std::vector<brVector> sCrd, sCol;
  // A boundary without coordinates (colours) of its own, such as a hole of a textured face,
  // has nothing to anchor: its samples are filled from the field like the grid points.
  std::vector<char> sNoCrd, sNoCol;
  SmpFirst.Resize(B.Size());
  int samples = 0;
  for (int b = 0; b < B.Size(); b++) {
    SmpFirst[b] = samples;
    int sides = b < bounds.Size() ? bounds[b].Size(0) : 0;
    bool ownCrd = b < bounds.Size() && bounds[b].Size(2) == sides, ownCol = b < bounds.Size() && bounds[b].Size(4) == sides;
    for (int k = 0; k < B[b].Size(0); k++, samples++) {
      if (tex) sCrd.push_back(ownCrd && B[b].Size(2) > k ? B[b].Coord(k) : brVector());
      if (colr) sCol.push_back(ownCol && B[b].Size(4) > k ? B[b].Color(k) : brVector());
      sNoCrd.push_back(tex && !ownCrd);
      sNoCol.push_back(colr && !ownCol);
    }
  }
  // Inside flags of the grid points: a point on a boundary is not inside, so that no grid vertex
  // lands on a ring the joins must reach. Planes take no grid points unless divided to a
  // tolerance in mode 4.
  std::vector<int> inside;
  int anyInside = 0;
  if (!plane || (mode == 4 && tol > 0.0)) {
    brCross &cross = brCross0::InUse();
    inside.assign(static_cast<size_t>(nu * nv), 0);
    int centre = allClear ? Classify(cross, B, (bu0 + bu1) / 2, (bv0 + bv1) / 2, ref) : 0;
    if (allClear) anyInside = centre == 2;
    std::optional<ClearOfSides> clear;
    if (!allClear) clear.emplace(B);
    // The joins take a vertex within the distance tolerance of an edge as on it, and an edge
    // that passes within it of a vertex as touching: a grid point that near a side, or near
    // enough to a corner that every edge from it passes the corner that near, could be joined to
    // nothing. Within this band of a side a grid point counts as on the boundary.
    double onBand = 2.0 * brGeomEps::Dist();
    for (int r = 1; r + 1 < nv; r++)
      for (int c = 1; c + 1 < nu; c++) {
        int i = r * nu + c;
        int a = centre;
        if (!allClear) {
          if (clear && clear->OnSide(gp[i].X(), gp[i].Y(), onBand)) {
            a = 1;
          } else {
            a = clear ? clear->Classify(gp[i].X(), gp[i].Y()) : -1;
            if (a < 0) a = Classify(cross, B, gp[i].X(), gp[i].Y(), ref);
          }
        }
        inside[static_cast<size_t>(i)] = a == 2;
        if (a == 2) anyInside = 1;
      }
  }
  VxCell.Resize(3 * (2 * (nu * nv + Q.Size()) + 8));
  for (int i = 0; i < VxCell.Size(); i++) VxCell[i] = 0;
  CandVx.Resize(2 * (nu * nv + Q.Size()) + 2);
  CandWt.Resize(nu * nv + Q.Size() + 1);
  FixEds.Clear();
  brShell *shell = MakeLoops(B, anyInside);
  SetTessMark(shell, clockwise ? 1 : 0);
  int diag = -1;
  if (mode == 4) {
    brVector c[4];
    d->Eval(0, 0, &c[0], nullptr, nullptr, nullptr);
    d->Eval(1, 1, &c[1], nullptr, nullptr, nullptr);
    d->Eval(1, 0, &c[2], nullptr, nullptr, nullptr);
    d->Eval(0, 1, &c[3], nullptr, nullptr, nullptr);
    diag = (c[0] - c[1]).Length2() > (c[2] - c[3]).Length2() ? 1 : 0;
  }
  // Without inside flags (planes) no grid point enters, but the boundary vertices still learn
  // their grid cells, which bound the joins' candidates.
  if (inside.empty()) inside.assign(static_cast<size_t>(nu * nv), 0);
  brArray<brVertex *> grid;
  MakeGrid(shell, nu, nv, gp, inside.data(), allClear, diag, grid);
  FixEds.Clear();
  JoinLoops(shell, polygons ? 1 : 0);
  // Read back.
  std::vector<int> outIdx;
  brArray<brVector> prm, crd, col;
  // The colours' own records: a boundary may carry one of the two attributes without the other.
  brArray<brVector> prmCol;
  for (brVertex *v = shell->TopVx(); v; v = v->NextVx()) {
    int id = v->ElID();
    if (static_cast<int>(outIdx.size()) <= id) outIdx.resize(static_cast<size_t>(id) + 1, -1);
    outIdx[static_cast<size_t>(id)] = R.PntSize();
    int src = Cell(v)[0];
    brVector uv = Pos(v);
    if (src >= 0) {
      R.AddPnt(gx[src]);
      if (normals) R.AddNorm(clockwise ? -gn[src] : gn[src]);
      prm.Insert(brVector(uv.X(), uv.Y(), -1.0), -1);
      if (colr) prmCol.Insert(brVector(uv.X(), uv.Y(), -1.0), -1);
      if (tex) crd.Insert(brVector(), -1);
      if (colr) col.Insert(brVector(), -1);
    } else {
      int k = -src - 1;
      R.AddPnt(k < Q.Size() ? Q[k] : brVector());
      if (normals) {
        brVector n;
        d->Eval(uv.X(), uv.Y(), nullptr, nullptr, nullptr, &n);
        R.AddNorm(clockwise ? -n : n);
      }
      double w = 0.0;
      bool known = k >= 0 && k < static_cast<int>(sNoCrd.size());
      bool noCrd = known && sNoCrd[static_cast<size_t>(k)], noCol = known && sNoCol[static_cast<size_t>(k)];
      if (tex) {
        brVector c = k < static_cast<int>(sCrd.size()) ? sCrd[static_cast<size_t>(k)] : brVector();
        if (c.Z() != 0.0) {
          c.Z_() = 0.0;
          w = 1.0;
        }
        crd.Insert(c, -1);
      }
      if (colr) {
        brVector c = k < static_cast<int>(sCol.size()) ? sCol[static_cast<size_t>(k)] : brVector();
        if (c.Z() < 0.0) {
          c.Z_() += 2.0;
          w = 1.0;
        }
        col.Insert(c, -1);
      }
      prm.Insert(brVector(uv.X(), uv.Y(), noCrd ? -1.0 : w), -1);
      if (colr) prmCol.Insert(brVector(uv.X(), uv.Y(), noCol ? -1.0 : w), -1);
    }
  }
  std::vector<int> idx;  // gathered here, then added at once
  idx.reserve(static_cast<size_t>(R.PntSize()) * 8);
  for (brFace *f = shell->TopFc(); f; f = f->NextFc()) {
    unsigned mk = TessMark(f);
    if (!mk || !f->OutLp() || !f->OutLp()->LpHf()) continue;
    brHalf *h0 = f->OutLp()->LpHf(), *h = h0;
    int k = 0;
    do {
      idx.push_back(outIdx[static_cast<size_t>(h->HfVx()->ElID())]);
      h = h->NextHf();
    } while (h != h0 && (mk != 3 || ++k < 3));
    idx.push_back(-1);
  }
  if (!idx.empty()) R.GetIdx_().Insert(idx.data(), static_cast<int>(idx.size()), -1);
  R.GetFlag_() = polygons ? 1 : 3;
  VxCell.Clear();
  CandVx.Clear();
  CandWt.Clear();
  FixEds.Clear();
  SmpFirst.Clear();
  auto interp = [&](int k, brArray<brVector> &vals) {
    brArray<brVector> const &rec = k == 3 ? prmCol : prm;
    try {
      brSurface::InterpAttr(rec.Size(), rec.Data(), vals.Data(), k);
      return true;
    } catch (brError &) {
      TessFail = 1;
      return false;
    }
  };
  // Even without grid points to fill, the fit needs its three corners: values it cannot stand
  // behind are left out and the error bit tells.
  if (tex && interp(2, crd)) R.AddCrd(crd);
  if (colr && interp(3, col)) R.AddCol(col);
  return R;
}

// ---- building ------------------------------------------------------------------------------

brShell *brSfLib1::MakeLoops(brArray<brBound> const &B, int anyInside) {
  brBasic &b = Bas();
  brModel *m = brCurWorld->CurMdl();
  brFace *region = nullptr;
  for (int bi = 0; bi < B.Size(); bi++) {
    int n = B[bi].Size(0);
    if (bi == 0 ? n < 1 : n <= 2) continue;
    int firstSample = bi < SmpFirst.Size() ? SmpFirst[bi] : 0;
    brHalf *h0 = b.MVFS(m);
    brVertex *v0 = h0->HfVx();
    SetVxPos(v0, B[bi][0].StrPnt());
    PlaceVx(v0, -(firstSample + 1), 0, 0);
    if (bi > 0 && region) {
      brShell *ns = v0->VxShl();
      brFace *nf = h0->HfLp()->LpFc();
      b.MRKSHL(ns);
      b.MRGSHL(region->FcShl(), nf);
      b.MRKFC(nf, 0);
      b.KFMRH(region, nf->OutLp());
    }
    brHalf *cur = h0;
    for (int j = 0; j + 1 < n; j++) {
      b.MRKHFLP(cur);
      b.MRKHFVX(cur);
      b.MEV(cur);
      cur = cur->HfLp()->LpHf();
      brVertex *nv = cur->HfVx();
      SetVxPos(nv, B[bi][j + 1].StrPnt());
      PlaceVx(nv, -(firstSample + j + 2), 0, 0);
      SetTessMark(cur->HfEd(), 1);
      FixEds.Insert(cur->HfEd(), -1);
    }
    if (n == 1) continue;
    if (bi == 0) {
      b.MRKHFLP(h0);
      b.MRKHFVX(h0);
      b.MRKHFVX(cur);
      b.MEF(h0, cur);
      region = h0->HfLp()->LpFc();
      brEdge *e = h0->PrevHf()->HfEd();
      SetTessMark(e, 1);
      FixEds.Insert(e, -1);
      int k = 0;
      for (brHalf *h = h0; k < 4; h = h->NextHf()) {
        k++;
        if (h->NextHf() == h0) break;
      }
      SetTessMark(region, !anyInside && B.Size() == 1 && k == 3 ? 2 : 1);
    } else {
      b.MRKHFLP(cur);
      b.MRKHFVX(cur);
      b.MRKHFVX(h0);
      b.MEF(cur, h0);
      brEdge *e = cur->PrevHf()->HfEd();
      SetTessMark(e, 1);
      FixEds.Insert(e, -1);
      SetTessMark(cur->HfLp()->LpFc(), 0);
      SetTessMark(region, 1);
    }
  }
  return region ? region->FcShl() : nullptr;
}

void brSfLib1::MakeGrid(brShell *s, int nu, int nv, brArray<brVector> const &prm, int const *inside, int allClear,
                        int diag, brArray<brVertex *> &grid) {
  brBasic &b = Bas();
  bool negated = TessMark(s) != 0;
  if (negated) {
    SetTessMark(s, 0);
    b.NEGSHL(s);
  }
  brFace *region = nullptr;
  for (brFace *f = s->TopFc(); f && !region; f = f->NextFc())
    if (TessMark(f)) region = f;
  std::vector<brVertex *> todo;
  if (region)
    for (brLoop *l = region->TopLp(); l; l = l->NextLp()) {
      brHalf *h0 = l->LpHf(), *h = h0;
      do {
        todo.push_back(h->HfVx());
        h = h->NextHf();
      } while (h && h != h0);
    }
  grid.Resize(nu * nv);
  for (int i = 0; i < nu * nv; i++) {
    grid[i] = nullptr;
    if (!inside[i] || !region) continue;
    brHalf *h = b.MVFS(brCurWorld->CurMdl());
    brVertex *v = h->HfVx();
    SetVxPos(v, prm[i]);
    brFace *nf = h->HfLp()->LpFc();
    b.MRKSHL(v->VxShl());
    b.MRGSHL(s, nf);
    b.MRKFC(nf, 0);
    b.KFMRH(region, nf->OutLp());
    grid[i] = v;
    PlaceVx(v, i, i % nu, i / nu);
  }
  brVector const *gp = prm.Data();
  for (int r = 0; r + 1 < nv; r++)
    for (int c = 0; c + 1 < nu; c++) {
      int A = r * nu + c, Bc = A + 1, C = A + nu + 1, D = A + nu;
      int touched = 0;
      if (!(allClear && c > 0 && c < nu - 2 && r > 0 && r < nv - 2)) {
        for (size_t k = 0; k < todo.size();) {
          if (IsInCell(Pos(todo[k]), gp, A, Bc, C, D, nu, nv)) {
            int *cell = Cell(todo[k]);
            cell[1] = c;
            cell[2] = r;
            // Each vertex takes the first cell that holds it, whatever the list's order: the
            // last one fills the gap.
            todo[k] = todo.back();
            todo.pop_back();
            touched = 1;
          } else {
            k++;
          }
        }
      }
      brVertex *a = grid[A], *bb = grid[Bc], *cc = grid[C], *dd = grid[D];
      if (!a || !bb || !cc || !dd) touched = 1;
      int md = allClear ? -1 : 0;
      bool ab = FindEd(a, bb), bc = FindEd(bb, cc), cd = FindEd(cc, dd), da = FindEd(dd, a);
      if (!ab && a && bb) ab = InsertEdge(a, bb, nullptr, md, touched, 0);
      if (!bc && bb && cc) bc = InsertEdge(bb, cc, nullptr, md, touched, 0);
      if (!cd && cc && dd) cd = InsertEdge(cc, dd, nullptr, md, touched, 0);
      if (!da && dd && a) da = InsertEdge(dd, a, nullptr, md, touched, 0);
      if (ab && bc && cd && da) {
        if (diag > 0)
          InsertEdge(bb, dd, nullptr, md, touched, 0);
        else
          InsertEdge(a, cc, nullptr, md, touched, 0);
      } else if (ab && bc) {
        InsertEdge(cc, a, nullptr, md, touched, 0);
      } else if (cd && da) {
        InsertEdge(a, cc, nullptr, md, touched, 0);
      } else if (da && ab) {
        InsertEdge(bb, dd, nullptr, md, touched, 0);
      } else if (bc && cd) {
        InsertEdge(dd, bb, nullptr, md, touched, 0);
      }
    }
  if (negated) {
    SetTessMark(s, 1);
    b.NEGSHL(s);
  }
}

bool brSfLib1::CmpLoopDist(LoopKey const &a, LoopKey const &b) {
  if (a.dist != b.dist) return a.dist < b.dist;
  return a.id < b.id;
}

void brSfLib1::SortLoopDist(LoopKey *keys, int n, double tol) {
  // Distances equal within the tolerance are no order of their own: snapped to their run's
  // first distance, they leave a strict order for the sort.
  std::sort(keys, keys + n, [](LoopKey const &a, LoopKey const &b) { return a.dist < b.dist; });
  double run = 0.0, prev = 0.0;
  for (int i = 0; i < n; i++) {
    double d = keys[i].dist;
    if (i == 0 || !(d - prev <= tol)) run = d;
    prev = d;
    keys[i].dist = run;
  }
  std::sort(keys, keys + n, CmpLoopDist);
}

void brSfLib1::JoinLoops(brShell *s, int polygons) {
  struct IndexScope {
    brSfLib1 *lib;
    ~IndexScope() { lib->DropEdIndex(); }
  } scope{this};
  // The rings' half-edges go into the index as the joins need them: a search of the first
  // pass takes the outer loop's vertices only, so a ring's go in when it joins that loop.
  IndexEdges(s, 1);
  std::vector<brFace *> faces;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (TessMark(f) == 1) faces.push_back(f);
  bool many = brCurWorld->CurMdl()->TstWork(0x10u) != 0;
  double dt = brGeomEps::Dist();
  for (brFace *f : faces) {
    std::vector<brLoop *> loops{f->OutLp()};
    for (brLoop *l = f->TopLp(); l; l = l->NextLp())
      if (l != f->OutLp()) loops.push_back(l);
    int p0 = 1;
    if (many && loops.size() > 1) {
      brBox box = LpBox(loops[0]);
      std::vector<LoopKey> d;
      for (size_t i = 1; i < loops.size(); i++) d.push_back({NearSide(loops[i], box), loops[i]->ElID(), loops[i]});
      SortLoopDist(d.data(), static_cast<int>(d.size()), dt);
      for (size_t i = 0; i < d.size(); i++) loops[i + 1] = d[i].lp;
      p0 = 0;
    }
    std::vector<brHalf *> nearest(loops.size(), nullptr);
    if (p0 == 0)
      for (size_t i = 1; i < loops.size(); i++) {
        brHalf *h0 = loops[i]->LpHf(), *h = h0;
        do {
          if (TessMark(h)) {
            nearest[i] = h;
            break;
          }
          h = h->NextHf();
        } while (h != h0);
      }
    std::vector<bool> joined(loops.size(), false);
    joined[0] = true;
    PickLoops(loops.data(), static_cast<int>(loops.size()));
    auto indexRing = [&](brLoop *l) {
      brHalf *h0 = l->LpHf(), *h = h0;
      if (!h) return;
      do {
        IndexHalf(h);
        h = h->NextHf();
      } while (h && h != h0);
    };
    if (p0 == 1)
      for (size_t i = 1; i < loops.size(); i++) indexRing(loops[i]);
    std::vector<brHalf *> ring;
    for (int p = p0; p <= 2; p++) {
      int relax = p == 2 ? 1 : 0;
      if (p == 1 && p0 == 0)
        for (size_t i = 1; i < loops.size(); i++)
          if (!joined[i]) indexRing(loops[i]);
      for (size_t li = 1; li < loops.size(); li++) {
        if (joined[li]) continue;
        brLoop *l = loops[li];
        ring.clear();
        if (p == 0) {
          brHalf *g0 = l->LpHf(), *g = g0;
          if (g) do {
              ring.push_back(g);
              g = g->NextHf();
            } while (g && g != g0);
        }
        brHalf *start = p == 0 && nearest[li] ? nearest[li] : l->LpHf(), *h = start;
        bool done = false;
        do {
          brHalf *next = h->NextHf();
          done = JoinCand(h, loops.data(), static_cast<int>(loops.size()), static_cast<int>(li), p, f, 1, relax);
          if (done) break;
          h = next;
        } while (h != start);
        if (done) {
          for (brHalf *g : ring) IndexHalf(g);
          // The loop went into another one and is gone.
          joined[li] = true;
          UnpickLoop(loops[li]);
          loops[li] = nullptr;
        } else if (p == 2) {
          throw brErrInvSurface(kSrc, kLineJoin);
        }
      }
    }
    for (brHalf *h : nearest)
      if (h) SetTessMark(h, 0);
  }
  if (polygons) return;
  std::vector<brFace *> all;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (TessMark(f) == 1) all.push_back(f);
  for (brFace *f : all) SplitFace(f);
}
