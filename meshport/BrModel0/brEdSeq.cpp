// Edge sequences: connection check, chain order, mating, boundary and joint parameters.
#include "brEdSeq.h"

#include <cstdlib>

#include "brError.h"
#include "brGeomElem.h"
#include "brTmpMark.h"
#include "brTopo.h"

namespace {

// Works on an ordered list of half-edges and answers from the links between half-edges, edges and
// vertices. The connection check and the chain numbering put temporary marks on the model's own
// elements, so both take them off again when an error is thrown. Chain order is built in two
// steps: one method marks the entries, the other numbers them by turning round the vertices, and
// the numbered entries then leave the list.
constexpr char kSrc[] = "brEdSeq.cpp";
constexpr int kLineCheckEntry = 120;
constexpr int kLineCheckTwice = 125;
constexpr int kLineChainEntry = 220;
constexpr int kLineChainTwice = 225;
constexpr int kLineChainStart = 230;

// A half-edge stores only its start vertex, so its end is read as the start of the next half-edge;
// null without one.
brVertex *EndVx(brHalf const *h) { return h->NextHf() ? h->NextHf()->HfVx() : nullptr; }

}  // namespace

brBound brEdSeq::Bound() const {
  brBound b;
  for (int i = 0; i < Size(); i++)
    if ((*this)[i]) b.Insert((*this)[i]->HfCv(), -1);
  return b;
}

// Returns n + 1 rising parameters from 0 to 1, one for each end or joint. Spans d are chosen so
// that d[i] * |start tangent of i + 1| = d[i + 1] * |end tangent of i|, which gives both sides of
// a joint the same speed. With two curves, end length 2 and start length 1, d is 2/3 and 1/3, and
// the result is 0, 2/3, 1.
brArray<double> brEdSeq::TanFactors() const {
  int n = Size();
  brArray<double> r;
  if (n < 1) return r;
  r.Resize(n + 1);
  if (n == 1) {
    r[0] = 0.0;
    r[1] = 1.0;
    return r;
  }
  brArray<double> a(n * n);
  for (int i = 0; i < n * n; i++) a[i] = 0.0;
  for (int i = 0; i + 1 < n; i++) {
    a[i * n + i] = (*this)[i + 1]->HfCv().StrVec().Length();
    a[i * n + i + 1] = -(*this)[i]->HfCv().EndVec().Length();
  }
  // The last row fixes the sum of the spans at 1; the other rows only set their ratios.
  for (int j = 0; j < n; j++) a[(n - 1) * n + j] = 1.0;
  brEps def;
  brEps const &eps = brCurEps ? *brCurEps : def;
  double *inv = eps.InvMatrix(a.Data(), n, -1.0);
  r[0] = 0.0;
  if (!inv) {
    // A vanishing tangent leaves the joints undetermined: equal spans keep the values ordered.
    for (int i = 1; i <= n; i++) r[i] = static_cast<double>(i) / n;
  } else {
    // The right-hand side is zero except for a final 1, so the solution is just the last column of
    // the inverse.
    for (int i = 0; i < n; i++) r[i + 1] = r[i] + inv[i * n + (n - 1)];
    std::free(inv);
  }
  // Overwrites the summed value so that rounding cannot move the end away from exactly 1.
  r[n] = 1.0;
  return r;
}

