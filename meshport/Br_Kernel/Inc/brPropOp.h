// brPropOp: the property library held in cell 0 of the world's library table. It registers the
// property attribute prototypes, names the model's property tables, stores, removes and reads
// their records, sets and reads the property attributes of elements, and merges equal records.
#ifndef BR_PROP_OP_H
#define BR_PROP_OP_H

#include "brArray.h"
#include "brElem.h"
#include "brMatrix.h"
#include "brPropData.h"
#include "brPtrAry.h"
#include "brVector.h"

class brModel;
class brFace;
class brHalf;
class brShell;
class brGroup;
class brLayer;

class brPropOp : public brLib {
public:
  explicit brPropOp(int flags = 0) : m_flags(flags) {}
  brPropOp(brPropOp const &) = default;
  brPropOp &operator=(brPropOp const &) = default;
  ~brPropOp() override = default;

  int LibType() const override { return 0; }
  int Startup(brWorld *world) override;
  int Cleanup(brWorld *) override { return 0; }

  // The property library of the current world, created with flag word 0 when the world has
  // none yet (null without a current world).
  static brPropOp *Cur();
  // The library as a brPropOp, null when it is another kind.
  static brPropOp *Of(brLib *lib);

  int Flags() const { return m_flags; }
  void SetMdfBit(int bits) { m_mdfBit = bits; }
  int GetMdfBit() const { return m_mdfBit; }
  void SetMdfShl(int bits) { m_mdfShl = bits; }
  int GetMdfShl() const { return m_mdfShl; }

  // Tables, one set per kind. Set: stores a copy at idx (0: the first free position or the
  // end) and answers the position used; Clr: removes the live record at idx and returns it;
  // Get: a copy of record idx, or a record with flag -1; Num: records after the header, and
  // through next the position a store with index 0 would use.
#define BR_PROP_TAB_OPS(Kind, T)                          \
  int Set##Kind##Tab(brModel *m, T const &rec, int idx);  \
  T Clr##Kind##Tab(brModel *m, int idx);                  \
  T Get##Kind##Tab(brModel *m, int idx);                  \
  int Get##Kind##Num(brModel *m, int *next);
  BR_PROP_TAB_OPS(Lnk, brXmlLink)
  BR_PROP_TAB_OPS(Mtl, brMaterial)
  BR_PROP_TAB_OPS(Txt, brTexture)
  BR_PROP_TAB_OPS(Env, brTexture)
  BR_PROP_TAB_OPS(Cam, brCamera)
  BR_PROP_TAB_OPS(Lit, brLight)
  BR_PROP_TAB_OPS(Pos, brPosition)
#undef BR_PROP_TAB_OPS
  void UnifyLnkTab(brModel *m);
  void UnifyMtlTab(brModel *m);
  void UnifyTxtTab(brModel *m);
  void UnifyEnvTab(brModel *m);

  void SetTxtURL(brModel *m, char const *url);
  char const *GetTxtURL(brModel *m);

  brPtrAry<brFace> SameTxtFcs(brFace *f);
  brArray<brGroup *> FindCamGrp(brModel *m, int idx);
  brArray<brGroup *> FindLitGrp(brModel *m, int idx);

  // Index attributes (on the world's current model's elements).
  void SetLnkIdx(brElem *e, int idx);
  int ClrLnkIdx(brElem *e);
  int GetLnkIdx(brElem *e);
  void SetMtlIdx(brElem *e, int idx);
  int ClrMtlIdx(brElem *e);
  int GetMtlIdx(brElem *e);
  void SetCamIdx(brElem *e, int idx);
  int ClrCamIdx(brElem *e);
  int GetCamIdx(brElem *e);
  void SetLitIdx(brElem *e, int idx);
  int ClrLitIdx(brElem *e);
  int GetLitIdx(brElem *e);
  void SetTxtIdx(brFace *f, int idx, int flag);
  int ClrTxtIdx(brFace *f, int *flag);
  int GetTxtIdx(brFace *f, int *flag);
  void SetEnvIdx(brFace *f, int idx, int flag);
  int ClrEnvIdx(brFace *f, int *flag);
  int GetEnvIdx(brFace *f, int *flag);
  // One index for many elements: the index attribute is made once (null when the index word is
  // 0) and each Set call puts that same attribute into the element's own table, with every
  // effect of the single-element Set.
  brPtr<brAtData> MakeMtlIdx(int idx);
  void SetMtlIdx(brElem *e, brPtr<brAtData> const &made);
  brPtr<brAtData> MakeTxtIdx(int idx, int flag);
  void SetTxtIdx(brFace *f, brPtr<brAtData> const &made);
  brPtr<brAtData> MakeEnvIdx(int idx, int flag);
  void SetEnvIdx(brFace *f, brPtr<brAtData> const &made);

