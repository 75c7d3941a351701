// The group and layer Euler operators: checks first (brErrInvEuler before any change), then the
// Pre hooks of the attribute prototypes, the raw operations and the Post hooks. New groups and
// layers go to the end of their ring with the anchor kept; a deleted anchor hands its place to
// the element after it; a layer's display order follows its members.
#include <algorithm>
#include <vector>

#include "brAtValue.h"
#include "brBasic0.h"
#include "brEuler0.h"

namespace {

constexpr char kSrc[] = "brEuler0Grp";

// The number passed with each check is a fixed tag carried in the exception, not a real source
// position; it tells a caller which precondition failed, so keep it stable when lines move.
void Need(bool ok, int line) {
  if (!ok) throw brErrInvEuler(kSrc, line);
}

// Up runs the hooks that come before a raw operation, Down those that come after it; the operators
// below keep that pairing.
template <class F> void Up(F f) { brEuler0::HooksUp(f); }
template <class F> void Down(F f) { brEuler0::HooksDown(f); }

template <class T> bool IsNone(T *n) { return n == nullptr || n == brNoNbr(T); }

// The null test comes first, so ChkElem is not asked about a null pointer.
bool Valid(brBasic0 *b, brElem const *e) { return e && b->ChkElem(e); }

}  // namespace

// ---- groups ---------------------------------------------------------------------------------

brGroup *brEuler0::GENGRP() {
  brBasic0 *b = Bas();
  brModel *m = Cur();
  // Without a current model the raw operation refuses the call.
  brGroup *anchor = m ? m->TopGrp() : nullptr;
  brGroup *g;
  // The ring's last element is marked as anchor for the moment, so the new group is linked at the
  // end, and then the old anchor is marked again. With ring A, B, C and anchor A, C is marked, D
  // lands between C and A, and the ring reads A, B, C, D.
  if (anchor) {
    b->MRKGRP(brTpBuild::PrevOf(anchor));
    g = b->GENGRP(m);
    b->MRKGRP(anchor);
  } else {
    g = b->GENGRP(m);
  }
  // The only hook call is after the raw operation, because the hooks receive the group that it
  // creates.
  Down([&](brAtData *a) { a->OnGENGRP(g); });
  return g;
}

void brEuler0::DELGRP(brGroup *g) {
  brBasic0 *b = Bas();
  Need(Valid(b, g), 20);
  // Only an isolated group may go: parents, child groups and shells have to be released first.
  Need(g->PrGrpNum() == 0 && g->ChGrpNum() == 0 && g->ShlNum() == 0, 21);
  brModel *m = g->GrpMdl();
  brGroup *anchor = m->TopGrp();
  // Chosen while g is still linked. Another anchor simply stays; if g is the anchor, its successor
  // takes over. In a ring of one, NextOf(g) is g itself, so next is null and nothing is marked at
  // the end.
  brGroup *next = anchor != g ? anchor : (brTpBuild::NextOf(g) != g ? brTpBuild::NextOf(g) : nullptr);
  // The hooks run while g still has its attributes and its place in the ring; attributes go next,
  // the link last.
  Up([&](brAtData *p) { p->OnDELGRP(g); });
  b->DelElemAttr(g);
  b->UnlinkGrp(g);
  if (next) b->MRKGRP(next);
}

void brEuler0::ADDGRP(brGroup *p, brGroup *c, brGroup *n) {
  brBasic0 *b = Bas();
  // brNoNbr as neighbour means "no neighbour, and skip the cycle trial". The caller then has to
  // know that the link closes no longer cycle, since only the direct checks below remain.
  bool skipTrial = n == brNoNbr(brGroup);
  if (skipTrial) n = nullptr;
  Need(Valid(b, p) && Valid(b, c), 30);
  Need(!n || Valid(b, n), 31);
  Need(p != c, 32);
  Need(!c->IsPrGrp(p), 33);
  Need(!p->IsPrGrp(c), 34);
  Need(!n || p->IsChGrp(n), 35);
  // A link from p to c can close a cycle only if c already leads down to p, which needs a parent
  // above p and a child below c. Otherwise the trial is spared.
  if (!skipTrial && p->PrGrpNum() > 0 && c->ChGrpNum() > 0) {
    // The trial links the groups for real, checks the model and unlinks them again before the
    // result is judged, so a refusal leaves the graph as it was and no hook has run.
    b->ADDGRP(p, c, n);
    int cyc = p->GrpMdl()->ChkGrpCycle();
    b->RELGRP(p, c);
    Need(cyc != -1, 36);
  }
  Up([&](brAtData *a) { a->PreADDGRP(p, c, n); });
  b->ADDGRP(p, c, n);
  Down([&](brAtData *a) { a->PostADDGRP(p, c, n); });
}

