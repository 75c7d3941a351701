// The raw geometry operations: registering surfaces, curves and points with their data,
// sharing and unsharing a datum, attaching geometry to faces, edges and vertices, and the
// surface sets and curve sequences of shells. Each changes one relation and demands the state
// that its inverse leaves.
#include "brBasic0.h"

using namespace brOps;

namespace {

// Builds and undoes the links between a model, its surfaces, curves and points, their data, and
// the faces, edges, vertices and shells that use them. An operation typically tests its
// preconditions with Check, calls Guard on the model, makes the change and hands Rec a history
// entry. An element's link names the model while it is loose and its topological owner while it is
// attached, and the kPerm flag changes along with it. Operations that kill, unshare or detach
// write their entry before the change, while numbers and links can still be read; those that make,
// share or attach write it afterwards.
constexpr char kSrc[] = "brBasic0Geom";

using B = brTpBuild;
using G = brGmBuild;

// The callers dereference what they have just checked, so they rely on Refuse not coming back. The
// number tells the checks of this source apart.
void Check(bool ok, int line) {
  if (!ok) Refuse(kSrc, line);
}

// kAuto marks an attached surface or curve without a datum, kRev a reversed use of a shared datum,
// and kPerm an element whose link names a face, edge, vertex or shell. In surface sets and curve
// sequences the low three bits hold the type instead, which does not collide with kPerm at 0x80.
constexpr unsigned kAuto = 1u, kRev = 2u, kPerm = 0x80u;

// The flag alone is not enough: an element without a number counts as loose.
bool Attached(brGmElem const *g) { return g->ElID() > 0 && B::ElFlag(g, kPerm) && true; }

// A ring of one element points back to itself, so a next equal to e means that the datum has a
// single user.
template <class E> bool Shared(E *e) {
  return G::DataOf(e) && G::RingNextOf(e) && G::RingNextOf(e) != e;
}

// The overloads give the ring calls of the three kinds one name, so that Make, Unmake, Share and
// Unshare can be written once as templates.
void Link(brSurface *s) { s->LinkSd(); }
void Link(brCurve *c) { c->LinkCd(); }
void Link(brPoint *p) { p->LinkPd(); }
void Unlink(brSurface *s) { s->UnlinkSd(); }
void Unlink(brCurve *c) { c->UnlinkCd(); }
void Unlink(brPoint *p) { p->UnlinkPd(); }

bool IsAuto(brSurface const *s) { return s->TstAuto(); }
bool IsAuto(brCurve const *c) { return c->TstAuto(); }
// Points have no automatic form, so the templates treat a point's datum as its own whenever it has
// one.
bool IsAuto(brPoint const *) { return false; }

// The datum that an element holds as its own (none for an automatic element).
template <class E> brGmData *OwnData(E *e) { return IsAuto(e) ? nullptr : G::DataOf(e); }

// Make: number the element and its datum, hand it to the model, join the datum's ring.
template <class E> int Make(E *e, brModel *m) {
  Number(m, e);
  // Stays 0 for an element without a datum of its own, and the history entry then carries that 0.
  int did = 0;
  if (brGmData *d = OwnData(e)) {
    Number(m, d);
    did = d->ElID();
    Link(e);
  }
  G::LinkOf(e) = m;
  return did;
}

// Kill: the element goes back to the temporary state; it stays alive for the caller.
template <class E> void Unmake(E *e, brModel *m) {
  G::LinkOf(e) = nullptr;
  // Fetched first, because the datum is needed again after the element has left the ring.
  brGmData *d = OwnData(e);
  if (d) Unlink(e);
  B::Unregister(m, e);
  // Neither the element nor the datum is deleted here. A datum without a number has nothing to
  // unregister.
  if (d && d->ElID() > 0) B::Unregister(m, d);
}

int DatumId(brGmData const *d) { return d ? d->ElID() : 0; }

}  // namespace

// ---- make and kill ------------------------------------------------------------------------

void brBasic0::MSF(brSurface *s, brModel *m) {
  Check(m != nullptr, 10);
  Check(s->ElID() == 0, 11);
  // A datum that has a number is already registered; a further user has to join through CSF, which
  // takes a surface that has no datum yet.
  if (brSfData *d = s->SfData()) Check(d->ElID() == 0 && d->SfType() != 1 && d->SfType() != 2, 12);
  Guard(m);
  int did = Make(s, m);
  Rec(m, [&](brHistory *h) { h->RecMSF(s->ElID(), did, s); });
}

