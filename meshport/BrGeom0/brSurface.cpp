// The surface element of a face: datum sharing, automatic surfaces with their use bracket,
// the queries with the normal flag applied, boxes with the face cache, copies, transforms,
// builders, the crossing with a straight line and the check.
#include <cmath>
#include <vector>

#include "brAtValue.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brSfLib0.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brSurface";

double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }

// Keeps the model's tolerance pushed for one block, exceptions included. The flag on records
// whether a push took place, so the destructor pops just what the constructor pushed.
struct MdlTolScope {
  explicit MdlTolScope(brModel *m) : on(m && brCurEps) {
    if (on) brCurEps->PushMdlTol(m->MdlTol());
  }
  ~MdlTolScope() {
    if (on) brCurEps->PopMdlTol();
  }
  bool on;
};

// The box of a face without a surface, from what the surface library makes of its boundaries:
// the patches interpolated over them in a curved set, the polygon of a polygon set. False when
// the library cannot make either; the face's corners and curves then give the box.
bool LibraryBox(brFace const *f, double t, brBox *out) {
  // A face without a shell or surface set gets type -1 and goes the way of the curved sets, with 9
  // as the last argument.
  brSfSet *ss = f->FcShl() ? f->FcShl()->ShlSs() : nullptr;
  int type = ss ? ss->SsType() : -1;
  brSfLib &lib = brSfLib0::InUse();
  bool first = true;
  // The first box replaces *out instead of being added, so whatever *out held before does not
  // widen the result.
  auto grow = [&](brBox const &b) {
    if (first)
      *out = b;
    else
      out->AddBox(b);
    first = false;
  };
  try {
    if (type == 0) {
      brPolygon p = lib.PolySurface(f->GetBound(0, 0), 2, 1, 0, 2, 0.0);
      for (int i = 0; i < p.PntSize(); i++) grow(brBox(p.GetPnt(i), p.GetPnt(i), 0, t));
    } else {
      brArray<brSurface> sfs = lib.IntplBound(f->GetBound(1, 0), type == 1 ? 5 : 9);
      for (int i = 0; i < sfs.Size(); i++)
        if (sfs[i].SfData()) grow(sfs[i].SfData()->BndBox(t));
    }
  } catch (brErrNoIntpl const &) {
    return false;
  } catch (brErrNoModule const &) {
    return false;
  }
  // Still false when the library answered but gave no point and no patch with a datum; *out is
  // then untouched.
  return !first;
}

}  // namespace

brSurface::brSurface() : m_next(nullptr), m_prev(nullptr), m_data(nullptr), m_link(nullptr) {}

// The element takes a counted share of the datum; the element that gives back the last share
// deletes it in Release.
brSurface::brSurface(brSfData *d) : m_next(nullptr), m_prev(nullptr), m_data(d), m_link(nullptr) {
  if (d) d->IncRefCnt();
}

// The copy shares the datum but starts as a free element: CopyFrom leaves it without ring
// neighbours and without a face or model link.
brSurface::brSurface(brSurface const &s) : brGmElem(s), m_next(nullptr), m_prev(nullptr), m_data(nullptr),
                                           m_link(nullptr) {
  CopyFrom(s);
  CopyAttr(&s, 0, 0);
}

brSurface::~brSurface() { Release(); }

// A registered element may not be overwritten. The self test must come before Release, which could
// otherwise delete the very datum about to be copied.
brSurface &brSurface::operator=(brSurface const &s) {
  if (ElID() != 0) throw brErrPermElem(kSrc, 1253);
  if (this == &s) return *this;
  Release();
  CopyFrom(s);
  CopyAttr(&s, 0, 0);
  return *this;
}

// Does not touch the ring of elements around the datum. A linked element has to go through
// UnlinkSd first, because that needs m_data to reach the ring's head.
void brSurface::Release() {
  if (m_data && m_data->DecRefCnt() == 0) delete m_data;
  m_data = nullptr;
}

// The bracket makes an automatic source produce its datum for the time of the copy. The share
// counted here keeps that datum alive when the source drops its own at the end of the bracket.
void brSurface::CopyFrom(brSurface const &s) {
  Use u(&s, 0);
  if (s.TstNorm())
    SetNorm();
  else
    ClrNorm();
  m_next = m_prev = nullptr;
  m_link = nullptr;
  m_data = s.m_data;
  if (m_data) m_data->IncRefCnt();
}

// Copy on write: a datum that is registered or has more than one share is replaced by a copy
// before the caller changes it, so other elements keep their shape. With a single free share the
// datum itself is returned; without a datum, null.
brSfData *brSurface::Private() {
  if (m_data && (m_data->ElID() != 0 || m_data->RefCnt() > 1)) {
    brSfData *c = m_data->Copy();
    m_data->DecRefCnt();
    m_data = c;
    c->IncRefCnt();
  }
  return m_data;
}

// m_link holds a face while the element is attached and the model otherwise, so the cast is valid
// only after the IsAttached test.
brTpElem *brSurface::TpElem() const {
  return ElID() > 0 && IsAttached() ? static_cast<brTpElem *>(m_link) : nullptr;
}

