// The curve element of an edge: datum sharing, automatic lines with their use bracket, the
// queries in running direction, the edge caches, copies, transforms and the check.
#include <cmath>
#include <cstdlib>
#include <new>

#include "brAtValue.h"
#include "brCvLib0.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brGmChain.h"
#include "brPoison.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

// Passed with a number to the error classes as the place an error came from.
constexpr char kSrc[] = "brCurve";

// The three tolerances are read afresh from brCurEps at each call, because a pushed model
// tolerance may change them for a while. With no brCurEps set, fixed defaults stand in.
double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }
double PrmTol() { return brCurEps ? brCurEps->PrmTol() : 1e-9; }
double RatioTol() { return brCurEps ? brCurEps->SecTol() : 1e-3; }

// Pools of whole curve arrays, one per count 4, 8, ..., 8192. A held array is poisoned whole,
// its link included, so that a use after delete[] is reported.
struct ArrayPool {
  // First held array. The link to the next one lies in the first bytes of the held array itself,
  // so holding an array costs no extra memory.
  void *head = nullptr;
  // Length of the list. operator delete[] stops adding at 64.
  int held = 0;
};
ArrayPool gArrays[12];

// The exact size operator new[] is asked for: 4 << k curves plus one size_t for the element count
// that the compiler stores in front. For k = 0 that is 4 curves, for k = 11 it is 8192.
std::size_t PoolBytes(int k) { return (std::size_t(4) << k) * sizeof(brCurve) + sizeof(std::size_t); }

// Returns the pool whose array size matches exactly, or -1. Sizes in between belong to no pool and
// go straight to the heap.
int PoolOf(std::size_t size) {
  for (int k = 0; k < 12; k++)
    if (size == PoolBytes(k)) return k;
  return -1;
}

// Takes the first held array of pool k, addressable again.
void *TakeHeld(ArrayPool &a, std::size_t size) {
  void *p = a.head;
  // Must come before the next line: the link read there lies in the poisoned bytes.
  brUnpoison(p, size);
  a.head = *static_cast<void **>(p);
  --a.held;
  return p;
}

// The model tolerance of the curve's model pushed for the time of a computation.
struct MdlTolScope {
  // Whether a push took place is kept in on, so that the destructor pops exactly when the
  // constructor pushed. A null model or a missing brCurEps makes the scope do nothing.
  explicit MdlTolScope(brModel *m) : on(m && brCurEps) {
    if (on) brCurEps->PushMdlTol(m->MdlTol());
  }
  ~MdlTolScope() {
    if (on) brCurEps->PopMdlTol();
  }
  bool on;
};

}  // namespace

// Reuses a held array of the same size before asking the heap. Failure is reported as
// std::bad_alloc, as callers of new[] expect.
void *brCurve::operator new[](std::size_t size) {
  int k = PoolOf(size);
  if (k >= 0 && gArrays[k].head) return TakeHeld(gArrays[k], size);
  void *p = brMalloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}

// Needs the size that operator new[] was given, since it alone decides the pool. The link is
// written before the array is poisoned, and a 65th array of one size is freed rather than held.
void brCurve::operator delete[](void *p, std::size_t size) noexcept {
  if (!p) return;
  int k = PoolOf(size);
  if (k >= 0 && gArrays[k].held < 64) {
    *static_cast<void **>(p) = gArrays[k].head;
    brPoison(p, size);
    gArrays[k].head = p;
    ++gArrays[k].held;
    return;
  }
  std::free(p);
}

// Gives every held array back to the heap. TakeHeld unpoisons each one first, so free gets
// ordinary memory.
void brCurve::ArrayPoolFlush() {
  for (int k = 0; k < 12; k++)
    while (gArrays[k].head) std::free(TakeHeld(gArrays[k], PoolBytes(k)));
}

brCurve::brCurve()
    : m_next(nullptr), m_prev(nullptr), m_data(nullptr), m_link(nullptr), m_tol(0.0) {}

brCurve::brCurve(brCvData *d, double tol) : brCurve(d, nullptr, tol) {}
brCurve::brCurve(brCvData *d, brSfData *base) : brCurve(d, static_cast<brGmData *>(base), 0.0) {}

// Takes one count on the datum. Its SpType decides which second value the curve carries: a base
// for a nonzero SpType, a tolerance for 0. The other argument is then ignored.
brCurve::brCurve(brCvData *d, brGmData *base, double tol) : brCurve() {
  m_data = d;
  if (!d) return;
  d->IncRefCnt();
  if (d->SpType() != 0) {
    // SetBase releases whatever m_base held before, so it has to start from null.
    m_base = nullptr;
    // An element that is not surface data is dropped silently, and the curve then has no base.
    SetBase(base && base->ElType() == EL_SFDATA ? static_cast<brSfData *>(base) : nullptr);
  } else {
    m_tol = brGmChain::AtLeastMdlTol(tol);
  }
}

// The links start empty and CopyFrom fills the curve. The copy shares the datum with c by
// reference count, but gets dependent curves of its own.
brCurve::brCurve(brCurve const &c)
    : brGmElem(c), m_next(nullptr), m_prev(nullptr), m_data(nullptr), m_link(nullptr), m_tol(0.0) {
  CopyFrom(c);
  CopyAttr(&c, 0, 0);
}

brCurve::~brCurve() { Release(); }

// Assigns to temporary curves only: one with a nonzero ElID is refused before anything changes.
// The new content is built in tmp and then moved over, without touching the reference counts
// again.
brCurve &brCurve::operator=(brCurve const &c) {
  if (ElID() != 0) throw brErrPermElem(kSrc, 686);
  if (this == &c) return *this;
  // Copied aside first: a failing copy leaves this curve as it was, and c may live in the
  // chain that the release below deletes.
  brCurve tmp;
  tmp.CopyFrom(c);
  // A member of this chain goes with the release: its attributes are taken first.
  bool mine = c.OwnerLink() == this;
  if (mine) tmp.CopyAttr(&c, 0, 0);
  Release();
  ClrFlag(3u);
  if (tmp.TstDir()) SetDir();
  // Set before InPrm is asked below, because the answer has to fit the new datum and not the
  // released one.
  m_data = tmp.m_data;
  if (InPrm())
    m_base = tmp.m_base;
  else
    m_tol = tmp.m_tol;
  SetDepLink(tmp.DepLink());
  // The dependents were built with tmp as their owner. Without this they would point at a local
  // that is about to go.
  for (brCurve *d = DepLink(); d; d = d->DepLink()) d->SetOwnerLink(this);
  // Datum, base and chain now belong to this curve. Emptying tmp keeps its destructor from
  // releasing them a second time.
  tmp.m_data = nullptr;
  tmp.SetDepLink(nullptr);
  tmp.m_tol = 0.0;
  CopyAttr(mine ? &tmp : &c, 0, 0);
  return *this;
}

