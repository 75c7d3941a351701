// The point and curve libraries: what each slot builds, the records they read, the composite
// forms a level lacks, and the element builders that go through them.
#include "../../BrModel0/brCodecIO.h"
#include "../../BrModel0/tests/model_fixture.h"
#include "../../BrModel0/tests/model_test_env.h"
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "brAtValue.h"
#include "brCsOp.h"
#include "brCvCompo.h"
#include "brCvLib0.h"
#include "brGeomElem.h"
#include "brPtLib0.h"
#include "brSfCompo.h"
#include "brSfGreg3.h"
#include "brSfLib0.h"
#include "brSsOp.h"
#include "kaxErrorSite.h"

namespace {

// Builds points and curves twice over, directly through the three library objects here and through
// the elements' own setters, and compares space type, tolerance, base and end points with values
// worked out by hand. The setters reach whatever library world->CvLibCell.InUse names, so a test
// that installs a local one must clear the cell before that object dies. Base surfaces are counted
// references: a fresh datum belongs to the elements that take it, and the last of them deletes it.
// Records run from a printer to a reader, and refusals are told apart by error class and site
// string.
class LibTest : public ModelTest {
protected:
  brPtLib0 pts;
  brCvLib0 cvs;
  // Level 1 is kept beside level 0 so that the same record can be given to both readers: they must
  // agree on lines and cubics and differ in the other kinds they refuse.
  brCvLib1 cvs1;
};

// A record written by the element's printer.
template <class G> std::string Record(G const &g, int mode) {
  // Print hands back a malloc'ed buffer and its length. The string is built from the length and
  // not from a terminator, because a binary record (mode 0) may hold zero bytes anywhere; the
  // buffer must then go back through std::free, not delete.
  int n = 0;
  char *b = g.Print(mode, &n);
  std::string s(b, static_cast<std::size_t>(n));
  std::free(b);
  return s;
}

// The head of a curve record with any datum kind, for kinds no printer writes.
std::string CurveHead(int mode, int autoFlag, int dirFlag, int kind) {
  // The writer is told of 100 bytes while the buffer has 128, so a write that ran out of room
  // would report failure inside the expectation below and not run past the array.
  char buf[128] = {};
  brIO::Writer w{mode, buf, 100};
  int flags[2] = {autoFlag, dirFlag};
  double tol = 0.5;
  // The order of the writes is the layout of a curve record's head: tag of seven characters, the
  // automatic and direction flags, the tolerance, then the datum kind. The && chain stops at the
  // first write that fails, so a half-written head fails the test.
  EXPECT_TRUE(w.Tab() && w.Chars("curve  ", 7) && w.Put(brStrInt, 2, flags) && w.Put(brStrDouble, 1, &tol) &&
              w.Int(kind) && w.LF());
  // The extra byte stands after the record because a number at the very end of a text is not taken
  // as complete. A caller that checks the used length has to leave this byte out.
  return std::string(buf, static_cast<std::size_t>(w.pos)) + "x";
}

// The datum comes back with no holder, so its count is 0 until an element takes it: two points on
// it make the count 2. A caller must give it to at least one element, or nothing will free it.
brSfData *PlaneData() { return new brSfPlane(brVector(0, 0, 0), brVector(0, 0, 1)); }

}  // namespace

// The overload is picked by the argument types alone, and it fixes the space type: 0 for a point
// in space, 1 for surface parameters, 2 for a curve parameter. The coordinates land in X, Y and Z
// in the order given, so t is read back as X, and u and v as X and Y.
TEST_F(LibTest, PointSlotsBuildWhatTheyAreAskedFor) {
  brSfData *sf = PlaneData();
  brCurve line = cvs.Line(brVector(0, 0, 0), brVector(4, 0, 0), 0.0);
  // A borrowed pointer: the line must stay in scope while the cases are built from its datum and
  // compared with it.
  brCvData *cd = line.CvData();
  struct Case {
    char const *what;
    brPoint p;
    int sp;
    double x, y, z;
  } cases[] = {
      {"t on a curve", pts.MakePnt(0.25, cd), 2, 0.25, 0, 0},
      {"(u, v) on a surface", pts.MakePnt(0.5, 0.75, sf), 1, 0.5, 0.75, 0},
      {"x, y, z", pts.MakePnt(1.0, 2.0, 3.0, 0.01), 0, 1, 2, 3},
      {"vector on a curve keeps all three", pts.MakePnt(brVector(0.5, 7, 8), cd), 2, 0.5, 7, 8},
      {"vector on a surface keeps all three", pts.MakePnt(brVector(0.1, 0.2, 9), sf), 1, 0.1, 0.2, 9},
      {"vector in space", pts.MakePnt(brVector(4, 5, 6), 0.0), 0, 4, 5, 6},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.p.PtData(), nullptr);
    EXPECT_EQ(c.p.SpType(), c.sp);
    EXPECT_VEC_NEAR(c.p.PosPrm(), c.x, c.y, c.z, 0);
    EXPECT_EQ(c.p.ElID(), 0);
    // A count of 1 means that the point in the table is the sole holder of its own datum, so no
    // temporary left a reference behind while the table was filled.
    EXPECT_EQ(c.p.PtData()->RefCnt(), 1u);
    EXPECT_EQ(c.p.TopDep(), nullptr);
    EXPECT_EQ(c.p.Check(), 0);
  }
  EXPECT_EQ(cases[0].p.BaseCv(), cd);
  EXPECT_EQ(cases[0].p.BaseSf(), nullptr);
  EXPECT_EQ(cases[1].p.BaseSf(), sf);
  // Parameter points made without a tolerance get 1e-9, a thousandth of the 1e-6 that a space
  // point has as its floor.
  EXPECT_EQ(cases[1].p.PtTol(), 1e-9);
  EXPECT_EQ(cases[2].p.PtTol(), 0.01);
  EXPECT_EQ(cases[5].p.PtTol(), 1e-6);  // never below the model tolerance
  // The two points on sf hold it; the last one to go deletes it.
  EXPECT_EQ(sf->RefCnt(), 2u);
  // The space type follows from the slot called, not from the base: with a null surface the result
  // is still a surface parameter point, it just has nothing to refer to.
  brPoint bare = pts.MakePnt(0.5, 0.5, static_cast<brSfData *>(nullptr));
  EXPECT_EQ(bare.SpType(), 1);
  EXPECT_EQ(bare.BaseSf(), nullptr);
}

TEST_F(LibTest, PointsOfSurfacesAndCurvesCarryTheirParameterPoint) {
  brSurface s(PlaneData());
  brPoint p = pts.MakePnt(s, 0.25, 0.5);
  brVector at;
  // The expected position is asked of the surface itself, so the check does not depend on how the
  // plane lays out its u and v axes. The comparison is exact, which means MakePnt has to arrive at
  // the same evaluation.
  s.Eval(0.25, 0.5, &at, nullptr, nullptr, nullptr);
  EXPECT_VEC_NEAR(p.PosPrm(), at.X(), at.Y(), at.Z(), 0);
  EXPECT_EQ(p.SpType(), 0);
  EXPECT_EQ(p.PtTol(), 1e-6);
  // The result is a pair: a point in space that can be used alone, and, as its first dependent,
  // the parameter point that remembers where on the surface it came from. The dependent names p as
  // its owner and has no chain of its own.
  brPoint *uv = p.TopDep();
  ASSERT_NE(uv, nullptr);
  EXPECT_EQ(uv->SpType(), 1);
  EXPECT_VEC_NEAR(uv->PosPrm(), 0.25, 0.5, 0, 0);
  EXPECT_EQ(uv->BaseSf(), s.SfData());
  EXPECT_EQ(uv->Owner(), &p);
  EXPECT_EQ(uv->TopDep(), nullptr);
  EXPECT_EQ(uv->Check(), 0);
  EXPECT_EQ(p.Check(), 0);

  // A reversed curve: C(t) and the datum parameter 1 - t; the curve's tolerance.
  brCurve c = cvs.Line(brVector(0, 0, 0), brVector(4, 0, 0), 0.5).Reversed();
  brPoint q = pts.MakePnt(c, 0.25);
  // The reversed line runs from (4, 0, 0) to the origin, so a quarter of the way along is 4 - 0.25
  // x 4 = 3. On the unreversed datum the same place has the parameter 3 / 4 = 0.75, and that is
  // the value the dependent has to store, since it refers to the datum and not to the curve.
  EXPECT_VEC_NEAR(q.PosPrm(), 3, 0, 0, 1e-15);
  EXPECT_EQ(q.PtTol(), 0.5);
  ASSERT_NE(q.TopDep(), nullptr);
  EXPECT_EQ(q.TopDep()->SpType(), 2);
  EXPECT_NEAR(q.TopDep()->T(), 0.75, 1e-15);
  EXPECT_EQ(q.TopDep()->BaseCv(), c.CvData());
  // The base outlives the curve it came from.
  brPoint kept;
  {
    brCurve gone = cvs.Line(brVector(0, 0, 0), brVector(1, 1, 1), 0.0);
    kept.SetPnt(gone, 0.5);
  }
  ASSERT_NE(kept.TopDep(), nullptr);
  ASSERT_NE(kept.TopDep()->BaseCv(), nullptr);
  EXPECT_VEC_NEAR(kept.TopDep()->BaseCv()->EndPnt(), 1, 1, 1, 0);
}

