// Whole-shell operations of surface sets and curve sequences: moving, rotating, scaling,
// mirroring and transforming, missing arguments refused with nothing moved, and the native model
// file written and read back by either kind, with the refusals of the read.
#include <cmath>
#include <functional>

#include "op_fixture.h"

#include "brHistory.h"
#include "kaxTestFolder.h"

namespace {

class BaseTest : public OpTest {
protected:
  // A unit square as a polygon set and a three-point chain as a curve sequence.
  brSfSet *Square() {
    brArray<brSfSet *> r = ss->GenSfSetIdx(Mesh(kSquare, {0, 1, 2, 3, -1}), 0.0, 0, brNoPoints, nullptr);
    return r.Size() == 1 ? r[0] : nullptr;
  }
  brCvSeq *Chain() {
    brArray<brCvSeq *> r = cs->GenCvSeqIdx(Lines(kSquare, {0, 1, 2, -1}), 0.0, 0, nullptr, nullptr);
    return r.Size() == 1 ? r[0] : nullptr;
  }
  // The vertex positions of a shell, in vertex order.
  static std::vector<brVector> Positions(brShell *s) {
    std::vector<brVector> out;
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) out.push_back(v->VxPt()->PosPrm());
    return out;
  }
  std::vector<brVector> const kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
};

TEST_F(BaseTest, ShellOperationsMoveEveryPointOfEitherKind) {
  double const q = std::acos(0.0);  // a quarter turn
  brMatrix turnAndShift;
  turnAndShift.Clear().Rotate(brVector(0, 0, 1), q).Move(brVector(1, 0, 0));
  struct Case {
    char const *name;
    std::function<void(brSsOp *, brSfSet *)> onSet;
    std::function<void(brCsOp *, brCvSeq *)> onSeq;
    std::function<brVector(brVector)> expect;
  };
  brVector d(1, 2, 3), c(1, 1, 0), z(0, 0, 1), x(1, 0, 0), o;
  Case cases[] = {
      {"move", [&](brSsOp *op, brSfSet *s) { op->MoveSS(s, &d); },
       [&](brCsOp *op, brCvSeq *s) { op->MoveCS(s, d); }, [&](brVector p) { return p + d; }},
      {"rotate a quarter turn about (1, 1, 0)", [&](brSsOp *op, brSfSet *s) { op->RotSS(s, &c, &z, q); },
       [&](brCsOp *op, brCvSeq *s) { op->RotCS(s, c, z, q); },
       [&](brVector p) { return brVector(1 - (p.Y() - 1), 1 + (p.X() - 1), p.Z()); }},
      {"scale by 3 about (1, 1, 0)", [&](brSsOp *op, brSfSet *s) { op->ScaleSS(s, &c, 3.0); },
       [&](brCsOp *op, brCvSeq *s) { op->ScaleCS(s, c, 3.0); }, [&](brVector p) { return c + (p - c) * 3.0; }},
      {"mirror in x = 0", [&](brSsOp *op, brSfSet *s) { op->MirrorSS(s, &o, &x); },
       [&](brCsOp *op, brCvSeq *s) { op->MirrorCS(s, o, x); },
       [&](brVector p) { return brVector(-p.X(), p.Y(), p.Z()); }},
      {"transform: a quarter turn, then a shift", [&](brSsOp *op, brSfSet *s) { op->TransSS(s, &turnAndShift); },
       [&](brCsOp *op, brCvSeq *s) { op->TransCS(s, turnAndShift); },
       [&](brVector p) { return brVector(1 - p.Y(), p.X(), p.Z()); }},
  };
  for (Case const &k : cases)
    for (bool seq : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (seq ? " (curve sequence)" : " (surface set)"));
      m = bas->NewMdl(0);
      bas->SetCurMdl(m);
      brCvSeq *cv = seq ? Chain() : nullptr;
      brSfSet *set = seq ? nullptr : Square();
      brShell *s = cv ? cv->CsShl() : set ? set->SsShl() : nullptr;
      ASSERT_NE(s, nullptr);
      std::vector<brVector> before = Positions(s);
      if (cv)
        k.onSeq(cs, cv);
      else
        k.onSet(ss, set);
      std::vector<brVector> after = Positions(s);
      ASSERT_EQ(after.size(), before.size());
      for (size_t i = 0; i < after.size(); i++) EXPECT_TRUE(after[i].IsSame(k.expect(before[i]), 1e-9)) << i;
      EXPECT_EQ(s->Check(), 0);
    }
}

