// Curve sequences and surface sets, and the registration and attachment of geometry elements.
#include <type_traits>

#include "brError.h"
#include "brGeomElem.h"
#include "brTopo.h"

namespace {

// Edges around a vertex, walking from its half-edge to the mate's successor; -1 when a
// half-edge without edge ends the walk.
int EdgesAround(brVertex const *v) {
  // Leaving along h, the mate comes back to the vertex and its successor leaves again on the next
  // edge. At the free end of a wire the mate's successor is h0 itself, which gives 1; inside a
  // wire the count is 2.
  brHalf *h0 = v->VxHf(), *h = h0;
  if (!h) return 0;
  int n = 0;
  long guard = 0;
  do {
    if (!h->HfEd()) return n;
    ++n;
    brHalf *m = h->MateHf();
    // The guard ends the walk on damaged links that never lead back to h0.
    if (!m || ++guard > 100000000) return n;
    h = m->NextHf();
  } while (h && h != h0);
  return n;
}

}  // namespace

// ---- curve sequences ---------------------------------------------------------------------

brShell *brCvSeq::CsShl() const { return TstFlag(0x80u) ? static_cast<brShell *>(m_link) : nullptr; }

brModel *brCvSeq::CsMdl() const {
  if (!m_link) return nullptr;
  return TstFlag(0x80u) ? static_cast<brShell *>(m_link)->ShlMdl() : static_cast<brModel *>(m_link);
}

// A sequence held by a shell has its attributes on that shell, so both show the same ones. The
// changing calls go there only with flags 0; other flags use the sequence's own element methods.
brPtr<brAtData> brCvSeq::FindAttr(char const *name) const {
  return CsShl() ? CsShl()->FindAttr(name) : brElem::FindAttr(name);
}
brArray<brPtr<brAtData>> brCvSeq::AllAttr() const { return CsShl() ? CsShl()->AllAttr() : brElem::AllAttr(); }
brPtr<brAtData> brCvSeq::SetAttr(brPtr<brAtData> attr, int flags) {
  return CsShl() && flags == 0 ? CsShl()->SetAttr(attr, 0) : brElem::SetAttr(attr, flags);
}
brPtr<brAtData> brCvSeq::DelAttr(char const *name, int flags) {
  return CsShl() && flags == 0 ? CsShl()->DelAttr(name, 0) : brElem::DelAttr(name, flags);
}
brPtr<brAtData> brCvSeq::ChgAttr(brPtr<brAtData> attr, int pos, int n, int flags) {
  return CsShl() && flags == 0 ? CsShl()->ChgAttr(attr, pos, n, 0) : brElem::ChgAttr(attr, pos, n, flags);
}

// Answers 2 when some vertex has more than two edges, 1 for an open run with exactly two ends or
// when there is no shell or edge, and 0 otherwise, as for a closed ring. A face with a second loop
// gives -1. Both output arrays are optional and are cleared first, so early returns leave them
// empty.
int brCvSeq::CsPnts(brArray<brPoint *> *ends, brArray<brPoint *> *branches) const {
  if (ends) ends->Clear();
  if (branches) branches->Clear();
  brShell *s = CsShl();
  if (!s || !s->TopEd()) return 1;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (f->TopLp() && f->TopLp()->NextLp()) return -1;
  int nEnds = 0, nBranch = 0;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
    int k = EdgesAround(v);
    if (k == 1) {
      ++nEnds;
      // Ends are collected even if a branch turns up later, so ends may hold points although the
      // answer is 2.
      if (ends) ends->Insert(v->VxPt(), -1);
    } else if (k > 2) {
      ++nBranch;
      if (branches) branches->Insert(v->VxPt(), -1);
    }
  }
  if (nBranch) return 2;
  return nEnds == 2 ? 1 : 0;
}