TEST_F(LibTest, PointRecordsRoundTripThroughTheLibrary) {
  brSfData *sf = PlaneData();
  brPoint prm = pts.MakePnt(0.5, 0.25, sf);
  // The values mix signs and sizes up to 1e10 and are compared with a tolerance of 0 below, so the
  // text form has to carry enough digits to give back the same double.
  brPoint in3d = pts.MakePnt(1.5, -2.0, 1e10, 0.125);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    for (brPoint const *p : {&in3d, &prm}) {
      // A value at the very end of the text is not known to be whole: a byte follows.
      std::string rec = Record(*p, mode), buf = rec + "\n";
      int used = -1;
      brPoint r;
      r.Read(mode, buf.data(), static_cast<int>(buf.size()), &used);
      // The used length covers the record and not the line feed put after it, so a caller can step
      // from one record to the next by adding it up.
      EXPECT_EQ(used, static_cast<int>(rec.size()));
      EXPECT_EQ(r.SpType(), p->SpType());
      EXPECT_VEC_NEAR(r.PosPrm(), p->X(), p->Y(), p->Z(), 0);
      EXPECT_EQ(r.PtTol(), p->PtTol());
      EXPECT_EQ(r.BaseSf(), nullptr);  // a record carries no base
      EXPECT_EQ(Record(r, mode), rec);
      // Every shortened record reads as nothing.
      for (std::size_t k = 0; k < rec.size() + static_cast<std::size_t>(mode ? 1 : 0); k++) {
        // In text mode the loop goes one step further and includes the full record without its
        // following byte, because the last number could still go on. In binary the full length is
        // already complete, so the loop ends one byte before it. A short read has to report 0 and
        // give an empty point, not throw.
        int u = -1;
        brPoint s = pts.Read(mode, buf.data(), static_cast<int>(k), &u);
        EXPECT_EQ(u, 0) << k;
        EXPECT_EQ(s.PtData(), nullptr) << k;
      }
    }
    // No datum: the tolerance is not kept and the record is tag, tolerance and flag.
    brPoint none;
    std::string rec = Record(none, mode) + "\n";
    int used = 0;
    brPoint r = pts.Read(mode, rec.data(), static_cast<int>(rec.size()), &used);
    EXPECT_EQ(used, static_cast<int>(rec.size()) - 1);
    EXPECT_EQ(r.PtData(), nullptr);
    EXPECT_EQ(r.Check(), 0);
    // Space types 2 and 3 are curve parameter points.
    for (int sp : {2, 3}) {
      // The datum is built by hand to set the space type directly. The cast gives the null base a
      // definite pointer type, and the point then has neither a curve nor a surface to answer
      // with.
      brPoint t(new brPtData(brVector(0.5, 0, 0), sp), static_cast<brGmData *>(nullptr), 0.0);
      std::string tr = Record(t, mode) + "\n";
      brPoint q = pts.Read(mode, tr.data(), static_cast<int>(tr.size()), &used);
      EXPECT_EQ(q.SpType(), sp);
      EXPECT_EQ(q.BaseCv(), nullptr);
      EXPECT_EQ(q.BaseSf(), nullptr);
    }
    brCurve c = cvs.Line(brVector(), brVector(1, 0, 0), 0.0);
    std::string crec = Record(c, mode);
    // A full curve record begins with another tag, and that is an error and not a short read: the
    // caller is told that the data is of the wrong kind and not that more bytes are needed.
    EXPECT_EQ(ErrorSite<brErrInvFormat>([&] { pts.Read(mode, crec.data(), static_cast<int>(crec.size()), &used); }),
              "brPtLib0:50");
  }
}

TEST_F(LibTest, RegisteredElementsRefuseEveryBuilder) {
  // The tetrahedron's elements belong to a model, and that is what makes them refuse. The plane
  // and line below are free elements and serve as arguments only.
  brShell *s = ModelFixture::Tetrahedron(model, ModelFixture::Options{true, false, false});
  brPoint *p = s->TopVx()->VxPt();
  brCurve *c = s->TopEd()->EdCv();
  brSurface plane(PlaneData());
  brCurve line = cvs.Line(brVector(), brVector(1, 0, 0), 0.0);
  brVector v(1, 2, 3), q4[4] = {brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, 1, 0), brVector(3, 0, 0)};
  // Records of empty elements have the right tag for their reader, so what the two Read cases meet
  // is the refusal and not a format error.
  std::string prec = Record(brPoint(), 0), crec = Record(brCurve(), 0);
  // These arrays stay empty, and several cases pass null knots as well. The refusal of a
  // registered element therefore has to come before the arguments are looked at, or another error
  // would show up in its place.
  brArray<double> prm;
  brArray<brVector> vec;
  struct Case {
    char const *site;
    std::function<void()> f;
  } cases[] = {
      {"brPoint:1244", [&] { p->Read(0, prec.data(), static_cast<int>(prec.size()), nullptr); }},
      {"brPoint:1256", [&] { p->SetPnt(v, 0.0); }},
      {"brPoint:1265", [&] { p->SetPnt(v, plane); }},
      {"brPoint:1274", [&] { p->SetPnt(v, line); }},
      {"brPoint:1286", [&] { p->SetPnt(1.0, 2.0, 3.0, 0.0); }},
      {"brPoint:1295", [&] { p->SetPnt(0.5, 0.5, plane); }},
      {"brPoint:1304", [&] { p->SetPnt(0.5, line); }},
      {"brPoint:1316", [&] { p->SetPnt(plane, 0.5, 0.5); }},
      {"brPoint:1328", [&] { p->SetPnt(line, 0.5); }},
      {"brPoint:1160", [&] { p->Rotate(v, v, 1.0); }},
      {"brPoint:1181", [&] { p->Scale(v, 2.0); }},
      {"brPoint:1202", [&] { p->Mirror(v, v); }},
      {"brCurve:2501", [&] { c->Rotate(v, v, 1.0); }},
      {"brCurve:2522", [&] { c->Scale(v, 2.0); }},
      {"brCurve:2543", [&] { c->Mirror(v, v); }},
      {"brCurve:2606", [&] { c->Read(0, crec.data(), static_cast<int>(crec.size()), nullptr); }},
      {"brCurve:2618", [&] { c->SetLine(v, v, 0.0); }},
      {"brCurve:2627", [&] { c->SetLine(v, v, plane.SfData()); }},
      {"brCurve:2639", [&] { c->SetBez3(q4, 0.0); }},
      {"brCurve:2648", [&] { c->SetBez3(q4, plane.SfData()); }},
      {"brCurve:2661", [&] { c->SetBez3Vec(q4[0], q4[1], q4[3], q4[2], 0.0); }},
      {"brCurve:2671", [&] { c->SetCorner(q4[0], q4[1], q4[3], 1.0, 0.0); }},
      {"brCurve:2681", [&] { c->SetBez3Vec(q4[0], q4[1], q4[3], q4[2], plane.SfData()); }},
      {"brCurve:2691", [&] { c->SetCorner(q4[0], q4[1], q4[3], 1.0, plane.SfData()); }},
      {"brCurve:2706", [&] { c->SetCompoPnt(prm, vec, vec, 0.0, 0.0); }},
      {"brCurve:2719", [&] { c->SetCompoPntEx(prm, vec, vec, vec, 0.0, 0.0); }},
      {"brCurve:2731", [&] { c->SetCompoPntUV(prm, vec, vec, 0.0, nullptr); }},
      {"brCurve:2744", [&] { c->SetCompoPntExUV(prm, vec, vec, vec, 0.0, nullptr); }},
      {"brCurve:2760", [&] { c->SetCompoCnt(1, vec, vec, vec, 0.0, 0.0); }},
      {"brCurve:2773", [&] { c->SetCompoCntUV(1, vec, vec, vec, 0.0, nullptr); }},
      {"brCurve:2787", [&] { c->SetCompoIdx(4, nullptr, q4, 0.0, 0.0); }},
      {"brCurve:2798", [&] { c->SetCompoIdxUV(4, nullptr, q4, 0.0, nullptr); }},
      {"brCurve:2812", [&] { c->SetCompoVec(v, v, v, prm, 0.0, 0.0); }},
      {"brCurve:2823", [&] { c->SetCompoVecUV(v, v, v, prm, 0.0, nullptr); }},
  };
  // The position is taken before the refused calls and compared exactly afterwards, as a refused
  // Rotate, Scale or SetPnt must not have changed the point on its way to the error.
  brVector before = p->PosPrm();
  for (Case const &k : cases) EXPECT_EQ(ErrorSite<brErrPermElem>(k.f), k.site);
  EXPECT_VEC_NEAR(p->PosPrm(), before.X(), before.Y(), before.Z(), 0);
  EXPECT_EQ(p->Check(), 0);
  EXPECT_EQ(c->Check(), 0);
}

