// Vertex moves with the inner control points at the vertex, the elements around given
// elements, and local frames.
#include <cmath>

#include "op_fixture.h"

namespace {

// Each test builds its mesh through TwoQuads, which also hands the new faces to sfs, and then
// looks up edges by their end points, because the order in which the kernel makes edges and
// directs their halves is not assumed.
class MoveTest : public OpTest {
protected:
  // Two unit quads side by side in z = 0 (points 0..5); the shared edge runs 1-4.
  brArray<brPoint *> TwoQuads(int type) {
    // The index of a point is x + 3 * y, so point 4 lies at (1, 1, 0).
    std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}};
    brArray<brPoint *> out;
    // A -1 closes each face. Both loops run counterclockwise, so the first passes the shared edge
    // as 1 to 4 and the second as 4 to 1, which gives both faces the same normal.
    ss->GenSfSetIdx(Mesh(pts, {0, 1, 4, 3, -1, 1, 2, 5, 4, -1}), 0.0, type, &out, &sfs);
    return out;
  }
  // Circles the vertex of a: the mate of a leaving half starts at the far end, and the half after
  // that mate leaves a again. The vertex must already have a half. Points that share no edge give
  // null, which the callers don't test for, so pass neighbours only.
  static brEdge *EdgeOf(brPoint *a, brPoint *b) {
    brVertex *va = a->PtVx(), *vb = b->PtVx();
    brHalf *h0 = va->VxHf(), *h = h0;
    do {
      if (h->MateHf()->HfVx() == vb) return h->HfEd();
      h = h->MateHf()->NextHf();
    } while (h != h0);
    return nullptr;
  }
  // Gives the edge a Bezier with the inner control points lifted by 0.25 in z.
  void Bend(brEdge *e) {
    // The control points must run from the start of the left half to the start of the right half,
    // whichever way the edge was made.
    brVector a = e->LfHf()->HfVx()->VxPt()->PosPrm(), b = e->RtHf()->HfVx()->VxPt()->PosPrm();
    // For the edge from (1, 0, 0) to (1, 1, 0) the inner points are (1, 1/3, 0.25) and (1, 2/3,
    // 0.25).
    brVector q[4] = {a, (2.0 * a + b) / 3.0 + brVector(0, 0, 0.25), (a + 2.0 * b) / 3.0 + brVector(0, 0, 0.25), b};
    brCurve c;
    c.SetBez3(q, m->MdlTol());
    eu->ChgCvData(e, &c);
  }
  brArray<brSurface *> sfs;
};

bool Near(brVector const &a, brVector const &b) { return a.IsSame(b, 1e-9); }

TEST_F(MoveTest, PolygonVertexMovesAloneAndItsEdgesStayStraight) {
  brArray<brPoint *> p = TwoQuads(0);
  brEdge *e = EdgeOf(p[1], p[4]);
  brCurve *before = e->EdCv();
  ss->RndMovePntA(p[1], brVector(0, 0, 1), 1);
  EXPECT_TRUE(Near(p[1]->PosPrm(), brVector(1, 0, 1)));
  // The curve object itself must survive the move, so pointers to it held elsewhere stay good.
  EXPECT_EQ(e->EdCv(), before);
  EXPECT_TRUE(e->EdCv()->TstAuto() || !e->EdCv()->CvData());
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) EXPECT_EQ(s->Check(), 0);
}

TEST_F(MoveTest, ControlMeshVertexCarriesTheInnerControlPointsAtIt) {
  struct Case {
    char const *name;
    int keep;
  };
  for (Case c : {Case{"keep", 1}, Case{"straighten", 0}}) {
    SCOPED_TRACE(c.name);
    // Every case starts in a fresh model. The fixture's m has to follow it, since Bend takes its
    // tolerance and the shell loop its shells from there.
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    brArray<brPoint *> p = TwoQuads(1);
    brEdge *bent = EdgeOf(p[1], p[4]), *plain = EdgeOf(p[0], p[1]);
    Bend(bent);
    // Despite the name this holds all four control points, read before the move as the reference
    // for the checks below.
    brArray<brVector> far = bent->EdCv()->CtlPnts();
    bool leftAtP1 = bent->LfHf()->HfVx() == p[1]->PtVx();
    brVector d(0.5, 0.25, 0);
    ss->RndMovePntA(p[1], d, c.keep);
    EXPECT_TRUE(Near(p[1]->PosPrm(), brVector(1.5, 0.25, 0)));
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) EXPECT_EQ(s->Check(), 0);
    if (!c.keep) {
      EXPECT_EQ(bent->EdCv()->CvData(), nullptr) << "the edge is straight again";
      continue;
    }
    brArray<brVector> q = bent->EdCv()->CtlPnts();
    ASSERT_EQ(q.Size(), 4);
    // If the left half starts at p[1], entries 0 and 1 belong to the moved end, otherwise 3 and 2.
    // The inner point there goes from (1, 1/3, 0.25) to (1.5, 7/12, 0.25), while the other two
    // stay.
    int near0 = leftAtP1 ? 0 : 3, near1 = leftAtP1 ? 1 : 2, far1 = leftAtP1 ? 2 : 1, far0 = leftAtP1 ? 3 : 0;
    EXPECT_TRUE(Near(q[near0], p[1]->PosPrm()));
    EXPECT_TRUE(Near(q[near1], far[near1] + d));
    EXPECT_TRUE(Near(q[far1], far[far1]));
    EXPECT_TRUE(Near(q[far0], far[far0]));
    // A straight edge becomes the Bezier of thirds, its inner point at the vertex moved along.
    brArray<brVector> s = plain->EdCv()->CtlPnts();
    ASSERT_EQ(s.Size(), 4);
    bool left = plain->LfHf()->HfVx() == p[1]->PtVx();
    brVector a = brVector(0, 0, 0), b = brVector(1, 0, 0);
    // The thirds come from the old end points, not the moved one: (2/3, 0, 0) + d = (7/6, 0.25,
    // 0). Both branches give this value.
    brVector inner = left ? (2.0 * b + a) / 3.0 + d : (a + 2.0 * b) / 3.0 + d;
    EXPECT_TRUE(Near(s[left ? 1 : 2], inner));
    EXPECT_TRUE(Near(s[left ? 2 : 1], left ? (b + 2.0 * a) / 3.0 : (2.0 * a + b) / 3.0));
  }
}

