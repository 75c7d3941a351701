// The topological elements of a model: shells, groups and their paths, layers, faces with
// their segment links, loops, half-edges, edges and vertices.
#ifndef BR_TOPO_H
#define BR_TOPO_H

#include "brArray.h"
#include "brBox.h"
#include "brElem.h"
#include "brGrpHash.h"
#include "brMatrix.h"
#include "brModel.h"
#include "brPtrAry.h"

class brGmElem;
class brSfSet;
class brCvSeq;
class brSurface;
class brCurve;
class brPoint;
class brBound;
class brPolygon;
class brPolyln;
class brFace;
class brLoop;
class brHalf;
class brEdge;
class brVertex;
class brLayer;
class brGroup;

// The marks currently on in the world, which new topological elements take.
unsigned brWorldWork();

// A route through the group graph, outermost group first. Copies share storage.
class brGrpPath : public brPtrAry<brGroup> {
public:
  brGrpPath() {}
  brGrpPath(brGrpPath const &p) : brPtrAry<brGroup>(p) {}
  explicit brGrpPath(int n) : brPtrAry<brGroup>(n) {}
  ~brGrpPath() {}
  brGrpPath &operator=(brGrpPath const &p) {
    brPtrAry<brGroup>::operator=(p);
    return *this;
  }
};

typedef int brShlType;
// A group's kind (0 general, 1 assembly, 2 instance, 3 part, 4 object): the low four bits of
// its flag byte.
typedef int brGrpType;

class brShell : public brTpElem {
public:
  explicit brShell(brModel *model);
  ~brShell() override;
  brElType ElType() const override { return EL_SHELL; }
  brModel *PrMdl() const override { return m_mdl; }

  brModel *ShlMdl() const { return m_mdl; }
  brShell *NextShl() const { return m_mdl && m_next != m_mdl->TopShl() ? m_next : nullptr; }
  brShell *PrevShl() const { return m_mdl && this != m_mdl->TopShl() ? m_prev : nullptr; }
  brGroup *ShlGrp() const { return m_grp; }
  brFace *TopFc() const { return m_fc; }
  brEdge *TopEd() const { return m_ed; }
  brVertex *TopVx() const { return m_vx; }
  brFace *EndFc() const;
  brEdge *EndEd() const;
  brVertex *EndVx() const;
  brSurface *TopSf() const;
  brSurface *EndSf() const;
  brCurve *TopCv() const;
  brCurve *EndCv() const;
  brPoint *TopPt() const;
  brPoint *EndPt() const;
  int SfState() const;
  brGmElem *ShlGm() const { return m_gm; }
  brSfSet *ShlSs() const;
  brCvSeq *ShlCs() const;
  brShlType ShlType() const;
  int ShlLyrNum() const { return m_lyrs ? m_lyrs->LyrNum() : 0; }
  brArray<brLayer *> AllShlLyr() const;
  brLayer *OneShlLyr(int i) const;
  brGrpHash *LyrSet() const { return m_lyrs; }

  brGrpPath TopGrpPath(brGrpPath &path, brMatrix *cp, brMatrix *pc) const;
  brGrpPath NextGrpPath(brGrpPath &path, brGrpPath const &given, brMatrix *cp, brMatrix *pc) const;
  brGrpPath EndGrpPath(brGrpPath &path, brMatrix *cp, brMatrix *pc) const;
  brGrpPath PrevGrpPath(brGrpPath &path, brGrpPath const &given, brMatrix *cp, brMatrix *pc) const;
  brGrpPath GrpPathAt(brGrpPath &path, int n) const;
  int GrpPathIdx(brGrpPath const &path) const;

  brBox BndBox(brBox &box, int option) const;
  int Check() const;

protected:
  brFace *FcSeg() const { return m_seg; }

private:
  brModel *m_mdl;
  brShell *m_next;
  brShell *m_prev;
  brGroup *m_grp;
  brFace *m_fc;
  brEdge *m_ed;
  brVertex *m_vx;
  brGmElem *m_gm;
  brFace *m_seg;
  brGrpHash *m_lyrs;

  friend class brTpBuild;
  friend class brFace;
  friend class brEdge;
  friend class brVertex;
  friend class brModel;
};

