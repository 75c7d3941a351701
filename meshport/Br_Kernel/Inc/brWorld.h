// brWorld: root of the geometric kernel. Owns the models, the tolerance set and value codec,
// the operator cells, the library table and the registry of attribute prototypes.
#ifndef BR_WORLD_H
#define BR_WORLD_H

#include <new>
#include <utility>
#include <vector>

#include "brArray.h"
#include "brAtHash.h"
#include "brElem.h"
#include "brEps.h"
#include "brLibCell.h"
#include "brPtr.h"
#include "brStr.h"
#include "brBasic.h"
#include "brEuler.h"

class brModel;
class brWorld;
class brElHash;
class brPoint;
class brCurve;
class brSurface;
class brPolyln;
class brPolygon;
class brVector;
class brShell;

// Library interfaces held in the geometry cells (one header each).
#include "brCross.h"
#include "brCvLib.h"
#include "brPtLib.h"
#include "brSfLib.h"

// The operation sets above the Euler operators (one header each).
#include "brAdvOp.h"
#include "brCsOp.h"
#include "brGrpOp.h"
#include "brSsOp.h"

// The model operations the shape loader and the readers call: a thin facade over the Euler
// set's model slots (brMdlOp0.h).
class brMdlOp {
public:
  virtual ~brMdlOp() {}
  // Deletes every model of the current world.
  virtual void DelMdl() = 0;
  // The first argument must be a world (brErrInvWorld otherwise).
  virtual brModel *NewMdl(brElem *world, int type) = 0;
  // Deletes one model; answers the current world.
  virtual brWorld *DelMdlB(brModel *m, int *out) = 0;
  virtual brModel *CopyMdl(brModel *m) = 0;
  virtual brModel *SetCurMdl(brModel *m) = 0;
  virtual void WriteMdlList(brArray<brShell *> const &shells, char const *path, int text,
                            int order) = 0;
  virtual void WriteMdl(brModel *m, char const *path, int text, int order, int withHistory) = 0;
  // Answers the out array, which holds the shells read.
  virtual brArray<brShell *> *ReadMdlHst(brArray<brShell *> *shells, brModel *m, char const *path,
                                         int *text, int *order) = 0;
  virtual brModel *ReadMdl(char const *path, int *text, int *order, int *history) = 0;
};
// The history operations: each wraps one step operation of the model's local history with the
// model-side work of a step (brHstOp0.h).
class brHstOp {
public:
  virtual ~brHstOp() {}
  virtual void OpenHst(brModel *m, brBool cancelable, int mode) = 0;
  virtual void ReopenHst(brModel *m) = 0;
  virtual void CloseHst(brModel *m, brArray<char> *out) = 0;
  virtual void CancelHst(brModel *m) = 0;
  virtual void CutHst(brModel *m, brBool undoSide, int n) = 0;
  virtual void MergeHst(brModel *m, int n) = 0;
  virtual void UndoHst(brModel *m) = 0;
  virtual void RedoHst(brModel *m) = 0;
  virtual int PutMark() = 0;
  virtual void ClrMark(int mark) = 0;
  virtual void UndoMark(int mark) = 0;
  virtual void CommitHst() = 0;
  virtual void ReadHst(brModel *m, brArray<char> const &text) = 0;
};

// The two kernel objects whose factories fill the cells (a factory answers null for a level
// it does not provide).
class brGeom {
public:
  virtual ~brGeom() {}
  // Registers the attribute prototypes the libraries rely on with the current world (the
  // argument is not consulted); 0, or -1 when a prototype could not be made.
  virtual int RegAttr(brWorld *) { return 0; }
  virtual brPtLib *NewPtLib(int level) = 0;
  virtual brCvLib *NewCvLib(int level) = 0;
  virtual brSfLib *NewSfLib(int level) = 0;
  virtual brCross *NewCross(int level) = 0;
  virtual brBasic *NewBasic(int level) = 0;
};

