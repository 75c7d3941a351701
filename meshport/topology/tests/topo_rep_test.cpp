// Repeated composite geometry: which faces and edges form a group, the master and the match
// codes and transforms of the others, the measure window, shells reached through groups, and
// the attributes written through the journal undone and redone.
#include <cmath>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "brAtValue.h"
#include "brPolygon.h"
#include "topo_fixture.h"

namespace {

// A composite surface stand-in: the bilinear patch over four corners P(0,0), P(1,0), P(0,1),
// P(1,1).
class Patch : public brSfData {
public:
  explicit Patch(std::vector<brVector> const &c) {
    for (int i = 0; i < 4; i++) m_c[i] = c[i];
    SetKind(3);
  }
  Patch(Patch const &o) : brSfData(o) {
    for (int i = 0; i < 4; i++) m_c[i] = o.m_c[i];
  }
  char *Print(int, int *length) const override {
    if (length) *length = 0;
    return nullptr;
  }
  int Eval(double u, double v, brVector *p, brVector *, brVector *, brVector *, brVector *, brVector *, brVector *,
           brVector *, brVector *, brVector *) const override {
    if (p) *p = (1 - u) * (1 - v) * m_c[0] + u * (1 - v) * m_c[1] + (1 - u) * v * m_c[2] + u * v * m_c[3];
    return 1;
  }
  int Normal(double, double, brVector *, brVector *, brVector *, double *, double *) const override { return 0; }
  int Project(brVector const &, brVector *, double *, double *, double *, int, double, int, double,
              double) const override {
    return 0;
  }
  void Divide(int, int, int *, int *, brArray<brVector> *, brArray<brVector> *, brArray<brVector> *,
              double) const override {}
  brPolygon Polygon(int, int, int, double) const override { return brPolygon(); }
  double Area(double, double, double, double) const override { return 0.0; }
  int Degree(int) const override { return 1; }
  brBox BndBox(double) const override { return brBox(); }
  int IsDegen(int, double) const override { return 0; }
  brBool IsDegenPnt(int, brVector *, double) const override { return 0; }
  brBool IsPlane(brVector *, brVector *, brVector *, brVector *, double *, double *, double) const override {
    return 0;
  }
  brBool IsExtrude(brCvData **, brVector *, int *, double) const override { return 0; }
  brBool IsRevolve(brCvData **, brVector *, brVector *, brVector *, brVector *, double *, int *,
                   double) const override {
    return 0;
  }
  brBool IsRuled(brCvData **, brCvData **, int *, double) const override { return 0; }
  brBool IsSame(brSfData const *o, double tol) const override {
    if (!o || o->SfType() != 3) return 0;
    Patch const *p = static_cast<Patch const *>(o);
    for (int i = 0; i < 4; i++)
      if (!m_c[i].IsSame(p->m_c[i], tol)) return 0;
    return 1;
  }
  brSfData *Copy() const override { return new Patch(*this); }
  brCvData *IsoCurve(int, double) const override { return nullptr; }
  brSfData *Move(brVector const &v) override {
    for (brVector &c : m_c) c = c + v;
    return this;
  }
  brSfData *Rotate(brVector const &, brVector const &, double) override { return this; }
  brSfData *Scale(brVector const &, double) override { return this; }
  brSfData *Mirror(brVector const &, brVector const &) override { return this; }
  brSfData *Trans(brMatrix const &m) override {
    for (brVector &c : m_c) c.TransPnt(m);
    return this;
  }
  // The normal turned over: u and v change places.
  brSfData *Reverse() override {
    std::swap(m_c[1], m_c[2]);
    return this;
  }
  // A quarter step: the new P(u, v) is the old P(1 - v, u).
  brSfData *TurnPrm(int n) override {
    for (int k = 0; k < (n & 3); k++) {
      brVector o[4] = {m_c[0], m_c[1], m_c[2], m_c[3]};
      m_c[0] = o[1];
      m_c[1] = o[3];
      m_c[2] = o[0];
      m_c[3] = o[2];
    }
    return this;
  }

private:
  brVector m_c[4];
};

// A composite curve stand-in: a straight piece that calls itself composite, with a marker
// point that moves with it, so that a reversed copy and a copy turned about a point differ.
class Piece : public brCvLine {
public:
  Piece(brVector const &s, brVector const &e, brVector const &mark) : brCvLine(s, e, 0), m_mark(mark) {
    SetKind(3, 0);
  }
  Piece(Piece const &o) : brCvLine(o), m_mark(o.m_mark) { SetKind(3, 0); }
  brCvData *Copy() const override { return new Piece(*this); }
  brCvData *Trans(brMatrix const &m) override {
    m_mark.TransPnt(m);
    return brCvLine::Trans(m);
  }
  brBool IsSame(brCvData const *o, double tol) const override {
    return o && o->CvType() == 3 && StrPnt().IsSame(o->StrPnt(), tol) && EndPnt().IsSame(o->EndPnt(), tol) &&
           m_mark.IsSame(static_cast<Piece const *>(o)->m_mark, tol);
  }

private:
  brVector m_mark;
};

// A non-symmetric quad, so that only one orientation fits.
std::vector<brVector> Quad(brVector const &at) {
  return {at, at + brVector(2, 0, 0), at + brVector(0, 1, 0), at + brVector(3, 1.5, 0.5)};
}

std::vector<brVector> Map(std::vector<brVector> c, std::function<brVector(brVector const &)> f) {
  for (brVector &v : c) v = f(v);
  return c;
}

std::vector<int> Inst(brElem const *e, char const *name) {
  brPtr<brAtData> a = e->FindAttr(name);
  if (!a) return {};
  int const *p = static_cast<int const *>(a->AtData());
  return std::vector<int>(p, p + a->AtSize());
}

class RepTest : public TopoTest {
protected:
  // One Gregory surface-set shell per quad, its face carrying the patch over the corners.
  brFace *PatchFace(std::vector<brVector> const &corners) {
    brArray<brVector> p;
    for (brVector const &c : corners) p.Insert(c, -1);
    brArray<int> idx;
    for (int k : {0, 1, 3, 2}) idx.Insert(k, -1);
    brArray<brPoint *> pts;
    brArray<brSurface *> sfs;
    brArray<brSfSet *> r = eu->GenSfSets(brPolygon(p, idx, 1, 0), 2, &pts, &sfs, 0);
    EXPECT_EQ(r.Size(), 1);
    brFace *f = sfs[0]->SfFc();
    eu->SetFcSfData(f);
    brSurface s(new Patch(corners));
    eu->MkFcSf(f, &s);
    return f;
  }
  // A composite wire of one edge carrying the piece from a to b.
  brEdge *PieceEdge(brVector const &a, brVector const &b, brVector const &mark) {
    brPoint pa = P(a.X(), a.Y(), a.Z()), pb = P(b.X(), b.Y(), b.Z());
    brHalf *h = eu->MVFCS(2, &pa);
    brCurve c(new Piece(a, b, mark), 0.0);
    eu->MEV(h, &pb, &c);
    return h->HfEd();
  }
  static brMatrix const *Trs(brElem const *e, char const *name) {
    brPtr<brAtData> a = e->FindAttr(name);
    return a && a->AtSize() == 1 ? static_cast<brMatrix const *>(a->AtData()) : nullptr;
  }
  static brVector Row(brMatrix const *m, int i) { return brVector(m->M(i, 0), m->M(i, 1), m->M(i, 2)); }
};

TEST_F(RepTest, ModelWithoutCompositeGeometryWritesNothing) {
  std::vector<brVertex *> v;
  Cube(v);
  brArray<brPoint *> pts;
  eu->GenSfSets(brPolygon(), 2, &pts, nullptr, 0);
  EXPECT_EQ(eu->FindRepFcs(nullptr, "F#RepIns", "F#RepTrs", 7), 7);
  EXPECT_EQ(eu->FindRepEds(nullptr, "E#RepIns", "E#RepTrs", 7), 7);
  for (brFace *f = m->TopShl()->TopFc(); f; f = f->NextFc()) EXPECT_EQ(f->FindAttr("F#RepIns"), nullptr);
}

TEST_F(RepTest, TranslatedMirroredAndTurnedCopiesOfOneSurface) {
  std::vector<brVector> base = Quad(brVector(0, 0, 0));
  struct Case {
    char const *name;
    std::vector<brVector> copy;
    int code;
    brVector diag, move;
  } cases[] = {
      {"translated", Map(base, [](brVector const &p) { return p + brVector(10, 5, 1); }), 0,
       brVector(1, 1, 1), brVector(10, 5, 1)},
      {"mirrored_in_x", Map(base, [](brVector const &p) { return brVector(7 - p.X(), p.Y(), p.Z()); }), 0,
       brVector(-1, 1, 1), brVector(7, 0, 0)},
      // The copy's parameters turned once: its P(u, v) is the master's P(1 - v, u).
      {"turned", {base[1] + brVector(0, 0, 4), base[3] + brVector(0, 0, 4), base[0] + brVector(0, 0, 4),
                  base[2] + brVector(0, 0, 4)}, 1, brVector(1, 1, 1), brVector(0, 0, 4)},
      // u and v exchanged: the normal reversed.
      {"reversed", {base[0] - brVector(3, 0, 0), base[2] - brVector(3, 0, 0), base[1] - brVector(3, 0, 0),
                    base[3] - brVector(3, 0, 0)}, 4, brVector(1, 1, 1), brVector(-3, 0, 0)},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    // The model lists its newest shell first: the base, made last, is collected first.
    brFace *copy = PatchFace(c.copy);
    brFace *master = PatchFace(base);
    EXPECT_EQ(eu->FindRepFcs(nullptr, "F#RepIns", "F#RepTrs", 3), 4);
    EXPECT_EQ(Inst(master, "F#RepIns"), (std::vector<int>{3, master->ElID(), 0}));
    EXPECT_EQ(Trs(master, "F#RepTrs"), nullptr);
    EXPECT_EQ(Inst(copy, "F#RepIns"), (std::vector<int>{3, master->ElID(), c.code}));
    brMatrix const *t = Trs(copy, "F#RepTrs");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(brVector(t->M(0, 0), t->M(1, 1), t->M(2, 2)).IsSame(c.diag, 1e-12));
    EXPECT_TRUE(Row(t, 3).IsSame(c.move, 1e-9));
  }
}

TEST_F(RepTest, MeasuresApartAreNeverComparedAndOtherShapesDoNotMatch) {
  std::vector<brVector> base = Quad(brVector(0, 0, 0));
  brFace *a = PatchFace(base);
  // Equal within the second tolerance, but its perimeter differs by about 1e-4.
  std::vector<brVector> near = Map(base, [](brVector const &p) { return p + brVector(5, 0, 0); });
  near[3] = near[3] + brVector(1e-4, 0, 0);
  brFace *b = PatchFace(near);
  // The same perimeter, another shape.
  std::vector<brVector> other = {brVector(0, 9, 0), brVector(0, 11, 0), brVector(1, 9, 0), base[3] + brVector(-2, 9, 0)};
  PatchFace(other);
  EXPECT_EQ(eu->FindRepFcs(nullptr, "F#RepIns", "F#RepTrs", 1), 1);
  EXPECT_EQ(a->FindAttr("F#RepIns"), nullptr);
  EXPECT_EQ(b->FindAttr("F#RepIns"), nullptr);
}

TEST_F(RepTest, ThreeCopiesFormOneGroupAndAGroupReachedTwiceCountsOnce) {
  std::vector<brVector> base = Quad(brVector(0, 0, 0));
  brFace *f[3];
  for (int i = 0; i < 3; i++)
    f[i] = PatchFace(Map(base, [i](brVector const &p) { return p + brVector(0, 0, 3 * i); }));
  // The first copy's shell lies in a group that two groups hold.
  brGroup *top1 = bas->GENGRP(m), *top2 = bas->GENGRP(m), *shared = bas->GENGRP(m);
  bas->ADDGRP(top1, shared, nullptr);
  bas->ADDGRP(top2, shared, nullptr);
  bas->ADDSHL(shared, f[0]->FcShl(), nullptr);
  EXPECT_EQ(eu->FindRepFcs(nullptr, "F#RepIns", "F#RepTrs", 1), 2);
  // Shells outside groups come first, newest first: the master is f[2], f[0] comes last.
  EXPECT_EQ(Inst(f[2], "F#RepIns"), (std::vector<int>{1, f[2]->ElID(), 0}));
  EXPECT_EQ(Inst(f[1], "F#RepIns"), (std::vector<int>{1, f[2]->ElID(), 0}));
  EXPECT_EQ(Inst(f[0], "F#RepIns"), (std::vector<int>{1, f[2]->ElID(), 0}));
  EXPECT_EQ(Trs(f[2], "F#RepTrs"), nullptr);
  EXPECT_TRUE(Row(Trs(f[0], "F#RepTrs"), 3).IsSame(brVector(0, 0, -6), 1e-9));
  // With a shell given, only its own faces count: one candidate, no group.
  EXPECT_EQ(eu->FindRepFcs(f[2]->FcShl(), "F#RepJns", "F#RepUrs", 5), 5);
}

TEST_F(RepTest, CompositeEdgesMatchInBothDirections) {
  brEdge *back = PieceEdge(brVector(1, 2, 13), brVector(0, 0, 10), brVector(1, 0, 10));
  brEdge *same = PieceEdge(brVector(5, 0, 0), brVector(6, 2, 3), brVector(6, 0, 0));
  // Turned about its middle: the same ends as the master seen through (-,-,-).
  brEdge *turned = PieceEdge(brVector(1, 2, 23), brVector(0, 0, 20), brVector(0, 2, 23));
  brEdge *a = PieceEdge(brVector(0, 0, 0), brVector(1, 2, 3), brVector(1, 0, 0));  // newest: first
  EXPECT_EQ(eu->FindRepEds(nullptr, "E#RepIns", "E#RepTrs", 0), 1);
  EXPECT_EQ(Inst(a, "E#RepIns"), (std::vector<int>{0, a->ElID(), 0}));
  EXPECT_EQ(Inst(same, "E#RepIns"), (std::vector<int>{0, a->ElID(), 0}));
  EXPECT_EQ(Inst(back, "E#RepIns"), (std::vector<int>{0, a->ElID(), 1}));
  EXPECT_TRUE(Row(Trs(back, "E#RepTrs"), 3).IsSame(brVector(0, 0, 10), 1e-9));
  EXPECT_EQ(Inst(turned, "E#RepIns"), (std::vector<int>{0, a->ElID(), 0}));
  EXPECT_EQ(Trs(turned, "E#RepTrs")->M(1, 1), -1.0);
  // Faces of a curve-sequence shell are no candidates.
  EXPECT_EQ(eu->FindRepFcs(nullptr, "F#RepIns", "F#RepTrs", 0), 0);
}

TEST_F(RepTest, NamesThatCannotBeSetAreRefusedBeforeAnything) {
  brFace *a = PatchFace(Quad(brVector(0, 0, 0)));
  PatchFace(Quad(brVector(4, 0, 0)));
  EXPECT_THROW(eu->FindRepFcs(nullptr, nullptr, "F#RepTrs", 1), brErrInvEuler);
  EXPECT_THROW(eu->FindRepFcs(nullptr, "F#RepIns", "", 1), brErrInvEuler);
  EXPECT_THROW(eu->FindRepFcs(nullptr, "F_RepIns", "F#RepTrs", 1), brErrInvEuler);
  // Journalled but not registered; registered for edges only.
  EXPECT_THROW(eu->FindRepFcs(nullptr, "F#RepIns", "F@NoSuch", 1), brErrInvEuler);
  w->RegAttr(brPtr<brAtData>(new brAtInt("E@RepIns")));
  EXPECT_THROW(eu->FindRepFcs(nullptr, "E@RepIns", "F#RepTrs", 1), brErrInvEuler);
  EXPECT_EQ(a->AllAttr().Size(), 0);
}

TEST_F(RepTest, JournalledTagsAreUndoneAndRedone) {
  w->RegAttr(brPtr<brAtData>(new brAtInt("F@RepIns")));
  w->RegAttr(brPtr<brAtData>(new brAtMatrix("F@RepTrs")));
  brFace *b = PatchFace(Quad(brVector(0, 8, 0)));
  brFace *a = PatchFace(Quad(brVector(0, 0, 0)));
  bas->NewLcHst(m);
  brHstOp *hop = w->HstOpCell.InUse;
  // A closed history refuses before anything is written.
  EXPECT_THROW(eu->FindRepFcs(nullptr, "F@RepIns", "F@RepTrs", 1), brErrHstClosed);
  EXPECT_EQ(a->FindAttr("F@RepIns"), nullptr);
  hop->OpenHst(m, 0, 1);
  EXPECT_EQ(eu->FindRepFcs(nullptr, "F@RepIns", "F@RepTrs", 1), 2);
  brArray<char> block;
  hop->CloseHst(m, &block);
  hop->UndoHst(m);
  EXPECT_EQ(a->FindAttr("F@RepIns"), nullptr);
  EXPECT_EQ(b->FindAttr("F@RepTrs"), nullptr);
  hop->RedoHst(m);
  EXPECT_EQ(Inst(b, "F@RepIns"), (std::vector<int>{1, a->ElID(), 0}));
  ASSERT_NE(Trs(b, "F@RepTrs"), nullptr);
  EXPECT_TRUE(Row(Trs(b, "F@RepTrs"), 3).IsSame(brVector(0, 8, 0), 1e-9));
}

}  // namespace
namespace {

// A flat patch fits two sign combinations at once (its z is the same everywhere): the first in
// the order (+,+,+), (-,+,+), (+,-,+), (+,+,-), (+,-,-), (-,+,-), (-,-,+), (-,-,-) is taken.
TEST_F(RepTest, AFlatCopyTakesTheFirstSignCombinationThatFits) {
  std::vector<brVector> flat = {brVector(0, 0, 0), brVector(2, 0, 0), brVector(0, 1, 0), brVector(3, 1.5, 0)};
  struct Case {
    char const *name;
    std::function<brVector(brVector const &)> f;
    brVector diag;
  } cases[] = {
      {"mirrored_in_z", [](brVector const &p) { return brVector(p.X() + 9, p.Y(), 3 - p.Z()); }, brVector(1, 1, 1)},
      {"mirrored_in_y", [](brVector const &p) { return brVector(p.X(), 7 - p.Y(), p.Z()); }, brVector(1, -1, 1)},
      {"mirrored_in_x_and_y", [](brVector const &p) { return brVector(5 - p.X(), 7 - p.Y(), p.Z()); },
       brVector(-1, -1, 1)},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brFace *copy = PatchFace(Map(flat, c.f));
    brFace *master = PatchFace(flat);
    EXPECT_EQ(eu->FindRepFcs(nullptr, "F#RepIns", "F#RepTrs", 3), 4);
    EXPECT_EQ(Inst(copy, "F#RepIns"), (std::vector<int>{3, master->ElID(), 0}));
    brMatrix const *t = Trs(copy, "F#RepTrs");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(brVector(t->M(0, 0), t->M(1, 1), t->M(2, 2)).IsSame(c.diag, 1e-12));
  }
}

}  // namespace
