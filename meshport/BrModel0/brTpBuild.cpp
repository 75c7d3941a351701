// Construction access of the topology: registration, the links that only the construction
// operators set, the links of groups, layers and shells, and the teardown of a model.
#include <climits>

#include "brError.h"
#include "brGeomElem.h"
#include "brTopo.h"

namespace {

constexpr char kSrc[] = "brTpBuild.cpp";
constexpr int kLineNoNumber = 138;

double PrmTol() { return brCurEps ? brCurEps->PrmTol() : 1e-9; }

brGrpHash *&Need(brGrpHash *&set, bool sorted) {
  if (!set) set = new brGrpHash(sorted);
  return set;
}

void Release(brGrpHash *&set, brTpElem *e) {
  if (!set) return;
  set->RelElem(e, nullptr);
  if (set->GrpNum() < 1) {
    delete set;
    set = nullptr;
  }
}

template <class T> void DelSet(T *&set) {
  delete set;
  set = nullptr;
}

// The half-edges of a loop of a model going whole. A sound ring goes in one walk, each half-edge
// freed as it is passed: unlinking each from its neighbours, its edge and its vertex, which all
// go too, would touch every one of them once more. (Taking an element down runs no attribute
// hook: its table's values free only their own storage.) A ring that is not sound, as a failed
// read may leave one, goes one half-edge at a time as before.
void FreeRing(brLoop *l) {
  brHalf *h0 = l->LpHf();
  if (!h0) return;
  brHalf *h = h0;
  do {
    brHalf *n = h->NextHf();
    if (h->HfLp() != l || !n || n->PrevHf() != h) {
      while (l->LpHf()) brTpBuild::DelHalf(l->LpHf());
      return;
    }
    h = n;
  } while (h != h0);
  brTpBuild::SetLoopHalf(l, nullptr);
  h = h0;
  do {
    brHalf *n = h->NextHf();
    delete h;
    h = n;
  } while (h != h0);
}

}  // namespace

brModel *brTpBuild::NewModel(brWorld *w) {
  brModel *m = new brModel(w);
  if (w) {
    if (!w->m_mdlHash) w->m_mdlHash = new brElHash;
    m->SetID(++w->m_mdlID);
    w->m_mdlHash->Insert(m);
    m->m_mode = w->Mode();
    if (w->TstMode(0x8000)) m->SetWork(2u);
  }
  m->m_tol = brCurEps ? brCurEps->DistTol() : 1e-6;
  return m;
}

void brTpBuild::ForgetModelID(brWorld *w, int id) {
  if (w && id > 0 && w->m_mdlID == id && !(w->m_mdlHash && w->m_mdlHash->Find(EL_MODEL, id)))
    --w->m_mdlID;
}

// Takes the whole model down: every element, its geometry and its membership sets. Asks for no
// storage: a model goes from destructors and from the clean-up after a failed read, where memory
// may already have run out.
void brTpBuild::EmptyTable(brModel *m) {
  if (!m || !m->m_hash) return;
  // Geometry registered in the model that no element holds (made and never attached, or
  // detached again) is reached only through the table: it goes first, walked by id while the
  // table still holds it (each leaves the table as it goes).
  for (brElType kind : {EL_SFSET, EL_CVSEQ, EL_SURFACE, EL_CURVE, EL_POINT})
    for (int id = 1; brElem *e = m->m_hash->NextElem(kind, &id); ++id) {
      brGmBuild::KillLoose(m, e);
      if (id == INT_MAX) break;
    }
  // Then the element table is emptied, whole: the elements go afterwards in any order, and a
  // table still holding them would read destroyed ones when a removal resizes it.
  m->m_hash->Clear();
}

