// Shared geometry data: the default tolerances, the point datum with its record, and the
// bases of the curve and surface data.
#include <cstdlib>
#include <cstring>

#include "../BrModel0/brCodecIO.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brTopo.h"

namespace {

// Errors carry the class name from these strings and a number for the place that threw. Check
// gives its tests separate numbers, so a caught brErrDestroyed tells which group of rules was
// broken.
constexpr char kSrcPd[] = "brPtData";
constexpr int kLinePdTag = 47;
constexpr int kLinePdType = 79;
constexpr int kLinePdTempRing = 83;
constexpr int kLinePdHead = 87;
constexpr int kLinePdHeadType = 91;
constexpr int kLinePdReg = 98;
constexpr int kLinePdMem = 113;
constexpr char kSrcCd[] = "brCvData";
constexpr char kSrcSd[] = "brSfData";

}  // namespace

double brSpTol(brSpType t) {
  // With no current tolerance object the fixed values apply: 1e-6 for space type 0, 1e-9 for the
  // other types. Otherwise type 0 takes the distance tolerance and the rest take the parameter
  // tolerance.
  if (!brCurEps) return t == 0 ? 1e-6 : 1e-9;
  return t == 0 ? brCurEps->DistTol() : brCurEps->PrmTol();
}

// ---- point datum -----------------------------------------------------------------------

brPtData::brPtData() : brGmData(EL_PTDATA) {}
brPtData::brPtData(brPtData const &d) : brGmData(d), m_pos(d.m_pos) { SetSpType(d.SpType()); }
brPtData::brPtData(brVector const &v, brSpType t) : brGmData(EL_PTDATA), m_pos(v) { SetSpType(t); }
brPtData::brPtData(double x, double y, double z) : brGmData(EL_PTDATA), m_pos(x, y, z) {}
// Parameter points share the three-component vector and pad it with zeros: (u, v) is stored as (u,
// v, 0) with space type 1, and the single t below as (t, 0, 0) with type 2.
brPtData::brPtData(double u, double v) : brGmData(EL_PTDATA), m_pos(u, v, 0.0) { SetSpType(1); }
brPtData::brPtData(double t) : brGmData(EL_PTDATA), m_pos(t, 0.0, 0.0) { SetSpType(2); }

// Reads back what Print writes: tag, space type, position. A constructor cannot return a failure,
// so the caller learns of it through used, which stays 0 unless the whole record was read.
brPtData::brPtData(int mode, char const *buf, int len, int *used) : brGmData(EL_PTDATA) {
  if (used) *used = 0;
  brIO::Reader r{mode, buf, len};
  if (mode) {
    // The text record starts with a TAB before its tag.
    while (r.Left() > 0 && (buf[r.pos] == '\t' || buf[r.pos] == ' ' || buf[r.pos] == '\n')) ++r.pos;
  }
  if (!r.Tag("data   ", kSrcPd, kLinePdTag)) return;
  int t = 0;
  if (!r.Int(t) || r.Left() < 1) return;
  brVector v;
  // The vector goes to a local first, so a record that ends too early changes neither the type nor
  // the position.
  if (!r.Get(brStrVector, 1, &v)) return;
  // Only the two low bits count as the space type; a stored 5 would become 1.
  SetSpType(t & 3);
  m_pos = v;
  if (used) *used = r.pos;
}

brPtData &brPtData::operator=(brPtData const &d) {
  if (this != &d) {
    m_pos = d.m_pos;
    SetFlag((static_cast<unsigned>(d.SpType()) & 3u) << 6);
  }
  return *this;
}

brModel *brPtData::PrMdl() const { return PtElem() ? PtElem()->PtMdl() : nullptr; }
brPoint *brPtData::PtElem() const { return static_cast<brPoint *>(GmElem()); }