  // Vectors.
  void SetLnkPos(brElem *e, brVector const &p);
  int ClrLnkPos(brElem *e, brVector *out);
  int GetLnkPos(brElem *e, brVector *out);
  void SetDimPos(brShell *s, brVector const &p);
  int ClrDimPos(brShell *s, brVector *out);
  int GetDimPos(brShell *s, brVector *out);
  void SetTxtCrd(brHalf *h, brVector const &st);
  brVector ClrTxtCrd(brHalf *h);
  brVector GetTxtCrd(brHalf *h);
  void SetPntCol(brHalf *h, brVector const &c);
  brVector ClrPntCol(brHalf *h);
  brVector GetPntCol(brHalf *h);
  void SetPntNrm(brHalf *h, brVector const &n);
  brVector ClrPntNrm(brHalf *h);
  brVector GetPntNrm(brHalf *h);

  // Matrices.
  void SetTxtTrs(brFace *f, brMatrix const &m, brVector const *v);
  brMatrix ClrTxtTrs(brFace *f, brVector *v);
  brMatrix GetTxtTrs(brFace *f, brVector *v);
  void SetTxtPrj(brFace *f, brMatrix const &m);
  brMatrix ClrTxtPrj(brFace *f);
  brMatrix GetTxtPrj(brFace *f);
  void SetCrdSys(brMatrix const &m, int which);
  brMatrix ClrCrdSys(int which);
  brMatrix GetCrdSys(int which);

  // Scalars and settings.
  void SetCrsAng(brShell *s, double a);
  double ClrCrsAng(brShell *s);
  double GetCrsAng(brShell *s);
  void SetTsMode(brShell *s, int type, int num, double tol);
  int ClrTsMode(brShell *s, int *type, int *num, double *tol);
  int GetTsMode(brShell *s, int *type, int *num, double *tol);
  void SetShlCrd(brShell *s, int mode);
  int ClrShlCrd(brShell *s);
  int GetShlCrd(brShell *s);
  void SetAxsDrw(brGroup *g, int v);
  int ClrAxsDrw(brGroup *g);
  int GetAxsDrw(brGroup *g);
  void SetCamCur(brModel *m, int idx);
  int ClrCamCur(brModel *m);
  int GetCamCur(brModel *m);
  void SetTsFile(brModel *m, int type, int num, double tol);
  int ClrTsFile(brModel *m, int *type, int *num, double *tol);
  int GetTsFile(brModel *m, int *type, int *num, double *tol);

  // Texts; the pointers returned belong to the attribute.
  void SetUserID(brElem *e, char const *id);
  char const *GetUserID(brElem *e);
  void SetDimStr(brShell *s, char const *t);
  char const *GetDimStr(brShell *s);
  void SetGrpURL(brGroup *g, char const *url);
  char const *GetGrpURL(brGroup *g);

  // Visibility.
  void SetVisOff(brElem *e, int off);
  int ClrVisOff(brElem *e);
  int IsVisOff(brElem *e);
  void SetLyrVisOff(brLayer *l, int value);
  // The layer visibility setter under the name the XVL3 layer reader uses.
  void SetLyrVis(brLayer *l, int value) { SetLyrVisOff(l, value); }
  int ClrLyrVisOff(brLayer *l);
  int GetLyrVisOff(brLayer *l);

private:
  void SetText(brElem *e, char const *name, char const *text, bool emptyIsNull);
  brPtr<brAtData> NewMark(int const *value) const;
  void MarkLayer(brLayer *l) const;
  void MarkElem(brElem *e) const;

  int m_flags;
  int m_mdfBit = 0;
  int m_mdfShl = 0;
};

// Merging of equal live records of one table: the driver and its four kinds.
class brPropUnify {
public:
  void Unify(brModel *model, int resetHistory);
  static int CmpBytes(unsigned char const *a, unsigned char const *b, int n);

protected:
  brPropUnify() = default;
  ~brPropUnify() = default;

  virtual int Compare(void const *a, void const *b) const = 0;
  virtual void ClrRec(int i) = 0;
  virtual void Pack() = 0;
  virtual int RecIdx(void const *rec) const = 0;
  virtual int GetIdx(brElem *e, int *flag) = 0;
  virtual void SetIdx(brElem *e, int idx, int flag) = 0;
  virtual void Collect(brArray<int> &map, brArray<void const *> &order) = 0;
  void Sort(brArray<void const *> &order) const;

  brArray<int> m_map;
  brArray<void const *> m_order;
  void const *m_data = nullptr;
  int m_size = 0;
};

#endif