void brTpBuild::DelModel(brModel *m) {
  if (!m) return;
  brWorld *w = m->MdlWld();
  EmptyTable(m);
  for (brLayer *l = m->m_lyr; l; l = l->NextLyr()) {
    DelSet(l->m_grps);
    DelSet(l->m_shls);
  }
  for (brGroup *g = m->m_grp; g; g = g->NextGrp()) {
    DelSet(g->m_par);
    DelSet(g->m_ch);
    DelSet(g->m_shl);
    DelSet(g->m_lyrs);
  }
  // Faces, their loops and half-edges go first in every shell, then edges, then vertices: a model
  // a failed read leaves half built may have a half-edge on another shell's edge or vertex, and
  // taking the shells down one after the other would have it unlink itself from a destroyed one.
  for (brShell *s = m->m_shl; s; s = s->NextShl()) {
    DelSet(s->m_lyrs);
    while (brFace *f = s->m_fc) {
      // The outer loop is not kept aside while the loops go one by one.
      f->SetOut(nullptr);
      while (brLoop *l = f->m_lp) {
        FreeRing(l);
        delete l;
      }
      brGmBuild::KillSurface(f);
      delete f;
    }
  }
  // Half-edges freed whole with their ring still point at them from edges and vertices: those
  // links are cleared as each edge and vertex goes, before anything of it is taken down.
  for (brShell *s = m->m_shl; s; s = s->NextShl())
    while (brEdge *e = s->m_ed) {
      e->m_lf = e->m_rt = nullptr;
      brGmBuild::KillCurve(e);
      delete e;
    }
  while (brShell *s = m->m_shl) {
    while (brVertex *v = s->m_vx) {
      v->m_hf = nullptr;
      v->m_hfNum = 0;
      brGmBuild::KillPoint(v);
      delete v;
    }
    if (s->m_gm) {
      delete s->m_gm;
      s->m_gm = nullptr;
    }
    delete s;
  }
  while (brGroup *g = m->m_grp) delete g;
  while (brLayer *l = m->m_lyr) delete l;
  if (w) {
    // The model leaves the table before its rebuild is tried; a rebuild refused for want of
    // memory leaves the table sound, with one more deleted mark.
    if (w->m_mdlHash) {
      try {
        w->m_mdlHash->Remove(m);
      } catch (brErrNoMemory const &) {
      }
    }
    if (m->ElID() == w->m_mdlID) --w->m_mdlID;
    if (w->m_curMdl == m) w->m_curMdl = nullptr;
  }
  delete m;
}

void brTpBuild::Register(brModel *m, brElem *e) {
  if (!m || !e || e->ElID() > 0) return;
  brElType t = e->ElType();
  int &cnt = (t & 0x30) == 0x10 ? m->m_maxGeo[t & 15] : m->m_maxTop[t & 15];
  // A model whose counter already stands at the largest number (a replayed record or a file
  // may set it there) has no number left for a new element of that kind.
  if (cnt >= INT_MAX) throw brErrNoMemory(kSrc, kLineNoNumber);
  e->SetID(++cnt);
  m->m_hash->Insert(e);
}

void brTpBuild::Unregister(brModel *m, brElem *e) {
  if (!m || !e || e->ElID() < 1) return;
  // A model going whole empties its table first: its geometry then has no entry to look for.
  if (m->m_hash->Live() > 0) m->m_hash->Remove(e);
  e->SetID(0);
}

brHalf *brTpBuild::NewHalf(brLoop *l, brHalf *after, brVertex *v) {
  brHalf *h = new brHalf;
  h->m_lp = l;
  SetHfVx(h, v);
  if (!l->m_hf) {
    h->m_next = h->m_prev = h;
    l->m_hf = h;
  } else {
    brHalf *a = after ? after : l->m_hf->m_prev;
    h->m_next = a->m_next;
    h->m_prev = a;
    a->m_next->m_prev = h;
    a->m_next = h;
  }
  if (v && !v->m_hf) v->m_hf = h;
  h->SetWork(brWorldWork());
  return h;
}

void brTpBuild::DelHalf(brHalf *h) {
  if (!h) return;
  brLoop *l = h->m_lp;
  if (h->m_next == h) {
    if (l) l->m_hf = nullptr;
  } else {
    h->m_prev->m_next = h->m_next;
    h->m_next->m_prev = h->m_prev;
    if (l && l->m_hf == h) l->m_hf = h->m_next;
  }
  if (h->m_vx && h->m_vx->m_hf == h) h->m_vx->m_hf = nullptr;
  SetHfVx(h, nullptr);
  if (h->m_ed) {
    if (h->m_ed->m_lf == h) h->m_ed->m_lf = nullptr;
    if (h->m_ed->m_rt == h) h->m_ed->m_rt = nullptr;
  }
  delete h;
}

