// The property attribute classes: indices into the model's property tables, face-corner values,
// user identifiers, texture projections and transforms, link and dimension positions, shell
// settings, dimension texts, and the identifier hash of imported documents. Each keeps its base
// value class and adds the marks and the topology-following rules of its kind.
#ifndef BR_PROP_ATTR_H
#define BR_PROP_ATTR_H

#include "brAtIDBase.h"
#include "brAtValue.h"
#include "brPropKey.h"

#define BR_PROP_ATTR_CLASS(Name, Base)                                   \
  class Name : public Base {                                             \
  public:                                                                \
    explicit Name(char const *name) : Base(name) {}                      \
    brAtClass BaseClass() const override { return Base::AtClass(); }     \
    brAtClass AtClass() const override { return -1; }                    \
    brAtData *Instance() const override { return new Name(AtName()); }  \
    void OnSetAttr(brElem *e) override { OnDelAttr(e); }                 \
    void OnDelAttr(brElem *e) override;

BR_PROP_ATTR_CLASS(brAtDimStr, brAtChar)
};

BR_PROP_ATTR_CLASS(brAtTsMode, brAtInt)
};

BR_PROP_ATTR_CLASS(brAtPropReal, brAtDouble)
};

BR_PROP_ATTR_CLASS(brAtTxtPrj, brAtTrsMatrix)
};

BR_PROP_ATTR_CLASS(brAtTxtTrs, brAtMatrix)
};

BR_PROP_ATTR_CLASS(brAtPropPos, brAtTrsPoint)
};

BR_PROP_ATTR_CLASS(brAtPropIdx, brAtInt)
};

// User identifiers stay on their element: never copied, never handed on by the operators.
BR_PROP_ATTR_CLASS(brAtUserID, brAtChar)
  brBool CopyOk() const override { return 0; }
  void PostMVE(brHalf *, int, int) override {}
  void PreKVE(brHalf *h, int, int) override;
  void PostSVME(brHalf *, brHalf *) override {}
  void PreJVKE(brHalf *h1, brHalf *h2) override;
  void PostMEF(brHalf *, brHalf *, int, int) override {}
  void PreKEF(brHalf *h1, brHalf *h2, int, int) override;
  void PreKFMRH(brFace *f1, brLoop *l2) override;
  void PostMFKRH(brFace *, brLoop *) override {}
  void PostCPYSHL(brShell *src, brShell *copy) override;
};

// One vector per face corner (half-edge): texture coordinate, colour or normal.
BR_PROP_ATTR_CLASS(brAtCrnVec, brAtVector)
  brAtData *Transform(brMatrix const &m) const override;
  void PostMEV(brHalf *h) override;
  void PostMVE(brHalf *h, int p1, int p2) override;
  void PreKVE(brHalf *h, int, int) override;
  void PostSVME(brHalf *h1, brHalf *h2) override;
  void PostMEF(brHalf *h1, brHalf *h2, int, int) override;
  void PostMEKR(brHalf *h1, brHalf *h2) override;
  void OnCloseHst() override;
  // What computes the missing corner texture coordinates of a marked shell when a history step
  // closes.
  typedef void (*ShellHook)(brShell *);
  static void SetShellHook(ShellHook hook);

private:
  void Take(brHalf *src, brHalf *dst) const;
  void SetVec(brHalf *h, brVector const &v) const;
};

#undef BR_PROP_ATTR_CLASS

// Identifier texts of an imported document's elements and property records.
class brAtIDHash : public brAtIDBase {
public:
  explicit brAtIDHash(char const *name) : brAtIDBase(name) {}
  brAtData *Instance() const override { return new brAtIDHash(AtName()); }
  // Types 1 to 7 in the top byte name the link ... position table; the low 24 bits a record.
  char const *UserID(brModel *model, int code) const override;
};

#endif