// The new base is counted before the old one is released. The last holder to let go deletes the
// base.
void brCurve::SetBase(brSfData *base) {
  if (base == m_base) return;
  if (base) base->IncRefCnt();
  brSfData *old = m_base;
  m_base = base;
  if (old && old->DecRefCnt() == 0) delete old;
}

// Gives up all the curve holds and leaves it empty with tolerance 0. A dependent curve leaves its
// owner's chain, while an owner deletes its whole chain. The InPrm question comes first, while the
// datum is still there to answer it.
void brCurve::Release() {
  if (InPrm()) {
    if (OwnerLink()) RemDep();
    SetBase(nullptr);
  } else {
    brCurve *d = DepLink();
    SetDepLink(nullptr);
    while (d) {
      brCurve *next = d->DepLink();
      d->SetDepLink(nullptr);
      // With the owner link cleared, the destructor of d does not try to take itself out of the
      // chain that is being torn down here.
      d->SetOwnerLink(nullptr);
      delete d;
      d = next;
    }
  }
  if (m_data && m_data->DecRefCnt() == 0) delete m_data;
  m_data = nullptr;
  m_tol = 0.0;
}

// Overwrites datum, base and links without releasing them, so it is meant for a curve that holds
// nothing yet. With chain false the dependent curves are left out.
void brCurve::CopyFrom(brCurve const &c, bool chain) {
  // Gives an automatic curve its line for the time of the copy. The count taken below keeps that
  // line alive in the copy after the bracket closes.
  Use u(&c);
  if (c.TstDir())
    SetDir();
  else
    ClrDir();
  m_next = m_prev = nullptr;
  m_link = nullptr;
  SetOwnerLink(nullptr);
  SetDepLink(nullptr);
  m_data = c.m_data;
  if (m_data) m_data->IncRefCnt();
  if (c.InPrm()) {
    m_base = nullptr;
    // A registered curve hands on no base, in line with BaseSf.
    SetBase(c.ElID() > 0 ? nullptr : c.m_base);
  } else {
    // An automatic curve stores tolerance 0, so the copy, which is an ordinary curve, gets the
    // effective one.
    m_tol = c.TstAuto() ? c.CvTol() : c.m_tol;
  }
  // A curve with a base has no dependents of its own, so the copying in the loop goes one level
  // deep.
  if (!chain || InPrm()) return;
  try {
    brCurve *last = this;
    for (brCurve *d = c.DepLink(); d; d = d->DepLink()) {
      brCurve *x = new brCurve(*d);
      x->SetOwnerLink(this);
      last->SetDepLink(x);
      last = x;
    }
  } catch (...) {
    // Deletes the dependents linked so far and gives back the datum, so a failed copy leaves
    // nothing behind.
    Release();
    throw;
  }
}

// Makes the datum fit to be changed in place: one that is registered or counted more than once is
// exchanged for a copy owned by this curve. Other holders keep the old shape.
brCvData *brCurve::Private() {
  if (m_data && (m_data->ElID() != 0 || m_data->RefCnt() > 1)) {
    brCvData *c = m_data->Copy();
    m_data->DecRefCnt();
    m_data = c;
    c->IncRefCnt();
  }
  return m_data;
}

// For a registered curve m_link has two meanings: the edge when it is attached, the model when it
// is not. IsAttached has to be asked before the cast.
brTpElem *brCurve::TpElem() const {
  return ElID() > 0 && IsAttached() ? static_cast<brTpElem *>(m_link) : nullptr;
}

brEdge *brCurve::CvEd() const { return static_cast<brEdge *>(TpElem()); }

brModel *brCurve::CvMdl() const {
  if (ElID() < 1 || !m_link) return nullptr;
  if (IsAttached()) return static_cast<brEdge *>(m_link)->PrMdl();
  return static_cast<brModel *>(m_link);
}

// Effective tolerance. Automatic curves follow their model, curves with a nonzero SpType use the
// parameter tolerance, and the stored m_tol counts only for the rest.
double brCurve::CvTol() const {
  if (TstAuto()) {
    brModel *m = CvMdl();
    return m ? m->MdlTol() : DistTol();
  }
  if (!m_data) return DistTol();
  if (m_data->SpType() != 0) return PrmTol();
  return m_tol;
}

// Temporary curves only. For a registered curve the answer is null.
brSfData *brCurve::BaseSf() const { return ElID() == 0 && InPrm() ? m_base : nullptr; }

brCurve *brCurve::Owner() const { return ElID() == 0 && InPrm() ? OwnerLink() : nullptr; }

int brCurve::CvLevel() const {
  if (TstAuto() || !m_data) return 0;
  int k = m_data->CvType();
  // Type 0 gives -1, types 1 and 2 give 0, higher ones 1. A curve that is automatic or has no
  // datum has already answered 0.
  return k == 0 ? -1 : k <= 2 ? 0 : 1;
}

// When Forwards holds, attributes live on the linked element and not on the curve. The changing
// calls below forward only with flags 0; other flags act on the curve itself.
brPtr<brAtData> brCurve::FindAttr(char const *name) const {
  return Forwards() ? m_link->FindAttr(name) : brElem::FindAttr(name);
}
brArray<brPtr<brAtData>> brCurve::AllAttr() const {
  return Forwards() ? m_link->AllAttr() : brElem::AllAttr();
}
brPtr<brAtData> brCurve::SetAttr(brPtr<brAtData> attr, int flags) {
  return Forwards() && flags == 0 ? m_link->SetAttr(attr, 0) : brElem::SetAttr(attr, flags);
}
brPtr<brAtData> brCurve::DelAttr(char const *name, int flags) {
  return Forwards() && flags == 0 ? m_link->DelAttr(name, 0) : brElem::DelAttr(name, flags);
}
brPtr<brAtData> brCurve::ChgAttr(brPtr<brAtData> attr, int pos, int n, int flags) {
  return Forwards() && flags == 0 ? m_link->ChgAttr(attr, pos, n, 0) : brElem::ChgAttr(attr, pos, n, flags);
}

// ---- use bracket ------------------------------------------------------------------------

int brCurve::MakeAuto() {
  if (!TstAuto() || m_data || !m_link || !IsAttached()) return 0;
  brEdge *e = static_cast<brEdge *>(m_link);
  brHalf *l = e->LfHf(), *r = e->RtHf();
  brPoint *a = l && l->HfVx() ? l->HfVx()->VxPt() : nullptr;
  brPoint *b = r && r->HfVx() ? r->HfVx()->VxPt() : nullptr;
  if (!a || !b || !a->PtData() || !b->PtData()) return 0;
  m_data = new brCvLine(a->PosPrm(), b->PosPrm(), 0);
  m_data->IncRefCnt();
  return 1;
}