class brGroup : public brTpElem {
public:
  explicit brGroup(brModel *model);
  ~brGroup() override;
  brElType ElType() const override { return EL_GROUP; }
  brModel *PrMdl() const override { return m_mdl; }

  brModel *GrpMdl() const { return m_mdl; }
  brGroup *NextGrp() const { return m_mdl && m_next != m_mdl->TopGrp() ? m_next : nullptr; }
  brGroup *PrevGrp() const { return m_mdl && this != m_mdl->TopGrp() ? m_prev : nullptr; }
  brGrpType GrpType() const { return static_cast<brGrpType>(TstFlag(15u)); }
  brMatrix *MatCP() const { return m_cp; }
  brMatrix *MatPC() const { return m_pc; }
  int PrGrpNum() const { return m_par ? m_par->GrpNum() : 0; }
  int ChGrpNum() const { return m_ch ? m_ch->GrpNum() : 0; }
  int ShlNum() const { return m_shl ? m_shl->ShlNum() : 0; }
  int GrpLyrNum() const { return m_lyrs ? m_lyrs->LyrNum() : 0; }
  brArray<brGroup *> AllPrGrp() const { return m_par ? m_par->AllGrp() : brArray<brGroup *>(); }
  brArray<brGroup *> AllChGrp() const { return m_ch ? m_ch->AllGrp() : brArray<brGroup *>(); }
  brArray<brShell *> AllShl() const { return m_shl ? m_shl->AllShl() : brArray<brShell *>(); }
  brArray<brLayer *> AllGrpLyr() const { return m_lyrs ? m_lyrs->AllLyr() : brArray<brLayer *>(); }
  brLayer *OneGrpLyr(int i) const;
  brBool IsPrGrp(brGroup const *g) const { return IsIn(m_par, g); }
  brBool IsChGrp(brGroup const *g) const { return IsIn(m_ch, g); }
  brBool IsShl(brShell const *s) const { return IsIn(m_shl, s); }
  brGroup *TopPrGrp() const { return m_par ? m_par->First<brGroup>(nullptr) : nullptr; }
  brGroup *EndPrGrp() const { return m_par ? m_par->End<brGroup>(nullptr) : nullptr; }
  brGroup *NextPrGrp(brGroup const *g) const { return Step<brGroup>(m_par, g, 1); }
  brGroup *PrevPrGrp(brGroup const *g) const { return Step<brGroup>(m_par, g, -1); }
  brGroup *TopChGrp() const { return m_ch ? m_ch->First<brGroup>(nullptr) : nullptr; }
  brGroup *EndChGrp() const { return m_ch ? m_ch->End<brGroup>(nullptr) : nullptr; }
  brGroup *NextChGrp(brGroup const *g) const { return Step<brGroup>(m_ch, g, 1); }
  brGroup *PrevChGrp(brGroup const *g) const { return Step<brGroup>(m_ch, g, -1); }
  brShell *TopShl() const { return m_shl ? m_shl->First<brShell>(nullptr) : nullptr; }
  brShell *EndShl() const { return m_shl ? m_shl->End<brShell>(nullptr) : nullptr; }
  brShell *NextShl(brShell const *s) const { return Step<brShell>(m_shl, s, 1); }
  brShell *PrevShl(brShell const *s) const { return Step<brShell>(m_shl, s, -1); }
  brGrpHash *PrSet() const { return m_par; }
  brGrpHash *ChSet() const { return m_ch; }
  brGrpHash *ShlSet() const { return m_shl; }
  brGrpHash *LyrSet() const { return m_lyrs; }

  brGrpPath TopGrpPath(brGrpPath &path, brMatrix *cp, brMatrix *pc, int down) const;
  brGrpPath NextGrpPath(brGrpPath &path, brGrpPath const &given, brMatrix *cp, brMatrix *pc) const;
  brGrpPath EndGrpPath(brGrpPath &path, brMatrix *cp, brMatrix *pc, int down) const;
  brGrpPath PrevGrpPath(brGrpPath &path, brGrpPath const &given, brMatrix *cp, brMatrix *pc) const;
  brGrpPath GrpPathAt(brGrpPath &path, int n, int down) const;
  int GrpPathIdx(brGrpPath const &path, int down) const;

