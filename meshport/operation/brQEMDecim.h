// Edge-collapse decimation of one polygon shell by quadric errors, keeping attribute seams,
// creases and openings; candidates are single edges with the neighbouring edges of their
// triangles, or rings of edges across strips of regular triangles. Every change goes through
// the Euler operators. The work data (quadrics, cached positions and errors, node references,
// vertex classes and edge marks) live in tables of the context, indexed by element id, so the
// run leaves nothing on the elements but the vertex-id lists it was asked to keep.
#ifndef BR_QEM_DECIM_H
#define BR_QEM_DECIM_H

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
    Quad &operator+=(Quad const &o) {
      for (int i = 0; i < 10; i++) q[i] += o.q[i];
      return *this;
    }
    void AddPlane(brVector const &n, double d);
    double Eval(brVector const &x) const;
  };

  // Exposed for tests: the class byte of a vertex and the cost of an edge.
  unsigned VxClass(brVertex *v);
  double EdError(brEdge *e);
  brVector EdPosition(brEdge *e);
  bool IsLocked(brEdge *e);

private:
  struct EdData {
    brVector pos;
    double err = 0;
    unsigned char bits = 0;  // 1 pos, 2 err, 0x10 queued, 0x20 crease, 0x40 seam, 0x80 seam known
    std::vector<int> refs;
  };
  struct VxData {
    Quad q;
    bool hasQ = false;
    unsigned char cls = 0;
  };
  EdData &Ed(brEdge *e);
  VxData &Vx(brVertex *v);
  brShell *Shell() const;
  void Init(double angle);
  bool IsSeam(brEdge *e);
  bool Creased(brEdge *e) { return e && (Ed(e).bits & 0x20); }
  Quad VxQuad(brVertex *v);
  void EdCost(brEdge *e);
  bool OptFree(Quad const &Q, brVector const &p1, brVector const &p2, brVector *x);
  brVector OptSeg(Quad const &Q, brVector const &p1, brVector const &p2);
  bool Folds(brEdge *e, brVector const &x);
  bool IsRingEd(brEdge *e);
  static brHalf *TriPrev(brHalf *h);
  double Cost(brEdge *e);
  void Queue(brEdge *e) { Ed(e).bits |= 0x10; }
  bool Queued(brEdge *e) { return Ed(e).bits & 0x10; }
  std::vector<int> MakeCand(brEdge *e, double *err);
  bool GrowRing(brEdge *e, bool forwards, std::vector<int> &list, double &sum);
  std::vector<int> NextCand();
  void Dequeue(brEdge *e);
  void DropCand(int node, brEdge *gone);
  void DequeueAround(brVertex *v);
  int Collapse(std::vector<int> const &ids, double angle);
  void MoveAttrs(brHalf *h1, brHalf *h2, brVector const &x, double c);
  void GetVtxIds(brVertex *v, std::vector<int> &W);
  void SetVtxIds(brVertex *v, std::vector<int> const &W);
  void Uncache(brVertex *v);

  int m_shell = 0;
  int m_initial = 0, m_current = 0;
  std::vector<int> m_pending;
  std::unique_ptr<brQEMTree> m_tree;
  brPtr<brAtData> m_nrm, m_crd, m_col;
  std::string m_key;
  bool m_penalty = false;
  std::vector<EdData> m_ed;
  std::vector<VxData> m_vx;
  std::unordered_map<int, brVector> m_fcNrm;
  std::vector<int> m_starter;  // per tree node: the edge that started it, -1 for a ring
};

#endif
