// Taking a shell apart through the journalled raw operations (so that it undoes like any other
// edit), the attribute resets of model files, the shells a file read added, and the rings of
// face segments.
#include <string>
#include <vector>

#include "brBasic.h"
#include "brGeomElem.h"
#include "brTopo.h"
#include "brWorld.h"

namespace {

constexpr char kSrc[] = "brBasicShlKill";
constexpr int kLineNull = 20;

using B = brTpBuild;

// The second character decides, not the first: "a$x" is kept, "$ax" is not. A null, empty or
// one-character name gives '\0' and so is not kept.
bool KeptKind(char const *name) {
  char c = name && name[0] ? name[1] : '\0';
  return c == '@' || c == '$' || c == '^' || c == '*';
}

// The head of the parent's ring of child segments.
brFace *&RingHead(brTpElem *parent, brFace *&shellHead) {
  // For a shell the head is copied into the caller's shellHead, so a write through the returned
  // reference reaches the shell only after StoreHead. For a face the reference is the ChSeg field
  // itself, and the face must already have a segment record.
  if (parent->ElType() == EL_SHELL) {
    shellHead = B::FcSegOf(static_cast<brShell *>(parent));
    return shellHead;
  }
  return B::SegOf(static_cast<brFace *>(parent))->ChSeg;
}

void StoreHead(brTpElem *parent, brFace *head) {
  if (parent->ElType() == EL_SHELL) B::SetFcSeg(static_cast<brShell *>(parent), head);
}

// The next half-edge is read after fn has run, so fn must leave the ring intact. A half-edge
// without an edge (a lone vertex) is visited once and ends the walk.
template <class F> void EachHalf(brLoop *l, F fn) {
  brHalf *h0 = l->LpHf(), *h = h0;
  if (!h) return;
  do {
    fn(h);
    if (!h->HfEd()) break;
    h = h->NextHf();
  } while (h && h != h0);
}

}  // namespace

void brDelAllAttr(brElem *e) { e->ClrAttr(-1, 0); }

void brBasic::DelAttrT0(brElem *e) {
  // The names are copied out first, so that the deletions below cannot disturb the list being
  // walked.
  brArray<brPtr<brAtData>> all = e->AllAttr();
  std::vector<std::string> names;
  for (int i = 0; i < all.Size(); i++)
    if (!KeptKind(all[i]->AtName())) names.emplace_back(all[i]->AtName());
  for (std::string const &n : names) {
    // Names the world knows go through the raw operation DELAT. Others, and all names when there
    // is no current world, are deleted on the element directly.
    if (brCurWorld && brCurWorld->FindAttr(n.c_str()))
      DELAT(e, n.c_str());
    else
      e->DelAttr(n.c_str(), 3);
  }
}

// Strips attributes, set and geometry but leaves faces, loops, edges and vertices standing, since
// both passes need them to find their way.
void brBasic::ClrShl(brShell *s) {
  brDelAllAttr(s);
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    brDelAllAttr(f);
    for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
      brDelAllAttr(l);
      EachHalf(l, [](brHalf *h) {
        brDelAllAttr(h);
        // Several half-edges share a vertex and two share an edge. Each is cleared only from the
        // half-edge it names itself, so once.
        if (h->HfVx() && h->HfVx()->VxHf() == h) brDelAllAttr(h->HfVx());
        if (h->HfEd() && h->HfEd()->LfHf() == h) brDelAllAttr(h->HfEd());
      });
    }
  }
  if (brSfSet *ss = s->ShlSs()) {
    DSS(ss);
    DTYSS(ss);
    MRKSS(ss);
    KSS(ss);
  } else if (brCvSeq *cs = s->ShlCs()) {
    DCS(cs);
    DTYCS(cs);
    MRKCS(cs);
    KCS(cs);
  }
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    ClrFcCache(f);
    if (brSurface *sf = f->FcSf()) {
      DSF3(sf);
      DelSf(sf);
    }
    for (brLoop *l = f->TopLp(); l; l = l->NextLp())
      EachHalf(l, [this](brHalf *h) {
        // A vertex is reached from each of its half-edges; once its point is detached, the later
        // visits find none and skip it.
        if (brPoint *p = h->HfVx() ? h->HfVx()->VxPt() : nullptr) {
          DPT3(p);
          DelPt(p);
        }
        if (brEdge *e = h->HfEd()) {
          ClrEdCache(e);
          if (brCurve *c = e->EdCv()) {
            DCV3(c);
            DelCv(c);
          }
        }
      });
  }
}