brFace *brSurface::SfFc() const { return static_cast<brFace *>(TpElem()); }

// An attached surface reaches the model through its face; a registered one without a face has the
// model in m_link directly. A free element yields null.
brModel *brSurface::SfMdl() const {
  if (ElID() < 1 || !m_link) return nullptr;
  if (IsAttached()) return static_cast<brFace *>(m_link)->PrMdl();
  return static_cast<brModel *>(m_link);
}

// While Forwards() holds, the attributes are those of the linked element, not of the surface.
brPtr<brAtData> brSurface::FindAttr(char const *name) const {
  return Forwards() ? m_link->FindAttr(name) : brElem::FindAttr(name);
}
brArray<brPtr<brAtData>> brSurface::AllAttr() const {
  return Forwards() ? m_link->AllAttr() : brElem::AllAttr();
}
// Forwarding applies to calls with flags 0; other flags act on the surface's own attributes.
// DelAttr and ChgAttr follow the same rule.
brPtr<brAtData> brSurface::SetAttr(brPtr<brAtData> attr, int flags) {
  return Forwards() && flags == 0 ? m_link->SetAttr(attr, 0) : brElem::SetAttr(attr, flags);
}
brPtr<brAtData> brSurface::DelAttr(char const *name, int flags) {
  return Forwards() && flags == 0 ? m_link->DelAttr(name, 0) : brElem::DelAttr(name, flags);
}
brPtr<brAtData> brSurface::ChgAttr(brPtr<brAtData> attr, int pos, int n, int flags) {
  return Forwards() && flags == 0 ? m_link->ChgAttr(attr, pos, n, 0) : brElem::ChgAttr(attr, pos, n, flags);
}

// ---- use bracket ------------------------------------------------------------------------

int brSurface::MakeAuto(int quiet) {
  // Existing data is kept, so nested brackets build an automatic surface once.
  if (!TstAuto() || m_data) return 0;
  brFace *f = IsAttached() ? static_cast<brFace *>(m_link) : nullptr;
  brSurface s;
  if (f) {
    MdlTolScope scope(f->PrMdl());
    s = f->GenSurface(1, 0);
  }
  // s gives back its share on return, so this element has to count one of its own.
  if (s.m_data) {
    m_data = s.m_data;
    m_data->IncRefCnt();
  } else if (!quiet) {
    throw brErrNoIntpl(kSrc, 264);
  }
  // 1 means that the making was tried, not that it worked: a quiet call also comes here without a
  // datum.
  return 1;
}

// Opens one level of use. The depth sits in bits 4 to 7 of the work word, so a third level stores
// 0x30, and at 15 it throws rather than spill into bit 8. Surfaces that are not automatic, or have
// no datum, are not counted.
void brSurface::BeginUse(int quiet) {
  MakeAuto(quiet);
  if (!TstAuto() || !m_data) return;
  brModel *m = SfMdl();
  // In this model mode the datum is not counted and so stays once made. EndUse makes the same
  // test, so the mode must not change between the two calls.
  if (m && m->TstMode(1)) return;
  if (NestCnt() == 15) throw brErrOverflow(kSrc, 69);
  int n = NestCnt() + 1;
  ClrWork(0xF0u);
  SetWork(static_cast<unsigned>(n) << 4);
}

// Closing the outermost level drops the datum, so pointers into an automatic surface's datum must
// not outlive the bracket.
void brSurface::EndUse() {
  if (!TstAuto() || !m_data) return;
  brModel *m = SfMdl();
  if (m && m->TstMode(1)) return;
  int n = NestCnt();
  if (n > 0) --n;
  ClrWork(0xF0u);
  SetWork(static_cast<unsigned>(n) << 4);
  if (n == 0) DropAuto();
}

// Looks at no nesting depth: a call inside an open bracket takes the datum away from the code
// using it.
int brSurface::DropAuto() {
  if (!TstAuto() || !m_data) return 0;
  Release();
  return 1;
}

// Builds the datum outside a bracket. For an automatic surface it stays until the next outermost
// EndUse or a DropAuto.
int brSurface::HasData() {
  MakeAuto(1);
  return m_data ? 1 : 0;
}

brSfType brSurface::SfType() const {
  Use u(this, 0);
  return m_data ? m_data->SfType() : 0;
}

// -1 without a datum, 0 for types 1 and 2, 1 for the rest.
int brSurface::SfClass() const {
  brSfType t = SfType();
  if (t == 0) return -1;
  return t == 1 || t == 2 ? 0 : 1;
}

// Pattern of the plain queries below: the bracket provides the datum, Need refuses an empty
// element, and the result is formed before the bracket closes and may drop the datum.
brVector brSurface::PlnOrg() const {
  Use use(this, 0);
  return Need()->PlnOrg();
}

brVector brSurface::PlnAxU() const {
  Use use(this, 0);
  return Need()->PlnAxU();
}

brVector brSurface::PlnAxV() const {
  Use use(this, 0);
  return Need()->PlnAxV();
}

