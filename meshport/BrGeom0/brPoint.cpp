// The point element of a vertex.
#include <cmath>

#include "brError.h"
#include "brGeomElem.h"
#include "brGmChain.h"
#include "brPtLib0.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

// Implements a point as a counted reference to a shared brPtData plus either a tolerance (space
// type 0) or a counted base surface or curve (parameter point). A space point owns a singly linked
// chain of dependent parameter points, and each dependent links back to its owner. Constructors
// and assignment go through CopyFrom and Release, which keep counts and chain links in step. The
// SetPnt and Read builders get a finished point from the point library and assign it here, while
// transforms and chain edits are delegated to brGmChain. Points with a nonzero ElID refuse
// assignment; their m_link leads to a vertex or directly to a model.
constexpr char kSrc[] = "brPoint";

double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }

}  // namespace

brPoint::brPoint()
    : m_next(nullptr), m_prev(nullptr), m_data(nullptr), m_link(nullptr), m_tol(0.0) {}

brPoint::brPoint(brPtData *d, double tol) : brPoint(d, nullptr, tol) {}
brPoint::brPoint(brPtData *d, brSfData *base) : brPoint(d, static_cast<brGmData *>(base), 0.0) {}
brPoint::brPoint(brPtData *d, brCvData *base) : brPoint(d, static_cast<brGmData *>(base), 0.0) {}

brPoint::brPoint(brPtData *d, brGmData *base, double tol) : brPoint() {
  m_data = d;
  // Without a datum, tol and base are ignored and m_tol stays 0.0, which Check demands of an empty
  // point.
  if (!d) return;
  d->IncRefCnt();
  if (d->SpType() != 0) {
    // SetBase compares with the old base and releases it, and the delegated constructor does not
    // set m_base, so it has to be null first.
    m_base = nullptr;
    SetBase(base);
  } else {
    m_tol = brGmChain::AtLeastMdlTol(tol);
  }
}

brPoint::brPoint(brPoint const &p)
    : brGmElem(p), m_next(nullptr), m_prev(nullptr), m_data(nullptr), m_link(nullptr), m_tol(0.0) {
  CopyFrom(p);
  CopyAttr(&p, 0, 0);
}

brPoint::~brPoint() { Release(); }

// Builds the copy in tmp, releases the old content, then moves tmp's references over without
// recounting them.
brPoint &brPoint::operator=(brPoint const &p) {
  if (ElID() != 0) throw brErrPermElem(kSrc, 377);
  if (this == &p) return *this;
  // Copied aside first: a failing copy leaves this point as it was, and p may live in the
  // chain that the release below deletes.
  brPoint tmp;
  tmp.CopyFrom(p);
  // A member of this chain goes with the release: its attributes are taken first.
  bool mine = p.OwnerLink() == this;
  if (mine) tmp.CopyAttr(&p, 0, 0);
  Release();
  m_data = tmp.m_data;
  // InPrm has to be asked after m_data is replaced, since the new datum decides whether base or
  // tolerance applies.
  if (InPrm())
    m_base = tmp.m_base;
  else
    m_tol = tmp.m_tol;
  SetDepLink(tmp.DepLink());
  // The copied dependents still name tmp as their owner, which dies at the end of this call.
  for (brPoint *d = DepLink(); d; d = d->DepLink()) d->SetOwnerLink(this);
  // Emptied so that tmp's destructor does not release the datum and dependents now held here.
  tmp.m_data = nullptr;
  tmp.SetDepLink(nullptr);
  tmp.m_tol = 0.0;
  CopyAttr(mine ? &tmp : &p, 0, 0);
  return *this;
}

void brPoint::SetBase(brGmData *base) {
  if (base == m_base) return;
  // The new base is counted before the old one is released, so it cannot vanish if the old one
  // held its last other reference.
  if (base) base->IncRefCnt();
  brGmData *old = m_base;
  m_base = base;
  if (old && old->DecRefCnt() == 0) delete old;
}

