// The plane surface datum: a rectangle in a right-handed frame and the orientation code that
// places the unit parameter square on it.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../BrModel0/brCodecIO.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brSfPlane";
constexpr int kLineMem = 292;
constexpr int kLineZeroNormal = 300;
constexpr int kLineTrans = 1275;
constexpr int kLineTag = 1383;

// With no current tolerance set the distance falls back to 1e-6 and, in PrmTol, to 1e-9, so a
// datum can be built and queried before brCurEps exists.
double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }
double PrmTol() { return brCurEps ? brCurEps->PrmTol() : 1e-9; }

// A vector no longer than DistTol() comes back as zero instead of being divided by a tiny length;
// the comparison is squared, so the root is taken just for the division.
brVector UnitOrZero(brVector v) {
  double l2 = v.Length2(), t = DistTol();
  if (l2 <= t * t) return brVector();
  return v / std::sqrt(l2);
}

// A side direction perpendicular to the normal: n x X, or n x Y when that vanishes.
brVector SideOf(brVector const &n) {
  // For n = (0,0,1) this product is (0,1,0). For n = (1,0,0) it vanishes and the second product
  // gives (0,0,1).
  brVector v = n % brVector(1, 0, 0);
  if (v.IsZero(PrmTol())) v = n % brVector(0, 1, 0);
  return UnitOrZero(v);
}

}  // namespace

// Every field 0: a datum to be filled in (FromPoints, the record reader).
brSfPlane::brSfPlane() : m_min{0, 0}, m_len{0, 0}, m_xp(0) { SetKind(1); }

brSfPlane::brSfPlane(brSfPlane const &p)
    : brSfData(p), m_o(p.m_o), m_ax{p.m_ax[0], p.m_ax[1], p.m_ax[2]}, m_min{p.m_min[0], p.m_min[1]},
      m_len{p.m_len[0], p.m_len[1]}, m_xp(p.m_xp) {
  SetKind(1);
}

// The rectangle is 1 by 1 from p. Taking m_ax[0] as m_ax[1] x n makes the frame right-handed: n =
// (0,0,1) gives X, Y, Z. n is stored at the length it has, and Check accepts unit axes only, so
// pass a unit vector.
brSfPlane::brSfPlane(brVector const &p, brVector const &n) : m_o(p), m_min{0, 0}, m_len{1, 1}, m_xp(0) {
  SetKind(1);
  if (n.IsZero(DistTol())) throw brErrInvSurface(kSrc, kLineZeroNormal);
  m_ax[2] = n;
  m_ax[1] = SideOf(n);
  m_ax[0] = m_ax[1] % n;
}

// A range that runs backwards is kept as a positive length, with its direction in m_xp. For su =
// 2, u0 = 3, u1 = 1 and v ascending: m_len[0] = 4, m_min[0] = 2, m_xp = 7, so u = 0 lands at 2 + 4
// = 6, which is u0 * su.
brSfPlane::brSfPlane(double su, double sv, brVector const &o, brVector const &u, brVector const &v,
                     brVector const &n, double u0, double v0, double u1, double v1)
    : m_o(o), m_ax{u, v, n} {
  SetKind(1);
  m_len[0] = std::fabs(u1 - u0) * su;
  m_len[1] = std::fabs(v1 - v0) * sv;
  bool up = u1 >= u0, vp = v1 >= v0;
  m_xp = up ? (vp ? 0 : 5) : (vp ? 7 : 2);
  m_min[0] = (up ? u0 : u1) * su;
  m_min[1] = (vp ? v0 : v1) * sv;
}

// p[1] is the corner, p[2] ends the u side and p[0] the v side. A side of zero length keeps a zero
// axis. The normal has unit length only when the sides are perpendicular; that is left to Check.
// The caller receives a new datum.
brSfPlane *brSfPlane::FromPoints(brVector const *p) {
  brSfPlane *r = new brSfPlane;
  r->m_o = p[1];
  brVector u = p[2] - p[1], v = p[0] - p[1];
  r->m_len[0] = u.Length();
  r->m_len[1] = v.Length();
  r->m_ax[0] = r->m_len[0] > 0.0 ? u / r->m_len[0] : u;
  r->m_ax[1] = r->m_len[1] > 0.0 ? v / r->m_len[1] : v;
  r->m_ax[2] = r->m_ax[0] % r->m_ax[1];
  return r;
}

