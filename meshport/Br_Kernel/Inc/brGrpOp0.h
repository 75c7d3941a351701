// brGrpOp0 and brGrpOp1: the group and layer operations, shared by both levels.
#ifndef BR_GRP_OP0_H
#define BR_GRP_OP0_H

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "brBox.h"
#include "brGrpOp.h"
#include "brMatrix.h"
#include "brVector.h"

// One member of a placement pass: its boxes in the common frame (box A moves with the member
// during the pass, box B stays), its own axis, ordering key, place in its layer, blocked sides,
// frames and, once placed, its displacement.
struct brPlaceRec {
  brGroup *group = nullptr;
  brLayer *layer = nullptr;
  brBox boxA, boxB;
  brVector hint;
  double key = 0.0;
  int index = 0;
  int mask = 0;
  brMatrix toTop, fromTop;
  brVector disp;
};

class brGrpOp0 : public brGrpOp {
public:
  brGrpOp0() {}
  ~brGrpOp0() override {}

  brGroup *GenGrp() override;
  void DelGrp(brGroup *g, int subtree) override;
  brGroup *CopyGrp(brGroup *g, int deep) override;
  int AddGrp(brGroup *parent, brGroup *child, brGroup *before) override;
  brGroup *RelGrp(brGroup *parent, brGroup *child) override;
  int AddShl(brGroup *g, brShell *s, brShell *before) override;
  brShell *RelShl(brGroup *g, brShell *s) override;
  void TrsGrp(brGroup *g, brMatrix const *m) override;
  int ChgGrp(brGroup *g, int type) override;
  void MakeUniqueIDs(int elType, int from, brArray<int> *keys,
                     brArray<brArray<char>> *oldTexts) override;
  void ArrangeGrps(int mode) override;
  void ReduceGrps(int level) override;

  brLayer *GenLyr() override;
  void DelLyr(brLayer *l, int subtree) override;
  brLayer *CopyLyrTree(brLayer *l, int deep) override;
  void AddLyr(brLayer *parent, brLayer *child, brLayer *before) override;
  brLayer *RelLyr(brLayer *parent, brLayer *child) override;
  void AddLGrp(brLayer *l, brGroup *g, brGroup *before) override;
  brGroup *RelLGrp(brLayer *l, brGroup *g) override;
  void AddLShl(brLayer *l, brShell *s, brShell *before) override;
  brShell *RelLShl(brLayer *l, brShell *s) override;
  void MoveLyrElems(brLayer *l, brArray<brTpElem *> const *order) override;
  brArray<brTpElem *> ListLyrElems(brLayer *l) override;
  void SetTopLayer(brElem *e, int on) override;
  void SetTopProcess(brElem *e, int n) override;
  void SetProcessGroupA(brElem *e, int on) override;
  void SetProcessGroupB(brElem *e, int on) override;
  void SetProcessGroupC(brElem *e, int on) override;

  void CalcAutoPlace(brLayer *l, double gap, brMatrix &frameToTop, brMatrix &topToFrame,
                     brArray<brTpElem *> &members, brArray<brMatrix> &toTop,
                     brArray<brMatrix> &fromTop, brArray<brVector> &disp, char const *mask,
                     char const *cache) override;
  void AutoLayer(brLayer *l, double gap, brMatrix &frameToTop, brMatrix &topToFrame,
                 brArray<brGroup *> &members, brArray<brMatrix> &toTop, brArray<brMatrix> &fromTop,
                 brArray<brVector> &disp, char const *mask) override;
  void AutoPlace(brLayer *l, double gap, char const *mask) override;
  void AutoPlaceGrp(brGroup *g, int limit, double gap, char const *mask) override;
  int GrpKind(brGroup *g) override;
  int LyrKind(brLayer *l, int *out) override;
  brArray<brGroup *> LyrOpA(brArray<brGroup *> *out, brLayer *l) override;
  brArray<brGroup *> LyrOpB(brArray<brGroup *> *out, brLayer *l) override;
  int GetTopLayer(brElem *e) override;
  int GetTopProcess(brElem *e) override;
  int IsProcessGroupA(brElem *e) override;
  int IsProcessGroupB(brElem *e) override;
  int IsProcessGroupC(brElem *e) override;