// Opens a use. The nesting depth sits in bits 4 to 7 of the work flags, so one use stores 0x10 and
// a second inside it 0x20. The outermost EndUse drops the line again.
void brCurve::BeginUse() {
  MakeAuto();
  if (!TstAuto() || !m_data) return;
  brModel *m = CvMdl();
  // In this model mode uses are not counted. EndUse makes the same test, so the line then stays
  // once it is made.
  if (m && m->TstMode(2)) return;
  // Four bits hold no more than 15. The throw comes before the count is touched.
  if (NestCnt() == 15) throw brErrOverflow(kSrc, 80);
  int n = NestCnt() + 1;
  ClrWork(0xF0u);
  SetWork(static_cast<unsigned>(n) << 4);
}

void brCurve::EndUse() {
  if (!TstAuto() || !m_data) return;
  brModel *m = CvMdl();
  if (m && m->TstMode(2)) return;
  int n = NestCnt();
  if (n > 0) --n;
  ClrWork(0xF0u);
  SetWork(static_cast<unsigned>(n) << 4);
  // The line goes with the last open use. Data obtained from it must not be kept beyond the
  // bracket unless it was counted or copied.
  if (n == 0) DropAuto();
}

// Release also puts m_tol back to 0, which Check demands of an automatic curve.
int brCurve::DropAuto() {
  if (!TstAuto() || !m_data) return 0;
  Release();
  return 1;
}

// ---- queries ---------------------------------------------------------------------------

brVector brCurve::StrPnt() const {
  Use u(this);
  if (!m_data) return brVector();
  return TstDir() ? m_data->EndPnt() : m_data->StrPnt();
}

brVector brCurve::EndPnt() const {
  Use u(this);
  if (!m_data) return brVector();
  return TstDir() ? m_data->StrPnt() : m_data->EndPnt();
}

brVector brCurve::StrVec() const {
  Use u(this);
  if (!m_data) return brVector();
  // Running backwards swaps the ends and also turns the tangent round.
  return TstDir() ? -m_data->EndVec() : m_data->StrVec();
}

brVector brCurve::EndVec() const {
  Use u(this);
  if (!m_data) return brVector();
  return TstDir() ? -m_data->StrVec() : m_data->EndVec();
}

// A curve running backwards is read at 1 - t: parameter 0.25 of the curve is 0.75 of the datum.
// Output pointers are optional.
void brCurve::Eval(double t, brVector *p, brVector *d1, brVector *d2) const {
  Use u(this);
  if (!m_data) {
    if (p) *p = brVector();
    if (d1) *d1 = brVector();
    if (d2) *d2 = brVector();
    return;
  }
  if (!TstDir()) {
    m_data->Eval(t, p, d1, d2);
    return;
  }
  m_data->Eval(1.0 - t, p, d1, d2);
  if (d1) *d1 = -*d1;
  if (d2) *d2 = -*d2;
}

brVector brCurve::Curvature(double t) const {
  Use u(this);
  brVector c;
  // Only the parameter is mirrored. The curvature vector points to the same side whichever way the
  // curve is run.
  if (m_data) m_data->Curvature(TstDir() ? 1.0 - t : t, &c);
  return c;
}

// Nearest point query. Both the start value handed in and the parameter handed back are mirrored
// for a backward curve: start 0.2 goes in as 0.8, and a foot at 0.7 comes back as 0.3.
int brCurve::Project(brVector const &p, brVector *foot, double *t, double *dist, int clamp, double maxDist,
                     int hint, double start) const {
  Use u(this);
  if (!m_data) return 0;
  if (!TstDir()) return m_data->Project(p, foot, t, dist, clamp, maxDist, hint, start);
  // A local takes the datum's parameter, so the caller's t is written only on success and may be
  // null.
  double tt;
  int r = m_data->Project(p, foot, &tt, dist, clamp, maxDist, hint, 1.0 - start);
  if (r && t) *t = 1.0 - tt;
  return r;
}

void brCurve::Divide(int mode, int count, brArray<double> *params, brArray<brVector> *points, double tol) const {
  Use u(this);
  if (!m_data) {
    if (params) params->Clear();
    if (points) points->Clear();
    return;
  }
  m_data->Divide(mode, count, params, points, tol);
  if (!TstDir()) return;
  // Reversing and then mirroring keeps the parameters rising: 0, 0.3, 1 becomes 1, 0.3, 0 and then
  // 0, 0.7, 1. The points need only the reversal.
  if (params && params->Size() > 1) params->Reverse();
  if (points && points->Size() > 1) points->Reverse();
  if (params)
    for (int i = 0; i < params->Size(); i++) (*params)[i] = 1.0 - (*params)[i];
}

brPolyln brCurve::Polyln(int mode, int count, double tol) const {
  // Rounds the count up to an even number: 3 becomes 4, 4 stays, 5 becomes 6. Counts of 1 or less
  // pass unchanged.
  if (count > 1) count = (count + 1) / 2 * 2;
  if (brEdge *e = CvEd()) {
    brModel *m = CvMdl();
    brPolyln stored;
    // With mode 0x8000 the polyline stored at the edge goes before the datum, and mode, count and
    // tol are not looked at. The caller gets a copy and cannot alter the stored one.
    if (m && m->TstMode(0x8000) && e->EdPolyln(&stored)) return stored.Copy();
  }
  Use u(this);
  if (!m_data) return brPolyln();
  brPolyln p = m_data->Polyln(mode, count, tol);
  if (TstDir()) {
    brArray<int> &idx = p.Idx_();
    int n = idx.Size();
    // A negative last index is an end mark and keeps its place: 0, 1, 2, -1 turns into 2, 1, 0,
    // -1. The points themselves are not moved.
    int last = n > 0 && idx[n - 1] < 0 ? n - 1 : n;
    for (int i = 0; i < last / 2; i++) {
      int x = idx[i];
      idx[i] = idx[last - 1 - i];
      idx[last - 1 - i] = x;
    }
  }
  return p;
}

double brCurve::Length(double t0, double t1) const {
  Use u(this);
  if (!m_data) return 0.0;
  // For 0 to 0.25 of a backward curve the datum is asked for 1 to 0.75. That range falls, and the
  // minus sign makes the length positive again.
  return TstDir() ? -m_data->Length(1.0 - t0, 1.0 - t1) : m_data->Length(t0, t1);
}

brVector brCurve::AreaVec(double t0, double t1) const {
  Use u(this);
  if (!m_data) return brVector();
  // No minus sign here, unlike Length: the mirrored range already runs the way the curve does, and
  // the area vector takes its sense from that.
  return TstDir() ? m_data->AreaVec(1.0 - t0, 1.0 - t1) : m_data->AreaVec(t0, t1);
}

int brCurve::Degree() const {
  Use u(this);
  return m_data ? m_data->Degree() : 1;
}

brBool brCurve::IsClosed() const {
  Use u(this);
  return m_data ? m_data->IsClosed() : 0;
}

brBool brCurve::IsOnPlane(brVector const &p, brVector const &n, double tol) const {
  Use u(this);
  // Here and in the next tests a tol of 0 or less stands for the curve's own tolerance.
  return m_data ? m_data->IsOnPlane(p, n, tol > 0.0 ? tol : CvTol()) : 0;
}

