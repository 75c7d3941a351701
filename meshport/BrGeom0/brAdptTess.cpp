// Adaptive sampling machinery: sample nodes, the span queue and the grid operations.
#include "brAdptTess.h"

#include <cmath>
#include <new>

#include "brEps.h"
#include "brGeomEps.h"

namespace {

constexpr char kSrc[] = "brAdptTess";
constexpr int kLineSplit = 453;  // a node for a curve span split
constexpr int kLineGrid = 487;   // a grid node


// Unit vector, zero when degenerate by the squared distance tolerance.
brVector UnitOrZero(brVector v) {
  // Both the argument and the cut-off are squared, so the root is only taken once the vector is
  // known to be long enough to divide by.
  double l2 = v.Length2();
  if (l2 <= brGeomEps::Dist2()) return brVector();
  return v / std::sqrt(l2);
}

}  // namespace

// ---- nodes -----------------------------------------------------------------------

brMemPool brAdptNode::MemPool(128, 1024);

void *brAdptNode::operator new(std::size_t size) { return PoolNew(size, MemPool); }
void brAdptNode::operator delete(void *p) { PoolDelete(p, MemPool); }
void brAdptNode::ReleasePool() { PoolFlush(MemPool); }

// Puts p straight after this node. p's own links are overwritten, so it must arrive as a single
// unlinked node; anything that followed it would be cut off.
void brAdptNode::Insert(brAdptNode *p) {
  p->Next = Next;
  p->Prev = this;
  if (Next) Next->Prev = p;
  Next = p;
}

// Unlinks the node without freeing it and without touching its Pair; the caller owns what is
// returned.
brAdptNode *brAdptNode::Remove() {
  if (Prev) Prev->Next = Next;
  if (Next) Next->Prev = Prev;
  Next = Prev = nullptr;
  return this;
}

// Appends the second list but drops its first node, which stands for the same place as this list's
// tail: a-b joined with c-d gives a-b-d and deletes c. second must be the head of a separate list.
void brAdptNode::Join(brAdptNode *second) {
  if (!second) return;
  brAdptNode *tail = this;
  while (tail->Next) tail = tail->Next;
  // Read before Remove, which clears second's links.
  brAdptNode *rest = second->Next;
  second->Remove();
  delete second;
  if (rest) {
    rest->Prev = tail;
    tail->Next = rest;
  }
}

// ---- span queue ------------------------------------------------------------------

brAdptQueue::brAdptQueue() : m_ring(100), m_head(0), m_count(0) {
  for (int i = 0; i < 100; i++) m_ring[i] = nullptr;
}

// Gives the slot for the next entry and doubles a full ring first. With size 100, head 30 and 100
// entries, slots 0 to 29 move to 100 to 129 and the result is 130. Callers must read the ring size
// afterwards, since it may have changed.
int brAdptQueue::BackIndex() {
  int size = m_ring.Size();
  if (m_count >= size) {
    // Entries before the head move behind the old end so the live ones stay in ring order.
    if (size > (1 << 29)) throw brErrNoMemory(kSrc, kLineSplit);
    try {
      m_ring.Resize(size * 2);  // unchanged when refused
    } catch (brErrNoMemory const &) {
      throw brErrNoMemory(kSrc, kLineSplit);
    }
    for (int i = size; i < size * 2; i++) m_ring[i] = nullptr;
    for (int i = 0; i < m_head; i++) {
      m_ring[size + i] = m_ring[i];
      m_ring[i] = nullptr;
    }
    size *= 2;
  }
  int i = m_head + m_count;
  return i >= size ? i - size : i;
}

void brAdptQueue::Push(brAdptNode *n) {
  int i = BackIndex();
  m_ring[i] = n;
  ++m_count;
}

// Adds a pair unless the same ordered pair is queued already, in which case it returns 0. The last
// pair is kept twice: adding P, Q and R gives P P, then P Q Q, then P Q R R. The new pair
// therefore overwrites the trailing copy and is pushed once more.
int brAdptQueue::AddPair(brAdptNode *a, brAdptNode *b) {
  if (m_count == 0) {
    PushPair(a, b);
    PushPair(a, b);
    return 1;
  }
  int size = m_ring.Size();
  for (int k = 0; k + 1 < m_count; k += 2) {
    int i = (m_head + k) % size, j = (m_head + k + 1) % size;
    if (m_ring[i] == a && m_ring[j] == b) return 0;
  }
  int last = (m_head + m_count - 2) % size, next = (m_head + m_count - 1) % size;
  m_ring[last] = a;
  m_ring[next] = b;
  PushPair(a, b);
  return 1;
}

