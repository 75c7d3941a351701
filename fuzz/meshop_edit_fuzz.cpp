// Fuzz target for the editing operations on generated shells: curves of indexed line sets
// separated from the others at their shared vertices, and on indexed face sets the
// neighbourhood queries, the local frames and vertex moves, then one face or edge edit. Each
// either completes with shells whose links agree or is refused with a kernel error.
// Input: byte 0 the number of points (1..64), byte 1 the mode (bits 0-2 the edit: 1 remesh,
// 2 bridge, 3 cut, 4 holes and fill, 5 open and close again, 6 insert and remove an edge,
// 7 split and join; bit 3 control-mesh type, bit 4 lines instead of faces, bit 5 keep the
// inner control points, bit 6 shaped curves), byte 2 the selection of curves and points;
// then per point three bytes of coordinates on a coarse grid, then one byte per index
// (signed: negative bytes end a face or line).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "brBasic0.h"
#include "brCsOp0.h"
#include "brKernelObj.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "brSsOp0.h"
#include "meshop_sound.h"

namespace {

template <class T> brArray<T> Arr(std::vector<T> const &v) {
  return brArray<T>(v.data(), static_cast<int>(v.size()));
}

// The surfaces, curves and points of the model as they are now.
struct Elems {
  std::vector<brSurface *> fs;
  std::vector<brCurve *> cvs;
  std::vector<brPoint *> ps;
  explicit Elems(brModel *m) {
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      for (brFace *f = s->TopFc(); f; f = f->NextFc())
        if (f->FcSf()) fs.push_back(f->FcSf());
      for (brEdge *e = s->TopEd(); e; e = e->NextEd())
        if (e->EdCv()) cvs.push_back(e->EdCv());
      for (brVertex *v = s->TopVx(); v; v = v->NextVx())
        if (v->VxPt()) ps.push_back(v->VxPt());
    }
  }
};