// Leaves an empty point: a parameter point drops out of its owner's chain and gives up its base, a
// space point deletes its dependents.
void brPoint::Release() {
  if (InPrm()) {
    if (OwnerLink()) RemDep();
    SetBase(nullptr);
  } else {
    brPoint *d = DepLink();
    SetDepLink(nullptr);
    while (d) {
      brPoint *next = d->DepLink();
      // Both links are cleared before the delete; otherwise the dependent's own Release would call
      // RemDep on the chain being torn down.
      d->SetDepLink(nullptr);
      d->SetOwnerLink(nullptr);
      delete d;
      d = next;
    }
  }
  if (m_data && m_data->DecRefCnt() == 0) delete m_data;
  m_data = nullptr;
  m_tol = 0.0;
}

// Overwrites the fields without releasing them, so the target must hold nothing yet. The datum is
// shared by count, not duplicated, and ring, link and owner are not taken over.
void brPoint::CopyFrom(brPoint const &p, bool chain) {
  m_next = m_prev = nullptr;
  m_link = nullptr;
  SetOwnerLink(nullptr);
  SetDepLink(nullptr);
  m_data = p.m_data;
  if (m_data) m_data->IncRefCnt();
  if (!InPrm()) {
    m_tol = p.m_tol;
  } else {
    m_base = nullptr;
    SetBase(p.ElID() > 0 ? nullptr : p.m_base);
  }
  // Parameter points carry no dependents of their own, so the copy constructor call below goes one
  // level deep and ends here.
  if (!chain || InPrm()) return;
  try {
    brPoint *last = this;
    for (brPoint *d = p.DepLink(); d; d = d->DepLink()) {
      brPoint *c = new brPoint(*d);
      c->SetOwnerLink(this);
      // Linked at once, so that Release in the handler finds the copies made so far if a later one
      // throws.
      last->SetDepLink(c);
      last = c;
    }
  } catch (...) {
    // A throw out of the copy constructor means no destructor runs for this point, so the partial
    // chain and the counts are given back here.
    Release();
    throw;
  }
}

// Copy on write: a datum with an ElID or more than one reference is swapped for a copy counted by
// this point; otherwise the present one is returned. Null if there is no datum.
brPtData *brPoint::Private() {
  if (m_data && (m_data->ElID() != 0 || m_data->RefCnt() > 1)) {
    brPtData *c = m_data->Copy();
    m_data->DecRefCnt();
    m_data = c;
    c->IncRefCnt();
  }
  return m_data;
}

brTpElem *brPoint::TpElem() const {
  return ElID() > 0 && IsAttached() ? static_cast<brTpElem *>(m_link) : nullptr;
}

brVertex *brPoint::PtVx() const { return static_cast<brVertex *>(TpElem()); }

// m_link has two meanings: the vertex when attached, else the model itself. IsAttached must be
// asked before the cast.
brModel *brPoint::PtMdl() const {
  if (ElID() < 1 || !m_link) return nullptr;
  if (IsAttached()) return static_cast<brVertex *>(m_link)->PrMdl();
  return static_cast<brModel *>(m_link);
}

// Parameter points take a fixed tolerance for their space type, as they store none; an empty point
// answers with the distance tolerance.
double brPoint::PtTol() const {
  if (!m_data) return DistTol();
  if (m_data->SpType() != 0) return brSpTol(m_data->SpType());
  return m_tol;
}

brPtr<brAtData> brPoint::FindAttr(char const *name) const {
  return Forwards() ? m_link->FindAttr(name) : brElem::FindAttr(name);
}
brArray<brPtr<brAtData>> brPoint::AllAttr() const {
  return Forwards() ? m_link->AllAttr() : brElem::AllAttr();
}
// A forwarding point hands attribute changes to the element at m_link, but nonzero flags keep the
// change on the point itself. The same holds for DelAttr and ChgAttr.
brPtr<brAtData> brPoint::SetAttr(brPtr<brAtData> attr, int flags) {
  return Forwards() && flags == 0 ? m_link->SetAttr(attr, 0) : brElem::SetAttr(attr, flags);
}
brPtr<brAtData> brPoint::DelAttr(char const *name, int flags) {
  return Forwards() && flags == 0 ? m_link->DelAttr(name, 0) : brElem::DelAttr(name, flags);
}
brPtr<brAtData> brPoint::ChgAttr(brPtr<brAtData> attr, int pos, int n, int flags) {
  return Forwards() && flags == 0 ? m_link->ChgAttr(attr, pos, n, 0) : brElem::ChgAttr(attr, pos, n, flags);
}