// Answers 0 for a sequence held by a shell and -2 for one linked straight to the model; both are
// valid. Broken registration or a shell that does not point back throws.
int brCvSeq::Check() const {
  if (ElType() != EL_CVSEQ) throw brErrDestroyed("brCvSeq", 268);
  brModel *m = CsMdl();
  if (ElID() < 1 || !m || ElID() > m->MaxCsID() || m->FindCs(ElID()) != this) throw brErrDestroyed("brCvSeq", 273);
  if (!m_link) throw brErrDestroyed("brCvSeq", 290);
  if (!TstFlag(0x80u)) {
    if (m_link->ElType() != EL_MODEL) throw brErrDestroyed("brCvSeq", 280);
    return -2;
  }
  if (m_link->ElType() != EL_SHELL) throw brErrDestroyed("brCvSeq", 285);
  if (static_cast<brShell *>(m_link)->ShlGm() != this) throw brErrDestroyed("brCvSeq", 297);
  return 0;
}

// ---- surface sets -------------------------------------------------------------------------

brShell *brSfSet::SsShl() const { return TstFlag(0x80u) ? static_cast<brShell *>(m_link) : nullptr; }

brModel *brSfSet::SsMdl() const {
  if (!m_link) return nullptr;
  return TstFlag(0x80u) ? static_cast<brShell *>(m_link)->ShlMdl() : static_cast<brModel *>(m_link);
}

// The set shares its shell's attributes by the same rule as curve sequences do.
brPtr<brAtData> brSfSet::FindAttr(char const *name) const {
  return SsShl() ? SsShl()->FindAttr(name) : brElem::FindAttr(name);
}
brArray<brPtr<brAtData>> brSfSet::AllAttr() const { return SsShl() ? SsShl()->AllAttr() : brElem::AllAttr(); }
brPtr<brAtData> brSfSet::SetAttr(brPtr<brAtData> attr, int flags) {
  return SsShl() && flags == 0 ? SsShl()->SetAttr(attr, 0) : brElem::SetAttr(attr, flags);
}
brPtr<brAtData> brSfSet::DelAttr(char const *name, int flags) {
  return SsShl() && flags == 0 ? SsShl()->DelAttr(name, 0) : brElem::DelAttr(name, flags);
}
brPtr<brAtData> brSfSet::ChgAttr(brPtr<brAtData> attr, int pos, int n, int flags) {
  return SsShl() && flags == 0 ? SsShl()->ChgAttr(attr, pos, n, 0) : brElem::ChgAttr(attr, pos, n, flags);
}

// Answers 2 if surfaces meet at some vertex without sharing an edge there, 1 if the set has
// boundary edges, 0 if it is closed, and -1 if it has no edges or its shape is unfit. The vertex
// loop can still answer -1 after points were added, so the array counts only with answer 2.
int brSfSet::SsPnts(brArray<brPoint *> *points) const {
  if (points) points->Clear();
  brShell *s = SsShl();
  if (!s || !s->TopEd()) return -1;
  for (brFace *f = s->TopFc(); f; f = f->NextFc())
    if (!f->FcSf() && f->TopLp() && f->TopLp()->NextLp()) return -1;
  auto surfaceOf = [](brHalf const *h) {
    return h && h->HfLp() && h->HfLp()->LpFc() ? h->HfLp()->LpFc()->FcSf() : nullptr;
  };
  int boundary = 0;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    bool a = surfaceOf(e->LfHf()) != nullptr, b = surfaceOf(e->RtHf()) != nullptr;
    // An edge without a surface on either side is a loose wire, which a surface set cannot
    // contain.
    if (!a && !b) return -1;
    // A surface on just one side makes the edge part of the boundary.
    if (a != b) ++boundary;
  }
  int nPts = 0;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
    brHalf *h0 = v->VxHf(), *h = h0;
    if (!h) continue;
    int steps = 0;
    long guard = 0;
    do {
      if (!h->HfEd()) {
        // A half-edge without an edge is accepted only outside its face's outer loop; in the outer
        // loop it makes the whole set unfit.
        if (h->HfLp() && h->HfLp()->LpFc() && h->HfLp()->LpFc()->OutLp() == h->HfLp()) return -1;
        break;
      }
      brHalf *m = h->MateHf();
      if (!m) break;
      brHalf *n = m->NextHf();
      // Counts the changes from no surface to surface on the way round. A vertex inside the set
      // has none and one on a plain boundary has 1; two surfaces touching only at this vertex give
      // surface, gap, surface, gap and so 2.
      if (!surfaceOf(h) && n && surfaceOf(n)) ++steps;
      h = n;
    } while (h && h != h0 && ++guard < 100000000);
    if (steps > 1) {
      ++nPts;
      if (points) points->Insert(v->VxPt(), -1);
    }
  }
  if (nPts) return 2;
  return boundary ? 1 : 0;
}