// The surface must be off its face, and its datum must have no other user: Unmake unregisters the
// datum as well, which would take it out of the model while the rest of the ring still refers to
// it.
void brBasic0::KSF(brSurface *s) {
  brModel *m = s->SfMdl();
  Check(m != nullptr, 20);
  Check(s->TstAuto() || !Shared(s), 21);
  Check(!s->SfFc(), 22);
  Guard(s->SfMdl());
  Rec(m, [&](brHistory *h) { h->RecKSF(s->ElID(), DatumId(s->SfData()), s); });
  Unmake(s, m);
}

void brBasic0::MCV(brCurve *c, brModel *m) {
  Check(m != nullptr, 30);
  Check(c->ElID() == 0, 31);
  if (brCvData *d = c->CvData()) {
    Check(d->ElID() == 0 && d->CvType() != 1, 32);
    Check(d->SpType() == 0, 33);
  }
  Check(!c->TopDep(), 34);  // its dependents would stay behind unregistered
  Guard(m);
  int did = Make(c, m);
  Rec(m, [&](brHistory *h) { h->RecMCV(c->ElID(), did, c); });
}

// Follows KSF for curves. The SpType test matches the one in MCV and is skipped for an automatic
// curve, which has no datum of its own.
void brBasic0::KCV(brCurve *c) {
  brModel *m = c->CvMdl();
  Check(m != nullptr, 40);
  Check(c->TstAuto() || !Shared(c), 41);
  Check(c->TstAuto() || !c->CvData() || c->CvData()->SpType() == 0, 42);
  Check(!c->CvEd(), 43);
  Guard(c->CvMdl());
  Rec(m, [&](brHistory *h) { h->RecKCV(c->ElID(), DatumId(c->CvData()), c); });
  Unmake(c, m);
}

void brBasic0::MPT(brPoint *p, brModel *m) {
  Check(m != nullptr, 50);
  Check(p->ElID() == 0, 51);
  // A point may be made without a datum, but it must get one, for instance through CPT, before
  // TPT3 accepts it.
  if (brPtData *d = p->PtData()) Check(d->ElID() == 0 && d->SpType() == 0, 52);
  Check(!p->TopDep(), 53);  // as for curves
  Guard(m);
  int did = Make(p, m);
  Rec(m, [&](brHistory *h) { h->RecMPT(p->ElID(), did, p); });
}

// With no automatic form, a point gets none of the exemptions that KCV makes. The entry is written
// while both numbers can be read, then Unmake unregisters point and datum.
void brBasic0::KPT(brPoint *p) {
  brModel *m = p->PtMdl();
  Check(m != nullptr, 60);
  Check(!Shared(p), 61);
  Check(!p->PtData() || p->PtData()->SpType() == 0, 62);
  Check(!p->PtVx(), 63);
  Guard(p->PtMdl());
  Rec(m, [&](brHistory *h) { h->RecKPT(p->ElID(), DatumId(p->PtData()), p); });
  Unmake(p, m);
}

// ---- sharing -----------------------------------------------------------------------------

namespace {

// The second element takes the first's datum and joins its ring; the first stays designated.
template <class E> void Share(E *first, E *second) {
  auto *d = G::DataOf(first);
  B::IncDataRef(d);
  // Link receives nothing but the element, so the datum has to be stored in it first.
  G::DataOf(second) = d;
  Link(second);
  B::SetDesignated(d, first);
}

// The element leaves its datum's ring; the datum's count drops. Returns the predecessor, which
// the ring designates now.
template <class E> E *Unshare(E *e) {
  // Read before Unlink takes the element out of the ring. The callers have tested Shared, so the
  // predecessor is a different element and can be designated.
  E *pred = G::RingPrevOf(e);
  auto *d = G::DataOf(e);
  Unlink(e);
  B::SetDesignated(d, pred);
  // The datum is deleted when its last reference goes; while the ring has another user it lives
  // on.
  if (B::DecDataRef(d) == 0) delete d;
  G::DataOf(e) = nullptr;
  return pred;
}

}  // namespace

