// The RSS tree: node fitting, the top-down build, the pair walk of the distance query and
// the tree's debug log.
#include "brRSSTree.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "brError.h"
#include "brGeomEps.h"
#include "brPolyDist.h"

namespace E = brGeomEps;

namespace {

constexpr char kSrc[] = "brRSSTree";

// The tree's work lists (triangle lists, the build stack, the pair lists of a query) are the
// kernel's arrays: storage they cannot get is the array's error, not the standard library's.
[[noreturn]] void ListNoMemory() { throw brErrNoMemory(brArrayImpl::kSrc, brArrayImpl::kLineAny); }
constexpr int kLineCopy = 1690;
constexpr int kLineLeaf = 1723;
constexpr int kLineChild = 1893;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Process-wide node serial; wraps instead of overflowing in a long-running process.
unsigned g_nodeCount = 0;
int NextId() { return static_cast<int>(++g_nodeCount & 0x7fffffffu); }

FILE *g_log = nullptr;

inline brVector const &Pnt(brPolygon const &p, int t, int k) { return p.GetPnt(p.GetIdx(4 * t + k)); }

// The groups of four index entries whose three corners exist; a group naming a point that
// is not there is left out rather than read.
std::vector<int> Triangles(brPolygon const &p) {
  int n = p.IdxSize() / 4, np = p.PntSize();
  std::vector<int> all;
  all.reserve(n);
  for (int t = 0; t < n; t++) {
    int a = p.GetIdx(4 * t), b = p.GetIdx(4 * t + 1), c = p.GetIdx(4 * t + 2);
    if (a >= 0 && b >= 0 && c >= 0 && a < np && b < np && c < np) all.push_back(t);
  }
  return all;
}

// Distinct points used by a triangle list, in point order. A stamp per point (kept across
// calls and sized to the largest set seen) makes each call cost only its own triangles.
class PointSet {
public:
  std::vector<int> const &Of(int const *tris, int n, brPolygon const &p) {
    int np = p.PntSize();
    if (static_cast<int>(stamp.size()) < np) stamp.assign(np, 0);
    if (++cur == 0) {
      std::fill(stamp.begin(), stamp.end(), 0);
      cur = 1;
    }
    pts.clear();
    for (int i = 0; i < n; i++)
      for (int k = 0; k < 3; k++) {
        int v = p.GetIdx(4 * tris[i] + k);
        if (v < 0 || v >= np || stamp[v] == cur) continue;
        stamp[v] = cur;
        pts.push_back(v);
      }
    std::sort(pts.begin(), pts.end());
    return pts;
  }

private:
  std::vector<unsigned> stamp;
  unsigned cur = 0;
  std::vector<int> pts;
};

PointSet &Points() {
  static PointSet s;
  return s;
}

// Cyclic Jacobi rotations on the symmetric 3x3 matrix a; the columns of the accumulated
// rotation, normalised, are the axes.
void brRSSJacobi(double a[3][3], brVector axis[3]) {
  double v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static int const pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int sweep = 0; sweep < 50; sweep++) {
    // The stop test adds the off-diagonal elements with their signs.
    double off = a[0][1] + a[0][2] + a[1][0] + a[1][2] + a[2][0] + a[2][1];
    if (-1e-6 <= off && off <= 1e-6) break;
    for (auto const &pr : pairs) {
      int t = pr[0], u = pr[1];
      if (a[t][u] == 0.0) continue;  // nothing to rotate away (and theta would be 0 / 0)
      double theta = (a[u][u] - a[t][t]) / (2.0 * a[t][u]);
      double tau;
      if (std::fabs(theta) > 1e6)
        tau = a[t][u] / (a[u][u] - a[t][t]);
      else
        tau = (theta < 0.0 ? -1.0 : 1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
      double c = 1.0 / std::sqrt(tau * tau + 1.0), s = tau * c;
      // a = R^T a R, v = v R, with R the plane rotation of the pair.
      for (int i = 0; i < 3; i++) {
        double x = a[i][t], y = a[i][u];
        a[i][t] = c * x - s * y;
        a[i][u] = s * x + c * y;
      }
      for (int j = 0; j < 3; j++) {
        double x = a[t][j], y = a[u][j];
        a[t][j] = c * x - s * y;
        a[u][j] = s * x + c * y;
      }
      for (int i = 0; i < 3; i++) {
        double x = v[i][t], y = v[i][u];
        v[i][t] = c * x - s * y;
        v[i][u] = s * x + c * y;
      }
    }
  }
  for (int j = 0; j < 3; j++) {
    brVector col(v[0][j], v[1][j], v[2][j]);
    double l2 = col.Length2();
    axis[j] = l2 <= E::Dist2() ? brVector() : col / std::sqrt(l2);
  }
}

// Work item of the build: the list of one child of parent, made at the given depth.
struct BuildTask {
  brRSSTree *parent;
  int k;
  std::vector<int> list;
  int depth;
};

}  // namespace