  int Check() const;

private:
  static brBool IsIn(brGrpHash const *set, brTpElem const *e);
  template <class T> static T *Step(brGrpHash const *set, brTpElem const *e, int dir) {
    if (!set || !e) return nullptr;
    int pos;
    if (!set->FindID(e->ElID(), &pos) || pos < 0) return nullptr;
    return dir > 0 ? set->Next<T>(pos, nullptr) : set->Prev<T>(pos, nullptr);
  }
  brGrpPath Walk(brGrpPath &path, brGrpPath const *given, brMatrix *cp, brMatrix *pc, int down,
                 bool fromEnd) const;

  brModel *m_mdl;
  brGroup *m_next;
  brGroup *m_prev;
  brGrpHash *m_par;
  brGrpHash *m_ch;
  brGrpHash *m_shl;
  brMatrix *m_cp;
  brMatrix *m_pc;
  brGrpHash *m_lyrs;

  friend class brTpBuild;
  friend class brModel;
};

class brLayer : public brTpElem {
public:
  explicit brLayer(brModel *model);
  ~brLayer() override;
  brElType ElType() const override { return EL_LAYER; }
  brModel *PrMdl() const override { return m_mdl; }

  brModel *LyrMdl() const { return m_mdl; }
  brLayer *NextLyr() const { return m_mdl && m_next != m_mdl->TopLyr() ? m_next : nullptr; }
  brLayer *PrevLyr() const { return m_mdl && this != m_mdl->TopLyr() ? m_prev : nullptr; }
  brLayer *PrLyr() const { return m_par; }
  brLayer *TopChLyr() const { return m_top; }
  brLayer *EndChLyr() const { return m_end; }
  brLayer *NextSibLyr() const { return m_nextSib; }
  brLayer *PrevSibLyr() const { return m_prevSib; }
  int LyrGrpNum() const { return m_grps ? m_grps->GrpNum() : 0; }
  int LyrShlNum() const { return m_shls ? m_shls->ShlNum() : 0; }
  brArray<brGroup *> AllLyrGrp() const { return m_grps ? m_grps->AllGrp() : brArray<brGroup *>(); }
  brArray<brShell *> AllLyrShl() const { return m_shls ? m_shls->AllShl() : brArray<brShell *>(); }
  brGroup *TopLyrGrp() const { return m_grps ? m_grps->First<brGroup>(nullptr) : nullptr; }
  brGroup *EndLyrGrp() const { return m_grps ? m_grps->End<brGroup>(nullptr) : nullptr; }
  brGroup *NextLyrGrp(brGroup const *g) const;
  brGroup *PrevLyrGrp(brGroup const *g) const;
  brGroup *OneLyrGrp(int n) const;
  brBool IsLyrGrp(brGroup const *g) const;
  brShell *TopLyrShl() const { return m_shls ? m_shls->First<brShell>(nullptr) : nullptr; }
  brShell *EndLyrShl() const { return m_shls ? m_shls->End<brShell>(nullptr) : nullptr; }
  brShell *NextLyrShl(brShell const *s) const;
  brShell *PrevLyrShl(brShell const *s) const;
  brShell *OneLyrShl(int n) const;
  brBool IsLyrShl(brShell const *s) const;
  int LyrElemNum() const;
  brArray<brTpElem *> AllLyrElem() const;
  brTpElem *TopLyrElem() const;
  brGrpHash *GrpSet() const { return m_grps; }
  brGrpHash *ShlSet() const { return m_shls; }
  int Check() const;

private:
  int ChildNum() const;

  brModel *m_mdl;
  brLayer *m_next;
  brLayer *m_prev;
  brLayer *m_par;
  brLayer *m_top;
  brLayer *m_end;
  brLayer *m_nextSib;
  brLayer *m_prevSib;
  brGrpHash *m_grps;
  brGrpHash *m_shls;

  friend class brTpBuild;
  friend class brModel;
};

// Segment link of a face: parent (the shell for a segment's first face, else that first
// face), the ring of faces with the same parent, and the ring of a first face's children.
class brTpSeg : public brMemory {
public:
  brTpSeg() : PrSeg(nullptr), NextSeg(nullptr), PrevSeg(nullptr), ChSeg(nullptr) {}
  ~brTpSeg() override {}
  static void *operator new(std::size_t size);
  static void operator delete(void *p);
  static void FlushPool();

