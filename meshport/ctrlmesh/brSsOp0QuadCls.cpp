// Vertex classes of the restructuring: which fans of triangles around a vertex match a fixed set
// of patterns (straight lines crossing, bent lines, split quad grids, paired faces), the
// decision each pattern takes on the vertex's spokes, conflicts between neighbours, straight
// chains of six-valent vertices, and the removal lists the queue works from.
#include <algorithm>
#include <cmath>

#include "brQuadRemesh.h"

using namespace brOpUtil;

namespace {

constexpr double kPi = 3.141592653589793;

// Fan indices run modulo the valence.
struct FanAt {
  brQuadRemesh::Fan const &f;
  brHalf *h(int k) const { return f.h[((k % f.n) + f.n) % f.n]; }
  // o(k): the outer half-edge of triangle k, from w(k) to w(k-1); ob(k) its mate.
  brHalf *o(int k) const { return brQuadRemesh::N(h(k)); }
  brHalf *ob(int k) const { return brQuadRemesh::M(o(k)); }
  // x(k): from w(k) towards the far corner beyond o(k); xp(k): from w(k-1) towards it.
  brHalf *x(int k) const { return brQuadRemesh::N(ob(k)); }
  brHalf *xp(int k) const { return brQuadRemesh::Rm(ob(k)); }
  brVertex *w(int k) const { return brQuadRemesh::V(brQuadRemesh::M(h(k))); }
};

// Writes a pattern's values starting at spoke s and wrapping round. With n = 5 and s = 3 the five
// values land on spokes 3, 4, 0, 1, 2. A value of 1 marks a spoke for removal and -1 one to keep.
// The matchers that use it call it after their last test, so a failed attempt leaves the fan's
// values untouched for the next one.
void Put(brQuadRemesh::Fan &f, int s, std::initializer_list<int> vals) {
  int i = 0;
  for (int v : vals) {
    f.value[(((s + i) % f.n) + f.n) % f.n] = v;
    i++;
  }
}

// Accepts (2,0), (2,2) and (0,2). Two zeros fail, and so does any negative value, because the sign
// is compared here while MatchPaired's a() drops it.
bool OkPair(int l, int m) { return (l == 2 && (m == 0 || m == 2)) || (l == 0 && m == 2); }

int Valence(brVertex *v) { return static_cast<int>(Outgoing(v).size()); }

bool Faced(brHalf *x) {
  brFace *f = brQuadRemesh::F(x);
  return f && f->FcSf();
}

}  // namespace

// Decides from pair values already stored on the half-edges. Taking out spoke k joins triangles k
// and k + 1 into the quad v, w(k-1), w(k), w(k+1); ok(k) compares the pair values on two opposite
// sides of that quad, v-w(k-1) and w(k)-w(k+1).
bool brQuadRemesh::MatchPaired(Fan &fan, int s) {
  FanAt f{fan};
  int n = fan.n;
  auto a = [&](int k) { return std::abs(GetPair(f.h(k))); };
  auto ok = [&](int k) { return OkPair(GetPair(P(f.h(k))), GetPair(N(f.h(k + 1)))); };
  switch (n) {
    case 3:
      if (a(0) == 2 && a(1) == 2 && a(2) == 2) {
        Put(fan, 0, {-1, -1, -1});
        return true;
      }
      return false;
    case 4:
      if (a(s) <= 1 && a(s + 1) <= 1 && a(s + 2) == 2 && a(s + 3) == 2 && ok(s)) {
        Put(fan, s, {1, -1, -1, -1});
        return true;
      }
      return false;
    case 5:
      // Spokes s + 1 and s + 3 go, which joins four of the five triangles into two quads; the
      // triangle between s + 4 and s keeps both its spokes.
      if (a(s) == 2 && a(s + 1) <= 1 && a(s + 2) <= 1 && a(s + 3) <= 1 && a(s + 4) <= 1 && ok(s + 1) &&
          ok(s + 3)) {
        Put(fan, s, {-1, 1, -1, 1, -1});
        return true;
      }
      return false;
    case 6: {
      bool low = true;
      for (int k = 0; k < 6; k++) low = low && a(k) <= 1;
      // Three removals at s, s + 2 and s + 4 use up the six triangles as three quads, so each of
      // the three must pass ok.
      if (low && ok(s) && ok(s + 2) && ok(s + 4)) {
        Put(fan, s, {1, -1, 1, -1, 1, -1});
        return true;
      }
      for (int i = 0; i < 3; i++)
        if (!A(f.h(i), f.h(i + 3))) return false;
      int even = 0;
      for (int i = 0; i < 6; i++) {
        // Both half-edges leave rim vertex w(s + i), so this tests the rim at that vertex. A hit
        // at an odd position rejects the start, and at least two of the three even positions must
        // hit; the odd spokes are then the ones removed.
        bool straight = A(f.o(s + i), f.ob(s + i + 1));
        if (straight && (i % 2)) return false;
        if (straight) even++;
      }
      if (even < 2) return false;
      Put(fan, s, {-1, 1, -1, 1, -1, 1});
      return true;
    }
    default:
      return false;
  }
}

