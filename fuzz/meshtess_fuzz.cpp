// Fuzz target for the tessellation of faces built from fuzzed boundaries: planar regions with
// holes through the level-1 work-shell triangulation, the level-0 corner polygons with their
// concave-corner cuts and the Gregory-patch roads, and polygon-set faces through the surface
// element's face road. Any input gives a polygon set or a kernel error; every index of a result names one of its points.
// Input: byte 0 options (bit 0 fan, bit 1 normals, bit 2 a z wobble, bits 3-4 the division
// count, bits 5-7 the road); then rings: a point count, then that many (x, y[, z]) bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "brBasic.h"
#include "brError.h"
#include "brEuler.h"
#include "brGeomElem.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brSfLib0.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

constexpr int kMaxRings = 24;
constexpr int kMaxPoints = 48;

void Check(brPolygon const &p) {
  for (int i = 0; i < p.IdxSize(); i++)
    if (p.GetIdx(i) >= p.PntSize() || p.GetIdx(i) < -1) std::abort();
  if (p.NormSize() && p.NormSize() != p.PntSize()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
  static bool started = brStartKernel() == 0;
  if (!started || size < 2) return 0;
  brWorld *w = brCurWorld;
  brBasic *bas = w->BasicCell.InUse;
  int opt = data[0];
  bool wobble = opt & 4;
  int count = 1 + ((opt >> 3) & 3);
  int road = (opt >> 5) & 7;
  size_t pos = 1;
  std::vector<std::vector<brVector>> rings;
  while (pos < size && static_cast<int>(rings.size()) < kMaxRings) {
    int n = data[pos++] % (kMaxPoints + 1);
    std::vector<brVector> r;
    for (int i = 0; i < n && pos + 1 < size; i++) {
      double x = static_cast<int8_t>(data[pos]) / 8.0, y = static_cast<int8_t>(data[pos + 1]) / 8.0, z = 0.0;
      pos += 2;
      if (wobble && pos < size) z = static_cast<int8_t>(data[pos++]) / 64.0;
      r.push_back(brVector(x, y, z));
    }
    rings.push_back(r);
  }
  brModel *m = bas->NewMdl(0);
  brModel *prev = bas->SetCurMdl(m);
  try {
    brArray<brBound> bs;
    for (auto const &r : rings) {
      int n = static_cast<int>(r.size());
      brBound b(n, 0);
      for (int i = 0; i < n; i++) b[i].SetLine(r[static_cast<size_t>(i)], r[static_cast<size_t>((i + 1) % n)], 0.0);
      bs.Insert(b, -1);
    }
    if (road <= 3) {
      brSurface plane;
      plane.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
      brSfLib1 *l1 = static_cast<brSfLib1 *>(w->SfLibCell.Level1);
      Check(l1->PolyBound(bs, &plane, opt & 1, road == 3 ? 4 : 1, (opt >> 1) & 1, count, road == 2 ? 0.05 : 0.0));
    } else if (road <= 5 && bs.Size() > 0) {
      brSfLib0 l0;
      Check(l0.PolyFace(bs[0], 2, opt & 1, 1, 0, count, nullptr, 0.0));
      brPolygon cp;
      Check(brSfLib0::CornerPolygon(cp, brSfLib0::CutBound(bs[0], road == 4 ? 2 : 6), (opt >> 1) & 1, opt & 1));
      // The patch roads: regions around a centre (and one patch for four sides), or the cubic
      // cuts first; with a tolerance the patches are trimmed to their regions.
      double tol = (opt & 1) ? 0.01 : 0.0;
      int type = road == 4 ? 5 : 6;
      Check(l0.PolyFaceSf(bs[0], type, 1, (opt >> 1) & 1, count, tol));
      l0.PolyFaceArr(bs[0], type);
      if (bs[0].Size(0) == 4) Check(l0.PolyFaceSf(bs[0], 4, 1, (opt >> 1) & 1, count, tol));
    } else {
      // Polygon-set faces: every ring one face over shared points.
      brArray<brVector> pts;
      brArray<int> idx;
      for (auto const &r : rings) {
        if (r.size() < 3) continue;
        for (brVector const &p : r) {
          int k = -1;
          for (int i = 0; i < pts.Size() && k < 0; i++)
            if ((pts[i] - p).Length2() == 0.0) k = i;
          if (k < 0) {
            k = pts.Size();
            pts.Insert(p, -1);
          }
          idx.Insert(k, -1);
        }
        idx.Insert(-1, -1);
      }
      if (idx.Size() > 0) {
        brPolygon pg(pts, idx, 1, 0);
        brArray<brPoint *> out;
        brArray<brSurface *> sfs;
        w->EulerCell.InUse->GenSfSets(pg, 0, &out, &sfs, 0);
        for (int i = 0; i < sfs.Size(); i++) Check(sfs[i]->PlgnCache(1, 1, opt & 7, 1, count, 0.0));
      }
    }
  } catch (brError const &) {
  }
  bas->SetCurMdl(prev);
  bas->DelMdl(m);
  return 0;
}
