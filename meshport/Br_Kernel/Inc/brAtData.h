// brAtData: root of the named attribute values that every element can carry, with the
// operation hooks through which registered prototypes follow the Euler operators.
#ifndef BR_AT_DATA_H
#define BR_AT_DATA_H

#include <cstddef>

#include "brBase.h"
#include "brMemory.h"
#include "brPtr.h"

class brElem;
class brHalf;
class brFace;
class brLoop;
class brEdge;
class brVertex;
class brShell;
class brGroup;
class brLayer;
class brMatrix;
class brVector;

// Kind of an attribute name: 1 for the journalled names ('$', '*', '@', '^'), else 0.
typedef int brAtType;
// Class code of the value: 0 chars, 1 ints, 2 doubles, 3 vectors, 4 matrices, 8, 9, 10 the
// transform-following forms, 11 polylines, 12 polygons, 16, 17, 18 lists, -2 string,
// -1 everything else.
typedef int brAtClass;

// Header word as a brCounter's: bits 0-22 the reference count, bit 23 free for the value
// classes. Names: an owner letter, a flag character, then eight characters in all for
// system names (with an optional ninth kept but not compared), any length for user names.
class brAtData : public brMemory {
public:
  char const *AtName() const { return m_name; }
  brAtType AtType() const { return AtType(m_name); }
  static brAtType AtType(char const *name);
  brBool IsUser() const { return IsUser(m_name); }
  static brBool IsUser(char const *name);
  brBool IsTemp() const { return IsTemp(m_name); }
  static brBool IsTemp(char const *name);
  brBool IsSaved() const { return IsSaved(m_name); }
  static brBool IsSaved(char const *name);
  int OwnerMask() const;
  // Names of one key: user names as whole strings, system names by their first eight bytes.
  static brBool SameName(char const *a, char const *b);
  brBool SameKey(brAtData const *other) const;

  unsigned RefCnt() const { return static_cast<unsigned>(GetCnt()); }
  unsigned IncRefCnt() { return static_cast<unsigned>(IncCnt()); }
  unsigned DecRefCnt() { return static_cast<unsigned>(DecCnt()); }

  // The value interface.
  virtual brAtClass BaseClass() const { return AtClass(); }
  virtual brAtClass AtClass() const = 0;
  virtual void const *AtData() const = 0;
  virtual int AtSize() const = 0;
  virtual brBool IsSame(brAtData const *other) const = 0;
  virtual int EncSize(brBool text) const;
  // A new heap buffer (the caller frees it with std::free) and its length.
  virtual char *Encode(brBool text, int *length) const = 0;
  virtual brAtData *Instance() const;
  virtual brAtData *Copy() const = 0;
  // A new attribute of this class and name read from buf, or null; *used gets the length read.
  virtual brAtData *Decode(brBool text, char const *buf, int length, int *used) const = 0;
  virtual void SetData(void const *elems, int count) = 0;
  virtual brAtData *ChgData(void const *elems, int count, int pos);
  virtual int ChgSize(int size);
  virtual brBool CopyOk() const { return 1; }
  virtual brAtData *Transform(brMatrix const &m) const;
  virtual void OnSetAttr(brElem *) {}
  virtual void OnDelAttr(brElem *) {}
  virtual void OnChgAttr(brElem *, int, int) {}
  virtual void SpareHook(brElem *) {}
  // Drops this prototype's attribute from the shell, face, loop, half-edge and vertex of the
  // minimal shell of h.
  virtual void DelVFSAttr(brHalf *h);