// Four spokes already form the wanted crossing, so nothing is removed here. The loop instead
// checks, at each rim vertex, the two edges leading to the far corners of the outer triangles on
// either side of it.
bool brQuadRemesh::MatchV4(Fan &fan) {
  FanAt f{fan};
  if (!A(f.h(0), f.h(2)) || !A(f.h(1), f.h(3))) return false;
  for (int k = 0; k < 4; k++)
    if (!A(f.x(k), f.xp(k + 1)) || !TriLoop(f.x(k))) return false;
  Put(fan, 0, {-1, -1, -1, -1});
  return true;
}

// Spoke s is the surplus one. Removing it leaves s + 1 to s + 4, whose two lines, s + 1 with s + 3
// and s + 2 with s + 4, have just been tested.
bool brQuadRemesh::MatchV5(Fan &fan, int s) {
  FanAt f{fan};
  if (!A(f.h(s + 1), f.h(s + 3)) || !A(f.h(s + 2), f.h(s + 4))) return false;
  if (!A(f.o(s + 1), f.xp(s + 2)) || A(f.ob(s + 1), f.o(s))) return false;
  for (int k = s + 2; k <= s + 3; k++)
    if (!A(f.x(k), f.xp(k + 1)) || !TriLoop(f.x(k))) return false;
  if (!A(f.x(s + 4), f.ob(s)) || !TriLoop(f.x(s + 4))) return false;
  Put(fan, s, {1, -1, -1, -1, -1});
  return true;
}

// Removes s + 1, s + 3 and s + 5. The four spokes left pair up as s with s + 4 and s + 2 with s +
// 6, two of the three lines tested first.
bool brQuadRemesh::MatchV7(Fan &fan, int s) {
  FanAt f{fan};
  if (!A(f.h(s), f.h(s + 4)) || !A(f.h(s + 1), f.h(s + 5)) || !A(f.h(s + 2), f.h(s + 6))) return false;
  if (!A(f.x(s), f.ob(s + 1)) || !TriLoop(f.x(s))) return false;
  for (int k : {s + 2, s + 4})
    if (!A(f.o(k), f.ob(k + 1)) || A(f.ob(k), f.o(k - 1))) return false;
  if (!A(f.o(s + 6), f.xp(s)) || A(f.ob(s + 6), f.o(s + 5))) return false;
  Put(fan, s, {-1, 1, -1, 1, -1, 1, -1});
  return true;
}

bool brQuadRemesh::MatchV8(Fan &fan, int s) {
  FanAt f{fan};
  for (int i = 0; i < 4; i++)
    if (!A(f.h(s + i), f.h(s + i + 4))) return false;
  // The rim test must hold at even positions and fail at odd ones. This strict alternation tells
  // the spokes to keep from the diagonals to remove, and since it repeats every two spokes, the
  // caller needs to try just starts 0 and 1.
  for (int i = 0; i < 8; i++)
    if (A(f.o(s + i), f.ob(s + i + 1)) != (i % 2 == 0)) return false;
  Put(fan, s, {-1, 1, -1, 1, -1, 1, -1, 1});
  return true;
}