TEST_F(LibTest, ElementBuildersGoThroughTheWorldsLibraries) {
  brSfData *sf = PlaneData();
  brSurface plane(sf);
  brCurve line;
  line.SetLine(brVector(0, 0, 0), brVector(2, 0, 0), 0.0);
  brPoint p;
  p.SetPnt(0.5, 0.25, plane);
  EXPECT_EQ(p.BaseSf(), sf);
  // A position given together with a curve is taken as coordinates in the curve's parameter space
  // (type 2). A curve given first with a parameter, as in SetPnt(line, 0.5) further down, is
  // evaluated and gives a space point with a dependent.
  p.SetPnt(brVector(0.75, 0, 0), line);
  EXPECT_EQ(p.BaseCv(), line.CvData());
  EXPECT_EQ(p.SpType(), 2);
  p.SetPnt(4.0, 5.0, 6.0, 0.5);
  EXPECT_EQ(p.PtTol(), 0.5);
  // A setter replaces the whole content, chain included: after a plain space point no dependent
  // may be left.
  EXPECT_EQ(p.TopDep(), nullptr);
  p.SetPnt(line, 0.5);
  EXPECT_VEC_NEAR(p.PosPrm(), 1, 0, 0, 0);
  ASSERT_NE(p.TopDep(), nullptr);
  // A failing library leaves the point as it was.
  brCurve c;
  c.SetLine(brVector(0.1, 0.2, 0), brVector(0.3, 0.4, 0), sf);
  EXPECT_EQ(c.SpType(), 1);
  EXPECT_EQ(c.BaseSf(), sf);
  EXPECT_EQ(c.CvTol(), 1e-9);
  // Start and end are the same point here, so there is no chord to build on and the library
  // throws. The curve has to keep its old base, which means the setter may replace the content
  // only after the library has answered.
  EXPECT_EQ(ErrorSite<brErrInvVector>([&] { c.SetCorner(brVector(), brVector(1, 1, 0), brVector(), 1.0, 0.0); }),
            "brCvLib0:301");
  EXPECT_EQ(c.BaseSf(), sf);
  // Composite curves need a library level this kernel does not have.
  brArray<double> prm;
  brArray<brVector> vec;
  EXPECT_EQ(ErrorSite<brErrNoModule>([&] { c.SetCompoPnt(prm, vec, vec, 0.0, 0.0); }), "brCvLib:38");
  EXPECT_EQ(c.SpType(), 1);
  // An installed library serves the builders; level 1 builds as level 0 does.
  brCvLib1 lib;
  // The cell holds a plain pointer to a local object and does not own it. It has to be cleared
  // again while lib is still alive, since later setters would otherwise call through a dangling
  // pointer.
  world->CvLibCell.InUse = &lib;
  c.SetBez3Vec(brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, 0, 0), brVector(1, 0.5, 0), 0.0);
  EXPECT_EQ(c.CvType(), 2);
  world->CvLibCell.InUse = nullptr;
}

// Every composite builder of a temporary curve goes through the installed level-1 library: the
// curve's old content gives way to a composite curve, in space with the tolerance given or in
// the base's parameter plane.
TEST_F(LibTest, CompositeBuildersOfEveryFormReplaceTheCurve) {
  constexpr double kHalfPi = 1.5707963267948966;
  brSfData *sf = PlaneData();
  brSurface holder(sf);  // keeps the base while curves take and drop it
  brArray<double> prms, knots, angle;
  // Position -1 appends, so the arrays keep the order of the lists; the expected ends pts[0] and
  // pts[2] rely on it.
  for (double t : {0.0, 0.5, 1.0}) prms.Insert(t, -1);
  // Nine knots go with five control points of a cubic: 5 + 3 + 1 = 9. Four equal knots at either
  // end make the curve start at the first control point and end at the last, and 0.4 is the one
  // inner knot.
  for (double k : {0.0, 0.0, 0.0, 0.0, 0.4, 1.0, 1.0, 1.0, 1.0}) knots.Insert(k, -1);
  // A single angle gives one turn: a quarter turn of (1, 0, 0) about the z axis ends at (0, 1, 0),
  // the end point expected for both CompoVec cases.
  angle.Insert(kHalfPi, -1);
  brArray<brVector> pts, ders, mids, tans;
  for (brVector const &v : {brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, 0, 0)}) pts.Insert(v, -1);
  for (brVector const &v : {brVector(2, 2, 0), brVector(2, 0, 0), brVector(2, -2, 0)}) ders.Insert(v, -1);
  // Three points bound two segments, so there are two in-between points, and below them four
  // tangents, with the same vector (3, 0, 0) twice in the middle. Changing the number of points
  // means changing these lists and the count 2 passed to CompoCnt.
  for (brVector const &v : {brVector(0.5, 0.7, 0), brVector(1.5, 0.7, 0)}) mids.Insert(v, -1);
  for (brVector const &v : {brVector(3, 3, 0), brVector(3, 0, 0), brVector(3, 0, 0), brVector(3, -3, 0)})
    tans.Insert(v, -1);
  brVector ctl[5] = {brVector(0, 0, 0), brVector(1, 2, 0), brVector(2, 2, 1), brVector(3, 0, 0), brVector(4, 1, 0)};
  brCvLib1 lib;
  world->CvLibCell.InUse = &lib;
  struct Case {
    char const *what;
    std::function<void(brCurve &)> set;
    int sp;
    brVector start, end;
  } const cases[] = {
      {"CompoPnt", [&](brCurve &c) { c.SetCompoPnt(prms, pts, ders, 0.0, 0.125); }, 0, pts[0], pts[2]},
      {"CompoPntUV", [&](brCurve &c) { c.SetCompoPntUV(prms, pts, ders, 0.0, sf); }, 1, pts[0], pts[2]},
      {"CompoPntEx", [&](brCurve &c) { c.SetCompoPntEx(prms, pts, ders, mids, 0.0, 0.125); }, 0, pts[0], pts[2]},
      {"CompoPntExUV", [&](brCurve &c) { c.SetCompoPntExUV(prms, pts, ders, mids, 0.0, sf); }, 1, pts[0], pts[2]},
      {"CompoCnt", [&](brCurve &c) { c.SetCompoCnt(2, pts, tans, mids, 0.0, 0.125); }, 0, pts[0], pts[2]},
      {"CompoCntUV", [&](brCurve &c) { c.SetCompoCntUV(2, pts, tans, mids, 0.0, sf); }, 1, pts[0], pts[2]},
      {"CompoIdx", [&](brCurve &c) { c.SetCompoIdx(5, knots.Data(), ctl, 0.0, 0.125); }, 0, ctl[0], ctl[4]},
      {"CompoIdxUV", [&](brCurve &c) { c.SetCompoIdxUV(5, knots.Data(), ctl, 0.0, sf); }, 1, ctl[0], ctl[4]},
      {"CompoVec", [&](brCurve &c) { c.SetCompoVec(brVector(1, 0, 0), brVector(), brVector(0, 0, 1), angle, 0.0, 0.125); },
       0, brVector(1, 0, 0), brVector(0, 1, 0)},
      {"CompoVecUV", [&](brCurve &c) { c.SetCompoVecUV(brVector(1, 0, 0), brVector(), brVector(0, 0, 1), angle, 0.0, sf); },
       1, brVector(1, 0, 0), brVector(0, 1, 0)},
  };
  for (Case const &k : cases) {
    SCOPED_TRACE(k.what);
    brCurve c;
    c.SetLine(brVector(5, 5, 0), brVector(6, 5, 0), k.sp ? nullptr : sf);  // the other space
    c.SetAttr(brPtr<brAtData>(new brAtInt("E!Mark")), 0);
    // The copy shares the line's datum, which makes the count 2. When it falls to 1 after the
    // builder has run, the curve has let go of the old datum and put a new one in its place, so
    // the copy is left as it was.
    brCurve old(c);
    ASSERT_EQ(old.CvData()->RefCnt(), 2u);
    k.set(c);
    EXPECT_EQ(old.CvData()->RefCnt(), 1u);  // the old line is let go
    ASSERT_NE(c.CvData(), nullptr);
    EXPECT_EQ(c.CvType(), 3);
    EXPECT_EQ(c.SpType(), k.sp);
    EXPECT_EQ(c.BaseSf(), k.sp ? sf : nullptr);
    // The space forms hand their last argument, 0.125, to the curve as its tolerance. The forms on
    // a base surface are given no such value and end up with 1e-9.
    EXPECT_EQ(c.CvTol(), k.sp ? 1e-9 : 0.125);
    EXPECT_TRUE(c.FindAttr("E!Mark"));  // the curve's own table stays
    // The ends are computed here, not copied: the quarter turn needs the cosine of a rounded half
    // pi, which is not exactly 0. That is why a distance of 1e-9 is allowed where lines and cubics
    // are compared exactly.
    EXPECT_LT((c.StrPnt() - k.start).Length(), 1e-9);
    EXPECT_LT((c.EndPnt() - k.end).Length(), 1e-9);
  }
  world->CvLibCell.InUse = nullptr;
}