// Gives b the datum that a holds. Both must be registered in the same model, a must be the
// designated user, and b must have no datum. b must also be off any face, since TSF3 would have
// made it automatic there.
void brBasic0::CSF(brSurface *a, brSurface *b, int reversed) {
  brModel *m = a->SfMdl();
  Check(m != nullptr && m == b->SfMdl(), 70);
  Check(!a->TstAuto() && !b->TstAuto(), 71);
  Check(a->SfData() != nullptr && G::DataOf(b) == nullptr, 72);
  Check(a->SfData()->GmElem() == a, 73);
  Check(!b->SfFc(), 74);
  Guard(a->SfMdl());
  // The sense belongs to the user and not to the shared datum, so it is flagged on b. Any nonzero
  // argument counts as one: reversed = 5 sets the flag and records 1.
  G::SetGmFlag(b, kRev, reversed ? 1 : 0);
  Share(a, b);
  Rec(m, [&](brHistory *h) { h->RecCSF(a->ElID(), b->ElID(), reversed ? 1 : 0); });
}

// Takes a loose, designated surface out of its ring and returns the predecessor, which is
// designated from then on. The reversal is read early because the flag is cleared at the end; it
// goes into the entry and, if out is not null, to the caller.
brSurface *brBasic0::USF(brSurface *s, int *out) {
  brModel *m = s->SfMdl();
  Check(m != nullptr, 80);
  Check(!s->TstAuto() && Shared(s), 81);
  Check(s->SfData()->GmElem() == s, 82);
  Check(!s->SfFc(), 83);
  Guard(s->SfMdl());
  int rev = s->TstNorm();
  brSurface *pred = G::RingPrevOf(s);
  Rec(m, [&](brHistory *h) { h->RecUSF(pred->ElID(), s->ElID(), rev); });
  Unshare(s);
  G::SetGmFlag(s, kRev, 0);
  if (out) *out = rev;
  return pred;
}

// Works as CSF does with two additions: the datum's SpType must be 0, and the tolerance, which is
// kept on the curve and not on the datum, is copied to b.
void brBasic0::CCV(brCurve *a, brCurve *b, int reversed) {
  brModel *m = a->CvMdl();
  Check(m != nullptr && m == b->CvMdl(), 90);
  Check(!a->TstAuto() && !b->TstAuto(), 91);
  Check(a->CvData() != nullptr && G::DataOf(b) == nullptr, 92);
  Check(a->CvData()->GmElem() == a, 93);
  Check(!b->CvEd(), 94);
  Check(a->CvData()->SpType() == 0, 95);
  Guard(a->CvMdl());
  G::SetGmFlag(b, kRev, reversed ? 1 : 0);
  G::TolOf(b) = G::TolOf(a);
  Share(a, b);
  Rec(m, [&](brHistory *h) { h->RecCCV(a->ElID(), b->ElID(), reversed ? 1 : 0); });
}

brCurve *brBasic0::UCV(brCurve *c, int *out) {
  brModel *m = c->CvMdl();
  Check(m != nullptr, 100);
  Check(!c->TstAuto() && Shared(c), 101);
  Check(c->CvData()->GmElem() == c, 102);
  Check(!c->CvEd(), 103);
  Check(c->CvData()->SpType() == 0, 104);
  brCurve *pred = G::RingPrevOf(c);
  // The tolerance of c is set to zero below, and a later CCV copies it from the curve it shares
  // with, so the two must agree or the value would be lost. With 0.01 on the predecessor and 0.02
  // on c, sharing again would give c 0.01.
  Check(G::TolOf(pred) == G::TolOf(c), 105);
  Guard(c->CvMdl());
  int rev = c->TstDir();
  Rec(m, [&](brHistory *h) { h->RecUCV(pred->ElID(), c->ElID(), rev); });
  Unshare(c);
  G::SetGmFlag(c, kRev, 0);
  G::TolOf(c) = 0.0;
  if (out) *out = rev;
  return pred;
}

// Sharing for points has no reversal and no automatic case, so the entry needs just the two
// numbers. The tolerance is copied as in CCV.
void brBasic0::CPT(brPoint *a, brPoint *b) {
  brModel *m = a->PtMdl();
  Check(m != nullptr && m == b->PtMdl(), 110);
  Check(a->PtData() != nullptr && b->PtData() == nullptr, 111);
  Check(a->PtData()->GmElem() == a, 112);
  Check(!b->PtVx(), 113);
  Check(a->PtData()->SpType() == 0, 114);
  Guard(a->PtMdl());
  G::TolOf(b) = G::TolOf(a);
  Share(a, b);
  Rec(m, [&](brHistory *h) { h->RecCPT(a->ElID(), b->ElID()); });
}

