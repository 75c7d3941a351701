// brAuxOp: the auxiliary-data library in cell 1 of the world's library table. It makes, reads
// and rewrites the two kinds of annotation a model carries as small shells of their own: link
// shells (one vertex, a link record and a position) and dimension shells (polylines and a
// dimension text), and tells groups that hold only such shells.
#ifndef BR_AUX_OP_H
#define BR_AUX_OP_H

#include "brArray.h"
#include "brElem.h"
#include "brVector.h"

class brShell;
class brGroup;
class brVertex;

class brAuxOp : public brLib {
public:
  // Makes sure the current world has its property library first.
  brAuxOp();
  brAuxOp(brAuxOp const &) : brLib() {}
  brAuxOp &operator=(brAuxOp const &) { return *this; }
  ~brAuxOp() override = default;

  int LibType() const override { return 1; }
  int Startup(brWorld *) override { return 0; }
  int Cleanup(brWorld *) override { return 0; }

  // The auxiliary library of the current world, registered when the world has none yet (null
  // without a current world).
  static brAuxOp *Cur();
  // Registers a library in cell 1 of the world when that cell is empty; the property library's
  // start-up calls it so that both libraries start together.
  static void Register(brWorld *w);

  // Points of a dimension; which are used depends on the kind.
  struct DimPoints {
    brVector p[5];
  };
  enum { DimLength = 0, DimAngle = 1, DimRadius = 2, DimDiameter = 3 };

  // Link shells. Output arguments may be null.
  // A new link shell at point, made through the world's Euler operators, pointing at the live
  // link record idx names or at a new one (its index written back through idx); placed in a
  // new group under parent (with group's matrix), else in group, else in no group.
  brShell *MakeLnkShl(brGroup *parent, brGroup *group, brVector const *point, brVector const *linkPos,
                      char const *strData, char const *linkData, int *idx);
  // Moves the link position; moving the vertex needs a point change the operator sets do not
  // offer yet (brErrNoModule, nothing changed).
  void MoveLnkShl(brShell *shell, brVector const *point, brVector const *linkPos);
  void SetLnkTxt(brShell *shell, char const *strData, char const *linkData);
  int GetLnkShl(brShell *shell, brVector *point, brVector *linkPos, brArray<char> *strData,
                brArray<char> *linkData, int *idx);
  int IsLnkGrp(brGroup *group);

  // Dimension shells: the polylines of the kind as a curve sequence, the text and its
  // position; null for an unknown kind. Placed as link shells are.
  brShell *MakeDimShl(brGroup *parent, brGroup *group, int kind, DimPoints const *pts, brVector const *dimPos,
                      char const *value, char const *upper, char const *lower);
  // As MoveLnkShl, for the dimension points and the text position.
  void MoveDimShl(brShell *shell, DimPoints const *pts, brVector const *dimPos);
  void SetDimTxt(brShell *shell, char const *value, char const *upper, char const *lower);
  int GetDimShl(brShell *shell, int *kind, brArray<brVector> *points, brVector *dimPos,
                brArray<char> *value, brArray<char> *upper, brArray<char> *lower);
  int IsDimGrp(brGroup *group);

  // Polylines of a dimension: points and index runs ended by -1; 0 for an unknown kind.
  static int DimPolyln(int kind, DimPoints const *pts, brArray<brVector> *points, brArray<int> *indices);
  // The dimension text (NUL-terminated) of a kind and its three fields; null fields are empty.
  static void FormDimStr(int kind, char const *value, char const *upper, char const *lower,
                         brArray<char> *text);
  // n < 0: appends the field escaped; else appends the first n bytes unescaped. Answers the
  // number of bytes appended.
  static int EscDimTxt(char const *field, brArray<char> *out, int n);
  // The next unescaped separator of a text, null when none.
  static char const *NextDimSep(char const *text);
  // The shell's vertices in the order the kind's polylines lay them out, with their positions;
  // 0 when the shell's polylines do not fit the kind.
  static int GetDimVtx(brShell *shell, int kind, brArray<brVertex *> *vertices, brArray<brVector> *points);

private:
  struct NoPropTag {};
  explicit brAuxOp(NoPropTag) {}
  typedef int (brAuxOp::*ShellTest)(brShell *);
  static void Place(brShell *shell, brGroup *parent, brGroup *group);
  int GrpKind(brGroup *group, ShellTest test);
  int IsLnkShl(brShell *s) { return GetLnkShl(s, nullptr, nullptr, nullptr, nullptr, nullptr); }
  int IsDimShl(brShell *s) { return GetDimShl(s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }
};

#endif