TEST_F(LibTest, LinesAndBezierCurvesInSpaceAndInAParameterPlane) {
  brSfData *sf = PlaneData();
  brVector q[4] = {brVector(0, 0, 0), brVector(1, 2, 0), brVector(3, 2, 0), brVector(4, 0, 0)};
  struct Case {
    char const *what;
    brCurve c;
    int kind, sp;
    brVector s, e;
  } cases[] = {
      {"line", cvs.Line(q[0], q[3], 0.25), 1, 0, q[0], q[3]},
      {"line on a base", cvs.Line(q[0], q[3], sf), 1, 1, q[0], q[3]},
      {"cubic", cvs.Bez3(q, 0.25), 2, 0, q[0], q[3]},
      {"cubic on a base", cvs.Bez3(q, sf), 2, 1, q[0], q[3]},
      {"through a point", cvs.Bez3Vec(q[0], brVector(2, 2, 0), q[3], brVector(2, 1, 0), 0.25), 2, 0, q[0], q[3]},
      {"through a point on a base", cvs.Bez3Vec(q[0], brVector(2, 2, 0), q[3], brVector(2, 1, 0), sf), 2, 1, q[0], q[3]},
      {"through a point, no base given", cvs.Bez3Vec(q[0], brVector(2, 2, 0), q[3], brVector(2, 1, 0), nullptr), 2, 1,
       q[0], q[3]},
      {"corner", cvs.Corner(q[0], brVector(2, 2, 0), q[3], 1.0, 0.25), 2, 0, q[0], q[3]},
      {"corner on a base", cvs.Corner(q[0], brVector(2, 2, 0), q[3], 1.0, sf), 2, 1, q[0], q[3]},
  };
  for (Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.c.CvType(), c.kind);
    EXPECT_EQ(c.c.SpType(), c.sp);
    EXPECT_EQ(c.c.CvTol(), c.sp ? 1e-9 : 0.25);
    // The case without a base is recognised by the words "no base" in its label, so rewording the
    // label changes what is expected. In that case the curve is still of space type 1, as the slot
    // and not the pointer decides it.
    EXPECT_EQ(c.c.BaseSf(), c.sp && std::string(c.what).find("no base") == std::string::npos ? sf : nullptr);
    EXPECT_VEC_NEAR(c.c.StrPnt(), c.s.X(), c.s.Y(), c.s.Z(), 0);
    EXPECT_VEC_NEAR(c.c.EndPnt(), c.e.X(), c.e.Y(), c.e.Z(), 0);
    EXPECT_EQ(c.c.CvData()->RefCnt(), 1u);
    EXPECT_EQ(c.c.Check(), 0);
  }
  EXPECT_EQ(cases[2].c.CvData()->CtlPnt(1).Y(), 2.0);
  // The slot with both: a null base builds in space.
  brCurve both = cvs.Bez3Vec(q[0], brVector(2, 2, 0), q[3], brVector(2, 1, 0), 0.5, nullptr);
  EXPECT_EQ(both.SpType(), 0);
  EXPECT_EQ(both.CvTol(), 0.5);
  // Inner control points of the corner of two unit legs at a right angle: 4/3 w / (1 + w) of
  // the way to the corner, w = sqrt(2) / 2.
  brCurve arc = cvs.Corner(brVector(1, 0, 0), brVector(0, 0, 0), brVector(0, 1, 0), 1.0, 0.0);
  // With w = 0.7071 this is 1.3333 x 0.7071 / 1.7071 = 0.5523, so the inner control points lie
  // 0.4477 from the corner.
  double w = std::sqrt(0.5), k = 4.0 / 3.0 * w / (1.0 + w);
  EXPECT_NEAR(k, 0.5523, 1e-4);
  EXPECT_VEC_NEAR(arc.CvData()->CtlPnt(1), 1 - k, 0, 0, 1e-12);
  EXPECT_VEC_NEAR(arc.CvData()->CtlPnt(2), 0, 1 - k, 0, 1e-12);
  brVector mid;
  arc.Eval(0.5, &mid, nullptr, nullptr);
  // At 0.5 a cubic is (P0 + 3 P1 + 3 P2 + P3) / 8, here (1 + 3 x 0.4477) / 8 = 0.2929 in both x
  // and y. From (1, 1) that is 0.7071 x sqrt(2) = 1.
  EXPECT_NEAR((mid - brVector(1, 1, 0)).Length(), 1.0, 3e-4);  // close to the quarter circle about (1, 1)
  // A corner on the chord is the straight cubic.
  brCurve straight = cvs.Corner(brVector(0, 0, 0), brVector(1, 0, 0), brVector(3, 0, 0), 1.0, 0.0);
  // With no bend w is 1 and the factor becomes 4/3 x 1/2 = 2/3 of the way from either end to the
  // corner: 0 + 2/3 x 1 = 2/3, and 3 - 2/3 x 2 = 5/3.
  EXPECT_VEC_NEAR(straight.CvData()->CtlPnt(1), 2.0 / 3.0, 0, 0, 1e-15);
  EXPECT_VEC_NEAR(straight.CvData()->CtlPnt(2), 5.0 / 3.0, 0, 0, 1e-15);
}

