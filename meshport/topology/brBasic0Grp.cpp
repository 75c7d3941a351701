// The raw group and layer operations: making and deleting groups and layers, linking groups,
// shells and layers, and a group's transformation and type.
#include "brBasic0.h"
#include "brMatrix.h"

using namespace brOps;

namespace {

// Creates and deletes groups and layers and maintains the links between groups, shells and layers.
// The link operations come in pairs: adding takes the element to insert before, and releasing
// returns the one that followed, so passing it back restores the old place. Additions are recorded
// after the change and releases before it, with the elements named by number.
constexpr char kSrc[] = "brBasic0Grp";

using B = brTpBuild;

void Check(bool ok, int line) {
  if (!ok) Refuse(kSrc, line);
}

}  // namespace

// If numbering throws, Unmake withdraws the half-made group and the exception goes on, so no entry
// is written for it.
brGroup *brBasic0::GENGRP(brModel *m) {
  Check(m != nullptr, 10);
  Guard(m);
  brGroup *g = new brGroup(m);
  m->SetWork(4u);
  MarkGL(g);
  try {
    Number(m, g);
  } catch (...) {
    Unmake(m, g);
    throw;
  }
  Rec(m, [&](brHistory *h) { h->RecGENGRP(g->ElID()); });
  return g;
}

// Accepts the group at the head of the model's list if it has no matrix, no layers and type 0. The
// entry holds nothing but the number, so other state would be lost with the group.
void brBasic0::DELGRP(brGroup *g) {
  brModel *m = g->GrpMdl();
  Check(m->TopGrp() == g, 20);
  Check(!g->MatCP(), 21);
  Check(g->GrpLyrNum() == 0, 22);
  Check(g->GrpType() == 0, 23);
  Guard(g->GrpMdl());
  Rec(m, [&](brHistory *h) { h->RecDELGRP(g->ElID()); });
  Kill(m, g);
}

void brBasic0::ADDGRP(brGroup *p, brGroup *c, brGroup *before) {
  Guard(p->GrpMdl());
  MarkGL(c);
  B::AddGrp(p, c, before);
  Rec(p->GrpMdl(), [&](brHistory *h) { h->RecADDGRP(Id(p), Id(c), Id(before)); });
}

// The next child is read while c is still linked; it is the before argument that makes ADDGRP put
// c back in its place.
brGroup *brBasic0::RELGRP(brGroup *p, brGroup *c) {
  Guard(p->GrpMdl());
  brGroup *n = p->NextChGrp(c);
  Rec(p->GrpMdl(), [&](brHistory *h) { h->RecRELGRP(Id(p), Id(c), Id(n)); });
  MarkGL(c);
  B::RelGrp(p, c);
  return n;
}

void brBasic0::ADDSHL(brGroup *g, brShell *s, brShell *before) {
  Guard(g->GrpMdl());
  Mark(s);
  B::AddShl(g, s, before);
  Rec(g->GrpMdl(), [&](brHistory *h) { h->RecADDSHL(Id(g), Id(s), Id(before)); });
}

// As in RELGRP, the successor must be read and recorded before the release.
brShell *brBasic0::RELSHL(brGroup *g, brShell *s) {
  Guard(g->GrpMdl());
  brShell *n = g->NextShl(s);
  Rec(g->GrpMdl(), [&](brHistory *h) { h->RecRELSHL(Id(g), Id(s), Id(n)); });
  Mark(s);
  B::RelShl(g, s);
  return n;
}

void brBasic0::TRSGRP(brGroup *g, brMatrix const &given) {
  // Without current tolerances 1e-9 is used. A matrix that counts as unit within the tolerance
  // ends the call with no change and no entry.
  double tol = brCurEps ? brCurEps->PrmTol() : 1e-9;
  // A copy: the caller may hand in the group's own matrix, which the change replaces or frees.
  brMatrix const s = given;
  if (s.IsUnit(tol)) return;
  Guard(g->GrpMdl());
  g->TrsAttr(s, -1);
  MarkGL(g);
  B::TrsGrp(g, s);
  Rec(g->GrpMdl(), [&](brHistory *h) { h->RecTRSGRP(Id(g), s); });
}