TEST_F(BaseTest, MissingVectorsAndMatricesAreRefusedWithNothingMoved) {
  brSfSet *set = Square();
  ASSERT_NE(set, nullptr);
  std::vector<brVector> before = Positions(set->SsShl());
  brVector v(0, 0, 1);
  struct Case {
    char const *name;
    std::function<void()> call;
  };
  Case cases[] = {
      {"move", [&] { ss->MoveSS(set, nullptr); }},
      {"rotate without centre", [&] { ss->RotSS(set, nullptr, &v, 1.0); }},
      {"rotate without axis", [&] { ss->RotSS(set, &v, nullptr, 1.0); }},
      {"scale", [&] { ss->ScaleSS(set, nullptr, 2.0); }},
      {"mirror without point", [&] { ss->MirrorSS(set, nullptr, &v); }},
      {"mirror without normal", [&] { ss->MirrorSS(set, &v, nullptr); }},
      {"transform", [&] { ss->TransSS(set, nullptr); }},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.call(), brErrInvEuler);
    std::vector<brVector> after = Positions(set->SsShl());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); i++) EXPECT_TRUE(after[i].IsSame(before[i], 0.0)) << i;
  }
  // Without a set's shell as well, the shell operator's own refusal of the shell comes first.
  struct Site {
    char const *name;
    std::function<void()> call;
    char const *site;
  } const sites[] = {
      {"move", [&] { ss->MoveSS(nullptr, nullptr); }, "brEuler0Shl:20"},
      {"rotate", [&] { ss->RotSS(nullptr, nullptr, nullptr, 1.0); }, "brEuler0Shl:21"},
      {"transform", [&] { ss->TransSS(nullptr, nullptr); }, "brEuler0Shl:28"},
      {"move, with a shell", [&] { ss->MoveSS(set, nullptr); }, "brSsOp0Base:10"},
  };
  for (Site const &c : sites) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorSite<brErrInvEuler>(c.call), c.site);
  }
  // A missing layer is the listing operator's refusal.
  EXPECT_EQ(ErrorSite<brErrInvEuler>([&] { gp->ListLyrElems(nullptr); }), "brEuler0Grp:196");
}

// Each kind's file read as either kind: the shells always come into the model; the result lists
// only those of the kind asked for.
TEST_F(BaseTest, FilesOfEitherKindReadBackAsEitherKind) {
  std::string sets = kaxtest::TestPath("sets.mdl"), seqs = kaxtest::TestPath("seqs.mdl");
  {
    brSfSet *a = Square();
    ASSERT_NE(a, nullptr);
    brSfSet *b = ss->CopySS(a);
    ASSERT_NE(b, nullptr);
    brVector d(0, 0, 2);
    ss->MoveSS(b, &d);
    brSfSet *two[2] = {a, b};
    ss->WriteSS(brArray<brSfSet *>(two, 2), sets.c_str(), 0, 0);
    brCvSeq *c = Chain();
    ASSERT_NE(c, nullptr);
    cs->WriteCS(brArray<brCvSeq *>(&c, 1), seqs.c_str(), 1, 0);
  }
  struct Case {
    char const *name;
    std::string const &path;
    bool asSets;
    int listed, shells, faced, edges;
  };
  Case cases[] = {
      {"sets as sets", sets, true, 2, 2, 2, 8},
      {"sets as sequences", sets, false, 0, 2, 2, 8},
      {"sequences as sets", seqs, true, 0, 1, 0, 2},
      {"sequences as sequences", seqs, false, 1, 1, 0, 2},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    int text = -1, order = -1;
    int listed = c.asSets ? ss->ReadSS(c.path.c_str(), &text, &order).Size()
                          : cs->ReadCS(c.path.c_str(), &text, &order).Size();
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(text, &c.path == &seqs ? 1 : 0);
    Counts n = Count();
    EXPECT_EQ(n.shells, c.shells);
    EXPECT_EQ(n.faced, c.faced);
    EXPECT_EQ(n.edges, c.edges);
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) EXPECT_EQ(s->Check(), 0);
  }
}