TEST_F(LibTest, CurveBuildersRefuseWhatCannotBeBuilt) {
  // The chord from a to b is 2 long and the corner stands above its middle, so a point the curve
  // has to pass through must lie inside this triangle. The refused points lie beyond it, on its
  // chord, or off the line when the corner itself is on the chord.
  brVector a(0, 0, 0), b(2, 0, 0), corner(1, 1, 0);
  struct Case {
    char const *site;
    std::function<void()> f;
  } cases[] = {
      {"brCvLib0:301", [&] { cvs.Bez3Vec(a, corner, brVector(0, 0, 1e-7), corner, 0.0); }},
      {"brCvLib0:301", [&] { cvs.Corner(a, corner, a, 1.0, 0.0); }},
      {"brCvLib0:318", [&] { cvs.Bez3Vec(a, corner, b, brVector(5, 5, 0), 0.0); }},  // outside the triangle
      {"brCvLib0:318", [&] { cvs.Bez3Vec(a, corner, b, brVector(1, 0, 0), 0.0); }},  // on the chord
      {"brCvLib0:318", [&] { cvs.Bez3Vec(a, brVector(1, 0, 0), b, corner, 0.0); }},  // straight, X off the line
      {"brCvLib0:318", [&] { cvs.Corner(a, corner, b, 0.0, 0.0); }},               // factor 0: the chord's midpoint
      {"brCvLib0:296", [&] { cvs.Bez3(nullptr, 0.0); }},
  };
  // All cases throw the same class, so the site string is what tells the checks apart: 301 for
  // ends that coincide or nearly do, 318 for a point that cannot be reached, 296 for missing
  // control points.
  for (Case const &k : cases) EXPECT_EQ(ErrorSite<brErrInvVector>(k.f), k.site);
}

TEST_F(LibTest, CompositeFormsAnswerNoModuleAtLevelZero) {
  brArray<double> prm;
  brArray<brVector> vec;
  brVector v;
  double knots[8] = {};
  // The calls go through a pointer to the base type, and the expected sites name brCvLib although
  // the object is a brCvLib0: level 0 leaves the base's answers for composite forms in place.
  for (brCvLib const *lib : {static_cast<brCvLib const *>(&cvs)}) {
    struct Case {
      // The number is the part of the site after "brCvLib:". In the cases, a cast null pointer
      // picks the form on a base surface and a plain 0.0 the form in space; the two forms have
      // separate sites, so a call that reached the wrong overload would be noticed.
      int line;
      std::function<void()> f;
    } cases[] = {
        {116, [&] { lib->CompoIdx(4, knots, &v, 0.0, static_cast<brSfData *>(nullptr)); }},
        {107, [&] { lib->CompoIdx(4, knots, &v, 0.0, 0.0); }},
        {95, [&] { lib->CompoCnt(1, vec, vec, vec, 0.0, static_cast<brSfData *>(nullptr)); }},
        {84, [&] { lib->CompoCnt(1, vec, vec, vec, 0.0, 0.0); }},
        {70, [&] { lib->CompoPntEx(prm, vec, vec, vec, 0.0, static_cast<brSfData *>(nullptr)); }},
        {59, [&] { lib->CompoPnt(prm, vec, vec, 0.0, static_cast<brSfData *>(nullptr)); }},
        {49, [&] { lib->CompoPntEx(prm, vec, vec, vec, 0.0, 0.0); }},
        {38, [&] { lib->CompoPnt(prm, vec, vec, 0.0, 0.0); }},
        {137, [&] { lib->CompoVec(v, v, v, prm, 0.0, static_cast<brSfData *>(nullptr)); }},
        {128, [&] { lib->CompoVec(v, v, v, prm, 0.0, 0.0); }},
        {198, [&] { lib->CompoPntExKnot(prm, vec, vec, vec, 0.0, static_cast<brSfData *>(nullptr), nullptr, nullptr, nullptr); }},
        {183, [&] { lib->CompoPntKnot(prm, vec, vec, 0.0, static_cast<brSfData *>(nullptr), nullptr, nullptr, nullptr); }},
        {169, [&] { lib->CompoPntExKnot(prm, vec, vec, vec, 0.0, 0.0, nullptr, nullptr, nullptr); }},
        {154, [&] { lib->CompoPntKnot(prm, vec, vec, 0.0, 0.0, nullptr, nullptr, nullptr); }},
    };
    for (Case const &k : cases) EXPECT_EQ(ErrorSite<brErrNoModule>(k.f), "brCvLib:" + std::to_string(k.line));
  }
}

TEST_F(LibTest, CurveRecordsRoundTripThroughTheLibrary) {
  brSfData *sf = PlaneData();
  brVector q[4] = {brVector(0, 0, 0), brVector(1, 2, 0), brVector(3, 2, 1e-3), brVector(4, 0, 0)};
  // The four curves cover lines and cubics, space and parameter plane, and both directions between
  // them. The reversed ones matter because the direction is a flag in the record, apart from the
  // datum's own points.
  std::vector<brCurve> curves = {cvs.Line(q[0], q[3], 0.125),       cvs.Line(q[1], q[2], sf).Reversed(),
                                 cvs.Bez3(q, 0.0).Reversed(),       cvs.Bez3(q, sf)};
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    for (brCurve const &c : curves) {
      std::string rec = Record(c, mode), buf = rec + "\n";
      for (brCvLib0 const *lib : {static_cast<brCvLib0 const *>(&cvs), static_cast<brCvLib0 const *>(&cvs1)}) {
        int used = -1;
        brCurve r = lib->Read(mode, buf.data(), static_cast<int>(buf.size()), &used);
        EXPECT_EQ(used, static_cast<int>(rec.size()));
        EXPECT_EQ(r.CvType(), c.CvType());
        EXPECT_EQ(r.SpType(), c.SpType());
        EXPECT_EQ(r.TstDir(), c.TstDir());
        EXPECT_EQ(r.CvTol(), c.CvTol());
        EXPECT_EQ(r.BaseSf(), nullptr);
        EXPECT_VEC_NEAR(r.StrPnt(), c.StrPnt().X(), c.StrPnt().Y(), c.StrPnt().Z(), 0);
        // Printing the curve just read has to give the same bytes again, which also covers fields
        // that are not compared one by one above.
        EXPECT_EQ(Record(r, mode), rec);
      }
      brCurve e;
      int used = -1;
      e.Read(mode, buf.data(), static_cast<int>(buf.size()), &used);
      EXPECT_EQ(Record(e, mode), rec);
      for (std::size_t k = 0; k < rec.size() + static_cast<std::size_t>(mode ? 1 : 0); k++) {
        int u = -1;
        // The cut lengths follow the same rule as for points: the full text without its following
        // byte still counts as short, while a full binary record does not.
        brCurve s = cvs.Read(mode, buf.data(), static_cast<int>(k), &u);
        EXPECT_EQ(u, 0) << k;
        EXPECT_EQ(s.CvData(), nullptr) << k;
      }
    }
    // Kind 0: no datum; the flags come back as the automatic and direction flags.
    std::string head = CurveHead(mode, 1, 1, 0);
    int used = 0;
    brCurve none = cvs.Read(mode, head.data(), static_cast<int>(head.size()), &used);
    // The used length leaves out the closing "x" and, in text mode, the line feed in front of it
    // as well, hence the extra subtraction of mode.
    EXPECT_EQ(used, static_cast<int>(head.size()) - 1 - mode);
    EXPECT_EQ(none.CvData(), nullptr);
    EXPECT_TRUE(none.TstAuto());
    EXPECT_TRUE(none.TstDir());
    // Kinds a level does not read.
    struct Case {
      int kind;
      brCvLib0 const *lib;
      char const *site;
    } refused[] = {{3, &cvs, "brCvLib0:60"},  {7, &cvs, "brCvLib0:60"},   {9, &cvs1, "brCvLib1:70"},
                   {4, &cvs1, "brCvLib1:66"}, {5, &cvs1, "brCvLib1:66"}};
    for (Case const &k : refused) {
      std::string r = CurveHead(mode, 0, 0, k.kind);
      auto read = [&] { k.lib->Read(mode, r.data(), static_cast<int>(r.size()), &used); };
      // Two kinds of refusal are kept apart: 4 and 5 at level 1 answer brErrNoSupport, while the
      // other kinds in the table answer brErrNoModule. The error class has to be chosen before the
      // call, because ErrorSite takes it as a template argument.
      EXPECT_EQ(k.kind == 4 || k.kind == 5 ? ErrorSite<brErrNoSupport>(read) : ErrorSite<brErrNoModule>(read), k.site);
    }
    std::string pt = Record(brPoint(), mode);
    EXPECT_EQ(ErrorSite<brErrInvFormat>([&] { cvs1.Read(mode, pt.data(), static_cast<int>(pt.size()), &used); }),
              "brCvLib1:50");
  }
}