brBool brCurve::IsPlanar(brVector *p, brVector *n, double tol) const {
  Use u(this);
  return m_data ? m_data->IsPlanar(p, n, tol > 0.0 ? tol : CvTol()) : 0;
}

brBool brCurve::IsPoint(brVector *p, double tol) const {
  Use u(this);
  return m_data ? m_data->IsPoint(p, tol > 0.0 ? tol : CvTol()) : 0;
}

brBool brCurve::IsLine(brVector *s, brVector *e, double tol) const {
  Use u(this);
  if (!m_data) return 0;
  // The two output points are exchanged for a backward curve, so s still receives the point where
  // the curve starts.
  return TstDir() ? m_data->IsLine(e, s, tol > 0.0 ? tol : CvTol()) : m_data->IsLine(s, e, tol > 0.0 ? tol : CvTol());
}

brBool brCurve::IsArc(brVector *centre, brVector *dir0, brVector *dir1, brVector *axis, double *radius,
                      double *angle, double tol) const {
  Use u(this);
  if (!m_data) return 0;
  brVector d0, d1, ax;
  double a = 0.0;
  // A tol of 0 or less goes on as 0.0 here and is not replaced by the curve's tolerance. When the
  // test fails the direction, axis and angle outputs stay untouched.
  if (!m_data->IsArc(centre, &d0, &d1, &ax, radius, &a, tol > 0.0 ? tol : 0.0)) return 0;
  if (TstDir()) {
    // Seen from the other end: the start direction turns to the arc's end and the axis flips.
    d0.Rotate(ax, a);
    ax = -ax;
    // Traced for a quarter arc from X to Y about Z: d0 becomes Y, the axis -Z, and their cross
    // product gives X, the direction in which the datum starts. The angle stays as it was.
    d1 = ax % d0;
  }
  if (dir0) *dir0 = d0;
  if (dir1) *dir1 = d1;
  if (axis) *axis = ax;
  if (angle) *angle = a;
  return 1;
}

// Control points and knots have no sensible default, so a missing datum throws here. Numbers and
// indices are those of the datum, whatever TstDir says.
int brCurve::CtlNum() const {
  Use u(this);
  if (!m_data) throw brErrInvCurve(kSrc, 2890);
  return m_data->CtlNum();
}

brVector brCurve::CtlPnt(int i) const {
  Use u(this);
  if (!m_data) throw brErrInvCurve(kSrc, 2890);
  return m_data->CtlPnt(i);
}

brArray<brVector> brCurve::CtlPnts() const {
  Use u(this);
  if (!m_data) throw brErrInvCurve(kSrc, 2890);
  return m_data->CtlPnts();
}

brKnot brCurve::Knot(int i) const {
  Use u(this);
  if (!m_data) throw brErrInvCurve(kSrc, 2890);
  return m_data->Knot(i);
}

brArray<brKnot> brCurve::Knots() const {
  Use u(this);
  if (!m_data) throw brErrInvCurve(kSrc, 2890);
  return m_data->Knots();
}

int brCurve::KnotData(brArray<double> *params, brArray<brVector> *points, brArray<brVector> *vectors) const {
  Use u(this);
  return m_data ? m_data->KnotData(params, points, vectors) : 0;
}

// Box around the curve with the largest tolerance of the curve and its two end points. A polyline
// stored at the edge is used first when the model's mode 0x8000 is on, whether exact is set or
// not.
brBox brCurve::BndBox(int exact) const {
  Use u(this);
  double tol = CvTol();
  if (brEdge *e = CvEd()) {
    for (brHalf *h : {e->LfHf(), e->RtHf()}) {
      brPoint *p = h && h->HfVx() ? h->HfVx()->VxPt() : nullptr;
      if (p) tol = std::fmax(tol, p->PtTol());
    }
    brModel *m = CvMdl();
    brPolyln stored;
    if (m && m->TstMode(0x8000) && e->EdPolyln(&stored) && stored.Pnt().Size() > 0) {
      brArray<brVector> const &pts = stored.Pnt();
      brBox b(pts[0], pts[0], 0, tol > 0.0 ? tol : DistTol());
      for (int i = 1; i < pts.Size(); i++) b.AddPnt(pts[i]);
      return b;
    }
  }
  if (!m_data) return brBox(brVector(), brVector(), 0, DistTol());
  if (exact) return m_data->BndBox(tol);
  // The quick answer spans the two ends alone, so a curve that bulges can reach outside it. Use
  // exact where the whole curve must be enclosed.
  brBox b(m_data->StrPnt(), m_data->StrPnt(), SpType(), tol);
  b.AddPnt(m_data->EndPnt());
  return b;
}

// Exact box kept as an attribute of the edge. Work bit 4u says that one was stored. If the
// attribute is gone or has another shape, the box is computed anew.
brBox brCurve::BoxCache(int exact) {
  brEdge *e = CvEd();
  if (exact && e && TstWork(4u)) {
    brPtr<brAtData> a = e->FindAttr("E!BndBox");
    if (a && a->AtClass() == 3 && a->AtSize() >= 3) {
      brVector const *v = static_cast<brVector const *>(a->AtData());
      // The attribute holds three vectors: the lowest corner, the highest corner and the tolerance
      // in the x of the third.
      brBox b(v[0], v[1], 0, v[2].X() > 0.0 ? v[2].X() : DistTol());
      return b;
    }
  }
  brBox b;
  {
    // The model tolerance is pushed for the computation alone. The inner block ends the scope
    // before the attribute is written.
    MdlTolScope scope(CvMdl());
    b = BndBox(exact);
  }
  brModel *m = CvMdl();
  // Stored only in model mode 32 and for registered curves on an edge. Automatic curves and type 1
  // are left out, as are data with a nonzero SpType.
  if (exact && e && m && m->TstMode(32) && !TstAuto() && m_data && m_data->SpType() == 0 &&
      m_data->CvType() != 1) {
    brVector v[3] = {b.MinPnt(), b.MaxPnt(), brVector(b.BoxTol(), 0, 0)};
    brAtVector *a = new brAtVector("E!BndBox");
    brPtr<brAtData> keep(a);
    a->SetData(v, 3);
    e->SetAttr(keep, 0);
    SetWork(4u);
  }
  return b;
}

// Turns a parameter into a share of the length. If a curve 10 long has covered 4 at t = 0.5, the
// answer is 0.4. Straight lines, automatic curves and the exact ends return t unchanged, and so
// does a curve too short to divide by.
double brCurve::LenPrm(double t) const {
  if (!m_data || TstAuto() || m_data->CvType() == 1 || !(t != 0.0 && t != 1.0)) return t;
  double L = Length(0.0, 1.0);
  return L > DistTol() ? Length(0.0, t) / L : t;
}