// --- debug log ---

brBool brRSSLogOpen() {
  if (g_log) return 1;
  char const *path = std::getenv("_BR_DBG_RSSTREE");
  if (!path) return 0;
  FILE *f = std::fopen(path, "w+");
  if (!f) return 0;
  std::setvbuf(f, nullptr, _IONBF, 0);
  g_log = f;
  return 1;
}

int brRSSLog(char const *fmt, ...) {
  if (!brRSSLogOpen()) return 0;
  va_list ap;
  va_start(ap, fmt);
  int r = std::vfprintf(g_log, fmt, ap);
  va_end(ap);
  return r;
}

// --- nodes ---

brRSSNode::brRSSNode(NoFit) : r(0.0), id(NextId()), sr(0.0), len1(0.0), len2(0.0) {}

brRSSNode::brRSSNode(int const *tris, int n, brPolygon const &p)
    : r(0.0), id(NextId()), sr(0.0), len1(0.0), len2(0.0) {
  Fit(tris, n, p);
}

void brRSSNode::Fit(int const *tris, int n, brPolygon const &p) {
  if (n <= 0) {
    // No triangle: an empty volume at the origin; no leaf below it has anything to measure.
    c0 = c1 = c2 = brVector();
    r = 0.0;
    for (auto &e : ext) e = brVector();
    sc = nrm = ax1 = ax2 = brVector();
    sr = len1 = len2 = 0.0;
    return;
  }
  brVector m;
  for (int i = 0; i < n; i++) m += Pnt(p, tris[i], 0) + Pnt(p, tris[i], 1) + Pnt(p, tris[i], 2);
  m = m / (3.0 * n);
  double C[3][3] = {};
  for (int i = 0; i < n; i++) {
    brVector a = Pnt(p, tris[i], 0) - m, b = Pnt(p, tris[i], 1) - m, c = Pnt(p, tris[i], 2) - m;
    double A = 0.5 * ((b - a) % (c - a)).Length();
    brVector s = a + b + c;
    double sv[3] = {s.X(), s.Y(), s.Z()}, av[3] = {a.X(), a.Y(), a.Z()},
           bv[3] = {b.X(), b.Y(), b.Z()}, cv[3] = {c.X(), c.Y(), c.Z()};
    for (int j = 0; j < 3; j++)
      for (int k = 0; k < 3; k++)
        C[j][k] += A * (sv[j] * sv[k] + av[j] * av[k] + bv[j] * bv[k] + cv[j] * cv[k]);
  }
  for (auto &row : C)
    for (double &x : row) x /= 24.0 * n;
  brVector e[3];
  brRSSJacobi(C, e);

  double lo[3] = {kInf, kInf, kInf}, hi[3] = {-kInf, -kInf, -kInf};
  int loP[3] = {0, 0, 0}, hiP[3] = {0, 0, 0};
  for (int v : Points().Of(tris, n, p)) {
    brVector const &q = p.GetPnt(v);
    for (int j = 0; j < 3; j++) {
      double d = q * e[j];
      if (d < lo[j]) {
        lo[j] = d;
        loP[j] = v;
      }
      if (d > hi[j]) {
        hi[j] = d;
        hiP[j] = v;
      }
    }
  }
  for (int j = 0; j < 3; j++) {
    ext[2 * j] = p.GetPnt(loP[j]);
    ext[2 * j + 1] = p.GetPnt(hiP[j]);
  }
  auto swapAxes = [&](int i, int j) {
    std::swap(e[i], e[j]);
    std::swap(lo[i], lo[j]);
    std::swap(hi[i], hi[j]);
  };
  if (hi[0] - lo[0] > hi[1] - lo[1]) swapAxes(0, 1);
  if (hi[0] - lo[0] > hi[2] - lo[2]) swapAxes(0, 2);
  double tol = E::Dist();
  for (int j = 1; j < 3; j++)
    if (std::fabs(lo[j] - hi[j]) <= tol) hi[j] = lo[j] + 10.0 * tol;
  double mid = (lo[0] + hi[0]) * 0.5;
  r = hi[0] - mid;
  auto frame = [&](double x, double y, double z) { return x * e[0] + y * e[1] + z * e[2]; };
  c0 = frame(mid, lo[1], lo[2]);
  c1 = frame(mid, hi[1], lo[2]);
  c2 = frame(mid, lo[1], hi[2]);
  sc = (c1 + c2) * 0.5;
  sr = (c1 - c2).Length() * 0.5 + r;
  nrm = e[0];
  ax1 = e[1];
  ax2 = e[2];
  len1 = hi[1] - lo[1];
  len2 = hi[2] - lo[2];
}

