// Raw topology, geometry and mark operations: numbering, the states that the kill operations
// demand, what they report to the history, and the kernel objects by level.
#include <memory>
#include <typeinfo>

#include "brAtValue.h"
#include "topo_fixture.h"

namespace {

TEST_F(TopoTest, MvfsNumbersFromOneAndKvfsEmptiesTheModel) {
  Record();
  brHalf *h = bas->MVFS(m);
  brLoop *l = h->HfLp();
  brFace *f = l->LpFc();
  EXPECT_EQ(h->ElID(), 1);
  EXPECT_EQ(l->ElID(), 1);
  EXPECT_EQ(f->ElID(), 1);
  EXPECT_EQ(f->FcShl()->ElID(), 1);
  EXPECT_EQ(h->HfVx()->ElID(), 1);
  EXPECT_EQ(f->OutLp(), l);
  EXPECT_EQ(f->TopLp(), l);
  EXPECT_EQ(h->NextHf(), h);
  EXPECT_EQ(h->HfEd(), nullptr);
  bas->KVFS(h);
  EXPECT_EQ(m->TopShl(), nullptr);
  h = bas->MVFS(m);
  EXPECT_EQ(h->ElID(), 2);
  EXPECT_EQ(h->HfVx()->VxShl()->ElID(), 2);
  // Make operations report after, kill operations before the change, with the same fields.
  EXPECT_EQ(Notes(), (std::vector<std::string>{"MVFS 1,1,1,1,1", "KVFS 1,1,1,1,1", "MVFS 2,2,2,2,2"}));
}

// A change that the history refuses is refused before anything is changed.
TEST_F(TopoTest, ClosedHistoryRefusesARawOperationBeforeTheChange) {
  std::vector<brVertex *> v;
  Cube(v);
  Record();
  m->LcHst()->Close(0, nullptr);
  std::string before = Signature();
  int maxEd = m->MaxEdID();
  brHalf *h = Hf(v[0], v[1]);
  EXPECT_THROW(bas->MRKHFLP(h), brErrHstClosed);
  EXPECT_THROW(bas->MEV(h), brErrHstClosed);
  EXPECT_THROW(bas->MRKFC(v[0]->VxHf()->HfLp()->LpFc(), 1), brErrHstClosed);
  EXPECT_THROW(eu->MEF(Hf(v[1], v[0]), Hf(v[3], v[2]), nullptr), brErrHstClosed);
  EXPECT_EQ(Signature(), before);
  EXPECT_EQ(m->MaxEdID(), maxEd);
  EXPECT_EQ(Invariants(), "");
  EXPECT_TRUE(Notes().empty());
}

// A locked history lets the raw operations through and journals none of them, whoever runs
// them; unlocked, the step takes records again.
TEST_F(TopoTest, LockedHistoryLetsRawOperationsThroughAndRecordsNothing) {
  Record();
  brHistory *hst = m->LcHst();
  hst->SetHstStat(brHstLocked);
  brHalf *h = bas->MVFS(m);
  EXPECT_NO_THROW(bas->MEV(h));
  EXPECT_NO_THROW(bas->NOP(3, m));
  EXPECT_EQ(m->MaxEdID(), 1);
  EXPECT_EQ(m->MaxVxID(), 2);
  EXPECT_EQ(Invariants(), "");
  EXPECT_TRUE(Notes().empty());
  EXPECT_EQ(hst->HstStat(), brHstLocked);
  hst->SetHstStat(brHstOpened);
  bas->KEV(h->PrevHf());
  EXPECT_EQ(Notes().size(), 1u);
  EXPECT_EQ(Notes()[0].substr(0, 4), "KEV ");
}

TEST_F(TopoTest, MevOnALoneHalfEdgeAndKevBack) {
  brHalf *h = bas->MVFS(m);
  bas->MEV(h);
  brHalf *hB = h->PrevHf();
  EXPECT_EQ(h->NextHf(), hB);
  EXPECT_EQ(hB->NextHf(), h);
  EXPECT_EQ(h->HfLp()->LpHf(), hB);
  EXPECT_EQ(h->HfEd()->LfHf(), h);
  bas->KEV(hB);
  EXPECT_EQ(h->NextHf(), h);
  EXPECT_EQ(h->HfEd(), nullptr);
  EXPECT_EQ(h->HfLp()->LpHf(), h);
  EXPECT_EQ(h->HfVx()->VxHf(), h);
  EXPECT_EQ(Invariants(), "");
}

TEST_F(TopoTest, MefOnOneHalfEdgeMakesAnEdgeFromAVertexToItself) {
  brHalf *h = bas->MVFS(m);
  bas->MEV(h);
  brHalf *a = h->HfLp()->LpHf();  // hB
  bas->MRKHFVX(a);
  bas->MEF(a, a);
  brHalf *hB = nullptr;
  for (brFace *f = m->TopShl()->TopFc(); f; f = f->NextFc())
    if (f->OutLp() != a->HfLp()) hB = f->OutLp()->LpHf();
  ASSERT_NE(hB, nullptr);
  EXPECT_EQ(hB->NextHf(), hB);
  EXPECT_EQ(hB->HfVx(), a->HfVx());
  EXPECT_EQ(a->PrevHf()->HfEd(), hB->HfEd());
  EXPECT_EQ(Invariants(), "");
}

TEST_F(TopoTest, KemrOfNeighboursLeavesALoneHalfEdgeThatMekrTakesBack) {
  brHalf *h = bas->MVFS(m);
  bas->MEV(h);  // ring hA (h), hB
  brHalf *hB = h->PrevHf();
  brFace *f = h->HfLp()->LpFc();
  bas->MRKHFLP(h);
  bas->KEMR(h, hB);
  int loops = 0;
  for (brLoop *l = f->TopLp(); l; l = l->NextLp()) {
    loops++;
    EXPECT_EQ(l->LpHf()->NextHf(), l->LpHf());
    EXPECT_EQ(l->LpHf()->HfEd(), nullptr);
  }
  EXPECT_EQ(loops, 2);
  brLoop *inner = f->TopLp();
  ASSERT_NE(inner, f->OutLp());
  brHalf *lone = inner->LpHf();
  bas->MEKR(f->OutLp()->LpHf(), lone);
  EXPECT_EQ(lone->HfEd() != nullptr, true);
  EXPECT_EQ(Invariants(), "");
}

TEST_F(TopoTest, KillOperationsRefuseAnEdgeThatIsNotTheTopUntilMarked) {
  std::vector<brVertex *> v;
  Cube(v);
  brShell *s = v[0]->VxShl();
  // A spoke whose far end is a free vertex: KEV applies once its edge and vertex are the tops.
  brHalf *h = Hf(v[0], v[1]);
  eu->MEV(h, nullptr, nullptr);
  brHalf *hB = h->PrevHf();
  brEdge *e = hB->HfEd();
  bas->MRKED(s->TopEd()->NextEd() ? s->TopEd()->NextEd() : s->TopEd(), 0);
  ASSERT_NE(s->TopEd(), e);
  EXPECT_THROW(bas->KEV(hB), brErrInvBasic);
  EXPECT_EQ(Invariants(), "");
  bas->MRKED(e, 0);
  bas->MRKVX(hB->HfVx(), 0);
  brCurve *c = e->EdCv();
  bas->DCV3(c);
  bas->DelCv(c);
  EXPECT_NO_THROW(bas->KEV(hB));
  EXPECT_EQ(Invariants(), "");
}

TEST_F(TopoTest, RingmvOnTheOuterLoopReturnsAtOnceAndRecordsNothing) {
  brHalf *h = bas->MVFS(m);
  Record();
  brLoop *out = nullptr;
  brFace *f = h->HfLp()->LpFc();
  EXPECT_EQ(bas->RINGMV(h->HfLp(), f, &out), f);
  EXPECT_EQ(out, h->HfLp());
  EXPECT_TRUE(Notes().empty());
}

TEST_F(TopoTest, XchghfTogglesTheDirectionOfAnOwnCurveOnly) {
  std::vector<brVertex *> v;
  Cube(v);
  brEdge *e = Hf(v[0], v[1])->HfEd();
  brHalf *lf = e->LfHf(), *rt = e->RtHf();
  ASSERT_TRUE(e->EdCv()->TstAuto());
  bas->XCHGHF(e);
  EXPECT_EQ(e->LfHf(), rt);
  EXPECT_FALSE(e->EdCv()->TstDir());
  bas->XCHGHF(e);
  EXPECT_EQ(e->LfHf(), lf);
  EXPECT_EQ(e->RtHf(), rt);
}

TEST_F(TopoTest, MarksMoveOrExchangeTheAnchorAndRecordOnlyAChange) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  Record();
  std::vector<brFace *> order;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) order.push_back(f);
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(bas->MRKFC(order[0], 0), order[0]);
  EXPECT_TRUE(Notes().empty());
  // Without exchange only the anchor moves: the cyclic order stays.
  bas->MRKFC(order[2], 0);
  std::vector<brFace *> now;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) now.push_back(f);
  EXPECT_EQ(now, (std::vector<brFace *>{order[2], order[3], order[4], order[5], order[0], order[1]}));
  bas->MRKFC(order[0], 0);
  // With exchange the face takes the anchor's place; a second exchange restores the list.
  bas->MRKFC(order[2], 1);
  now.clear();
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) now.push_back(f);
  EXPECT_EQ(now, (std::vector<brFace *>{order[2], order[1], order[0], order[3], order[4], order[5]}));
  bas->MRKFC(order[0], 1);
  now.clear();
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) now.push_back(f);
  EXPECT_EQ(now, order);
  EXPECT_EQ(Notes().size(), 4u);
  EXPECT_EQ(Notes()[2], "MRKFC " + std::to_string(order[2]->ElID()) + "," + std::to_string(order[0]->ElID()) + ",1");
}