brGroup *brEuler0::RELGRP(brGroup *p, brGroup *c) {
  brBasic0 *b = Bas();
  Need(Valid(b, p) && Valid(b, c), 40);
  Need(c->IsPrGrp(p), 41);
  // Read before the release, since c has no successor under p afterwards; both hooks get it and so
  // know where c stood.
  brGroup *next = p->NextChGrp(c);
  Up([&](brAtData *a) { a->PreRELGRP(p, c, next); });
  brGroup *r = b->RELGRP(p, c);
  Down([&](brAtData *a) { a->PostRELGRP(p, c, next); });
  return r;
}

void brEuler0::ADDSHL(brGroup *g, brShell *s, brShell *n) {
  brBasic0 *b = Bas();
  Need(Valid(b, g) && Valid(b, s), 50);
  Need(!n || Valid(b, n), 51);
  // A shell has one group at most and must be released from it before it can join another.
  Need(s->ShlGrp() == nullptr, 52);
  Need(!n || n->ShlGrp() == g, 53);
  Up([&](brAtData *a) { a->PreADDSHL(g, s, n); });
  b->ADDSHL(g, s, n);
  Down([&](brAtData *a) { a->PostADDSHL(g, s, n); });
}

brShell *brEuler0::RELSHL(brGroup *g, brShell *s) {
  brBasic0 *b = Bas();
  Need(Valid(b, g) && Valid(b, s), 60);
  Need(s->ShlGrp() == g, 61);
  brShell *next = g->NextShl(s);
  Up([&](brAtData *a) { a->PreRELSHL(g, s, next); });
  brShell *r = b->RELSHL(g, s);
  Down([&](brAtData *a) { a->PostRELSHL(g, s, next); });
  return r;
}

void brEuler0::TRSGRP(brGroup *g, brMatrix const &m) {
  brBasic0 *b = Bas();
  Need(Valid(b, g), 70);
  // The inverse itself is discarded: computing it only proves that m can be inverted, before any
  // hook or change.
  brMatrix inv = m;
  try {
    inv.Inverse(brCurWorld->Eps()->PrmTol());
  } catch (brError const &) {
    throw brErrInvEuler(kSrc, 71);
  }
  Up([&](brAtData *a) { a->PreTRSGRP(g, m); });
  b->TRSGRP(g, m);
  Down([&](brAtData *a) { a->PostTRSGRP(g, m); });
}

int brEuler0::CHGGRP(brGroup *g, int type) {
  brBasic0 *b = Bas();
  Need(Valid(b, g), 80);
  // The type lives in the low four bits of the flag byte.
  Need(type >= 0 && type <= 15, 81);
  Up([&](brAtData *a) { a->PreCHGGRP(g, type); });
  // The raw operation hands back the previous type, which is returned to the caller.
  int old = b->CHGGRP(g, type);
  Down([&](brAtData *a) { a->PostCHGGRP(g, type); });
  return old;
}

// ---- layers ---------------------------------------------------------------------------------

brLayer *brEuler0::GENLYR() {
  brBasic0 *b = Bas();
  brModel *m = Cur();
  brLayer *anchor = m ? m->TopLyr() : nullptr;
  brLayer *l;
  // Same temporary move of the anchor as in GENGRP, here on the layer ring.
  if (anchor) {
    b->MRKLYR(brTpBuild::PrevOf(anchor));
    l = b->GENLYR(m);
    b->MRKLYR(anchor);
  } else {
    l = b->GENLYR(m);
  }
  Down([&](brAtData *a) { a->OnGENLYR(l); });
  return l;
}