void brAdptQueue::Front(brAdptNode **a, brAdptNode **b) const {
  if (m_count <= 0) {
    *a = *b = nullptr;
    return;
  }
  int size = m_ring.Size();
  *a = m_ring[m_head];
  *b = m_ring[m_head + 1 < size ? m_head + 1 : 0];
}

// Not const because BackIndex may grow the ring. The index is fetched before the size so that both
// describe the same ring; with i = 0 and size 100 the pair sits in slots 98 and 99.
void brAdptQueue::Back(brAdptNode **a, brAdptNode **b) {
  if (m_count <= 0) {
    *a = *b = nullptr;
    return;
  }
  int i = BackIndex(), size = m_ring.Size();
  *a = m_ring[(i - 2 + size) % size];
  *b = m_ring[(i - 1 + size) % size];
}

// Empties the first slot that holds n and lowers the count, but leaves the head where it is;
// PopPair advances it.
void brAdptQueue::Remove(brAdptNode *n) {
  int size = m_ring.Size();
  for (int k = 0; k < m_count; k++) {
    std::size_t i = static_cast<std::size_t>((m_head + k) % size);
    if (m_ring[i] == n) {
      m_ring[i] = nullptr;
      break;
    }
  }
  --m_count;
}

void brAdptQueue::PopPair() {
  if (m_count <= 0) return;
  int size = m_ring.Size();
  // Passing the head entry makes the search inside Remove end at its first step.
  Remove(m_ring[m_head]);
  m_head = m_head + 1 < size ? m_head + 1 : 0;
  if (m_count > 0) {
    Remove(m_ring[m_head]);
    m_head = m_head + 1 < size ? m_head + 1 : 0;
  }
  if (m_count <= 0) {
    m_count = 0;
    m_head = 0;
  }
}

// Decides the front pair (a, b) from the curve point m at parameter t: returns 0 after dropping
// the pair as fine enough, or 1 after splitting it. As PopPair is used either way, a and b must be
// the pair at the front.
int brAdptQueue::TestCvSeg(brVector const &m, double t, brAdptNode *a, brAdptNode *b, double tol,
                           double step, double minlen) {
  brVector d = b->Pnt - a->Pnt;
  double f = d.Length2();
  bool split;
  // The step limit is tested first, so a chord that is too long is split even when minlen would
  // have stopped it.
  if (step > 0.0 && f > step * step) {
    split = true;
  } else if (minlen > 0.0 && f <= minlen * minlen) {
    split = false;
  } else {
    // The chord's midpoint serves as the foot when the chord is too short to project on or when m
    // projects onto or beyond an end.
    brVector foot = (a->Pnt + b->Pnt) / 2.0;
    double dt = brGeomEps::Dist();
    if (f < -brGeomEps::Dist2() || f > brGeomEps::Dist2()) {
      double s = ((m - a->Pnt) * d) / f;
      if (s > dt && 1.0 - s > dt) foot = a->Pnt + s * d;
    }
    double e = (m - foot).Length2();
    // Compares squares, with a margin of one distance tolerance: tol 0.1 and dt 0.001 split above
    // 0.0102, a deviation of about 0.101.
    split = e - tol * tol > 2.0 * tol * dt;
  }
  if (!split) {
    PopPair();
    return 0;
  }
  SplitCvSeg(m, t, a, b);
  return 1;
}

// Replaces the front pair by its two halves at the back, so the waiting spans are tested before
// the halves are.
void brAdptQueue::SplitCvSeg(brVector const &m, double t, brAdptNode *a, brAdptNode *b) {
  PopPair();
  brAdptNode *n;
  try {
    n = new brAdptNode(t, m);
  } catch (brErrNoMemory const &) {
    throw brErrNoMemory(kSrc, kLineSplit);
  }
  // Linked first: should the queue fail to grow, the list's owner still frees the node.
  a->Insert(n);
  PushPair(a, n);
  PushPair(n, b);
}

