// Hooks of the property attribute classes: which elements they mark when set or removed, and
// how corner values and user identifiers follow the Euler operators.
#include "brPropAttr.h"

#include <cmath>

#include "brGeomElem.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brPropTab.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

// Only the low 16 bits are used. Without a world or property library the mask is 0, which Mark
// ignores.
unsigned MdfBit() {
  brPropOp *op = brCurWorld ? brPropOp::Of(brCurWorld->Lib(0)) : nullptr;
  return op ? static_cast<unsigned>(op->GetMdfBit()) & 0xFFFFu : 0u;
}
unsigned Active() { return brCurWorld ? static_cast<unsigned>(brCurWorld->MdfWork()) : 0u; }

void Mark(brElem *e, unsigned bits) {
  // Null elements and empty masks are accepted, so callers can pass the result of a lookup such as
  // FaceOf or FcShl directly.
  if (e && bits) static_cast<brMemory *>(e)->SetWork(bits);
}

void DropSfCache(brFace *f) {
  // The bit is cleared on the surface element, not on the face, so a face without a surface has
  // nothing to drop. DropCvCache does the same for an edge's curve.
  if (f && f->FcSf()) static_cast<brMemory *>(f->FcSf())->ClrWork(8u);
}
void DropCvCache(brEdge *e) {
  if (e && e->EdCv()) static_cast<brMemory *>(e->EdCv())->ClrWork(8u);
}

// Needs a non-null element. A shell or group yields null, so callers handle those types
// themselves.
brShell *ShellOf(brElem *e) {
  switch (e->ElType()) {
  case EL_VERTEX: return static_cast<brVertex *>(e)->VxShl();
  case EL_EDGE: return static_cast<brEdge *>(e)->EdShl();
  case EL_FACE: return static_cast<brFace *>(e)->FcShl();
  default: return nullptr;
  }
}

// The marks shared by the text, position and index classes: vertex, edge or face with its
// shell, a shell alone, a group without bit 1.
void MarkPlain(brElem *e, bool bit1) {
  if (!e) return;
  unsigned w = MdfBit() | (bit1 ? 2u : 0u);
  switch (e->ElType()) {
  case EL_VERTEX:
  case EL_EDGE:
  case EL_FACE:
    Mark(e, w);
    Mark(ShellOf(e), w);
    break;
  case EL_SHELL: Mark(e, w); break;
  case EL_GROUP: Mark(e, MdfBit()); break;
  default: break;
  }
}

brFace *FaceOf(brHalf *h) { return h && h->HfLp() ? h->HfLp()->LpFc() : nullptr; }

}  // namespace

void brAtDimStr::OnDelAttr(brElem *e) { MarkPlain(e, true); }
void brAtUserID::OnDelAttr(brElem *e) { MarkPlain(e, true); }

void brAtPropPos::OnDelAttr(brElem *e) {
  if (e && e->ElType() == EL_GROUP)
    Mark(e, MdfBit());
  else
    MarkPlain(e, false);
}

void brAtPropIdx::OnDelAttr(brElem *e) {
  // Faces and layers get their own treatment here; every other type goes through MarkPlain with
  // bit 1.
  if (!e) return;
  switch (e->ElType()) {
  case EL_FACE: {
    unsigned w = MdfBit() | 2u;
    char const *n = AtName();
    // Only these two face indices add the active marking bits. The first-letter test avoids the
    // name comparisons for other attributes.
    if (n[0] == 'F' && (SameName(n, "F@TxtIdx") || SameName(n, "F@EnvIdx"))) w |= Active();
    Mark(e, w);
    Mark(ShellOf(e), w);
    break;
  }
  // The layer itself is not marked. The groups and shells on it are, and without bit 1.
  case EL_LAYER: {
    brLayer *l = static_cast<brLayer *>(e);
    brArray<brGroup *> gs = l->AllLyrGrp();
    for (int i = 0; i < gs.Size(); i++) Mark(gs[i], MdfBit());
    brArray<brShell *> ss = l->AllLyrShl();
    for (int i = 0; i < ss.Size(); i++) Mark(ss[i], MdfBit());
    break;
  }
  default: MarkPlain(e, true); break;
  }
}

namespace {
// A shell setting: the shell and its faces get the active marking bits, their polygons go.
brShell *MarkShellFaces(brElem *e) {
  // Null for anything but a shell, which lets brAtTsMode stop before it looks for edges.
  if (!e || e->ElType() != EL_SHELL) return nullptr;
  brShell *s = static_cast<brShell *>(e);
  Mark(s, Active());
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    Mark(f, Active());
    DropSfCache(f);
  }
  return s;
}
}  // namespace