bool brTpBuild::ExchangeLoops(brModel *m, brLoop *a, brLoop *b) {
  if (!m || !a || !b || a == b || !a->m_fc || !b->m_fc || a->m_fc == b->m_fc) return false;
  if (a->AtTab() || b->AtTab()) return false;
  if (!m->m_hash->ExchangeSlots(a, b)) return false;
  int ia = a->ElID(), ib = b->ElID();
  a->SetID(ib);
  b->SetID(ia);
  brElem *ea = a, *eb = b;
  unsigned wa = ea->TstWork(0xFFFFu), wb = eb->TstWork(0xFFFFu);
  unsigned fa = ea->TstFlag(0xFFu), fb = eb->TstFlag(0xFFu);
  int ma = ea->TstBit(), mb = eb->TstBit();
  ea->ClrWork(0xFFFFu);
  ea->SetWork(wb);
  eb->ClrWork(0xFFFFu);
  eb->SetWork(wa);
  ea->ClrFlag(0xFFu);
  ea->SetFlag(fb);
  eb->ClrFlag(0xFFu);
  eb->SetFlag(fa);
  if (mb)
    ea->SetBit();
  else
    ea->ClrBit();
  if (ma)
    eb->SetBit();
  else
    eb->ClrBit();
  // Each takes the other's place in the other's face.
  struct Place {
    brFace *fc;
    brLoop *next, *prev;
    bool top, out;
  };
  auto at = [](brLoop *l) {
    bool alone = l->m_next == l;
    return Place{l->m_fc, alone ? nullptr : l->m_next, alone ? nullptr : l->m_prev,
                 l->m_fc->m_lp == l, l->m_fc->OutLp() == l};
  };
  Place pa = at(a), pb = at(b);
  auto put = [](brLoop *l, Place const &p) {
    l->m_fc = p.fc;
    if (p.next) {
      l->m_next = p.next;
      l->m_prev = p.prev;
      p.prev->m_next = l;
      p.next->m_prev = l;
    } else {
      l->m_next = l->m_prev = l;
    }
    // No step asks the heap for room: a loop that was both top and outer leaves the flag saying
    // so as it stands, and an outer loop that is not the top one already has its place aside.
    if (p.top && p.out)
      p.fc->m_lp = l;
    else if (p.top)
      p.fc->SetTop(l, true);
    else if (p.out)
      p.fc->SetOut(l);
  };
  put(a, pb);
  put(b, pa);
  return true;
}

void brTpBuild::SetEdge(brEdge *e, brHalf *lf, brHalf *rt) {
  e->m_lf = lf;
  e->m_rt = rt;
  if (lf) lf->m_ed = e;
  if (rt) rt->m_ed = e;
}

void brTpBuild::SetPoint(brVertex *v, brPoint *p) { v->m_pt = p; }
void brTpBuild::SetCurve(brEdge *e, brCurve *c) { e->m_cv = c; }
void brTpBuild::SetSurface(brFace *f, brSurface *s) { f->m_sf = s; }
void brTpBuild::SetShlGm(brShell *s, brGmElem *g) { s->m_gm = g; }

void brTpBuild::AddGrp(brGroup *parent, brGroup *child, brGroup *before) {
  Need(parent->m_ch, false)->AddElem(child, before);
  Need(child->m_par, true)->AddElem(parent, nullptr);
}

void brTpBuild::RelGrp(brGroup *parent, brGroup *child) {
  Release(parent->m_ch, child);
  Release(child->m_par, parent);
}

void brTpBuild::AddShl(brGroup *g, brShell *s, brShell *before) {
  if (s->m_grp) RelShl(s->m_grp, s);
  Need(g->m_shl, false)->AddElem(s, before);
  s->m_grp = g;
}