bool brQuadRemesh::MatchV6Line(Fan &fan, int s, bool *firm) {
  FanAt f{fan};
  *firm = false;
  if (!A(f.h(s), f.h(s + 4))) return false;
  int I = A(f.x(s + 5), f.xp(s)) + A(f.o(s + 2), f.ob(s + 3));
  if (I < 1) return false;
  // Gives the benefit of the doubt: an end vertex fails only if it has six spokes, both
  // neighbouring faces pass Faced, and the line does not carry on to the spoke three steps across.
  auto side = [&](brHalf *h, brVertex *w, brHalf *o1, brHalf *o2) {
    if (Valence(w) == 6 && Faced(o1) && Faced(M(o2))) {
      brHalf *m = M(h);
      return A(m, R(R(R(m)))) ? 1 : 0;
    }
    return 1;
  };
  int F1 = side(f.h(s), f.w(s), f.ob(s + 1), f.x(s));
  int F2 = side(f.h(s + 4), f.w(s + 4), f.ob(s + 4), f.xp(s + 5));
  if (F1 + F2 < 1) return false;
  int X = A(f.o(s + 4), f.xp(s + 5)) + A(f.ob(s + 1), f.x(s));
  if (X < 1) return false;
  if (A(f.ob(s + 4), f.o(s + 3)) || A(f.ob(s + 2), f.o(s + 1))) return false;
  if (!TriLoop(f.ob(s)) || !TriLoop(f.ob(s + 5))) return false;
  Put(fan, s, {-1, 1, -1, 1, -1, -1});
  *firm = A(f.h(s + 2), f.h(s + 5)) && I + X > 2 && F1 + F2 == 2;
  return true;
}

// Two lines, s with s + 3 and s + 1 with s + 4, are taken as grid lines, and the remaining
// opposite pair s + 2 and s + 5 becomes the candidate diagonal. Starts 0, 1 and 2 write to the
// pairs 2/5, 3/0 and 4/1, so several can match one vertex without overwriting each other.
bool brQuadRemesh::MatchV6Grid(Fan &fan, int s, bool *firm) {
  FanAt f{fan};
  *firm = false;
  if (!A(f.h(s), f.h(s + 3)) || !A(f.h(s + 1), f.h(s + 4))) return false;
  bool third = A(f.h(s + 2), f.h(s + 5));
  int count = A(f.o(s), f.ob(s + 1)) + A(f.x(s + 1), M(f.h(s + 1))) + A(f.o(s + 3), f.ob(s + 4)) +
              A(f.x(s + 4), M(f.h(s + 4)));
  if (count < 3) return false;
  if (A(f.ob(s), f.o(s - 1)) || A(f.ob(s + 3), f.o(s + 2))) return false;
  if (!TriLoop(f.x(s + 1)) || !TriLoop(f.x(s + 4))) return false;
  // A value of 2 means removable but undecided. From here on the function returns true whatever
  // happens; the remaining tests only decide whether the 2 is raised to 1.
  fan.value[(s + 2) % 6] = 2;
  fan.value[(s + 5) % 6] = 2;
  if (!third || count != 4) return true;
  double t = Eps()->DistTol();
  brVector c = Pos(f.h(s)->HfVx());
  double L[6];
  brVector u[6];
  for (int i = 0; i < 6; i++) {
    brVector d = Pos(f.w(s + i)) - c;
    L[i] = d.Length();
    if (L[i] <= t) return true;
    u[i] = d / L[i];
  }
  // A diagonal of a split quad should be longer than its sides, so both candidates must exceed
  // each of the four other spokes by more than the tolerance.
  for (int lng : {2, 5})
    for (int sh : {0, 1, 3, 4})
      if (!(L[lng] > L[sh] + t)) return true;
  auto sq = [](double v) { return v * v; };
  // Sums the squared cosines of the four angles between the grid spokes. The limit is 4 *
  // cos²(75°), about 0.268, so four right angles give 0 and pass, while four angles of 70° give
  // about 0.468 and fail.
  double sum = sq(u[0] * u[1]) + sq(u[1] * u[3]) + sq(u[3] * u[4]) + sq(u[4] * u[0]);
  if (!(sum < 4 * sq(std::cos(5 * kPi / 12)))) return true;
  fan.value[(s + 2) % 6] = 1;
  fan.value[(s + 5) % 6] = 1;
  *firm = true;
  return true;
}