// Mark records read from a journal run on the model: a group, loop or curve-datum mark moves the
// designation and its undo puts it back; the marks of sets, sequences, surfaces, curves and
// points change nothing either way, yet find their elements.
TEST_F(TopoTest, MarkRecordsRunOnTheModel) {
  std::vector<brVertex *> v;
  brFace *f = HoledFace(v);
  brGroup *g1 = bas->GENGRP(m), *g2 = bas->GENGRP(m);
  brGroup *top = m->TopGrp(), *other = top == g1 ? g2 : g1;
  brLoop *first = f->TopLp(), *hole = first->NextLp();
  ASSERT_NE(hole, nullptr);
  brSurface *sf = new brSurface;
  bas->MSF(sf, m);
  brCvSeq *cs = bas->MCS(m);
  brSfSet *ss = f->FcShl()->ShlSs();
  ASSERT_NE(ss, nullptr);
  brCurve *cv = v[0]->VxHf()->HfEd()->EdCv();
  brPoint *pt = v[0]->VxPt();
  std::string s0 = State(m);
  brPtr<brOpData> grp(new brOpMRKGRP(other->ElID(), top->ElID()));
  grp->Redo();
  EXPECT_EQ(m->TopGrp(), other);
  grp->Undo();
  EXPECT_EQ(m->TopGrp(), top);
  brPtr<brOpData> lp(new brOpMRKLP(hole->ElID(), first->ElID()));
  lp->Redo();
  EXPECT_EQ(f->TopLp(), hole);
  lp->Undo();
  EXPECT_EQ(f->TopLp(), first);
  EXPECT_EQ(State(m), s0);
  // Two registered curves on one datum: the datum's first curve moves and comes back.
  brVector cp[4] = {brVector(0, 0, 5), brVector(1, 1, 5), brVector(2, 1, 5), brVector(3, 0, 5)};
  brCurve *c1 = new brCurve, *c2 = new brCurve;
  c1->SetBez3(cp, 0.0);
  bas->MCV(c1, m);
  bas->MCV(c2, m);
  bas->CCV(c1, c2, 0);
  ASSERT_EQ(c1->CvData(), c2->CvData());
  brGmElem *was = c1->CvData()->GmElem();
  brCurve *next = was == c1 ? c2 : c1;
  s0 = State(m);
  brPtr<brOpData> cd(new brOpMRKCD(next->ElID(), was->ElID()));
  cd->Redo();
  EXPECT_EQ(c1->CvData()->GmElem(), next);
  cd->Undo();
  EXPECT_EQ(c1->CvData()->GmElem(), was);
  EXPECT_EQ(State(m), s0);
  EXPECT_EQ(Invariants(), "");
  brPtr<brOpData> quiet[] = {new brOpMRKSS(ss->ElID(), ss->ElID()), new brOpMRKCS(cs->ElID(), cs->ElID()),
                             new brOpMRKSF(sf->ElID(), sf->ElID()), new brOpMRKCV(cv->ElID(), cv->ElID()),
                             new brOpMRKPT(pt->ElID(), pt->ElID())};
  for (brOpData *r : quiet) {
    EXPECT_EQ(r->Redo(), 0) << r->OpName(0);
    EXPECT_EQ(r->Undo(), 0) << r->OpName(0);
    EXPECT_EQ(State(m), s0) << r->OpName(0);
  }
  // A number the model does not have is refused, naming it.
  try {
    brPtr<brOpData>(new brOpMRKCS(cs->ElID() + 7, cs->ElID()))->Redo();
    ADD_FAILURE() << "not refused";
  } catch (brErrInvBasic const &e) {
    EXPECT_STREQ(e.File(), "brBasic");
    EXPECT_EQ(e.Line(), 240);
    EXPECT_EQ(e.ElID(), cs->ElID() + 7);
  }
  EXPECT_EQ(State(m), s0);
}