// *used stays 0 until the orientation code, the last value, has been read, so a short record can
// be told from a whole one.
brSfPlane::brSfPlane(int mode, char const *buf, int len, int *used) : m_min{0, 0}, m_len{0, 0}, m_xp(0) {
  SetKind(1);
  if (used) *used = 0;
  brIO::Reader r{mode, buf, len};
  if (mode)
    while (r.Left() > 0 && (buf[r.pos] == '\t' || buf[r.pos] == ' ' || buf[r.pos] == '\n')) ++r.pos;
  if (!r.Tag("plane  ", kSrc, kLineTag)) return;
  // Each group of values is kept as soon as it is read: a short record keeps what it held.
  brVector v[4];
  if (!r.Get(brStrVector, 4, v)) return;
  m_o = v[0];
  m_ax[0] = v[1];
  m_ax[1] = v[2];
  m_ax[2] = v[3];
  double d[4];
  if (r.Left() < 1 || !r.Get(brStrDouble, 4, d)) return;
  m_min[0] = d[0];
  m_min[1] = d[1];
  m_len[0] = d[2];
  m_len[1] = d[3];
  int xp = 0;
  if (r.Left() < 1 || !r.Int(xp)) return;
  m_xp = xp;
  if (used) *used = r.pos;
}

// Takes over the geometry alone; the base class part, and with it this datum's own sharing state,
// is not assigned.
brSfPlane &brSfPlane::operator=(brSfPlane const &p) {
  if (this == &p) return *this;
  m_o = p.m_o;
  for (int i = 0; i < 3; i++) m_ax[i] = p.m_ax[i];
  for (int i = 0; i < 2; i++) {
    m_min[i] = p.m_min[i];
    m_len[i] = p.m_len[i];
  }
  m_xp = p.m_xp;
  return *this;
}

// Fractions (a, b) of the rectangle for the parameters (u, v), by the orientation table.
void brSfPlane::ToFrac(double u, double v, double &a, double &b) const {
  // Codes 0, 2, 5 and 7 run u along m_ax[0], the other four along m_ax[1]. Code 1 turns (0.2, 0.7)
  // into a = 0.3, b = 0.2.
  switch (m_xp & 7) {
  case 0: a = u; b = v; break;
  case 1: a = 1 - v; b = u; break;
  case 2: a = 1 - u; b = 1 - v; break;
  case 3: a = v; b = 1 - u; break;
  case 4: a = v; b = u; break;
  case 5: a = u; b = 1 - v; break;
  case 6: a = 1 - v; b = 1 - u; break;
  default: a = 1 - u; b = v; break;
  }
}

// Inverse of ToFrac, code by code, so the two tables must change together: code 1 takes a = 0.3, b
// = 0.2 back to u = 0.2, v = 0.7.
void brSfPlane::FromFrac(double a, double b, double &u, double &v) const {
  switch (m_xp & 7) {
  case 0: u = a; v = b; break;
  case 1: u = b; v = 1 - a; break;
  case 2: u = 1 - a; v = 1 - b; break;
  case 3: u = 1 - b; v = a; break;
  case 4: u = b; v = a; break;
  case 5: u = a; v = 1 - b; break;
  case 6: u = 1 - b; v = 1 - a; break;
  default: u = 1 - a; v = b; break;
  }
}

brVector brSfPlane::At(double u, double v) const {
  double a, b;
  ToFrac(u, v, a, b);
  return m_o + (m_min[0] + a * m_len[0]) * m_ax[0] + (m_min[1] + b * m_len[1]) * m_ax[1];
}

