// The point library: points from records and from arguments, and the points of surfaces and
// curves with their parameter points as dependents. Level 1 takes level 0 as it is.
#include "brPtLib0.h"

#include "brError.h"
#include "brGeomElem.h"
#include "brGmRecIO.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brPtLib0";

double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }

// A new datum at p of space type t (a failed allocation throws before anything is counted).
brPtData *NewData(brVector const &p, brSpType t) { return new brPtData(p, t); }

}  // namespace

brPtLib::~brPtLib() {}
brPtLib0::~brPtLib0() {}
brPtLib1::~brPtLib1() {}

brPoint brPtLib0::Read(int mode, char const *buf, int len, int *used) const {
  if (used) *used = 0;
  if (!buf || len < 1) return brPoint();
  brIO::Reader r{mode, buf, len};
  brSkipFrame(r);
  double tol = 0.0;
  int flag = 0;
  if (!r.Tag("point  ", kSrc, 50) || r.Left() < 1 || !r.Get(brStrDouble, 1, &tol) || r.Left() < 1 || !r.Int(flag))
    return brPoint();
  if (flag == 0) {
    // A point without datum keeps no tolerance.
    if (used) *used = r.pos;
    return brPoint();
  }
  if (r.Left() < 1) return brPoint();
  brSkipFrame(r);
  int n = 0;
  brPtData *d = new brPtData(mode, buf + r.pos, r.Left(), &n);
  if (n <= 0) {
    delete d;
    return brPoint();
  }
  r.pos += n;
  brPoint p(d, static_cast<brGmData *>(nullptr), tol);
  if (used) *used = r.pos;
  return p;
}

brPoint brPtLib0::MakePnt(double t, brCvData *base) const { return brPoint(NewData(brVector(t, 0, 0), 2), base); }

brPoint brPtLib0::MakePnt(double u, double v, brSfData *base) const {
  return brPoint(NewData(brVector(u, v, 0), 1), base);
}

brPoint brPtLib0::MakePnt(double x, double y, double z, double tol) const {
  return brPoint(NewData(brVector(x, y, z), 0), tol);
}

brPoint brPtLib0::MakePnt(brVector const &p, brCvData *base) const { return brPoint(NewData(p, 2), base); }

brPoint brPtLib0::MakePnt(brVector const &p, brSfData *base) const { return brPoint(NewData(p, 1), base); }

brPoint brPtLib0::MakePnt(brVector const &p, double tol) const { return brPoint(NewData(p, 0), tol); }

brPoint brPtLib0::MakePnt(brSurface const &s, double u, double v) const {
  brVector at;
  s.Eval(u, v, &at, nullptr, nullptr, nullptr);
  // The base outlives this call through the parameter point's reference; an automatic
  // surface lends the datum interpolated for a copy.
  brSfData *base = !s.TstAuto() ? s.SfData() : nullptr;
  brPoint prm;
  if (base || !s.TstAuto()) {
    prm = brPoint(NewData(brVector(u, v, 0), 1), base);
  } else {
    brSurface tmp(s);
    prm = brPoint(NewData(brVector(u, v, 0), 1), tmp.TstAuto() ? nullptr : tmp.SfData());
  }
  brPoint p(NewData(at, 0), DistTol());
  return p.InsDep(prm, -1.0, 0);
}

brPoint brPtLib0::MakePnt(brCurve const &c, double t) const {
  brVector at;
  c.Eval(t, &at, nullptr, nullptr);
  brPoint prm;
  brVector tp(c.PrmToData(t), 0, 0);
  if (!c.TstAuto()) {
    prm = brPoint(NewData(tp, 2), c.CvData());
  } else {
    brCurve tmp(c);
    prm = brPoint(NewData(tp, 2), tmp.TstAuto() ? nullptr : tmp.CvData());
  }
  brPoint p(NewData(at, 0), c.CvTol());
  return p.InsDep(prm, -1.0, 0);
}