TEST_F(TopoTest, AttributesAndCountersThroughTheRawOperations) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  Record();
  EXPECT_FALSE(bas->DELAT(s, "S@RndFact"));
  EXPECT_TRUE(Notes().empty());
  brPtr<brAtData> a(new brAtDouble("S@RndFact"));
  double one = 1.0;
  a->SetData(&one, 1);
  eu->SetAttr(s, a);
  EXPECT_EQ(s->FindAttr("S@RndFact"), a);
  EXPECT_EQ(Notes().back(), "SETAT " + std::to_string(s->ElID()) + ",40 S@RndFact");
  // An unregistered name, a temporary element or a geometry element are refused.
  EXPECT_THROW(eu->SetAttr(s, brPtr<brAtData>(new brAtDouble("S@NoSuch"))), brErrInvEuler);
  EXPECT_THROW(eu->SetAttr(v[0]->VxPt(), a), brErrInvEuler);
  int ids[32] = {};
  ids[20] = 99;
  bas->SETMAX(ids, m);
  eu->MEV(Hf(v[0], v[1]), nullptr, nullptr);
  EXPECT_EQ(Hf(v[0], v[1])->PrevHf()->HfEd()->ElID(), 100);
}

TEST_F(TopoTest, SharedSurfaceDatumIsUnsharedBeforeTheSurfaceGoes) {
  brHalf *h = bas->MVFS(m);
  brFace *f = h->HfLp()->LpFc();
  brSurface tmp;
  tmp.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  // A plane datum is derived on demand and never registered.
  brSurface *plane = new brSurface(tmp);
  EXPECT_THROW(bas->MSF(plane, m), brErrInvBasic);
  delete plane;
  brSurface *a = new brSurface;
  bas->MSF(a, m);
  bas->TSF3(f, a);
  EXPECT_TRUE(a->TstAuto());
  EXPECT_EQ(a->SfFc(), f);
  bas->DSF3(a);
  EXPECT_FALSE(a->TstAuto());
  EXPECT_EQ(a->SfFc(), nullptr);
  Record();
  bas->DelSf(a);
  EXPECT_EQ(Notes(), (std::vector<std::string>{"KSF 1,0"}));
}