// Bit 1 of m_xp + i is the sign ToFrac implies. Code 3 has b = 1 - u and a = v: 3 & 2 is set, so u
// runs against its axis, and 4 & 2 is clear, so v runs along it.
brVector brSfPlane::GetVU(int i) const {
  brVector a = m_ax[GetI(m_xp, i)];
  return ((m_xp + i) & 2) ? -a : a;
}

// The corner at u = v = 0, found by bits: bit 0 of f picks the far end along m_ax[0], bit 1 the
// far end along m_ax[1]. Code 5 gives 5 ^ 3 = 6, so just the second is far, as ToFrac(0, 0) says.
brVector brSfPlane::GetPt() const {
  int f = m_xp;
  if (m_xp & 2) f ^= 1;
  if ((m_xp & 5) == 5) f ^= 3;
  double a = m_min[0] + ((f & 1) ? m_len[0] : 0.0);
  double b = m_min[1] + ((f & 2) ? m_len[1] : 0.0);
  return m_o + a * m_ax[0] + b * m_ax[1];
}

// Zero lengths fail, so a default datum is refused until it is filled. The cross product test also
// enforces a right-handed frame, which Mirror has to restore.
int brSfPlane::Check() const {
  int r = brSfData::Check();
  if (r) return r;
  double pt = PrmTol(), t = pt >= 0.0 ? pt : DistTol();
  for (int i = 0; i < 3; i++)
    if (std::fabs(m_ax[i].Length() - 1.0) > t) return -1;
  if (!(m_ax[0] % m_ax[1] - m_ax[2]).IsZero(t)) return -1;
  if (m_len[0] > 0.0 && m_len[1] > 0.0 && m_xp >= 0 && m_xp <= 7 && SfType() == 1) return 0;
  return -1;
}

// Writes the values in the order the record constructor reads them. The caller owns the returned
// buffer; *length leaves out the closing zero byte.
char *brSfPlane::Print(int mode, int *length) const {
  char work[1024];
  std::memset(work, 0, sizeof work);
  brIO::Writer w{mode, work, static_cast<int>(sizeof work)};
  brVector v[4] = {m_o, m_ax[0], m_ax[1], m_ax[2]};
  double d[4] = {m_min[0], m_min[1], m_len[0], m_len[1]};
  int xp = m_xp;
  if (!(w.Tab() && w.Chars("plane  ", 7) && w.LF() && w.Put(brStrVector, 4, v) && w.LF() &&
        w.Put(brStrDouble, 4, d) && w.LF() && w.Int(xp)))
    throw brErrNoMemory(kSrc, kLineMem);
  char *buf = static_cast<char *>(brMalloc(static_cast<std::size_t>(w.pos) + 1));
  if (!buf) throw brErrNoMemory(kSrc, kLineMem);
  std::memcpy(buf, work, static_cast<std::size_t>(w.pos));
  buf[w.pos] = '\0';
  if (length) *length = w.pos;
  return buf;
}

int brSfPlane::Eval(double u, double v, brVector *p, brVector *du, brVector *dv, brVector *normal, brVector *duu,
                    brVector *duv, brVector *dvu, brVector *dvv, brVector *nu, brVector *nv) const {
  if (p) *p = At(u, v);
  if (du) *du = GetVU(0) * m_len[GetI(m_xp, 0)];
  if (dv) *dv = GetVU(1) * m_len[GetI(m_xp, 1)];
  if (normal) *normal = GetNormal();
  for (brVector *z : {duu, duv, dvu, dvv, nu, nv})
    if (z) *z = brVector();
  return 0;
}

int brSfPlane::Normal(double, double, brVector *n, brVector *d1, brVector *d2, double *k1, double *k2) const {
  if (n) *n = GetNormal();
  // The side directions follow the stored normal, whichever side is the front.
  brVector a = SideOf(m_ax[2]);
  if (d1) *d1 = a;
  if (d2) *d2 = a % m_ax[2];
  if (k1) *k1 = 0.0;
  if (k2) *k2 = 0.0;
  return 1;
}