// Inverse of LenPrm by Newton steps: the length still missing is divided by the speed at t. With
// length 10, s = 0.5, 4 covered at t = 0.5 and speed 8, the next t is 0.5 + 1 / 8 = 0.625.
double brCurve::PrmLen(double s) const {
  if (!m_data || TstAuto() || m_data->CvType() == 1 || !(s != 0.0 && s != 1.0)) return s;
  double L = Length(0.0, 1.0), tol = DistTol();
  if (!(L > tol)) return s;
  double d = s * L, t = s;
  // At most 16 steps. If none comes within the distance tolerance, the last t is returned as it
  // stands.
  for (int i = 0; i < 16; i++) {
    double e = d - Length(0.0, t);
    if (-tol <= e && e <= tol) return t;
    brVector d1;
    Eval(t, nullptr, &d1, nullptr);
    // Where the speed vanishes no step can be taken, and the share of the length itself is the
    // answer.
    if (d1.IsZero(tol)) return s;
    t += e / d1.Length();
  }
  return t;
}

// Grades the joint from this curve's end to the start of next: 0 for none or a kink, 1 for a
// common tangent, 2 when the curvatures agree as well. A vanishing end vector gives 0.
int brCurve::Continuity(brCurve const &next, int level) const {
  brVector P = EndPnt(), V = EndVec(), Q = next.StrPnt(), W = next.StrVec();
  double T = CvTol(), U = next.CvTol();
  if (V.IsZero(T) || W.IsZero(U)) return 0;
  brVector A = P - V, B = Q + W;
  // One test covers both position and tangent: the two joint points must lie on the segment from
  // one vector length before to one after. With P = Q = (1,0,0), V = (1,0,0) and W = (0,1,0) the
  // segment runs from the origin to (1,1,0), and P lies about 0.7 off it.
  if (!(P.IsOnSegment(A, B, T) && Q.IsOnSegment(A, B, U))) return 0;
  if (level <= 1) return 1;
  brVector c = Curvature(1.0) - next.Curvature(0.0);
  return c.IsZero(RatioTol()) ? 2 : 1;
}

// Sorts the joint into 0 for undefined or folded back, 2 for smooth, and 1 or 3 for a turn to one
// side or the other as seen along normal.
int brCurve::JointType(brCurve const &next, brVector const &normal) const {
  brVector P = EndPnt(), V = EndVec(), Q = next.StrPnt(), W = next.StrVec();
  double T = CvTol(), U = next.CvTol();
  if (V.IsZero(T) || W.IsZero(U)) return 0;
  brVector A = P - V, B = Q + W;
  // The next curve runs back over this one, or the reverse. With P = Q = (1,0,0), V = (1,0,0) and
  // W = (-0.5,0,0), B is (0.5,0,0) and lies between P and A. A side would mean nothing there.
  if (B.IsOnSegment(P, A, T) || A.IsOnSegment(Q, B, U)) return 0;
  if (P.IsOnSegment(A, B, T) && Q.IsOnSegment(A, B, U)) return 2;
  if (normal.IsZero(DistTol())) return 1;
  // With V along x and the normal along z, a W along -y gives a negative product and 3, a W along
  // +y gives 1. Without a usable normal the answer has already been 1.
  return (V % W) * normal < 0.0 ? 3 : 1;
}

brBool brCurve::IsSame(brCurve const &o, int sampled, double tol) const {
  // Opened before SpType and the data are read, since an automatic curve has no datum outside a
  // use.
  Use u1(this), u2(&o);
  if (SpType() != o.SpType() || BaseSf() != o.BaseSf()) return 0;
  if (tol <= 0.0) tol = std::fmax(CvTol(), o.CvTol());
  if (!m_data || !o.m_data) return m_data == o.m_data;
  if (m_data->CvType() == o.m_data->CvType()) {
    // Curves of one type are settled by their data, with no sampling afterwards. If they run
    // opposite ways, a reversed copy is compared, so the shared datum stays untouched.
    if (TstDir() == o.TstDir()) return m_data == o.m_data || m_data->IsSame(o.m_data, tol);
    brCvData *rev = o.m_data->Copy();
    rev->Reverse();
    brBool r = m_data->IsSame(rev, tol);
    delete rev;
    return r;
  }
  // Different types can still trace one path. This is looked into only on request, by the ends and
  // three inner points.
  if (!sampled) return 0;
  if (!StrPnt().IsSame(o.StrPnt(), tol) || !EndPnt().IsSame(o.EndPnt(), tol)) return 0;
  double prev = 0.0;
  for (int k = 1; k <= 3; k++) {
    brVector p;
    Eval(0.25 * k, &p, nullptr, nullptr);
    double t;
    if (!o.Project(p, nullptr, &t, nullptr, 1, tol, 0, 0.5)) return 0;
    // The feet must advance along o as well: 0.3, 0.6, 0.5 fails at the third point, even though
    // each point lies on the curve.
    if (k >= 2 && prev - PrmTol() > t) return 0;
    prev = t;
  }
  return 1;
}

// Crosses this curve with a straight one. Both must have the same SpType and base, else it throws;
// with a datum missing it finds nothing.
int brCurve::CrossLine(brCurve const &line, brArray<brVector> *here, brArray<brVector> *there,
                       brArray<double> *tHere, brArray<double> *tThere) const {
  Use u1(this), u2(&line);
  if (line.m_data && !line.TstAuto() && line.m_data->CvType() != 1) throw brErrInvCvType(kSrc, 2159);
  if (SpType() != line.SpType()) throw brErrInvSpType(kSrc, 2161);
  if (BaseSf() != line.BaseSf()) throw brErrInvSfData(kSrc, 2163);
  if (!m_data || !line.m_data) return 0;
  double tol = std::fmax(CvTol(), line.CvTol());
  // Works on copies turned into running direction, so the parameters handed back are those of the
  // curves and need no mirroring. The copies are deleted on the throwing path too.
  brCvData *a = m_data->Copy(), *b = line.m_data->Copy();
  if (TstDir()) a->Reverse();
  if (line.TstDir()) b->Reverse();
  int r;
  try {
    r = a->CrossLine(b, here, there, tHere, tThere, tol);
  } catch (...) {
    delete a;
    delete b;
    throw;
  }
  delete a;
  delete b;
  return r;
}

// ---- copies and changes of temporary curves --------------------------------------------

brCurve brCurve::Reversed() const {
  brCurve c;
  c.CopyFrom(*this);
  if (c.m_data) c.TglDir();
  for (brCurve *d = c.DepLink(); d; d = d->DepLink()) d->TglDir();
  return c;
}

brCurve brCurve::WithTol(double tol) const { return brGmChain::WithTol(*this, tol); }

brCurve brCurve::WithBase(brSfData *base) const { return brGmChain::WithBase(*this, base); }

brCurve brCurve::NoBase() const { return WithBase(nullptr); }