// ---- grid --------------------------------------------------------------------------

brAdptNode *brAdptTess::NewNode(double prm, brVector const &pnt, brAdptNode *prev) const {
  brAdptNode *n;
  try {
    n = new brAdptNode(prm, pnt);
  } catch (brErrNoMemory const &) {
    throw brErrNoMemory(kSrc, kLineGrid);
  }
  if (prev) prev->Insert(n);
  return n;
}

// Adds a grid line at parameter t between a and b. For each node r of the line through a, cross
// goes into the list of the line that crosses there, and own joins the new line's list; LinkPair
// ties the two. Points missing from pts become zero vectors.
void brAdptTess::InsertLine(brArray<brVector> const &pts, double t, brAdptQueue *queue, brAdptNode *a,
                            brAdptNode *b) const {
  brAdptNode *last = nullptr;
  int i = 0;
  for (brAdptNode *r = a->Pair; r; r = r->Next, ++i) {
    // Both nodes exist before either is linked, so a refused one leaves every list whole.
    brAdptNode *own = NewNode(r->Prm, i < pts.Size() ? pts[i] : brVector(), nullptr);
    brAdptNode *cross;
    try {
      cross = NewNode(t, i < pts.Size() ? pts[i] : brVector(), nullptr);
    } catch (...) {
      delete own;
      throw;
    }
    r->Pair->Insert(cross);
    if (last) last->Insert(own);
    last = own;
    LinkPair(cross, own);
  }
  if (queue) {
    // The first cross node was inserted right after a, so it is the new line's node between a and
    // b.
    brAdptNode *mid = a->Next;
    queue->PopPair();
    queue->PushPair(a, mid);
    queue->PushPair(mid, b);
  }
}

// Triangulates the strip between the lines through a and b. Both lines are walked in step, so b's
// needs at least as many nodes as a's, and neither may be empty. Cell j yields triangles 2j and 2j
// + 1, and triangle k has corners 3k to 3k + 2: cell 2 fills triangles 4 and 5, the latter with
// corners 15 to 17.
void brAdptTess::MeshStrip(brAdptNode *a, brAdptNode *b, int uSpine, int diag, brArray<brVector> *nrm,
                           brArray<brVector> *crn, brArray<double> *centreU, brArray<double> *centreV,
                           brArray<double> *lineU, brArray<double> *lineV, double *bU, double *bV) const {
  // (u, v) of a node of the lines: a column node holds v and its pair u, a row node the reverse.
  auto uv = [uSpine](brAdptNode const *n, double &u, double &v) {
    if (uSpine == 1) {
      v = n->Prm;
      u = n->Pair->Prm;
    } else {
      u = n->Prm;
      v = n->Pair->Prm;
    }
  };
  int m = 0;
  for (brAdptNode *n = a->Pair; n && n->Next; n = n->Next) ++m;
  nrm->Resize(2 * m);
  crn->Resize(6 * m);
  centreU->Resize(2 * m);
  centreV->Resize(2 * m);
  lineU->Resize(m + 1);
  lineV->Resize(m + 1);
  brAdptNode *A = a->Pair, *B = b->Pair;
  uv(A, (*lineU)[0], (*lineV)[0]);
  uv(B, *bU, *bV);
  for (int j = 0; j < m; j++, A = A->Next, B = B->Next) {
    brAdptNode *A1 = A->Next, *B1 = B->Next;
    brAdptNode *tri[2][3];
    // The diagonal runs from A to B1 here and from B to A1 otherwise. All four triangles turn the
    // same way, so the normals agree whichever is chosen.
    if (diag == 1) {
      brAdptNode *t0[3] = {A, B1, A1}, *t1[3] = {A, B, B1};
      for (int k = 0; k < 3; k++) tri[0][k] = t0[k], tri[1][k] = t1[k];
    } else {
      brAdptNode *t0[3] = {A, B, A1}, *t1[3] = {B, B1, A1};
      for (int k = 0; k < 3; k++) tri[0][k] = t0[k], tri[1][k] = t1[k];
    }
    for (int h = 0; h < 2; h++) {
      int k = 2 * j + h;
      brVector const &p0 = tri[h][0]->Pnt, &p1 = tri[h][1]->Pnt, &p2 = tri[h][2]->Pnt;
      (*nrm)[k] = UnitOrZero((p1 - p0) % (p2 - p0));
      (*crn)[3 * k] = p0;
      (*crn)[3 * k + 1] = p1;
      (*crn)[3 * k + 2] = p2;
      double su = 0.0, sv = 0.0;
      for (int c = 0; c < 3; c++) {
        double u, v;
        uv(tri[h][c], u, v);
        su += u;
        sv += v;
      }
      (*centreU)[k] = su * (1.0 / 3.0);
      (*centreV)[k] = sv * (1.0 / 3.0);
    }
    uv(A1, (*lineU)[j + 1], (*lineV)[j + 1]);
  }
}