// The result is the side of the stored normal m_ax[2]: 0 in front, 1 within DistTol(), 2 behind. u
// and v are not limited to 0..1, and a side of zero length yields the fraction 0.
int brSfPlane::ProjPnt(brVector const &p, brVector *foot, double *u, double *v) const {
  brVector d = p - m_o;
  double h = d * m_ax[2];
  if (foot) *foot = p - h * m_ax[2];
  if (u || v) {
    double a = m_len[0] != 0.0 ? (d * m_ax[0] - m_min[0]) / m_len[0] : 0.0;
    double b = m_len[1] != 0.0 ? (d * m_ax[1] - m_min[1]) / m_len[1] : 0.0;
    double uu, vv;
    FromFrac(a, b, uu, vv);
    if (u) *u = uu;
    if (v) *v = vv;
  }
  double t = DistTol();
  if (std::fabs(h) <= t) return 1;
  return h > 0.0 ? 0 : 2;
}

// maxDist of 0 or less means no limit. A point too far away leaves the outputs untouched, but one
// refused by inside has already had its foot, distance and parameters written.
int brSfPlane::Project(brVector const &p, brVector *foot, double *u, double *v, double *dist, int inside,
                       double maxDist, int, double, double) const {
  brVector d = p - m_o;
  double h = d * m_ax[2];
  if (foot || dist || maxDist > 0.0) {
    if (maxDist > 0.0 && std::fabs(h) > maxDist) return 0;
    if (foot) *foot = p - h * m_ax[2];
    if (dist) *dist = std::fabs(h);
  }
  if (u || v || inside) {
    double uu, vv;
    ProjPnt(p, nullptr, &uu, &vv);
    if (u) *u = uu;
    if (v) *v = vv;
    if (inside && (uu < 0.0 || uu > 1.0 || vv < 0.0 || vv > 1.0)) return 0;
  }
  return 1;
}

void brSfPlane::Divide(int mode, int, int *nu, int *nv, brArray<brVector> *params, brArray<brVector> *points,
                       brArray<brVector> *normals, double tol) const {
  int cu = 2, cv = 2;
  if (mode == 4 && tol > 0.0) {
    double s = brCurWorld && brCurWorld->SfLibCell.InUse ? brCurWorld->SfLibCell.InUse->GetPlgnSize() : 0.0;
    double step = s > 0.0 ? s : 100.0 * tol, chord = 10.0 * tol > 1.0 ? 1.0 : 10.0 * tol;
    // Segments for one side, made even when above one. With tol = 0.01 and no polygon size, step
    // is 1 and chord 0.1: a length of 2.5 gives 3, raised to 4; 0.5 gives 2; 0.05 gives 1.
    auto count = [&](double len) {
      double k = std::ceil(len / step);
      // The negated test also catches a NaN. At the cap a grid has 10001 x 10001 points, and
      // Polygon's 8 indices per cell still fit an int.
      if (!(k < 1e4)) k = 1e4;  // bounded grid whatever the sizes
      int n = static_cast<int>(k);
      if (n > 1) return n % 2 ? n + 1 : n;
      return len > chord ? 2 : 1;
    };
    cu = count(m_len[0]) + 1;
    cv = count(m_len[1]) + 1;
  }
  if (nu) *nu = cu;
  if (nv) *nv = cv;
  int total = cu * cv;
  if (params) params->Resize(total);
  if (points) points->Resize(total);
  if (normals) normals->Resize(total);
  brVector n = GetNormal();
  for (int i = 0; i < cv; i++)
    for (int j = 0; j < cu; j++) {
      double u = static_cast<double>(j) / (cu - 1), v = static_cast<double>(i) / (cv - 1);
      int k = i * cu + j;
      if (params) (*params)[k] = brVector(u, v, 0.0);
      if (points) (*points)[k] = At(u, v);
      if (normals) (*normals)[k] = n;
    }
}