brVector brSurface::PlnNrm() const {
  Use use(this, 0);
  return Need()->PlnNrm();
}

double brSurface::PlnLen(int dir) const {
  Use use(this, 0);
  return Need()->PlnLen(dir);
}

double brSurface::PlnMin(int dir) const {
  Use use(this, 0);
  return Need()->PlnMin(dir);
}

double brSurface::PlnMax(int dir) const {
  Use use(this, 0);
  return Need()->PlnMax(dir);
}

brXpType brSurface::PlnXp() const {
  Use use(this, 0);
  return Need()->PlnXp();
}

// Throws for a missing datum, so the queries can dereference the result at once. Those that answer
// 0 for an empty surface test m_data themselves.
brSfData *brSurface::Need() const {
  if (!m_data) throw brErrInvSurface(kSrc, 2400);
  return m_data;
}

// ---- queries -----------------------------------------------------------------------------

int brSurface::Eval(double u, double v, brVector *p, brVector *du, brVector *dv, brVector *n, brVector *duu,
                    brVector *duv, brVector *dvu, brVector *dvv, brVector *nu, brVector *nv) const {
  // The normal flag turns the normal and its two derivatives; point and tangents stay as the datum
  // gives them.
  Use use(this, 0);
  int r = Need()->Eval(u, v, p, du, dv, n, duu, duv, dvu, dvv, nu, nv);
  if (TstNorm()) {
    for (brVector *x : {n, nu, nv})
      if (x) *x = -*x;
  }
  return r;
}

void brSurface::Divide(int mode, int n, int *nu, int *nv, brArray<brVector> *params, brArray<brVector> *points,
                       brArray<brVector> *normals, double tol) const {
  Use use(this, 0);
  Need()->Divide(mode, n, nu, nv, params, points, normals, tol);
}

brPolygon brSurface::Polygon(int mode, int withNormals, int n, double tol) const {
  Use use(this, 0);
  return Need()->Polygon(mode, withNormals, n, tol);
}

int brSurface::Degree(int dir) const {
  Use use(this, 0);
  return Need()->Degree(dir);
}

int brSurface::CtlNum(int dir) const {
  Use use(this, 0);
  return Need()->CtlNum(dir);
}

brVector brSurface::CtlPnt(int col, int row, int sel) const {
  Use use(this, 0);
  return Need()->CtlPnt(col, row, sel);
}

brArray<brVector> brSurface::CtlPnts() const {
  Use use(this, 0);
  return Need()->CtlPnts();
}

brArray<brKnot> brSurface::Knots(int dir) const {
  Use use(this, 0);
  return Need()->Knots(dir);
}

brKnot brSurface::Knot(int dir, int i) const {
  Use use(this, 0);
  return Need()->Knot(dir, i);
}

int brSurface::KnotData(brArray<double> *uKnots, brArray<double> *vKnots, brArray<brVector> *pts,
                        brArray<brVector> *du, brArray<brVector> *dv, brArray<brVector> *duv) const {
  Use use(this, 0);
  return Need()->KnotData(uKnots, vKnots, pts, du, dv, duv);
}

namespace {

// A new curve datum handed out by a sweep test goes to the caller's element, or is dropped.
void TakeCurve(brCvData *d, brCurve *out) {
  // Either way the datum has an owner afterwards: the curve element, or nobody because it is
  // deleted.
  if (!d) return;
  if (out)
    *out = brCurve(d, 0.0);
  else
    delete d;
}

}  // namespace

// A surface whose datum cannot be made answers 0 instead of throwing. The datum is asked for a
// profile only if the caller wants one, which saves building a curve just to delete it.
brBool brSurface::IsExtrude(brCurve *profile, brVector *dir, int *code, double tol) const {
  Use use(this, 1);
  if (!m_data) return 0;
  brCvData *c = nullptr;
  brBool r = m_data->IsExtrude(profile ? &c : nullptr, dir, code, tol > 0.0 ? tol : 0.0);
  TakeCurve(c, profile);
  return r;
}

brBool brSurface::IsRevolve(brCurve *profile, brVector *axisPnt, brVector *startDir, brVector *thirdDir,
                            brVector *axisDir, double *angle, int *code, double tol) const {
  Use use(this, 1);
  if (!m_data) return 0;
  brCvData *c = nullptr;
  brBool r = m_data->IsRevolve(profile ? &c : nullptr, axisPnt, startDir, thirdDir, axisDir, angle, code,
                               tol > 0.0 ? tol : 0.0);
  TakeCurve(c, profile);
  return r;
}

brBool brSurface::IsRuled(brCurve *first, brCurve *second, int *code, double tol) const {
  Use use(this, 1);
  if (!m_data) return 0;
  brCvData *a = nullptr, *b = nullptr;
  brBool r = m_data->IsRuled(first ? &a : nullptr, second ? &b : nullptr, code, tol > 0.0 ? tol : 0.0);
  TakeCurve(a, first);
  TakeCurve(b, second);
  return r;
}

int brSurface::IsDegen(int side) const {
  Use use(this, 0);
  return Need()->IsDegen(side, DistTol());
}