  // Copies a group: mode 0 alone, 1 with its subtree, 2 with its subtree sharing the leaves.
  brGroup *CopyGrpTree(brGroup *g, int mode);
  static void CopyElemAttrs(brElem *from, brElem *to, int withUserID);
  static void SetUserID(brElem *e, char const *text);
  static void DelUserID(brElem *e) { SetUserID(e, nullptr); }
  static char const *GetUserID(brElem *e);
  static int PlainChildNum(brGroup *g);

  // ---- steps of the arrangement ----
  void NormaliseGrps();
  void MakeInstances();
  void MergeSameAssemblies();
  void DissolveAssemblies();
  void UnshareGrps();
  // Gives every further parent of g and of its sub-groups a copy of its own (children first).
  void UnshareGrp(brGroup *g);
  void CheckGrpURLs();
  static void DelGrpURL(brGroup *g);
  // The axis-drawing groups ("G@AxsDrw") leave the tree for an arrangement: their ids with the
  // ids of their parents, for putting them back.
  using AxsRecs = std::vector<std::pair<int, std::vector<int>>>;
  static AxsRecs DetachAxsGrps();
  static void ReattachAxsGrps(AxsRecs const &recs);
  // Equal-group chain records under the temporary name t: four ids, a head's (0, first member,
  // last member, 0) and a member's (head, previous, next, 0).
  static void NewChainRec(brGroup *g, char const *t);
  static int ChainHead(brGroup *g, char const *t);
  static int ChainFirst(brGroup *g, char const *t);
  static int ChainNext(brGroup *g, char const *t);
  static void AppendToChain(brGroup *head, brGroup *g, char const *t);
  // Order of groups by address.
  static int CmpPtr(brGroup *a, brGroup *b);
  void MovePlacementUp();
  void CollapseAssemblies();
  void UnshareParts(int bake);
  // ---- placement engine ----
  // The record array of one placement pass, n records; storage that cannot be had throws
  // brErrNoMemory with the engine's module name and the given line.
  static std::vector<brPlaceRec> NewPlaceRecs(std::size_t n, int line);
  static int AxisClass(brBox const &b);
  static brBox ShlBox(brShell *s);
  // The box of two corners, placed by m when given.
  static brBox BoxFromCorners(brVector const &a, brVector const &b, brMatrix const *m = nullptr);
  // Bottom-up placement of the tree below root (depth: each group's depth and height; boxName:
  // the temporary box attribute).
  void PlaceGrpTree(brGroup *root, std::unordered_map<brGroup *, std::pair<int, int>> &depth, int limit,
                    double gap, char const *maskName, char const *boxName);
  // The placement pass over records a+1 .. b around the anchor box.
  void PlaceRecs(std::vector<brPlaceRec> &recs, int a, int b, brBox const &anchor, double gap,
                 int mode);

  // ---- placement of process layers ----
  // The frame of a member: to-top and from-top matrices of its representative group's parent
  // frame (identities without one).
  void ElemFrame(brTpElem *e, brMatrix &toTop, brMatrix &fromTop);
  // The member's boxes and hint in the common frame (m1: member frame to top, m2: top to the
  // common frame), cached under cache; 0 for a member without content.
  int ElemBoxes(brTpElem *e, brMatrix const &m1, brMatrix const &m2, char const *cache,
                brBox &boxA, brBox &boxB, brVector &hint);
  void CollectPlace(brLayer *l, double gap, char const *mask,
                    std::vector<std::pair<brGroup *, brVector>> &out);
  // Equality of two groups by identifier text (mode 0), child set (1) or placed children (2).
  static bool SameGrp(brGroup *a, brGroup *b, int mode);
};

class brGrpOp1 : public brGrpOp0 {
public:
  brGrpOp1() {}
  ~brGrpOp1() override {}
};

#endif