namespace {

inline double Min(double a, double b) { return b < a ? b : a; }
inline double Max(double a, double b) { return a < b ? b : a; }

// Extent of a volume along the direction u: its four corners' values widened by its radius.
inline void Along(brRSSNode const &v, brVector const &u, double &lo, double &hi) {
  double a0 = u * v.c0, a1 = u * v.c1, a2 = u * v.c2, a3 = a1 + a2 - a0;
  lo = Min(Min(a0, a1), Min(a2, a3)) - v.r;
  hi = Max(Max(a0, a1), Max(a2, a3)) + v.r;
}

// Gap between the two volumes' extents along u; negative when they overlap along it.
inline double Gap(brRSSNode const &x, brRSSNode const &y, brVector const &u) {
  double xl, xh, yl, yh;
  Along(x, u, xl, xh);
  Along(y, u, yl, yh);
  return Max(yl - xh, xl - yh);
}

}  // namespace

double brRSSNode::GapDist(brRSSNode const &x, brRSSNode const &y, double stop) {
  // Cheapest first; each later gap only where the earlier ones have not gone past stop.
  brVector d = y.sc - x.sc;
  double d2 = d.Length2(), dl = std::sqrt(d2);
  double g = dl - x.sr - y.sr;
  if (g > stop) return g;
  g = Max(g, Gap(x, y, x.nrm));
  if (g > stop) return g;
  g = Max(g, Gap(x, y, y.nrm));
  if (g > stop) return g;
  if (dl > 0.0) g = Max(g, Gap(x, y, d / dl));
  return g > 0.0 ? g : 0.0;
}

double brRSSNode::Size() const { return (c1 - c0).Length() * (c2 - c0).Length() * 2.0 * r; }


double brRSSNode::LowerDist(brRSSNode const &x, brRSSNode const &y) {
  brVector R[4] = {x.c0, x.c1, x.c1 + x.c2 - x.c0, x.c2};
  brVector S[4] = {y.c0, y.c1, y.c1 + y.c2 - y.c0, y.c2};
  double d = std::sqrt(brRSSRectDist2(R, S)) - x.r - y.r;
  return d >= 0.0 ? d : 0.0;
}

