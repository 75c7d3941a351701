// Faces and their segment links: the face ring of a shell, the check, boundary descriptions,
// the degenerate-face test, the segment state and the stored polygon mesh.
#include "brAtValue.h"
#include "brError.h"
#include "brGeomElem.h"
#include "brSideMap.h"
#include "brTopo.h"

namespace {

// Keeps a shell's faces in a circular list and holds data that not every face has in two maps
// keyed by the face's address. The flags kOutTop and kOutAside tell where the outer loop is found:
// it is the top loop, or it has an entry in gOuts. SetOut, SetTop and the destructor keep flags
// and map in step, since the entry is removed on the strength of kOutAside alone. Check tests the
// resulting structure, while SegState and PmdPolygon only read modes, segments and attributes.
constexpr char kSrc[] = "brFace.cpp";
constexpr int kLineType = 700;
constexpr int kLineReg = 705;
constexpr int kLineLoop = 710;
constexpr int kLineOuter = 715;
constexpr int kLineSurface = 720;
constexpr int kLineIndex = 730;
constexpr int kLineSegs = 735;
constexpr int kLineOuts = 740;

brMemPool gSegPool(128, 1024);

// The segment links of the faces that have one, by face.
brSideMap<brTpSeg *> gSegs = {nullptr, 0, 0};

// The outer loops that are not their face's top loop, by face.
brSideMap<brLoop *> gOuts = {nullptr, 0, 0};

// An index list read from stored data must name points that exist.
brArray<int> CheckedIdx(brPtr<brAtData> const &a, int count) {
  // An absent attribute, or one of a class other than 1, gives an empty list instead of an error.
  // With count 8, an entry of 7 passes and 8 throws.
  if (!a || a->AtClass() != 1) return brArray<int>();
  int const *p = static_cast<int const *>(a->AtData());
  for (int i = 0; i < a->AtSize(); i++)
    if (p[i] >= count) throw brErrInvFormat(kSrc, kLineIndex);
  return brArray<int>(p, a->AtSize());
}

brArray<brVector> Vectors(brPtr<brAtData> const &a) {
  if (!a || (a->AtClass() != 3 && a->AtClass() != 8 && a->AtClass() != 9)) return brArray<brVector>();
  return brArray<brVector>(static_cast<brVector const *>(a->AtData()), a->AtSize());
}

}  // namespace

void *brTpSeg::operator new(std::size_t size) { return PoolNew(size, gSegPool); }
void brTpSeg::operator delete(void *p) { PoolDelete(p, gSegPool); }
void brTpSeg::FlushPool() { PoolFlush(gSegPool); }

brTpSeg *brFace::TpSeg() const {
  brTpSeg **seg = gSegs.Find(this);
  return seg ? *seg : nullptr;
}

brTpSeg *brTpBuild::SegOf(brFace const *f) { return f->TpSeg(); }

// A null seg removes the entry; this method deletes no segment itself. The value is written
// through the slot that Put returns, so the entry holds seg whatever Put left there.
void brTpBuild::SetSeg(brFace *f, brTpSeg *seg) {
  if (!seg) {
    gSegs.Take(f, nullptr);
    return;
  }
  brTpSeg **at = gSegs.Put(f, seg);
  if (!at) throw brErrNoMemory(kSrc, kLineSegs);
  *at = seg;
}

brLoop *brFace::OutAside() const {
  brLoop **l = gOuts.Find(this);
  return l ? *l : nullptr;
}

// Three states result: a null loop leaves both flags clear, the top loop sets kOutTop without a
// map entry, and another loop gets an entry and kOutAside. Put comes before the flag changes, so a
// throw leaves the flags as they were.
void brFace::SetOut(brLoop *l) {
  if (l && l != m_lp) {
    brLoop **at = gOuts.Put(this, l);
    if (!at) throw brErrNoMemory(kSrc, kLineOuts);
    *at = l;
    ClrFlag(kOutTop);
    SetFlag(kOutAside);
    return;
  }
  if (TstFlag(kOutAside)) gOuts.Take(this, nullptr);
  ClrFlag(kOutTop | kOutAside);
  if (l) SetFlag(kOutTop);
}

// Moves the top without changing which loop is the outer one. With outer loop A on top, SetTop(B)
// files A in gOuts under kOutAside; a later SetTop(A) drops that entry and sets kOutTop again.
void brFace::SetTop(brLoop *l, bool noThrow) {
  if (l == m_lp) return;
  if (TstFlag(kOutTop)) {
    // The outer loop stays behind as the top moves on.
    if (brLoop **at = gOuts.Put(this, m_lp)) {
      *at = m_lp;
      ClrFlag(kOutTop);
      SetFlag(kOutAside);
    } else if (noThrow) {
      // With no room for the entry and throwing ruled out, the top still changes and the face is
      // left with no recorded outer loop.
      ClrFlag(kOutTop);
    } else {
      throw brErrNoMemory(kSrc, kLineOuts);
    }
  } else if (l && TstFlag(kOutAside) && OutAside() == l) {
    gOuts.Take(this, nullptr);
    ClrFlag(kOutAside);
    SetFlag(kOutTop);
  }
  m_lp = l;
}

