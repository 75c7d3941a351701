// brElem: root of every element of the boundary-representation model, with the roots of
// the topological elements, the geometry elements and the shared geometry data, the library
// root brLib.
#ifndef BR_ELEM_H
#define BR_ELEM_H

#include <cstddef>

#include "brArray.h"
#include "brAtData.h"
#include "brBase.h"
#include "brMemory.h"
#include "brPtr.h"

enum brElType {
  EL_NONE = 0,
  EL_PTDATA = 16,
  EL_CVDATA = 17,
  EL_SFDATA = 18,
  EL_POINT = 19,
  EL_CURVE = 20,
  EL_SURFACE = 21,
  EL_CVSEQ = 23,
  EL_SFSET = 24,
  EL_VERTEX = 33,
  EL_HALF = 35,
  EL_EDGE = 36,
  EL_LOOP = 37,
  EL_FACE = 38,
  EL_LAYER = 39,
  EL_SHELL = 40,
  EL_GROUP = 41,
  EL_MODEL = 42,
  EL_WORLD = 43,
  EL_NODE = 48,
  EL_HISTORY = 49
};

class brAtHash;
class brHistory;
class brModel;
class brWorld;
class brMatrix;

// Header word of an element: bits 0-15 work bits, bits 16-23 the flag byte of the class,
// bits 24-31 the pool slot. Elements are owned by exactly one container; nothing counts them.
class brElem : public brMemory {
public:
  virtual ~brElem();

  virtual brElType ElType() const { return EL_NONE; }
  virtual brModel *PrMdl() const { return nullptr; }
  virtual brBool IsGeom() const { return 0; }
  virtual brBool IsTopo() const { return 0; }
  virtual brPtr<brAtData> FindAttr(char const *name) const;
  virtual brArray<brPtr<brAtData>> AllAttr() const;
  // flags bit 0: straight into the table, never journalled; bit 1: no notifications.
  virtual brPtr<brAtData> SetAttr(brPtr<brAtData> attr, int flags);
  virtual brPtr<brAtData> DelAttr(char const *name, int flags);
  // Writes attr's elements into the attribute of the same name from pos; n > 0 grows it by n
  // elements first, n < 0 shrinks it by -n afterwards. Returns the overwritten values.
  virtual brPtr<brAtData> ChgAttr(brPtr<brAtData> attr, int pos, int n, int flags);

  int ElID() const { return static_cast<int>(m_id & kIdMask); }

  // Whether a model's history records changes (its recording mode is not 0); installed by the
  // history module. Then changes of names registered with the world, on topological elements of
  // that model, are journalled like the names of kind 1.
  typedef bool (*HstRecording)(brHistory const *hst);
  static void SetHstRecording(HstRecording rule);

  // Whole-table operations; kind -1 takes every attribute, 0 or 1 only names of that kind.
  void CopyAttr(brElem const *src, int kind, int flags);
  void ClrAttr(int kind, int flags);
  void TrsAttr(brMatrix const &m, int kind);

  unsigned WorkBits() const { return TstWork(0xFFFFu); }

  // Whether any element other than a layer, group, model or world has an attribute table: the
  // Euler operators' attribute hooks keep values in step with the topology, and with none held
  // there is nothing for them to keep.
  static bool AnyShellAttr();

  // Size-class pools: sizes up to 640 bytes in 160 classes of 4 bytes, larger ones from the heap.
  static void *operator new(std::size_t size);
  static void operator delete(void *p, std::size_t size);
  static void FlushPools();
  // Faces, half-edges and edges, made together by the million, take their storage from pools of
  // their own: a walk over faces or around loops then reads chunks filled with that kind alone,
  // not interleaved with the other kinds of the same size (vertices share the 64-byte class,
  // points and their data the 56-byte one, made in pairs). Each pool ends in a partly carved
  // slab, so the kinds are kept few.
  enum KindPool { kPoolFace, kPoolHalf, kPoolEdge, kKindPools };
  static void *KindNew(std::size_t size, KindPool kind);
  static void KindDelete(void *p, std::size_t size, KindPool kind);

protected:
  explicit brElem(brElType = EL_NONE) : m_id(0) {}
  brElem(brElem const &) : brMemory(), m_id(0) {}
  brElem &operator=(brElem const &) { return *this; }