double brRSSNode::FrameLowerDist(brRSSNode const &x, brRSSNode const &y) {
  brRSSRect R{x.c0, x.ax1, x.ax2, x.nrm, x.len1, x.len2};
  brRSSRect S{y.c0, y.ax1, y.ax2, y.nrm, y.len1, y.len2};
  double d = std::sqrt(brRSSRectFrameDist2(R, S)) - x.r - y.r;
  return d >= 0.0 ? d : 0.0;
}

double brRSSNode::UpperDist(brRSSNode const &x, brRSSNode const &y) {
  double best = kInf;
  for (auto const &a : x.ext)
    for (auto const &b : y.ext) {
      double d = (a - b).Length2();
      if (d < best) best = d;
    }
  return std::sqrt(best);
}

brRSSLeaf::brRSSLeaf(int const *tris, int n, brPolygon const *p)
    : brRSSNode(tris, n, *p), poly(p) {
  if (n <= 0) return;
  idx.Resize(4 * n);
  int *d = idx.Data();
  for (int i = 0; i < n; i++) {
    d[4 * i] = p->GetIdx(4 * tris[i]);
    d[4 * i + 1] = p->GetIdx(4 * tris[i] + 1);
    d[4 * i + 2] = p->GetIdx(4 * tris[i] + 2);
    d[4 * i + 3] = -1;
  }
}

// --- build ---

namespace {

void LogChild(brRSSNode const &c, bool tree, std::vector<int> const &list, int depth) {
  if (!brRSSLogOpen()) return;
  for (int i = 0; i < depth; i++) brRSSLog("  ");
  brRSSLog("[%d] %s %d", c.id, tree ? "tree" : "leaf", static_cast<int>(list.size()));
  if (!tree) {
    brRSSLog(" ( ");
    for (int t : list) brRSSLog("%d ", t);
    brRSSLog(")");
  }
  brRSSLog("\n");
}

template <class T, class... A>
T *NewNode(int line, A &&...a) {
  T *node = new (std::nothrow) T(std::forward<A>(a)...);
  if (!node) throw brErrNoMemory(kSrc, line);
  return node;
}

}  // namespace

brRSSTree::brRSSTree(int const *tris, int n, brPolygon const &p)
    : brRSSNode(tris, n, p), child{nullptr, nullptr}, poly(nullptr) {}

brRSSTree::brRSSTree(brPolygon const &p)
    : brRSSNode(NoFit{}), child{nullptr, nullptr}, poly(nullptr) {
  try {
    std::vector<int> all = Triangles(p);
    Fit(all.data(), static_cast<int>(all.size()), p);
  } catch (std::bad_alloc const &) {
    ListNoMemory();
  }
  try {
    poly = new (std::nothrow) brPolygon(p.Copy());
    if (!poly) throw brErrNoMemory(kSrc, kLineCopy);
    Build();
  } catch (...) {
    Destroy();
    try {
      throw;
    } catch (std::bad_alloc const &) {
      ListNoMemory();
    }
  }
}