TEST_F(MoveTest, RotationScaleAndMatrixMoveThePoint) {
  brArray<brPoint *> p = TwoQuads(1);
  // A quarter turn about the z axis through the origin takes (2, 0, 0) to (0, 2, 0).
  ss->RndMovePntB(p[2], brVector(0, 0, 0), brVector(0, 0, 1), M_PI / 2, 1);
  EXPECT_TRUE(p[2]->PosPrm().IsSame(brVector(0, 2, 0), 1e-9));
  // Scaling by 2 from the origin takes (2, 1, 0) to (4, 2, 0).
  ss->RndMovePntC(p[5], brVector(0, 0, 0), 2.0, 1);
  EXPECT_TRUE(Near(p[5]->PosPrm(), brVector(4, 2, 0)));
  brMatrix t;
  t.Move(brVector(0, 0, 3));
  ss->RndMovePntD(p[0], t, 0);
  EXPECT_TRUE(Near(p[0]->PosPrm(), brVector(0, 0, 3)));
}

TEST_F(MoveTest, NeighbourhoodsListEachElementOnce) {
  brArray<brPoint *> p = TwoQuads(0);
  auto pts = [&](std::vector<int> i) {
    brArray<brPoint *> a(static_cast<int>(i.size()));
    for (size_t k = 0; k < i.size(); k++) a[static_cast<int>(k)] = p[i[k]];
    return a;
  };
  EXPECT_EQ(ss->SfsOfVxPair(p[1], p[4]).Size(), 2);
  // Points 0 and 4 are opposite corners of the first quad, so a common face is enough and no
  // common edge is needed.
  EXPECT_EQ(ss->SfsOfVxPair(p[0], p[4]).Size(), 1);
  EXPECT_EQ(ss->SfsOfVxPair(p[0], p[2]).Size(), 0);
  EXPECT_EQ(ss->CvsOfVxPair(p[0], p[2]).Size(), 0);
  EXPECT_EQ(ss->CvsOfVxPair(p[1], p[4]).Size(), 1);
  // Both points lie on the first quad alone, which must be listed once and not once per point.
  EXPECT_EQ(ss->SfsOfVxs(pts({0, 3})).Size(), 1);
  EXPECT_EQ(ss->SfsOfVxs(pts({0, 2})).Size(), 2);
  EXPECT_EQ(ss->CvsOfVxs(pts({1})).Size(), 3);
  // Points 1 and 4 have three edges each and share one: 3 + 3 - 1 = 5.
  EXPECT_EQ(ss->CvsOfVxs(pts({1, 4})).Size(), 5);
  brArray<brSurface *> one(1);
  one[0] = sfs[0];
  EXPECT_EQ(ss->CvsOfSfs(one).Size(), 4);
  EXPECT_EQ(ss->PtsOfSfs(one).Size(), 4);
  // Two quads of four edges share one, 4 + 4 - 1 = 7, and they share two corners, 4 + 4 - 2 = 6
  // points.
  EXPECT_EQ(ss->CvsOfSfs(sfs).Size(), 7);
  EXPECT_EQ(ss->PtsOfSfs(sfs).Size(), 6);
  brArray<brCurve *> mid = ss->CvsOfVxPair(p[1], p[4]);
  EXPECT_EQ(ss->SfsOfCvs(mid).Size(), 2);
  EXPECT_EQ(ss->PtsOfCvs(mid).Size(), 2);
}

TEST_F(MoveTest, QueriesRefuseATemporaryElementFirst) {
  brArray<brPoint *> p = TwoQuads(0);
  brPoint tmp;
  tmp.SetPnt(brVector(0, 0, 0), m->MdlTol());
  brArray<brPoint *> list(2);
  list[0] = p[0];
  // The temporary point comes second, so a valid first entry must not let the list through.
  list[1] = &tmp;
  EXPECT_THROW(ss->SfsOfVxs(list), brErrTempElem);
  EXPECT_THROW(ss->SfsOfVxPair(p[0], &tmp), brErrTempElem);
  EXPECT_THROW(ss->RndMovePntA(&tmp, brVector(1, 0, 0), 1), brErrTempElem);
  EXPECT_TRUE(Near(p[0]->PosPrm(), brVector(0, 0, 0)));
}