void brEuler0::DELLYR(brLayer *l) {
  brBasic0 *b = Bas();
  Need(Valid(b, l), 120);
  Need(l->PrLyr() == nullptr && l->TopChLyr() == nullptr, 121);
  brModel *m = l->LyrMdl();
  brLayer *anchor = m->TopLyr();
  brLayer *next = anchor != l ? anchor : (brTpBuild::NextOf(l) != l ? brTpBuild::NextOf(l) : nullptr);
  Up([&](brAtData *p) { p->OnDELLYR(l); });
  b->DelElemAttr(l);
  b->UnlinkLyr(l);
  if (next) b->MRKLYR(next);
}

void brEuler0::ADDLYR(brLayer *p, brLayer *c, brLayer *n) {
  brBasic0 *b = Bas();
  Need(Valid(b, p) && Valid(b, c), 130);
  Need(!n || Valid(b, n), 131);
  Need(p != c, 132);
  Need(c->PrLyr() == nullptr, 133);
  Need(!n || n->PrLyr() == p, 134);
  // A layer has a single parent, so walking up from p meets every ancestor, and c must not be one
  // of them. The walk can start above p because p == c is already refused.
  for (brLayer *a = p->PrLyr(); a; a = a->PrLyr()) Need(a != c, 135);
  Up([&](brAtData *a) { a->PreADDLYR(p, c, n); });
  b->ADDLYR(p, c, n);
  b->SetLyrOrder(p, c, 0);
  Down([&](brAtData *a) { a->PostADDLYR(p, c, n); });
}

brLayer *brEuler0::RELLYR(brLayer *p, brLayer *c) {
  brBasic0 *b = Bas();
  Need(Valid(b, p) && Valid(b, c), 140);
  Need(c->PrLyr() == p, 141);
  brLayer *next = c->NextSibLyr();
  Up([&](brAtData *a) { a->PreRELLYR(p, c, next); });
  // The order is updated while c is still a member; ADDLYR does it after linking for the same
  // reason. The last argument is 0 for an addition and 1 for a removal.
  b->SetLyrOrder(p, c, 1);
  brLayer *r = b->RELLYR(p, c);
  Down([&](brAtData *a) { a->PostRELLYR(p, c, next); });
  return r;
}

void brEuler0::ADDLGRP(brLayer *l, brGroup *g, brGroup *n) {
  brBasic0 *b = Bas();
  Need(Valid(b, l) && Valid(b, g), 150);
  Need(!n || Valid(b, n), 151);
  // Only membership in this layer is tested; unlike a child layer, a group is not refused for
  // being in another one.
  Need(!l->IsLyrGrp(g), 152);
  Need(!n || l->IsLyrGrp(n), 153);
  Up([&](brAtData *a) { a->PreADDLGRP(l, g, n); });
  b->ADDLGRP(l, g, n);
  b->SetLyrOrder(l, g, 0);
  Down([&](brAtData *a) { a->PostADDLGRP(l, g, n); });
}

brGroup *brEuler0::RELLGRP(brLayer *l, brGroup *g) {
  brBasic0 *b = Bas();
  Need(Valid(b, l) && Valid(b, g), 160);
  Need(l->IsLyrGrp(g), 161);
  brGroup *next = l->NextLyrGrp(g);
  Up([&](brAtData *a) { a->PreRELLGRP(l, g, next); });
  b->SetLyrOrder(l, g, 1);
  brGroup *r = b->RELLGRP(l, g);
  Down([&](brAtData *a) { a->PostRELLGRP(l, g, next); });
  return r;
}

void brEuler0::ADDLSHL(brLayer *l, brShell *s, brShell *n) {
  brBasic0 *b = Bas();
  Need(Valid(b, l) && Valid(b, s), 170);
  Need(!n || Valid(b, n), 171);
  Need(!l->IsLyrShl(s), 172);
  Need(!n || l->IsLyrShl(n), 173);
  Up([&](brAtData *a) { a->PreADDLSHL(l, s, n); });
  b->ADDLSHL(l, s, n);
  b->SetLyrOrder(l, s, 0);
  Down([&](brAtData *a) { a->PostADDLSHL(l, s, n); });
}

