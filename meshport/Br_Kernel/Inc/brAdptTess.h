// Adaptive sampling shared by the curve and surface dividers: pooled sample nodes on doubly
// linked lists, a ring queue of spans read in pairs, the curve span test, and the stateless
// operations that build, triangulate, read out and free a tensor grid of sample lines.
#ifndef BR_ADPT_TESS_H
#define BR_ADPT_TESS_H

#include <cstddef>
#include <vector>

#include "brArray.h"
#include "brMemory.h"
#include "brVector.h"

// One sample: a parameter and the point there. On a grid, Pair is the node that stands for the
// same grid point on the crossing line; curve lists leave it null.
class brAdptNode : public brMemory {
public:
  brAdptNode() : Prm(0.0), Next(nullptr), Prev(nullptr), Pair(nullptr) {}
  brAdptNode(double prm, brVector const &pnt) : Prm(prm), Pnt(pnt), Next(nullptr), Prev(nullptr), Pair(nullptr) {}
  ~brAdptNode() override {}

  // Links p right after this node.
  void Insert(brAdptNode *p);
  // Unlinks this node from its list and returns it.
  brAdptNode *Remove();
  // Called on a list's head: drops second (which stands for this list's tail sample) and links
  // what followed it after the tail. Nothing when second is null.
  void Join(brAdptNode *second);

  static void *operator new(std::size_t size);
  static void operator delete(void *p);
  // Returns the nodes kept on the free list to their chunks.
  static void ReleasePool();
  // 128 nodes per chunk, at most 1024 released nodes kept.
  static brMemPool MemPool;

  double Prm;
  brVector Pnt;
  brAdptNode *Next;
  brAdptNode *Prev;
  brAdptNode *Pair;
};

// Ring of node pointers read two at a time: each pair is a span (start node, end node).
class brAdptQueue {
public:
  brAdptQueue();
  brAdptQueue(brAdptQueue const &) = delete;
  brAdptQueue &operator=(brAdptQueue const &) = delete;
  ~brAdptQueue() {}

  int Count() const { return m_count; }
  void Push(brAdptNode *n);
  void PushPair(brAdptNode *a, brAdptNode *b) { Push(a); Push(b); }
  // Queues the span unless it is already queued: on an empty queue it goes in twice (the span
  // and the end-of-pass marker), else it takes the marker's place and is copied as the new
  // marker. 1 when added.
  int AddPair(brAdptNode *a, brAdptNode *b);
  // The span at the head (both null when empty) and the last span (both null when empty).
  void Front(brAdptNode **a, brAdptNode **b) const;
  void Back(brAdptNode **a, brAdptNode **b);
  // Clears the first live entry equal to n; the count drops by one whatever was found.
  void Remove(brAdptNode *n);
  // Drops the span at the head.
  void PopPair();
  // Decides the front span (a, b) of a curve queue from the point m at its middle parameter t:
  // accepted (popped) or split at (t, m). 1 when split.
  int TestCvSeg(brVector const &m, double t, brAdptNode *a, brAdptNode *b, double tol, double step,
                double minlen);
  // Pops the front span (a, b) and queues its halves at (t, m) at the back.
  void SplitCvSeg(brVector const &m, double t, brAdptNode *a, brAdptNode *b);

private:
  // Index behind the last live entry; doubles the ring first when it is full.
  int BackIndex();
  brArray<brAdptNode *> m_ring;  // one division's spans; never shared
  int m_head;
  int m_count;
};

// The grid operations. Rows hold u values, columns v values; row 0 is the u spine (its node at
// u_i is paired with the head of column i), column 0 the v spine (its node at v_j with the head
// of row j).
class brAdptTess {
public:
  brAdptTess() {}
  ~brAdptTess() {}

  // A new node, linked after prev when given.
  brAdptNode *NewNode(double prm, brVector const &pnt, brAdptNode *prev) const;
  void LinkPair(brAdptNode *a, brAdptNode *b) const { a->Pair = b; b->Pair = a; }
  // Inserts the line at parameter t right after the line at spine node a (b is its neighbour),
  // with pts holding its points at the crossings of the line at a in order. With a queue, the
  // front span (a, b) is replaced by its two halves at the back.
  void InsertLine(brArray<brVector> const &pts, double t, brAdptQueue *queue, brAdptNode *a,
                  brAdptNode *b) const;
  // Triangulates the strip between the lines at spine nodes a and b (uSpine: they lie on the u
  // spine, so the lines are columns); two triangles per cell, cut along diagonal 1 (lower-lower
  // to upper-upper corner) or 2. Triangle k has its unit normal at nrm[k], corners at
  // crn[3k..3k+2] and the mean (u, v) of its corners; lineU/lineV hold the (u, v) of the line
  // at a at every crossing, bU/bV that of the first node of the line at b.
  void MeshStrip(brAdptNode *a, brAdptNode *b, int uSpine, int diag, brArray<brVector> *nrm,
                 brArray<brVector> *crn, brArray<double> *centreU, brArray<double> *centreV,
                 brArray<double> *lineU, brArray<double> *lineV, double *bU, double *bV) const;
  // q strictly left of the line through p along d, seen against n.
  brBool IsLeft(brVector const &p, brVector const &d, brVector const &q, brVector const &n) const;
  // q strictly inside the triangle (a, b, c) seen against n; a degenerate triangle holds none.
  brBool IsInTri(brVector const &q, brVector const &a, brVector const &b, brVector const &c,
                 brVector const &n) const;
  // Reads the grid out row by row (u fastest): (u, v, 0), the row nodes' points and the column
  // nodes' points (normals once the driver has put them there).
  void OutGrid(brAdptNode *uSpine, brAdptNode *vSpine, int *nu, int *nv, brArray<brVector> *prm,
               brArray<brVector> *pnt, brArray<brVector> *nrm) const;
  // Deletes every node of the grid once.
  void FreeGrid(brAdptNode *uSpine, brAdptNode *vSpine) const;
};

#endif