brBool brSurface::IsDegenPnt(int side, brVector *point, double tol) const {
  Use use(this, 0);
  return Need()->IsDegenPnt(side, point, tol > 0.0 ? tol : DistTol());
}

int brSurface::Normal(double u, double v, brVector *n, brVector *d1, brVector *d2, double *k1, double *k2) const {
  Use use(this, 0);
  brVector a, b;
  double c1 = 0.0, c2 = 0.0;
  int r = Need()->Normal(u, v, n, &a, &b, &c1, &c2);
  // Seen from the other side both curvatures change sign. Swapping them together with their
  // directions keeps the order: 2 and -1 become 1 and -2, so the larger still comes first.
  if (TstNorm()) {
    if (n) *n = -*n;
    brVector t = a;
    a = b;
    b = t;
    double x = c1;
    c1 = -c2;
    c2 = -x;
  }
  if (d1) *d1 = a;
  if (d2) *d2 = b;
  if (k1) *k1 = c1;
  if (k2) *k2 = c2;
  return r;
}

int brSurface::Project(brVector const &p, brVector *foot, double *u, double *v, double *dist, int inside,
                       double maxDist, int start, double su, double sv) const {
  Use use(this, 0);
  // Without a start point the search is given the middle of the parameter square.
  if (!start) su = sv = 0.5;
  return Need()->Project(p, foot, u, v, dist, inside, maxDist, start, su, sv);
}

double brSurface::Area(int face, double u0, double v0, double u1, double v1) const {
  // The area of the trimmed face is not offered for an attached surface that is not automatic.
  // Otherwise the result covers the parameter range given, and the boundary plays no part.
  if (face && !TstAuto() && SfFc()) throw brErrNoSupport(kSrc, 2491);
  Use use(this, 0);
  return Need()->Area(u0, v0, u1, v1);
}

brBool brSurface::IsPlane(brVector *org, brVector *au, brVector *av, brVector *n, double *lu, double *lv,
                          double tol) const {
  Use use(this, 1);
  if (!m_data) return 0;
  return m_data->IsPlane(org, au, av, n, lu, lv, tol > 0.0 ? tol : DistTol());
}

// Goes from cheap to costly: shared datum, the datum's own comparison for equal types, then, if
// flag is set, sampling. Two surfaces without data count as the same.
brBool brSurface::IsSame(brSurface const &o, int flag, double tol) const {
  Use a(this, 0), b(&o, 0);
  if (m_data == o.m_data) return 1;
  if (!m_data || !o.m_data) return 0;
  // The sampling passes tol on as a distance limit, where zero would mean no limit, so it has to
  // be positive from here on.
  if (tol <= 0.0) tol = DistTol();
  if (m_data->SfType() == o.m_data->SfType() && m_data->IsSame(o.m_data, tol)) return 1;
  if (!flag) return 0;
  // Quick check: nine points of each surface projected onto the other.
  auto onOther = [tol](brSfData const *from, brSfData const *to) {
    for (double u : {0.0, 0.5, 1.0})
      for (double v : {0.0, 0.5, 1.0}) {
        brVector p;
        from->Eval(u, v, &p, nullptr, nullptr, nullptr);
        if (!to->Project(p, nullptr, nullptr, nullptr, nullptr, 0, tol)) return false;
      }
    return true;
  };
  // One direction is enough. Project is called with inside 0, which for planes tests the height
  // alone, so two rectangles in one plane match even when they do not overlap.
  if (onOther(m_data, o.m_data) || onOther(o.m_data, m_data)) return 1;
  // Fine check, both ways: samples at the knots and between them that fall on the other
  // surface's parameter square must lie within tol of it, and at least one must fall there.
  // The datum's knot values in u (dir 0) or v (dir 1) and the midpoints between them; 0 and 1
  // for a datum without knot data.
  auto values = [](brSfData const *d, int dir) {
    brArray<double> ku, kv;
    std::vector<double> k;
    try {
      d->KnotData(&ku, &kv, nullptr, nullptr, nullptr, nullptr);
      brArray<double> const &ks = dir == 0 ? ku : kv;
      for (int i = 0; i < ks.Size(); i++) k.push_back(ks[i]);
    } catch (brError const &) {
      k.clear();
    }
    if (k.size() < 2) k = {0.0, 1.0};
    std::vector<double> r;
    // Knots 0, 0.4, 1 become 0, 0.2, 0.4, 0.7, 1.
    for (std::size_t i = 0; i < k.size(); i++) {
      r.push_back(k[i]);
      if (i + 1 < k.size()) r.push_back((k[i] + k[i + 1]) / 2.0);
    }
    return r;
  };
  auto fine = [&](brSfData const *from, brSfData const *to) {
    bool counted = false;
    for (double u : values(from, 0))
      for (double v : values(from, 1)) {
        brVector p;
        from->Eval(u, v, &p, nullptr, nullptr, nullptr);
        double pu = 0.0, pv = 0.0, dist = 0.0;
        if (!to->Project(p, nullptr, &pu, &pv, &dist, 0, 0.0)) continue;
        // Samples beyond the other surface's square say nothing about it and are skipped. If that
        // happens to every sample, counted stays false and the surfaces are not taken as the same.
        if (pu < 0.0 || pu > 1.0 || pv < 0.0 || pv > 1.0) continue;
        if (dist > tol) return false;
        counted = true;
      }
    return counted;
  };
  return fine(m_data, o.m_data) && fine(o.m_data, m_data) ? 1 : 0;
}