// Follows UCV without the reversal: equal tolerances are demanded before the one on p is set to
// zero.
brPoint *brBasic0::UPT(brPoint *p) {
  brModel *m = p->PtMdl();
  Check(m != nullptr, 120);
  Check(Shared(p), 121);
  Check(p->PtData()->GmElem() == p, 122);
  Check(!p->PtVx(), 123);
  Check(p->PtData()->SpType() == 0, 124);
  brPoint *pred = G::RingPrevOf(p);
  Check(G::TolOf(pred) == G::TolOf(p), 125);
  Guard(p->PtMdl());
  Rec(m, [&](brHistory *h) { h->RecUPT(pred->ElID(), p->ElID()); });
  Unshare(p);
  G::TolOf(p) = 0.0;
  return pred;
}

// ---- attaching ---------------------------------------------------------------------------

void brBasic0::TSF3(brFace *f, brSurface *s) {
  // Joins a face without a surface and a loose surface of the same model in both directions: the
  // face gets the surface, and the surface's link moves from the model to the face.
  brModel *m = MdlOf(f);
  Check(s->SfMdl() == m && m != nullptr, 130);
  Check(!f->FcSf(), 131);
  Check(!Attached(s), 132);
  Guard(MdlOf(f));
  SetFcMark(f, 1);
  B::SetSurface(f, s);
  G::LinkOf(s) = f;
  G::SetGmFlag(s, kPerm, 1);
  // A surface that has no datum at this moment becomes automatic: OwnData then yields null for it
  // and CSF refuses it, until DSF3 clears the flag.
  if (!G::DataOf(s)) G::SetGmFlag(s, kAuto, 1);
  s->ClrAttr(0, 0);
  Mark(f);
  Mark(f->FcShl());
  Rec(m, [&](brHistory *h) { h->RecTSF3(f->ElID(), s->ElID()); });
}

// Leaves the surface registered in the model but loose, so that TSF3 can take it again. Model and
// face are fetched at the start, because the link is overwritten further down.
brFace *brBasic0::DSF3(brSurface *s) {
  brModel *m = s->SfMdl();
  Check(m != nullptr, 140);
  brFace *f = s->SfFc();
  Check(f != nullptr, 141);
  Guard(s->SfMdl());
  SetFcMark(f, 1);
  Rec(m, [&](brHistory *h) { h->RecDSF3(f->ElID(), s->ElID()); });
  Mark(f);
  Mark(f->FcShl());
  B::SetSurface(f, nullptr);
  G::LinkOf(s) = m;
  // kAuto goes as well, so that a loose surface without a datum can receive one through CSF.
  G::SetGmFlag(s, kPerm | kAuto, 0);
  return f;
}

// The steps of TSF3 for an edge and a curve. A curve with its own datum must have SpType 0; one
// without a datum passes and is flagged automatic.
void brBasic0::TCV3(brEdge *e, brCurve *c) {
  brModel *m = MdlOf(e);
  Check(c->CvMdl() == m && m != nullptr, 150);
  Check(!e->EdCv(), 151);
  Check(c->TstAuto() || !c->CvData() || c->CvData()->SpType() == 0, 152);
  Check(!Attached(c), 153);
  Guard(MdlOf(e));
  SetEdFcMark(e, 1);
  B::SetCurve(e, c);
  G::LinkOf(c) = e;
  G::SetGmFlag(c, kPerm, 1);
  if (!G::DataOf(c)) G::SetGmFlag(c, kAuto, 1);
  c->ClrAttr(0, 0);
  Mark(e);
  Mark(e->EdShl());
  Rec(m, [&](brHistory *h) { h->RecTCV3(e->ElID(), c->ElID()); });
}

// The entry and the marks are made while edge and curve are still joined; then the edge is emptied
// and the curve's link returns to the model.
brEdge *brBasic0::DCV3(brCurve *c) {
  brModel *m = c->CvMdl();
  Check(m != nullptr, 160);
  Check(c->TstAuto() || !c->CvData() || c->CvData()->SpType() == 0, 161);
  brEdge *e = c->CvEd();
  Check(e != nullptr, 162);
  Guard(c->CvMdl());
  SetEdFcMark(e, 1);
  Rec(m, [&](brHistory *h) { h->RecDCV3(e->ElID(), c->ElID()); });
  Mark(e);
  Mark(e->EdShl());
  B::SetCurve(e, nullptr);
  G::LinkOf(c) = m;
  G::SetGmFlag(c, kPerm | kAuto, 0);
  return e;
}