// The same states and answers as for curve sequences, looked up in the model's table of surface
// sets.
int brSfSet::Check() const {
  if (ElType() != EL_SFSET) throw brErrDestroyed("brSfSet", 313);
  brModel *m = SsMdl();
  if (ElID() < 1 || !m || ElID() > m->MaxSsID() || m->FindSs(ElID()) != this) throw brErrDestroyed("brSfSet", 318);
  if (!m_link) throw brErrDestroyed("brSfSet", 335);
  if (!TstFlag(0x80u)) {
    if (m_link->ElType() != EL_MODEL) throw brErrDestroyed("brSfSet", 325);
    return -2;
  }
  if (m_link->ElType() != EL_SHELL) throw brErrDestroyed("brSfSet", 330);
  if (static_cast<brShell *>(m_link)->ShlGm() != this) throw brErrDestroyed("brSfSet", 342);
  return 0;
}

// ---- registration and attachment -----------------------------------------------------------

namespace {

// Registers a datum that is still temporary.
void RegData(brModel *m, brGmData *d) {
  // A datum with an ID is registered already, perhaps through another element that holds it, and
  // must not be entered twice.
  if (d && d->ElID() == 0) brTpBuild::Register(m, d);
}

}  // namespace

// The three low flag bits keep the type and 0x80 marks m_link as a shell. Link and flag are set
// before registering, and the shell's pointer back, which Check demands, comes last.
brCvSeq *brGmBuild::NewCvSeq(brShell *s, brCsType t) {
  brCvSeq *c = new brCvSeq;
  c->SetFlag(0x80u | (static_cast<unsigned>(t) & 7u));
  c->m_link = s;
  brTpBuild::Register(s->ShlMdl(), c);
  brTpBuild::SetShlGm(s, c);
  return c;
}

brSfSet *brGmBuild::NewSfSet(brShell *s, brSsType t) {
  brSfSet *c = new brSfSet;
  c->SetFlag(0x80u | (static_cast<unsigned>(t) & 7u));
  c->m_link = s;
  brTpBuild::Register(s->ShlMdl(), c);
  brTpBuild::SetShlGm(s, c);
  return c;
}

// The datum is registered before the point joins its ring, because a datum with ID 0 may not have
// an element. The point's tolerance is replaced by the model's.
void brGmBuild::AttachPoint(brVertex *v, brPoint *p) {
  brModel *m = v->PrMdl();
  RegData(m, p->m_data);
  brTpBuild::Register(m, p);
  if (p->m_data) {
    p->m_tol = m->MdlTol();
    p->LinkPd();
  }
  p->m_link = v;
  p->SetFlag(0x80u);
  brTpBuild::SetPoint(v, p);
}

void brGmBuild::AttachCurve(brEdge *e, brCurve *c) {
  brModel *m = e->PrMdl();
  // An automatic curve's datum is neither registered nor linked, and its tolerance is left alone.
  // Drop relies on this and skips the unlinking for such curves.
  if (!c->TstAuto()) RegData(m, c->m_data);
  brTpBuild::Register(m, c);
  if (c->m_data && !c->TstAuto()) {
    c->m_tol = m->MdlTol();
    c->LinkCd();
  }
  c->m_link = e;
  c->SetFlag(0x80u);
  brTpBuild::SetCurve(e, c);
}

void brGmBuild::AttachSurface(brFace *f, brSurface *s) {
  brModel *m = f->PrMdl();
  if (!s->TstAuto()) RegData(m, s->m_data);
  brTpBuild::Register(m, s);
  // Surfaces take no tolerance from the model, unlike points and curves.
  if (s->m_data && !s->TstAuto()) s->LinkSd();
  s->m_link = f;
  s->SetFlag(0x80u);
  brTpBuild::SetSurface(f, s);
}

