// What temporary points and curves do alike: the chain of parameter-space dependents a 3-D
// element keeps, and moving their own datum in place. One body for both element kinds
// (brPoint, brCurve), which befriend this helper.
#ifndef BR_GM_CHAIN_H
#define BR_GM_CHAIN_H

#include "brEps.h"
#include "brError.h"

struct brGmChain {
  // Applies f to the element's own datum (made private first) and drops its temporary
  // attributes; a registered element is refused.
  template <class E, class F>
  static E *Transform(E &self, char const *src, int line, F &&f) {
    if (self.ElID() != 0) throw brErrPermElem(src, line);
    if (!self.m_data) return &self;
    f(*self.Private());
    self.ClrAttr(0, 0);
    return &self;
  }

  // The tolerance a 3-D element takes: at least the model tolerance.
  static double AtLeastMdlTol(double tol) {
    double mdl = brCurEps ? brCurEps->MdlTol() : 1e-6;
    return tol > mdl ? tol : mdl;
  }

  // The chain member after which position pos inserts (the owner for 0); null beyond the end.
  template <class E>
  static E *At(E *owner, int pos) {
    if (pos < 0) return nullptr;
    E *at = owner;
    for (int i = 0; i < pos && at; i++) at = at->TopDep();
    return at;
  }

  template <class E>
  static E WithTol(E const &self, double tol) {
    E r;
    r.CopyFrom(self, false);
    if (tol >= 0.0 && r.m_data && !r.InPrm()) r.m_tol = AtLeastMdlTol(tol);
    return r;
  }

  template <class E, class B>
  static E WithBase(E const &self, B *base) {
    E r;
    r.CopyFrom(self);
    if (r.InPrm()) r.SetBase(base);
    return r;
  }

  template <class E>
  static E InsDep(E const &self, E const *q1, E const *q2, double tol, int pos, char const *src, int line) {
    E r;
    r.CopyFrom(self);
    // A parameter-space copy has an empty chain: only position 0 lies within it, and nothing
    // is inserted there (its dependents would have no 3-D owner).
    E *at = At(&r, pos);
    if (!at) throw brErrInvNumber(src, line);
    if (r.InPrm()) return r;
    if (tol >= 0.0 && r.m_data) r.m_tol = AtLeastMdlTol(tol);
    // q2 first, then q1 in front of it, so that the chain reads q1, q2 there.
    for (E const *q : {q2, q1}) {
      if (!q || !q->InPrm()) continue;  // only parameter-space elements depend
      E *c = new E;
      c->CopyFrom(*q, false);
      AddDep(*c, at);
    }
    return r;
  }

  // Drops the last n dependents of the chain (all of them when n reaches its length).
  template <class E>
  static E DelDep(E const &self, int n, double tol) {
    E r;
    r.CopyFrom(self);
    if (r.InPrm()) return r;
    if (tol >= 0.0 && r.m_data) r.m_tol = AtLeastMdlTol(tol);
    if (n <= 0) return r;
    int len = 0;
    for (E *d = r.DepLink(); d; d = d->DepLink()) ++len;
    E *keep = At(&r, n >= len ? 0 : len - n);
    E *d = keep->DepLink();
    keep->SetDepLink(nullptr);
    while (d) {
      E *next = d->DepLink();
      d->SetDepLink(nullptr);
      d->SetOwnerLink(nullptr);
      delete d;
      d = next;
    }
    return r;
  }

  template <class E>
  static void AddDep(E &self, E *at) {
    if (!at || !self.InPrm()) return;
    if (self.OwnerLink()) self.RemDep();
    E *owner = at->InPrm() ? at->OwnerLink() : at;
    if (!owner) return;
    self.SetOwnerLink(owner);
    self.SetDepLink(at->DepLink());
    at->SetDepLink(&self);
  }

  template <class E>
  static E *RemDep(E &self) {
    if (!self.OwnerLink()) return nullptr;
    E *prev = self.OwnerLink();
    while (prev && prev->DepLink() != &self) prev = prev->DepLink();
    if (prev) prev->SetDepLink(self.DepLink());
    self.SetDepLink(nullptr);
    self.SetOwnerLink(nullptr);
    return prev;
  }
};

#endif