class brTopo {
public:
  virtual ~brTopo() {}
  virtual int RegAttr(brWorld *) { return 0; }
  virtual brEuler *NewEuler(int level) = 0;
  virtual brCsOp *NewCsOp(int level) = 0;
  virtual brSsOp *NewSsOp(int level) = 0;
  virtual brGrpOp *NewGrpOp(int level) = 0;
  virtual brMdlOp *NewMdlOp(int level) = 0;
  virtual brHstOp *NewHstOp(int level) = 0;
  virtual brAdvOp *NewAdvOp(int level) = 0;
};

// Node of the environment tree: the world at the root, its models as children in a ring
// entered at the newest child.
class brTpEnv : public brElem {
public:
  explicit brTpEnv(brTpEnv *parent);
  ~brTpEnv() override;
  brBool IsTopo() const override { return 1; }

  brTpEnv *PrEnv() const { return m_parent; }
  brTpEnv *PrNext() const { return m_next; }
  brTpEnv *PrPrev() const { return m_prev; }
  brTpEnv *ChEnv() const { return m_child; }
  brTpEnv *NextEnv() const { return m_parent && m_next != m_parent->m_child ? m_next : nullptr; }
  brTpEnv *PrevEnv() const { return m_parent && this != m_parent->m_child ? m_prev : nullptr; }

private:
  brTpEnv *m_parent;
  brTpEnv *m_next;
  brTpEnv *m_prev;
  brTpEnv *m_child;
};

class brWorld : public brTpEnv {
public:
  brElType ElType() const override { return EL_WORLD; }

  // Start-up and shut-down of the current world; 0 for success.
  static int Open(brWorld *w);
  // Installs both kernel objects into the current world (once per world; a refused call leaves
  // both with the caller): 0 when every cell has a library and the prototypes are registered.
  static int Install(brGeom *geom, brTopo *topo);
  static int Cleanup(brWorld *w);
  static int Close();

  brWorld();
  ~brWorld() override;
  static void *operator new(std::size_t size);
  static void operator delete(void *p);

  // Fill the geometry (topology) cells from a kernel object, which the world then owns: each
  // factory is asked for levels 0 and 1 and the highest level complete in every cell becomes
  // current. 1 when every cell has a current library afterwards; 0, with nothing changed, for
  // a null object or when one is installed already.
  int SetGeom(brGeom *g);
  int SetTopo(brTopo *t);

  int AddFile(brLib *lib);
  brLib *Lib(int i) const { return i >= 0 && i < 16 ? m_libs[i] : nullptr; }

  brModel *CurMdl() const { return m_curMdl; }
  void SetCurMdl(brModel *m) { m_curMdl = m; }
  brEps *Eps() const { return m_eps; }
  brStr *Str() const { return m_str; }
  brModel *TopMdl() const;
  brModel *LastMdl() const;
  brArray<brModel *> AllMdl() const;
  brModel *FindMdl(int id) const;
  int MaxMdlID() const { return m_mdlID; }
  brElHash *MdlHash() const { return m_mdlHash; }

  int TstMode(int bits) const { return (m_mode & static_cast<unsigned>(bits)) ? 1 : 0; }
  void SetMode(int bits, int on);
  int TstClrMode(int bits);
  unsigned Mode() const { return m_mode; }
  int MdfWork() const { return static_cast<int>(m_work & 0xFFFFu); }
  unsigned Work() const { return m_work; }
  int NewWorkBit(int on);
  void FreeWorkBit(int mask);
  int Check() const;

  // Registry of attribute prototypes.
  int RegAttr(brPtr<brAtData> proto);
  brPtr<brAtData> UnregAttr(char const *name);
  brPtr<brAtData> FindAttr(char const *name) const override;
  brPtr<brAtData> FindAttr(int index, brAtType kind) const;
  int AttrSize(brAtType kind) const;
  // Prototypes of kind 1 and class -1 only: the head of the kind-1 order.
  int AttrSize1() const { return m_list1.Size(); }
  // Tells each registered kind-1 prototype once (those of class -1 alone unless `all`), from
  // index 0 up or from the last index down, while the prototype told may itself register or
  // unregister prototypes: after such a change the walk starts over from its first index past
  // the prototypes told already, so none is skipped or told twice; those registered meanwhile
  // are told too.
  template <class Tell> void TellProtos1(bool all, bool down, Tell tell) const;
  void MakeTmpName(char const *prefix, char *out);
  int TmpSerial() const { return m_tmpSerial; }
  void SetTmpSerial(int s) { m_tmpSerial = s & 0xFFFFFF; }