brBox brSurface::BndBox(int face, int mode) const {
  double t = brCurEps && brCurEps->MdlTol() > 0.0 ? brCurEps->MdlTol() : DistTol();
  brFace *f = SfFc();
  brModel *m = SfMdl();
  // In this model mode the face's polygon, when it has points, settles the box whatever face and
  // mode are.
  if (f && m && m->TstMode(0x8000)) {
    brPolygon p;
    if (f->PmdPolygon(&p, -1) && p.PntSize() > 0) {
      brBox b(p.GetPnt(0), p.GetPnt(0), 0, t);
      for (int i = 1; i < p.PntSize(); i++) b.AddPnt(p.GetPnt(i));
      return b;
    }
  }
  // Chooses the source of the box. With face 0 or no face, the whole parameter square counts: mode
  // 1 joins the boxes of its four border curves, mode 0 takes its four corners, other modes ask
  // the datum.
  if (!face || mode == 2 || !f) {
    Use use(this, 1);
    if (m_data && (!f || !face)) {
      if (mode == 1) {
        brBox b;
        bool first = true;
        for (int dir : {3, 1})
          for (double v : {0.0, 1.0}) {
            brCurve c(m_data->IsoCurve(dir, v), 0.0);
            brBox cb = c.BoxCache(1);
            // Joining starts from the first curve's box, since a default box could add room that
            // belongs to no curve.
            if (first) {
              b = cb;
              first = false;
            } else {
              b.AddBox(cb);
            }
          }
        return b;
      }
      if (mode == 0) {
        brVector p[4];
        m_data->Eval(0, 0, &p[0], nullptr, nullptr, nullptr);
        m_data->Eval(1, 0, &p[1], nullptr, nullptr, nullptr);
        m_data->Eval(1, 1, &p[2], nullptr, nullptr, nullptr);
        m_data->Eval(0, 1, &p[3], nullptr, nullptr, nullptr);
        brBox b(p[0], p[0], 0, t);
        for (int i = 1; i < 4; i++) b.AddPnt(p[i]);
        return b;
      }
      return m_data->BndBox(t);
    }
    // Reached for a face in mode 2, or without a datum. A curved surface may bulge beyond its
    // edges, so its datum answers; a plane does not, so its face is boxed by corners and edges
    // below.
    if (m_data && m_data->SfType() != 1) return m_data->BndBox(t);
    if (!f) return brBox(brVector(), brVector(), 0, t);
    brBox lb;
    if (!m_data && mode == 2 && LibraryBox(f, t, &lb)) return lb;
  }
  // The face's corners and, beyond mode 0, its edge curves.
  brBox b(brVector(), brVector(), 0, t);
  bool first = true;
  // Walks the loops of the face and, in each, the ring of halves until it is back at the first.
  // With neither a corner nor a curve, the box stays the one at the default point.
  for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
    brHalf *h = l->LpHf();
    if (!h) continue;
    do {
      brPoint *p = h->HfVx() ? h->HfVx()->VxPt() : nullptr;
      if (p) {
        brBox pb = p->BndBox();
        if (first) {
          b = pb;
          first = false;
        } else {
          b.AddBox(pb);
        }
      }
      if (mode != 0 && h->HfEd() && h->HfEd()->EdCv()) {
        brBox cb = h->HfEd()->EdCv()->BoxCache(1);
        if (first) {
          b = cb;
          first = false;
        } else {
          b.AddBox(cb);
        }
      }
      h = h->NextHf();
    } while (h && h != l->LpHf());
  }
  return b;
}

// The face box of mode 1 is kept on the face as the attribute F!BndBox: minimum, maximum, and the
// tolerance in the X of a third vector. Work bit 4 marks it as current, so a change to the face's
// shape must clear that bit or the old box is returned.
brBox brSurface::BoxCache(int face, int mode) {
  brFace *f = SfFc();
  if (face && mode == 1 && f && TstWork(4u)) {
    brPtr<brAtData> a = f->FindAttr("F!BndBox");
    // Class and size are checked before the data is read as three vectors; an attribute of another
    // form leads to a new computation.
    if (a && a->AtClass() == 3 && a->AtSize() >= 3) {
      brVector const *v = static_cast<brVector const *>(a->AtData());
      return brBox(v[0], v[1], 0, v[2].X() > 0.0 ? v[2].X() : DistTol());
    }
  }
  brBox b;
  {
    // BndBox reads its tolerance from brCurEps, so the model's value has to be pushed first. The
    // block ends the push before the box is stored.
    MdlTolScope scope(SfMdl());
    b = BndBox(face, mode);
  }
  brModel *m = SfMdl();
  // The cache is written only in this model mode, while an existing entry is read whenever the
  // work bit is set.
  if (face && mode == 1 && f && m && m->TstMode(16)) {
    brVector v[3] = {b.MinPnt(), b.MaxPnt(), brVector(b.BoxTol(), 0, 0)};
    brAtVector *a = new brAtVector("F!BndBox");
    brPtr<brAtData> keep(a);
    a->SetData(v, 3);
    f->SetAttr(keep, 0);
    SetWork(4u);
  }
  return b;
}

