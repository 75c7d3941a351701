// The shell operators of the Euler layer: killing a shell, and splitting off the part of a shell
// that a new face no longer connects to the rest.
#include <vector>

#include "brBasic0.h"
#include "brEuler0.h"

namespace {

constexpr char kSrc[] = "brEuler0Shl";

void Need(bool ok, int line) {
  if (!ok) throw brErrInvEuler(kSrc, line);
}

// Puts the flagged elements of a ring first with journalled marks: a front cursor from the
// anchor, a back cursor from the last element; each unflagged front element changes places with
// the nearest flagged back element.
template <class T, class Top, class End, class Mark>
void Partition(brShell *s, Top top, End end, Mark mark, bool markLast) {
  T *first = top(s);
  if (!first) return;
  std::vector<T *> ring;
  for (T *x = first;;) {
    ring.push_back(x);
    x = brTpBuild::NextOf(x);
    if (x == first) break;
  }
  size_t i = 0, j = ring.size();
  while (i < j) {
    if (ring[i]->TstWork(1u)) {
      ++i;
      continue;
    }
    do --j;
    while (j > i && !ring[j]->TstWork(1u));
    if (j <= i) break;
    mark(ring[i], 0);
    mark(ring[j], 1);
    std::swap(ring[i], ring[j]);
    ++i;
  }
  (void)end;
  if (!ring.empty() && (markLast || ring[0]->TstWork(1u))) mark(ring[0], 0);
}

}  // namespace

void brEuler0::KillShl(brShell *s) {
  brBasic0 *b = Bas();
  Need(s && b->ChkElem(s), 10);
  brWorld *w = brCurWorld;
  for (int i = 0, n = w->AttrSize(1); i < n; i++)
    if (brAtData *p = w->FindAttr(i, 1)) p->OnKillShl(s);
  b->DelElemAttr(s);
  b->UnlinkShl(s);
}

int brEuler0::SplitShl(brFace *f) {
  brBasic0 *b = Bas();
  brShell *s = f->FcShl();
  b->SetFcFlag(f, 1);
  bool all = true;
  for (brFace *x = s->TopFc(); x; x = x->NextFc())
    if (!x->TstWork(1u)) all = false;
  if (all) {
    b->SetFcFlag(f, 0);
    return 0;
  }
  Partition<brFace>(
      s, [](brShell *sh) { return sh->TopFc(); }, 0,
      [&](brFace *x, int xchg) { b->MRKFC(x, xchg); }, true);
  Partition<brEdge>(
      s, [](brShell *sh) { return sh->TopEd(); }, 0,
      [&](brEdge *x, int xchg) { b->MRKED(x, xchg); }, false);
  Partition<brVertex>(
      s, [](brShell *sh) { return sh->TopVx(); }, 0,
      [&](brVertex *x, int xchg) { b->MRKVX(x, xchg); }, true);
  b->SetFcFlag(f, 0);
  b->SEPSHL(s->TopFc());
  return 1;
}