// A vertex accepts a point only if it has a datum, which is why no automatic flag is set here.
void brBasic0::TPT3(brVertex *v, brPoint *p) {
  brModel *m = MdlOf(v);
  Check(p->PtMdl() == m && m != nullptr, 170);
  Check(!v->VxPt(), 171);
  Check(p->PtData() && p->PtData()->SpType() == 0, 172);
  Check(!Attached(p), 173);
  Guard(MdlOf(v));
  SetVxFcMark(v, 1);
  B::SetPoint(v, p);
  G::LinkOf(p) = v;
  G::SetGmFlag(p, kPerm, 1);
  p->ClrAttr(0, 0);
  Mark(v);
  Mark(v->VxShl());
  Rec(m, [&](brHistory *h) { h->RecTPT3(v->ElID(), p->ElID()); });
}

// Detaches as DCV3 does but clears kPerm alone, because TPT3 does not set kAuto.
brVertex *brBasic0::DPT3(brPoint *p) {
  brModel *m = p->PtMdl();
  Check(m != nullptr, 180);
  Check(p->PtData() && p->PtData()->SpType() == 0, 181);
  brVertex *v = p->PtVx();
  Check(v != nullptr, 182);
  Guard(p->PtMdl());
  SetVxFcMark(v, 1);
  Rec(m, [&](brHistory *h) { h->RecDPT3(v->ElID(), p->ElID()); });
  Mark(v);
  Mark(v->VxShl());
  B::SetPoint(v, nullptr);
  G::LinkOf(p) = m;
  G::SetGmFlag(p, kPerm, 0);
  return v;
}

// ---- collections of shells ---------------------------------------------------------------

namespace {

template <class S> S *NewSet();
template <> brSfSet *NewSet<brSfSet>() { return G::NewSfSetRaw(); }
template <> brCvSeq *NewSet<brCvSeq>() { return G::NewCvSeqRaw(); }

// The link can be a shell or a model, and kPerm decides which cast is valid. Flag and link must
// therefore change together, as they do in TSS, TCS, DSS and DCS.
template <class S> brShell *OwnerShl(S *s) {
  return B::ElFlag(s, kPerm) ? static_cast<brShell *>(G::LinkOf(s)) : nullptr;
}

// Finds the model of an attached set through its shell and that of a loose set from the link
// itself; a set without a link gives null.
template <class S> brModel *SetMdl(S *s) {
  brElem *l = G::LinkOf(s);
  if (!l) return nullptr;
  return B::ElFlag(s, kPerm) ? static_cast<brShell *>(l)->ShlMdl() : static_cast<brModel *>(l);
}

}  // namespace

brSfSet *brBasic0::MSS(brModel *m) {
  Check(m != nullptr, 190);
  Guard(m);
  brSfSet *s = NewSet<brSfSet>();
  Number(m, s);
  // SetMdl reads this link for as long as no shell owns the set.
  G::LinkOf(s) = m;
  Rec(m, [&](brHistory *h) { h->RecMSS(s->ElID()); });
  return s;
}

brCvSeq *brBasic0::MCS(brModel *m) {
  Check(m != nullptr, 200);
  Guard(m);
  brCvSeq *s = NewSet<brCvSeq>();
  Number(m, s);
  G::LinkOf(s) = m;
  Rec(m, [&](brHistory *h) { h->RecMCS(s->ElID()); });
  return s;
}

// Unlike KSF, which leaves the surface alive, this deletes the set, so the caller's pointer is
// invalid afterwards. The model is looked up before the link is cleared, since SetMdl needs that
// link.
void brBasic0::KSS(brSfSet *s) {
  Check(!OwnerShl(s), 210);
  Guard(SetMdl(s));
  brModel *m = SetMdl(s);
  Rec(m, [&](brHistory *h) { h->RecKSS(s->ElID()); });
  G::LinkOf(s) = nullptr;
  if (m) B::Unregister(m, s);
  delete s;
}

void brBasic0::KCS(brCvSeq *s) {
  Check(!OwnerShl(s), 220);
  Guard(SetMdl(s));
  brModel *m = SetMdl(s);
  Rec(m, [&](brHistory *h) { h->RecKCS(s->ElID()); });
  G::LinkOf(s) = nullptr;
  if (m) B::Unregister(m, s);
  delete s;
}