// With seg set, a face that belongs to a group gets the joined box of the group's members; other
// cases go straight to BoxCache.
brBox brSurface::MakeBox(int face, int mode, int seg) {
  brFace *f = SfFc();
  brModel *m = SfMdl();
  if (face && seg && f && m && ElID() > 0 && IsAttached() && m->TstMode(0x100) && f->FcShl() &&
      !f->FcShl()->TstWork(2u)) {
    int alone = 1;
    brArray<brFace *> members;
    // A SegState of 0 yields a box at the default point instead of the face's own.
    if (f->SegState(&alone, &members) == 0) return brBox(brVector(), brVector(), 0, DistTol());
    if (!alone && members.Size() > 0) {
      brBox b;
      bool first = true;
      for (int i = 0; i < members.Size(); i++) {
        brSurface *s = members[i]->FcSf();
        if (!s) continue;
        // Calls BoxCache and not MakeBox; otherwise each member would gather the whole group again
        // without end.
        brBox one = s->BoxCache(face, mode);
        if (first)
          b = one;
        else
          b.AddBox(one);
        first = false;
      }
      if (!first) return b;
    }
  }
  return BoxCache(face, mode);
}

// Returns the normal flag that makes the surface agree with the turn of b: the present flag when
// the normals of b and of the parameter square point the same way, the opposite one when not. A
// right angle counts as agreement.
brBool brSurface::BoundSide(brBound const &b) const {
  try {
    brBound square;
    // The four sides are joined head to tail: v = 0, u = 1, then v = 1 and u = 0 reversed. That is
    // counter-clockwise in the parameter plane, so square's normal follows the surface's own
    // orientation.
    square.Insert(IsoCurve(3, 0.0), -1);
    square.Insert(IsoCurve(1, 1.0), -1);
    square.Insert(IsoCurve(3, 1.0).Reversed(), -1);
    square.Insert(IsoCurve(1, 0.0).Reversed(), -1);
    brVector a = b.Normal(nullptr), s = square.Normal(nullptr);
    brBool flag = TstNorm();
    // A curved surface may turn away from the boundary somewhere: where it does, the turn of
    // the boundary drawn in the surface's own parameters decides instead of the square's.
    brSfLib *lib = brCurWorld ? brCurWorld->SfLibCell.InUse : nullptr;
    brSfType type = SfType();
    if (lib && lib != brCurWorld->SfLibCell.Level0 && !TstAuto() && type != 1 && type != 2) {
      double prm = brCurEps ? brCurEps->PrmTol() : 1e-9;
      for (double u : {0.0, 0.5, 1.0})
        for (double v : {0.0, 0.5, 1.0}) {
          brVector n;
          Eval(u, v, nullptr, nullptr, nullptr, &n);
          // Eval has applied the normal flag to n. Only a sample that clearly opposes the
          // boundary's normal leads to the drawing in parameters.
          if (n * a >= -prm) continue;
          brBound p = lib->TPolyB(b, *this, 0, 2, 0.0);
          if (p.Size(0) < 1) return 0;
          return p.Normal(nullptr).Z() >= 0.0 ? flag : !flag;
        }
    }
    return a * s >= 0.0 ? flag : !flag;
  } catch (brError const &) {
    // Errors count as flag 0, so the result alone does not tell a failure from a plain 0.
    return 0;
  }
}

// Opens no bracket: an automatic surface whose datum is not present at the moment gives an empty
// curve.
brCurve brSurface::IsoCurve(int dir, double value) const {
  if (!m_data) return brCurve();
  return brCurve(m_data->IsoCurve(dir, value), 0.0);
}

// For a plane and a straight line only; the type test has to precede the cast. Returns the codes
// of CrossCurve: 0 apart, 1 in the plane, 3 one point.
int brSurface::CrossLine(brCurve const &line, brVector *point, double *u, double *v, double *t) const {
  Use use(this, 0);
  if (!m_data || m_data->SfType() != 1) throw brErrInvSfType(kSrc, 2510);
  if (line.CvType() != 1) throw brErrInvCvType(kSrc, 2512);
  brVector s = line.StrPnt(), e = line.EndPnt();
  brCvLine l(s, e, 0);
  return static_cast<brSfPlane const *>(m_data)->CrossCurve(l, point, u, v, t);
}

// ---- copies, transforms and builders ------------------------------------------------------

brSurface brSurface::Reversed() const {
  // Shares the datum and turns just the flag, so no geometry is copied. Attributes are not taken
  // along, as CopyFrom does not copy them.
  brSurface s;
  s.CopyFrom(*this);
  s.TglNorm();
  return s;
}

