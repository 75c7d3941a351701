// Restructuring of a triangulated polygon shell into mostly four-sided faces: triangles are
// paired across chosen edges, vertices are classified by the shape of their triangle fans and
// their decisions spread over the shell, small strips are re-cut into quads, and after the
// decimation creases and corners are marked with rounding factors.
//
// The work marks live in temporary attributes under names made per run; the run removes them
// (and the face normals it caches) from every element of the shell before it returns.
#ifndef BR_QUAD_REMESH_H
#define BR_QUAD_REMESH_H

#include <vector>

#include "brOpUtil.h"

class brQuadRemesh {
public:
  explicit brQuadRemesh(brShell *shell);
  ~brQuadRemesh();
  brQuadRemesh(brQuadRemesh const &) = delete;
  brQuadRemesh &operator=(brQuadRemesh const &) = delete;

  // Mode 0: pairing, classification, queue, removal and merge passes (before decimation);
  // mode -1: pairing, removal, creases and corners (after decimation); a positive mode only
  // classifies with the mode as step limit. The angle is the crease angle in radians.
  void Run(int mode, double angle);

  // ---- the vertex queue ----
  void QueueInit(int n);
  void QueuePush(brVertex *v);
  brVertex *QueuePop();
  int QueueSize() const { return m_push - m_pop; }
  void QueueClear();

  // ---- marks ----
  void SetLine(brHalf *h, brHalf *line);
  brHalf *GetLine(brHalf *h) const;
  void SetPair(brHalf *h, int value);
  int GetPair(brHalf *h) const;
  void SetSpoke(brHalf *h, int value);
  int GetSpoke(brHalf *h) const;
  void SetVisited(brVertex *v);
  bool IsVisited(brVertex *v) const;
  void SetClass(brVertex *v, int cls);
  int GetClass(brVertex *v) const;
  void SetCut(brEdge *e, int cut);
  int GetCut(brEdge *e) const;
  bool HasCut(brEdge *e) const;

  // ---- steps ----
  // Whether four points in boundary order make an acceptable quadrilateral: fold at most a
  // (radians) along the diagonal p2-p4, every corner between b and pi - b. score, when given,
  // gets the quality (smaller is better).
  static bool QuadTest(brVector const &p1, brVector const &p2, brVector const &p3, brVector const &p4,
                       double a, double b, double *score);
  void PairFace(brFace *f, double angle);
  void VertexLines(brVertex *v);
  bool MergeTriangle(brFace *t, int allowance, double angle);
  void MergePasses(double angle);
  void SetCreases(double angle);

  // ---- vertex classes ----
  struct Fan {
    int n = 0;
    brHalf *h[8] = {};
    int value[8] = {};
  };
  int ClassifyVertex(brVertex *v, Fan *fan);
  void ClassifyShell(brShell *s, int limit);
  int RemovalSpokes(brVertex *v, std::vector<brHalf *> &list);
  int QueueSpokes(brVertex *v, std::vector<brHalf *> &list);
  void CutOuterEdges(brVertex *v, int cls, std::vector<brHalf *> const &list);
  void MarkConflicts(brVertex *v, brHalf *p, brHalf *q, brHalf *r, unsigned flag);

  bool MatchPaired(Fan &f, int s);
  bool MatchV4(Fan &f);
  bool MatchV5(Fan &f, int s);
  bool MatchV6Line(Fan &f, int s, bool *firm);
  bool MatchV6Grid(Fan &f, int s, bool *firm);
  bool MatchV7(Fan &f, int s);
  bool MatchV8(Fan &f, int s);

  // Removes every mark of the run from the shell's elements (also done by Run and on
  // destruction).
  void ClearMarks();

  // The three mark names and the face-normal name of this run.
  char const *Name(int i) const { return m_names[i]; }

  // Half-edge navigation, null-safe.
  static brHalf *N(brHalf *x) { return x ? x->NextHf() : nullptr; }
  static brHalf *P(brHalf *x) { return x ? x->PrevHf() : nullptr; }
  static brHalf *M(brHalf *x) { return x && x->HfEd() ? x->MateHf() : nullptr; }
  static brHalf *R(brHalf *x) { return N(M(x)); }
  static brHalf *Rm(brHalf *x) { return M(P(x)); }
  static brVertex *V(brHalf *x) { return x ? x->HfVx() : nullptr; }
  static brEdge *E(brHalf *x) { return x ? x->HfEd() : nullptr; }
  static brFace *F(brHalf *x) { return x && x->HfLp() ? x->HfLp()->LpFc() : nullptr; }
  static int LoopSize(brLoop const *l);
  static bool TriLoop(brHalf *x) { return x && x->HfLp() && LoopSize(x->HfLp()) == 3; }
  static bool IsTriangle(brFace const *f) { return FaceSides(f) == 3; }
  static bool IsQuad(brFace const *f) { return FaceSides(f) == 4; }
  // Sides of a face with a surface and one loop; 0 otherwise.
  static int FaceSides(brFace const *f);

private:
  brShell *Shell() const;
  // The line mark: whether y continues straight into z.
  bool A(brHalf *y, brHalf *z) const;
  static void Flag(brElem *e, bool on) {
    if (on)
      static_cast<brMemory *>(e)->SetWork(0x10u);
    else
      static_cast<brMemory *>(e)->ClrWork(0x10u);
  }
  static bool Flagged(brElem const *e) { return e && e->TstWork(0x10u) != 0; }
  void Chains(brShell *s);
  bool Removable(brEdge *e) const;
  int BadNeighbours(brHalf *const *across, int n) const;
  bool TryPair(brHalf *x, int allowance, double angle);
  bool TryTriQuadTri(brHalf *x, int allowance, double angle);
  bool TryStrip(brHalf *x, int allowance, double angle);
  bool Quad(brVertex *a, brVertex *b, brVertex *c, brVertex *d, int allowance, double angle) const;

  int m_shell = 0;
  char m_names[4][16] = {};
  std::vector<brVertex *> m_queue;
  int m_push = 0, m_pop = 0;
  bool m_marked = false;
};

#endif