// Returns 0 unless the vertex is ringed by three to eight triangles on faces with a single loop.
// Results fall into bit groups that later code tests by mask: 16 to 20 carry 0x10, 32 and 33 carry
// 0x20, 64 and 65 carry 0x40, and 128 is a six-valent vertex that fits no pattern.
int brQuadRemesh::ClassifyVertex(brVertex *v, Fan *fan) {
  *fan = Fan();
  brHalf *h0 = v ? v->VxHf() : nullptr;
  if (!h0 || !h0->HfEd()) return 0;
  int n = 0;
  for (brHalf *h = h0; h && h->HfEd();) {
    brLoop *l = h->HfLp();
    brFace *fc = l ? l->LpFc() : nullptr;
    if (!fc || !fc->TopLp() || fc->TopLp()->NextLp() || LoopSize(l) != 3) return 0;
    // Tested before storing, so a ninth spoke ends the search instead of being written to the fan.
    if (n == 8) return 0;
    fan->h[n++] = h;
    h = R(h);
    if (h == h0) break;
  }
  fan->n = n;
  if (n < 3) return 0;
  bool firm = false;
  switch (n) {
    case 3:
      return MatchPaired(*fan, 0) ? 20 : 0;
    case 4:
      for (int s = 0; s < 4; s++)
        if (MatchPaired(*fan, s)) return 20;
      return MatchV4(*fan) ? 16 : 0;
    case 5:
      for (int s = 0; s < 5; s++)
        if (MatchPaired(*fan, s)) return 20;
      for (int s = 0; s < 5; s++)
        if (MatchV5(*fan, s)) return 17;
      return 0;
    case 6: {
      // The first match wins, so paired faces outrank the line pattern and the line pattern
      // outranks the grid. The paired pattern repeats every two spokes, hence two starts.
      if (MatchPaired(*fan, 0) || MatchPaired(*fan, 1)) return 20;
      for (int s = 0; s < 6; s++)
        if (MatchV6Line(*fan, s, &firm)) return firm ? 32 : 33;
      bool any = false, anyFirm = false;
      for (int s = 0; s < 3; s++)
        if (MatchV6Grid(*fan, s, &firm)) {
          any = true;
          anyFirm = anyFirm || firm;
        }
      return anyFirm ? 64 : any ? 65 : 128;
    }
    case 7:
      for (int s = 0; s < 7; s++)
        if (MatchV7(*fan, s)) return 18;
      return 0;
    case 8:
      return MatchV8(*fan, 0) || MatchV8(*fan, 1) ? 19 : 0;
    default:
      return 0;
  }
}

namespace {
bool Line16(int c) { return c >= 16 && c <= 20; }
bool Decided(int c) { return Line16(c) || c == 32; }
}  // namespace

// Looks at one quad that v's decision would create. Its diagonal p is either a spoke of v or the
// outer edge of a triangle at v; c is the corner opposite v, and s and b are the two beside it. A
// corner conflicts when its own decision keeps the diagonal or removes one of the quad's sides.
// Conflicts are only flagged, so the classes stay stable while other vertices are examined.
void brQuadRemesh::MarkConflicts(brVertex *v, brHalf *p, brHalf *q, brHalf *r, unsigned flag) {
  if (!p) return;
  bool spoke = V(p) == v;
  brHalf *hk, *hk1;
  if (spoke) {
    hk = p;
    hk1 = R(p);
  } else {
    hk1 = P(p);
    hk = Rm(hk1);
  }
  if (!hk || !hk1) return;
  brVertex *s = V(M(hk1)), *c, *b;
  brHalf *g1 = M(hk1), *g2, *e, *d, *fh;
  if (spoke) {
    c = V(M(hk));
    b = V(M(Rm(hk)));
    g2 = N(hk1);
    e = N(hk);
    d = P(hk);
    fh = M(hk);
  } else {
    brHalf *obk1 = M(p);
    c = V(P(obk1));
    b = V(M(hk));
    g2 = N(obk1);
    e = P(obk1);
    d = M(hk);
    fh = obk1;
  }
  auto kind = [&](brHalf *y) { return y && V(y) == v; };
  auto conflict = [&](brVertex *u) {
    Flag(v, true);
    if (u) Flag(u, true);
  };
  (void)flag;
  int cs = s ? GetClass(s) : 0;
  // The diagonal ends at s only when p is an outer edge, hence the !spoke test. For a grid corner
  // the rule is different: two consecutive entries of v's list must not be of the same kind.
  if (((cs & 0x30) && ((!spoke && GetSpoke(p) == -1) || GetSpoke(g1) == 1 || GetSpoke(g2) == 1)) ||
      ((cs & 0x40) && kind(p) == kind(q)))
    conflict(s);
  int cc = c ? GetClass(c) : 0;
  if ((cc & 0x30) && (GetSpoke(e) == 1 || GetSpoke(M(g2)) == 1 || (spoke && GetSpoke(fh) == -1))) conflict(c);
  int cb = b ? GetClass(b) : 0;
  if (((cb & 0x30) && (GetSpoke(d) == 1 || GetSpoke(M(e)) == 1 || (!spoke && GetSpoke(fh) == -1))) ||
      ((cb & 0x40) && kind(p) == kind(r)))
    conflict(b);
}