// The datum's space type tells what m_base may be cast to: 1 means a surface, 2 and above a curve.
brSfData *brPoint::BaseSf() const {
  return ElID() == 0 && m_data && m_data->SpType() == 1 ? static_cast<brSfData *>(m_base) : nullptr;
}

brCvData *brPoint::BaseCv() const {
  return ElID() == 0 && m_data && m_data->SpType() >= 2 ? static_cast<brCvData *>(m_base) : nullptr;
}

brPoint *brPoint::Owner() const { return ElID() == 0 && InPrm() ? OwnerLink() : nullptr; }

// ---- shape changes of a temporary point ----------------------------------------------------

brPoint *brPoint::Move(brVector const &v) {
  // The generic lambda lets brGmChain apply the step to any datum type with a matching Move; the
  // other transforms work the same way.
  return brGmChain::Transform(*this, kSrc, 1139, [&](auto &d) { d.Move(v); });
}

brPoint *brPoint::Rotate(brVector const &p, brVector const &axis, double angle) {
  return brGmChain::Transform(*this, kSrc, 1160, [&](auto &d) { d.Rotate(p, axis, angle); });
}

brPoint *brPoint::Scale(brVector const &c, double s) {
  return brGmChain::Transform(*this, kSrc, 1181, [&](auto &d) { d.Scale(c, s); });
}

brPoint *brPoint::Mirror(brVector const &p, brVector const &n) {
  return brGmChain::Transform(*this, kSrc, 1202, [&](auto &d) { d.Mirror(p, n); });
}

brPoint *brPoint::Trans(brMatrix const &m) {
  return brGmChain::Transform(*this, kSrc, 1223, [&](auto &d) { d.Trans(m); });
}

// ---- builders through the point library ----------------------------------------------------

brPoint *brPoint::Assigned(brPoint const &p) {
  *this = p;
  return this;
}

namespace {

// The world's point library; level 0 stands in while a world has none installed.
brPtLib const &PtLib() {
  // Built on first use and kept, so the returned reference stays valid when no world library is in
  // use.
  static brPtLib0 const fallback;
  if (brCurWorld && brCurWorld->PtLibCell.InUse) return *brCurWorld->PtLibCell.InUse;
  return fallback;
}

// Run before the library call, so a permanent point is refused before a new point is built and
// under the builder's own number, not the 377 of operator=.
void Writable(brPoint const *p, int line) {
  if (p->ElID() != 0) throw brErrPermElem(kSrc, line);
}

}  // namespace

// The level 0 library returns an empty point for an unreadable record, which then replaces the old
// content. It leaves *used at 0 in that case, whereas a valid record without datum also gives an
// empty point but a nonzero *used.
brPoint &brPoint::Read(int mode, char const *buf, int len, int *used) {
  Writable(this, 1244);
  return *Assigned(PtLib().Read(mode, buf, len, used));
}

brPoint &brPoint::SetPnt(brVector const &v, double tol) {
  Writable(this, 1256);
  return *Assigned(PtLib().MakePnt(v, tol));
}

// With the level 0 library, v holds parameter values on s, not a position in space: the result is
// a parameter point based on s.
brPoint &brPoint::SetPnt(brVector const &v, brSurface const &s) {
  Writable(this, 1265);
  return *Assigned(PtLib().MakePnt(v, s.SfData()));
}

brPoint &brPoint::SetPnt(brVector const &v, brCurve const &c) {
  Writable(this, 1274);
  return *Assigned(PtLib().MakePnt(v, c.CvData()));
}

brPoint &brPoint::SetPnt(double x, double y, double z, double tol) {
  Writable(this, 1286);
  return *Assigned(PtLib().MakePnt(x, y, z, tol));
}

// Argument order matters: parameters first give a bare parameter point, while the overload with
// the surface first evaluates it and gives a space point with the parameter point as dependent.
brPoint &brPoint::SetPnt(double u, double v, brSurface const &s) {
  Writable(this, 1295);
  return *Assigned(PtLib().MakePnt(u, v, s.SfData()));
}