bool brRSSTree::Split(std::vector<int> const &l, brRSSNode const &nd, brPolygon const &p,
                      std::vector<int> &out0, std::vector<int> &out1) {
  int n = static_cast<int>(l.size());
  out0.clear();
  out1.clear();
  if (n <= 3) return false;

  // Big triangles (squared double areas from ten times the median up) go apart.
  std::vector<double> v(n);
  for (int i = 0; i < n; i++)
    v[i] = ((Pnt(p, l[i], 1) - Pnt(p, l[i], 0)) % (Pnt(p, l[i], 2) - Pnt(p, l[i], 0))).Length2();
  std::vector<double> s(v);
  std::nth_element(s.begin(), s.begin() + n / 2, s.end());
  double T = 10.0 * s[n / 2];
  for (int i = 0; i < n; i++) (v[i] < T ? out0 : out1).push_back(l[i]);
  if (!out0.empty() && !out1.empty()) return true;

  brVector g;
  std::vector<int> const &pts = Points().Of(l.data(), n, p);
  for (int q : pts) g += p.GetPnt(q);
  if (!pts.empty()) g = g / static_cast<double>(pts.size());

  brVector d1 = nd.c1 - nd.c0, d2 = nd.c2 - nd.c0;
  brVector dirs[2] = {d1, d2};
  if (d1.Length2() < d2.Length2()) std::swap(dirs[0], dirs[1]);
  int limit = n > 10 ? 4 * n / 5 : 2 * n / 3;
  double sizeN = -1.0;
  for (auto const &d : dirs) {
    out0.clear();
    out1.clear();
    double l2 = d.Length2();
    brVector u = l2 <= E::Dist2() ? brVector() : d / std::sqrt(l2);
    double sg = u * g;
    for (int t : l) {
      brVector q = (Pnt(p, t, 0) + Pnt(p, t, 1) + Pnt(p, t, 2)) * 0.3333333333333333;
      (u * q < sg ? out0 : out1).push_back(t);
    }
    int n0 = static_cast<int>(out0.size()), n1 = static_cast<int>(out1.size());
    if (n0 < limit && n1 < limit) return true;
    if (n <= 5 && n0 > 0 && n1 > 0) {
      brRSSNode a(out0.data(), n0, p), b(out1.data(), n1, p);
      if (sizeN < 0.0) sizeN = nd.Size();
      if (a.Size() < 0.7 * sizeN && b.Size() < 0.7 * sizeN) return true;
    }
  }
  return false;
}

void brRSSTree::Build() {
  brPolygon const &p = *poly;
  std::vector<int> all = Triangles(p), l0, l1;
  int n = static_cast<int>(all.size());
  if (!Split(all, *this, p, l0, l1)) {
    child[0] = NewNode<brRSSLeaf>(kLineLeaf, all.data(), n, poly);
    return;
  }
  MakeChildren(p, std::move(l0), std::move(l1), 0);
}

void brRSSTree::MakeChildren(brPolygon const &p, std::vector<int> k0, std::vector<int> k1, int depth) {
  // Depth first, child 0 with its whole subtree before child 1, on an explicit stack so
  // that a lopsided tree cannot exhaust the call stack.
  std::vector<BuildTask> stack;
  stack.push_back({this, 1, std::move(k1), depth});
  stack.push_back({this, 0, std::move(k0), depth});
  std::vector<int> a, b;
  while (!stack.empty()) {
    BuildTask task = std::move(stack.back());
    stack.pop_back();
    bool divide = Split(task.list, *task.parent, p, a, b);
    int cnt = static_cast<int>(task.list.size());
    brRSSNode *c;
    if (divide)
      c = NewNode<brRSSTree>(kLineChild, task.list.data(), cnt, p);
    else
      c = NewNode<brRSSLeaf>(kLineChild, task.list.data(), cnt, &p);
    task.parent->child[task.k] = c;
    LogChild(*c, divide, task.list, task.depth);
    if (divide) {
      brRSSTree *t = static_cast<brRSSTree *>(c);
      stack.push_back({t, 1, std::move(b), task.depth + 1});
      stack.push_back({t, 0, std::move(a), task.depth + 1});
      a.clear();
      b.clear();
    }
  }
}

brRSSTree::~brRSSTree() { Destroy(); }