  brTpElem *PrSeg;
  brFace *NextSeg;
  brFace *PrevSeg;
  brFace *ChSeg;
};

class brFace : public brTpElem {
public:
  static void *operator new(std::size_t size) { return KindNew(size, kPoolFace); }
  static void operator delete(void *p, std::size_t size) { KindDelete(p, size, kPoolFace); }
  explicit brFace(brShell *shell);
  ~brFace() override;
  brElType ElType() const override { return EL_FACE; }
  brModel *PrMdl() const override { return m_shl ? m_shl->ShlMdl() : nullptr; }

  brShell *FcShl() const { return m_shl; }
  brFace *NextFc() const { return m_shl && m_next != m_shl->TopFc() ? m_next : nullptr; }
  brFace *PrevFc() const { return m_shl && this != m_shl->TopFc() ? m_prev : nullptr; }
  brLoop *TopLp() const { return m_lp; }
  brLoop *OutLp() const { return TstFlag(kOutTop) ? m_lp : TstFlag(kOutAside) ? OutAside() : nullptr; }
  brLoop *EndLp() const;
  brSurface *FcSf() const { return m_sf; }

  int Check() const;
  brArray<brBound> Bound(brBool round, brBool tex) const;
  brArray<brBound> GetBound(int round, int flags) const;
  int IsDegen() const;
  int SegState(int *alone, brArray<brFace *> *members) const;
  int PmdPolygon(brPolygon *out, int option) const;
  // The face's area under the placement m (area out may be null), summed over the triangles of
  // the face tessellation: a is the division mode, b the division number, c and d the low and
  // high words of the tolerance, as the tessellation settings carry them. 1 when measured; 0
  // (area 0) for a face without surface, one shown through its segment, or one whose
  // tessellation fails.
  brBool Area(int a, int b, int c, int d, brMatrix const &m, double *area) const;
  // The surface over the face's boundary: a plane for a planar face (or any face with noTest);
  // otherwise an empty surface until the surface library can interpolate one.
  brSurface GenSurface(brBool interpolate, brBool noTest) const;

protected:
  brTpSeg *TpSeg() const;

private:
  // The outer loop is nearly always the top loop (a face's only one): a flag says so. Another
  // outer loop (a face whose holes came after it) is kept aside, by face, and so is one that has
  // left the ring; no flag means none. Every change of the top loop goes through SetTop, so that
  // the outer loop stays what it was when the top moves.
  static constexpr unsigned kOutTop = 1u, kOutAside = 2u;
  brLoop *OutAside() const;
  void SetOut(brLoop *l);
  // Throws brErrNoMemory, nothing changed, when the outer loop must go aside and the heap
  // refuses; with noThrow it is then dropped instead (the outer loop leaves in a destructor).
  void SetTop(brLoop *l, bool noThrow = false);

  // Few faces have a segment link: those that do keep it aside, by face (brTpBuild::SegOf).
  brShell *m_shl;
  brFace *m_next;
  brFace *m_prev;
  brLoop *m_lp;
  brSurface *m_sf;

  friend class brTpBuild;
  friend class brLoop;
  friend class brShell;
};

class brLoop : public brTpElem {
public:
  explicit brLoop(brFace *face);
  ~brLoop() override;
  brElType ElType() const override { return EL_LOOP; }
  brModel *PrMdl() const override { return m_fc ? m_fc->PrMdl() : nullptr; }

  brFace *LpFc() const { return m_fc; }
  brLoop *NextLp() const { return m_fc && m_next != m_fc->TopLp() ? m_next : nullptr; }
  brLoop *PrevLp() const { return m_fc && this != m_fc->TopLp() ? m_prev : nullptr; }
  brHalf *LpHf() const { return m_hf; }
  brFace *LinkLp(brFace *face);
  void UnlinkLp();

  int Check() const;
  brVector LpNrm(brVector &normal, double *area, brVector *chord) const;
  brVector CenPnt(brVector &c) const;
  int LpOrient() const;
  brBound Bound(brBool round, brBool tex) const;
  brBound GetBound(int round, int flags) const;

private:
  brFace *m_fc;
  brLoop *m_next;
  brLoop *m_prev;
  brHalf *m_hf;