// A record that ends right after its tag is short, whatever the tag says: every reader answers
// nothing read instead of refusing the tag it could not go on from.
TEST_F(LibTest, ATagWithNothingAfterItIsAShortRecord) {
  // Both surface library levels are needed here because surface records have their own readers,
  // and these have to treat a bare tag as the point and curve readers do.
  brSfLib0 sfs;
  brSfLib1 sfs1;
  // Each reader on the buffer: the used length it reports.
  using Reader = std::function<int(char const *, int, int)>;
  // Wraps a datum's reading constructor as a Reader. The callable is captured by value because the
  // Reader outlives this call. The datum is deleted at once, as just the used length matters, and
  // -1 would show that the constructor never set it.
  auto datum = [](auto make) {
    return Reader([make](char const *b, int n, int mode) {
      int used = -1;
      auto *d = make(mode, b, n, &used);
      delete d;
      return used;
    });
  };
  struct Case {
    char const *what;
    Reader read;
  } cases[] = {
      {"point", [&](char const *b, int n, int m) { int u = -1; EXPECT_EQ(pts.Read(m, b, n, &u).PtData(), nullptr); return u; }},
      {"curve 0", [&](char const *b, int n, int m) { int u = -1; EXPECT_EQ(cvs.Read(m, b, n, &u).CvData(), nullptr); return u; }},
      {"curve 1", [&](char const *b, int n, int m) { int u = -1; EXPECT_EQ(cvs1.Read(m, b, n, &u).CvData(), nullptr); return u; }},
      {"surface 0", [&](char const *b, int n, int m) { int u = -1; EXPECT_EQ(sfs.Read(m, b, n, &u).SfData(), nullptr); return u; }},
      {"surface 1", [&](char const *b, int n, int m) { int u = -1; EXPECT_EQ(sfs1.Read(m, b, n, &u).SfData(), nullptr); return u; }},
      {"point datum", datum([](int m, char const *b, int n, int *u) { return new brPtData(m, b, n, u); })},
      {"line", datum([](int m, char const *b, int n, int *u) { return new brCvLine(m, b, n, u); })},
      {"bez3", datum([](int m, char const *b, int n, int *u) { return new brCvBez3(m, b, n, u); })},
      {"plane", datum([](int m, char const *b, int n, int *u) { return new brSfPlane(m, b, n, u); })},
      {"greg3", datum([](int m, char const *b, int n, int *u) { return new brSfGreg3(m, b, n, u); })},
      {"cvcompo", datum([](int m, char const *b, int n, int *u) { return new brCvCompo(m, b, n, u); })},
      {"sfcompo", datum([](int m, char const *b, int n, int *u) { return new brSfCompo(m, b, n, u); })},
  };
  for (int mode : {0, 1}) {
    // No reader reads "other  ".
    char buf[32] = {};
    // The tag is seven characters long, like the real ones, so a reader gets a complete tag and
    // then nothing. A shorter one would test a cut tag instead.
    brIO::Writer w{mode, buf, 30};
    ASSERT_TRUE(w.Tab() && w.Chars("other  ", 7));
    std::string tag(buf, static_cast<std::size_t>(w.pos));
    for (Case const &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (mode ? " text" : " binary"));
      // The start value -2 differs from the -1 used inside the readers: -2 afterwards means the
      // reader threw, -1 that it returned without setting the length.
      int used = -2;
      EXPECT_NO_THROW(used = c.read(tag.data(), static_cast<int>(tag.size()), mode));
      EXPECT_EQ(used, 0);
      // With a byte after it the tag is wrong, not short.
      std::string more = tag + "\n";
      EXPECT_THROW(c.read(more.data(), static_cast<int>(more.size()), mode), brErrInvFormat);
    }
  }
}

TEST_F(LibTest, PolylineSizeSteersTheCurveDivision) {
  brCvLib0 lib;
  EXPECT_EQ(lib.GetPllnSize(), 0.0);
  brCurve c = cvs.Line(brVector(0, 0, 0), brVector(10, 0, 0), 0.0);
  brArray<double> prm;
  world->CvLibCell.InUse = &lib;
  // The line is 10 long and the step is 100 x 0.01 = 1, which gives 10 spans and 11 parameters.
  // With the size set to 0.5 below there are 20 spans and 21 parameters; a size of 0 leaves the
  // step to the tolerance.
  c.Divide(4, 0, &prm, nullptr, 0.01);
  EXPECT_EQ(prm.Size(), 11);  // steps of 100 x the tolerance
  // The size is changed on the library that is already installed and takes effect at the next
  // division, without putting it into the cell again.
  lib.SetPllnSize(0.5);
  EXPECT_EQ(lib.GetPllnSize(), 0.5);
  c.Divide(4, 0, &prm, nullptr, 0.01);
  EXPECT_EQ(prm.Size(), 21);
  brCvLib0 copy(lib);
  EXPECT_EQ(copy.GetPllnSize(), 0.5);
  world->CvLibCell.InUse = nullptr;
}

TEST_F(LibTest, DependentPointsFormAChainOwnedByTheirPoint) {
  brSfData *sf = PlaneData();
  brPoint p = pts.MakePnt(1.0, 2.0, 3.0, 0.0);
  brPoint a = pts.MakePnt(0.1, 0.1, sf), b = pts.MakePnt(0.2, 0.2, sf), c = pts.MakePnt(0.3, 0.3, sf);
  // InsDep answers with a new point and leaves its own alone, so the chains grow as {0.1}, {0.1,
  // 0.2}, {0.3, 0.1, 0.2} in one, two and three. A tolerance of -1 keeps the present one.
  brPoint one = p.InsDep(a, -1.0, 0);
  brPoint two = one.InsDep(b, -1.0, 1);           // appended
  brPoint three = two.InsDep(c, 0.5, 0);          // first
  EXPECT_EQ(three.PtTol(), 0.5);
  std::vector<double> us;
  for (brPoint *d = three.TopDep(); d; d = d->TopDep()) {
    us.push_back(d->U());
    // All members name the point at the head as their owner, not the member before them, so the
    // owner is one step away from anywhere in the chain.
    EXPECT_EQ(d->Owner(), &three);
    EXPECT_EQ(d->Check(), 0);
  }
  EXPECT_EQ(us, (std::vector<double>{0.3, 0.1, 0.2}));
  // With two members the positions 0, 1 and 2 are allowed, 2 meaning behind the last; 3 is the
  // first that fails. The form for two dependents has the same limit but its own site.
  EXPECT_EQ(ErrorSite<brErrInvNumber>([&] { two.InsDep(c, -1.0, 3); }), "brPoint:707");
  EXPECT_EQ(ErrorSite<brErrInvNumber>([&] { two.InsDep(a, c, -1.0, 3); }), "brPoint:743");
  // A parameter-space point has no chain of its own: position 1 already lies beyond it, and
  // at position 0 its copy takes no dependent.
  EXPECT_EQ(ErrorSite<brErrInvNumber>([&] { a.InsDep(b, -1.0, 1); }), "brPoint:707");
  EXPECT_EQ(ErrorSite<brErrInvNumber>([&] { a.InsDep(b, c, -1.0, 1); }), "brPoint:743");
  EXPECT_EQ(a.InsDep(b, -1.0, 0).TopDep(), nullptr);
  brPoint pair = one.InsDep(b, c, -1.0, 1);
  us.clear();
  for (brPoint *d = pair.TopDep(); d; d = d->TopDep()) us.push_back(d->U());
  EXPECT_EQ(us, (std::vector<double>{0.1, 0.2, 0.3}));
  // Copies copy the chain; dropping dependents from the end.
  brPoint copy(three);
  EXPECT_NE(copy.TopDep(), three.TopDep());
  // The copied dependent is a new element with the copy as its owner, while the datum below it is
  // shared and merely gains a reference.
  EXPECT_EQ(copy.TopDep()->PtData(), three.TopDep()->PtData());
  EXPECT_EQ(copy.TopDep()->Owner(), &copy);
  brPoint less = three.DelDep(1, -1.0);
  ASSERT_NE(less.TopDep(), nullptr);
  ASSERT_NE(less.TopDep()->TopDep(), nullptr);
  EXPECT_EQ(less.TopDep()->TopDep()->TopDep(), nullptr);
  // Dropping more dependents than there are empties the chain and is no error, unlike an insertion
  // beyond the end.
  EXPECT_EQ(three.DelDep(9, -1.0).TopDep(), nullptr);
  EXPECT_EQ(three.WithTol(-1.0).TopDep(), nullptr);
  EXPECT_EQ(three.WithTol(-1.0).PtTol(), 0.5);
  // Bases: replaced, removed; held until the last point lets go.
  brSfData *other = PlaneData();
  brPoint moved = a.WithBase(other);
  EXPECT_EQ(moved.BaseSf(), other);
  EXPECT_EQ(a.NoBase().BaseSf(), nullptr);
  EXPECT_EQ(other->RefCnt(), 1u);
  // Assigning a chain member to its owner keeps what it was.
  three = *three.TopDep();
  // The source of the assignment is a member of the very chain that the assignment clears, so its
  // content has to be secured before the old chain is let go. The result is a free point with no
  // owner.
  EXPECT_EQ(three.SpType(), 1);
  EXPECT_EQ(three.U(), 0.3);
  EXPECT_EQ(three.TopDep(), nullptr);
  EXPECT_EQ(three.Owner(), nullptr);
  // A dependent's copy is free-standing.
  brPoint alone(*pair.TopDep());
  EXPECT_EQ(alone.Owner(), nullptr);
  EXPECT_EQ(alone.TopDep(), nullptr);
  EXPECT_EQ(pair.Check(), 0);
}