// Each round either removes the top edge or first gives an inner loop its own face and tries
// again. Edges within one loop go by KEMR or KEV, edges between two faces by KEF.
void brBasic::KillShlEd(brShell *s) {
  while (brEdge *e = s->TopEd()) {
    brHalf *l = e->LfHf(), *r = e->RtHf();
    brLoop *ll = l->HfLp(), *rl = r->HfLp();
    if (ll == rl) {
      // The two sides are not neighbours in the loop, so taking the edge out leaves two loops.
      if (l->NextHf() != r && r->NextHf() != l) {
        MRKED(e, 0);
        MRKHFLP(l);
        MRKHFVX(l);
        MRKHFVX(r);
        KEMR(l, r);
      } else {
        // KEV(r) removes the vertex of r, which is the dangling end only when r follows l. When l
        // follows r the sides are exchanged first and both pointers read again.
        if (r->NextHf() == l) {
          XCHGHF(e);
          l = e->LfHf();
          r = e->RtHf();
        }
        MRKED(e, 0);
        MRKVX(r->HfVx(), 0);
        MRKHFLP(r);
        MRKHFVX(l);
        KEV(r);
      }
      continue;
    }
    brFace *lf = ll->LpFc(), *rf = rl->LpFc();
    if (lf == rf) {
      // KEF joins two faces, but here both sides lie in one. The loop that is not the outer one
      // becomes a face, and the next round meets the same edge between two faces.
      brLoop *in = ll == lf->OutLp() ? rl : ll;
      MRKLP(in);
      MFKRH(in);
      continue;
    }
    // The face on the right is the one to go, so a loop of a single half-edge is brought to that
    // side. Everything derived from l and r is stale after the exchange.
    if (l->NextHf() == l && r->NextHf() != r) {
      XCHGHF(e);
      l = e->LfHf();
      r = e->RtHf();
      ll = l->HfLp();
      rl = r->HfLp();
      lf = ll->LpFc();
      rf = rl->LpFc();
    }
    for (;;) {
      brLoop *other = nullptr;
      // The remaining inner loops of rf must move to lf before rf goes. The search restarts from
      // the top each time because RINGMV changes the list being walked.
      for (brLoop *x = rf->TopLp(); x; x = x->NextLp())
        if (x != rl && x != rf->OutLp()) {
          other = x;
          break;
        }
      if (!other) break;
      MRKLP(other);
      RINGMV(other, lf, nullptr);
    }
    MRKFC(rf, 0);
    MRKED(e, 0);
    MRKHFLP(l);
    MRKHFLP(r);
    MRKHFVX(l);
    MRKHFVX(r);
    if (rl != rf->OutLp()) {
      MRKLP(rl);
      MFKRH(rl);
    }
    KEF(l, r);
  }
}

// Expects the edges to be gone already. Each round splits one vertex off into a shell of its own
// and kills that shell, stopping at the last vertex: four vertices take three rounds and one
// stays.
void brBasic::KillShlVx(brShell *s) {
  while (s->TopVx() && s->TopVx()->NextVx()) {
    brVertex *v = s->TopVx();
    brLoop *L = v->VxHf()->HfLp();
    brFace *F = L->LpFc();
    // The vertex must be alone in its face before SEPSHL. If its loop is the outer one, all others
    // are turned out; otherwise the loop itself leaves.
    if (L == F->OutLp()) {
      for (;;) {
        brLoop *other = nullptr;
        for (brLoop *x = F->TopLp(); x; x = x->NextLp())
          if (x != F->OutLp()) {
            other = x;
            break;
          }
        if (!other) break;
        MRKLP(other);
        MFKRH(other);
      }
    } else {
      MRKLP(L);
      MFKRH(L);
    }
    MRKFC(v->VxHf()->HfLp()->LpFc(), 0);
    MRKVX(v, 0);
    brShell *ns = SEPSHL(v->VxHf()->HfLp()->LpFc());
    MRKSHL(ns);
    KVFS(ns->TopVx()->VxHf());
  }
}

