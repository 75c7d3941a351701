// The level-1 curve library: the level-0 curves, the composite curves built from B-splines,
// segment descriptions, points with derivatives and swept arcs, and the composite record.
#include "brCvCompo.h"
#include "brCvLib0.h"
#include "brError.h"

namespace {

// Builds composite curves from joint data and hands them out as brCurve objects, either one curve
// for the whole composite or a list with one curve per segment. In the Compo methods Made
// allocates the datum and runs an Init call on it, and brCurve then takes the pointer; the Knot
// variants build the composite on the stack and let Segments cut it up. The last Init argument
// goes with the kind of result: 1 where a base surface is passed on, 0 where a tolerance is.
// ReadDatum picks the reader for a stored curve by its kind number.
constexpr char kSrc1[] = "brCvLib1";

// A new composite built by init; its storage goes back when the build throws.
template <class Init> brCvCompo *Made(Init init) {
  // Allocated before the try block: if new itself throws, there is nothing to delete yet.
  brCvCompo *d = new brCvCompo;
  try {
    // Init fills the datum in place and runs before Made returns, which is why the callers'
    // lambdas can capture their parameters by reference.
    init(*d);
  } catch (...) {
    delete d;
    // A bare throw passes on the same exception object, so callers still see its real type.
    throw;
  }
  return d;
}

// The segments of a composite as curves of their own, each owning a copy of its points (the
// composite's views die with it).
brArray<brCurve> Segments(brCvCompo const &c, brSfData *base, double tol, bool prm, brArray<double> *knots,
                          brArray<brVector> *jointPts, brArray<brVector> *jointDers) {
  brArray<brCurve> r;
  // One segment per pair of neighbouring joints: 4 joint parameters give 3 curves, while 0 or 1
  // give an empty list.
  for (int i = 0; i + 1 < c.Prms().Size(); i++) {
    // Segments start three control points apart and share the joint point: the first uses points 0
    // to 3, the second 3 to 6.
    brCvData *d = new brCvBez3(c.Pnts().Data() + 3 * i, c.SpType());
    // prm alone decides which argument counts: base when it is true, tol when it is false. The
    // other one is ignored.
    brCurve s = prm ? brCurve(d, base) : brCurve(d, tol);
    r.Insert(s, -1);
  }
  // Runs if at least one output is wanted and passes the other pointers on even when null, so
  // KnotData has to accept null for an output.
  if (knots || jointPts || jointDers) c.KnotData(knots, jointPts, jointDers);
  return r;
}

}  // namespace

brCvLib1::~brCvLib1() {}

brCurve brCvLib1::Read(int mode, char const *buf, int len, int *used) const { return ReadAt(1, mode, buf, len, used); }

// Kinds 1 and 2 go to the level-0 reader. Kinds 4 and 5 throw brErrNoSupport and unknown numbers
// brErrNoModule, so a caller can tell the two refusals apart by type. A datum comes back as a raw
// pointer that the caller has to take over.
brCvData *brCvLib1::ReadDatum(int kind, int mode, char const *buf, int len, int *used) const {
  if (kind == 1 || kind == 2) return brCvLib0::ReadDatum(kind, mode, buf, len, used);
  if (kind == 3) return new brCvCompo(mode, buf, len, used);
  if (kind == 4 || kind == 5) throw brErrNoSupport(kSrc1, 66);
  throw brErrNoModule(kSrc1, 70);
}

brCurve brCvLib1::CompoIdx(int n, double const *knots, brVector const *pts, double fitTol, brSfData *base) const {
  return brCurve(Made([&](brCvCompo &c) { c.InitIdx(n, knots, pts, fitTol, 1); }), base);
}

// fitTol goes to InitIdx, tol to the finished brCurve. The type of the last argument selects the
// overload: 0.0 lands here, nullptr in the version with a base surface.
brCurve brCvLib1::CompoIdx(int n, double const *knots, brVector const *pts, double fitTol, double tol) const {
  return brCurve(Made([&](brCvCompo &c) { c.InitIdx(n, knots, pts, fitTol, 0); }), tol);
}

// count and the arrays go to InitCnt as they come; no sizes are compared here.
brCurve brCvLib1::CompoCnt(int count, brArray<brVector> const &pts, brArray<brVector> const &tans,
                           brArray<brVector> const &mids, double fitTol, brSfData *base) const {
  return brCurve(Made([&](brCvCompo &c) { c.InitCnt(count, pts, tans, mids, fitTol, 1); }), base);
}

