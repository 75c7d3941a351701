// The raw model operations: making, deleting and making current a model, its local history,
// its tolerance and scale, and dense renumbering. None of them is journalled.
#include <vector>

#include "brBasic0.h"
#include "brHistory.h"
#include "brHstOp0.h"

using namespace brOps;

namespace {

// Manages a model as a whole: its life in the current world, its optional local history, its
// tolerance and scale, and the numbers of its elements. Type 1 stands for a model with a local
// history, and the tolerance, scale and renumbering calls refuse it because they write no entries.
// The world's current model and the tolerances in brCurEps are shared state that some of these
// calls change too.
constexpr char kSrc[] = "brBasic0Mdl";

using B = brTpBuild;

void Check(bool ok, int line) {
  if (!ok) Refuse(kSrc, line);
}

// A local history made by the model operations carries the number 2.
void NewHistory(brModel *m) { B::SetID(brHstOp0::NewLcHst(m), 2); }

}  // namespace

// Of type the low two bits count, so 5 gives type 1 and with it a local history. If making the
// history throws, the new model is deleted before the exception goes on.
brModel *brBasic0::NewMdl(int type) {
  brWorld *w = brCurWorld;
  if (!w) throw brErrInvWorld(kSrc, 5);
  brModel *m = B::NewModel(w);
  if ((type & 3) == 1) {
    try {
      NewHistory(m);
    } catch (...) {
      B::DelModel(m);
      throw;
    }
  }
  B::SetMdlType(m, type & 3);
  return m;
}

// Makes m current while it is torn down, then restores the previous model, or none if m itself was
// current. The type is read early because m no longer exists at the return.
int brBasic0::DelMdl(brModel *m) {
  brWorld *w = brCurWorld;
  brModel *prev = w ? w->CurMdl() : nullptr;
  if (w) w->SetCurMdl(m);
  int type = m->MdlType();
  brHstOp0::DelLcHst(m);
  // Cleared so that the model does not refer to a deleted history while it is being deleted
  // itself.
  B::SetLcHst(m, nullptr);
  B::DelModel(m);
  if (w) w->SetCurMdl(prev == m ? nullptr : prev);
  return type;
}

// brCurEps follows the switch: it takes the tolerance of the new model, or the distance tolerance
// when m is null. A current world must exist.
brModel *brBasic0::SetCurMdl(brModel *m) {
  brWorld *w = brCurWorld;
  brModel *prev = w->CurMdl();
  w->SetCurMdl(m);
  if (brCurEps) brCurEps->SetMdlTol(m ? m->MdlTol() : brCurEps->DistTol());
  return prev;
}

// The type becomes 1 after the history has been made, so an exception leaves it as it was.
void brBasic0::NewLcHst(brModel *m) {
  NewHistory(m);
  B::SetMdlType(m, 1);
}

void brBasic0::DelLcHst(brModel *m) {
  brHstOp0::DelLcHst(m);
  B::SetLcHst(m, nullptr);
  B::SetMdlType(m, 0);
}

// Writes the tolerance into the curves and points reached through the edges and vertices of the
// model's shells; loose geometry keeps its own. An unchanged value returns at once and marks
// nothing.
double brBasic0::SetMdlTol(brModel *m, double tol) {
  Check(m->MdlType() != 1, 60);
  double old = m->MdlTol();
  if (tol == old) return old;
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      brCurve *c = e->EdCv();
      if (!c) continue;
      Mark(e);
      Mark(s);
      // An edge may lack a half on either side, so each is tested before its face is marked.
      if (e->LfHf()) Mark(e->LfHf()->HfLp()->LpFc());
      if (e->RtHf()) Mark(e->RtHf()->HfLp()->LpFc());
      // An automatic curve keeps its tolerance, although its edge, shell and faces have been
      // marked.
      if (!c->TstAuto()) brGmBuild::TolOf(c) = tol;
    }
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
      brPoint *p = v->VxPt();
      if (!p) continue;
      Mark(v);
      Mark(s);
      brGmBuild::TolOf(p) = tol;
    }
  }
  B::SetMdlTol(m, tol);
  // brCurEps holds the tolerance of the current model, so a change to another model must not reach
  // it.
  if (brCurWorld && brCurWorld->CurMdl() == m && brCurEps) brCurEps->SetMdlTol(tol);
  return old;
}

double brBasic0::SetMdlScl(brModel *m, double scl) {
  Check(m->MdlType() != 1, 70);
  double old = m->MdlScl();
  if (scl != old) B::SetMdlScl(m, scl);
  return old;
}

