// The point element of a vertex.
#include <cmath>

#include "brError.h"
#include "brGeomElem.h"
#include "brTopo.h"

namespace {

constexpr char kSrc[] = "brPoint";

double DistTol() { return brCurEps ? brCurEps->DistTol() : 1e-6; }
double MdlTol() { return brCurEps ? brCurEps->MdlTol() : 1e-6; }

}  // namespace

brPoint::brPoint() : m_next(nullptr), m_prev(nullptr), m_data(nullptr), m_link(nullptr), m_tol(0.0) {}

brPoint::brPoint(brPtData *d, double tol)
    : m_next(nullptr), m_prev(nullptr), m_data(d), m_link(nullptr), m_tol(0.0) {
  if (d) {
    d->IncRefCnt();
    m_tol = tol > MdlTol() ? tol : MdlTol();
  }
}

brPoint::brPoint(brPoint const &p) : brGmElem(p), m_next(nullptr), m_prev(nullptr), m_data(nullptr),
                                     m_link(nullptr), m_tol(0.0) {
  CopyFrom(p);
  CopyAttr(&p, 0, 0);
}

brPoint::~brPoint() { Release(); }

brPoint &brPoint::operator=(brPoint const &p) {
  if (ElID() != 0) throw brErrPermElem(kSrc, 377);
  if (this == &p) return *this;
  Release();
  CopyFrom(p);
  CopyAttr(&p, 0, 0);
  return *this;
}

void brPoint::Release() {
  if (m_data && m_data->DecRefCnt() == 0) delete m_data;
  m_data = nullptr;
}

void brPoint::CopyFrom(brPoint const &p) {
  m_next = m_prev = nullptr;
  m_link = nullptr;
  m_data = p.m_data;
  if (m_data) m_data->IncRefCnt();
  m_tol = p.m_tol;
}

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

brModel *brPoint::PtMdl() const {
  if (ElID() < 1 || !m_link) return nullptr;
  if (IsAttached()) return static_cast<brVertex *>(m_link)->PrMdl();
  return static_cast<brModel *>(m_link);
}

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
brPtr<brAtData> brPoint::SetAttr(brPtr<brAtData> attr, int flags) {
  return Forwards() && flags == 0 ? m_link->SetAttr(attr, 0) : brElem::SetAttr(attr, flags);
}
brPtr<brAtData> brPoint::DelAttr(char const *name, int flags) {
  return Forwards() && flags == 0 ? m_link->DelAttr(name, 0) : brElem::DelAttr(name, flags);
}
brPtr<brAtData> brPoint::ChgAttr(brPtr<brAtData> attr, int pos, int n, int flags) {
  return Forwards() && flags == 0 ? m_link->ChgAttr(attr, pos, n, 0) : brElem::ChgAttr(attr, pos, n, flags);
}

brPoint *brPoint::Move(brVector const &v) {
  if (ElID() != 0) throw brErrPermElem(kSrc, 1139);
  if (!m_data) return this;
  Private()->Move(v);
  ClrAttr(0, 0);
  return this;
}

brPoint *brPoint::Trans(brMatrix const &m) {
  if (ElID() != 0) throw brErrPermElem(kSrc, 1223);
  if (!m_data) return this;
  Private()->Trans(m);
  ClrAttr(0, 0);
  return this;
}

brPoint &brPoint::SetPnt(brVector const &v, double tol) {
  if (ElID() != 0) throw brErrPermElem(kSrc, 1256);
  brPoint p(new brPtData(v, 0), tol);
  *this = p;
  return *this;
}

brPoint brPoint::WithTol(double tol) const {
  brPoint r(*this);
  if (tol >= 0.0 && r.m_data) r.m_tol = tol > MdlTol() ? tol : MdlTol();
  return r;
}

brBox brPoint::BndBox() const {
  if (!m_data) return brBox(brVector(), brVector(), 0, DistTol());
  return m_data->BndBox(PtTol());
}

brBool brPoint::IsOnPlane(brVector const &org, brVector const &nrm) const {
  return m_data ? m_data->IsOnPlane(org, nrm, PtTol()) : 0;
}

brBool brPoint::IsSame(brPoint const &o) const {
  if (SpType() != o.SpType()) return 0;
  if (m_data == o.m_data) return 1;
  if (!m_data || !o.m_data) return 0;
  return m_data->IsSame(*o.m_data, std::fmax(PtTol(), o.PtTol()));
}

void brPoint::LinkPd() {
  if (!m_data) return;
  brPoint *head = static_cast<brPoint *>(m_data->GmElem());
  if (!head) {
    m_next = m_prev = this;
  } else {
    m_next = head->m_next;
    m_prev = head;
    head->m_next->m_prev = this;
    head->m_next = this;
  }
  m_data->SetGmElem(this);
}

void brPoint::UnlinkPd() {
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
    if (IsAttached()) throw brErrDestroyed(kSrc, 879);
    if (m_next || m_prev) throw brErrDestroyed(kSrc, 886);
  }
  if (!m_data) {
    if (m_tol != 0.0) throw brErrDestroyed(kSrc, 934);
  } else if (m_data->SpType() == 0) {
    if (m_tol < DistTol()) throw brErrDestroyed(kSrc, 939);
    brModel *m = PtMdl();
    if (ElID() > 0 && m && m_tol != m->MdlTol()) throw brErrDestroyed(kSrc, 943);
  } else if (ElID() > 0) {
    throw brErrDestroyed(kSrc, 950);
  }
  return r;
}