brCurve brCvLib1::CompoCnt(int count, brArray<brVector> const &pts, brArray<brVector> const &tans,
                           brArray<brVector> const &mids, double fitTol, double tol) const {
  return brCurve(Made([&](brCvCompo &c) { c.InitCnt(count, pts, tans, mids, fitTol, 0); }), tol);
}

brCurve brCvLib1::CompoPntEx(brArray<double> const &prms, brArray<brVector> const &pts, brArray<brVector> const &ders,
                             brArray<brVector> const &mids, double fitTol, brSfData *base) const {
  return brCurve(Made([&](brCvCompo &c) { c.InitPntEx(prms, pts, ders, mids, fitTol, 1); }), base);
}

brCurve brCvLib1::CompoPntEx(brArray<double> const &prms, brArray<brVector> const &pts, brArray<brVector> const &ders,
                             brArray<brVector> const &mids, double fitTol, double tol) const {
  return brCurve(Made([&](brCvCompo &c) { c.InitPntEx(prms, pts, ders, mids, fitTol, 0); }), tol);
}

brCurve brCvLib1::CompoPnt(brArray<double> const &prms, brArray<brVector> const &pts, brArray<brVector> const &tans,
                           double fitTol, brSfData *base) const {
  return brCurve(Made([&](brCvCompo &c) { c.InitPnt(prms, pts, tans, fitTol, 1); }), base);
}

brCurve brCvLib1::CompoPnt(brArray<double> const &prms, brArray<brVector> const &pts, brArray<brVector> const &tans,
                           double fitTol, double tol) const {
  return brCurve(Made([&](brCvCompo &c) { c.InitPnt(prms, pts, tans, fitTol, 0); }), tol);
}

brCurve brCvLib1::CompoVec(brVector const &p, brVector const &axisPnt, brVector const &axisDir,
                           brArray<double> const &prms, double fitTol, brSfData *base) const {
  return brCurve(Made([&](brCvCompo &c) { c.InitVec(p, axisPnt, axisDir, prms, fitTol, 1); }), base);
}

brCurve brCvLib1::CompoVec(brVector const &p, brVector const &axisPnt, brVector const &axisDir,
                           brArray<double> const &prms, double fitTol, double tol) const {
  return brCurve(Made([&](brCvCompo &c) { c.InitVec(p, axisPnt, axisDir, prms, fitTol, 0); }), tol);
}

brArray<brCurve> brCvLib1::CompoPntExKnot(brArray<double> const &prms, brArray<brVector> const &pts,
                                          brArray<brVector> const &ders, brArray<brVector> const &mids,
                                          double fitTol, brSfData *base, brArray<double> *knots,
                                          brArray<brVector> *jointPts, brArray<brVector> *jointDers) const {
  // A local composite is destroyed on return and also when InitPntEx throws, so Made is not needed
  // here.
  brCvCompo c;
  c.InitPntEx(prms, pts, ders, mids, fitTol, 1);
  // The 0.0 is a filler: with prm true Segments uses base and does not read tol.
  return Segments(c, base, 0.0, true, knots, jointPts, jointDers);
}

brArray<brCurve> brCvLib1::CompoPntKnot(brArray<double> const &prms, brArray<brVector> const &pts,
                                        brArray<brVector> const &tans, double fitTol, brSfData *base,
                                        brArray<double> *knots, brArray<brVector> *jointPts,
                                        brArray<brVector> *jointDers) const {
  brCvCompo c;
  c.InitPnt(prms, pts, tans, fitTol, 1);
  return Segments(c, base, 0.0, true, knots, jointPts, jointDers);
}

brArray<brCurve> brCvLib1::CompoPntExKnot(brArray<double> const &prms, brArray<brVector> const &pts,
                                          brArray<brVector> const &ders, brArray<brVector> const &mids,
                                          double fitTol, double tol, brArray<double> *knots,
                                          brArray<brVector> *jointPts, brArray<brVector> *jointDers) const {
  brCvCompo c;
  c.InitPntEx(prms, pts, ders, mids, fitTol, 0);
  // Here nullptr is the filler: with prm false the segments get tol and no base surface.
  return Segments(c, nullptr, tol, false, knots, jointPts, jointDers);
}

brArray<brCurve> brCvLib1::CompoPntKnot(brArray<double> const &prms, brArray<brVector> const &pts,
                                        brArray<brVector> const &tans, double fitTol, double tol,
                                        brArray<double> *knots, brArray<brVector> *jointPts,
                                        brArray<brVector> *jointDers) const {
  brCvCompo c;
  c.InitPnt(prms, pts, tans, fitTol, 0);
  return Segments(c, nullptr, tol, false, knots, jointPts, jointDers);
}