// One file holds the shells of one model: sets or sequences of two models are refused before
// anything is written.
TEST_F(BaseTest, WriteOfShellsOfTwoModelsIsRefused) {
  std::string path = kaxtest::TestPath("mixed.mdl");
  brSfSet *a = Square();
  brCvSeq *c = Chain();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(c, nullptr);
  m = bas->NewMdl(0);
  bas->SetCurMdl(m);
  brSfSet *b = Square();
  brCvSeq *d = Chain();
  ASSERT_NE(b, nullptr);
  ASSERT_NE(d, nullptr);
  brSfSet *sets[2] = {a, b};
  brCvSeq *seqs[2] = {c, d};
  EXPECT_THROW(ss->WriteSS(brArray<brSfSet *>(sets, 2), path.c_str(), 0, 0), brErrInvEuler);
  EXPECT_THROW(cs->WriteCS(brArray<brCvSeq *>(seqs, 2), path.c_str(), 0, 0), brErrInvEuler);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(BaseTest, ReadIsRefusedWhileTheHistoryIsOpenOrLocked) {
  std::string path = kaxtest::TestPath("one.mdl");
  brSfSet *a = Square();
  ASSERT_NE(a, nullptr);
  ss->WriteSS(brArray<brSfSet *>(&a, 1), path.c_str(), 0, 0);
  for (int stat : {int(brHstOpened), int(brHstLocked)})
    for (bool asSets : {true, false}) {
      SCOPED_TRACE(stat);
      SCOPED_TRACE(asSets);
      m = bas->NewMdl(0);
      bas->SetCurMdl(m);
      bas->NewLcHst(m);
      m->LcHst()->Open(0, 1);
      if (stat == brHstLocked) m->LcHst()->SetHstStat(brHstLocked);
      if (asSets)
        EXPECT_THROW(ss->ReadSS(path.c_str(), nullptr, nullptr), brErrInvEuler);
      else
        EXPECT_THROW(cs->ReadCS(path.c_str(), nullptr, nullptr), brErrInvEuler);
      EXPECT_EQ(Count().shells, 0);
      m->LcHst()->SetHstStat(brHstOpened);
    }
}

// A file holding a composite curve sequence beside a plain one: the read takes both back out
// again (through the history when the model has one) and is refused.
TEST_F(BaseTest, FileWithACompositeSequenceIsTakenBackAndRefused) {
  std::string path = kaxtest::TestPath("composite.mdl");
  {
    // The composite one is a lone vertex: edges of that type would not pass the model's check.
    brCvSeq *plain = Chain();
    ASSERT_NE(plain, nullptr);
    brPoint at;
    at.SetPnt(brVector(5, 5, 5), m->MdlTol());
    brHalf *lone = eu->MVFCS(0, &at);
    ASSERT_NE(lone, nullptr);
    brCvSeq *composite = lone->HfVx()->VxShl()->ShlCs();
    ASSERT_NE(composite, nullptr);
    bas->TTYCS(composite, 3);
    brCvSeq *two[2] = {plain, composite};
    cs->WriteCS(brArray<brCvSeq *>(two, 2), path.c_str(), 0, 0);
  }
  for (bool history : {false, true})
    for (bool asSets : {true, false}) {
      SCOPED_TRACE(history);
      SCOPED_TRACE(asSets);
      m = bas->NewMdl(0);
      bas->SetCurMdl(m);
      Square();
      if (history) bas->NewLcHst(m);
      if (asSets)
        EXPECT_THROW(ss->ReadSS(path.c_str(), nullptr, nullptr), brErrNoModule);
      else
        EXPECT_THROW(cs->ReadCS(path.c_str(), nullptr, nullptr), brErrNoModule);
      Counts n = Count();
      EXPECT_EQ(n.shells, 1);
      EXPECT_EQ(n.faced, 1);
      EXPECT_EQ(m->TopShl()->Check(), 0);
      if (history) {
        EXPECT_EQ(m->LcHst()->HstStat(), brHstClosed);
      }
    }
}

}  // namespace