void ExpectUpright(brMatrix const &f, brVector const &origin, brVector const &z) {
  brVector x, y, zz;
  brVector o = f.GetAxes(x, y, zz);
  EXPECT_TRUE(o.IsSame(origin, 1e-9));
  // Either sign of z passes, as the upright rule fixes only the y axis, whose Y part must not be
  // negative.
  EXPECT_TRUE(zz.IsSame(z, 1e-9) || zz.IsSame(-1.0 * z, 1e-9));
  EXPECT_GE(y.Y(), 0.0);
  EXPECT_NEAR(x * zz, 0.0, 1e-9);
  EXPECT_NEAR(y * zz, 0.0, 1e-9);
}

TEST_F(MoveTest, FramesAtAVertexAnEdgeChainAndAFaceGroup) {
  brArray<brPoint *> p = TwoQuads(0);
  brMatrix f;
  // The matrix is optional: with null the call still answers the point.
  EXPECT_EQ(ss->VxFrame(p[4], nullptr), p[4]);
  ss->VxFrame(p[4], &f);
  ExpectUpright(f, brVector(1, 1, 0), brVector(0, 0, 1));

  // The open chain along the bottom border: x along it, z up, origin at the midpoints' mean.
  brArray<brCurve *> chain(2);
  chain[0] = EdgeOf(p[0], p[1])->EdCv();
  chain[1] = EdgeOf(p[1], p[2])->EdCv();
  // The midpoints (0.5, 0, 0) and (1.5, 0, 0) average to (1, 0, 0).
  brArray<brCurve *> back = ss->CvsFrame(chain, &f);
  EXPECT_EQ(back.Size(), 2);
  ExpectUpright(f, brVector(1, 0, 0), brVector(0, 0, 1));
  brVector x, y, z;
  f.GetAxes(x, y, z);
  // ExpectUpright leaves the direction of x open, so its sign is checked here.
  EXPECT_TRUE(x.IsSame(brVector(1, 0, 0), 1e-9));

  // The closed border of the first face: both sides make a boundary; z is their normal.
  brArray<brCurve *> ring(4);
  ring[0] = EdgeOf(p[0], p[1])->EdCv();
  ring[1] = EdgeOf(p[1], p[4])->EdCv();
  ring[2] = EdgeOf(p[4], p[3])->EdCv();
  ring[3] = EdgeOf(p[3], p[0])->EdCv();
  EXPECT_EQ(ss->CvsFrame(ring, &f).Size(), 4);
  ExpectUpright(f, brVector(0.5, 0.5, 0), brVector(0, 0, 1));

  // Both faces: the origin at the border's centre, z along its normal.
  brArray<brSurface *> faces = sfs;
  brArray<brSurface *> group = ss->SfsFrame(faces, &f);
  EXPECT_EQ(group.Size(), 2);
  ExpectUpright(f, brVector(1, 0.5, 0), brVector(0, 0, 1));
}

TEST_F(MoveTest, FrameAtFallsBackToTheVerticalAxis) {
  // A zero direction gives no axis, so z must fall back to the vertical.
  brMatrix f = brSsOp0::FrameAt(brVector(1, 2, 3), brVector());
  ExpectUpright(f, brVector(1, 2, 3), brVector(0, 0, 1));
  // With z along Y the y axis has no Y part to turn upright, so x may point either way along X.
  f = brSsOp0::FrameAt(brVector(), brVector(0, 1, 0));
  brVector x, y, z;
  f.GetAxes(x, y, z);
  EXPECT_TRUE(x.IsSame(brVector(1, 0, 0), 1e-9) || x.IsSame(brVector(-1, 0, 0), 1e-9));
  EXPECT_GE(y.Y(), 0.0);
}

}  // namespace

namespace {

TEST_F(MoveTest, FaceFrameAnswersTheGroupOfTheFirstFace) {
  // The triangles share no point and lie at different heights, so a frame mixing them would miss
  // the expected origin, the first one's centre (1/3, 1/3, 0).
  std::vector<brVector> pts = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 1}, {6, 0, 1}, {5, 1, 1}};
  ss->GenSfSetIdx(Mesh(pts, {0, 1, 2, -1, 3, 4, 5, -1}), 0.0, 0, brNoPoints, &sfs);
  ASSERT_EQ(sfs.Size(), 2);
  brArray<brSurface *> given = sfs;
  brMatrix f;
  brArray<brSurface *> group = ss->SfsFrame(given, &f);
  ASSERT_EQ(group.Size(), 1);
  EXPECT_EQ(group[0], sfs[0]);
  EXPECT_EQ(given.Size(), 2) << "the given list keeps both";
  ExpectUpright(f, brVector(1.0 / 3, 1.0 / 3, 0), brVector(0, 0, 1));
}

}  // namespace