// One face or edge edit on the elements that the selection picks.
void Edit(brSsOp *ss, brModel *m, int kind, unsigned sel, int shape) {
  Elems el(m);
  auto pick = [sel](auto const &v, int k) { return v[(sel + 7u * static_cast<unsigned>(k)) % v.size()]; };
  std::vector<brSurface *> some;
  for (size_t i = 0; i < el.fs.size(); i++)
    if ((sel >> (i % 8)) & 1u) some.push_back(el.fs[i]);
  switch (kind) {
    case 1:
      if (!el.fs.empty()) ss->RemeshFaceSS(pick(el.fs, 0));
      break;
    case 2:
      if (!el.fs.empty()) {
        brPoint *a = nullptr, *b = nullptr;
        if (shape && !el.ps.empty()) a = pick(el.ps, 0), b = pick(el.ps, 1);
        ss->BridgeFacesSS(pick(el.fs, 0), pick(el.fs, 1), a, b);
      }
      break;
    case 3:
      ss->CutFacesSS(Arr(some));
      break;
    case 4:
      if (!el.fs.empty()) {
        brSurface *s = pick(el.fs, 0);
        std::vector<brSurface *> holes;
        for (brSurface *h : some)
          if (h != s) holes.push_back(h);
        ss->HoleFaceSS(s, Arr(holes));
        ss->FillHoleSS(s);
      }
      break;
    case 5: {
      brArray<brCurve *> c = ss->OpenHolesSS(Arr(some));
      ss->MkFcSfSS(c);
      break;
    }
    case 6:
      if (el.ps.size() >= 2) {
        brSurface *s = el.fs.empty() || (sel & 1u) ? nullptr : pick(el.fs, 0);
        brCurve *c = ss->InsertEdgeSS(s, pick(el.ps, 0), pick(el.ps, 1), shape);
        brPoint *e1 = nullptr, *e2 = nullptr;
        ss->RemoveEdgeSS(c, &e1, &e2);
        if (!Elems(m).cvs.empty()) ss->RemoveEdgeSS(pick(Elems(m).cvs, 2), &e1, &e2);
      }
      break;
    case 7:
      if (!el.cvs.empty()) {
        brCurve *c = pick(el.cvs, 0);
        brEdge *e = c->CvEd();
        brVector a = e->LfHf()->HfVx()->VxPt()->PosPrm(), b = e->RtHf()->HfVx()->VxPt()->PosPrm();
        brPoint at;
        at.SetPnt(0.5 * (a + b) + brVector(0, 0, (sel & 2u) ? 0.125 : 0.0), 0.0);
        brPoint *v = ss->SplitEdgeSS(c, at, shape);
        brPoint removed;
        ss->JoinEdgeSS(v, &removed, shape);
        Elems now(m);
        if (!now.ps.empty()) ss->JoinEdgeSS(pick(now.ps, 1), nullptr, shape);
      }
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = brStartKernel() == 0;
  if (!started || size < 3) return 0;
  brWorld *w = brCurWorld;
  brBasic *b = w->BasicCell.InUse;
  int np = 1 + data[0] % 64;
  int mode = data[1];
  unsigned sel = data[2];
  brArray<brVector> pts;
  brArray<int> idx;
  ReadMesh(data, size, np, pts, idx);
  brModel *m = b->NewMdl(0);
  b->SetCurMdl(m);
  brSsOp *ss = w->SsOpCell.InUse;
  brCsOp *cs = w->CsOpCell.InUse;
  auto picked = [sel](int i) { return ((sel >> (i % 8)) & 1u) != 0; };
  try {
    if (mode & 16) {
      cs->GenCvSeqIdx(brPolyln(pts, idx), 0.01, (mode & 8) ? 1 : 0, nullptr, nullptr);
      std::vector<brCurve *> given;
      int i = 0;
      for (brShell *s = m->TopShl(); s; s = s->NextShl())
        for (brEdge *e = s->TopEd(); e; e = e->NextEd(), i++)
          if (picked(i) && e->EdCv()) given.push_back(e->EdCv());
      cs->SepCS(Arr(given));
    } else {
      brArray<brPoint *> out;
      brArray<brSurface *> sfs;
      ss->GenSfSetIdx(brPolygon(pts, idx, 1, 0), 0.01, (mode & 8) ? 1 : 0, &out, &sfs);
      std::vector<brPoint *> ps;
      for (int j = 0; j < out.Size(); j++)
        if (out[j] && picked(j)) ps.push_back(out[j]);
      std::vector<brCurve *> cvs;
      std::vector<brSurface *> fs;
      int i = 0;
      for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
        for (brEdge *e = s->TopEd(); e; e = e->NextEd(), i++)
          if (picked(i) && e->EdCv()) cvs.push_back(e->EdCv());
        for (brFace *f = s->TopFc(); f; f = f->NextFc())
          if (f->FcSf()) fs.push_back(f->FcSf());
      }
      brMatrix frame;
      if (ps.size() >= 2) {
        ss->SfsOfVxPair(ps[0], ps[1]);
        ss->CvsOfVxPair(ps[0], ps[1]);
      }
      ss->SfsOfVxs(Arr(ps));
      ss->CvsOfVxs(Arr(ps));
      ss->CvsOfSfs(Arr(fs));
      ss->PtsOfSfs(Arr(fs));
      ss->SfsOfCvs(Arr(cvs));
      ss->PtsOfCvs(Arr(cvs));
      for (brPoint *p : ps) ss->VxFrame(p, &frame);
      brArray<brCurve *> c = Arr(cvs);
      ss->CvsFrame(c, &frame);
      brArray<brSurface *> f = Arr(fs);
      if (f.Size() > 0) ss->SfsFrame(f, &frame);
      for (brPoint *p : ps) ss->RndMovePntA(p, brVector(0.25, -0.5, 0.125), (mode & 32) ? 1 : 0);
    }
  } catch (brError const &) {
  }
  if (!Sound(m)) std::abort();
  if (!(mode & 16)) {
    try {
      Edit(ss, m, mode & 7, sel, (mode & 64) ? 1 : 0);
    } catch (brError const &) {
    }
  }
  if (!Sound(m)) std::abort();
  b->DelMdl(m);
  return 0;
}