// A 3-D point or curve that still keeps dependents in parameter space is not registered.
TEST_F(TopoTest, GeometryWithDependentsIsNotRegistered) {
  brSurface base;
  base.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  brPoint p, uv;
  p.SetPnt(1.0, 2.0, 3.0, 0.0);
  uv.SetPnt(0.25, 0.5, base);
  brPoint *pd = new brPoint(p.InsDep(uv, -1.0, 0));
  ASSERT_NE(pd->TopDep(), nullptr);
  EXPECT_THROW(bas->MPT(pd, m), brErrInvBasic);
  EXPECT_EQ(pd->ElID(), 0);
  EXPECT_EQ(m->MaxPtID(), 0);
  delete pd;
  brVector cp[4] = {brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, 1, 0), brVector(3, 0, 0)};
  brCurve c, prm;
  c.SetBez3(cp, 0.0);
  prm.SetLine(brVector(0, 0, 0), brVector(1, 1, 0), base.SfData());
  brCurve *cd = new brCurve(c.InsDep(prm, -1.0, 0));
  ASSERT_NE(cd->TopDep(), nullptr);
  EXPECT_THROW(bas->MCV(cd, m), brErrInvBasic);
  EXPECT_EQ(cd->ElID(), 0);
  delete cd;
}

TEST_F(TopoTest, KernelObjectsGiveTheirLevels) {
  brGeom1 g;
  brTopo0 t0;
  brTopo1 t1;
  brTopo0Adv t0a;
  brTopo1Adv t1a;
  EXPECT_EQ(g.NewBasic(2), nullptr);
  std::unique_ptr<brBasic> b0(g.NewBasic(0));
  EXPECT_NE(dynamic_cast<brBasic0 *>(b0.get()), nullptr);
  EXPECT_EQ(dynamic_cast<brBasic1 *>(b0.get()), nullptr);
  std::unique_ptr<brAdvOp> a0(t0.NewAdvOp(0)), a1(t1.NewAdvOp(1)), a2(t0a.NewAdvOp(0)), a3(t1a.NewAdvOp(1));
  EXPECT_EQ(typeid(*a0), typeid(brAdvOp));
  EXPECT_EQ(typeid(*a1), typeid(brAdvOp));
  EXPECT_EQ(typeid(*a2), typeid(brAdvOp0));
  EXPECT_EQ(typeid(*a3), typeid(brAdvOp1));
  EXPECT_EQ(t0a.NewAdvOp(1), nullptr);
  // The world runs level 1 and keeps the level-0 products beside it.
  EXPECT_NE(dynamic_cast<brBasic1 *>(w->BasicCell.InUse), nullptr);
  EXPECT_NE(dynamic_cast<brEuler1 *>(w->EulerCell.InUse), nullptr);
  EXPECT_NE(dynamic_cast<brCross1 *>(w->CrossCell.InUse), nullptr);
  EXPECT_EQ(typeid(*w->BasicCell.Level0), typeid(brBasic0));
  char const *names[] = {"Y@LyrOdr", "Y*_WorkingTime", "_*_ElementProperty", "S@PmdPnt", "F@PmdIdx", "H@RndFact"};
  for (char const *n : names) EXPECT_TRUE(w->FindAttr(n)) << n;
  EXPECT_EQ(w->FindAttr("Y@LyrOdr")->AtClass(), 1);
}

