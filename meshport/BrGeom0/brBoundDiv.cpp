// Level-0 division of a face boundary and the surfaces interpolated over it (slots 12 and 16
// of the surface library), under the boundary's tolerance scope. Division type 4 is one
// Gregory patch over a four-sided boundary without inner vectors.
#include "brError.h"
#include "brGeomElem.h"
#include "brSfGreg3.h"
#include "brSfLib0.h"
#include "brWorld.h"

namespace {

constexpr char kSrcScope[] = "brSfLib0";
constexpr char kSrcPoly[] = "brSfLib0Poly";
constexpr int kLineNoSide = 724;
constexpr int kLineNotPlanar = 2683;
constexpr int kLineDivQuad = 2694;
constexpr int kLineIntplQuad = 2743;

bool QuadOnly(brBound const &b) { return b.Size(0) == 4 && !brSfLib0::HasInnerVector(b); }

}  // namespace

brTolScope::brTolScope(brBound const &b) : m_on(false) {
  if (b.Size(0) < 1) throw brErrInvSurface(kSrcScope, kLineNoSide);
  double t = b.Curve(0).CvTol();
  if (brCurEps && t != brCurEps->MdlTol()) {
    brCurEps->PushMdlTol(t);
    m_on = true;
  }
}

brTolScope::~brTolScope() {
  if (m_on && brCurEps) brCurEps->PopMdlTol();
}

brArray<brBound> brSfLib0::PolyBoundArr(brBound const &b, int mode) {
  brTolScope scope(b);
  brArray<brBound> r;
  switch (mode) {
    case 0:
      if (!IsPlanarBound(b)) throw brErrNoIntpl(kSrcPoly, kLineNotPlanar);
      [[fallthrough]];
    case 1:
      r.Resize(1);
      r[0] = b;
      return r;
    case 4:
      MarkCorners(b);
      if (!QuadOnly(b)) throw brErrNoIntpl(kSrcPoly, kLineDivQuad);
      r.Resize(1);
      r[0] = b;
      return r;
    case 2:
      return CutBound(b, 2);
    case 6:
      MarkCorners(b);
      return CutBound(b, 6);
    case 5:
      MarkCorners(b);
      return DivideBound(r, b, nullptr, nullptr, nullptr, 1, 4, 0.0);
    default:
      return r;
  }
}

// The pieces of a cut boundary get a corner analysis of their own: the attributes they carry
// from the whole boundary name its sides, and the cut side carries none.
void brSfLib0::DividePieces(brArray<brBound> const &pieces, brArray<brSurface> &sfs) {
  for (int i = 0; i < pieces.Size(); i++) {
    brArray<brBound> regions;
    brArray<int> kinds;
    MarkCorners(pieces[i]);
    DivideBound(regions, pieces[i], &sfs, &kinds, nullptr, 1, 4, 0.0);
  }
}

brArray<brSurface> brSfLib0::PolyFaceArr(brBound const &b, int mode) {
  brTolScope scope(b);
  MarkCorners(b);
  brArray<brSurface> r;
  if (mode == 4) {
    if (!QuadOnly(b)) throw brErrNoIntpl(kSrcPoly, kLineIntplQuad);
    r.Resize(1);
    brGreg3FromBound(&r[0], b);
    return r;
  }
  if (mode == 5) {
    brArray<brBound> regions;
    brArray<int> kinds;
    DivideBound(regions, b, &r, &kinds, nullptr, 1, 4, 0.0);
    return r;
  }
  DividePieces(CutBound(b, 6), r);
  return r;
}
