// The surface library (builders, records, hand-over of boundaries) and the library interfaces'
// refusals, and the cubic Bezier's crossing with a straight line.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "../../BrModel0/brCodecIO.h"
#include "../../BrModel0/tests/model_test_env.h"
#include "brGeomElem.h"
#include "geomelem_expect.h"
#include "brSfLib0.h"

namespace {

std::string Record(brSurface const &s, int mode) {
  int n = 0;
  char *b = s.Print(mode, &n);
  std::string r(b, static_cast<std::size_t>(n));
  std::free(b);
  return r;
}

// A surface library that counts what the builders ask of it.
struct CountingLib : brSfLib0 {
  int planes = 0, reads = 0;
  brSurface Plane(brVector const &p, brVector const &n) override {
    ++planes;
    return brSfLib0::Plane(p, n);
  }
  brSurface Read(int mode, char const *buf, int len, int *used) override {
    ++reads;
    return brSfLib0::Read(mode, buf, len, used);
  }
};

brBound Square(double x0, double y0, double x1, double y1) {
  brVector c[4] = {brVector(x0, y0, 0), brVector(x1, y0, 0), brVector(x1, y1, 0), brVector(x0, y1, 0)};
  brBound b;
  for (int i = 0; i < 4; i++) {
    brCurve s;
    s.SetLine(c[i], c[(i + 1) % 4], 0.0);
    b.Insert(s, -1);
  }
  return b;
}

}  // namespace

class SfLibTest : public ModelTest {};

TEST_F(SfLibTest, BuildersGoThroughTheWorldsLibrary) {
  CountingLib lib;
  world->SfLibCell.InUse = &lib;
  brSurface s;
  s.SetPlane(brVector(0, 0, 1), brVector(0, 0, 2));
  EXPECT_EQ(lib.planes, 1);
  EXPECT_EQ(s.SfType(), 1);
  EXPECT_VEC_NEAR(s.SfData()->PlnNrm(), 0, 0, 2, 0);
  std::string r = Record(s, 1) + "\t";  // more of the file follows
  brSurface t;
  int used = 0;
  t.Read(1, r.data(), static_cast<int>(r.size()), &used);
  EXPECT_EQ(lib.reads, 1);
  EXPECT_EQ(used, static_cast<int>(r.size()) - 1);
  // A refusal of the library leaves the element as it was.
  brSfData *before = t.SfData();
  EXPECT_THROW(t.SetPlane(brVector(), brVector()), brErrInvSurface);
  EXPECT_EQ(t.SfData(), before);
  brVector net[20];
  for (int i = 0; i < 20; i++) net[i] = brVector(i % 4, i / 4, 0);
  t.SetGreg3(net, 1);
  EXPECT_EQ(t.SfType(), 2);
  world->SfLibCell.InUse = nullptr;
  // Without an installed library the module's own level 0 builds.
  brSurface u;
  u.SetPlane(1, 1, brVector(), brVector(1, 0, 0), brVector(0, 1, 0), brVector(0, 0, 1), 0, 0, 2, 3);
  EXPECT_EQ(u.SfType(), 1);
  EXPECT_EQ(lib.planes, 2);
}

TEST_F(SfLibTest, PlaneRecordsRoundTripByteForByte) {
  brSurface a, b;
  a.SetPlane(2.0, 0.5, brVector(1, 2, 3), brVector(0, 1, 0), brVector(0, 0, 1), brVector(1, 0, 0), 3, -1, 1, 4);
  b.SetPlane(brVector(-1, 0.25, 7), brVector(1, 1, 1));
  brSurface rb = b.Reversed();
  brSfLib0 l0;
  brSfLib1 l1;
  for (brSfLib *lib : {static_cast<brSfLib *>(&l0), static_cast<brSfLib *>(&l1)})
    for (brSurface const *s : {&a, &rb})
      for (int mode : {0, 1}) {
        std::string r = Record(*s, mode);
        std::string more = r + "\tsurface";  // the file goes on
        int used = -1;
        brSurface t = lib->Read(mode, more.data(), static_cast<int>(more.size()), &used);
        EXPECT_EQ(used, static_cast<int>(r.size()));
        ASSERT_TRUE(t.SfData());
        EXPECT_EQ(t.TstNorm(), s->TstNorm());
        EXPECT_EQ(Record(t, mode), r);
        // Every shortened record reads nothing.
        for (int cut : {0, 3, 7, 12, static_cast<int>(r.size()) - 1}) {
          brSurface c = lib->Read(mode, r.data(), cut, &used);
          EXPECT_EQ(used, 0) << cut;
          EXPECT_FALSE(c.SfData()) << cut;
        }
      }
}