// Puts f between the last segment and the old head and makes it the head: A, B becomes C, A, B. f
// must not be in a ring already, as its old links are simply overwritten.
void brBasic::LinkSeg(brTpElem *parent, brFace *f) {
  if (!parent || !f) throw brErrInvParam(kSrc, kLineNull);
  brTpSeg *fs = B::SegOf(f);
  if (!fs) {
    fs = new brTpSeg;
    B::SetSeg(f, fs);
  }
  if (parent->ElType() != EL_SHELL && !B::SegOf(static_cast<brFace *>(parent)))
    B::SetSeg(static_cast<brFace *>(parent), new brTpSeg);
  brFace *shellHead = nullptr;
  brFace *&head = RingHead(parent, shellHead);
  if (!head) {
    fs->NextSeg = fs->PrevSeg = f;
  } else {
    brTpSeg *hs = B::SegOf(head);
    brFace *last = hs->PrevSeg;
    fs->NextSeg = head;
    fs->PrevSeg = last;
    B::SegOf(last)->NextSeg = f;
    hs->PrevSeg = f;
  }
  fs->PrSeg = parent;
  head = f;
  StoreHead(parent, head);
}

// Returns the former parent, or null when f was in no ring. Taking out the head C of C, A, B
// leaves A, B, which reverses LinkSeg; the segment record stays with f.
brTpElem *brUnlinkSeg(brFace *f) {
  if (!f) throw brErrInvParam(kSrc, kLineNull);
  brTpSeg *fs = B::SegOf(f);
  if (!fs || !fs->PrSeg) return nullptr;
  brTpElem *parent = fs->PrSeg;
  brFace *shellHead = nullptr;
  brFace *&head = RingHead(parent, shellHead);
  if (fs->NextSeg == f || !fs->NextSeg) {
    head = nullptr;
  } else {
    head = fs->NextSeg;
    B::SegOf(fs->NextSeg)->PrevSeg = fs->PrevSeg;
    B::SegOf(fs->PrevSeg)->NextSeg = fs->NextSeg;
  }
  StoreHead(parent, head);
  fs->PrSeg = nullptr;
  fs->NextSeg = fs->PrevSeg = nullptr;
  return parent;
}

brArray<brShell *> brBasic::ShlsAfter(int id) {
  brArray<brShell *> r;
  brModel *m = brCurWorld ? brCurWorld->CurMdl() : nullptr;
  if (!m) return r;
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    if (s->ElID() <= id) continue;
    brGmElem *set = s->ShlGm();
    // An old file's set types: 0 and 1 swap, 3 becomes 2; a shell without set has none to mend.
    if (ReadRelease() == 0 && set) {
      brSfSet *ss = s->ShlSs();
      brCvSeq *cs = s->ShlCs();
      // With a set present and no surface set, cs is taken to be there and is not tested.
      int t = ss ? ss->SsType() : cs->CsType();
      if (t != 2) t ^= 1;
      bool compo = false;
      if (t == 1 && ss) {
        for (brFace *f = s->TopFc(); f && !compo; f = f->NextFc()) {
          brSurface *sf = f->FcSf();
          compo = sf && !sf->TstAuto() && sf->SfData() && sf->SfData()->SfType() == 3;
        }
      }
      // The edges are searched only if no face settled it. A stored type 0 becomes 1 by the swap,
      // then 2 if a curve of type 3 turns up.
      if (t == 1 && !compo) {
        for (brEdge *e = s->TopEd(); e && !compo; e = e->NextEd()) {
          brCurve *c = e->EdCv();
          compo = c && !c->TstAuto() && c->CvData() && c->CvData()->CvType() == 3;
        }
      }
      if (compo) t = 2;
      if (ss) {
        // The low three bits are cleared first because setting only adds bits: 2 set over an old 1
        // would read as 3.
        brGmBuild::SetGmFlag(ss, 7u, 0);
        brGmBuild::SetGmFlag(ss, static_cast<unsigned>(t), 1);
      } else {
        brGmBuild::SetGmFlag(cs, 7u, 0);
        brGmBuild::SetGmFlag(cs, static_cast<unsigned>(t), 1);
      }
    }
    r.Insert(s, -1);
  }
  return r;
}
