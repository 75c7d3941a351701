// The surface library: the interface's defaults, and the front of level 0 (planes from arguments
// and records; the hand-over of face boundaries to the tessellation routines).
// ReadAt serves the level-1 reader as well.
#include <cmath>

#include "brGmRecIO.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brSfGreg3.h"
#include "brSfLib0.h"
#include "brWorld.h"

namespace {

// Provides the surface library at its lowest level. The interface's defaults refuse by throwing
// with a line number that tells the operations apart; the level-0 class builds planes and patches,
// reads surfaces from records and passes single boundaries on to the tessellation bodies. InUse
// chooses the library object, preferring the one registered in the current world. Reading goes
// from Read to ReadAt, which checks the record's head, then to ReadDatum, which makes the
// geometry.
constexpr char kIfc[] = "brSfLib";
constexpr char kSrc0[] = "brSfLib0Base";
constexpr char kSrc1[] = "brSfLib1Base";

// The interface's defaults (operations no level-0 object provides).
constexpr int kLinePolyBound = 121;
constexpr int kLinePolyBoundSet = 109;
constexpr int kLineCompoPrmExKnot = 206;
constexpr int kLineCompoPrmKnot = 185;
constexpr int kLineCompoIdx = 85;
constexpr int kLineCompoCnt = 73;
constexpr int kLineCompoPrmEx = 56;
constexpr int kLineCompoPrm = 41;
constexpr int kLineCompoVec = 97;
constexpr int kLineTPolyFaces = 163;
constexpr int kLineTPolyA = 153;
constexpr int kLineTPolyBound = 143;
constexpr int kLineTPolyB = 132;

// The front's own refusals.
constexpr int kLineTag = 50;
constexpr int kLineType = 60;
constexpr int kLineTypeSupport = 62;
// Level-0 array slots.
constexpr char kSrcPoly[] = "brSfLib0Poly";
constexpr int kLineSeveralFaceB = 2660;
constexpr int kLineSeveralSurface = 2490;
constexpr int kLineSeveralDiv = 2721;
constexpr int kLineSeveralIntpl = 2772;

// Marked as not returning, so that the defaults below can call it in place of a return statement
// although they have result types.
[[noreturn]] void NoModule(int line) { throw brErrNoModule(kIfc, line); }

}  // namespace

// ---- interface defaults ---------------------------------------------------------------------

brPolygon brSfLib::PolyBound(brArray<brBound> const &, brSurface const *, int, int, int, int, double) {
  NoModule(kLinePolyBound);
}
brPolygon brSfLib::PolyBoundSet(brBound const *, brSurface const *, int, int, int, int, double) {
  NoModule(kLinePolyBoundSet);
}
brArray<brSurface> brSfLib::CompoPrmExKnot(brArray<double> const &, brArray<double> const &,
                                           brArray<brVector> const &, brArray<brVector> const &,
                                           brArray<brVector> const &, brArray<brVector> const &,
                                           brArray<brVector> const &, brArray<brVector> const &, double, brArray<double> *,
                                           brArray<double> *, brArray<brVector> *, brArray<brVector> *,
                                           brArray<brVector> *, brArray<brVector> *) {
  NoModule(kLineCompoPrmExKnot);
}
brArray<brSurface> brSfLib::CompoPrmKnot(brArray<double> const &, brArray<double> const &,
                                         brArray<brVector> const &, brArray<brVector> const &,
                                         brArray<brVector> const &, brArray<brVector> const &, double,
                                         brArray<double> *, brArray<double> *, brArray<brVector> *,
                                         brArray<brVector> *, brArray<brVector> *, brArray<brVector> *) {
  NoModule(kLineCompoPrmKnot);
}
brSurface brSfLib::CompoIdx(int, int, double const *, double const *, brVector const *, double) {
  NoModule(kLineCompoIdx);
}
brSurface brSfLib::CompoCnt(int, int, brArray<brVector> const &, brArray<brVector> const &, brArray<brVector> const &,
                            brArray<brVector> const &, brArray<brVector> const &, brArray<brVector> const &, double) {
  NoModule(kLineCompoCnt);
}
brSurface brSfLib::CompoPrmEx(brArray<double> const &, brArray<double> const &, brArray<brVector> const &,
                              brArray<brVector> const &, brArray<brVector> const &, brArray<brVector> const &,
                              brArray<brVector> const &, brArray<brVector> const &, double) {
  NoModule(kLineCompoPrmEx);
}
brSurface brSfLib::CompoPrm(brArray<double> const &, brArray<double> const &, brArray<brVector> const &,
                            brArray<brVector> const &, brArray<brVector> const &, brArray<brVector> const &,
                            double) {
  NoModule(kLineCompoPrm);
}
brSurface brSfLib::CompoVec(brCurve const &, brVector const &, brVector const &, brArray<double> const &, double) {
  NoModule(kLineCompoVec);
}
brArray<brBound> brSfLib::TPolyFaces(brArray<brBound> &, brSurface const &) { NoModule(kLineTPolyFaces); }
brBound brSfLib::TPolyA(brBound &, brSurface const &) { NoModule(kLineTPolyA); }
brArray<brBound> brSfLib::TPolyBound(brArray<brBound> const &, brSurface const &, int, int, double) {
  NoModule(kLineTPolyBound);
}
brBound brSfLib::TPolyB(brBound const &, brSurface const &, int, int, double) { NoModule(kLineTPolyB); }