// The new face goes in after m_fc and becomes m_fc itself. After adding A, B and C, m_fc is C and
// C's m_next is A, so the ring is read from m_fc->m_next.
brFace::brFace(brShell *shell)
    : m_shl(shell), m_next(this), m_prev(this), m_lp(nullptr), m_sf(nullptr) {
  if (shell) {
    brFace *top = shell->m_fc;
    if (top) {
      m_next = top->m_next;
      m_prev = top;
      top->m_next = this;
      m_next->m_prev = this;
    }
    shell->m_fc = this;
  }
  unsigned w = brWorldWork();
  SetWork(w);
  if (shell) shell->SetWork(w);
}

brFace::~brFace() {
  // The maps know faces by address only, so an entry left behind would be picked up by a later
  // face created at the same place.
  if (TstFlag(kOutAside)) gOuts.Take(this, nullptr);
  brTpSeg *seg = nullptr;
  if (gSegs.Take(this, &seg) && seg) {
    // The segment dies with its face. Its links are cleared first so that nothing run by the
    // delete can follow them.
    seg->PrSeg = nullptr;
    seg->NextSeg = seg->PrevSeg = seg->ChSeg = nullptr;
    delete seg;
  }
  if (m_shl) {
    if (m_next == this) {
      m_shl->m_fc = nullptr;
    } else {
      m_prev->m_next = m_next;
      m_next->m_prev = m_prev;
      // The shell must not keep pointing at this face. In a ring A, B, C with m_fc at C, deleting
      // C makes B the m_fc, whose m_next is A.
      m_shl->m_fc = m_prev;
    }
    m_shl->SetWork(brWorldWork());
  }
  m_shl = nullptr;
  m_next = m_prev = nullptr;
}

brLoop *brFace::EndLp() const { return m_lp ? m_lp->m_prev : nullptr; }

// Broken links or registration throw brErrDestroyed; milder findings are combined into the
// returned code. The outer loop must turn up while walking this face's own loops, and a face
// without a surface is done after that walk.
int brFace::Check() const {
  if (ElType() != EL_FACE) throw brErrDestroyed(kSrc, kLineType);
  brModel *m = PrMdl();
  if (!m || ElID() < 1 || ElID() > m->MaxFcID() || m->FindFc(ElID()) != this)
    throw brErrDestroyed(kSrc, kLineReg);
  int code = 0;
  bool outer = false;
  brLoop *out = OutLp();
  for (brLoop *l = m_lp; l; l = l->NextLp()) {
    if (l->ElType() != EL_LOOP || l->LpFc() != this || l->m_prev->m_next != l || l->m_next->m_prev != l)
      throw brErrDestroyed(kSrc, kLineLoop);
    code = brChkCombine(code, l->Check());
    if (l == out) outer = true;
  }
  if (!out || !outer) throw brErrDestroyed(kSrc, kLineOuter);
  if (!m_sf) return code;
  if (m_sf->ElType() != EL_SURFACE || m_sf->SfFc() != this) throw brErrDestroyed(kSrc, kLineSurface);
  code = brChkCombine(code, m_sf->Check());
  brSfSet *ss = m_shl->ShlSs();
  bool fits;
  if (!ss) {
    fits = false;
  } else {
    int t = ss->SsType();
    // Sets of type 0 and 1 accept only an automatic surface; type 2 also accepts surface types 3,
    // 4 and 5. A misfit yields -2, but only if no other finding has set the code.
    if (t == 0 || t == 1) {
      fits = m_sf->TstAuto();
    } else if (t == 2) {
      int st = m_sf->TstAuto() ? 0 : (m_sf->SfData() ? m_sf->SfData()->SfType() : 0);
      fits = m_sf->TstAuto() || st == 3 || st == 4 || st == 5;
    } else {
      fits = false;
    }
  }
  if (!fits && code == 0) code = -2;
  return code;
}

brArray<brBound> brFace::Bound(brBool round, brBool tex) const { return GetBound(round, tex ? 2 : 0); }

