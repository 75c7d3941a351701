// brModel: one body of geometry and topology inside the world, with its rings of layers,
// groups and shells, its element hash and the running id counters per element kind.
#ifndef BR_MODEL_H
#define BR_MODEL_H

#include "brArray.h"
#include "brBox.h"
#include "brElHash.h"
#include "brWorld.h"

// Forward declarations are enough for these classes because the header handles them only through
// pointers, references and arrays of pointers. Code that looks inside one must include its own
// header.
class brLayer;
class brGroup;
class brShell;
class brFace;
class brLoop;
class brEdge;
class brHalf;
class brVertex;
class brSfSet;
class brCvSeq;
class brSurface;
class brCurve;
class brPoint;
class brSfData;
class brCvData;
class brPtData;
class brGrpPath;
class brHistory;

typedef int brMdlType;

class brModel : public brTpEnv {
public:
  // Explicit, so a world pointer never turns silently into a model.
  explicit brModel(brWorld *world);
  ~brModel() override;

  brElType ElType() const override { return EL_MODEL; }
  // A model is its own enclosing model. The const_cast lets a const model hand out a writable
  // pointer to itself, so constness does not protect it here.
  brModel *PrMdl() const override { return const_cast<brModel *>(this); }

  // The two lowest flag bits, so the type ranges from 0 to 3. They are separate from the bits in
  // m_mode.
  brMdlType MdlType() const { return static_cast<brMdlType>(TstFlag(3u)); }
  // The cast is unchecked: it holds only while the parent environment of a model is a brWorld.
  brWorld *MdlWld() const { return static_cast<brWorld *>(PrEnv()); }
  brHistory *LcHst() const { return m_hst; }
  double MdlTol() const { return m_tol; }
  double MdlScl() const { return m_scl; }
  // Unchecked casts again: the neighbours in the environment list must themselves be models.
  brModel *NextMdl() const { return static_cast<brModel *>(NextEnv()); }
  brModel *PrevMdl() const { return static_cast<brModel *>(PrevEnv()); }

  brLayer *TopLyr() const { return m_lyr; }
  brGroup *TopGrp() const { return m_grp; }
  brShell *TopShl() const { return m_shl; }
  brLayer *LastLyr() const;
  brGroup *LastGrp() const;
  brShell *LastShl() const;
  brArray<brLayer *> AllLyr() const;
  brArray<brGroup *> AllGrp() const;
  brArray<brShell *> AllShl() const;

  // Running maximum ids; the slot of a kind is its element type's low four bits, geometry
  // kinds (type & 0x30 == 0x10) in the first table.
  int MaxID(brElType t) const { return (t & 0x30) == 0x10 ? m_maxGeo[t & 15] : m_maxTop[t & 15]; }
  int MaxLyrID() const { return MaxID(EL_LAYER); }
  int MaxGrpID() const { return MaxID(EL_GROUP); }
  int MaxShlID() const { return MaxID(EL_SHELL); }
  int MaxFcID() const { return MaxID(EL_FACE); }
  int MaxLpID() const { return MaxID(EL_LOOP); }
  int MaxEdID() const { return MaxID(EL_EDGE); }
  int MaxHfID() const { return MaxID(EL_HALF); }
  int MaxVxID() const { return MaxID(EL_VERTEX); }
  int MaxSsID() const { return MaxID(EL_SFSET); }
  int MaxCsID() const { return MaxID(EL_CVSEQ); }
  int MaxSfID() const { return MaxID(EL_SURFACE); }
  int MaxCvID() const { return MaxID(EL_CURVE); }
  int MaxPtID() const { return MaxID(EL_POINT); }
  int MaxSdID() const { return MaxID(EL_SFDATA); }
  int MaxCdID() const { return MaxID(EL_CVDATA); }
  int MaxPdID() const { return MaxID(EL_PTDATA); }