brCurve brCurve::InsDep(brCurve const &q, double tol, int pos) const {
  return brGmChain::InsDep(*this, &q, static_cast<brCurve const *>(nullptr), tol, pos, kSrc, 1251);
}

brCurve brCurve::InsDep(brCurve const &q1, brCurve const &q2, double tol, int pos) const {
  return brGmChain::InsDep(*this, &q1, &q2, tol, pos, kSrc, 1287);
}

brCurve brCurve::DelDep(int n, double tol) const { return brGmChain::DelDep(*this, n, tol); }

void brCurve::AddDep(brCurve *at) { brGmChain::AddDep(*this, at); }

brCurve *brCurve::RemDep() { return brGmChain::RemDep(*this); }

brCurve brCurve::Copy() const {
  brCurve c(*this);
  // Only the datum is replaced: the tolerance or base, the chain and the flags stay the copy's.
  if (c.m_data) {
    brCvData *d = c.m_data->Copy();
    d->IncRefCnt();
    // The copy of an automatic line can be its last holder, because the bracket closed inside the
    // copy constructor. The old datum then has to be deleted here.
    if (c.m_data->DecRefCnt() == 0) delete c.m_data;
    c.m_data = d;
  }
  return c;
}

// Cuts the curve into the part from t0 to t1 and, on request, the pieces before and after. The
// pieces take over base or tolerance, but neither the dependents nor the attributes.
brCurve brCurve::Split(double t0, double t1, int *count, brCurve *before, brCurve *after) const {
  Use u(this);
  if (!m_data) return brCurve();
  brCvData *b = nullptr, *a = nullptr, *mid;
  if (!TstDir()) {
    mid = m_data->Split(t0, t1, count, before ? &b : nullptr, after ? &a : nullptr);
  } else {
    // A backward curve mirrors the range and exchanges the outer pieces: 0.2 to 0.5 is cut as 0.5
    // to 0.8, and what lies after it on the datum comes before it on the curve. Turned round, the
    // pieces run with a clear direction flag.
    mid = m_data->Split(1.0 - t1, 1.0 - t0, count, after ? &a : nullptr, before ? &b : nullptr);
    mid->Reverse();
    if (a) a->Reverse();
    if (b) b->Reverse();
  }
  double tol = CvTol();
  brSfData *base = BaseSf();
  // Every piece is owned by a curve before any is handed out: a registered before or after
  // curve refuses the assignment, and the pieces go with these curves.
  brCurve main(mid, base, tol), pb = b ? brCurve(b, base, tol) : brCurve(), pa = a ? brCurve(a, base, tol) : brCurve();
  if (before) *before = pb;
  if (after) *after = pa;
  return main;
}

// The direction flag stays with the result, since the projected datum runs the same way as the one
// it came from. Without a datum the plain copy is returned.
brCurve brCurve::ProjPlane(brVector const &p, brVector const &n) const {
  Use u(this);
  brCurve c;
  c.CopyFrom(*this);
  if (!m_data) return c;
  brCvData *d = m_data->ProjPlane(p, n);
  d->IncRefCnt();
  if (c.m_data->DecRefCnt() == 0) delete c.m_data;
  c.m_data = d;
  return c;
}

namespace {

// A curve on a datum made for this curve: its base and tolerance, the datum turned round when
// this curve runs backwards, so that the result runs alike with its direction flag clear.
brCurve Derived(brCvData *d, bool backwards, brSfData *base, double tol) {
  if (!d) return brCurve();
  if (backwards) d->Reverse();
  return brCurve(d, base, tol);
}

}  // namespace

brCurve brCurve::ChgPnt(int end, brVector const &p, int option) const {
  Use u(this);
  if (!m_data) return brCurve();
  bool back = TstDir();
  // Ends are numbered 1 and 2, and a backward curve asks its datum for the opposite one.
  int e = back ? (end == 1 ? 2 : 1) : end;
  return Derived(m_data->ChgPnt(e, p, option, 0), back, BaseSf(), CvTol());
}

brCurve brCurve::ChgVec(int end, brVector const &v) const {
  Use u(this);
  if (!m_data) return brCurve();
  bool back = TstDir();
  int e = back ? (end == 1 ? 2 : 1) : end;
  // The vector is given in running direction, so it changes sign for a datum that runs the other
  // way.
  return Derived(m_data->ChgVec(e, back ? -v : v), back, BaseSf(), CvTol());
}

brCurve brCurve::Part(double t0, double t1, int *count, double *s0, double *s1) const {
  Use u(this);
  if (!m_data) return brCurve();
  if (!TstDir()) return Derived(m_data->Part(t0, t1, count, s0, s1), false, BaseSf(), CvTol());
  // Mirrors the range as Split does: 0.2 to 0.6 is taken as 0.4 to 0.8. s0 and s1 change places in
  // the call and are mirrored below, which brings the datum's 0.8 back as 0.2.
  brCvData *d = m_data->Part(1.0 - t1, 1.0 - t0, count, s1, s0);
  if (d) {
    if (s0) *s0 = 1.0 - *s0;
    if (s1) *s1 = 1.0 - *s1;
  }
  return Derived(d, true, BaseSf(), CvTol());
}

// Joins prev, this curve and next into one new curve. A neighbour without a datum is simply left
// out, but one that differs in SpType, type or base refuses the whole join.
brCurve brCurve::Join(brCurve const &prev, brCurve const &next, int *ok, double *s0, double *s1) const {
  Use u0(this), u1(&prev), u2(&next);
  // Cleared first, so that a refused join reports failure and zeros.
  if (ok) *ok = 0;
  if (s0) *s0 = 0.0;
  if (s1) *s1 = 0.0;
  auto fits = [&](brCurve const &o) {
    return !o.m_data || (o.SpType() == SpType() && o.CvType() == CvType() && o.BaseSf() == BaseSf());
  };
  if (!m_data || !fits(prev) || !fits(next)) return brCurve();
  // Each in running direction, as a datum of its own.
  auto running = [](brCurve const &c) -> brCvData * {
    if (!c.m_data) return nullptr;
    brCvData *d = c.m_data->Copy();
    if (c.TstDir()) d->Reverse();
    return d;
  };
  brCvData *a = running(*this), *b = nullptr, *c = nullptr, *joined = nullptr;
  try {
    b = running(prev);
    c = running(next);
    joined = a->Join(b, c, ok, s0, s1);
  } catch (...) {
    delete a;
    delete b;
    delete c;
    throw;
  }
  delete a;
  delete b;
  delete c;
  // The joined curve takes the loosest tolerance of those that went into it.
  double tol = CvTol();
  if (prev.m_data) tol = std::fmax(tol, prev.CvTol());
  if (next.m_data) tol = std::fmax(tol, next.CvTol());
  return Derived(joined, false, BaseSf(), tol);
}

// The five transforms differ only in the step they hand to brGmChain::Transform and in the number
// that goes with kSrc to mark the place of an error.
brCurve *brCurve::Move(brVector const &v) {
  return brGmChain::Transform(*this, kSrc, 2480, [&](auto &d) { d.Move(v); });
}