// The chain links are kept aside by element: they must go with the element, or a new one
// built in the same storage would find the dead element's dependents as its own.
TEST_F(LibTest, ChainLinksEndWithTheirElement) {
  {
    brSfData *sf = PlaneData();  // held by the points on it, freed with the last
    brPoint a = pts.MakePnt(0.1, 0.1, sf);
    brPoint *owner = new brPoint(pts.MakePnt(1.0, 2.0, 3.0, 0.0).InsDep(a, -1.0, 0));
    ASSERT_NE(owner->TopDep(), nullptr);
    // The address is kept as an integer because the pointer itself may no longer be used once the
    // element is deleted.
    std::uintptr_t was = reinterpret_cast<std::uintptr_t>(owner);
    delete owner;
    brPoint *fresh = new brPoint;
    brPoint *more = new brPoint;  // the dependent's storage may come next
    // The test means something only if storage is really used again, so this is checked first.
    // Owner and dependent are both freed, and either of the two new points may land on the owner's
    // old place.
    EXPECT_TRUE(reinterpret_cast<std::uintptr_t>(fresh) == was || reinterpret_cast<std::uintptr_t>(more) == was);
    EXPECT_EQ(fresh->TopDep(), nullptr);
    EXPECT_EQ(more->TopDep(), nullptr);
    *fresh = pts.MakePnt(0.2, 0.2, sf);
    EXPECT_EQ(fresh->Owner(), nullptr);
    delete fresh;
    delete more;
  }
  {
    brSfData *sf = PlaneData();
    brCurve a = cvs.Line(brVector(0, 0, 0), brVector(0.5, 0, 0), sf);
    brCurve *owner = new brCurve(cvs.Line(brVector(0, 0, 0), brVector(1, 0, 0), 0.0).InsDep(a, -1.0, 0));
    ASSERT_NE(owner->TopDep(), nullptr);
    // The dependent belongs to the owner and dies with it, so dep must not be touched after the
    // delete below.
    brCurve *dep = owner->TopDep();
    EXPECT_EQ(dep->Owner(), owner);
    delete owner;
    brCurve *fresh = new brCurve, *more = new brCurve;
    EXPECT_EQ(fresh->TopDep(), nullptr);
    EXPECT_EQ(more->TopDep(), nullptr);
    *more = a;
    EXPECT_EQ(more->Owner(), nullptr);
    delete fresh;
    delete more;
  }
}

TEST_F(LibTest, DependentCurvesFormAChainOwnedByTheirCurve) {
  brSfData *sf = PlaneData();
  brCurve c = cvs.Line(brVector(0, 0, 0), brVector(1, 0, 0), 0.0);
  brCurve a = cvs.Line(brVector(0, 0, 0), brVector(0.5, 0, 0), sf);
  brCurve b = cvs.Line(brVector(0, 0, 0), brVector(0.5, 0.5, 0), sf);
  brCurve two = c.InsDep(a, b, 0.25, 0);
  EXPECT_EQ(two.CvTol(), 0.25);
  ASSERT_NE(two.TopDep(), nullptr);
  EXPECT_EQ(two.TopDep()->CvData(), a.CvData());
  EXPECT_EQ(two.TopDep()->TopDep()->CvData(), b.CvData());
  EXPECT_EQ(two.TopDep()->TopDep()->Owner(), &two);
  EXPECT_EQ(two.TopDep()->Check(), 0);
  EXPECT_EQ(ErrorSite<brErrInvNumber>([&] { two.InsDep(a, -1.0, 3); }), "brCurve:1251");
  EXPECT_EQ(ErrorSite<brErrInvNumber>([&] { two.InsDep(a, b, -1.0, 3); }), "brCurve:1287");
  // Position 2 is behind the last of two members, so a is appended and the chain refers to the
  // same datum twice; nothing forbids duplicates.
  brCurve three = two.InsDep(a, -1.0, 2);
  EXPECT_EQ(three.TopDep()->TopDep()->TopDep()->CvData(), a.CvData());
  // The reversal turns the dependents with the curve.
  brCurve r = three.Reversed();
  for (brCurve *d = r.TopDep(); d; d = d->TopDep()) EXPECT_TRUE(d->TstDir());
  brCurve last = three.DelDep(1, -1.0);
  EXPECT_EQ(last.CvTol(), 0.25);
  EXPECT_EQ(last.TopDep()->TopDep()->TopDep(), nullptr);
  EXPECT_EQ(three.WithTol(-1.0).TopDep(), nullptr);
  // Bases of parameter-space curves and pieces of them.
  brSfData *other = PlaneData();
  brCurve moved = a.WithBase(other);
  EXPECT_EQ(moved.BaseSf(), other);
  EXPECT_EQ(a.NoBase().BaseSf(), nullptr);
  // This also shows that WithBase and NoBase above worked on copies: a still lies on sf, and the
  // piece cut from it takes over that base.
  brCurve piece = a.Split(0.0, 0.5, nullptr, nullptr, nullptr);
  EXPECT_EQ(piece.BaseSf(), sf);
  EXPECT_EQ(piece.SpType(), 1);
  EXPECT_EQ(a.CvLevel(), 0);
  EXPECT_EQ(brCurve().CvLevel(), 0);
}