brPoint &brPoint::SetPnt(double t, brCurve const &c) {
  Writable(this, 1304);
  return *Assigned(PtLib().MakePnt(t, c.CvData()));
}

brPoint &brPoint::SetPnt(brSurface const &s, double u, double v) {
  Writable(this, 1316);
  return *Assigned(PtLib().MakePnt(s, u, v));
}

// Level 0 evaluates c at t, takes the curve's tolerance, and converts t with PrmToData for the
// dependent; the overload with t first stores t unconverted.
brPoint &brPoint::SetPnt(brCurve const &c, double t) {
  Writable(this, 1328);
  return *Assigned(PtLib().MakePnt(c, t));
}

// ---- copies with changes --------------------------------------------------------------------

brPoint brPoint::Copy() const {
  // The copy constructor shares the datum, so the head's is duplicated below. Copied dependents go
  // on sharing theirs with the originals.
  brPoint r(*this);
  if (r.m_data) {
    brPtData *d = r.m_data->Copy();
    d->IncRefCnt();
    if (r.m_data->DecRefCnt() == 0) delete r.m_data;
    r.m_data = d;
  }
  return r;
}

brPoint brPoint::WithTol(double tol) const { return brGmChain::WithTol(*this, tol); }

brPoint brPoint::WithBase(brGmData *base) const { return brGmChain::WithBase(*this, base); }

brPoint brPoint::NoBase() const { return WithBase(nullptr); }

brPoint brPoint::InsDep(brPoint const &q, double tol, int pos) const {
  return brGmChain::InsDep(*this, &q, static_cast<brPoint const *>(nullptr), tol, pos, kSrc, 707);
}

brPoint brPoint::InsDep(brPoint const &q1, brPoint const &q2, double tol, int pos) const {
  return brGmChain::InsDep(*this, &q1, &q2, tol, pos, kSrc, 743);
}

brPoint brPoint::DelDep(int n, double tol) const { return brGmChain::DelDep(*this, n, tol); }

// A point joins its owner's chain first: the owner is the given point, or the given point's
// owner when that is a dependent itself.
void brPoint::AddDep(brPoint *at) { brGmChain::AddDep(*this, at && at->InPrm() ? at->OwnerLink() : at); }

brPoint *brPoint::RemDep() { return brGmChain::RemDep(*this); }

brBox brPoint::BndBox() const {
  if (!m_data) return brBox(brVector(), brVector(), 0, DistTol());
  return m_data->BndBox(PtTol());
}

brBool brPoint::IsOnPlane(brVector const &org, brVector const &nrm) const {
  return m_data ? m_data->IsOnPlane(org, nrm, PtTol()) : 0;
}

brBool brPoint::IsSame(brPoint const &o) const {
  if (SpType() != o.SpType()) return 0;
  // Also settles two empty points; the next line is then left with the case where one side has no
  // datum.
  if (m_data == o.m_data) return 1;
  if (!m_data || !o.m_data) return 0;
  // The looser tolerance decides: with 1e-6 and 1e-3 the data are compared at 1e-3.
  return m_data->IsSame(*o.m_data, std::fmax(PtTol(), o.PtTol()));
}

// Enters the point into the circular list of points using the same datum, right after the head,
// and makes it the new head. Linking B to a lone A gives B both neighbours A, and A both
// neighbours B.
void brPoint::LinkPd() {
  if (!m_data) return;
  brPoint *head = static_cast<brPoint *>(m_data->GmElem());
  if (!head) {
    m_next = m_prev = this;
  } else {
    m_next = head->m_next;
    m_prev = head;
    // The old successor is reached through head->m_next, so this must come before that link is
    // overwritten.
    head->m_next->m_prev = this;
    head->m_next = this;
  }
  m_data->SetGmElem(this);
}

// Needs m_data still set, since the ring's head is stored in the datum. An unlinked point is left
// alone.
void brPoint::UnlinkPd() {
  if (!m_data || !m_next) return;
  if (m_next == this) {
    m_data->SetGmElem(nullptr);
  } else {
    m_prev->m_next = m_next;
    m_next->m_prev = m_prev;
    // The head moves to the predecessor whether or not this point was the head, so the datum never
    // keeps a pointer to the removed one.
    m_data->SetGmElem(m_prev);
  }
  m_next = m_prev = nullptr;
}