// Relies on Divide storing u fastest, so the point above r is r + nu. A 2 x 2 grid gives the
// triangles 0 1 3 and 0 3 2.
brPolygon brSfPlane::Polygon(int mode, int withNormals, int n, double tol) const {
  int nu = 0, nv = 0;
  brArray<brVector> pts, nrm;
  Divide(mode, n, &nu, &nv, nullptr, &pts, withNormals ? &nrm : nullptr, tol);
  brArray<int> idx((nu - 1) * (nv - 1) * 8);
  int k = 0;
  for (int i = 0; i + 1 < nv; i++)
    for (int j = 0; j + 1 < nu; j++) {
      int r = j + i * nu;
      int tri[8] = {r, r + 1, r + nu + 1, -1, r, r + nu + 1, r + nu, -1};
      for (int x : tri) idx[k++] = x;
    }
  return withNormals ? brPolygon(pts, idx, nrm, 1, 1) : brPolygon(pts, idx, 1, 1);
}

double brSfPlane::Area(double u0, double v0, double u1, double v1) const {
  return (u1 - u0) * (v1 - v0) * m_len[0] * m_len[1];
}

// Two opposite corners do not bound a tilted rectangle: a square turned by 45 degrees can have
// both at x = 0, so the other two are added.
brBox brSfPlane::BndBox(double tol) const {
  brBox b(At(0, 0), At(1, 1), 0, tol > 0.0 ? tol : DistTol());
  b.AddPnt(At(1, 0));
  b.AddPnt(At(0, 1));
  return b;
}

brBool brSfPlane::IsPlane(brVector *org, brVector *au, brVector *av, brVector *n, double *lu, double *lv,
                          double) const {
  if (org) *org = GetPt();
  if (au) *au = GetVU(0);
  if (av) *av = GetVU(1);
  if (n) *n = GetNormal();
  if (lu) *lu = m_len[GetI(m_xp, 0)];
  if (lv) *lv = m_len[GetI(m_xp, 1)];
  return 1;
}

// Compares the stored form, so the same rectangle under another orientation code counts as
// different.
brBool brSfPlane::IsSame(brSfData const *o, double tol) const {
  if (!o || o->SfType() != 1) return 0;
  brSfPlane const &p = *static_cast<brSfPlane const *>(o);
  if (p.m_xp != m_xp) return 0;
  double t = tol > 0.0 ? tol : DistTol(), pt = PrmTol();
  for (int i = 0; i < 2; i++)
    if (std::fabs(m_min[i] - p.m_min[i]) > t || std::fabs(m_len[i] - p.m_len[i]) > t) return 0;
  if (!m_o.IsSame(p.m_o, t)) return 0;
  for (int i = 0; i < 3; i++)
    if (!m_ax[i].IsSame(p.m_ax[i], pt)) return 0;
  return 1;
}

// *dir is the whole sweep, length included, not a unit vector. The caller takes over the new line.
brBool brSfPlane::IsExtrude(brCvData **profile, brVector *dir, int *code, double) const {
  brVector p00 = At(0, 0);
  if (profile) *profile = new brCvLine(p00, At(1, 0), 0);
  if (dir) *dir = At(0, 1) - p00;
  if (code) *code = 1;
  return 1;
}

brBool brSfPlane::IsRuled(brCvData **first, brCvData **second, int *code, double) const {
  if (first) *first = new brCvLine(At(0, 0), At(1, 0), 0);
  if (second) *second = new brCvLine(At(0, 1), At(1, 1), 0);
  if (code) *code = 1;
  return 1;
}

// dir 1 holds u at value; any other dir holds v.
brCvData *brSfPlane::IsoCurve(int dir, double value) const {
  if (dir == 1) return new brCvLine(At(value, 0), At(value, 1), 0);
  return new brCvLine(At(0, value), At(1, value), 0);
}

// The lower bound in units of the side length: m_min = 2 and m_len = 4 give 0.5, and PlnMax then
// gives 1.5.
double brSfPlane::PlnMin(int dir) const {
  if (dir == 1) return m_len[0] != 0.0 ? m_min[0] / m_len[0] : 0.0;
  if (dir == 3) return m_len[1] != 0.0 ? m_min[1] / m_len[1] : 0.0;
  return 0.0;
}