brCurve *brCurve::Rotate(brVector const &p, brVector const &axis, double angle) {
  return brGmChain::Transform(*this, kSrc, 2501, [&](auto &d) { d.Rotate(p, axis, angle); });
}

brCurve *brCurve::Scale(brVector const &c, double s) {
  return brGmChain::Transform(*this, kSrc, 2522, [&](auto &d) { d.Scale(c, s); });
}

brCurve *brCurve::Mirror(brVector const &p, brVector const &n) {
  return brGmChain::Transform(*this, kSrc, 2543, [&](auto &d) { d.Mirror(p, n); });
}

brCurve *brCurve::Trans(brMatrix const &m) {
  return brGmChain::Transform(*this, kSrc, 2564, [&](auto &d) { d.Trans(m); });
}

// Turns the datum itself round, unlike Reversed, which flips the flag. Private comes first, so
// curves sharing the datum keep their direction. The attributes are cleared with the change.
brCurve *brCurve::Reverse() {
  if (ElID() != 0) throw brErrPermElem(kSrc, 2585);
  if (!m_data) return this;
  Private()->Reverse();
  ClrAttr(0, 0);
  return this;
}

// ---- builders through the curve library ------------------------------------------------------

namespace {

// The world's curve library; level 0 stands in while a world has none installed.
brCvLib const &CvLib() {
  // Built on the first call and kept for the rest of the run, so the reference returned stays
  // valid.
  static brCvLib0 const fallback;
  if (brCurWorld && brCurWorld->CvLibCell.InUse) return *brCurWorld->CvLibCell.InUse;
  return fallback;
}

// Called first in every builder, so a registered curve is refused before the library does any
// work, under the builder's own number.
void Writable(brCurve const *c, int line) {
  if (c->ElID() != 0) throw brErrPermElem(kSrc, line);
}

}  // namespace

// The library's result is complete before the assignment starts. If the library throws, this curve
// keeps its old content.
brCurve &brCurve::Assigned(brCurve const &c) { return *this = c; }

brCurve &brCurve::Read(int mode, char const *buf, int len, int *used) {
  Writable(this, 2606);
  return Assigned(CvLib().Read(mode, buf, len, used));
}

brCurve &brCurve::SetLine(brVector const &s, brVector const &e, double tol) {
  Writable(this, 2618);
  return Assigned(CvLib().Line(s, e, tol));
}

// The twin with a base in place of a tolerance. The type of the last argument picks the library
// function, here and in the pairs below.
brCurve &brCurve::SetLine(brVector const &s, brVector const &e, brSfData *base) {
  Writable(this, 2627);
  return Assigned(CvLib().Line(s, e, base));
}

// The points come without a count, so the caller must supply as many as the library reads.
brCurve &brCurve::SetBez3(brVector const *pts, double tol) {
  Writable(this, 2639);
  return Assigned(CvLib().Bez3(pts, tol));
}

brCurve &brCurve::SetBez3(brVector const *pts, brSfData *base) {
  Writable(this, 2648);
  return Assigned(CvLib().Bez3(pts, base));
}

brCurve &brCurve::SetBez3Vec(brVector const &P0, brVector const &P1, brVector const &P2, brVector const &X,
                             double tol) {
  Writable(this, 2661);
  return Assigned(CvLib().Bez3Vec(P0, P1, P2, X, tol));
}

brCurve &brCurve::SetCorner(brVector const &P0, brVector const &P1, brVector const &P2, double factor, double tol) {
  Writable(this, 2671);
  return Assigned(CvLib().Corner(P0, P1, P2, factor, tol));
}

brCurve &brCurve::SetBez3Vec(brVector const &P0, brVector const &P1, brVector const &P2, brVector const &X,
                             brSfData *base) {
  Writable(this, 2681);
  return Assigned(CvLib().Bez3Vec(P0, P1, P2, X, base));
}

brCurve &brCurve::SetCorner(brVector const &P0, brVector const &P1, brVector const &P2, double factor,
                            brSfData *base) {
  Writable(this, 2691);
  return Assigned(CvLib().Corner(P0, P1, P2, factor, base));
}

brCurve &brCurve::SetCompoPnt(brArray<double> const &prms, brArray<brVector> const &pts,
                              brArray<brVector> const &tans, double fitTol, double tol) {
  Writable(this, 2706);
  return Assigned(CvLib().CompoPnt(prms, pts, tans, fitTol, tol));
}

brCurve &brCurve::SetCompoPntEx(brArray<double> const &prms, brArray<brVector> const &pts,
                                brArray<brVector> const &ders, brArray<brVector> const &mids, double fitTol,
                                double tol) {
  Writable(this, 2719);
  return Assigned(CvLib().CompoPntEx(prms, pts, ders, mids, fitTol, tol));
}

// Same library call as SetCompoPnt. Only the last argument differs, a base instead of a tolerance.
brCurve &brCurve::SetCompoPntUV(brArray<double> const &prms, brArray<brVector> const &pts,
                                brArray<brVector> const &tans, double fitTol, brSfData *base) {
  Writable(this, 2731);
  return Assigned(CvLib().CompoPnt(prms, pts, tans, fitTol, base));
}

brCurve &brCurve::SetCompoPntExUV(brArray<double> const &prms, brArray<brVector> const &pts,
                                  brArray<brVector> const &ders, brArray<brVector> const &mids, double fitTol,
                                  brSfData *base) {
  Writable(this, 2744);
  return Assigned(CvLib().CompoPntEx(prms, pts, ders, mids, fitTol, base));
}

brCurve &brCurve::SetCompoCnt(int count, brArray<brVector> const &pts, brArray<brVector> const &tans,
                              brArray<brVector> const &mids, double fitTol, double tol) {
  Writable(this, 2760);
  return Assigned(CvLib().CompoCnt(count, pts, tans, mids, fitTol, tol));
}

brCurve &brCurve::SetCompoCntUV(int count, brArray<brVector> const &pts, brArray<brVector> const &tans,
                                brArray<brVector> const &mids, double fitTol, brSfData *base) {
  Writable(this, 2773);
  return Assigned(CvLib().CompoCnt(count, pts, tans, mids, fitTol, base));
}

// knots and pts are bare arrays described by n alone. Their lengths are not checked here.
brCurve &brCurve::SetCompoIdx(int n, double const *knots, brVector const *pts, double fitTol, double tol) {
  Writable(this, 2787);
  return Assigned(CvLib().CompoIdx(n, knots, pts, fitTol, tol));
}

brCurve &brCurve::SetCompoIdxUV(int n, double const *knots, brVector const *pts, double fitTol, brSfData *base) {
  Writable(this, 2798);
  return Assigned(CvLib().CompoIdx(n, knots, pts, fitTol, base));
}