// Throws on the first broken rule, with a number telling which. Otherwise returns 0, or -2 for a
// permanent point held directly by a model, combined with the datum's own result.
int brPoint::Check() const {
  if (ElType() != EL_POINT) throw brErrDestroyed(kSrc, 843);
  int r = 0;
  if (ElID() != 0) {
    brModel *m = PtMdl();
    if (ElID() < 0 || !m || ElID() > m->MaxPtID() || m->FindPt(ElID()) != this) throw brErrDestroyed(kSrc, 849);
    if (!m_link) throw brErrDestroyed(kSrc, 856);
    if (IsAttached()) {
      if (m_link->ElType() != EL_VERTEX) throw brErrDestroyed(kSrc, 868);
      if (static_cast<brVertex *>(m_link)->VxPt() != this) throw brErrDestroyed(kSrc, 872);
    } else {
      if (m_link->ElType() != EL_MODEL) throw brErrDestroyed(kSrc, 861);
      r = -2;
    }
    if (m_data) {
      brPoint *head = static_cast<brPoint *>(m_data->GmElem());
      if (!head) throw brErrDestroyed(kSrc, 891);
      brPoint *p = head;
      // Stops the walk if the links never lead back to the head.
      long guard = 0;
      do {
        if (p->ElType() != EL_POINT) throw brErrDestroyed(kSrc, 896);
        if (p->m_data != m_data) throw brErrDestroyed(kSrc, 900);
        if (!p->m_next || p->m_next->m_prev != p) throw brErrDestroyed(kSrc, 904);
        if (!p->m_prev || p->m_prev->m_next != p) throw brErrDestroyed(kSrc, 908);
        if (p->PtMdl() != head->PtMdl() || ++guard > 100000000) throw brErrDestroyed(kSrc, 912);
        p = p->m_next;
      } while (p != head);
      r = brChkCombine(r, m_data->Check());
    } else if (r != 0) {
      r = -2;
    }
  } else {
    // A temporary point belongs to no vertex and is not entered in its datum's ring.
    if (IsAttached()) throw brErrDestroyed(kSrc, 879);
    if (m_next || m_prev) throw brErrDestroyed(kSrc, 886);
  }
  if (!m_data) {
    if (m_tol != 0.0) throw brErrDestroyed(kSrc, 934);
  } else if (m_data->SpType() == 0) {
    if (m_tol < DistTol()) throw brErrDestroyed(kSrc, 939);
    brModel *m = PtMdl();
    // Exact comparison: a permanent space point must carry the model's tolerance itself, not
    // merely a close value.
    if (ElID() > 0 && m && m_tol != m->MdlTol()) throw brErrDestroyed(kSrc, 943);
  } else {
    if (ElID() > 0) throw brErrDestroyed(kSrc, 950);
    if (m_base && m_data->SpType() == 1 && m_base->ElType() != EL_SFDATA) throw brErrDestroyed(kSrc, 957);
    if (m_base && m_data->SpType() >= 2 && m_base->ElType() != EL_CVDATA) throw brErrDestroyed(kSrc, 962);
    if (OwnerLink()) {
      if (OwnerLink()->ElType() != EL_POINT) throw brErrDestroyed(kSrc, 976);
      // Chains are one level deep: an owner is a space point, its dependents are parameter points.
      if (OwnerLink()->InPrm()) throw brErrDestroyed(kSrc, 980);
      if (!OwnerLink()->DepLink()) throw brErrDestroyed(kSrc, 984);
      int seen = 0;
      long guard = 0;
      for (brPoint *d = OwnerLink()->DepLink(); d; d = d->DepLink()) {
        if (d->ElType() != EL_POINT || ++guard > 100000000) throw brErrDestroyed(kSrc, 991);
        if (!d->InPrm()) throw brErrDestroyed(kSrc, 995);
        if (d->OwnerLink() != OwnerLink()) throw brErrDestroyed(kSrc, 999);
        if (d == this) ++seen;
      }
      // The point must occur exactly once in its owner's chain; 0 means a one-sided link, 2 a
      // duplicate.
      if (seen != 1) throw brErrDestroyed(kSrc, 1006);
    }
  }
  return r;
}