double brSfPlane::PlnMax(int dir) const {
  if (dir == 1 || dir == 3) return PlnMin(dir) + 1.0;
  return 0.0;
}

brSfData *brSfPlane::Move(brVector const &v) {
  m_o += v;
  return this;
}

// The origin turns about the line through p, the axes about the direction alone, being free
// vectors.
brSfData *brSfPlane::Rotate(brVector const &p, brVector const &axis, double angle) {
  m_o.Rotate(p, axis, angle);
  brVector a = axis;
  a.Unit();
  for (auto &x : m_ax) x.Rotate(a, angle);
  return this;
}

brSfData *brSfPlane::Scale(brVector const &c, double s) {
  m_o.Scale(c, s);
  for (int i = 0; i < 2; i++) {
    m_min[i] *= s;
    m_len[i] *= s;
  }
  return this;
}

// n must be a unit vector for this reflection. Reflecting three axes makes the frame left-handed,
// so the third is negated: X, Y, Z mirrored along X becomes -X, Y, -Z.
brSfData *brSfPlane::Mirror(brVector const &p, brVector const &n) {
  m_o.Mirror(p, n);
  for (auto &x : m_ax) x = x - 2.0 * (x * n) * n;
  m_ax[2] = -m_ax[2];
  return this;
}

// The side lengths are not recomputed, hence the refusal of other matrices before anything is
// changed.
brSfData *brSfPlane::Trans(brMatrix const &m) {
  if (!m.IsMvRot()) throw brErrInvSfType(kSrc, kLineTrans);
  m_o.TransPnt(m);
  for (auto &x : m_ax) x.TransVec(m);
  return this;
}

// Returns 0 for no crossing, 1 for a curve lying in the plane, 3 for a single point. The plane
// counts as unbounded, and *t is in units of the start vector D: S = (0,0,5), D = (0,0,-2) against
// z = 0 gives 2.5.
int brSfPlane::CrossCurve(brCvData const &c, brVector *point, double *u, double *v, double *t) const {
  double dt = DistTol();
  brVector S = c.StrPnt(), D = c.StrVec();
  // A curve with no direction is tested as a point, its midpoint; *t is then left unset.
  if (D.IsZero(dt)) {
    brVector M = (c.StrPnt() + c.EndPnt()) / 2.0;
    if (std::fabs((M - m_o) * m_ax[2]) > dt) return 0;
    ProjPnt(M, nullptr, u, v);
    if (point) *point = M;
    return 1;
  }
  double k = D * m_ax[2];
  if (std::fabs(k) > dt) {
    double tt = -((S - m_o) * m_ax[2]) / k;
    if (t) *t = tt;
    brVector P = S + tt * D;
    if (point) *point = P;
    if (u || v) ProjPnt(P, nullptr, u, v);
    return 3;
  }
  return std::fabs((S - m_o) * m_ax[2]) > dt ? 0 : 1;
}

int brSfPlane::CrossPlane(brSfPlane const &o, brCvLine *line) const {
  double dt = DistTol(), pt = PrmTol();
  brVector D = m_ax[2] % o.m_ax[2];
  double l2 = D.Length2();
  D = l2 <= pt * pt ? brVector() : D / std::sqrt(l2);
  if (D.IsZero(dt)) return std::fabs((o.m_o - m_o) * m_ax[2]) > dt ? 0 : 1;
  // W lies in the other plane, square to the common line, so walking from o.m_o along it must meet
  // this plane. For z = 0 and the plane x = 2 with origin (2,0,3): D = Y, W = -Z, s = 3, Q =
  // (2,0,0).
  brVector W = D % o.m_ax[2];
  double s = -((o.m_o - m_o) * m_ax[2]) / (W * m_ax[2]);
  brVector Q = o.m_o + s * W;
  if (line) *line = brCvLine(Q, Q + D, 0);
  return 3;
}