// Both corners are the point itself, so the tolerance is all the extent the box is given. Zero or
// less selects the default of the point's space type, as in IsOnPlane and IsSame.
brBox brPtData::BndBox(double tol) const {
  return brBox(m_pos, m_pos, SpType(), tol > 0.0 ? tol : brSpTol(SpType()));
}

// The transformations below change this datum in place and return it for chaining. No copy is
// made, so points holding the same datum change together.
brPtData *brPtData::Move(brVector const &v) {
  m_pos += v;
  return this;
}
brPtData *brPtData::Rotate(brVector const &p, brVector const &axis, double angle) {
  m_pos.Rotate(p, axis, angle);
  return this;
}
brPtData *brPtData::Scale(brVector const &c, double s) {
  m_pos.Scale(c, s);
  return this;
}
brPtData *brPtData::Mirror(brVector const &p, brVector const &n) {
  m_pos.Mirror(p, n);
  return this;
}
brPtData *brPtData::Trans(brMatrix const &m) {
  m_pos.TransPnt(m);
  return this;
}

brBool brPtData::IsOnPlane(brVector const &org, brVector const &nrm, double tol) const {
  return m_pos.IsOnPlane(org, nrm, tol > 0.0 ? tol : brSpTol(SpType()));
}

brBool brPtData::IsSame(brPtData const &o, double tol) const {
  // Equal numbers are not enough: the parameter pair (1, 2) and the space point (1, 2, 0) hold the
  // same vector but are different points here.
  if (SpType() != o.SpType()) return 0;
  return m_pos.IsSame(o.m_pos, tol > 0.0 ? tol : brSpTol(SpType()));
}

// Accepts two states. A temporary datum has ID 0 and belongs to no element; a registered one has a
// point element and is found in the model's table under its own ID. Anything else throws.
int brPtData::Check() const {
  if (ElType() != EL_PTDATA) throw brErrDestroyed(kSrcPd, kLinePdType);
  if (ElID() == 0) {
    if (GmElem()) throw brErrDestroyed(kSrcPd, kLinePdTempRing);
    return 0;
  }
  if (!GmElem()) throw brErrDestroyed(kSrcPd, kLinePdHead);
  // This test has to precede PtElem, whose static_cast does not look at the element's type.
  if (GmElem()->ElType() != EL_POINT) throw brErrDestroyed(kSrcPd, kLinePdHeadType);
  brModel *m = PtElem()->PtMdl();
  if (ElID() < 0 || !m || m->MaxPdID() < ElID() || m->FindPd(ElID()) != this)
    throw brErrDestroyed(kSrcPd, kLinePdReg);
  return 0;
}

// The caller owns the returned buffer and releases it with free, as JoinRecord does. The order of
// the parts must stay the one the reading constructor expects.
char *brPtData::Print(int mode, int *length) const {
  char *buf = static_cast<char *>(brCalloc(136, 1));
  if (!buf) throw brErrNoMemory(kSrcPd, kLinePdMem);
  brIO::Writer w{mode, buf, 120};
  int t = SpType();
  if (!(w.Tab() && w.Chars("data   ", 7) && w.Int(t) && w.LF() && w.Put(brStrVector, 1, &m_pos))) {
    std::free(buf);
    throw brErrNoMemory(kSrcPd, kLinePdMem);
  }
  if (length) *length = w.pos;
  return buf;
}

// ---- curve datum base ------------------------------------------------------------------

brModel *brCvData::PrMdl() const { return CvElem() ? CvElem()->CvMdl() : nullptr; }
brCurve *brCvData::CvElem() const { return static_cast<brCurve *>(GmElem()); }

// Follows the point datum's rules, with a curve as the element and the model's curve data table
// for the lookup.
int brCvData::Check() const {
  if (ElType() != EL_CVDATA) throw brErrDestroyed(kSrcCd, 229);
  if (ElID() == 0) {
    if (GmElem()) throw brErrDestroyed(kSrcCd, 233);
    return 0;
  }
  if (!GmElem()) throw brErrDestroyed(kSrcCd, 237);
  if (GmElem()->ElType() != EL_CURVE) throw brErrDestroyed(kSrcCd, 241);
  brModel *m = CvElem()->CvMdl();
  if (ElID() < 0 || !m || ElID() > m->MaxCdID() || m->FindCd(ElID()) != this)
    throw brErrDestroyed(kSrcCd, 248);
  return 0;
}