int brQuadRemesh::RemovalSpokes(brVertex *v, std::vector<brHalf *> &list) {
  list.clear();
  int c = GetClass(v);
  if (c == 0 || c == 65 || c == 128) return c;
  for (brHalf *h : Outgoing(v))
    if (GetSpoke(h) == 1) list.push_back(h);
  size_t n = list.size();
  if (c == 20 && (n == 0 || n == 1 || n == 3)) return c;
  if (c == 18 && n == 3) {
    brHalf *t0 = list[0], *t1 = list[1], *t2 = list[2];
    if (t0 != R(t2)) return c;
    if (t1 != R(t0))
      list = {t1, t2, t0};
    else if (t2 != R(R(t1)))
      list = {t2, t0, t1};
    return c;
  }
  if ((c == 20 || c == 32 || c == 33) && n >= 2 && list[1] != R(list[0])) std::swap(list[0], list[1]);
  return c;
}

// Gives the spokes to remove now, or -1 when a grid vertex cannot yet be settled. Grid vertices
// have three possible diagonals, and the cut marks left on their edges by already treated
// neighbours pick one.
int brQuadRemesh::QueueSpokes(brVertex *v, std::vector<brHalf *> &list) {
  list.clear();
  int c = GetClass(v);
  if (c == 0 || c == 128 || c == 33) return c;
  if (Decided(c)) return RemovalSpokes(v, list);
  if (c != 64 && c != 65) return c;
  brHalf *K[2] = {nullptr, nullptr}, *O[4] = {nullptr, nullptr, nullptr, nullptr};
  int kn = 0, j = 0;
  for (brHalf *h : Outgoing(v)) {
    if (!HasCut(E(h))) continue;
    if (GetCut(E(h)) != 0) {
      if (kn < 2) K[kn] = h;
      kn++;
    } else {
      if (j < 4) O[j] = h;
      j++;
    }
  }
  auto R3 = [](brHalf *h) { return R(R(R(h))); };
  auto take = [&](brHalf *a, brHalf *b) {
    if (a && b && GetSpoke(a) > 0 && GetSpoke(b) > 0) {
      list = {a, b};
      return c;
    }
    return -1;
  };
  // One edge marked for removal fixes the diagonal, as its partner lies three steps on; two marked
  // edges must be such a pair.
  if (kn == 1 || (kn == 2 && K[1] == R3(K[0]))) {
    if (kn == 1) K[1] = R3(K[0]);
    return take(K[0], K[1]);
  }
  if (kn != 0 || j < 2 || j > 4) return -1;
  brHalf *o = O[0], *s = O[1];
  // With three or four kept edges, opposite ones are reduced to one per line. Kept spokes 0, 1 and
  // 3: spoke 3 is opposite 0, so o = 0 and s = 1 remain, and the adjacent case below takes spokes
  // 5 and 2.
  if (j >= 3) {
    brHalf *r = O[2];
    if (j == 4 && R3(O[3]) != o && R3(O[3]) != s && R3(O[3]) != r) {
      if (R3(r) == o || R3(r) == s)
        r = O[3];
      else if (R3(s) == o)
        s = O[3];
      else
        return -1;
    }
    if (R3(r) != o && R3(r) != s) {
      if (R3(s) == o)
        s = r;
      else
        return -1;
    }
  }
  if (s == R(o)) return take(Rm(o), R(s));
  if (o == R(s)) return take(Rm(s), R(o));
  if (s == R(R(o))) return take(R(o), R(R(R(R(o)))));
  if (o == R(R(s))) return take(R(s), R(R(R(R(s)))));
  return -1;
}