TEST_F(LibTest, DerivedCurvesRunLikeTheirCurve) {
  // The line rises from z = 1 to z = 2 over 4 in x, so the reversed curve is (4 - 4t, 0, 2 - t).
  // The expected points below follow from this.
  brCurve fwd = cvs.Line(brVector(0, 0, 1), brVector(4, 0, 2), 0.5), back = fwd.Reversed();
  // A changed start of a reversed curve is the datum's end; the result runs forwards.
  brCurve moved = back.ChgPnt(1, brVector(9, 9, 9), 0);
  EXPECT_FALSE(moved.TstDir());
  EXPECT_VEC_NEAR(moved.StrPnt(), 9, 9, 9, 0);
  EXPECT_VEC_NEAR(moved.EndPnt(), 0, 0, 1, 0);
  EXPECT_EQ(moved.CvTol(), 0.5);
  EXPECT_VEC_NEAR(back.StrPnt(), 4, 0, 2, 0);
  EXPECT_EQ(ErrorSite<brErrInvCvType>([&] { back.ChgVec(1, brVector(1, 0, 0)); }), "brCvLine:733");
  // The piece between 0.25 and 0.5 of the reversed curve, and where its ends fall on it.
  double s0 = 0, s1 = 0;
  brCurve piece = back.Part(0.25, 0.5, nullptr, &s0, &s1);
  EXPECT_FALSE(piece.TstDir());
  // At t = 0.25 the reversed curve is at (3, 0, 1.75), at t = 0.5 at (2, 0, 1.5). Measured on the
  // piece, which is 0.25 long, the old ends 0 and 1 fall at (0 - 0.25) / 0.25 = -1 and (1 - 0.25)
  // / 0.25 = 3.
  EXPECT_VEC_NEAR(piece.StrPnt(), 3, 0, 1.75, 1e-15);
  EXPECT_VEC_NEAR(piece.EndPnt(), 2, 0, 1.5, 1e-15);
  EXPECT_DOUBLE_EQ(s0, -1.0);
  EXPECT_DOUBLE_EQ(s1, 3.0);
  // Projected onto z = 0, still running backwards.
  brCurve flat = back.ProjPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  EXPECT_TRUE(flat.TstDir());
  EXPECT_VEC_NEAR(flat.StrPnt(), 4, 0, 0, 1e-15);
  EXPECT_NE(flat.CvData(), back.CvData());
  // Joining neighbours of the same kind; another kind gives nothing.
  brCurve next = cvs.Line(brVector(4, 0, 2), brVector(8, 0, 3), 0.75);
  int ok = -1;
  brCurve joined = fwd.Join(brCurve(), next, &ok, &s0, &s1);
  EXPECT_EQ(ok, 1);
  EXPECT_VEC_NEAR(joined.StrPnt(), 0, 0, 1, 1e-15);
  EXPECT_VEC_NEAR(joined.EndPnt(), 8, 0, 3, 1e-15);
  EXPECT_EQ(joined.CvTol(), 0.75);
  brVector q[4] = {brVector(4, 0, 2), brVector(5, 1, 2), brVector(6, 1, 2), brVector(8, 0, 3)};
  brCurve other = cvs.Bez3(q, 0.0);
  // The cubic also starts at the end of fwd, so it is the kind that prevents the join. The answer
  // is an empty curve with ok at 0 and not an error, so callers have to test one of them.
  EXPECT_EQ(fwd.Join(brCurve(), other, &ok, nullptr, nullptr).CvData(), nullptr);
  EXPECT_EQ(ok, 0);
  // Transforms of a temporary curve.
  brCurve turned = fwd;
  // Scaling takes the end (4, 0, 2) to (8, 0, 4), and mirroring across the plane x = 0 takes that
  // to (-8, 0, 4). The curve began as a copy of fwd, so the transforms must not write into a datum
  // that fwd still uses.
  turned.Scale(brVector(0, 0, 0), 2.0)->Mirror(brVector(0, 0, 0), brVector(1, 0, 0));
  EXPECT_VEC_NEAR(turned.EndPnt(), -8, 0, 4, 1e-15);
  EXPECT_VEC_NEAR(fwd.EndPnt(), 4, 0, 2, 0);
}

// Parameter-space curves on different base surfaces neither cross nor match.
TEST_F(LibTest, ParameterCurvesOfDifferentBasesNeitherCrossNorMatch) {
  // The two planes have the same shape on purpose: what counts is whether the bases are the same
  // datum, not whether they coincide in space.
  brSfData *sf = PlaneData(), *other = PlaneData();
  brCurve a = cvs.Line(brVector(0, 0, 0), brVector(1, 1, 0), sf);
  brCurve b = cvs.Line(brVector(0, 1, 0), brVector(1, 0, 0), sf);
  brCurve elsewhere = b.WithBase(other);
  brArray<double> t;
  // The two diagonals of the unit square meet at (0.5, 0.5), halfway along a, so one parameter
  // near 0.5 is expected.
  EXPECT_EQ(a.CrossLine(b, nullptr, nullptr, &t, nullptr), 3);
  ASSERT_EQ(t.Size(), 1);
  EXPECT_NEAR(t[0], 0.5, 1e-12);
  EXPECT_EQ(ErrorSite<brErrInvSfData>([&] { a.CrossLine(elsewhere, nullptr, nullptr, nullptr, nullptr); }),
            "brCurve:2163");
  // A curve without a base is refused like one on another base, since its parameters cannot be
  // related to those of a.
  EXPECT_EQ(ErrorSite<brErrInvSfData>([&] { a.CrossLine(b.NoBase(), nullptr, nullptr, nullptr, nullptr); }),
            "brCurve:2163");
  EXPECT_TRUE(b.IsSame(brCurve(b), 1, 0.0));
  EXPECT_FALSE(b.IsSame(elsewhere, 1, 0.0));
  EXPECT_FALSE(b.Reversed().IsSame(elsewhere.Reversed(), 1, 0.0));
}

// The approximations of the curve-sequence and surface-set sets: none in the base sets.
TEST(OpSetBases, ApproximationsAnswerNoModuleAtTheirOwnSites) {
  brCsOp cs;
  brSsOp ss;
  brArray<brCurve *> edges;
  brArray<brSurface *> faces;
  struct Case {
    std::function<void()> f;
    char const *site;
  } cases[] = {
      {[&] { cs.ApxCSA(edges, 0.1, 0); }, "brCsOp:35"},
      {[&] { cs.ApxCSB(nullptr, 0.1, 0); }, "brCsOp:45"},
      {[&] { cs.ApxCSC(brArray<brCvSeq *>(), 0, 0.1, 0.1); }, "brCsOp:65"},
      {[&] { cs.ApxCSD(nullptr, 0, 0.1); }, "brCsOp:55"},
      {[&] { ss.ApxSSA(faces, 0.1, 0); }, "brSsOp:35"},
      {[&] { ss.ApxSSB(edges, 0.1, 0); }, "brSsOp:46"},
      {[&] { ss.ApxSSC(nullptr, 0.1, 0, 0, 0); }, "brSsOp:57"},
      {[&] { ss.ApxSSD(nullptr, 0.1, 0); }, "brSsOp:67"},
      {[&] { ss.ApxSSE(brArray<brSfSet *>(), 0, 0.1, 0.1); }, "brSsOp:87"},
      {[&] { ss.ApxSSF(nullptr, 0, 0.1); }, "brSsOp:77"},
  };
  // Empty arrays and null pointers are enough as arguments, because the base sets answer
  // brErrNoModule whatever they are given. The sites show that each form has its own answer.
  for (Case const &k : cases) EXPECT_EQ(ErrorSite<brErrNoModule>(k.f), k.site);
}

// A dependent point joins its owner's chain first, whether it is given the owner or one of the
// owner's dependents; it leaves the chain again with the member in front of it as the answer.
TEST_F(LibTest, ADependentPointJoinsItsOwnersChainFirst) {
  brSfData *sf = PlaneData();
  brPoint p = pts.MakePnt(1.0, 2.0, 3.0, 0.0);
  brPoint a = pts.MakePnt(0.1, 0.1, sf), b = pts.MakePnt(0.2, 0.2, sf);
  brPoint two = p.InsDep(a, b, -1.0, 0);
  // Taken once before the loop: it is the second member now and stays valid throughout, because
  // the point added in a round is removed again before the next.
  brPoint *second = two.TopDep()->TopDep();
  ASSERT_NE(second, nullptr);
  for (brPoint *at : {second, &two}) {
    brPoint *c = new brPoint(pts.MakePnt(0.3, 0.3, sf));
    // Unlike InsDep, this links c itself and not a copy, so two changes in place. Given a
    // dependent, it finds the owner first: in both rounds c ends up in front, and the chain reads
    // {0.3, 0.1, 0.2}.
    c->AddDep(at);
    std::vector<double> us;
    for (brPoint *d = two.TopDep(); d; d = d->TopDep()) us.push_back(d->U());
    EXPECT_EQ(us, (std::vector<double>{0.3, 0.1, 0.2}));
    EXPECT_EQ(c->Owner(), &two);
    EXPECT_EQ(c->Check(), 0);
    // As c was the first member, what stood in front of it is the owner itself. It has to leave
    // the chain before the delete below, or two would keep a link to a dead point.
    EXPECT_EQ(c->RemDep(), &two);
    delete c;
  }
}