void brAtTsMode::OnDelAttr(brElem *e) {
  brShell *s = MarkShellFaces(e);
  if (!s) return;
  // This class also covers the edges and their curves; brAtPropReal stops at the faces.
  for (brEdge *d = s->TopEd(); d; d = d->NextEd()) {
    Mark(d, Active());
    DropCvCache(d);
  }
}

void brAtPropReal::OnDelAttr(brElem *e) { MarkShellFaces(e); }

namespace {
void MarkTexFace(brElem *e) {
  // Besides the face, its shell is marked, but the shell's other faces stay as they are.
  if (!e || e->ElType() != EL_FACE) return;
  brFace *f = static_cast<brFace *>(e);
  Mark(f, Active());
  Mark(f->FcShl(), Active());
  DropSfCache(f);
}
}  // namespace

void brAtTxtPrj::OnDelAttr(brElem *e) { MarkTexFace(e); }
void brAtTxtTrs::OnDelAttr(brElem *e) { MarkTexFace(e); }

void brAtCrnVec::OnDelAttr(brElem *e) {
  // The corner's own face and shell get the active bits and the face loses its cached polygons,
  // while the face across the edge gets only bit 1. The mate is asked for only when the half lies
  // on an edge.
  if (!e || e->ElType() != EL_HALF) return;
  brHalf *h = static_cast<brHalf *>(e);
  brFace *f = FaceOf(h);
  if (f) {
    Mark(f, Active());
    Mark(f->FcShl(), Active());
    DropSfCache(f);
  }
  if (h->HfEd()) Mark(FaceOf(h->MateHf()), 2u);
}

// ---- user identifiers ----------------------------------------------------------------------

void brAtUserID::PreKVE(brHalf *h, int, int) {
  // Runs before the operator, while the edge, both its halves and the vertex can still be reached
  // from h.
  if (!h) return;
  Drop(h->HfEd());
  Drop(h);
  Drop(h->MateHf());
  Drop(h->HfVx());
}

void brAtUserID::PreJVKE(brHalf *h1, brHalf *h2) {
  if (!h1) return;
  Drop(h1->HfEd());
  Drop(h1);
  Drop(h2);
  Drop(h1->HfVx());
}

void brAtUserID::PreKEF(brHalf *h1, brHalf *h2, int, int) {
  // The face and loop that lose their identifiers are those of h2; the face and loop of h1 keep
  // theirs.
  if (!h1 || !h2) return;
  Drop(FaceOf(h2));
  Drop(h2->HfLp());
  Drop(h1->HfEd());
  Drop(h1);
  Drop(h2);
}

void brAtUserID::PreKFMRH(brFace *f1, brLoop *l2) {
  if (!l2) return;
  brFace *f2 = l2->LpFc();
  Drop(f2);
  // The shell of f2 loses its identifier only when the two faces belong to different shells.
  // Within one shell the identifier stays.
  if (f2 && f1 && f2->FcShl() != f1->FcShl()) Drop(f2->FcShl());
}

// Only the copy gives up its identifier; the source shell keeps its own.
void brAtUserID::PostCPYSHL(brShell *, brShell *copy) { Drop(copy); }

// ---- corner values -------------------------------------------------------------------------

brAtData *brAtCrnVec::Transform(brMatrix const &m) const {
  // Only corner normals are transformed. Any other name, or an attribute without values, gives
  // null and no new object.
  if (!SameName(AtName(), "H@PntNrm") || AtSize() < 1) return nullptr;
  brAtData *r = Instance();
  int n = AtSize();
  brArray<brVector> v(Data(), n);
  for (int i = 0; i < n; i++) v[i].TransVec(m);
  r->SetData(v.Data(), n);
  return r;
}

// Takes the value of the source corner: set on the target when the source has one.
void brAtCrnVec::Take(brHalf *src, brHalf *dst) const {
  if (!src || !dst) return;
  // A source without a value leaves the target's value in place. Callers that need the target
  // emptied must delete it themselves, as PreKVE and PostMVE do.
  brPtr<brAtData> a = src->FindAttr(AtName());
  if (a) dst->SetAttr(a, 0);
}

void brAtCrnVec::SetVec(brHalf *h, brVector const &v) const {
  brPtr<brAtData> a(Instance());
  a->SetData(&v, 1);
  h->SetAttr(a, 0);
}

void brAtCrnVec::PostMEV(brHalf *h) {
  // When next and previous are the same half, source and target coincide and there is nothing to
  // carry over.
  if (!h || h->NextHf() == h->PrevHf()) return;
  Take(h->NextHf(), h->PrevHf());
}