  // Answers null when the model has no hash, so a null result does not prove that the id is
  // unused. Note that the hash takes the type first and the id second.
  brElem *FindElem(int id, brElType t) const { return m_hash ? m_hash->Find(t, id) : nullptr; }
  brLayer *FindLyr(int id) const;
  brGroup *FindGrp(int id) const;
  brShell *FindShl(int id) const;
  brFace *FindFc(int id) const;
  brLoop *FindLp(int id) const;
  brEdge *FindEd(int id) const;
  brHalf *FindHf(int id) const;
  brVertex *FindVx(int id) const;
  brSfSet *FindSs(int id) const;
  brCvSeq *FindCs(int id) const;
  brSurface *FindSf(int id) const;
  brCurve *FindCv(int id) const;
  brPoint *FindPt(int id) const;
  brSfData *FindSd(int id) const;
  brCvData *FindCd(int id) const;
  brPtData *FindPd(int id) const;
  brElHash *ElHash() const { return m_hash; }

  brSfSet *TopSs() const;
  brSfSet *LastSs() const;
  brCvSeq *TopCs() const;
  brCvSeq *LastCs() const;
  brSurface *TopSf() const;
  brSurface *LastSf() const;
  brCurve *TopCv() const;
  brCurve *LastCv() const;
  brPoint *TopPt() const;
  brPoint *LastPt() const;
  brArray<brSfSet *> AllSs(int fromHash) const;
  brArray<brCvSeq *> AllCs(int fromHash) const;
  brArray<brSurface *> AllSf(int fromHash) const;
  brArray<brCurve *> AllCv(int fromHash) const;
  brArray<brPoint *> AllPt(int fromHash) const;

  // Answers 1 when at least one of the given bits is set, not only when all are: with mode 4,
  // asking for 6 gives 1.
  int TstMode(int bits) const { return (m_mode & static_cast<unsigned>(bits)) ? 1 : 0; }
  void SetMode(int bits, int on);
  int TstClrMode(int bits);
  unsigned Mode() const { return m_mode; }

  void SpreadGrpFlag(int bits);
  void ClrGrpFlag(int bits);
  void ClrShlFlag(int bits);

  int Check() const;
  int ChkGrpCycle() const;

  // Bounding boxes of all shells, of the shells below a group, of chosen shells. Every output
  // may be null. 1 when a shell was selected.
  int BndBox(brBox *shl, brBox *grp, brBox *vis, double *shlStep, double *grpStep, int round);
  // Overload for callers that do not want the vis box; it passes null in its place.
  int BndBox(brBox *shl, brBox *grp, double *shlStep, double *grpStep, int round) {
    return BndBox(shl, grp, nullptr, shlStep, grpStep, round);
  }
  int GrpBndBox(brGroup *g, brBox *shl, brBox *grp, brBox *vis, double *shlStep, double *grpStep,
                int round);
  int ShlBndBox(brArray<brShell *> const &shells, brBox *shl, brBox *grp, brBox *vis,
                double *shlStep, double *grpStep, int round);
  int CalcBox(brBox *shl, brBox *grp, brBox *vis, double *shlStep, double *grpStep, int round,
              int selection);
  int IsShlVisible(brShell const *s) const;
  int IsPathVisible(brGrpPath const &path) const;

private:
  brHistory *m_hst;
  double m_tol;
  double m_scl;
  brLayer *m_lyr;
  brGroup *m_grp;
  brShell *m_shl;
  // Sixteen slots cover every value of type & 15, so the index stays in range. A type 0x13 would
  // use slot 3 here, while 0x23 would use slot 3 of m_maxTop. Types 0x03, 0x23 and 0x33 would all
  // share that second slot, so a new kind needs low bits not yet taken in its table.
  int m_maxGeo[16];
  int m_maxTop[16];
  // May be null. FindElem tests for that, but ElHash returns the pointer as it is, so its callers
  // must test it themselves.
  brElHash *m_hash;
  unsigned m_mode;
  brGroup const *m_selGrp = nullptr;  // the group whose shells GrpBndBox places

  // These classes can change the private heads, id maxima and mode directly, so a change to how
  // those fields are kept must be followed through in them as well.
  friend class brTpBuild;
  friend class brLayer;
  friend class brGroup;
  friend class brShell;
};

#endif