// Left is meant as seen with n pointing at the viewer: d along x, q towards y and n along z give
// 1. A point on the line, or too close to p to give a direction, gives 0.
brBool brAdptTess::IsLeft(brVector const &p, brVector const &d, brVector const &q, brVector const &n) const {
  brVector w = UnitOrZero(q - p);
  return ((d % w) * n) > 0.0 ? 1 : 0;
}

// The corners must run counter-clockwise about n; points on an edge count as outside, and an edge
// of no length makes every point outside.
brBool brAdptTess::IsInTri(brVector const &q, brVector const &a, brVector const &b, brVector const &c,
                           brVector const &n) const {
  return IsLeft(a, UnitOrZero(b - a), q, n) && IsLeft(b, UnitOrZero(c - b), q, n) &&
                 IsLeft(c, UnitOrZero(a - c), q, n)
             ? 1
             : 0;
}

// Writes the grid row by row with u fastest, so column i of row j lands at j * nu + i. Each row
// must have as many nodes as the u spine, which sets the array sizes. Null outputs are skipped.
void brAdptTess::OutGrid(brAdptNode *uSpine, brAdptNode *vSpine, int *nu, int *nv, brArray<brVector> *prm,
                         brArray<brVector> *pnt, brArray<brVector> *nrm) const {
  long long cu = 0, cv = 0;
  for (brAdptNode *n = uSpine; n; n = n->Next) ++cu;
  for (brAdptNode *n = vSpine; n; n = n->Next) ++cv;
  // Counted in 64 bits so that the product can be checked before it is narrowed to int.
  long long total = cu * cv;
  if (total > 0x7FFFFFFFLL) throw brErrNoMemory(kSrc, kLineGrid);
  if (nu) *nu = static_cast<int>(cu);
  if (nv) *nv = static_cast<int>(cv);
  int size = static_cast<int>(total);
  if (prm) prm->Resize(size);
  if (pnt) pnt->Resize(size);
  if (nrm) nrm->Resize(size);
  int k = 0;
  for (brAdptNode *row = vSpine; row; row = row->Next)
    for (brAdptNode *s = row->Pair; s; s = s->Next, ++k) {
      // The row node holds u and the point; its pair in the column holds v, and its Pnt is output
      // as the normal.
      if (prm) (*prm)[k] = brVector(s->Prm, s->Pair->Prm, 0.0);
      if (pnt) (*pnt)[k] = s->Pnt;
      if (nrm) (*nrm)[k] = s->Pair->Pnt;
    }
}

// Each grid point has a row node and a column node. For 3 columns and 2 rows, 4 nodes go with the
// later columns, 6 with the rows and 2 with the v spine, 12 in all. The order matters: columns are
// reached through the u spine, which is freed as a row, and rows through the v spine, which goes
// last.
void brAdptTess::FreeGrid(brAdptNode *uSpine, brAdptNode *vSpine) const {
  auto freeList = [](brAdptNode *n) {
    while (n) {
      brAdptNode *next = n->Next;
      delete n;
      n = next;
    }
  };
  // Columns after the first, then every row (the u spine among them), then the v spine.
  if (uSpine)
    for (brAdptNode *s = uSpine->Next; s; s = s->Next) freeList(s->Pair);
  brAdptNode *rowHead = vSpine;
  while (rowHead) {
    brAdptNode *next = rowHead->Next;
    freeList(rowHead->Pair);
    rowHead = next;
  }
  freeList(vSpine);
}