// The base has no control points and throws when asked for them. The knot queries below answer
// with an empty result or 0 instead, so no catch is needed for a datum that keeps these defaults.
int brCvData::CtlNum() const { throw brErrNoModule(kSrcCd, 260); }
brVector brCvData::CtlPnt(int) const { throw brErrNoModule(kSrcCd, 280); }
brArray<brVector> brCvData::CtlPnts() const { throw brErrNoModule(kSrcCd, 270); }
brKnot brCvData::Knot(int) const { return brKnot(); }
brArray<brKnot> brCvData::Knots() const { return brArray<brKnot>(); }
int brCvData::KnotData(brArray<double> *, brArray<brVector> *, brArray<brVector> *) const { return 0; }

int brCvData::CrossPlane(brSfPlane const *plane, brVector *point, double *t, double *u, double *v) const {
  if (!plane) return 0;
  // The plane does the work. Its CrossCurve takes u and v before t, while this method lists t
  // first, so the arguments change places here.
  return plane->CrossCurve(*this, point, u, v, t);
}

// ---- surface datum base ----------------------------------------------------------------

brModel *brSfData::PrMdl() const { return SfElem() ? SfElem()->SfMdl() : nullptr; }
brSurface *brSfData::SfElem() const { return static_cast<brSurface *>(GmElem()); }

int brSfData::Check() const {
  if (ElType() != EL_SFDATA) throw brErrDestroyed(kSrcSd, 1091);
  if (ElID() == 0) {
    if (GmElem()) throw brErrDestroyed(kSrcSd, 1095);
    return 0;
  }
  if (!GmElem()) throw brErrDestroyed(kSrcSd, 1099);
  if (GmElem()->ElType() != EL_SURFACE) throw brErrDestroyed(kSrcSd, 1103);
  brModel *m = SfElem()->SfMdl();
  if (ElID() < 0 || !m || ElID() > m->MaxSdID() || m->FindSd(ElID()) != this)
    throw brErrDestroyed(kSrcSd, 1110);
  return 0;
}

// The plane and control point queries throw unless a derived datum overrides them; knots again
// default to empty.
brVector brSfData::PlnOrg() const { throw brErrNoModule(kSrcSd, 1122); }
brVector brSfData::PlnAxU() const { throw brErrNoModule(kSrcSd, 1132); }
brVector brSfData::PlnAxV() const { throw brErrNoModule(kSrcSd, 1142); }
brVector brSfData::PlnNrm() const { throw brErrNoModule(kSrcSd, 1152); }
double brSfData::PlnLen(int) const { throw brErrNoModule(kSrcSd, 1162); }
double brSfData::PlnMin(int) const { throw brErrNoModule(kSrcSd, 1172); }
double brSfData::PlnMax(int) const { throw brErrNoModule(kSrcSd, 1182); }
brXpType brSfData::PlnXp() const { throw brErrNoModule(kSrcSd, 1192); }
int brSfData::CtlNum(int) const { throw brErrNoModule(kSrcSd, 1202); }
brVector brSfData::CtlPnt(int, int, int) const { throw brErrNoModule(kSrcSd, 1222); }
brArray<brVector> brSfData::CtlPnts() const { throw brErrNoModule(kSrcSd, 1212); }
brKnot brSfData::Knot(int, int) const { return brKnot(); }
brArray<brKnot> brSfData::Knots(int) const { return brArray<brKnot>(); }
int brSfData::KnotData(brArray<double> *, brArray<double> *, brArray<brVector> *, brArray<brVector> *,
                       brArray<brVector> *, brArray<brVector> *) const {
  return 0;
}