// A triangle that loses neither spoke must lose its outer edge to become part of a quad, so that
// edge gets 1; otherwise it gets 0 and stays. Edges already marked are skipped, so the first
// decision holds. QueueSpokes reads these marks.
void brQuadRemesh::CutOuterEdges(brVertex *v, int d, std::vector<brHalf *> const &list) {
  if (d == 0 || d == 33 || d == 128) return;
  std::vector<brHalf *> hs = Outgoing(v);
  int n = static_cast<int>(hs.size());
  if (n == 0) return;
  auto in = [&](int k) {
    brHalf *h = hs[static_cast<size_t>(((k % n) + n) % n)];
    return std::find(list.begin(), list.end(), h) != list.end();
  };
  for (int k = 0; k < n; k++) {
    brHalf *h1 = hs[static_cast<size_t>((k + 1) % n)];
    if (!TriLoop(h1)) continue;
    brEdge *oe = E(N(h1));
    if (!oe || HasCut(oe)) continue;
    int cw = GetClass(V(M(hs[static_cast<size_t>(k)]))), cw1 = GetClass(V(M(h1)));
    // Around a grid vertex both ends of the outer edge must be grid vertices; around the other
    // classes one is enough.
    bool grid = (d & 0x40) ? ((cw & 0x40) && (cw1 & 0x40)) : ((cw & 0x40) || (cw1 & 0x40));
    if (!grid) continue;
    SetCut(oe, !in(k) && !in(k + 1) ? 1 : 0);
  }
}

// Follows edges through six-valent vertices from each class 32 vertex and checks that the
// decisions along the way agree. An agreeing chain has its inner vertices set to class 32; a
// disagreeing one has its vertices flagged for the demotion that follows.
void brQuadRemesh::Chains(brShell *sh) {
  std::vector<brHalf *> L;
  for (brVertex *v = sh->TopVx(); v; v = v->NextVx()) {
    if (RemovalSpokes(v, L) != 32 || L.size() != 2) continue;
    brHalf *dir[2] = {R(L[0]), R(R(L[1]))};
    std::vector<brHalf *> front, back;
    for (int side = 0; side < 2; side++) {
      brHalf *y = dir[side];
      for (int guard = 0; y && E(y) && !Flagged(E(y)) && guard < 10000000; guard++) {
        if (side == 0)
          front.push_back(M(y));
        else
          back.push_back(y);
        // The flag keeps an edge from entering a second chain and also stops the walk when it
        // comes back round to its start.
        Flag(E(y), true);
        brVertex *u = V(M(y));
        int cu = GetClass(u);
        if (cu == 0 || (cu & 0x10)) break;
        y = Rm(Rm(Rm(M(y))));
      }
    }
    // The front part was collected walking away from the start with mates stored, so reversing it
    // makes the half-edges of the chain run in one direction, ch[t] from u[t] to u[t + 1].
    std::vector<brHalf *> ch(front.rbegin(), front.rend());
    ch.insert(ch.end(), back.begin(), back.end());
    size_t n = ch.size();
    if (n == 0) continue;
    for (brHalf *c : ch)
      if (!c) goto next;
    {
      std::vector<brVertex *> u(n + 1);
      for (size_t t = 0; t < n; t++) u[t] = V(ch[t]);
      u[n] = V(M(ch[n - 1]));
      bool reject = false;
      for (brVertex *x : u) {
        int cx = GetClass(x);
        if (cx == 64 || cx == 65) reject = true;
      }
      if ((GetClass(u[0]) & 0x30) && GetSpoke(ch[0]) != -1) reject = true;
      for (size_t t = 1; t < n && !reject; t++) {
        int cx = GetClass(u[t]);
        if (cx != 32 && cx != 33) continue;
        // An inner vertex must keep the chain edges on both sides and remove the two spokes
        // flanking the edge it was reached by.
        brHalf *pm = M(ch[t - 1]);
        if (GetSpoke(pm) != -1 || GetSpoke(ch[t]) != -1 || GetSpoke(N(ch[t - 1])) != 1 || GetSpoke(Rm(pm)) != 1)
          reject = true;
      }
      int cn = GetClass(u[n]);
      brHalf *lm = M(ch[n - 1]);
      if ((cn & 0x30) && GetSpoke(lm) != -1) reject = true;
      if (Line16(cn) && (GetSpoke(N(ch[n - 1])) != 1 || GetSpoke(Rm(lm)) != 1)) reject = true;
      if (reject) {
        for (brVertex *x : u)
          if (x) Flag(x, true);
        continue;
      }
      for (size_t t = 1; t < n; t++) {
        SetClass(u[t], 32);
        brHalf *a = N(ch[t - 1]), *b = Rm(M(ch[t - 1]));
        for (brHalf *y : Outgoing(u[t])) SetSpoke(y, y == a || y == b ? 1 : -1);
      }
    }
  next:;
  }
}