  // Operation hooks, one or a Pre and a Post for each Euler operator, with the elements the
  // operator passes; those with rules of their own carry attributes along, the others do
  // nothing.
  virtual void OnMVFSS(brHalf *) {}
  virtual void OnKVFSS(brHalf *h) { DelVFSAttr(h); }
  virtual void OnMVFCS(brHalf *) {}
  virtual void OnKVFCS(brHalf *h) { DelVFSAttr(h); }
  virtual void PreMEV(brHalf *) {}
  virtual void PostMEV(brHalf *) {}
  virtual void PreKEV(brHalf *h);
  virtual void PostKEV(brHalf *) {}
  virtual void PreMVE(brHalf *) {}
  virtual void PostMVE(brHalf *h, int p0, int p1);
  virtual void PreKVE(brHalf *h, int p0, int p1);
  virtual void PostKVE(brHalf *) {}
  virtual void PreSVME(brHalf *, brHalf *) {}
  virtual void PostSVME(brHalf *h1, brHalf *h2);
  virtual void PreJVKE(brHalf *h1, brHalf *h2);
  virtual void PostJVKE(brHalf *, brHalf *) {}
  virtual void PreMEF(brHalf *, brHalf *) {}
  virtual void PostMEF(brHalf *h1, brHalf *h2, int d1, int d2);
  virtual void PreKEF(brHalf *h1, brHalf *h2, int d1, int d2);
  virtual void PostKEF(brHalf *, brHalf *) {}
  virtual void PreKEMR(brHalf *h1, brHalf *h2);
  virtual void PostKEMR(brHalf *, brHalf *) {}
  virtual void PreMEKR(brHalf *h1, brHalf *h2);
  virtual void PostMEKR(brHalf *, brHalf *) {}
  virtual void PreKFMRH(brFace *f1, brLoop *l2);
  virtual void PostKFMRH(brLoop *) {}
  virtual void PreMFKRH(brLoop *) {}
  virtual void PostMFKRH(brFace *f1, brLoop *l2);
  virtual void PreRINGMV(brLoop *, brLoop *) {}
  virtual void PostRINGMV(brLoop *, brLoop *) {}
  virtual void PreXCHGHF(brEdge *) {}
  virtual void PostXCHGHF(brEdge *) {}
  // Geometry of faces, edges and vertices: around the change, with the element it is made on.
  virtual void PreMkFcSf(brFace *) {}
  virtual void PostMkFcSf(brFace *) {}
  virtual void PreSetFcSfData(brFace *) {}
  virtual void PostSetFcSfData(brFace *) {}
  virtual void PreChgSfData(brFace *) {}
  virtual void PostChgSfData(brFace *) {}
  virtual void PreChgCvData2(brEdge *) {}
  virtual void PostChgCvData2(brEdge *) {}
  virtual void PreChgPtData(brVertex *) {}
  virtual void PostChgPtData(brVertex *) {}
  // Whole shells: the operator's arguments.
  virtual void PreMVSHL(brShell *, brVector const &) {}
  virtual void PostMVSHL(brShell *, brVector const &) {}
  virtual void PreROTSHL(brShell *, brVector const &, brVector const &, double) {}
  virtual void PostROTSHL(brShell *, brVector const &, brVector const &, double) {}
  virtual void PreSCLSHL(brShell *, brVector const &, double) {}
  virtual void PostSCLSHL(brShell *, brVector const &, double) {}
  virtual void PreMIRSHL(brShell *, brVector const &, brVector const &) {}
  virtual void PostMIRSHL(brShell *, brVector const &, brVector const &) {}
  virtual void PreNEGSHL(brShell *) {}
  virtual void PostNEGSHL(brShell *) {}
  virtual void PreTRSSHL(brShell *, brMatrix const &) {}
  virtual void PostTRSSHL(brShell *, brMatrix const &) {}
  virtual void PreCPYSHL(brShell *) {}
  virtual void PostCPYSHL(brShell *src, brShell *copy);
  virtual void PreChgSetType(brShell *, int, int) {}
  virtual void PostChgSetType(brShell *, int, int) {}
  virtual void OnKillShl(brShell *s);
  // Groups and layers: the operator's arguments; a releasing operator's last argument is the
  // member that followed the released one (what the operator returns).
  virtual void OnGENGRP(brGroup *) {}
  virtual void OnDELGRP(brGroup *g);
  virtual void PreADDGRP(brGroup *, brGroup *, brGroup *) {}
  virtual void PostADDGRP(brGroup *, brGroup *, brGroup *) {}
  virtual void PreRELGRP(brGroup *, brGroup *, brGroup *) {}
  virtual void PostRELGRP(brGroup *, brGroup *, brGroup *) {}
  virtual void PreADDSHL(brGroup *, brShell *, brShell *) {}
  virtual void PostADDSHL(brGroup *, brShell *, brShell *) {}
  virtual void PreRELSHL(brGroup *, brShell *, brShell *) {}
  virtual void PostRELSHL(brGroup *, brShell *, brShell *) {}
  virtual void PreTRSGRP(brGroup *, brMatrix const &) {}
  virtual void PostTRSGRP(brGroup *, brMatrix const &) {}
  virtual void PreCHGGRP(brGroup *, int) {}
  virtual void PostCHGGRP(brGroup *, int) {}
  virtual void OnGENLYR(brLayer *) {}
  virtual void OnDELLYR(brLayer *y);
  virtual void PreADDLYR(brLayer *, brLayer *, brLayer *) {}
  virtual void PostADDLYR(brLayer *, brLayer *, brLayer *) {}
  virtual void PreRELLYR(brLayer *, brLayer *, brLayer *) {}
  virtual void PostRELLYR(brLayer *, brLayer *, brLayer *) {}
  virtual void PreADDLGRP(brLayer *, brGroup *, brGroup *) {}
  virtual void PostADDLGRP(brLayer *, brGroup *, brGroup *) {}
  virtual void PreRELLGRP(brLayer *, brGroup *, brGroup *) {}
  virtual void PostRELLGRP(brLayer *, brGroup *, brGroup *) {}
  virtual void PreADDLSHL(brLayer *, brShell *, brShell *) {}
  virtual void PostADDLSHL(brLayer *, brShell *, brShell *) {}
  virtual void PreRELLSHL(brLayer *, brShell *, brShell *) {}
  virtual void PostRELLSHL(brLayer *, brShell *, brShell *) {}
  virtual void OnOpenHst() {}
  virtual void OnCloseHst() {}

  static void *operator new(std::size_t size);
  static void operator delete(void *p, std::size_t size);
  static void FlushPool();
  ~brAtData() override;

protected:
  explicit brAtData(char const *name);
  brAtData(brAtData const &) = delete;
  brAtData &operator=(brAtData const &) = delete;

  // Rule steps of the hooks: each acts only where the owner letter allows the element.
  bool Owns(brElem const *e) const;
  void Share(brElem *src, brElem *dst) const;
  void Move(brElem *src, brElem *dst) const;
  void Drop(brElem *e) const;
  void TakeOrClear(brElem *src, brElem *dst) const;
  void KeepIfSame(brElem *a, brElem *b) const;

  // Bit 23: a single element held inline by the value classes.
  using brMemory::SetBit;
  using brMemory::ClrBit;
  using brMemory::TstBit;

private:
  char *m_name;
  char m_inl[12];
};

#endif