  friend class brTpBuild;
  friend class brFace;
};

class brHalf : public brTpElem {
public:
  static void *operator new(std::size_t size) { return KindNew(size, kPoolHalf); }
  static void operator delete(void *p, std::size_t size) { KindDelete(p, size, kPoolHalf); }
  brElType ElType() const override { return EL_HALF; }
  brModel *PrMdl() const override;

  brHalf *NextHf() const { return m_next; }
  brHalf *PrevHf() const { return m_prev; }
  brLoop *HfLp() const { return m_lp; }
  brEdge *HfEd() const { return m_ed; }
  brVertex *HfVx() const { return m_vx; }
  brHalf *MateHf() const;
  brCurve HfCv() const;
  brPoint HfPt() const;
  int Continuity(brHalf const *next, int order) const;
  int JointType(brHalf const *next, brVector const &normal) const;
  // Continuity class (0, 1, 2) of the joint from this half-edge's directed curve into next's,
  // each curve at its own tolerance.
  int IsSameCv(brHalf const *next, int order) const;
  int Check() const;

protected:
  brHalf() : m_next(nullptr), m_prev(nullptr), m_lp(nullptr), m_ed(nullptr), m_vx(nullptr) {}

private:
  brHalf *m_next;
  brHalf *m_prev;
  brLoop *m_lp;
  brEdge *m_ed;
  brVertex *m_vx;

  friend class brTpBuild;
};

class brEdge : public brTpElem {
public:
  static void *operator new(std::size_t size) { return KindNew(size, kPoolEdge); }
  static void operator delete(void *p, std::size_t size) { KindDelete(p, size, kPoolEdge); }
  explicit brEdge(brShell *shell);
  ~brEdge() override;
  brElType ElType() const override { return EL_EDGE; }
  brModel *PrMdl() const override { return m_shl ? m_shl->ShlMdl() : nullptr; }

  brShell *EdShl() const { return m_shl; }
  brEdge *NextEd() const { return m_shl && m_next != m_shl->TopEd() ? m_next : nullptr; }
  brEdge *PrevEd() const { return m_shl && this != m_shl->TopEd() ? m_prev : nullptr; }
  brHalf *LfHf() const { return m_lf; }
  brHalf *RtHf() const { return m_rt; }
  brCurve *EdCv() const { return m_cv; }
  brEdge *PrevEdRaw() const { return m_prev; }
  bool LinksAgree() const { return m_prev && m_next && m_prev->m_next == this && m_next->m_prev == this; }

  int Check() const;
  int IsPoint() const;
  int IsAttrSeam(int option);
  int IsSegEdge();
  int EdPolyln(brPolyln *out) const;

private:
  brShell *m_shl;
  brEdge *m_next;
  brEdge *m_prev;
  brHalf *m_lf;
  brHalf *m_rt;
  brCurve *m_cv;

  friend class brTpBuild;
};

class brVertex : public brTpElem {
public:
  explicit brVertex(brShell *shell);
  ~brVertex() override;
  brElType ElType() const override { return EL_VERTEX; }
  brModel *PrMdl() const override { return m_shl ? m_shl->ShlMdl() : nullptr; }

  brShell *VxShl() const { return m_shl; }
  brVertex *NextVx() const { return m_shl && m_next != m_shl->TopVx() ? m_next : nullptr; }
  brVertex *PrevVx() const { return m_shl && this != m_shl->TopVx() ? m_prev : nullptr; }
  brHalf *VxHf() const { return m_hf; }
  // How many half-edges start here: more than the fan around VxHf holds where the vertex joins
  // several fans (a non-manifold vertex) or also starts a lone half-edge.
  int VxHfNum() const { return m_hfNum; }
  brPoint *VxPt() const { return m_pt; }
  brVertex *PrevVxRaw() const { return m_prev; }
  bool LinksAgree() const { return m_prev && m_next && m_prev->m_next == this && m_next->m_prev == this; }