brShell *brEuler0::RELLSHL(brLayer *l, brShell *s) {
  brBasic0 *b = Bas();
  Need(Valid(b, l) && Valid(b, s), 180);
  Need(l->IsLyrShl(s), 181);
  brShell *next = l->NextLyrShl(s);
  Up([&](brAtData *a) { a->PreRELLSHL(l, s, next); });
  b->SetLyrOrder(l, s, 1);
  brShell *r = b->RELLSHL(l, s);
  Down([&](brAtData *a) { a->PostRELLSHL(l, s, next); });
  return r;
}

// Reorders all members of a layer. The order given must be a full permutation of them, which is
// checked before anything is changed; the members are then relinked by raw operations, without Pre
// or Post hooks.
void brEuler0::MoveLyrElems(brLayer *l, brArray<brTpElem *> const &order) {
  brBasic0 *b = Bas();
  Need(Valid(b, l), 190);
  int n = order.Size();
  // Sorting a copy brings duplicates together: A, B, A becomes A, A, B and is refused. Without
  // this, A, A would pass the count check of a layer holding A and B.
  std::vector<brTpElem *> seen(order.Data(), order.Data() + n);
  std::sort(seen.begin(), seen.end());
  Need(std::adjacent_find(seen.begin(), seen.end()) == seen.end(), 191);
  for (int i = 0; i < n; i++) {
    brTpElem *e = order[i];
    Need(Valid(b, e), 192);
    switch (e->ElType()) {
      case EL_LAYER: Need(static_cast<brLayer *>(e)->PrLyr() == l, 193); break;
      case EL_GROUP: Need(l->IsLyrGrp(static_cast<brGroup *>(e)), 193); break;
      case EL_SHELL: Need(l->IsLyrShl(static_cast<brShell *>(e)), 193); break;
      default: Need(false, 194);
    }
  }
  Need(n == l->LyrElemNum(), 195);
  if (n == 0) return;
  l->DelAttr("Y@LyrOdr", 0);
  // One kind per position, 0 layer, 1 group, 2 shell. It steers the relinking and is also the data
  // stored at the end: shell, group, layer gives 2, 1, 0.
  std::vector<int> kinds(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    brTpElem *e = order[i];
    switch (e->ElType()) {
      case EL_LAYER: kinds[i] = 0; b->RELLYR(l, static_cast<brLayer *>(e)); break;
      case EL_GROUP: kinds[i] = 1; b->RELLGRP(l, static_cast<brGroup *>(e)); break;
      default: kinds[i] = 2; b->RELLSHL(l, static_cast<brShell *>(e)); break;
    }
  }
  // Adding starts only after every member is released, so the members go back in the requested
  // sequence.
  for (int i = 0; i < n; i++) {
    brTpElem *e = order[i];
    switch (kinds[i]) {
      case 0: b->ADDLYR(l, static_cast<brLayer *>(e), nullptr); break;
      case 1: b->ADDLGRP(l, static_cast<brGroup *>(e), nullptr); break;
      default: b->ADDLSHL(l, static_cast<brShell *>(e), nullptr); break;
    }
  }
  // A registered prototype supplies the attribute instance; without one a plain integer attribute
  // is made.
  brPtr<brAtData> proto = brCurWorld->FindAttr("Y@LyrOdr");
  brPtr<brAtData> a(proto ? proto->Instance() : new brAtInt("Y@LyrOdr"));
  a->SetData(kinds.data(), n);
  l->SetAttr(a, 0);
}

brArray<brTpElem *> brEuler0::ListLyrElems(brLayer *l) {
  // The layer is not checked against the model, but there has to be one.
  Need(l != nullptr, 196);
  // The list is taken before the order attribute is deleted, so this query also changes the layer:
  // the stored order is gone afterwards.
  brArray<brTpElem *> out = l->AllLyrElem();
  if (l->FindAttr("Y@LyrOdr")) l->DelAttr("Y@LyrOdr", 0);
  return out;
}