// The entry holds the difference and not the new type: going from 1 to 3 records 2, and 3 - 2
// gives back 1. Setting the type that the group already has is not recorded.
int brBasic0::CHGGRP(brGroup *g, int type) {
  brGrpType old = g->GrpType();
  if (type == old) return old;
  Guard(g->GrpMdl());
  B::SetGrpType(g, type);
  MarkGL(g);
  Rec(g->GrpMdl(), [&](brHistory *h) { h->RecCHGGRP(Id(g), type - old); });
  return old;
}

brLayer *brBasic0::GENLYR(brModel *m) {
  Check(m != nullptr, 30);
  Guard(m);
  brLayer *l = new brLayer(m);
  MarkGL(l);
  try {
    Number(m, l);
  } catch (...) {
    Unmake(m, l);
    throw;
  }
  Rec(m, [&](brHistory *h) { h->RecGENLYR(l->ElID()); });
  return l;
}

// The layer must head the model's list and hold no groups or shells, since the entry keeps its
// number alone.
void brBasic0::DELLYR(brLayer *l) {
  brModel *m = l->LyrMdl();
  Check(m->TopLyr() == l, 40);
  Check(l->LyrGrpNum() == 0 && l->LyrShlNum() == 0, 41);
  Guard(l->LyrMdl());
  Rec(m, [&](brHistory *h) { h->RecDELLYR(l->ElID()); });
  Kill(m, l);
}

// The child must have no parent yet, and a before that is not null must already be a child of p.
void brBasic0::ADDLYR(brLayer *p, brLayer *c, brLayer *before) {
  Check(!c->PrLyr(), 50);
  Check(!before || before->PrLyr() == p, 51);
  Guard(p->LyrMdl());
  MarkGL(c);
  B::AddChLyr(p, c, before);
  Rec(p->LyrMdl(), [&](brHistory *h) { h->RecADDLYR(Id(p), Id(c), Id(before)); });
}

// Takes the sibling before RelChLyr cuts the link that leads to it.
brLayer *brBasic0::RELLYR(brLayer *p, brLayer *c) {
  Check(c->PrLyr() == p, 60);
  Guard(p->LyrMdl());
  brLayer *n = c->NextSibLyr();
  Rec(p->LyrMdl(), [&](brHistory *h) { h->RecRELLYR(Id(p), Id(c), Id(n)); });
  MarkGL(c);
  B::RelChLyr(c);
  return n;
}

void brBasic0::ADDLGRP(brLayer *l, brGroup *g, brGroup *before) {
  Guard(l->LyrMdl());
  MarkGL(g);
  B::AddLyrGrp(l, g, before);
  Rec(l->LyrMdl(), [&](brHistory *h) { h->RecADDLGRP(Id(l), Id(g), Id(before)); });
}

// The successor is the next group within this layer, which can differ from the next one in a
// parent group.
brGroup *brBasic0::RELLGRP(brLayer *l, brGroup *g) {
  Guard(l->LyrMdl());
  brGroup *n = l->NextLyrGrp(g);
  Rec(l->LyrMdl(), [&](brHistory *h) { h->RecRELLGRP(Id(l), Id(g), Id(n)); });
  MarkGL(g);
  B::RelLyrGrp(l, g);
  return n;
}

void brBasic0::ADDLSHL(brLayer *l, brShell *s, brShell *before) {
  Guard(l->LyrMdl());
  Mark(s);
  B::AddLyrShl(l, s, before);
  Rec(l->LyrMdl(), [&](brHistory *h) { h->RecADDLSHL(Id(l), Id(s), Id(before)); });
}

// Same order as RELLGRP: successor, entry, mark, release.
brShell *brBasic0::RELLSHL(brLayer *l, brShell *s) {
  Guard(l->LyrMdl());
  brShell *n = l->NextLyrShl(s);
  Rec(l->LyrMdl(), [&](brHistory *h) { h->RecRELLSHL(Id(l), Id(s), Id(n)); });
  Mark(s);
  B::RelLyrShl(l, s);
  return n;
}