  int Check() const;
  int IsAttrSeam(int option);
  int IsSegVx();

private:
  brShell *m_shl;
  brVertex *m_next;
  brVertex *m_prev;
  brHalf *m_hf;
  brPoint *m_pt;
  int m_hfNum = 0;

  friend class brTpBuild;
};

// The construction access of the topology: registration of elements in their model and the
// links that only the construction operators set.
class brTpBuild {
public:
  // A new model of the world: id, registration, tolerance and mode from the world.
  static brModel *NewModel(brWorld *w);
  static void DelModel(brModel *m);
  // The first step of DelModel on its own: geometry that no element holds is killed and the
  // element table emptied, so that its storage goes before the rest of the model. Afterwards the
  // model finds none of its elements by id; it is only walked and taken down. No storage asked.
  static void EmptyTable(brModel *m);
  // After a model made last was deleted again: its number is handed out once more.
  static void ForgetModelID(brWorld *w, int id);
  // Gives a temporary element the next id of its kind and enters it in the model's hash.
  static void Register(brModel *m, brElem *e);
  static void Unregister(brModel *m, brElem *e);
  static void SetID(brElem *e, int id) { e->SetID(id); }

  // A half-edge starting at v, put into l's ring after `after` (first in an empty ring).
  static brHalf *NewHalf(brLoop *l, brHalf *after, brVertex *v);
  static void DelHalf(brHalf *h);
  static void SetEdge(brEdge *e, brHalf *lf, brHalf *rt);
  static void SetOutLp(brFace *f, brLoop *l) { f->SetOut(l); }
  static void SetVxHf(brVertex *v, brHalf *h) { v->m_hf = h; }
  static void SetPoint(brVertex *v, brPoint *p);
  static void SetCurve(brEdge *e, brCurve *c);
  static void SetSurface(brFace *f, brSurface *s);
  static void SetShlGm(brShell *s, brGmElem *g);
  static void SetLoopHalf(brLoop *l, brHalf *h) { l->m_hf = h; }
  // Two loops of different faces of model m exchange everything that makes them what they are
  // (id and slot by id, work and flag bits, face and place in its ring of loops) but keep their
  // half-edges: a split can then leave the longer side where it is and move the shorter one.
  // False, and nothing changed, for loops of one face or with attribute tables.
  static bool ExchangeLoops(brModel *m, brLoop *a, brLoop *b);

  // Links of the organising elements; each keeps both sides and makes or drops the sets.
  static void AddGrp(brGroup *parent, brGroup *child, brGroup *before = nullptr);
  static void RelGrp(brGroup *parent, brGroup *child);
  static void AddShl(brGroup *g, brShell *s, brShell *before = nullptr);
  static void RelShl(brGroup *g, brShell *s);
  static void AddLyrGrp(brLayer *y, brGroup *g, brGroup *before = nullptr);
  static void AddLyrShl(brLayer *y, brShell *s, brShell *before = nullptr);
  static void RelLyrGrp(brLayer *y, brGroup *g);
  static void RelLyrShl(brLayer *y, brShell *s);
  static void AddChLyr(brLayer *parent, brLayer *child, brLayer *before);
  static void RelChLyr(brLayer *child);
  // After the model's elements were renumbered: every membership set of its groups, layers and
  // shells made anew, an ordered set in its own order, a sorted set in the order of the new
  // numbers, so that look-ups by number find the members again.
  static void RenewSets(brModel *m);
  // The group transformation: keeps MatCP x MatPC the identity.
  static void TrsGrp(brGroup *g, brMatrix const &m);
  static void SetGrpType(brGroup *g, brGrpType t);
  static void SetMdlTol(brModel *m, double tol) { m->m_tol = tol; }
  // The segment link of a face, kept aside; null drops it (the link itself is not freed).
  static void SetSeg(brFace *f, brTpSeg *seg);
  static void SetFcSeg(brShell *s, brFace *f) { s->m_seg = f; }
  static brTpSeg *SegOf(brFace const *f);
  static brFace *FcSegOf(brShell const *s) { return s->m_seg; }
  // The model's running maximum id of a kind, and its local history (the history's own
  // construction and destruction, the history operations and record replay set them).
  static void SetMaxID(brModel *m, brElType t, int id) { MaxIDOf(m, t) = id; }
  static void SetLcHst(brModel *m, brHistory *h) { m->m_hst = h; }