// The automatic mark has to be set before attaching, since AttachCurve decides by it.
brCurve *brGmBuild::AutoCurve(brEdge *e) {
  brCurve *c = new brCurve;
  c->SetAuto();
  AttachCurve(e, c);
  return c;
}

brSurface *brGmBuild::AutoSurface(brFace *f) {
  brSurface *s = new brSurface;
  s->SetAuto();
  AttachSurface(f, s);
  return s;
}

namespace {

// These overloads let the one Drop template serve all three element kinds; a point is never
// automatic.
bool IsAuto(brPoint const *) { return false; }
bool IsAuto(brCurve const *c) { return c->TstAuto(); }
bool IsAuto(brSurface const *s) { return s->TstAuto(); }
void Unlink(brPoint *p) { p->UnlinkPd(); }
void Unlink(brCurve *c) { c->UnlinkCd(); }
void Unlink(brSurface *s) { s->UnlinkSd(); }

}  // namespace

// A geometry element that no element holds any more leaves its datum's ring and the model's
// table (with its datum, when that was registered for it alone) and is deleted.
template <class G> void brGmBuild::Drop(brModel *m, G *g) {
  if (!IsAuto(g)) {
    Unlink(g);
    // Asked only after unlinking: a datum that still has an element is shared and stays
    // registered, while one left without any goes with g.
    if (g->m_data && g->m_data->ElID() > 0 && !g->m_data->GmElem()) brTpBuild::Unregister(m, g->m_data);
  }
  brTpBuild::Unregister(m, g);
  g->ClrFlag(0x80u);
  if constexpr (!std::is_same_v<G, brPoint>) g->ClrAuto();
  g->m_link = nullptr;
  delete g;
}

// The vertex lets go of the point before the point is deleted, so it never refers to a dead
// element. The curve and surface versions keep the same order.
void brGmBuild::KillPoint(brVertex *v) {
  brPoint *p = v->VxPt();
  if (!p) return;
  brTpBuild::SetPoint(v, nullptr);
  Drop(v->PrMdl(), p);
}

void brGmBuild::KillCurve(brEdge *e) {
  brCurve *c = e->EdCv();
  if (!c) return;
  brTpBuild::SetCurve(e, nullptr);
  Drop(e->PrMdl(), c);
}

void brGmBuild::KillSurface(brFace *f) {
  brSurface *s = f->FcSf();
  if (!s) return;
  brTpBuild::SetSurface(f, nullptr);
  Drop(f->PrMdl(), s);
}

// Other element types are never loose, so KillLoose leaves them untouched.
bool brGmBuild::IsLoose(brModel *m, brElem *e) {
  if (!m || !e) return false;
  bool held;
  switch (e->ElType()) {
  case EL_POINT:
    held = static_cast<brPoint *>(e)->IsAttached();
    break;
  case EL_CURVE:
    held = static_cast<brCurve *>(e)->IsAttached();
    break;
  case EL_SURFACE:
    held = static_cast<brSurface *>(e)->IsAttached();
    break;
  case EL_SFSET:
    held = static_cast<brSfSet *>(e)->SsShl() != nullptr;
    break;
  case EL_CVSEQ:
    held = static_cast<brCvSeq *>(e)->CsShl() != nullptr;
    break;
  default:
    return false;
  }
  // The model last: finding the model of a held element reads its holder, and a model's
  // take-down asks this of every geometry element it registered.
  return !held && e->PrMdl() == m;
}

void brGmBuild::KillLoose(brModel *m, brElem *e) {
  if (!IsLoose(m, e)) return;
  auto dropSet = [m](auto *s) {
    brTpBuild::Unregister(m, s);
    s->m_link = nullptr;
    delete s;
  };
  switch (e->ElType()) {
  case EL_POINT:
    Drop(m, static_cast<brPoint *>(e));
    break;
  case EL_CURVE:
    Drop(m, static_cast<brCurve *>(e));
    break;
  case EL_SURFACE:
    Drop(m, static_cast<brSurface *>(e));
    break;
  case EL_SFSET:
    dropSet(static_cast<brSfSet *>(e));
    break;
  // IsLoose has already turned away other types, so only a curve sequence arrives here.
  default:
    dropSet(static_cast<brCvSeq *>(e));
    break;
  }
}