  static void FlushPools();

  brLibCell<brPtLib> PtLibCell;
  brLibCell<brCvLib> CvLibCell;
  brLibCell<brSfLib> SfLibCell;
  brLibCell<brCross> CrossCell;
  brLibCell<brBasic> BasicCell;
  brLibCell<brEuler> EulerCell;
  brLibCell<brCsOp> CsOpCell;
  brLibCell<brSsOp> SsOpCell;
  brLibCell<brGrpOp> GrpOpCell;
  brLibCell<brMdlOp> MdlOpCell;
  brLibCell<brHstOp> HstOpCell;
  brLibCell<brAdvOp> AdvOpCell;

private:
  brArray<brPtr<brAtData>> &ListOf(brAtData const *proto);

  brModel *m_curMdl;
  brEps *m_eps;
  brStr *m_str;
  brLib *m_libs[16];
  int m_openCnt;
  brGeom *m_geom;
  brTopo *m_topo;
  unsigned m_mode;
  unsigned m_work;
  brAtHash *m_attrTab;
  // The prototype the last look-up by name found: the operators ask for one name per element
  // of a run. It is forgotten when a prototype leaves the registry.
  mutable brAtData *m_lastFound = nullptr;
  brArray<brPtr<brAtData>> m_list1, m_list2, m_list0;
  unsigned m_listStamp = 0;  // moves on at every change of the three lists
  int m_tmpSerial;
  int m_mdlID;
  brElHash *m_mdlHash;

  friend class brTpBuild;
};

extern brWorld *brCurWorld;

template <class Tell> void brWorld::TellProtos1(bool all, bool down, Tell tell) const {
  // The prototypes told so far, held so that none goes (and its address comes back) mid-walk.
  // The first 64 are kept in place and only as many are made as are told: a walk runs at every
  // Euler step, so it neither allocates nor clears room it does not use.
  struct Told {
    enum { kInline = 64 };
    alignas(brPtr<brAtData>) unsigned char room[kInline * sizeof(brPtr<brAtData>)];
    std::vector<brPtr<brAtData>> more;
    int n = 0;
    brPtr<brAtData> *At(int i) { return reinterpret_cast<brPtr<brAtData> *>(room) + i; }
    void Add(brPtr<brAtData> &&p) {
      if (n < kInline)
        new (At(n)) brPtr<brAtData>(std::move(p));
      else
        more.push_back(std::move(p));
      n++;
    }
    bool Has(brAtData const *p) {
      for (int i = 0; i < n && i < kInline; i++)
        if (static_cast<brAtData *>(*At(i)) == p) return true;
      for (brPtr<brAtData> const &q : more)
        if (static_cast<brAtData *>(q) == p) return true;
      return false;
    }
    ~Told() {
      for (int i = 0; i < n && i < kInline; i++) At(i)->~brPtr<brAtData>();
    }
  } told;
  unsigned stamp = m_listStamp;
  bool changed = false;
  int n = all ? AttrSize(1) : AttrSize1();
  for (int k = 0; k < n; k++) {
    brPtr<brAtData> p = FindAttr(down ? n - 1 - k : k, 1);
    if (!p || (changed && told.Has(p))) continue;
    brAtData *held = p;
    told.Add(std::move(p));
    tell(held);
    if (m_listStamp != stamp) {
      stamp = m_listStamp;
      changed = true;
      n = all ? AttrSize(1) : AttrSize1();
      k = -1;
    }
  }
}

#endif