void brAtCrnVec::PreKVE(brHalf *h, int, int) {
  if (!h) return;
  brHalf *m = h->MateHf();
  // The mate's value is fetched before it is deleted below, because it has to pass to the half
  // after the mate. If the mate had none, that half loses its value too and so ends up in the
  // mate's former state.
  brPtr<brAtData> mv = m ? m->FindAttr(AtName()) : brPtr<brAtData>();
  h->DelAttr(AtName(), 0);
  if (!m) return;
  m->DelAttr(AtName(), 0);
  brHalf *n = m->NextHf();
  // With the mate followed by itself, the value would be put back on the half it was just removed
  // from.
  if (!n || n == m) return;
  if (mv)
    n->SetAttr(mv, 0);
  else
    n->DelAttr(AtName(), 0);
}

void brAtCrnVec::PostSVME(brHalf *h1, brHalf *h2) {
  if (h2) Take(h2->NextHf(), h2);
  if (h1) Take(h1->NextHf(), h1);
}

void brAtCrnVec::PostMEF(brHalf *h1, brHalf *h2, int, int) {
  if (!h1 || !h2) return;
  // If h2 is followed by itself, its loop has no other corner to copy from, so the value comes
  // from the half after h1.
  brHalf *r = h2->NextHf() == h2 ? h1->NextHf() : h2->NextHf();
  if (r != h1) Take(r, h1);
  Take(h1->NextHf(), h2);
}

void brAtCrnVec::PostMEKR(brHalf *h1, brHalf *h2) {
  if (!h1 || !h2) return;
  // A half is not filled from the other half of the pair; if that one comes next, its value is
  // left alone.
  if (h2->NextHf() != h1) Take(h2->NextHf(), h1);
  if (h1->NextHf() != h2) Take(h1->NextHf(), h2);
}

namespace {

// The flag tells a missing value from a stored one, since the returned vector alone cannot show
// the difference.
brVector ValueOf(brHalf *h, char const *name, bool *has) {
  brPtr<brAtData> a = h ? h->FindAttr(name) : brPtr<brAtData>();
  if (has) *has = a && a->AtSize() > 0;
  if (!a || a->AtSize() < 1) return brVector();
  return static_cast<brVector const *>(a->AtData())[0];
}

// Length of the part of the split edge that a half-edge starting at the new vertex runs
// along: its curve's tangent at that end (a line's is its chord), else the chord.
double PartLength(brHalf *h, bool atEnd) {
  brEdge *e = h ? h->HfEd() : nullptr;
  brCurve *c = e ? e->EdCv() : nullptr;
  if (c) return (atEnd ? c->EndVec() : c->StrVec()).Length();
  brHalf *n = h ? h->NextHf() : nullptr;
  // Missing halves, vertices or points give length 0, which PostMVE treats like a part too short
  // to measure.
  if (!h || !n || !h->HfVx() || !n->HfVx() || !h->HfVx()->VxPt() || !n->HfVx()->VxPt()) return 0.0;
  return (n->HfVx()->VxPt()->PosPrm() - h->HfVx()->VxPt()->PosPrm()).Length();
}

// A single hook serves the whole process, whichever world is current; setting another replaces it.
brAtCrnVec::ShellHook gShellHook = nullptr;

}  // namespace