brArray<brBound> brFace::GetBound(int round, int flags) const {
  brArray<brBound> r;
  brLoop *out = OutLp();
  if (out) r.Insert(out->GetBound(round, flags), -1);
  for (brLoop *l = m_lp; l; l = l->NextLp()) {
    if (l == out) continue;
    // Loops with no half-edge, or whose half-edge has no edge, have no curve to describe and are
    // left out. The outer loop has already been put first, even when it is not the top loop.
    if (l->LpHf() && l->LpHf()->HfEd()) r.Insert(l->GetBound(round, flags), -1);
  }
  return r;
}

int brFace::IsDegen() const {
  if (!m_lp || m_lp->NextLp()) return 0;
  brHalf *h1 = m_lp->LpHf();
  if (!h1) return 0;
  if (h1->NextHf() == h1) {
    if (!h1->HfEd() || !h1->HfEd()->EdCv()) return 0;
    return h1->HfEd()->EdCv()->IsPoint() ? 1 : 0;
  }
  brHalf *h2 = h1->NextHf();
  if (h2->NextHf() != h1) return 0;
  // In a two-sided loop the second half-edge runs back towards the start, so its mate is compared:
  // that curve runs the same way as the first one.
  brHalf *m = h2->MateHf();
  if (!h1->HfEd() || !m) return 0;
  return h1->HfCv().IsSame(m->HfCv(), 0, 0.0) ? 1 : 0;
}

// Returns 1 without looking at the segment when the model's modes or the shell's work bit 2 rule
// segments out. Otherwise a missing segment, or one whose PrSeg is not a shell, gives 0, and Area
// then declines the face.
int brFace::SegState(int *alone, brArray<brFace *> *members) const {
  if (alone) *alone = 1;
  if (members) members->Clear();
  brModel *m = PrMdl();
  if (!m || !m->TstMode(256)) return 1;
  if (m_shl->TstWork(2u)) return 1;
  brSfSet *s = m_shl->ShlSs();
  if (s) {
    int t = s->SsType();
    if ((t == 0 && m->TstMode(4096)) || (t == 1 && m->TstMode(8192)) || (t == 2 && m->TstMode(0x4000)))
      return 1;
  }
  brTpSeg *seg = TpSeg();
  if (!seg) return 0;
  if (!seg->PrSeg || seg->PrSeg->ElType() != EL_SHELL) {
    if (alone) *alone = 0;
    return 0;
  }
  // Such a mesh clears alone even without a ChSeg, in which case members stays empty.
  bool meshes = m->TstMode(0x8000) && s && s->SsType() == 0;
  if (!meshes && !seg->ChSeg) return 1;
  if (alone) *alone = 0;
  if (members && seg->ChSeg) {
    brFace *c = seg->ChSeg;
    // The ring normally ends back at ChSeg or at a face without a segment; the guard bounds the
    // walk when neither is reached.
    long guard = 0;
    do {
      if (c->m_sf) members->Insert(c, -1);
      brTpSeg *cs = c->TpSeg();
      c = cs ? cs->NextSeg : nullptr;
    } while (c && c != seg->ChSeg && ++guard < 100000000);
  }
  return 1;
}

int brFace::PmdPolygon(brPolygon *out, int option) const {
  if (!m_sf || !m_lp || m_lp->NextLp()) return 0;
  brHalf *h = m_lp->LpHf();
  if (!h || h->NextHf() != h || !h->HfEd()) return 0;
  brSfSet *ss = m_shl->ShlSs();
  if (!ss || ss->SsType() != 0) return 0;
  brPtr<brAtData> pnt = m_shl->FindAttr("S@PmdPnt");
  if (!pnt) return 0;
  // A null out only asks whether the mesh is there, so the index lists are not read or checked.
  if (!out) return 1;
  brArray<brVector> pts = Vectors(pnt);
  brArray<int> idx = CheckedIdx(FindAttr("F@PmdIdx"), pts.Size());
  brArray<brVector> nrm, crd, col;
  brArray<int> nix, tix, cix;
  // The sign is tested before the bits because a negative option such as -1 has every bit set and
  // would otherwise load all three extra lists.
  if (option >= 0) {
    if (option & 1) {
      nrm = Vectors(m_shl->FindAttr("S@PmdNrm"));
      nix = CheckedIdx(FindAttr("F@PmdNix"), nrm.Size());
    }
    if (option & 2) {
      crd = Vectors(m_shl->FindAttr("S@PmdCrd"));
      tix = CheckedIdx(FindAttr("F@PmdTix"), crd.Size());
    }
    if (option & 4) {
      col = Vectors(m_shl->FindAttr("S@PmdCol"));
      cix = CheckedIdx(FindAttr("F@PmdCix"), col.Size());
    }
  }
  brPolygon p(pts, idx, nrm, crd, col, nix, tix, cix, 1, 1);
  if (option < 0)
    *out = p.Reindex(1);
  else
    *out = p.Triangulate();
  return 1;
}