// Unlike the copy constructor, which shares the datum, this gives the result a datum of its own.
brSurface brSurface::Copy() const {
  Use use(this, 0);
  brSurface s(*this);
  if (s.m_data) {
    // Copied before Release, because s may no longer reach the shared datum afterwards.
    brSfData *d = s.m_data->Copy();
    s.Release();
    s.m_data = d;
    d->IncRefCnt();
  }
  return s;
}

// A transform acts on a datum of the element's own (a shared or registered one is copied first)
// and drops the element's own attributes; a registered element refuses it.
template <class Op> brSurface *brSurface::Transform(int line, Op op) {
  if (ElID() != 0) throw brErrPermElem(kSrc, line);
  if (m_data) {
    // If op throws, the attributes are still there, since they are cleared after it. Without a
    // datum nothing happens at all.
    op(Private());
    ClrAttr(0, 0);
  }
  return this;
}

brSurface *brSurface::Move(brVector const &v) {
  return Transform(3053, [&](brSfData *d) { d->Move(v); });
}

brSurface *brSurface::Rotate(brVector const &p, brVector const &axis, double angle) {
  return Transform(3074, [&](brSfData *d) { d->Rotate(p, axis, angle); });
}

brSurface *brSurface::Scale(brVector const &c, double s) {
  return Transform(3095, [&](brSfData *d) { d->Scale(c, s); });
}

// A plane's Mirror negates its third axis to stay right-handed. Turning the flag brings the front
// back: a Z normal mirrored along X is stored as -Z and reads as Z again.
brSurface *brSurface::Mirror(brVector const &p, brVector const &n) {
  Transform(3116, [&](brSfData *d) { d->Mirror(p, n); });
  TglNorm();
  return this;
}

// The datum may refuse the matrix, as a plane does unless IsMvRot() holds; the element then keeps
// its shape.
brSurface *brSurface::Trans(brMatrix const &m) {
  return Transform(3138, [&](brSfData *d) { d->Trans(m); });
}

// Reverses the datum itself, in a private copy if it is shared, and leaves the normal flag alone.
// Reversed does the opposite.
brSurface *brSurface::Reverse() {
  return Transform(3159, [](brSfData *d) { d->Reverse(); });
}

brSurface *brSurface::TurnPrm(int n) {
  return Transform(3180, [n](brSfData *d) { d->TurnPrm(n); });
}

// Builders: the world's surface library makes the new shape; this element takes it only once
// the library has answered, so a refusal leaves the element as it was.
template <class Make> brSurface &brSurface::Build(int line, Make make) {
  if (ElID() != 0) throw brErrPermElem(kSrc, line);
  // The library is looked up at each call, so a change of library affects the next builder but not
  // surfaces already made.
  brSurface s = make(brSfLib0::InUse());
  *this = s;
  return *this;
}

brSurface &brSurface::SetPlane(brVector const &p, brVector const &n) {
  return Build(3215, [&](brSfLib &l) { return l.Plane(p, n); });
}

brSurface &brSurface::SetPlane(double su, double sv, brVector const &o, brVector const &u, brVector const &v,
                               brVector const &n, double u0, double v0, double u1, double v1) {
  return Build(3233, [&](brSfLib &l) { return l.Plane(su, sv, o, u, v, n, u0, v0, u1, v1); });
}

brSurface &brSurface::SetGreg3(brVector const *v, int bicubic) {
  return Build(3245, [&](brSfLib &l) { return l.Greg3(v, bicubic); });
}

brSurface &brSurface::SetCompoPrm(brArray<double> const &u, brArray<double> const &v, brArray<brVector> const &pts,
                                  brArray<brVector> const &du, brArray<brVector> const &dv,
                                  brArray<brVector> const &duv, double tol) {
  return Build(3263, [&](brSfLib &l) { return l.CompoPrm(u, v, pts, du, dv, duv, tol); });
}

brSurface &brSurface::SetCompoPrmEx(brArray<double> const &u, brArray<double> const &v,
                                    brArray<brVector> const &pts, brArray<brVector> const &du,
                                    brArray<brVector> const &dv, brArray<brVector> const &duv,
                                    brArray<brVector> const &uMid, brArray<brVector> const &vMid, double tol) {
  return Build(3280, [&](brSfLib &l) { return l.CompoPrmEx(u, v, pts, du, dv, duv, uMid, vMid, tol); });
}

brSurface &brSurface::SetCompoCnt(int a, int b, brArray<brVector> const &pts, brArray<brVector> const &du,
                                  brArray<brVector> const &dv, brArray<brVector> const &twists,
                                  brArray<brVector> const &uMid, brArray<brVector> const &vMid, double tol) {
  return Build(3300, [&](brSfLib &l) { return l.CompoCnt(a, b, pts, du, dv, twists, uMid, vMid, tol); });
}

