// Fuzz target for surface sets and curve sequences generated from indexed faces and lines and
// sewn: any index list (indices out of range, repeated points, faces of one or two corners,
// non-manifold fans, faces wound both ways) either builds shells whose links agree or is
// refused with a kernel error; a refused call leaves no shell behind.
// Input: byte 0 the number of points (1..64), byte 1 the mode (bits 0-1 the point-list choice,
// bit 2 clockwise, bit 3 control-mesh type, bit 4 lines instead of faces, bit 5 a history, bit
// 6 a second union), byte 2 the tolerance step; then per point three bytes of coordinates on a
// coarse grid (so that corners coincide), then one byte per index (signed: negative bytes end
// a face or line).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "brBasic0.h"
#include "brCsOp0.h"
#include "brHistory.h"
#include "brKernelObj.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "brSsOp0.h"
#include "meshop_sound.h"

namespace {

// The clean-up routines on every shell made, then the first faced face of the first shell cut
// out of it.
void Clean(brSsOp *op, brArray<brSfSet *> const &sets, double tol) {
  auto *ss = dynamic_cast<brSsOp0 *>(op);
  if (!ss) return;
  brModel *m = brCurWorld->CurMdl();
  std::vector<int> ids;
  for (int i = 0; i < sets.Size(); i++) ids.push_back(sets[i]->SsShl()->ElID());
  double t = tol > 0 ? tol : 1e-6;
  for (int id : ids) {
    if (brShell *s = m->FindShl(id)) ss->KillShortEdges(s, t, 0);
    if (brShell *s = m->FindShl(id)) ss->KillDegenFaces(s, t, 1);
    if (brShell *s = m->FindShl(id)) ss->JoinEdges(s, t);
    if (brShell *s = m->FindShl(id)) ss->MergeFaces(s);
  }
  for (int id : ids)
    if (brShell *s = m->FindShl(id)) {
      for (brFace *f = s->TopFc(); f; f = f->NextFc())
        if (f->FcSf()) {
          brSurface *sf = f->FcSf();
          ss->GenSfSetFaces(brArray<brSurface *>(&sf, 1), 1);
          break;
        }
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
  double tol = data[2] % 4 == 0 ? 0.0 : (data[2] % 4 == 1 ? 0.01 : (data[2] % 4 == 2 ? -0.05 : 0.6));
  brArray<brVector> pts;
  brArray<int> idx;
  ReadMesh(data, size, np, pts, idx);
  brModel *m = b->NewMdl(0);
  b->SetCurMdl(m);
  if (mode & 32) {
    b->NewLcHst(m);
    m->LcHst()->Open(0, 1);
  }
  brSsOp *ss = w->SsOpCell.InUse;
  brCsOp *cs = w->CsOpCell.InUse;
  brArray<brPoint *> out;
  brArray<brPoint *> *pick = (mode & 3) == 0 ? &out : (mode & 3) == 1 ? nullptr : brNoPoints;
  int before = m->MaxShlID();
  bool refused = false;
  try {
    if (mode & 16) {
      brPolyln pl(pts, idx);
      brArray<brCurve *> cvs;
      brArray<brCvSeq *> r = cs->GenCvSeqIdx(pl, tol, 0, pick == brNoPoints ? nullptr : pick, &cvs);
      if ((mode & 64) && r.Size() > 1) cs->UniteCS(r, tol);
    } else {
      brPolygon pg(pts, idx, (mode & 4) ? 0 : 1, 0);
      brArray<brSurface *> sfs;
      brArray<brSfSet *> r = ss->GenSfSetIdx(pg, tol, (mode & 8) ? 1 : 0, pick, &sfs);
      if (pick == &out && out.Size() != np && r.Size() > 0) std::abort();
      if ((mode & 64) && r.Size() > 1) r = ss->UniteSS(r, tol, 1, 1);
      if (mode & 128) Clean(ss, r, tol);
    }
  } catch (brError const &) {
    refused = true;
  }
  if (refused && m->MaxShlID() == before && m->TopShl()) std::abort();
  if (!Sound(m)) std::abort();
  b->DelMdl(m);
  return 0;
}