void brRSSTree::Destroy() noexcept {
  delete poly;
  poly = nullptr;
  // Children are released without recursion and without asking for memory (a tree may go
  // because memory ran out): an inner node whose second child waits becomes the cell that holds
  // it, linked through its own second slot, and goes when the child is taken up.
  brRSSTree *waiting = nullptr;
  for (auto &c : child) {
    brRSSNode *nd = c;
    c = nullptr;
    while (nd) {
      if (nd->IsLeaf()) {
        delete nd;
        nd = nullptr;
      } else {
        brRSSTree *t = static_cast<brRSSTree *>(nd);
        nd = t->child[0];
        if (t->child[1]) {
          t->child[0] = t->child[1];
          t->child[1] = waiting;
          waiting = t;
        } else {
          t->child[0] = nullptr;
          delete t;
        }
      }
      if (!nd && waiting) {
        brRSSTree *cell = waiting;
        waiting = static_cast<brRSSTree *>(cell->child[1]);
        nd = cell->child[0];
        cell->child[0] = cell->child[1] = nullptr;
        delete cell;
      }
    }
  }
}

// --- distance query ---

void brRSSTree::ExpandPair(Pairs &q, brRSSNode const *x, brRSSNode const *y) {
  auto const *tx = static_cast<brRSSTree const *>(x);
  auto const *ty = static_cast<brRSSTree const *>(y);
  for (int j = 0; j < 2; j++)
    for (int i = 0; i < 2; i++)
      if (tx->child[i] && ty->child[j]) {
        q.push_back(tx->child[i]);
        q.push_back(ty->child[j]);
      }
}

void brRSSTree::Prune(Pairs const &q, Pairs &out, double &bound) {
  out.clear();
  size_t n = q.size();
  std::vector<double> lower(n / 2);
  double least = kInf;
  size_t at = 0;
  for (size_t i = 0; i < n; i += 2) {
    brRSSNode const &x = *q[i], &y = *q[i + 1];
    double d = brRSSNode::LowerDist(x, y);
    lower[i / 2] = d;
    brRSSLog("lower[%d]: id=(%d,%d) d=%lf\n", static_cast<int>(i), x.id, y.id, d);
    if (d < least) {
      least = d;
      at = i;
    }
  }
  double upper = brRSSNode::UpperDist(*q[at], *q[at + 1]);
  if (upper <= bound) bound = upper;
  brRSSLog("upper: min_i=%d d=%lf\n", static_cast<int>(at), bound);
  // The fitted volumes carry rounding: a pair whose triangles share a vertex may get a lower
  // bound a few ulps above the upper bound 0 of that vertex. Pairs within the tolerance of
  // the bound stay.
  double keep = bound + E::Dist();
  for (size_t i = 0; i < n; i += 2)
    if (lower[i / 2] <= keep) {
      out.push_back(q[i]);
      out.push_back(q[i + 1]);
    }
}

// The leaf pairs that survive the level-by-level pruning, all collected first; the walk the
// debug log describes.
void brRSSTree::LeafPairs(brRSSTree const &a, brRSSTree const &b, double &bound, Pairs &r) {
  Pairs q, p;
  r.clear();
  ExpandPair(q, &a, &b);
  for (;;) {
    brRSSLog("prune:\tpair=%d\n", static_cast<int>(q.size()));
    Prune(q, p, bound);
    q.clear();
    if (p.empty()) break;
    bool done = true;
    for (size_t i = 0; i < p.size(); i += 2) {
      brRSSNode const *x = p[i], *y = p[i + 1];
      bool lx = x->IsLeaf(), ly = y->IsLeaf();
      if (lx && ly) {
        r.push_back(x);
        r.push_back(y);
        continue;
      }
      done = false;
      if (lx) {
        auto const *ty = static_cast<brRSSTree const *>(y);
        for (auto const *c : ty->child)
          if (c) {
            q.push_back(x);
            q.push_back(c);
          }
      } else if (ly) {
        auto const *tx = static_cast<brRSSTree const *>(x);
        for (auto const *c : tx->child)
          if (c) {
            q.push_back(c);
            q.push_back(y);
          }
      } else {
        ExpandPair(q, x, y);
      }
    }
    if (done) break;
  }
}