TEST_F(SfLibTest, RecordsWithoutDatumAndRefusedTypes) {
  brSfLib0 l0;
  brSfLib1 l1;
  // Datum type 0 with the automatic flag: an automatic surface without datum.
  std::string autoRec = "\tsurface\t1\t1\t0\n";
  int used = 0;
  brSurface a = l0.Read(1, autoRec.data(), static_cast<int>(autoRec.size()), &used);
  EXPECT_EQ(used, static_cast<int>(autoRec.size()) - 1);
  EXPECT_TRUE(a.TstAuto());
  EXPECT_TRUE(a.TstNorm());
  EXPECT_FALSE(a.SfData());
  // A free element has no face to make that datum from: it reads as an empty surface.
  brSurface e;
  e.Read(1, autoRec.data(), static_cast<int>(autoRec.size()), &used);
  EXPECT_EQ(used, static_cast<int>(autoRec.size()) - 1);
  EXPECT_FALSE(e.TstAuto());
  EXPECT_TRUE(e.TstNorm());
  EXPECT_EQ(e.Check(), 0);
  std::string greg = "\tsurface\t0\t0\t2\n\tgreg3  ";
  EXPECT_FALSE(l0.Read(1, greg.data(), static_cast<int>(greg.size()), &used).SfData());
  EXPECT_EQ(used, 0);
  std::string compo = "\tsurface\t0\t0\t3\n\tsfcompo";
  ExpectThrowAt<brErrNoModule>([&] { l0.Read(1, compo.data(), static_cast<int>(compo.size()), &used); },
                               "brSfLib0Base", 60, "type 3 at level 0");
  // Level 1 reads composite surfaces: a record cut after its tag reads nothing.
  EXPECT_FALSE(l1.Read(1, compo.data(), static_cast<int>(compo.size()), &used).SfData());
  EXPECT_EQ(used, 0);
  std::string four = "\tsurface\t0\t0\t4\n";
  ExpectThrowAt<brErrNoSupport>([&] { l1.Read(1, four.data(), static_cast<int>(four.size()), &used); },
                                "brSfLib1Base", 62, "type 4 at level 1");
  ExpectThrowAt<brErrNoModule>([&] { l0.Read(1, four.data(), static_cast<int>(four.size()), &used); },
                               "brSfLib0Base", 60, "type 4 at level 0");
  std::string curve = "\tcurve  \t0\t0";
  EXPECT_THROW(l0.Read(1, curve.data(), static_cast<int>(curve.size()), &used), brErrInvFormat);
  // A record that ends right after its type is short whatever the type: nothing is refused,
  // nothing read. (In the text form a number ends at the blank after it, so only the binary
  // form ends right there.)
  for (int type : {1, 2, 3, 4, 5, 7}) {
    char buf[64] = {};
    brIO::Writer w{0, buf, 60};
    int flags[2] = {0, 1};
    ASSERT_TRUE(w.Chars("surface", 7) && w.Put(brStrInt, 2, flags) && w.Int(type));
    for (brSfLib *lib : {static_cast<brSfLib *>(&l0), static_cast<brSfLib *>(&l1)}) {
      SCOPED_TRACE("type " + std::to_string(type) + (lib == &l0 ? " level 0" : " level 1"));
      used = -1;
      brSurface c;
      EXPECT_NO_THROW(c = lib->Read(0, buf, w.pos, &used));
      EXPECT_EQ(used, 0);
      EXPECT_FALSE(c.SfData());
    }
  }
}