  void SetID(int id) { m_id = (m_id & kHasTable) | (static_cast<unsigned>(id) & kIdMask); }
  brAtHash *AtTab() const { return (m_id & kHasTable) ? KeptTable() : nullptr; }
  unsigned Flags() const { return TstFlag(0xFFu); }
  void SetFlags(unsigned f) { ClrFlag(0xFFu); SetFlag(f); }
  using brMemory::TstFlag;
  using brMemory::SetFlag;
  using brMemory::ClrFlag;

  // The journalled forms, for the elements whose overrides pass a change on.
  brPtr<brAtData> ElemSetAttr(brPtr<brAtData> attr, int flags) { return brElem::SetAttr(attr, flags); }
  brPtr<brAtData> ElemDelAttr(char const *name, int flags) { return brElem::DelAttr(name, flags); }

private:
  bool Journalled(char const *name, int flags) const;
  brAtHash *KeptTable() const;
  brAtHash *MakeTable();
  void DropTable();

  // Few elements carry attributes: their tables are kept aside by element, and the top bit
  // of the id word tells which elements have one.
  static constexpr unsigned kIdMask = 0x7FFFFFFFu;
  static constexpr unsigned kHasTable = 0x80000000u;
  unsigned m_id;

  friend class brTpBuild;
  friend class brModel;
  friend class brWorld;
};

// Topological elements: layers, groups, shells, faces, loops, half-edges, edges, vertices.
class brTpElem : public brElem {
public:
  brBool IsTopo() const override { return 1; }

protected:
  explicit brTpElem(brElType t = EL_NONE) : brElem(t) {}
};

// Geometry elements: points, curves, surfaces, curve sequences, surface sets.
class brGmElem : public brElem {
public:
  ~brGmElem() override;
  brBool IsGeom() const override { return 1; }

protected:
  explicit brGmElem(brElType t = EL_NONE) : brElem(t) {}
  brGmElem(brGmElem const &g) : brElem(g) {}
  brGmElem &operator=(brGmElem const &) { return *this; }

  // The chain links of temporary parameter-space points and curves: the 3-D element whose chain
  // holds this one, and the next member. Few elements have them, so they are kept aside by
  // element; setting both null drops the entry, and so does the element's end.
  brGmElem *ChainOwner() const;
  brGmElem *ChainDep() const;
  void SetChainOwner(brGmElem *owner);
  void SetChainDep(brGmElem *dep);
};

// Shared geometry data: counted by the elements that use them, in a field of their own.
class brGmData : public brElem {
public:
  brBool IsGeom() const override { return 1; }
  unsigned RefCnt() const { return m_ref; }
  brGmElem *GmElem() const { return m_head; }

protected:
  explicit brGmData(brElType t = EL_NONE) : brElem(t), m_ref(0), m_head(nullptr) {}
  brGmData(brGmData const &d) : brElem(d), m_ref(0), m_head(nullptr) {}
  brGmData &operator=(brGmData const &) { return *this; }
  unsigned IncRefCnt() { return ++m_ref; }
  unsigned DecRefCnt() { return --m_ref; }
  void SetGmElem(brGmElem *e) { m_head = e; }

private:
  unsigned m_ref;
  brGmElem *m_head;

  friend class brPoint;
  friend class brCurve;
  friend class brSurface;
  friend class brTpBuild;
  template <class> friend class brPtr;
};

// Operation records (brOpData.h).
class brOpData;

// Pluggable libraries of the world's library table: file formats, property operations.
class brLib {
public:
  brLib() {}
  brLib(brLib const &) {}
  brLib &operator=(brLib const &) { return *this; }
  virtual ~brLib() {}
  virtual int LibType() const = 0;
  virtual int Startup(brWorld *) { return 0; }
  virtual int Cleanup(brWorld *) { return 0; }
};

// Codes of the consistency checks: 0 sound, -2 a soft deviation, -1 a broken value. The first
// non-zero code stays, except that a -2 gives way to a later -1.
inline int brChkCombine(int sofar, int code) {
  if (sofar == 0 || (sofar == -2 && code == -1)) return code;
  return sofar;
}

#endif