namespace {

// The smallest distance so far and its points (a later pair at an equal distance takes the
// points).
struct LeafMeasure {
  double best = kInf;
  brVector *pa, *pb;

  // Exact measuring of one leaf pair of the logged walk, with its line.
  void Pair(brRSSNode const *x0, brRSSNode const *y0, int i) {
    auto const *x = static_cast<brRSSLeaf const *>(x0);
    auto const *y = static_cast<brRSSLeaf const *>(y0);
    brVector qa, qb;
    double d = brRSSTriSetDist(*x->poly, x->idx, *y->poly, y->idx, &qa, &qb, -1.0);
    brRSSLog("Dist[%d]:\tpair=(%d,%d) size=%dx%d d=%lf\n", i, x->id, y->id,
             x->idx.Size() / 4, y->idx.Size() / 4, d);
    if (d <= best) {
      best = d;
      if (d == kInf) return;  // a leaf without triangles leaves the points as they were
      if (pa) *pa = qa;
      if (pb) *pb = qb;
    }
  }
};

// The same answer without the log, depth first and nearest pair first, so that the first
// leaves measured already give a tight bound for everything after them.
//
// The pairs form one fixed tree: a pair of inner nodes has the child pairs (x0, y0), (x1, y0),
// (x0, y1), (x1, y1), a leaf paired with an inner node the pairs with that node's children.
// The level-by-level walk meets the leaf pairs level by level and, within a level, in the
// order of their paths from the top (child pair numbers, first step first); at equal
// distances the last of them gives the points. Each pair visited here remembers its level
// and its step so that ties are settled in that same order.
class DepthFirst {
public:
  DepthFirst(LeafMeasure &m) : m(m) {}

  void Run(brRSSTree const &a, brRSSTree const &b) {
    Children(&a, &b, -1, 0);
    while (!stack.empty()) {
      Item it = stack.back();
      stack.pop_back();
      if (it.lower > Keep()) continue;
      brRSSNode const *x = it.x, *y = it.y;
      if (x->IsLeaf() && y->IsLeaf())
        Measure(it);
      else
        Children(x, y, it.trail, trail[it.trail].level);
    }
  }

private:
  struct Item {
    brRSSNode const *x, *y;
    double lower;
    int trail;  // the pair's entry in the trail
  };
  struct Step {
    int up;     // the parent pair's entry, -1 at the top
    int level;  // 1 for the child pairs of the two roots
    int k;      // number of the pair among its parent's child pairs
  };

  // Pairs whose lower bound passes this cannot hold the nearest triangles.
  double Keep() const { return (bound < m.best ? bound : m.best) + E::Dist(); }

  // The child pairs of (x, y) that can still come within the best distance, pushed so that
  // the nearest is taken next.
  void Children(brRSSNode const *x, brRSSNode const *y, int up, int level) {
    brRSSNode const *xs[2] = {x, nullptr}, *ys[2] = {y, nullptr};
    if (!x->IsLeaf()) {
      auto const *t = static_cast<brRSSTree const *>(x);
      xs[0] = t->child[0];
      xs[1] = t->child[1];
    }
    if (!y->IsLeaf()) {
      auto const *t = static_cast<brRSSTree const *>(y);
      ys[0] = t->child[0];
      ys[1] = t->child[1];
    }
    // Lower bounds first, the cheap gaps before the rectangles; then the extreme vertices of
    // the pairs left give upper bounds, which may rule out some of their siblings.
    struct Cand {
      brRSSNode const *x, *y;
      int k;
      double lower, upper;
    } cand[4];
    int c = 0;
    double keep = Keep();
    for (int j = 0; j < 2; j++)
      for (int i = 0; i < 2; i++) {
        brRSSNode const *cx = xs[i], *cy = ys[j];
        if (!cx || !cy) continue;
        double d = brRSSNode::GapDist(*cx, *cy, keep);
        if (d > keep) continue;
        d = Max(d, brRSSNode::FrameLowerDist(*cx, *cy));
        if (d > keep) continue;
        double u = kInf;
        if (m.best == kInf) {
          u = brRSSNode::UpperDist(*cx, *cy);
          if (u < bound) bound = u;
        }
        cand[c++] = {cx, cy, i + 2 * j, d, u};
      }
    keep = Keep();
    Item found[4];
    double foundUp[4];
    int n = 0;
    for (int k = 0; k < c; k++) {
      Cand const &cd = cand[k];
      if (cd.lower > keep) continue;
      trail.push_back({up, level + 1, cd.k});
      Item it{cd.x, cd.y, cd.lower, static_cast<int>(trail.size()) - 1};
      int at = n++;
      // Farthest first in the stack, nearest on top; equal lower bounds by the upper ones.
      while (at > 0 && (found[at - 1].lower < cd.lower ||
                        (found[at - 1].lower == cd.lower && foundUp[at - 1] < cd.upper))) {
        found[at] = found[at - 1];
        foundUp[at] = foundUp[at - 1];
        at--;
      }
      found[at] = it;
      foundUp[at] = cd.upper;
    }
    for (int k = 0; k < n; k++) stack.push_back(found[k]);
  }