TEST_F(SfLibTest, InterfaceDefaultsAnswerNoModule) {
  brSfLib0 sl;
  brArray<brBound> bs;
  brBound bb;
  brArray<double> d;
  brArray<brVector> v;
  brArray<int> ix;
  brSurface s;
  brCurve c;
  struct Case {
    char const *what;
    char const *src;
    int line;
    std::function<void()> call;
  } const cases[] = {
      {"PolyBound", "brSfLib", 121, [&] { sl.PolyBound(bs, nullptr, 0, 0, 0, 0, 0.0); }},
      {"PolyBoundSet", "brSfLib", 109, [&] { sl.PolyBoundSet(nullptr, nullptr, 0, 0, 0, 0, 0.0); }},
      {"CompoPrmExKnot", "brSfLib", 206,
       [&] { sl.CompoPrmExKnot(d, d, v, v, v, v, v, v, 0.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"CompoPrmKnot", "brSfLib", 185,
       [&] { sl.CompoPrmKnot(d, d, v, v, v, v, 0.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"CompoIdx", "brSfLib", 85, [&] { s.SetCompoIdx(0, 0, nullptr, nullptr, nullptr, 0.0); }},
      {"CompoCnt", "brSfLib", 73, [&] { s.SetCompoCnt(0, 0, v, v, v, v, v, v, 0.0); }},
      {"CompoPrmEx", "brSfLib", 56, [&] { s.SetCompoPrmEx(d, d, v, v, v, v, v, v, 0.0); }},
      {"CompoPrm", "brSfLib", 41, [&] { s.SetCompoPrm(d, d, v, v, v, v, 0.0); }},
      {"CompoVec", "brSfLib", 97, [&] { s.SetCompoVec(c, brVector(), brVector(), d, 0.0); }},
      {"TPolyFaces", "brSfLib", 163, [&] { sl.TPolyFaces(bs, s); }},
      {"TPolyA", "brSfLib", 153, [&] { sl.TPolyA(bb, s); }},
      {"TPolyBound", "brSfLib", 143, [&] { sl.TPolyBound(bs, s, 0, 0, 0.0); }},
      {"TPolyB", "brSfLib", 132, [&] { sl.TPolyB(brBound(), s, 0, 2, 0.0); }},
  };
  for (Case const &k : cases) ExpectThrowAt<brErrNoModule>(k.call, k.src, k.line, k.what);
}

TEST_F(SfLibTest, BoundaryHandOver) {
  brSfLib0 l0;
  brSfLib1 l1;
  brArray<brBound> one, two, none;
  one.Insert(Square(0, 0, 1, 1), -1);
  two.Insert(Square(0, 0, 4, 4), -1);
  two.Insert(Square(1, 1, 2, 2), -1);
  // Level 0: one boundary is polygonized from its corners, several are refused.
  brPolygon sq = l0.PolySurface(one, 2, 1, 0, 2, 0.0);
  EXPECT_EQ(sq.PntSize(), 4);
  EXPECT_EQ(sq.IdxSize(), 8);
  EXPECT_THROW(l0.PolySurface(two, 2, 1, 0, 2, 0.0), brErrNoIntpl);
  EXPECT_THROW(l0.PolyCurve(two, 0), brErrNoIntpl);
  EXPECT_THROW(l0.IntplBound(none, 4), brErrNoIntpl);
  EXPECT_THROW(l0.PolyFaceB(two, 0, 0, 0, 0, 0, nullptr, 0.0), brErrNoModule);
  // Level 1: a boundary without sides is refused before anything else; several boundaries
  // tessellate only in mode 2, on the plane of the first one.
  EXPECT_THROW(l1.PolyFaceSf(brBound(), 2, 1, 0, 2, 0.0), brErrInvSurface);
  ExpectThrowAt<brErrNoIntpl>([&] { l1.PolySurface(two, 1, 1, 0, 2, 0.0); }, "brSfLib1Base", 412, "two, type 1");
  brArray<brBound> flat;
  flat.Insert(brBound(), -1);
  flat.Insert(Square(1, 1, 2, 2), -1);
  ExpectThrowAt<brErrNoIntpl>([&] { l1.PolySurface(flat, 2, 1, 0, 2, 0.0); }, "brSfLib1Base", 412, "no normal");
  ExpectThrowAt<brErrInvSurface>([&] { l1.PolyFaceB(none, 0, 0, 0, 0, 0, nullptr, 0.0); }, "..\\BrGeom0\\brSfLib0",
                                 694, "empty array");
  brSurface plane = l1.Plane(brVector(), brVector(0, 0, 1));
  ExpectThrowAt<brErrInvSurface>([&] { l1.PrmBounds(none, plane); }, "..\\BrGeom0\\brSfLib0", 694,
                                 "empty array in the parameter plane");
  EXPECT_THROW(l1.PolyCurve(two, 0), brErrNoIntpl);
  EXPECT_THROW(l1.IntplBound(two, 4), brErrNoIntpl);
  // A side tolerance other than the model's is held for the time of the slot only.
  brBound wide;
  brCurve side;
  side.SetLine(brVector(0, 0, 0), brVector(1, 0, 0), 1e-3);
  wide.Insert(side, -1);
  double before = brCurEps->MdlTol();
  EXPECT_THROW(l1.PolyFaceArr(wide, 8), brErrNoIntpl);
  EXPECT_THROW(l1.PolyFaceArr(wide, 4), brErrNoIntpl);
  EXPECT_THROW(l0.PolyBoundArr(wide, 4), brErrNoIntpl);
  // Type 9 runs as 5: one face of the divided side, padded to three corners.
  brPolygon one1 = l1.PolyFace(wide, 9, 0, 0, 0, 0, nullptr, 0.0);
  EXPECT_EQ(one1.IdxSize(), 4);
  EXPECT_EQ(brCurEps->MdlTol(), before);
}

// ---- the cubic Bezier and a straight line ---------------------------------------------------

namespace {

// An arch over [0, 2] with x(t) = 6t^2 - 4t^3 and y(t) = 6t(1 - t), at most 1.5 at t = 0.5.
brVector const kArch[4] = {brVector(0, 0, 0), brVector(0, 2, 0), brVector(2, 2, 0), brVector(2, 0, 0)};

}  // namespace

TEST_F(SfLibTest, BezierCrossesALineWhereWorkedByHand) {
  brCvBez3 arch(kArch, 0);
  // y = 1 from x = -1 to 3: 6t(1 - t) = 1 at t = (1 -+ 1/sqrt 3) / 2.
  brCvLine across(brVector(-1, 1, 0), brVector(3, 1, 0), 0);
  brArray<brVector> here, there;
  brArray<double> th, tt;
  ASSERT_EQ(arch.CrossLine(&across, &here, &there, &th, &tt, 0), 3);
  ASSERT_EQ(th.Size(), 2);
  double r = 1.0 / std::sqrt(3.0);
  double t1 = (1 - r) / 2, t2 = (1 + r) / 2;
  EXPECT_NEAR(std::fmin(th[0], th[1]), t1, 1e-9);
  EXPECT_NEAR(std::fmax(th[0], th[1]), t2, 1e-9);
  for (int i = 0; i < 2; i++) {
    double t = th[i], x = 6 * t * t - 4 * t * t * t;
    EXPECT_VEC_NEAR(here[i], x, 1, 0, 1e-7);
    EXPECT_VEC_NEAR(there[i], x, 1, 0, 1e-7);
    EXPECT_NEAR(tt[i], (x + 1) / 4, 1e-9);
  }
  // Only the outputs asked for are written; old contents go.
  brArray<double> stale;
  stale.Insert(7.0, -1);
  EXPECT_EQ(arch.CrossLine(&across, nullptr, nullptr, &stale, nullptr, 0), 3);
  EXPECT_EQ(stale.Size(), 2);

  // Above the arch but inside the control points' box: no root, nothing found.
  brCvLine high(brVector(-1, 1.8, 0), brVector(3, 1.8, 0), 0);
  EXPECT_EQ(arch.CrossLine(&high, nullptr, nullptr, &stale, nullptr, 0), 0);
  EXPECT_EQ(stale.Size(), 0);
  // Outside the box altogether.
  brCvLine far(brVector(-1, 3, 0), brVector(3, 3, 0), 0);
  EXPECT_EQ(arch.CrossLine(&far, nullptr, nullptr, nullptr, nullptr, 0), 0);
  // A line over the arch in z misses it although its shadow crosses.
  brCvLine over(brVector(-1, 1, 1), brVector(3, 1, 1), 0);
  EXPECT_EQ(arch.CrossLine(&over, nullptr, nullptr, nullptr, nullptr, 0), 0);
  // Along the base: crossings at both end points, in candidate order.
  brCvLine base(brVector(-1, 0, 0), brVector(3, 0, 0), 0);
  EXPECT_EQ(arch.CrossLine(&base, nullptr, nullptr, &th, &tt, 0), 3);
  ASSERT_EQ(th.Size(), 2);
  EXPECT_EQ(th[0], 0.0);
  EXPECT_EQ(th[1], 1.0);
  EXPECT_NEAR(tt[0], 0.25, 1e-12);
  EXPECT_NEAR(tt[1], 0.75, 1e-12);
  // Touching the top: at most one crossing, and only at the apex.
  brCvLine top(brVector(-1, 1.5, 0), brVector(3, 1.5, 0), 0);
  brArray<brVector> pts;
  int st = arch.CrossLine(&top, &pts, nullptr, &th, nullptr, 0);
  EXPECT_TRUE(st == 0 || st == 3);
  EXPECT_LE(th.Size(), 1);
  if (th.Size() == 1) EXPECT_VEC_NEAR(pts[0], 1, 1.5, 0, 1e-3);
}
