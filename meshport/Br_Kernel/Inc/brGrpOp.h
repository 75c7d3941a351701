// brGrpOp: the group and layer operation set of the world's group cell (both levels share the
// operations of brGrpOp0). The bodies here answer brErrNoModule.
#ifndef BR_GRP_OP_H
#define BR_GRP_OP_H

#include "brArray.h"
#include "brError.h"

class brGroup;
class brShell;
class brLayer;
class brTpElem;
class brElem;
class brMatrix;
class brVector;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class brGrpOp {
public:
  brGrpOp() {}
  brGrpOp(brGrpOp const &) {}
  brGrpOp &operator=(brGrpOp const &) { return *this; }
  virtual ~brGrpOp() {}

  // ---- groups ----
  virtual brGroup *GenGrp() { return NoModule(20), nullptr; }
  virtual void DelGrp(brGroup *g, int subtree) { NoModule(21); }
  virtual brGroup *CopyGrp(brGroup *g, int deep) { return NoModule(22), nullptr; }
  virtual int AddGrp(brGroup *parent, brGroup *child, brGroup *before) { return NoModule(23), 0; }
  virtual brGroup *RelGrp(brGroup *parent, brGroup *child) { return NoModule(24), nullptr; }
  virtual int AddShl(brGroup *g, brShell *s, brShell *before) { return NoModule(25), 0; }
  virtual brShell *RelShl(brGroup *g, brShell *s) { return NoModule(26), nullptr; }
  virtual void TrsGrp(brGroup *g, brMatrix const *m) { NoModule(27); }
  virtual int ChgGrp(brGroup *g, int type) { return NoModule(28), 0; }
  // Brings the current model's group tree into a regular form: normalise (0), make instances
  // (1), merge equal assemblies (2), dissolve assemblies (3), unshare (4), check URLs (-1).
  virtual void ArrangeGrps(int mode) { NoModule(29); }
  // Reduces the current model's group tree by a level 0 to 5.
  virtual void ReduceGrps(int level) { NoModule(30); }
  virtual void MakeUniqueIDs(int elType, int from, brArray<int> *keys,
                             brArray<brArray<char>> *oldTexts) {
    NoModule(31);
  }
  // The same pass under the name the XVL3 reader calls after a read: the elements of one type
  // with an id above the threshold, with the reader's user number and text tables.
  void FindGrpByID(int elType, int from, brArray<int> *keys, brArray<brArray<char>> *oldTexts) {
    MakeUniqueIDs(elType, from, keys, oldTexts);
  }

  // ---- layers ----
  virtual brLayer *GenLyr() { return NoModule(40), nullptr; }
  virtual void DelLyr(brLayer *l, int subtree) { NoModule(41); }
  virtual brLayer *CopyLyrTree(brLayer *l, int deep) { return NoModule(39), nullptr; }
  virtual void AddLyr(brLayer *parent, brLayer *child, brLayer *before) { NoModule(42); }
  virtual brLayer *RelLyr(brLayer *parent, brLayer *child) { return NoModule(43), nullptr; }
  virtual void AddLGrp(brLayer *l, brGroup *g, brGroup *before) { NoModule(44); }
  virtual brGroup *RelLGrp(brLayer *l, brGroup *g) { return NoModule(45), nullptr; }
  virtual void AddLShl(brLayer *l, brShell *s, brShell *before) { NoModule(46); }
  virtual brShell *RelLShl(brLayer *l, brShell *s) { return NoModule(47), nullptr; }
  virtual void MoveLyrElems(brLayer *l, brArray<brTpElem *> const *order) { NoModule(48); }
  virtual brArray<brTpElem *> ListLyrElems(brLayer *l) {
    return NoModule(49), brArray<brTpElem *>();
  }
  virtual void SetTopLayer(brElem *e, int on) { NoModule(50); }
  virtual void SetTopProcess(brElem *e, int n) { NoModule(51); }
  virtual void SetProcessGroupA(brElem *e, int on) { NoModule(52); }
  virtual void SetProcessGroupB(brElem *e, int on) { NoModule(53); }
  virtual void SetProcessGroupC(brElem *e, int on) { NoModule(54); }

  // ---- placement of process layers ----
  // Displacements (in the frame of the first member) that move the members of a process layer
  // apart; cache names the box attribute kept on the members.
  virtual void CalcAutoPlace(brLayer *l, double gap, brMatrix &frameToTop, brMatrix &topToFrame,
                             brArray<brTpElem *> &members, brArray<brMatrix> &toTop,
                             brArray<brMatrix> &fromTop, brArray<brVector> &disp,
                             char const *mask, char const *cache) {
    NoModule(__LINE__);
  }
  virtual void AutoLayer(brLayer *l, double gap, brMatrix &frameToTop, brMatrix &topToFrame,
                         brArray<brGroup *> &members, brArray<brMatrix> &toTop,
                         brArray<brMatrix> &fromTop, brArray<brVector> &disp, char const *mask) {
    NoModule(__LINE__);
  }
  // Places a whole process tree and translates its groups.
  virtual void AutoPlace(brLayer *l, double gap, char const *mask) { NoModule(__LINE__); }

  // ---- placement and kinds ----
  // Moves the child groups of every group of the tree (the whole model for null) apart,
  // bottom-up; levels are limited by limit, gap < 0 is relative; mask names a blocked-side
  // attribute (or null).
  virtual void AutoPlaceGrp(brGroup *g, int limit, double gap, char const *mask) { NoModule(60); }
  virtual int GrpKind(brGroup *g) { return NoModule(61), 0; }
  // Kind -1 .. 4 of a layer within a process tree; out (may be null) gets the candidate kind.
  virtual int LyrKind(brLayer *l, int *out) { return NoModule(67), 0; }
  // The groups of a layer subtree in member order; of the parent's members before a layer.
  virtual brArray<brGroup *> LyrOpA(brArray<brGroup *> *out, brLayer *l) {
    return NoModule(68), brArray<brGroup *>();
  }
  virtual brArray<brGroup *> LyrOpB(brArray<brGroup *> *out, brLayer *l) {
    return NoModule(69), brArray<brGroup *>();
  }
  virtual int GetTopLayer(brElem *e) { return NoModule(62), 0; }
  virtual int GetTopProcess(brElem *e) { return NoModule(63), 0; }
  virtual int IsProcessGroupA(brElem *e) { return NoModule(64), 0; }
  virtual int IsProcessGroupB(brElem *e) { return NoModule(65), 0; }
  virtual int IsProcessGroupC(brElem *e) { return NoModule(66), 0; }

protected:
  [[noreturn]] static void NoModule(int line) { throw brErrNoModule("brGrpOp", line); }
};

#pragma GCC diagnostic pop

#endif