  // Raw access for the basic operations, which rewire rings and designations themselves.
  template <class T> static T *&NextOf(T *e) { return e->m_next; }
  template <class T> static brShell *&ShlOf(T *e) { return e->m_shl; }
  template <class T> static T *&PrevOf(T *e) { return e->m_prev; }
  static brFace *&TopFcOf(brShell *s) { return s->m_fc; }
  static brEdge *&TopEdOf(brShell *s) { return s->m_ed; }
  static brVertex *&TopVxOf(brShell *s) { return s->m_vx; }
  // A face's top and outer loops, read and assigned as fields.
  class TopLpRef {
  public:
    explicit TopLpRef(brFace *f) : m_f(f) {}
    operator brLoop *() const { return m_f->m_lp; }
    TopLpRef &operator=(brLoop *l) {
      m_f->SetTop(l);
      return *this;
    }
    TopLpRef &operator=(TopLpRef const &o) { return *this = static_cast<brLoop *>(o); }

  private:
    brFace *m_f;
  };
  class OutLpRef {
  public:
    explicit OutLpRef(brFace *f) : m_f(f) {}
    operator brLoop *() const { return m_f->OutLp(); }
    OutLpRef &operator=(brLoop *l) {
      m_f->SetOut(l);
      return *this;
    }
    OutLpRef &operator=(OutLpRef const &o) { return *this = static_cast<brLoop *>(o); }

  private:
    brFace *m_f;
  };
  static TopLpRef TopLpOf(brFace *f) { return TopLpRef(f); }
  static brShell *&TopShlOf(brModel *m) { return m->m_shl; }
  static brGroup *&TopGrpOf(brModel *m) { return m->m_grp; }
  static brLayer *&TopLyrOf(brModel *m) { return m->m_lyr; }
  static brHalf *&LpHfOf(brLoop *l) { return l->m_hf; }
  static brHalf *&VxHfOf(brVertex *v) { return v->m_hf; }
  static brLoop *&HfLpOf(brHalf *h) { return h->m_lp; }
  static brVertex *&HfVxOf(brHalf *h) { return h->m_vx; }
  // A half-edge's start vertex with the counts of both vertices kept (null: none).
  static void SetHfVx(brHalf *h, brVertex *v) {
    if (h->m_vx) --h->m_vx->m_hfNum;
    h->m_vx = v;
    if (v) ++v->m_hfNum;
  }
  static brEdge *&HfEdOf(brHalf *h) { return h->m_ed; }
  static brHalf *&LfHfOf(brEdge *e) { return e->m_lf; }
  static brHalf *&RtHfOf(brEdge *e) { return e->m_rt; }
  static OutLpRef OutLpOf(brFace *f) { return OutLpRef(f); }
  static brHalf *NewHalfRaw() { return new brHalf; }
  static int &MaxIDOf(brModel *m, brElType t) {
    return (t & 0x30) == 0x10 ? m->m_maxGeo[t & 15] : m->m_maxTop[t & 15];
  }
  static void SetMdlScl(brModel *m, double s) { m->m_scl = s; }
  static void SetMdlMode(brModel *m, unsigned mode) { m->m_mode = mode; }
  static void SetMdlType(brModel *m, int t) {
    m->ClrFlag(3u);
    m->SetFlag(static_cast<unsigned>(t) & 3u);
  }
  static void SetElFlag(brElem *e, unsigned bits, int on) {
    if (on)
      e->SetFlag(bits);
    else
      e->ClrFlag(bits);
  }
  static unsigned ElFlag(brElem const *e, unsigned bits) { return e->TstFlag(bits); }
  static void SetDesignated(brGmData *d, brGmElem *g) { d->SetGmElem(g); }
  static unsigned IncDataRef(brGmData *d) { return d->IncRefCnt(); }
  static unsigned DecDataRef(brGmData *d) { return d->DecRefCnt(); }
};

// Inline: the fan and ring walks ask for the mate at every step.
inline brHalf *brHalf::MateHf() const {
  if (!m_ed) return nullptr;
  return m_ed->LfHf() == this ? m_ed->RtHf() : m_ed->LfHf();
}

#endif