void brTpBuild::RelShl(brGroup *g, brShell *s) {
  Release(g->m_shl, s);
  if (s->m_grp == g) s->m_grp = nullptr;
}

void brTpBuild::AddLyrGrp(brLayer *y, brGroup *g, brGroup *before) {
  Need(y->m_grps, false)->AddElem(g, before);
  Need(g->m_lyrs, true)->AddElem(y, nullptr);
}

void brTpBuild::AddLyrShl(brLayer *y, brShell *s, brShell *before) {
  Need(y->m_shls, false)->AddElem(s, before);
  Need(s->m_lyrs, true)->AddElem(y, nullptr);
}

void brTpBuild::RelLyrGrp(brLayer *y, brGroup *g) {
  Release(y->m_grps, g);
  Release(g->m_lyrs, y);
}

void brTpBuild::RelLyrShl(brLayer *y, brShell *s) {
  Release(y->m_shls, s);
  Release(s->m_lyrs, y);
}

void brTpBuild::AddChLyr(brLayer *parent, brLayer *child, brLayer *before) {
  if (child->m_par) RelChLyr(child);
  child->m_par = parent;
  if (before && before->m_par == parent) {
    child->m_nextSib = before;
    child->m_prevSib = before->m_prevSib;
    if (before->m_prevSib)
      before->m_prevSib->m_nextSib = child;
    else
      parent->m_top = child;
    before->m_prevSib = child;
  } else {
    child->m_prevSib = parent->m_end;
    child->m_nextSib = nullptr;
    if (parent->m_end)
      parent->m_end->m_nextSib = child;
    else
      parent->m_top = child;
    parent->m_end = child;
  }
}

namespace {

// A fresh set of the same kind holding the same members: an ordered one in their order, a
// sorted one sorted anew.
void Renew(brGrpHash *&set) {
  if (!set) return;
  brGrpHash *fresh = new brGrpHash(set->IsSorted());
  try {
    int pos = -1;
    for (brTpElem *e = set->FirstElem(&pos); e; e = set->NextElem(pos, &pos)) fresh->AddElem(e, nullptr);
  } catch (...) {
    delete fresh;
    throw;
  }
  delete set;
  set = fresh;
}

}  // namespace

void brTpBuild::RenewSets(brModel *m) {
  for (brGroup *g = m->m_grp; g; g = g->NextGrp()) {
    Renew(g->m_par);
    Renew(g->m_ch);
    Renew(g->m_shl);
    Renew(g->m_lyrs);
  }
  for (brLayer *l = m->m_lyr; l; l = l->NextLyr()) {
    Renew(l->m_grps);
    Renew(l->m_shls);
  }
  for (brShell *s = m->m_shl; s; s = s->NextShl()) Renew(s->m_lyrs);
}

void brTpBuild::RelChLyr(brLayer *child) {
  brLayer *p = child->m_par;
  if (!p) return;
  if (child->m_prevSib)
    child->m_prevSib->m_nextSib = child->m_nextSib;
  else
    p->m_top = child->m_nextSib;
  if (child->m_nextSib)
    child->m_nextSib->m_prevSib = child->m_prevSib;
  else
    p->m_end = child->m_prevSib;
  child->m_par = child->m_nextSib = child->m_prevSib = nullptr;
}

void brTpBuild::TrsGrp(brGroup *g, brMatrix const &m) {
  double tol = PrmTol();
  if (m.IsUnit(tol)) return;
  brMatrix inv = m;
  inv.Inverse(tol);
  if (!g->m_cp) {
    g->m_cp = new brMatrix(m);
    g->m_pc = new brMatrix(inv);
    return;
  }
  if (m.IsSame(*g->m_pc, tol)) {
    delete g->m_cp;
    delete g->m_pc;
    g->m_cp = g->m_pc = nullptr;
    return;
  }
  *g->m_cp = *g->m_cp * m;
  *g->m_pc = inv * *g->m_pc;
}

void brTpBuild::SetGrpType(brGroup *g, brGrpType t) {
  g->ClrFlag(15u);
  g->SetFlag(static_cast<unsigned>(t) & 15u);
}