// ---- level 0: builders ----------------------------------------------------------------------

brSfLib &brSfLib0::InUse() {
  // The fallback object is made on the first call and shared by all later ones; it serves when
  // there is no current world or the world has no library registered.
  static brSfLib0 own;
  if (brCurWorld && brCurWorld->SfLibCell.InUse) return *brCurWorld->SfLibCell.InUse;
  return own;
}

// Reads one surface record. A short or malformed record gives an empty surface with *used left at
// 0, while a type that cannot be handled throws. On success *used is the number of bytes consumed,
// frames included, so a caller tells a valid empty surface from a failed read by *used and not by
// the surface.
brSurface brSfLib0::ReadAt(int mode, char const *buf, int len, int *used, int level) {
  // The level changes the source name in the errors and the set of accepted types, nothing else in
  // this body.
  char const *src = level ? kSrc1 : kSrc0;
  if (used) *used = 0;
  // One result object on every path, so that it is handed back without a copy (a copy of an
  // automatic surface would try to make its datum).
  brSurface s;
  brIO::Reader r{mode, buf, len};
  brSkipFrame(r);
  int flags[2] = {0, 0}, type = 0;
  // The order of the conditions is the order of the record: tag, two flags, type. Each read moves
  // the reader on, so the terms cannot be rearranged.
  if (!r.Tag("surface", src, kLineTag) || r.Left() < 1 || !r.Get(brStrInt, 2, flags) || r.Left() < 1 ||
      !r.Int(type))
    return s;
  // Type 0 is a surface without geometry. It ends here as a success and is the one case in which
  // the first flag is restored too.
  if (type == 0) {
    brGmBuild::SetGmFlag(&s, 1u, flags[0] != 0);
    brGmBuild::SetGmFlag(&s, 2u, flags[1] != 0);
    if (used) *used = r.pos;
    return s;
  }
  // A record that ends right after its type is short, whatever the type says.
  if (r.Left() < 1) return s;
  // Type 3 passes only with a nonzero level. Types 4 and 5 raise the no-support error there, but
  // the no-module error at level 0, like any other unknown type.
  if (level && (type == 4 || type == 5)) throw brErrNoSupport(src, kLineTypeSupport);
  if (type != 1 && type != 2 && !(level && type == 3)) throw brErrNoModule(src, kLineType);
  brSkipFrame(r);
  int n = 0;
  // The datum parses the rest of the buffer on its own and reports its length in n. The reader's
  // position is moved only after that length has proved positive.
  brSfData *d = ReadDatum(type, mode, buf + r.pos, r.Left(), &n);
  if (n <= 0) {
    // No surface holds the datum yet, so it has to be deleted here or it would leak.
    delete d;
    return s;
  }
  r.pos += n;
  s = brSurface(d);
  // The flag is set after the assignment, because the assignment replaces the surface that would
  // carry it.
  brGmBuild::SetGmFlag(&s, 2u, flags[1] != 0);
  if (used) *used = r.pos;
  return s;
}