brSurface &brSurface::SetCompoIdx(int nu, int nv, double const *uKnots, double const *vKnots, brVector const *pts,
                                  double tol) {
  return Build(3315, [&](brSfLib &l) { return l.CompoIdx(nu, nv, uKnots, vKnots, pts, tol); });
}

brSurface &brSurface::SetCompoVec(brCurve const &c, brVector const &a, brVector const &b,
                                  brArray<double> const &params, double tol) {
  return Build(3329, [&](brSfLib &l) { return l.CompoVec(c, a, b, params, tol); });
}

// A record of an automatic surface names no datum, and a free element cannot make one (it has
// no face): it reads as an empty surface that keeps the normal flag.
brSurface &brSurface::Read(int mode, char const *buf, int len, int *used) {
  return Build(3202, [&](brSfLib &l) {
    brSurface s = l.Read(mode, buf, len, used);
    // Check throws for a free element marked automatic, so the mark must not be taken over with s.
    if (s.TstAuto() && !s.m_data) {
      brSurface e;
      if (s.TstNorm()) e.SetNorm();
      return e;
    }
    return s;
  });
}

// Puts this element into the ring of those sharing the datum, right after the head, and makes it
// the new head. The first one points at itself, so no neighbour is ever null: adding B to a ring
// of A gives A, B, A with B as head. An element already linked must not be linked again.
void brSurface::LinkSd() {
  if (!m_data) return;
  brSurface *head = static_cast<brSurface *>(m_data->GmElem());
  if (!head) {
    m_next = m_prev = this;
  } else {
    m_next = head->m_next;
    m_prev = head;
    // Must run before head->m_next is overwritten, as it reaches the old neighbour through it.
    head->m_next->m_prev = this;
    head->m_next = this;
  }
  m_data->SetGmElem(this);
}

// Has to be called while m_data is still set. The previous element becomes head even if this one
// was not; any member serves as entry to the ring. The last one leaves the datum without a head.
void brSurface::UnlinkSd() {
  if (!m_data || !m_next) return;
  if (m_next == this) {
    m_data->SetGmElem(nullptr);
  } else {
    m_prev->m_next = m_next;
    m_next->m_prev = m_prev;
    m_data->SetGmElem(m_prev);
  }
  m_next = m_prev = nullptr;
}

// Verifies links in both directions and throws brErrDestroyed with a separate number for each
// broken rule. A return of -2 means registered but not attached to a face; other values come from
// the datum's Check.
int brSurface::Check() const {
  if (ElType() != EL_SURFACE) throw brErrDestroyed(kSrc, 1682);
  int r = 0;
  if (ElID() != 0) {
    brModel *m = SfMdl();
    // The id must lead back to this very element through the model's table, not merely lie in
    // range.
    if (ElID() < 0 || !m || ElID() > m->MaxSfID() || m->FindSf(ElID()) != this) throw brErrDestroyed(kSrc, 1688);
    if (!m_link) throw brErrDestroyed(kSrc, 1695);
    if (IsAttached()) {
      if (m_link->ElType() != EL_FACE) throw brErrDestroyed(kSrc, 1707);
      if (static_cast<brFace *>(m_link)->FcSf() != this) throw brErrDestroyed(kSrc, 1711);
    } else {
      if (m_link->ElType() != EL_MODEL) throw brErrDestroyed(kSrc, 1700);
      r = -2;
    }
  } else {
    // A free element has no face, model, ring or automatic mark. Its datum is not checked here.
    if (IsAttached()) throw brErrDestroyed(kSrc, 1718);
    if (m_link) throw brErrDestroyed(kSrc, 1722);
    if (m_next || m_prev) throw brErrDestroyed(kSrc, 1729);
    if (TstAuto()) throw brErrDestroyed(kSrc, 1733);
    return 0;
  }
  if (TstAuto()) {
    // The datum of an automatic surface comes and goes with its use, so the surface may not be in
    // a datum's ring.
    if (m_next) throw brErrDestroyed(kSrc, 1738);
    return r;
  }
  if (!m_data) return r;
  brSurface *head = static_cast<brSurface *>(m_data->GmElem());
  if (!head) throw brErrDestroyed(kSrc, 1743);
  brSurface *s = head;
  long guard = 0;
  // Goes once round the ring: each member must hold the same datum, belong to the head's model and
  // agree with both neighbours. The counter ends a walk that does not come back to the head.
  do {
    if (s->ElType() != EL_SURFACE) throw brErrDestroyed(kSrc, 1748);
    if (s->m_data != m_data) throw brErrDestroyed(kSrc, 1752);
    if (!s->m_next || s->m_next->m_prev != s) throw brErrDestroyed(kSrc, 1756);
    if (!s->m_prev || s->m_prev->m_next != s) throw brErrDestroyed(kSrc, 1760);
    if (s->SfMdl() != head->SfMdl() || ++guard > 100000000) throw brErrDestroyed(kSrc, 1764);
    s = s->m_next;
  } while (s != head);
  int rc = m_data->Check();
  // A datum failure of -1 outranks the unattached state; otherwise -2 is kept.
  return r == -2 && rc != -1 ? -2 : rc;
}