// Runs in stages, and a limit of 2, 3 or 4 stops after classification, conflict demotion or the
// isolation test. Classification must finish for the whole shell first, since the later stages
// read the neighbours' classes and spoke values.
void brQuadRemesh::ClassifyShell(brShell *sh, int limit) {
  if (!sh) return;
  Fan fan;
  for (brVertex *v = sh->TopVx(); v; v = v->NextVx()) {
    int c = ClassifyVertex(v, &fan);
    if (c != 0 && c != 128)
      for (int k = 0; k < fan.n; k++) SetSpoke(fan.h[k], fan.value[k]);
    SetClass(v, c);
  }
  if (limit == 2) return;
  std::vector<brHalf *> L;
  for (brVertex *v = sh->TopVx(); v; v = v->NextVx()) {
    if (!Decided(GetClass(v))) continue;
    std::vector<brHalf *> hs = Outgoing(v);
    size_t n = hs.size();
    L.clear();
    // Collects one diagonal per quad around v: a removed spoke, or the outer edge of a triangle
    // whose two spokes stay. Values 1, -1, -1, -1, -1 give spoke 0 and three outer edges, four
    // quads in all.
    for (size_t k = 0; k < n; k++) {
      if (GetSpoke(hs[k]) == 1)
        L.push_back(hs[k]);
      else if (GetSpoke(hs[(k + 1) % n]) == -1)
        L.push_back(N(hs[(k + 1) % n]));
    }
    size_t m = L.size();
    for (size_t i = 0; i < m; i++) MarkConflicts(v, L[i], L[(i + 1) % m], L[(i + m - 1) % m], 0x10);
  }
  // Lowers flagged vertices and clears their flags, so the second call sees just those flagged by
  // Chains. Classes 16 to 20 drop to 0, 32 to 33, and 33, 64 and 65 to 128.
  auto demote = [&](bool second) {
    for (brVertex *v = sh->TopVx(); v; v = v->NextVx()) {
      if (!Flagged(v)) continue;
      Flag(v, false);
      int c = GetClass(v);
      if (Line16(c))
        c = 0;
      else if (c == 32)
        c = 33;
      else if (!second || c == 33 || c == 64 || c == 65)
        c = 128;
      SetClass(v, c);
    }
  };
  demote(false);
  if (limit == 3) return;
  for (brVertex *v = sh->TopVx(); v; v = v->NextVx()) {
    int c = GetClass(v);
    if (!Decided(c)) continue;
    bool near = false;
    for (brHalf *h : Outgoing(v))
      if (Decided(GetClass(V(M(h))))) near = true;
    // A decided vertex with no decided neighbour loses its status. Changing classes during the
    // pass is harmless, because a vertex dropped here was no decided neighbour's support.
    if (!near) SetClass(v, c == 32 ? 33 : 0);
  }
  if (limit == 4) return;
  Chains(sh);
  demote(true);
  for (brEdge *e = sh->TopEd(); e; e = e->NextEd()) Flag(e, false);
}