brCurve &brCurve::SetCompoVec(brVector const &p, brVector const &axisPnt, brVector const &axisDir,
                              brArray<double> const &prms, double fitTol, double tol) {
  Writable(this, 2812);
  return Assigned(CvLib().CompoVec(p, axisPnt, axisDir, prms, fitTol, tol));
}

brCurve &brCurve::SetCompoVecUV(brVector const &p, brVector const &axisPnt, brVector const &axisDir,
                                brArray<double> const &prms, double fitTol, brSfData *base) {
  Writable(this, 2823);
  return Assigned(CvLib().CompoVec(p, axisPnt, axisDir, prms, fitTol, base));
}

// ---- rings and check --------------------------------------------------------------------

void brCurve::LinkCd() {
  if (!m_data) return;
  brCurve *head = static_cast<brCurve *>(m_data->GmElem());
  if (!head) {
    m_next = m_prev = this;
  } else {
    m_next = head->m_next;
    m_prev = head;
    // Has to come before head->m_next is overwritten, as it still needs the old neighbour.
    head->m_next->m_prev = this;
    head->m_next = this;
  }
  m_data->SetGmElem(this);
}

// Does nothing for a curve outside a ring, which its null m_next tells. It needs the datum, so it
// must run before the datum is released.
void brCurve::UnlinkCd() {
  if (!m_data || !m_next) return;
  if (m_next == this) {
    m_data->SetGmElem(nullptr);
  } else {
    m_prev->m_next = m_next;
    m_next->m_prev = m_prev;
    // The datum may have pointed at this curve, so it is set to a neighbour that stays in the
    // ring.
    m_data->SetGmElem(m_prev);
  }
  m_next = m_prev = nullptr;
}

// Throws when links or values contradict each other, and returns a grade otherwise: 0 for sound,
// -2 for a registered curve without an edge or one whose ends miss the edge's points, combined
// with the datum's own result.
int brCurve::Check() const {
  if (ElType() != EL_CURVE) throw brErrDestroyed(kSrc, 1387);
  int r = 0;
  if (ElID() != 0) {
    brModel *m = CvMdl();
    // The model must find this very object under its number. The range is tested before the
    // lookup.
    if (ElID() < 0 || !m || ElID() > m->MaxCvID() || m->FindCv(ElID()) != this) throw brErrDestroyed(kSrc, 1393);
    if (!m_link) throw brErrDestroyed(kSrc, 1400);
    if (IsAttached()) {
      if (m_link->ElType() != EL_EDGE) throw brErrDestroyed(kSrc, 1412);
      if (static_cast<brEdge *>(m_link)->EdCv() != this) throw brErrDestroyed(kSrc, 1416);
    } else {
      if (m_link->ElType() != EL_MODEL) throw brErrDestroyed(kSrc, 1405);
      r = -2;
    }
    if (TstAuto() && m_next) throw brErrDestroyed(kSrc, 1439);
  } else {
    // A temporary curve has no edge and no ring and is not automatic.
    if (IsAttached()) throw brErrDestroyed(kSrc, 1423);
    if (m_next || m_prev) throw brErrDestroyed(kSrc, 1430);
    if (TstAuto()) throw brErrDestroyed(kSrc, 1434);
  }
  if (ElID() > 0 && !TstAuto() && m_data) {
    brCurve *head = static_cast<brCurve *>(m_data->GmElem());
    if (!head) throw brErrDestroyed(kSrc, 1444);
    brCurve *c = head;
    long guard = 0;
    do {
      if (c->ElType() != EL_CURVE) throw brErrDestroyed(kSrc, 1449);
      if (c->CvData() != m_data) throw brErrDestroyed(kSrc, 1453);
      if (!c->m_next || c->m_next->m_prev != c) throw brErrDestroyed(kSrc, 1457);
      if (!c->m_prev || c->m_prev->m_next != c) throw brErrDestroyed(kSrc, 1461);
      // The guard ends the walk in a damaged ring that never comes back to head.
      if (c->CvMdl() != head->CvMdl() || ++guard > 100000000) throw brErrDestroyed(kSrc, 1465);
      c = c->m_next;
    } while (c != head);
    r = brChkCombine(r, m_data->Check());
  }
  if (!m_data || TstAuto()) {
    // Holds for an automatic curve during a use as well, since MakeAuto sets the datum and leaves
    // the tolerance at 0.
    if (m_tol != 0.0) throw brErrDestroyed(kSrc, 1487);
  } else if (m_data->SpType() == 0) {
    if (m_tol < DistTol()) throw brErrDestroyed(kSrc, 1492);
    brModel *m = CvMdl();
    // Compared exactly: a registered curve carries its model's tolerance itself, not a value close
    // to it.
    if (ElID() > 0 && m && m_tol != m->MdlTol()) throw brErrDestroyed(kSrc, 1496);
  } else {
    if (ElID() > 0) throw brErrDestroyed(kSrc, 1503);
    if (m_base && m_base->ElType() != EL_SFDATA) throw brErrDestroyed(kSrc, 1509);
    // For a dependent curve the owner must carry no base itself, and the owner's chain must name
    // that owner throughout and hold this curve exactly once.
    if (OwnerLink()) {
      if (OwnerLink()->ElType() != EL_CURVE) throw brErrDestroyed(kSrc, 1523);
      if (OwnerLink()->InPrm()) throw brErrDestroyed(kSrc, 1527);
      if (!OwnerLink()->DepLink()) throw brErrDestroyed(kSrc, 1531);
      int seen = 0;
      long guard = 0;
      for (brCurve *d = OwnerLink()->DepLink(); d; d = d->DepLink()) {
        if (d->ElType() != EL_CURVE || ++guard > 100000000) throw brErrDestroyed(kSrc, 1538);
        if (!d->InPrm()) throw brErrDestroyed(kSrc, 1542);
        if (d->OwnerLink() != OwnerLink()) throw brErrDestroyed(kSrc, 1546);
        if (d == this) ++seen;
      }
      if (seen != 1) throw brErrDestroyed(kSrc, 1553);
    }
  }
  // Looked at only while the grade is still 0, so an earlier finding is not overwritten. The start
  // belongs to the left half-edge and the end to the right one, as in MakeAuto.
  if (r == 0 && ElID() > 0 && IsAttached() && !TstAuto() && m_data) {
    brEdge *e = static_cast<brEdge *>(m_link);
    brPoint *a = e->LfHf() && e->LfHf()->HfVx() ? e->LfHf()->HfVx()->VxPt() : nullptr;
    brPoint *b = e->RtHf() && e->RtHf()->HfVx() ? e->RtHf()->HfVx()->VxPt() : nullptr;
    double dt = DistTol();
    if (!a || !b || !a->PtData() || !b->PtData() || !(StrPnt() - a->PosPrm()).IsZero(dt) ||
        !(EndPnt() - b->PosPrm()).IsZero(dt))
      r = -2;
  }
  return r;
}
