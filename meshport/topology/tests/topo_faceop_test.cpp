// The face and loop operators where faces carry surfaces, loops change their roles and shells
// split: the surface rule of the face killers, the outer loop after a ring is cut, the shell of
// a face made from a hole, and the cases KillEdge chooses among.
#include "brAtValue.h"
#include "brSfLib0.h"
#include "topo_fixture.h"

namespace {

class FaceOpTest : public TopoTest {
protected:
  // A flat bicubic patch at height z over x in [-1, 5], y in [-1, 3]; its normal is +z.
  static brSurface Patch(double z) {
    brVector net[16];
    for (int r = 0; r < 4; r++)
      for (int c = 0; c < 4; c++) net[r * 4 + c] = brVector(-1 + 2.0 * c, -1 + 4.0 * r / 3.0, z);
    double const knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return brSfLib0::InUse().CompoIdx(4, 4, knots, knots, net, 0.0);
  }
  void NewModel() {
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
  }
  // What a face gets in a case: nothing, an automatic surface or the given one.
  enum Sf { kNone, kAuto, kGiven };
  void Give(brFace *f, Sf kind, brSurface const &s) {
    if (f->FcSf()) eu->SetFcSfData(f);
    if (kind != kNone) eu->AttachFcSf(f, kind == kAuto ? nullptr : &s);
  }
  brEuler0 *Level0() { return static_cast<brEuler0 *>(w->EulerCell.Level0); }
  static brLoop *AHole(brFace *f) { return f->TopLp() != f->OutLp() ? f->TopLp() : f->TopLp()->NextLp(); }
};

// KFMRH of a hole's face back into the face it came from. Two faces with surfaces join when
// both are automatic, or, while the level-1 object runs, when both are the same surface facing
// opposite ways; the level-0 object does not compare them.
TEST_F(FaceOpTest, KfmrhJoinsSurfacesThatFaceOppositeWays) {
  brSurface up = Patch(0), other = Patch(1).Reversed();
  struct Case {
    char const *name;
    Sf outer;     // the face with the holes
    Sf hole;      // the hole's own face; kGiven with `as`, else as MFKRH left it
    bool replace; // the hole's face gets `hole` instead of what MFKRH gave it
    brSurface const *as;
    bool level0;
    char const *site;
  };
  brSurface same = up;
  std::vector<Case> cases = {
      {"the surface reversed, as MFKRH gives it", kGiven, kGiven, false, nullptr, false, "no error"},
      {"the same surface facing the same way", kGiven, kGiven, true, &same, false, "brEuler0Topo:248"},
      {"the same way, level-0 object", kGiven, kGiven, true, &same, true, "no error"},
      {"another surface facing the other way", kGiven, kGiven, true, &other, false, "brEuler0Topo:248"},
      {"one surface automatic", kGiven, kAuto, true, nullptr, false, "brEuler0Topo:248"},
      {"both automatic", kAuto, kAuto, false, nullptr, false, "no error"},
      {"a surface on one face only", kGiven, kNone, true, nullptr, false, "brEuler0Topo:247"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    NewModel();
    std::vector<brVertex *> v;
    brFace *f = HoledFace(v);
    brLoop *hole = AHole(f);
    Give(f, c.outer, up);
    ASSERT_EQ(eu->MFKRH(hole), f);
    brFace *hf = hole->LpFc();
    ASSERT_NE(hf->FcSf(), nullptr);
    if (c.outer == kGiven) {
      EXPECT_NE(hf->FcSf()->TstNorm(), f->FcSf()->TstNorm());
    }
    if (c.replace) Give(hf, c.hole, c.as ? *c.as : up);
    std::string before = Signature();
    std::string got = ErrorSite<brErrInvEuler>([&] { (c.level0 ? Level0() : eu)->KFMRH(f, hole); });
    EXPECT_EQ(got, c.site);
    if (got == "no error") {
      EXPECT_EQ(hole->LpFc(), f);
      EXPECT_EQ(Count().s, 1);
    } else {
      EXPECT_EQ(Signature(), before);
    }
    EXPECT_EQ(Invariants(), "");
  }
}

// KEF of an edge across a face: the two faces join when the face that goes has a surface
// only together with the kept one, and two surfaces not both automatic must be the same
// surface facing the same way (level-1 object only).
TEST_F(FaceOpTest, KefJoinsSurfacesThatFaceTheSameWay) {
  brSurface up = Patch(0), down = up.Reversed(), other = Patch(1);
  struct Case {
    char const *name;
    Sf kept, gone;
    brSurface const *as;  // the given surface of the face that goes
    bool level0;
    char const *site;
  };
  std::vector<Case> cases = {
      {"the same surface facing the same way", kGiven, kGiven, &up, false, "no error"},
      {"the same surface facing the other way", kGiven, kGiven, &down, false, "brEuler0Topo:218"},
      {"the other way, level-0 object", kGiven, kGiven, &down, true, "no error"},
      {"another surface", kGiven, kGiven, &other, false, "brEuler0Topo:218"},
      {"the one that goes automatic", kGiven, kAuto, nullptr, false, "brEuler0Topo:218"},
      {"both automatic", kAuto, kAuto, nullptr, false, "no error"},
      {"no surface on the face that goes", kGiven, kNone, nullptr, false, "brEuler0Topo:217"},
      {"no surface on the kept face", kNone, kGiven, &up, false, "brEuler0Topo:216"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    NewModel();
    std::vector<brVertex *> v;
    brFace *f = FaceWithHoles({brVector(0, 0, 0), brVector(4, 0, 0), brVector(4, 2, 0), brVector(0, 2, 0)}, {}, v);
    Give(f, c.kept, up);
    brHalf *h2 = HfFromTo(f->OutLp(), v[2], nullptr);
    eu->MEF(HfFromTo(f->OutLp(), v[0], nullptr), h2, nullptr);
    brHalf *a = h2->PrevHf(), *b = a->MateHf();
    brFace *gone = b->HfLp()->LpFc();
    ASSERT_EQ(a->HfLp()->LpFc(), f);
    Give(gone, c.gone, c.as ? *c.as : up);
    std::string before = Signature();
    std::string got = ErrorSite<brErrInvEuler>([&] { (c.level0 ? Level0() : eu)->KEF(a, b, nullptr); });
    EXPECT_EQ(got, c.site);
    if (got == "no error") {
      EXPECT_EQ(Count().f, 2);
      EXPECT_EQ(Count().e, 4);
    } else {
      EXPECT_EQ(Signature(), before);
    }
    EXPECT_EQ(Invariants(), "");
  }
}

// KEMR of the bridge between a face's outer ring and a ring inside it. Cut from the hole's
// side, the new loop is the outer ring; on a face with a surface it becomes the outer loop,
// on a face without one the hole's ring stays the outer loop.
TEST_F(FaceOpTest, KemrOnAFaceWithASurfaceKeepsTheOuterRingOuter) {
  struct Case {
    char const *name;
    bool surface;
    bool fromHole;   // the first half-edge runs from the hole's ring to the outer ring
    bool ringOuter;  // afterwards the outer ring is the face's outer loop
    char const *journal;  // the records of the step (marks that change nothing write none)
  };
  std::vector<Case> cases = {
      {"surface, cut from the outer side", true, false, true, "DCV3 KCV MRKED MRKHFLP MRKHFVX KEMR"},
      {"surface, cut from the hole's side", true, true, true,
       "XCHGHF DCV3 KCV MRKED MRKHFLP MRKHFVX KEMR RINGMV"},
      {"no surface, cut from the hole's side", false, true, false, "XCHGHF DCV3 KCV MRKED MRKHFLP MRKHFVX KEMR"},
      {"no surface, cut from the outer side", false, false, true, "DCV3 KCV MRKED MRKHFLP MRKHFVX KEMR"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    NewModel();
    std::vector<brVertex *> v;
    brFace *f = FaceWithHoles({brVector(0, 0, 0), brVector(4, 0, 0), brVector(4, 2, 0), brVector(0, 2, 0)}, {}, v);
    if (c.surface) eu->MkFcSf(f, nullptr);
    // A spoke from the first corner and a counter-clockwise triangle at its end: the face's
    // loop then runs round the rectangle, along the spoke, round the triangle clockwise and
    // back.
    brPoint p[3] = {P(1, 0.5, 0), P(2, 0.5, 0), P(1.5, 1.5, 0)};
    brHalf *a = HfFromTo(f->OutLp(), v[0], nullptr);
    eu->MEV(a, &p[0], nullptr);
    std::vector<brVertex *> r{a->PrevHf()->HfVx()};
    for (int i = 1; i < 3; i++) {
      brHalf *b = Hf(r.back(), i == 1 ? v[0] : r[i - 2]);
      eu->MEV(b, &p[i], nullptr);
      r.push_back(b->PrevHf()->HfVx());
    }
    eu->MEF(Hf(r[0], r[1]), Hf(r[2], r[1]), nullptr);
    ASSERT_EQ(LoopWith(v[0], v[1]), LoopWith(r[0], r[2]));
    brHalf *bridge = c.fromHole ? Hf(r[0], v[0]) : Hf(v[0], r[0]);
    ASSERT_EQ(bridge->HfLp()->LpFc(), f);
    Record();
    eu->KEMR(bridge, bridge->MateHf(), nullptr);
    std::string journal;
    for (std::string const &n : Notes()) journal += (journal.empty() ? "" : " ") + n.substr(0, n.find(' '));
    EXPECT_EQ(journal, c.journal);
    brLoop *ring = LoopWith(v[0], v[1]), *hole = LoopWith(r[0], r[2]);
    ASSERT_NE(ring, hole);
    EXPECT_EQ(ring->LpFc(), f);
    EXPECT_EQ(hole->LpFc(), f);
    EXPECT_EQ(f->OutLp(), c.ringOuter ? ring : hole);
    EXPECT_EQ(Invariants(), "");
  }
}

// A hole whose ring bounds a part of the shell that nothing else holds: MFKRH puts the part in
// a shell of its own, with a new set of the old shell's kind and type, in the old shell's
// layers in their order, each layer's display order taking it at the end.
TEST_F(FaceOpTest, MfkrhGivesAPartThatComesLooseAShellOfItsOwn) {
  struct Case {
    char const *name;
    int setType, seqType;
    char const *journal;  // the records of the step (marks that change nothing write none)
  };
  // The face has a surface in the first case: the new face's copy, joined to the surface's data and
  // turned over, is made before the split. Each layer takes the new shell and then its display
  // order, layer by layer.
  std::vector<Case> cases = {
      {"surface set of type 1", 1, -1,
       "MFKRH MSF CSF TSF3 MRKFC MRKFC MRKFC MRKED MRKVX MRKVX MRKVX MRKVX MRKVX SEPSHL MSS TTYSS TSS "
       "ADDLSHL DELAT SETAT ADDLSHL DELAT SETAT"},
      {"curve sequence of type 2", 0, 2,
       "MFKRH MRKFC MRKFC MRKFC MRKED MRKVX MRKVX MRKVX MRKVX MRKVX SEPSHL MCS TTYCS TCS "
       "ADDLSHL DELAT SETAT ADDLSHL DELAT SETAT"}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    NewModel();
    std::vector<brVertex *> v;
    brFace *f = HoledFace(v, c.setType, c.seqType);
    brShell *s = f->FcShl();
    brLayer *l1 = eu->GENLYR(), *l2 = eu->GENLYR();
    eu->ADDLSHL(l2, s, nullptr);
    eu->ADDLSHL(l1, s, nullptr);
    brPtr<brAtData> odr(new brAtInt("Y@LyrOdr"));
    int one = 1;
    odr->SetData(&one, 1);
    eu->SetAttr(l2, odr);
    brPtr<brAtData> odr1(new brAtInt("Y@LyrOdr"));
    int two = 2;
    odr1->SetData(&two, 1);
    eu->SetAttr(l1, odr1);
    if (c.setType == 1) Give(f, kGiven, Patch(0));
    brLoop *hole = AHole(f);
    brFace *tri = hole->LpHf()->MateHf()->HfLp()->LpFc();
    Record();
    EXPECT_EQ(eu->MFKRH(hole), f);
    std::string journal;
    for (std::string const &n : Notes()) journal += (journal.empty() ? "" : " ") + n.substr(0, n.find(' '));
    EXPECT_EQ(journal, c.journal);
    if (f->FcSf()) {
      // The new face takes a copy of the face's surface, turned over.
      brSurface *nsf = hole->LpFc()->FcSf();
      ASSERT_NE(nsf, nullptr);
      EXPECT_NE(nsf, f->FcSf());
      EXPECT_NE(nsf->TstNorm(), f->FcSf()->TstNorm());
    }
    brShell *ns = hole->LpFc()->FcShl();
    ASSERT_NE(ns, s);
    EXPECT_EQ(tri->FcShl(), ns);
    EXPECT_EQ(f->FcShl(), s);
    if (c.seqType == -1) {
      ASSERT_NE(ns->ShlSs(), nullptr);
      EXPECT_NE(ns->ShlSs(), s->ShlSs());
      EXPECT_EQ(ns->ShlSs()->SsType(), c.setType);
      EXPECT_EQ(ns->ShlCs(), nullptr);
    } else {
      ASSERT_NE(ns->ShlCs(), nullptr);
      EXPECT_NE(ns->ShlCs(), s->ShlCs());
      EXPECT_EQ(ns->ShlCs()->CsType(), c.seqType);
      EXPECT_EQ(ns->ShlSs(), nullptr);
    }
    brArray<brLayer *> was = s->AllShlLyr(), now = ns->AllShlLyr();
    ASSERT_EQ(now.Size(), 2);
    ASSERT_EQ(was.Size(), 2);
    EXPECT_EQ(now[0], was[0]);
    EXPECT_EQ(now[1], was[1]);
    brPtr<brAtData> a = l2->FindAttr("Y@LyrOdr");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->AtSize(), 2);
    int const *k = static_cast<int const *>(a->AtData());
    EXPECT_EQ(k[0], 1);
    EXPECT_EQ(k[1], 2);
    EXPECT_EQ(Invariants(), "");
  }
}

// An edge whose two sides are holes of two faces: neither face can go, KEF refuses and
// KillEdge answers 0 with both outs null and the curve given, changing nothing.
TEST_F(FaceOpTest, AnEdgeBetweenTwoHolesStays) {
  std::vector<brVertex *> v;
  brFace *f = HoledFace(v);
  brLoop *hole = AHole(f);
  brHalf *p = hole->LpHf(), *q = p->MateHf();
  brFace *back = LoopWith(v[1], v[0])->LpFc();
  eu->KFMRH(back, q->HfLp());
  ASSERT_EQ(q->HfLp()->LpFc(), back);
  ASSERT_NE(back->OutLp(), q->HfLp());
  std::string before = Signature();
  EXPECT_EQ(ErrorSite<brErrInvEuler>([&] { eu->KEF(p, q, nullptr); }), "brEuler0Topo:215");
  brHalf *o1 = p, *o2 = q;
  // The out, a Bezier curve before, receives the edge's straight curve along p.
  brVector cp[4] = {brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, 1, 0), brVector(3, 0, 0)};
  brCurve c;
  c.SetBez3(cp, 0.0);
  ASSERT_NE(c.CvData(), nullptr);
  ASSERT_TRUE(p->HfEd()->EdCv()->TstAuto());
  EXPECT_EQ(eu->KillEdge(p, q, &c, &o1, &o2), 0);
  EXPECT_EQ(o1, nullptr);
  EXPECT_EQ(o2, nullptr);
  EXPECT_EQ(c.CvType(), 1);
  EXPECT_TRUE((c.StrPnt() - p->HfVx()->VxPt()->PosPrm()).IsZero(1e-12));
  EXPECT_TRUE((c.EndPnt() - q->HfVx()->VxPt()->PosPrm()).IsZero(1e-12));
  EXPECT_EQ(Signature(), before);
  EXPECT_EQ(Invariants(), "");
}

// KillEdge of an edge between two loops, at least one of them an outer loop: KEF, with the
// side alone in its ring as the one that goes, or, when both loops lie in one face, after the
// hole has been made a face of its own. out1 receives the half-edge after q (after p when q
// is alone), out2 the one after p (after q when p alone and q not).
TEST_F(FaceOpTest, KillEdgeBetweenTwoLoopsJoinsTheirFaces) {
  // A cube's edge between its faces, killed plainly; the result to compare with.
  std::vector<brVertex *> v;
  Cube(v);
  brHalf *p = Hf(v[1], v[0]), *q = Hf(v[0], v[1]);
  brHalf *afterQ = q->NextHf(), *afterP = p->NextHf(), *o1 = nullptr, *o2 = nullptr;
  EXPECT_EQ(eu->KillEdge(p, q, nullptr, &o1, &o2), 1);
  EXPECT_EQ(o1, afterQ);
  EXPECT_EQ(o2, afterP);
  EXPECT_EQ(Count().f, 5);
  EXPECT_EQ(Count().e, 11);
  EXPECT_EQ(Invariants(), "");
  std::string plain = Signature();

  // The same edge once the second face has become a hole of the first one.
  SCOPED_TRACE("both sides in one face");
  NewModel();
  Cube(v);
  p = Hf(v[1], v[0]);
  q = Hf(v[0], v[1]);
  brFace *f = p->HfLp()->LpFc();
  eu->KFMRH(f, q->HfLp());
  ASSERT_EQ(q->HfLp()->LpFc(), f);
  afterQ = q->NextHf();
  afterP = p->NextHf();
  EXPECT_EQ(eu->KillEdge(p, q, nullptr, &o1, &o2), 1);
  EXPECT_EQ(o1, afterQ);
  EXPECT_EQ(o2, afterP);
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(Signature(), plain);
}

// An edge from a vertex to itself bounding a face of its own (MEF of a half-edge with
// itself): whichever side is named first, the lone side's face goes and the cube is back.
TEST_F(FaceOpTest, KillEdgeTakesTheFaceOfTheSideAloneInItsRing) {
  for (bool loneFirst : {true, false}) {
    SCOPED_TRACE(loneFirst ? "lone side first" : "lone side second");
    NewModel();
    std::vector<brVertex *> v;
    Cube(v);
    std::string cube = Signature();
    brHalf *h = Hf(v[1], v[0]);
    eu->MEF(h, h, nullptr);
    brHalf *hA = h->PrevHf(), *hB = hA->MateHf();
    ASSERT_EQ(hB->NextHf(), hB);
    brHalf *p = loneFirst ? hB : hA, *q = loneFirst ? hA : hB;
    brHalf *after = hA->NextHf(), *o1 = nullptr, *o2 = nullptr;
    EXPECT_EQ(eu->KillEdge(p, q, nullptr, &o1, &o2), 1);
    EXPECT_EQ(o1, after);
    EXPECT_EQ(o2, after);
    EXPECT_EQ(Invariants(), "");
    EXPECT_EQ(Signature(), cube);
  }
}

// KEF named from the side alone in its ring: the face that goes is the one whose ring holds
// more. A short edge and vertex give the lone side a second half-edge first and go again
// after: the cube keeps its counts, only the counters show them.
TEST_F(FaceOpTest, KefFromTheLoneSideLeavesNoExtraEdgeOrVertex) {
  std::vector<brVertex *> v;
  Cube(v);
  brHalf *h = Hf(v[1], v[0]);
  brFace *big = h->HfLp()->LpFc();
  eu->MEF(h, h, nullptr);
  brHalf *hA = h->PrevHf(), *hB = hA->MateHf();
  brFace *small = hB->HfLp()->LpFc();
  ASSERT_EQ(hB->NextHf(), hB);
  int maxEd = m->MaxEdID(), maxVx = m->MaxVxID();
  int const bigId = big->ElID();
  eu->KEF(hB, hA, nullptr);
  EXPECT_EQ(h->HfLp()->LpFc(), small);
  EXPECT_EQ(m->FindElem(bigId, EL_FACE), nullptr);
  Counts c = Count();
  EXPECT_EQ(c.f, 6);
  EXPECT_EQ(c.e, 12);
  EXPECT_EQ(c.v, 8);
  EXPECT_EQ(m->MaxEdID(), maxEd + 1);
  EXPECT_EQ(m->MaxVxID(), maxVx + 1);
  EXPECT_EQ(Invariants(), "");
  EXPECT_EQ(EulerPoincare(0), 0);
}

}  // namespace

namespace {

// MEF inside a hole of a face with a surface: a spoke from the hole's left bottom corner out into
// the face and an edge from its tip back to the hole's right bottom corner close off a small
// region. When the side that keeps the old loop runs round that region counter-clockwise, the old
// loop becomes the face's outer loop, and the new face takes the old outer loop and the other
// hole; otherwise the loops stay where they are. Journal order and where the loops end up.
TEST_F(FaceOpTest, MefInAHoleOfASurfaceFaceHandsTheOuterLoopOn) {
  struct {
    bool fromTip;
    char const *journal;
    bool outerMoves;
  } const cases[] = {
      {true, "MRKHFVX MEF MCV TCV3 MSF CSF TSF3 RINGMV MRKLP RINGMV RINGMV MRKLP RINGMV", true},
      {false, "MRKHFLP MRKHFVX MEF MCV TCV3 MSF CSF TSF3", false},
  };
  for (auto const &c : cases) {
    SCOPED_TRACE(c.fromTip ? "from the tip" : "from the hole's corner");
    NewModel();
    std::vector<brVertex *> v;
    brFace *f = HoledFace(v, 1, -1);
    Give(f, kGiven, Patch(0));
    brLoop *hole = AHole(f), *other = nullptr, *out = f->OutLp();
    for (brLoop *l = f->TopLp(); l; l = l->NextLp())
      if (l != hole && l != out) other = l;
    ASSERT_NE(other, nullptr);
    std::vector<brVertex *> hv;
    brHalf *h0 = hole->LpHf(), *h = h0;
    do {
      hv.push_back(h->HfVx());
      h = h->NextHf();
    } while (h != h0);
    brVertex *a = nullptr, *b = nullptr;  // the hole's bottom corners, left and right
    for (brVertex *x : hv)
      if (std::fabs(x->VxPt()->PosPrm().Y() - 0.5) < 1e-9) (a ? b : a) = x;
    ASSERT_TRUE(a && b);
    if (a->VxPt()->PosPrm().X() > b->VxPt()->PosPrm().X()) std::swap(a, b);
    brPoint p = P(a->VxPt()->PosPrm().X() - 0.3, 0.2, 0);
    brHalf *ha = HfFromTo(hole, a, nullptr);
    eu->MEV(ha, &p, nullptr);
    brHalf *tip = HfFromTo(hole, ha->PrevHf()->HfVx(), nullptr), *hb = HfFromTo(hole, b, nullptr);
    Record();
    if (c.fromTip)
      eu->MEF(tip, hb, nullptr);
    else
      eu->MEF(hb, tip, nullptr);
    std::string journal;
    for (std::string const &n : Notes()) journal += (journal.empty() ? "" : " ") + n.substr(0, n.find(' '));
    EXPECT_EQ(journal, c.journal);
    brFace *nf = static_cast<brFace *>(m->FindElem(m->MaxFcID(), EL_FACE));  // the newest face
    ASSERT_NE(nf, nullptr);
    ASSERT_NE(nf, f);
    EXPECT_EQ(out->LpFc() == nf && nf->OutLp() == out, c.outerMoves);
    EXPECT_EQ(other->LpFc() == nf, c.outerMoves);
    EXPECT_EQ(f->OutLp() != out, c.outerMoves);
    EXPECT_EQ(Invariants(), "");
  }
}

}  // namespace

namespace {

// MEF from the tip of a spoke into a hole of a face with four holes, one of them lying outside the
// face's outer loop: the cut hole becomes the face's outer loop, the old outer loop goes to the new
// face, and of the other holes, walked from the one after the cut hole round the face's ring, those
// inside the new face follow it one by one; the hole outside stays. The rings from their top loop
// and the loops' records in journal order.
TEST_F(FaceOpTest, MefHandsOnOnlyTheHolesThatLieInsideTheNewFace) {
  std::vector<brVertex *> v;
  std::vector<std::vector<brVector>> holes = {
      {brVector(0.5, 0.5, 0), brVector(1.5, 0.5, 0), brVector(1, 1.5, 0)},    // cut
      {brVector(2.5, 0.5, 0), brVector(3.5, 0.5, 0), brVector(3, 1.5, 0)},    // right
      {brVector(1.5, 2.2, 0), brVector(2.5, 2.2, 0), brVector(2, 2.8, 0)},    // above, outside the face
      {brVector(1.8, 0.8, 0), brVector(2.2, 0.8, 0), brVector(2, 1.2, 0)},    // middle
  };
  brFace *f = FaceWithHoles({brVector(0, 0, 0), brVector(4, 0, 0), brVector(4, 2, 0), brVector(0, 2, 0)}, holes, v, 1);
  Give(f, kGiven, Patch(0));
  // Each loop by the corner its ring starts from.
  std::map<int, std::string> name;
  brLoop *cut = nullptr;
  for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
    brVector q = l->LpHf()->HfVx()->VxPt()->PosPrm();
    for (size_t k = 0; k < holes.size(); k++)
      if ((q - holes[k][0]).IsZero(1e-9)) name[l->ElID()] = std::vector<std::string>{"cut", "right", "above", "middle"}[k];
    if (l == f->OutLp()) name[l->ElID()] = "outer";
    if (name[l->ElID()] == "cut") cut = l;
  }
  ASSERT_EQ(name.size(), 5u);
  ASSERT_NE(cut, nullptr);
  auto ring = [&](brFace *x) {
    std::string s;
    for (brLoop *l = x->TopLp(); l; l = l->NextLp()) s += name[l->ElID()] + " ";
    return s + "| " + name[x->OutLp()->ElID()];
  };
  ASSERT_EQ(ring(f), "middle outer cut right above | outer");
  // The spoke from the cut hole's left bottom corner, then the edge from its tip to the right one.
  brVertex *a = nullptr, *b = nullptr;
  brHalf *h = cut->LpHf();
  do {
    brVector q = h->HfVx()->VxPt()->PosPrm();
    if ((q - holes[0][0]).IsZero(1e-9)) a = h->HfVx();
    if ((q - holes[0][1]).IsZero(1e-9)) b = h->HfVx();
    h = h->NextHf();
  } while (h != cut->LpHf());
  ASSERT_TRUE(a && b);
  brPoint p = P(0.2, 0.2, 0);
  brHalf *ha = HfFromTo(cut, a, nullptr);
  eu->MEV(ha, &p, nullptr);
  brHalf *tip = HfFromTo(cut, ha->PrevHf()->HfVx(), nullptr), *hb = HfFromTo(cut, b, nullptr);
  Record();
  eu->MEF(tip, hb, nullptr);
  brFace *nf = static_cast<brFace *>(m->FindElem(m->MaxFcID(), EL_FACE));
  ASSERT_NE(nf, f);
  for (brLoop *l = nf->TopLp(); l; l = l->NextLp())
    if (!name.count(l->ElID())) name[l->ElID()] = "new";
  std::string loops;
  for (std::string const &n : Notes()) {
    std::string op = n.substr(0, n.find(' '));
    if (op == "MRKLP" || op == "RINGMV") loops += op + " " + name[std::atoi(n.c_str() + op.size() + 1)] + ", ";
  }
  EXPECT_EQ(loops,
            "MRKLP cut, RINGMV cut, MRKLP outer, RINGMV outer, RINGMV outer, MRKLP right, RINGMV right, "
            "MRKLP middle, RINGMV middle, ");
  EXPECT_EQ(ring(f), "above cut | cut");
  EXPECT_EQ(ring(nf), "middle new outer right | outer");
  EXPECT_EQ(Invariants(), "");
}

}  // namespace
