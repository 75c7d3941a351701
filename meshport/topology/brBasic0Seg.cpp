// Face segments: the faces of a surface-set shell grouped into maximal sets of neighbours that
// agree in their appearance attributes. A segment's root face hangs under the shell, the other
// faces under the root. Nothing here is journalled: segments are rebuilt from the model after
// every undo, redo and read.
#include <new>
#include <vector>

#include "brBasic0.h"
#include "brEuler0.h"

using namespace brOps;

namespace {

constexpr char kSrc[] = "brBasic0Seg";

using B = brTpBuild;

// Work-word bits of this module (bit 1: to be rebuilt or changed; bits 2 and 3: the edges'
// cached attribute-seam answer, dropped together with it).
constexpr unsigned kDirty = 2u;
constexpr unsigned kSeamCache = 4u | 8u;
// Attributes that separate segments: user id, link, material, texture, environment texture.
constexpr int kSeamSet = 271;

bool TakesSegs(brShell const *s) {
  brModel *m = s->ShlMdl();
  if (!m || !m->TstMode(256)) return false;
  brSfSet *ss = s->ShlSs();
  if (!ss) return false;
  switch (ss->SsType()) {
  case 0: return !m->TstMode(4096);
  case 1: return !m->TstMode(8192);
  case 2: return !m->TstMode(0x4000);
  default: return true;
  }
}

void SetBit(brElem *e, unsigned bits, bool on) {
  if (on)
    e->SetWork(bits);
  else
    e->ClrWork(bits);
}

void DropLink(brFace *f) {
  if (brTpSeg *g = B::SegOf(f)) {
    g->PrSeg = nullptr;
    g->NextSeg = g->PrevSeg = g->ChSeg = nullptr;
    B::SetSeg(f, nullptr);
    delete g;
  }
}

template <class F> void EachHalf(brFace *f, F fn) {
  for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
    brHalf *h0 = l->LpHf(), *h = h0;
    if (h) do {
        fn(h);
        h = h->NextHf();
      } while (h != h0);
  }
}

brFace *FaceAcross(brHalf *h) {
  brHalf *mt = h->HfEd() ? h->MateHf() : nullptr;
  return mt && mt->HfLp() ? mt->HfLp()->LpFc() : nullptr;
}

}  // namespace

void brBasic0::ChkSegMode(brShell *s) {
  if (!s) return;
  bool on = TakesSegs(s);
  SetBit(s, kDirty, on);
  B::SetFcSeg(s, nullptr);
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    SetBit(f, kDirty, on);
    DropLink(f);
    EachHalf(f, [on](brHalf *h) {
      brVertex *v = h->HfVx();
      v->ClrWork(kSeamCache);
      SetBit(v, kDirty, on);
      if (brEdge *e = h->HfEd()) {
        e->ClrWork(kSeamCache);
        SetBit(e, kDirty, on);
      }
    });
  }
}

void brBasic0::MakeSegs(brShell *s) {
  if (!s) return;
  brModel *mdl = s->ShlMdl();
  if (!mdl || !mdl->TstMode(256) || !s->TstWork(kDirty)) return;
  if (!TakesSegs(s)) {
    ChkSegMode(s);
    return;
  }
  unsigned mark = brCurWorld ? static_cast<unsigned>(brCurWorld->MdfWork()) & ~kDirty : 0u;
  s->SetWork(mark);
  B::SetFcSeg(s, nullptr);
  auto touch = [mark](brElem *e) {
    e->SetWork(mark);
    e->ClrWork(kSeamCache);
  };
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    f->SetWork(mark);
    if (f->FcSf()) {
      if (brTpSeg *g = B::SegOf(f)) {
        g->PrSeg = nullptr;
        g->NextSeg = g->PrevSeg = g->ChSeg = nullptr;
      } else {
        brTpSeg *n;
        try {
          n = new brTpSeg;
        } catch (brErrNoMemory const &) {
          throw brErrNoMemory(kSrc, 10);
        } catch (std::bad_alloc const &) {
          throw brErrNoMemory(kSrc, 10);
        }
        B::SetSeg(f, n);
      }
    } else {
      DropLink(f);
    }
    if (f->TstWork(kDirty)) {
      EachHalf(f, [&](brHalf *h) {
        touch(h->HfVx());
        if (brEdge *e = h->HfEd()) touch(e);
      });
      f->ClrWork(kDirty);
    }
  }
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
    if (!e->TstWork(kDirty)) continue;
    touch(e);
    if (e->LfHf()) touch(e->LfHf()->HfVx());
    if (e->RtHf()) touch(e->RtHf()->HfVx());
    e->ClrWork(kDirty);
  }
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
    if (!v->TstWork(kDirty)) continue;
    v->SetWork(mark);
    v->ClrWork(kDirty | kSeamCache);
  }
  // Grouping by a depth-first search over faces with an explicit stack: a fine mesh forms one
  // segment of many thousand faces.
  std::vector<brFace *> stack;
  try {
    for (brFace *e = s->TopFc(); e; e = e->NextFc()) {
      brTpSeg *es = B::SegOf(e);
      if (!e->FcSf() || !es || es->PrSeg) continue;
      LinkSeg(s, e);
      stack.assign(1, e);
      while (!stack.empty()) {
        brFace *f = stack.back();
        stack.pop_back();
        for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
          brHalf *h0 = l->LpHf(), *h = h0;
          if (h) do {
              brFace *o = FaceAcross(h);
              brTpSeg *os = o ? B::SegOf(o) : nullptr;
              if (o && o->FcSf() && os && !os->PrSeg && !h->HfEd()->IsAttrSeam(kSeamSet)) {
                stack.push_back(o);
                LinkSeg(e, o);
              }
              h = h->NextHf();
            } while (h != h0);
        }
      }
    }
  } catch (std::bad_alloc const &) {
    throw brErrNoMemory(kSrc, 20);
  }
  s->ClrWork(kDirty);
}

void brEuler0::ChkSegMode(brShell *s) { Bas()->ChkSegMode(s); }
void brEuler0::MakeSegs(brShell *s) { Bas()->MakeSegs(s); }