TEST_F(TopoTest, SetLyrOrderKeepsTheDisplayOrder) {
  std::vector<brVertex *> v, u, x;
  brShell *s1 = Cube(v), *s2 = Cube(u, 2), *s3 = Cube(x, 4);
  brLayer *l = bas->GENLYR(m);
  brGroup *g = bas->GENGRP(m);
  bas->ADDLSHL(l, s1, nullptr);
  bas->ADDLGRP(l, g, nullptr);
  bas->ADDLSHL(l, s2, nullptr);
  brPtr<brAtData> odr(new brAtInt("Y@LyrOdr"));
  int k[3] = {2, 1, 2};
  odr->SetData(k, 3);
  eu->SetAttr(l, odr);
  auto order = [&] {
    brPtr<brAtData> a = l->FindAttr("Y@LyrOdr");
    if (!a) return std::vector<int>();
    int const *p = static_cast<int const *>(a->AtData());
    return std::vector<int>(p, p + a->AtSize());
  };
  bas->SetLyrOrder(l, s2, 1);
  bas->RELLSHL(l, s2);
  EXPECT_EQ(order(), (std::vector<int>{2, 1}));
  bas->ADDLSHL(l, s3, nullptr);
  bas->SetLyrOrder(l, s3, 0);
  EXPECT_EQ(order(), (std::vector<int>{2, 1, 2}));
  bas->SetLyrOrder(l, s1, 1);
  bas->RELLSHL(l, s1);
  EXPECT_EQ(order(), (std::vector<int>{1, 2}));
  bas->SetLyrOrder(l, g, 1);
  bas->RELLGRP(l, g);
  bas->SetLyrOrder(l, s3, 1);
  EXPECT_FALSE(l->FindAttr("Y@LyrOdr"));
}

}  // namespace

// Geometry the model registered that no element holds (made and never attached, or attached and
// detached again) belongs to the model alone: it goes when the model goes. Each piece holds a
// value whose count shows whether the piece was destroyed.
TEST_F(TopoTest, LooseGeometryGoesWithItsModel) {
  brHalf *h = bas->MVFS(m);
  brFace *f = h->HfLp()->LpFc();
  brShell *sh = f->FcShl();
  brSurface *detached = new brSurface;
  bas->MSF(detached, m);
  bas->TSF3(f, detached);
  bas->DSF3(detached);
  brSfSet *set = bas->MSS(m);
  bas->TSS(sh, set);
  bas->DSS(set);
  brSurface *sf = new brSurface;
  brCurve *cv = new brCurve;
  brPoint *pt = new brPoint;
  bas->MSF(sf, m);
  bas->MCV(cv, m);
  bas->MPT(pt, m);
  std::vector<brElem *> loose = {detached, set, sf, cv, pt, bas->MSS(m), bas->MCS(m)};
  std::vector<brPtr<brAtData>> held;
  for (brElem *e : loose) {
    held.emplace_back(new brAtInt("F@PmdIdx"));
    e->SetAttr(held.back(), 1);
    EXPECT_EQ(held.back()->RefCnt(), 2u) << e->ElType();
  }
  bas->DelMdl(m);
  for (size_t i = 0; i < held.size(); i++) EXPECT_EQ(held[i]->RefCnt(), 1u) << i;
}