void brAtCrnVec::PostMVE(brHalf *h, int p1, int p2) {
  if (!h) return;
  brHalf *m = h->MateHf();
  brHalf *b = m ? m->NextHf() : nullptr;
  // The flags choose where the new corners get their values. With both set, each side copies from
  // a neighbour; with one set, one neighbour decides; with neither, the values are interpolated.
  if (p1 && p2) {
    if (m && b) Take(b, m);
    Take(h->PrevHf(), h);
    return;
  }
  if (p1) {
    if (b && m) {
      // The value is removed from b, not just read, because Take leaves b unchanged when the
      // following half has none. In that case b must end up without a value.
      brPtr<brAtData> bv = b->DelAttr(AtName(), 0);
      if (bv) m->SetAttr(bv, 0);
      Take(b->NextHf(), b);
    }
    Take(h->PrevHf(), h);
    return;
  }
  if (p2) {
    if (m && b) Take(b, m);
    Take(h->NextHf(), h);
    return;
  }
  // Interpolation along the old edge: t is the share of h's part of it.
  char const *name = AtName();
  double dt = brCurEps ? brCurEps->DistTol() : 1e-6;
  double lb = b ? PartLength(b, false) : 0.0, lh = PartLength(h, true);
  bool zb = lb <= dt, zh = lh <= dt;
  // With lh = 1 and lb = 3, t is 0.25, so h takes a quarter of the previous corner and three
  // quarters of the next, nearer one. Parts within the tolerance get fixed shares (0.5, 1 or 0),
  // which also keeps the divisor from being zero.
  double t = zb ? (zh ? 0.5 : 1.0) : (zh ? 0.0 : lh / (lh + lb));
  bool col = SameName(name, "H@PntCol"), nrm = SameName(name, "H@PntNrm");
  // Normals are scaled back to unit length, or replaced by a default vector when too short to
  // scale. A colour of exactly zero is not stored, so the corner keeps what it had.
  auto finish = [&](brVector v, bool *store) {
    if (nrm) {
      double l2 = v.X() * v.X() + v.Y() * v.Y() + v.Z() * v.Z();
      v = l2 <= dt * dt ? brVector() : v * (1.0 / std::sqrt(l2));
    }
    *store = !(col && v.X() == 0.0 && v.Y() == 0.0 && v.Z() == 0.0);
    return v;
  };
  if (b && m) {
    bool hb = false, hn = false;
    brVector vb = ValueOf(b, name, &hb), vn = ValueOf(b->NextHf(), name, &hn);
    // Colours are blended even if a neighbour has no value, using the default vector in its place.
    // Other kinds need a value at both ends.
    if (col || (hb && hn)) {
      bool store = true;
      brVector v = finish(vn * t + vb * (1.0 - t), &store);
      if (store) {
        // The old value of b must reach m before SetVec overwrites it.
        brPtr<brAtData> old = b->FindAttr(name);
        if (old) m->SetAttr(old, 0);
        SetVec(b, v);
      }
    }
  }
  bool hp = false, hn = false;
  brVector vp = ValueOf(h->PrevHf(), name, &hp), vn = ValueOf(h->NextHf(), name, &hn);
  if (col || (hp && hn)) {
    bool store = true;
    brVector v = finish(vp * t + vn * (1.0 - t), &store);
    if (store) SetVec(h, v);
  }
}

void brAtCrnVec::SetShellHook(ShellHook hook) { gShellHook = hook; }

void brAtCrnVec::OnCloseHst() {
  // Of the corner attributes, only the texture coordinates do this work, so marked shells are
  // handled by one class rather than by each.
  if (!SameName(AtName(), "H@TxtCrd") || !brCurWorld) return;
  brModel *m = brCurWorld->CurMdl();
  brPropOp *op = dynamic_cast<brPropOp *>(brCurWorld->Lib(0));
  if (!m || !op) return;
  unsigned bit = static_cast<unsigned>(op->GetMdfShl()) & 0xFFFFu;
  if (!bit) return;
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    if (!s->WorkBits() || !(s->WorkBits() & bit)) continue;
    // The bit is cleared after the hook, so the hook still sees it, and a bit it sets again is
    // lost. Without a hook the marks are cleared all the same.
    if (gShellHook) gShellHook(s);
    static_cast<brMemory *>(s)->ClrWork(bit);
  }
}

// ---- identifier hash -----------------------------------------------------------------------

char const *brAtIDHash::UserID(brModel *model, int code) const {
  // The top 8 bits hold the type and the low 24 the index: 0x02000005 is type 2, index 5. Shifting
  // as unsigned keeps a negative code from spreading its sign bit.
  int type = static_cast<int>(static_cast<unsigned>(code) >> 24);
  int i = code & 0xFFFFFF;
  if (type < 1 || type > 7) return brAtIDBase::UserID(model, code);
  if (!model) return nullptr;
  // Types 1 to 5 match their slot numbers; slot 6 is skipped, so types 6 and 7 use slots 7 and 8.
  static int const slots[8] = {0, 1, 2, 3, 4, 5, 7, 8};
  brPtr<brAtData> t = model->FindAttr(brPropKey(slots[type]));
  // Index 0 is refused along with anything past the end of the table.
  if (!t || i <= 0 || i >= t->AtSize()) return nullptr;
  brPropData const *r = nullptr;
  // The cast must match the record type stored in the slot, since indexing steps by the size of
  // that type. Types 3 and 4 share a record type but read different slots.
  switch (type) {
  case 1: r = &static_cast<brXmlLink const *>(t->AtData())[i]; break;
  case 2: r = &static_cast<brMaterial const *>(t->AtData())[i]; break;
  case 3:
  case 4: r = &static_cast<brTexture const *>(t->AtData())[i]; break;
  case 5: r = &static_cast<brCamera const *>(t->AtData())[i]; break;
  case 6: r = &static_cast<brLight const *>(t->AtData())[i]; break;
  default: r = &static_cast<brPosition const *>(t->AtData())[i]; break;
  }
  return r->IsAlive() ? r->PropName() : nullptr;
}