namespace {

// The number is set before the insertion, so that the table receives the element under its new
// number. Counting starts at 1, which leaves 0 to mean unnumbered.
void Renumber(brModel *m, brElem *e, int &counter) {
  B::SetID(e, ++counter);
  m->ElHash()->Insert(e);
}

}  // namespace

void brBasic0::PackMdl(brModel *m) {
  // History entries name elements by number, so after renumbering the entries of a local history
  // would point to the wrong elements.
  Check(m->MdlType() != 1, 80);
  brElHash *h = m->ElHash();
  // Every element leaves the table first; numbers are given anew kind by kind.
  std::vector<brElem *> all;
  auto take = [&](brElem *e) {
    if (e && e->ElID() > 0) {
      h->Remove(e);
      all.push_back(e);
    }
  };
  // Fetched before the table is emptied; both the removal and the numbering walk these lists.
  brArray<brSfSet *> ss = m->AllSs(0);
  brArray<brCvSeq *> cs = m->AllCs(0);
  brArray<brSurface *> sf = m->AllSf(0);
  brArray<brCurve *> cv = m->AllCv(0);
  brArray<brPoint *> pt = m->AllPt(0);
  for (brLayer *l = m->TopLyr(); l; l = l->NextLyr()) take(l);
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) take(g);
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    take(s);
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      take(f);
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
        take(l);
        // The halves of a loop form a closed ring, so the walk ends on coming back to the first. A
        // loop without a half is passed over.
        brHalf *h0 = l->LpHf(), *x = h0;
        if (x) do {
            take(x);
            x = x->NextHf();
          } while (x != h0);
      }
    }
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) take(e);
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) take(v);
  }
  for (int i = 0; i < ss.Size(); i++) take(ss[i]);
  for (int i = 0; i < cs.Size(); i++) take(cs[i]);
  for (int i = 0; i < sf.Size(); i++) {
    take(sf[i]);
    if (sf[i]->SfData()) take(sf[i]->SfData());
  }
  for (int i = 0; i < cv.Size(); i++) {
    take(cv[i]);
    if (cv[i]->CvData()) take(cv[i]->CvData());
  }
  for (int i = 0; i < pt.Size(); i++) {
    take(pt[i]);
    if (pt[i]->PtData()) take(pt[i]->PtData());
  }
  // Zero marks an element as not yet renumbered; the last pass finds the ones left over by it.
  for (brElem *e : all) B::SetID(e, 0);
  // Each kind has its own counter, at its type minus 16, so elements of different kinds may carry
  // the same number. With shells of 3 and 2 faces, the faces become 1 to 3 and 4 to 5.
  int c[64] = {};
  auto num = [&](brElem *e) { Renumber(m, e, c[e->ElType() - 16]); };
  for (brLayer *l = m->TopLyr(); l; l = l->NextLyr()) num(l);
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) num(g);
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    num(s);
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      num(f);
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
        num(l);
        brHalf *h0 = l->LpHf(), *x = h0;
        if (x) do {
            num(x);
            x = x->NextHf();
          } while (x != h0);
      }
    }
  }
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) num(e);
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) num(v);
  for (int i = 0; i < ss.Size(); i++) num(ss[i]);
  for (int i = 0; i < cs.Size(); i++) num(cs[i]);
  // A shared datum is numbered once, through its designated element.
  for (int i = 0; i < sf.Size(); i++) {
    num(sf[i]);
    brSfData *d = sf[i]->SfData();
    if (d && d->GmElem() == sf[i]) num(d);
  }
  for (int i = 0; i < cv.Size(); i++) {
    num(cv[i]);
    brCvData *d = cv[i]->CvData();
    if (d && d->GmElem() == cv[i]) num(d);
  }
  for (int i = 0; i < pt.Size(); i++) {
    num(pt[i]);
    brPtData *d = pt[i]->PtData();
    if (d && d->GmElem() == pt[i]) num(d);
  }
  // Data whose designated element was not met keep a number too.
  for (brElem *e : all)
    if (e->ElID() == 0) num(e);
  // Stores the highest number given for a kind, or 0 if it has no elements. Kinds 22, 25 to 32 and
  // 34 are left as they are.
  for (int t = 16; t < 48; t++) {
    if (t == 22 || (t > 24 && t < 33) || t == 34) continue;
    B::MaxIDOf(m, static_cast<brElType>(t)) = c[t - 16];
  }
  // Membership sets look members up by number: each is made anew in its own order, without
  // moving anything in the set on the other side of a link.
  B::RenewSets(m);
}