// A shell has one place for either a surface set or a curve sequence. If it holds a curve
// sequence, the call is refused until DCS has emptied it.
void brBasic0::TSS(brShell *sh, brSfSet *s) {
  brModel *m = sh->ShlMdl();
  Check(SetMdl(s) == m, 230);
  Check(!sh->ShlGm(), 231);
  Check(!OwnerShl(s), 232);
  Guard(sh->ShlMdl());
  B::SetShlGm(sh, s);
  G::SetGmFlag(s, kPerm, 1);
  G::LinkOf(s) = sh;
  s->ClrAttr(0, 0);
  Mark(sh);
  Rec(m, [&](brHistory *h) { h->RecTSS(sh->ElID(), s->ElID()); });
}

void brBasic0::TCS(brShell *sh, brCvSeq *s) {
  brModel *m = sh->ShlMdl();
  Check(SetMdl(s) == m, 240);
  Check(!sh->ShlGm(), 241);
  Check(!OwnerShl(s), 242);
  Guard(sh->ShlMdl());
  B::SetShlGm(sh, s);
  G::SetGmFlag(s, kPerm, 1);
  G::LinkOf(s) = sh;
  s->ClrAttr(0, 0);
  Mark(sh);
  Rec(m, [&](brHistory *h) { h->RecTCS(sh->ElID(), s->ElID()); });
}

// Gives the set its model back as link and clears kPerm, which is the loose state that TSS and KSS
// demand. A set without an owner is refused.
brShell *brBasic0::DSS(brSfSet *s) {
  brShell *sh = OwnerShl(s);
  Check(sh != nullptr, 250);
  Guard(SetMdl(s));
  brModel *m = sh->ShlMdl();
  Rec(m, [&](brHistory *h) { h->RecDSS(sh->ElID(), s->ElID()); });
  Mark(sh);
  G::LinkOf(s) = m;
  G::SetGmFlag(s, kPerm, 0);
  B::SetShlGm(sh, nullptr);
  return sh;
}

brShell *brBasic0::DCS(brCvSeq *s) {
  brShell *sh = OwnerShl(s);
  Check(sh != nullptr, 260);
  Guard(SetMdl(s));
  brModel *m = sh->ShlMdl();
  Rec(m, [&](brHistory *h) { h->RecDCS(sh->ElID(), s->ElID()); });
  Mark(sh);
  G::LinkOf(s) = m;
  G::SetGmFlag(s, kPerm, 0);
  B::SetShlGm(sh, nullptr);
  return sh;
}

// The type bits are added to the flags, so the old type must be 0: setting 2 over 1 would leave 3.
// Type 0 changes nothing and makes no entry. Of a given 13 the set receives 13 & 7 = 5.
void brBasic0::TTYSS(brSfSet *s, int type) {
  Check(s->SsType() == 0, 270);
  if (type == 0) return;
  Guard(SetMdl(s));
  G::SetGmFlag(s, static_cast<unsigned>(type) & 7u, 1);
  if (brShell *sh = OwnerShl(s)) Mark(sh);
  // The record keeps the type as given; only its low three bits reach the set.
  Rec(SetMdl(s), [&](brHistory *h) { h->RecTTYSS(s->ElID(), type); });
}

// Reads the type before clearing its three bits, for the entry and the return value. A set of type
// 0 returns at once and makes no entry.
int brBasic0::DTYSS(brSfSet *s) {
  int old = s->SsType();
  if (old == 0) return 0;
  Guard(SetMdl(s));
  if (brShell *sh = OwnerShl(s)) Mark(sh);
  G::SetGmFlag(s, 7u, 0);
  Rec(SetMdl(s), [&](brHistory *h) { h->RecDTYSS(s->ElID(), old); });
  return old;
}

void brBasic0::TTYCS(brCvSeq *s, int type) {
  Check(s->CsType() == 0, 280);
  if (type == 0) return;
  Guard(SetMdl(s));
  G::SetGmFlag(s, static_cast<unsigned>(type) & 7u, 1);
  if (brShell *sh = OwnerShl(s)) Mark(sh);
  // The record keeps the type as given; only its low three bits reach the set.
  Rec(SetMdl(s), [&](brHistory *h) { h->RecTTYCS(s->ElID(), type); });
}

// Clears the type as DTYSS does; afterwards TTYCS accepts a new one.
int brBasic0::DTYCS(brCvSeq *s) {
  int old = s->CsType();
  if (old == 0) return 0;
  Guard(SetMdl(s));
  if (brShell *sh = OwnerShl(s)) Mark(sh);
  G::SetGmFlag(s, 7u, 0);
  Rec(SetMdl(s), [&](brHistory *h) { h->RecDTYCS(s->ElID(), old); });
  return old;
}
