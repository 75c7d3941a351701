// Edge-collapse decimation of one polygon shell by quadric errors, keeping attribute seams,
// creases and openings; candidates are single edges with the neighbouring edges of their
// triangles, or rings of edges across strips of regular triangles. Every change goes through
// the Euler operators. The work data (quadrics, cached positions and errors, node references,
// vertex classes and edge marks) live in compact tables of the context, reached from the
// element ids through one index table per kind, so the run leaves nothing on the elements but
// the vertex-id lists it was asked to keep.
#ifndef BR_QEM_DECIM_H
#define BR_QEM_DECIM_H

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "brOpUtil.h"
#include "brQEMTree.h"

// Whether both faces of the edge have a surface and differ in their attributes.
bool brIsSeamEd(brEdge *e);
// 1 smooth, 0 a crease, -1 undecided (a bare face or a zero normal); the normals at the start
// vertex into na and nd when given. faceNormals: the face normals to use for faces without a
// corner normal (null: the faces' outer-loop normals).
int brIsSmoothHf(brHalf *h, double c, std::unordered_map<int, brVector> const *faceNormals,
                 brVector *na, brVector *nd);

class brQEMDecim {
public:
  brQEMDecim(brShell *shell, char const *vertexKey, unsigned flags);
  ~brQEMDecim();
  brQEMDecim(brQEMDecim const &) = delete;
  brQEMDecim &operator=(brQEMDecim const &) = delete;

  void Run(double ratio, double angle);

  // A symmetric 4 x 4 quadric: xx xy xz xw yy yz yw zz zw ww.
  struct Quad {
    double q[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    void AddPlane(brVector const &n, double d);
  };
  // The quadric's value at x: (x, 1) Q (x, 1)^T.
  static double QuadEval(Quad const &Q, brVector const &x);
  // The entry-by-entry sum of two quadrics.
  static Quad QuadSum(Quad const &a, Quad const &b);

  // Exposed for tests: the class byte of a vertex and the cost of an edge.
  unsigned VxClass(brVertex *v);
  double EdError(brEdge *e);
  brVector EdPosition(brEdge *e);
  bool IsLocked(brEdge *e);
  // Exposed for tests: the most candidates in the tree that one edge started.
  int MostCandidatesOfOneEdge() const;

private:
  // Run itself; its working lists' storage failures leave as std::bad_alloc.
  void Steps(double ratio, double angle);
  static constexpr int kRefIn = 3;
  struct EdData {
    brVector pos;
    double err = 0;
    int ref[kRefIn] = {0, 0, 0};  // the first tree nodes holding the edge
    int more = -1;                // the cell of the next one
    unsigned char nref = 0;
    // 1 pos, 2 err, 4 lock known, 8 locked, 0x20 crease, 0x40 seam, 0x80 seam known (the
    // queued mark is kept apart, one bit per edge id)
    unsigned char bits = 0;
    int stale = -1;  // the tree node of the candidate this edge started, left for a re-make
  };
  struct VxData {
    Quad q;
    bool hasQ = false;
    unsigned char cls = 0;
    int val = -1;  // valence, -1 unknown
  };
  struct RefCell {
    int node, next;
  };
  EdData &Ed(brEdge *e);
  VxData &Vx(brVertex *v);
  void AddNodeRef(EdData &d, int node);
  void DelNodeRef(EdData &d, int node);
  int FirstRef(EdData const &d) const;
  brShell *Shell() const;
  void Init(double angle);
  bool IsSeam(brEdge *e);
  bool Creased(brEdge *e) { return e && (Ed(e).bits & 0x20); }
  Quad VxQuad(brVertex *v);
  void EdCost(brEdge *e);
  bool OptFree(Quad const &Q, brVector const &p1, brVector const &p2, brVector *x);
  brVector OptSeg(Quad const &Q, brVector const &p1, brVector const &p2);
  bool Locked(brEdge *e);
  int Valence(brVertex *v);
  int EdValence(brEdge *e);
  bool Folds(brEdge *e, brVector const &x);
  // The collapse of e to x turns no triangle around either end over: the negation of Folds.
  bool NoFold(brEdge *e, brVector const &x) { return !Folds(e, x); }
  bool IsRingEd(brEdge *e);
  static brHalf *TriPrev(brHalf *h);
  double Cost(brEdge *e);
  void Queue(brEdge *e);
  bool Queued(brEdge *e) const;
  bool TakeQueued(int edgeId);
  void MakeCand(brEdge *e, double *err, std::vector<int> &list);
  void RingCand(brEdge *e, double *err, std::vector<int> &list);
  bool GrowRing(brEdge *e, bool forwards, std::vector<int> &list, double &sum);
  void PairCand(brEdge *e, double *err, std::vector<int> &list);
  void AddTriEd(brEdge *e, bool front, std::vector<int> &list, double &sum);
  void NextCand(std::vector<int> &out);
  void Dequeue(brEdge *e);
  void DropCand(int node, brEdge *gone, bool keep = false);
  int Remade(brEdge *e, double err, int n, int endVal);
  void DropStale();
  void DequeueAround(brVertex *v);
  void Warm(brEdge *e);
  void Stale(brVertex *v);
  int Collapse(std::vector<int> const &ids, double angle);
  void MoveAttrs(brHalf *h1, brHalf *h2, brVector const &x, double c);
  static void InterpVec(brHalf *h, brVector const &a, brVector const &b, char const *key,
                        brVector const &x, brVector *out);
  // Texture coordinates are vectors here (u, v, 0): interpolated as InterpVec does under their key.
  static void InterpTxt(brHalf *h, brVector const &a, brVector const &b, brVector const &x,
                        brVector *out) {
    InterpVec(h, a, b, "H@TxtCrd", x, out);
  }
  void GetVtxIds(brVertex *v, std::vector<int> &W);
  void SetVtxIds(brVertex *v, std::vector<int> const &W);

  int m_shell = 0;
  int m_initial = 0, m_current = 0;
  std::vector<int> m_pending, m_work, m_cand, m_ids;
  bool m_allPending = false;  // every edge of the shell is pending, in the shell's order
  std::unique_ptr<brQEMTree> m_tree;
  brPtr<brAtData> m_nrm, m_crd, m_col;
  std::string m_key;
  bool m_penalty = false;
  std::vector<int> m_edIx, m_vxIx;  // element id -> place in m_ed, m_vx; -1 none
  std::vector<EdData> m_ed;
  std::vector<VxData> m_vx;
  std::deque<RefCell> m_refs;  // the node lists of the edges, cells reused through m_refFree
  int m_refFree = -1;
  std::vector<uint64_t> m_queued;  // per edge id: the edge started a live candidate
  std::vector<std::pair<int, int>> m_stale;  // nodes waiting for their starter's re-make
  std::vector<brVertex *> m_near;
  struct WarmWalk {  // an umbrella walk of the cache warm-up
    brHalf *h0, *h, *m;
    brEdge *ed;
    int steps;
  };
  std::vector<brVertex *> m_warmVx;
  std::vector<WarmWalk> m_warmWalks;
  std::vector<brEdge *> m_warmEd;
  std::vector<brLoop *> m_warmLp;
  std::vector<brVector> m_ends;  // the fold test's umbrella ends
  std::vector<int> m_fcIx;          // face id -> place in m_fcStart; -1 none
  std::vector<std::array<float, 3>> m_fcStart;  // the normals of the faces with a surface at the start
};

#endif