// Returns -1 for an empty or unconnected sequence, 2 when a vertex has three or more of its edges,
// 1 when open and 0 when closed. The optional lists receive vertices by edge count: A-B, B-C, C-D
// gives ends A and D, inner B and C, and result 1.
int brEdSeq::CheckSeq(brArray<brVertex *> *ends, brArray<brVertex *> *branches,
                      brArray<brVertex *> *inner) const {
  for (auto *a : {ends, branches, inner})
    if (a) a->Clear();
  int n = Size();
  for (int i = 0; i < n; i++) {
    brHalf *h = (*this)[i];
    if (!h || !h->HfEd()) throw brErrInvEdSeq(kSrc, kLineCheckEntry);
    for (int j = 0; j < i; j++)
      if ((*this)[j] == h) throw brErrInvEdSeq(kSrc, kLineCheckTwice);
  }
  if (n == 0) return -1;
  for (int i = 0; i + 1 < n; i++)
    if (EndVx((*this)[i]) != (*this)[i + 1]->HfVx()) return -1;
  brTmpTag tag = brNewTmpTag("_%");
  int nBranch = 0;
  auto vertsOf = [](brHalf *h, brVertex *&a, brVertex *&b) {
    brEdge *e = h->HfEd();
    a = e->LfHf() ? e->LfHf()->HfVx() : nullptr;
    b = e->RtHf() ? e->RtHf()->HfVx() : nullptr;
  };
  try {
    for (int i = 0; i < n; i++) {
      brEdge *e = (*this)[i]->HfEd();
      // An edge present with both of its half-edges is counted once.
      if (brFindMark(e, tag) >= 0) continue;
      brSetMark(e, tag, false);
      brVertex *vs[2];
      vertsOf((*this)[i], vs[0], vs[1]);
      for (brVertex *v : vs) {
        if (!v) continue;
        int c = 0;
        brFindMark(v, tag, &c);
        brSetMark(v, tag, true, c + 1);
      }
    }
    for (int i = 0; i < n; i++) {
      brEdge *e = (*this)[i]->HfEd();
      brDelMark(e, tag);
      brVertex *vs[2];
      vertsOf((*this)[i], vs[0], vs[1]);
      for (brVertex *v : vs) {
        if (!v) continue;
        int c = 0;
        // The first visit removes the mark, so a vertex shared by several edges is reported once.
        if (brDelMark(v, tag, &c) < 0) continue;
        brArray<brVertex *> *dst = c == 1 ? ends : c == 2 ? inner : branches;
        if (c != 1 && c != 2) ++nBranch;
        if (dst) dst->Insert(v, -1);
      }
    }
  } catch (...) {
    for (int i = 0; i < n; i++) {
      brVertex *vs[2];
      vertsOf((*this)[i], vs[0], vs[1]);
      brDelMark((*this)[i]->HfEd(), tag);
      for (brVertex *v : vs)
        if (v) brDelMark(v, tag);
    }
    throw;
  }
  if (nBranch) return 2;
  return EndVx((*this)[n - 1]) != (*this)[0]->HfVx() ? 1 : 0;
}

// Reverses the direction of the whole sequence: h0, h1, h2 becomes the mates of h2, h1, h0.
// Without the reversed order, the mates would no longer join end to start.
brEdSeq &brEdSeq::Mate() {
  int n = Size();
  for (int i = 0; i < n; i++)
    if ((*this)[i]) (*this)[i] = (*this)[i]->MateHf();
  for (int i = 0; i < n / 2; i++) {
    brHalf *t = (*this)[i];
    (*this)[i] = (*this)[n - 1 - i];
    (*this)[n - 1 - i] = t;
  }
  return *this;
}

// The chain from h on is numbered k, k + 1, ...: at the end vertex of each numbered half-edge
// the first entry met turning from its next half-edge round the vertex continues it. Done in a
// loop, not by recursion: a chain may be as long as the model has half-edges.
int brEdSeq::NumberFrom(brHalf *h, brTmpTag const &tag, int k) {
  int have = brFindMark(h, tag);
  if (have < 0) return 0;
  // A mark without a value means an entry still waiting, a mark with a value one already numbered.
  if (have == 1) return 1;
  for (brHalf *cur = h;; k++) {
    brSetMark(cur, tag, true, k);
    brHalf *first = cur->NextHf(), *c = first, *found = nullptr;
    for (long guard = 0; c && guard < 100000000; guard++) {
      if (brFindMark(c, tag) >= 0) {
        found = c;
        break;
      }
      brHalf *m = c->MateHf();
      if (!m) break;
      c = m->NextHf();
      if (c == first) break;
    }
    // Meeting a numbered entry means the chain has closed on itself, so numbering stops there.
    if (!found || brFindMark(found, tag) == 1) return 1;
    cur = found;
  }
}

// Moves the chain that begins at the given entry out of this sequence and returns it; the rest
// stay in their old order. Entries c, a, b with a-b-c connected and start 1 return a, b, c. The
// walk goes forward only, so entries leading up to the start remain.
brEdSeq brEdSeq::Chain(int start) {
  int n = Size();
  if (start < 0 || start >= n) throw brErrInvEdSeq(kSrc, kLineChainStart);
  brTmpTag tag = brNewTmpTag("H%");
  int marked = 0;
  auto unmark = [&]() {
    // Covers just the entries marked so far, since marking may stop halfway.
    for (int i = 0; i < marked; i++)
      if ((*this)[i]) brDelMark((*this)[i], tag);
  };
  try {
    for (; marked < n; marked++) {
      brHalf *h = (*this)[marked];
      if (!h || !h->HfEd()) throw brErrInvEdSeq(kSrc, kLineChainEntry);
      if (brFindMark(h, tag) >= 0) throw brErrInvEdSeq(kSrc, kLineChainTwice);
      brSetMark(h, tag, false);
    }
    NumberFrom((*this)[start], tag, 0);
  } catch (...) {
    unmark();
    throw;
  }
  brEdSeq chain, rest;
  for (int i = 0; i < n; i++) {
    brHalf *h = (*this)[i];
    int k = -1;
    if (brDelMark(h, tag, &k) == 1) {
      if (chain.Size() < k + 1) chain.Resize(k + 1);
      chain[k] = h;
    } else {
      rest.Insert(h, -1);
    }
  }
  *this = rest;
  return chain;
}