  void Measure(Item const &it) {
    auto const *x = static_cast<brRSSLeaf const *>(it.x);
    auto const *y = static_cast<brRSSLeaf const *>(it.y);
    brVector qa, qb;
    double d =
        brRSSTriSetDistBelow(*x->poly, x->idx, *y->poly, y->idx, &qa, &qb, -1.0, Min(m.best, bound));
    if (d > m.best || d == kInf) return;
    if (d == m.best && bestTrail >= 0 && !Later(it.trail, bestTrail)) return;
    m.best = d;
    bestTrail = it.trail;
    if (m.pa) *m.pa = qa;
    if (m.pb) *m.pb = qb;
  }

  // Whether the level-by-level walk meets pair a after pair b.
  bool Later(int a, int b) const {
    if (trail[a].level != trail[b].level) return trail[a].level > trail[b].level;
    // Same level: compare the paths from the top.
    std::vector<int> pa, pb;
    for (int e = a; e >= 0; e = trail[e].up) pa.push_back(trail[e].k);
    for (int e = b; e >= 0; e = trail[e].up) pb.push_back(trail[e].k);
    return std::lexicographical_compare(pb.rbegin(), pb.rend(), pa.rbegin(), pa.rend());
  }

  LeafMeasure &m;
  double bound = kInf;  // least upper bound from extreme vertices so far
  std::vector<Item> stack;
  std::vector<Step> trail;
  int bestTrail = -1;
};

}  // namespace

double brRSSTree::Dist(brRSSTree const &other, brVector *pa, brVector *pb) const {
  LeafMeasure m;
  m.pa = pa;
  m.pb = pb;
  try {
    if (brRSSLogOpen()) {
      double bound = kInf;
      Pairs r;
      LeafPairs(*this, other, bound, r);
      for (size_t i = 0; i < r.size(); i += 2) m.Pair(r[i], r[i + 1], static_cast<int>(i));
    } else {
      DepthFirst walk(m);
      walk.Run(*this, other);
    }
  } catch (std::bad_alloc const &) {
    ListNoMemory();
  }
  return m.best;
}

// --- the polygon-set distance's tree path ---

namespace {

double TreeDist(brPolygon const &a, brPolygon const &b, brVector *pa, brVector *pb) {
  brRSSTree ta(a), tb(b);
  brVector qa, qb;
  double d = ta.Dist(tb, &qa, &qb);
  if (pa) *pa = qa;
  if (pb) *pb = qb;
  return d;
}

// The polygon sets measure each other through these trees wherever this module is linked.
struct InstallTreeDist {
  InstallTreeDist() { brPolygonTreeDist = TreeDist; }
} g_installTreeDist;

}  // namespace