brSurface brSfLib0::Read(int mode, char const *buf, int len, int *used) { return ReadAt(mode, buf, len, used, 0); }

// Makes types 1 and 2 and throws for the rest, including the type 3 that ReadAt lets through for a
// nonzero level. The constructors do the parsing and report through used, where zero or less means
// failure to ReadAt.
brSfData *brSfLib0::ReadDatum(int type, int mode, char const *buf, int len, int *used) {
  if (type == 1) return new brSfPlane(mode, buf, len, used);
  if (type == 2) return new brSfGreg3(mode, buf, len, used);
  throw brErrNoModule(kSrc0, kLineType);
}

brSurface brSfLib0::Plane(double su, double sv, brVector const &o, brVector const &u, brVector const &v,
                          brVector const &n, double u0, double v0, double u1, double v1) {
  return brSurface(new brSfPlane(su, sv, o, u, v, n, u0, v0, u1, v1));
}

brSurface brSfLib0::Plane(brVector const &p, brVector const &n) { return brSurface(new brSfPlane(p, n)); }

// Twins exactly equal to their partners (or a bicubic request) make the 16-point patch.
brSurface brSfLib0::Greg3(brVector const *v, int bicubic) { return brSurface(new brSfGreg3(v, bicubic)); }

// ---- level 0: tessellation hand-over --------------------------------------------------------
// The slots that take arrays serve exactly one boundary through the single-boundary bodies.

brPolygon brSfLib0::PolyFaceB(brArray<brBound> const &bounds, int mode, int a, int b, int c, int d,
                              brSurface const *sf, double tol) {
  // An empty array is refused as well as one with several boundaries, so bounds[0] exists below.
  if (bounds.Size() != 1) throw brErrNoModule(kSrcPoly, kLineSeveralFaceB);
  // The qualified name runs this class's own body even if a derived class overrides PolyFace. The
  // arguments are positional: mode becomes its type, and a, b, c and d become fan, mode, normals
  // and count.
  return brSfLib0::PolyFace(bounds[0], mode, a, b, c, d, sf, tol);
}
brPolygon brSfLib0::PolySurface(brArray<brBound> const &bounds, int mode, int div, int normals, int count,
                                double tol) {
  if (bounds.Size() != 1) throw brErrNoIntpl(kSrcPoly, kLineSeveralSurface);
  // Here mode selects the method, as PolyFaceSf's type, and div is the mode for dividing the
  // sides; the two are easily confused because PolyFaceSf has a parameter called mode too.
  return brSfLib0::PolyFaceSf(bounds[0], mode, div, normals, count, tol);
}
brArray<brBound> brSfLib0::PolyCurve(brArray<brBound> const &bounds, int mode) {
  // This slot and the two around it raise the no-interpolation error for a wrong count, whereas
  // PolyFaceB raises the no-module error; code that catches by type has to tell them apart.
  if (bounds.Size() != 1) throw brErrNoIntpl(kSrcPoly, kLineSeveralDiv);
  return brSfLib0::PolyBoundArr(bounds[0], mode);
}
brArray<brSurface> brSfLib0::IntplBound(brArray<brBound> const &bounds, int mode) {
  if (bounds.Size() != 1) throw brErrNoIntpl(kSrcPoly, kLineSeveralIntpl);
  // The result holds surfaces rather than boundaries: PolyFaceArr is the body behind this slot,
  // PolyBoundArr the one behind PolyCurve.
  return brSfLib0::PolyFaceArr(bounds[0], mode);
}
