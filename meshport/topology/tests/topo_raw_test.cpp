// Raw topology, geometry and mark operations: numbering, the states that the kill operations
// demand, what they report to the history, and the kernel objects by level.
#include <memory>
#include <set>
#include <typeinfo>

#include "brAtValue.h"
#include "brPropAttr.h"
#include "brSfLib.h"
#include "topo_fixture.h"

namespace {

// A bicubic composite surface: a datum that a model numbers and that elements share.
brSurface Patch(brWorld *w) {
  double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  brVector net[16];
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) net[j * 4 + i] = brVector(i, j, 0.1 * i * j);
  return w->SfLibCell.InUse->CompoIdx(4, 4, knots, knots, net, 0.0);
}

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
  brShell *s = v[0]->VxShl();
  ASSERT_NE(h->HfLp()->LpHf(), h);
  EXPECT_THROW(bas->MRKHFLP(h), brErrHstClosed);
  EXPECT_THROW(bas->MVFS(m), brErrHstClosed);
  EXPECT_THROW(bas->MRKFC(s->TopFc()->NextFc(), 1), brErrHstClosed);
  EXPECT_THROW(eu->MEF(Hf(v[1], v[0]), Hf(v[3], v[2]), nullptr), brErrHstClosed);
  EXPECT_EQ(Signature(), before);
  EXPECT_EQ(m->MaxEdID(), maxEd);
  EXPECT_EQ(Invariants(), "");
  EXPECT_TRUE(Notes().empty());
}

// A collection's type takes the low three bits of the type given; the record keeps the type
// as given, and only a type of 0 is left unrecorded.
TEST_F(TopoTest, SetTypeRecordsTheTypeAsGiven) {
  Record();
  brSfSet *ss = bas->MSS(m);
  brCvSeq *cs = bas->MCS(m);
  struct Row {
    int type, kept;
    std::vector<std::string> notes;
  } const rows[] = {{0, 0, {}}, {2, 2, {"TTYSS 1,2", "TTYCS 1,2"}}, {9, 1, {"TTYSS 1,9", "TTYCS 1,9"}},
                    {8, 0, {"TTYSS 1,8", "TTYCS 1,8"}}};
  for (Row const &r : rows) {
    m->LcHst()->Close(0, nullptr);
    m->LcHst()->Open(0, 1);
    bas->TTYSS(ss, r.type);
    bas->TTYCS(cs, r.type);
    EXPECT_EQ(ss->SsType(), r.kept) << r.type;
    EXPECT_EQ(cs->CsType(), r.kept) << r.type;
    EXPECT_EQ(Notes(), r.notes) << r.type;
    bas->DTYSS(ss);
    bas->DTYCS(cs);
  }
}

// On a closed history a call that changes nothing returns as on an open one, and a call that
// its own checks refuse reports their error: the history is asked only before a change.
TEST_F(TopoTest, ClosedHistoryAnswersCallsThatChangeNothing) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  Record();
  brSfSet *set = bas->MSS(m);
  m->LcHst()->Close(0, nullptr);
  std::string before = Signature();
  brFace *top = s->TopFc(), *other = top->NextFc();
  brLoop *outer = top->OutLp();
  brHalf *lpHf = outer->LpHf();
  EXPECT_NO_THROW(bas->TTYSS(set, 0));
  EXPECT_EQ(bas->DTYSS(set), 0);
  brLoop *out = nullptr;
  EXPECT_EQ(bas->RINGMV(outer, top, &out), top);
  EXPECT_EQ(out, outer);
  EXPECT_FALSE(bas->DELAT(top, "F!NoSuch"));
  EXPECT_EQ(bas->MRKFC(top, 1), top);
  EXPECT_EQ(bas->MRKHFLP(lpHf), lpHf);
  // The edge of a half-edge that is no loop's first: KEV's own check refuses it.
  brHalf *h = lpHf->NextHf();
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->KEV(h); }), "brBasic0Topo:62");
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->SEPSHL(other); }), "brBasic0Shl:10");
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->MRGSHL(s, top); }), "brBasic0Shl:20");
  EXPECT_EQ(Signature(), before);
  EXPECT_EQ(Invariants(), "");
  // What would change is still refused.
  EXPECT_THROW(bas->TTYSS(set, 1), brErrHstClosed);
  EXPECT_THROW(bas->MRKFC(other, 1), brErrHstClosed);
  EXPECT_EQ(Signature(), before);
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

// Each mark designates its element, returns the one designated before and records the change;
// marking the designated element again, or an element that designates nothing, records nothing.
TEST_F(TopoTest, MarksOfLayersGroupsLoopsAndDataDesignateAndRecord) {
  std::vector<brVertex *> v;
  brFace *f = HoledFace(v);
  brLayer *l1 = bas->GENLYR(m), *l2 = bas->GENLYR(m);
  brGroup *g1 = bas->GENGRP(m), *g2 = bas->GENGRP(m);
  brSurface patch = Patch(w);
  brSurface *sa = new brSurface(patch), *sb = new brSurface;
  bas->MSF(sa, m);
  bas->MSF(sb, m);
  bas->CSF(sa, sb, 0);
  brPoint pt = P(1, 2, 3);
  brPoint *pa = new brPoint(pt), *pb = new brPoint;
  bas->MPT(pa, m);
  bas->MPT(pb, m);
  bas->CPT(pa, pb);
  brLoop *outer = f->OutLp(), *first = f->TopLp(), *hole = first->NextLp();
  ASSERT_NE(hole, nullptr);
  brCurve *autoCv = Hf(v[0], v[1])->HfEd()->EdCv();
  ASSERT_TRUE(autoCv && autoCv->TstAuto());
  Record();
  // was: what the mark returned; now: the designation after it.
  auto top = [&](brElem const *was, std::function<brElem const *()> now, brElem *x, brElem *d,
                 std::string const &rec) {
    EXPECT_EQ(was, d) << rec;
    EXPECT_EQ(now(), x) << rec;
    EXPECT_EQ(Notes().back(), rec + " " + std::to_string(x->ElID()) + "," + std::to_string(d->ElID()));
  };
  brLayer *topLyr = m->TopLyr(), *otherLyr = topLyr == l1 ? l2 : l1;
  top(bas->MRKLYR(otherLyr), [&] { return m->TopLyr(); }, otherLyr, topLyr, "MRKLYR");
  brGroup *topGrp = m->TopGrp(), *otherGrp = topGrp == g1 ? g2 : g1;
  top(bas->MRKGRP(otherGrp), [&] { return m->TopGrp(); }, otherGrp, topGrp, "MRKGRP");
  top(bas->MRKLP(hole), [&] { return f->TopLp(); }, hole, first, "MRKLP");
  EXPECT_EQ(f->OutLp(), outer);  // the outer loop stays what it was
  top(bas->MRKSD(sb), [&] { return sb->SfData()->GmElem(); }, sb, sa, "MRKSD");
  top(bas->MRKPD(pb), [&] { return pb->PtData()->GmElem(); }, pb, pa, "MRKPD");
  size_t n = Notes().size();
  EXPECT_EQ(n, 5u);
  // Again on the designated elements: each returns itself and nothing is recorded.
  EXPECT_EQ(bas->MRKLYR(otherLyr), otherLyr);
  EXPECT_EQ(bas->MRKGRP(otherGrp), otherGrp);
  EXPECT_EQ(bas->MRKLP(hole), hole);
  EXPECT_EQ(bas->MRKSD(sb), sb);
  EXPECT_EQ(bas->MRKPD(pb), pb);
  // An automatic curve designates nothing; a 3-D point or curve passes the check unchanged.
  EXPECT_EQ(bas->MRKCD(autoCv), autoCv);
  EXPECT_EQ(bas->MRKPT(pa), pa);
  EXPECT_EQ(bas->MRKCV(autoCv), autoCv);
  EXPECT_EQ(Notes().size(), n);
  // In a parameter space the check refuses.
  brSurface base;
  base.SetPlane(brVector(0, 0, 0), brVector(0, 0, 1));
  brPoint uv;
  uv.SetPnt(0.25, 0.5, base);
  brCurve prm;
  prm.SetLine(brVector(0, 0, 0), brVector(1, 1, 0), base.SfData());
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->MRKPT(&uv); }), "brBasic0Elem:310");
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->MRKCV(&prm); }), "brBasic0Elem:300");
  // On a closed history a mark is refused before the designation moves.
  m->LcHst()->Close(0, nullptr);
  EXPECT_THROW(bas->MRKLYR(topLyr), brErrHstClosed);
  EXPECT_THROW(bas->MRKGRP(topGrp), brErrHstClosed);
  EXPECT_THROW(bas->MRKLP(first), brErrHstClosed);
  EXPECT_THROW(bas->MRKSD(sa), brErrHstClosed);
  EXPECT_THROW(bas->MRKPD(pa), brErrHstClosed);
  EXPECT_EQ(m->TopLyr(), otherLyr);
  EXPECT_EQ(m->TopGrp(), otherGrp);
  EXPECT_EQ(f->TopLp(), hole);
  EXPECT_EQ(sb->SfData()->GmElem(), sb);
  EXPECT_EQ(pb->PtData()->GmElem(), pb);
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

// Elements share a datum only through its designated element, and give it up only as the
// designated element: CSF and USF, CCV and UCV called directly.
TEST_F(TopoTest, DatumSharingGoesThroughTheDesignatedElement) {
  std::string const site = "brBasic0Geom:";
  brSurface patch = Patch(w);
  ASSERT_EQ(patch.SfType(), 3);
  brSurface *a = new brSurface(patch), *b = new brSurface, *c = new brSurface, *loose = new brSurface;
  bas->MSF(a, m);
  bas->MSF(b, m);
  bas->MSF(c, m);
  brSfData *d = a->SfData();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GmElem(), a);
  unsigned const held = d->RefCnt();
  // A surface attached without a datum is automatic: it neither takes nor gives one.
  brSurface *derived = new brSurface;
  bas->MSF(derived, m);
  bas->TSF3(bas->MVFS(m)->HfLp()->LpFc(), derived);
  ASSERT_TRUE(derived->TstAuto());
  Record();
  // Each refusal leaves the model and the history as they were.
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->CSF(loose, b, 0); }), site + "70");
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->CSF(b, c, 0); }), site + "72");  // no datum to give
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->USF(a, nullptr); }), site + "81");  // alone in its ring
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->USF(loose, nullptr); }), site + "80");
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->CSF(a, derived, 0); }), site + "71");
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->USF(derived, nullptr); }), site + "81");
  EXPECT_TRUE(Notes().empty());
  bas->CSF(a, b, 1);
  EXPECT_EQ(b->SfData(), d);
  EXPECT_TRUE(b->TstNorm());
  EXPECT_EQ(d->RefCnt(), held + 1);
  EXPECT_EQ(d->GmElem(), a);
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->CSF(a, b, 0); }), site + "72");  // b has one now
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->CSF(b, c, 0); }), site + "73");  // b is not designated
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->USF(b, nullptr); }), site + "82");
  EXPECT_EQ(b->SfData(), d);
  EXPECT_EQ(Notes(), (std::vector<std::string>{"CSF 1,2,1"}));
  // Designated, b gives the datum back to its ring predecessor with its normal flag.
  EXPECT_EQ(bas->MRKSD(b), a);
  int rev = -1;
  EXPECT_EQ(bas->USF(b, &rev), a);
  EXPECT_EQ(rev, 1);
  EXPECT_EQ(b->SfData(), nullptr);
  EXPECT_FALSE(b->TstNorm());
  EXPECT_EQ(d->RefCnt(), held);
  EXPECT_EQ(d->GmElem(), a);
  EXPECT_EQ(Notes(), (std::vector<std::string>{"CSF 1,2,1", "MRKSD 2,1", "USF 1,2,1"}));
  delete loose;

  // Curves: the same, and the copy carries the tolerance that UCV demands of the ring.
  brVector cp[4] = {brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, 1, 0), brVector(3, 0, 0)};
  brCurve bez;
  bez.SetBez3(cp, 0.001);
  brCurve *p = new brCurve(bez), *q = new brCurve, *r = new brCurve;
  bas->MCV(p, m);
  bas->MCV(q, m);
  bas->MCV(r, m);
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->CCV(q, r, 0); }), site + "92");
  bas->CCV(p, q, 0);
  EXPECT_EQ(q->CvData(), p->CvData());
  EXPECT_EQ(q->CvTol(), 0.001);
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->CCV(q, r, 0); }), site + "93");
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->UCV(q, nullptr); }), site + "102");
  EXPECT_EQ(bas->MRKCD(q), p);
  brGmBuild::TolOf(q) = 0.002;
  EXPECT_EQ(ErrorSite<brErrInvBasic>([&] { bas->UCV(q, nullptr); }), site + "105");
  EXPECT_EQ(q->CvData(), p->CvData());
  brGmBuild::TolOf(q) = 0.001;
  EXPECT_EQ(bas->UCV(q, &rev), p);
  EXPECT_EQ(rev, 0);
  EXPECT_EQ(q->CvData(), nullptr);
  EXPECT_EQ(brGmBuild::TolOf(q), 0.0);
  std::vector<std::string> n = Notes();
  EXPECT_EQ(std::vector<std::string>(n.end() - 3, n.end()),
            (std::vector<std::string>{"CCV 1,2,0", "MRKCD 2,1", "UCV 1,2,0"}));
}

// The make and kill records of a curve carry it with its tolerance in both forms, so that what
// they hold passes the curve's own check, and undo and redo give the model back that curve.
TEST_F(TopoTest, CurveRecordsKeepTheCurvesTolerance) {
  double const tol = m->MdlTol();  // what every curve of the model has
  ASSERT_GT(tol, 0.0);
  brVector cp[4] = {brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, 1, 0), brVector(3, 0, 0)};
  brCurve *c = new brCurve;
  c->SetBez3(cp, tol);
  bas->NewLcHst(m);
  brHistory *h = m->LcHst();
  h->Open(0, 1);
  bas->MCV(c, m);
  int const id = c->ElID();
  h->Close(0, nullptr);
  h->Open(0, 1);
  bas->KCV(c);
  delete c;
  brOpData *kcv = h->CtNode()->Op(0);
  h->Close(0, nullptr);
  // Each form of the record, read back, holds a copy of the curve that passes its own check.
  brCurve const *held = static_cast<brOpKCV const *>(kcv)->Elem();
  ASSERT_TRUE(held);
  EXPECT_EQ(held->CvTol(), tol);
  for (brBool text : {brBool(1), brBool(0)}) {
    SCOPED_TRACE(text);
    int len = 0, used = 0;
    char *buf = kcv->Encode(text, 0, &len);
    std::string stored(buf, static_cast<size_t>(len));
    std::free(buf);
    stored += '\n';  // stored records are never the last byte of their buffer
    brPtr<brOpData> back(kcv->Decode(2, text, 0, stored.data(), static_cast<int>(stored.size()), &used));
    ASSERT_TRUE(back);
    brCurve const *read = static_cast<brOpKCV const *>(static_cast<brOpData *>(back))->Elem();
    EXPECT_EQ(read->CvTol(), tol);
    EXPECT_NO_THROW(read->Check());
  }
  // Undo of the kill makes the curve again under its number, with its tolerance; redo kills it.
  h->Undo();
  brCurve *again = static_cast<brCurve *>(m->FindElem(id, EL_CURVE));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->CvTol(), tol);
  EXPECT_NO_THROW(again->Check());
  h->Redo();
  EXPECT_FALSE(m->FindElem(id, EL_CURVE));
  h->Undo();
  h->Undo();
  EXPECT_FALSE(m->FindElem(id, EL_CURVE));
  h->Redo();
  again = static_cast<brCurve *>(m->FindElem(id, EL_CURVE));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->CvTol(), tol);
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

// Clearing the caches of a face or an edge marks it and its shell as modified, clears the cache
// bits of its surface or curve and drops a datum only where it is derived on demand; the marks
// around a face and a vertex reach the faces and edges their rules name.
TEST_F(TopoTest, CachesClearOnFacesEdgesAndTheirNeighbours) {
  int const bit = w->NewWorkBit(1);
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  auto clearAll = [&] {
    s->ClrWork(static_cast<unsigned>(bit));
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      f->ClrWork(static_cast<unsigned>(bit));
      f->SetWork(4u);
      if (f->FcSf()) f->FcSf()->SetWork(12u);
    }
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      e->ClrWork(static_cast<unsigned>(bit));
      e->SetWork(4u);
      if (e->EdCv()) e->EdCv()->SetWork(12u);
    }
  };
  auto cached = [&](brFace *f) { return f->TstWork(4u) != 0; };
  brFace *top = LoopWith(v[4], v[5])->LpFc();
  if (!top->FcSf()) {
    brSurface *a = new brSurface;
    bas->MSF(a, m);
    bas->TSF3(top, a);
  }
  brSurface *autoSf = top->FcSf();
  ASSERT_TRUE(autoSf->TstAuto());
  ASSERT_TRUE(autoSf->HasData());

  // An automatic surface lets its derived datum go.
  clearAll();
  bas->ClrFcCache(top);
  EXPECT_FALSE(cached(top));
  EXPECT_EQ(autoSf->TstWork(12u), 0u);
  EXPECT_EQ(brGmBuild::DataOf(autoSf), nullptr);
  EXPECT_TRUE(top->TstWork(static_cast<unsigned>(bit)));
  EXPECT_TRUE(s->TstWork(static_cast<unsigned>(bit)));

  // A face without a surface only loses its own cache bit: no modification mark.
  brHalf *h = bas->MVFS(m);
  brFace *bare = h->HfLp()->LpFc();
  bare->SetWork(4u);
  bare->ClrWork(static_cast<unsigned>(bit));  // MVFS marked it
  bas->ClrFcCache(bare);
  EXPECT_FALSE(cached(bare));
  EXPECT_FALSE(bare->TstWork(static_cast<unsigned>(bit)));
  // A surface with a datum of its own keeps it.
  brSurface *own = new brSurface(Patch(w));
  bas->MSF(own, m);
  bas->TSF3(bare, own);
  brSfData *d = own->SfData();
  bare->SetWork(4u);
  own->SetWork(12u);
  bas->ClrFcCache(bare);
  EXPECT_FALSE(cached(bare));
  EXPECT_EQ(own->TstWork(12u), 0u);
  EXPECT_EQ(own->SfData(), d);
  EXPECT_TRUE(bare->TstWork(static_cast<unsigned>(bit)));
  EXPECT_TRUE(bare->FcShl()->TstWork(static_cast<unsigned>(bit)));

  // An edge: its curve's cache bits go, its own cache bit stays; a curve with a datum of its
  // own keeps it. An edge without a curve is left alone.
  brVertex *v0 = h->HfVx();
  bas->MEV(h);
  brEdge *e = v0->VxHf()->HfEd();
  ASSERT_NE(e, nullptr);
  e->SetWork(4u);
  e->ClrWork(static_cast<unsigned>(bit));
  bas->ClrEdCache(e);
  EXPECT_FALSE(e->TstWork(static_cast<unsigned>(bit)));
  brVector cp[4] = {brVector(0, 0, 0), brVector(1, 1, 0), brVector(2, 1, 0), brVector(3, 0, 0)};
  brCurve bez;
  bez.SetBez3(cp, 0.0);
  brCurve *cv = new brCurve(bez);
  bas->MCV(cv, m);
  bas->TCV3(e, cv);
  brCvData *cd = cv->CvData();
  e->ClrWork(static_cast<unsigned>(bit));
  cv->SetWork(12u);
  bas->ClrEdCache(e);
  EXPECT_EQ(cv->TstWork(12u), 0u);
  EXPECT_EQ(cv->CvData(), cd);
  EXPECT_TRUE(e->TstWork(4u));
  EXPECT_TRUE(e->TstWork(static_cast<unsigned>(bit)));

  // Around a face: its neighbours across its edges too, only in a control-mesh set.
  brSfSet *set = s->ShlSs();
  if (!set) {
    set = bas->MSS(m);
    bas->TSS(s, set);
  }
  brFace *bottom = LoopWith(v[3], v[2])->LpFc();
  auto stillCached = [&] {
    int n = 0;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) n += cached(f);
    return n;
  };
  struct Row {
    int type, neighbours, left;
  } rows[] = {{0, 1, 5}, {1, 0, 5}, {1, 1, 1}};
  for (Row const &r : rows) {
    bas->DTYSS(set);
    bas->TTYSS(set, r.type);
    clearAll();
    bas->SetFcMark(top, r.neighbours);
    EXPECT_EQ(stillCached(), r.left) << r.type << " " << r.neighbours;
    EXPECT_FALSE(cached(top));
    EXPECT_TRUE(cached(bottom)) << r.type << " " << r.neighbours;
  }
  bas->DTYSS(set);

  // Around a vertex: the three faces and the three edges that meet at a corner of the cube.
  clearAll();
  bas->SetVxFcMark(v[0], 0);
  std::set<brFace *> faces;
  std::set<brEdge *> edges;
  brHalf *h0 = v[0]->VxHf(), *x = h0;
  do {
    faces.insert(x->HfLp()->LpFc());
    edges.insert(x->HfEd());
    x = x->MateHf()->NextHf();
  } while (x != h0);
  ASSERT_EQ(faces.size(), 3u);
  ASSERT_EQ(edges.size(), 3u);
  for (brEdge *k : edges) ASSERT_NE(k->EdCv(), nullptr);
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) EXPECT_EQ(cached(f), !faces.count(f));
  for (brEdge *k = s->TopEd(); k; k = k->NextEd()) {
    EXPECT_EQ(k->EdCv()->TstWork(12u) != 0, !edges.count(k));
    EXPECT_EQ(k->TstWork(static_cast<unsigned>(bit)) != 0, edges.count(k) != 0);
  }
  w->FreeWorkBit(bit);
}

// Attributes of type 1 go, those of type 0 and the property attributes stay.
TEST_F(TopoTest, DelElemAttrSparesTypeZeroAndProperties) {
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  brFace *f = s->TopFc();
  brPtr<brAtData> one(new brAtInt("F@PmdIdx")), zero(new brAtInt("F!Keep")), prop(new brAtPropIdx("_@VisOff"));
  f->SetAttr(one, 1);
  f->SetAttr(zero, 1);
  f->SetAttr(prop, 1);
  ASSERT_EQ(f->AllAttr().Size(), 3);
  bas->DelElemAttr(f);
  EXPECT_FALSE(f->FindAttr("F@PmdIdx"));
  EXPECT_EQ(f->FindAttr("F!Keep"), zero);
  EXPECT_EQ(f->FindAttr("_@VisOff"), prop);
}

// A layer taken down: out of its parent, its children, groups and shells released, marked as
// the top layer and deleted, in that order.
TEST_F(TopoTest, UnlinkLyrReleasesEveryRelationThenDeletes) {
  std::vector<brVertex *> v, u;
  brShell *s1 = Cube(v), *s2 = Cube(u, 2);
  brLayer *parent = bas->GENLYR(m), *l = bas->GENLYR(m), *child = bas->GENLYR(m), *other = bas->GENLYR(m);
  brGroup *g = bas->GENGRP(m);
  bas->ADDLYR(parent, l, nullptr);
  bas->ADDLYR(l, child, nullptr);
  bas->ADDLGRP(l, g, nullptr);
  bas->ADDLSHL(l, s1, nullptr);
  bas->ADDLSHL(l, s2, nullptr);
  brPtr<brAtData> odr(new brAtInt("Y@LyrOdr"));
  int k[4] = {0, 1, 2, 2};
  odr->SetData(k, 4);
  eu->SetAttr(l, odr);
  int id = l->ElID();
  ASSERT_EQ(m->TopLyr(), other);
  Record();
  bas->UnlinkLyr(l);
  auto n = [](brElem const *e) { return std::to_string(e->ElID()); };
  std::vector<std::string> notes = Notes();
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0].substr(0, 5), "DELAT");
  EXPECT_EQ(std::vector<std::string>(notes.begin() + 1, notes.end()),
            (std::vector<std::string>{"RELLYR " + n(parent) + "," + std::to_string(id) + ",0",
                                      "RELLYR " + std::to_string(id) + "," + n(child) + ",0",
                                      "RELLGRP " + std::to_string(id) + "," + n(g) + ",0",
                                      "RELLSHL " + std::to_string(id) + "," + n(s1) + "," + n(s2),
                                      "RELLSHL " + std::to_string(id) + "," + n(s2) + ",0",
                                      "MRKLYR " + std::to_string(id) + "," + n(other),
                                      "DELLYR " + std::to_string(id)}));
  EXPECT_EQ(m->FindElem(id, EL_LAYER), nullptr);
  EXPECT_EQ(parent->TopChLyr(), nullptr);
  EXPECT_EQ(child->PrLyr(), nullptr);
  EXPECT_EQ(s1->ShlLyrNum(), 0);
  EXPECT_EQ(s2->ShlLyrNum(), 0);
  EXPECT_EQ(g->GrpLyrNum(), 0);
}

}  // namespace

// Geometry the model registered that no element holds (made and never attached, or attached and
// detached again) belongs to the model alone: it goes when the model goes, or when its element
// table is emptied ahead of the rest (a model taken down in two steps). Each piece holds a value
// whose count shows whether the piece was destroyed.
TEST_F(TopoTest, LooseGeometryGoesWithItsModel) {
  for (bool tableFirst : {false, true}) {
    SCOPED_TRACE(tableFirst ? "table emptied first" : "model deleted");
    if (tableFirst) m = bas->NewMdl(0);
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
    brPtr<brAtData> onFace(new brAtInt("F@PmdIdx"));
    f->SetAttr(onFace, 1);
    int fid = f->ElID();
    if (tableFirst) {
      brTpBuild::EmptyTable(m);
      for (size_t i = 0; i < held.size(); i++) EXPECT_EQ(held[i]->RefCnt(), 1u) << i;
      // The elements held by others stay, found no more by id; the model is still walked.
      EXPECT_EQ(m->FindElem(fid, EL_FACE), nullptr);
      EXPECT_EQ(m->ElHash()->Live(), 0);
      EXPECT_EQ(onFace->RefCnt(), 2u);
      EXPECT_EQ(m->TopShl()->TopFc(), f);
    } else {
      EXPECT_EQ(m->FindElem(fid, EL_FACE), f);
    }
    bas->DelMdl(m);
    for (size_t i = 0; i < held.size(); i++) EXPECT_EQ(held[i]->RefCnt(), 1u) << i;
    EXPECT_EQ(onFace->RefCnt(), 1u);
  }
}

namespace {

// Each kill operation in the state its make operation left, with exactly one thing of that
// state undone (a curve or point kept, a designation moved, a face or loop not the one made):
// the kill names its check and changes nothing. The same state with nothing undone is killed.
TEST_F(TopoTest, KillOperationsNameTheCheckThatRefusesAndChangeNothing) {
  auto noCurve = [&](brEdge *e) {
    brCurve *c = e->EdCv();
    bas->DCV3(c);
    bas->DelCv(c);
  };
  auto noPoint = [&](brVertex *x) {
    brPoint *p = x->VxPt();
    bas->DPT3(p);
    bas->DelPt(p);
  };
  auto withSurface = [&](brFace *f) {
    brSurface *s = new brSurface;
    bas->MSF(s, m);
    bas->TSF3(f, s);
  };
  // MVE on a cube edge: KVE takes the new edge and vertex back.
  auto kve = [&](bool curve, bool point) -> std::function<void()> {
    std::vector<brVertex *> v;
    Cube(v);
    brPoint mid = P(0.5, 0, 0);
    brHalf *h = Hf(v[0], v[1]);
    eu->MVE(h, &mid);
    brHalf *hB = h->MateHf()->NextHf();
    if (!curve) noCurve(hB->HfEd());
    if (!point) noPoint(hB->HfVx());
    return [=, this] { bas->KVE(hB); };
  };
  // SVME at a cube corner (one half-edge moves to the new vertex): JVKE joins them again.
  auto jvke = [&](bool curve, bool point, bool otherVxHf) -> std::function<void()> {
    std::vector<brVertex *> v;
    Cube(v);
    brHalf *h1 = v[0]->VxHf(), *h2 = h1->MateHf()->NextHf();
    eu->SVME(h1, h2);
    brHalf *a = h2->PrevHf(), *b = a->MateHf();
    if (!curve) noCurve(a->HfEd());
    if (!point) noPoint(a->HfVx());
    if (otherVxHf) bas->MRKHFVX(h1);  // h1 starts at the new vertex too
    return [=, this] { bas->JVKE(a, b); };
  };
  // A spoke into the top face: KEMR turns its far end into a ring of its own.
  auto kemr = [&](bool curve) -> std::function<void()> {
    std::vector<brVertex *> v;
    Cube(v);
    brPoint inside = P(0.5, 0.5, 1);
    brHalf *h = HfFromTo(LoopWith(v[4], v[5]), v[4], v[5]);
    eu->MEV(h, &inside, nullptr);
    brHalf *b = h->PrevHf(), *a = b->MateHf();
    bas->MRKHFLP(a);
    if (!curve) noCurve(a->HfEd());
    return [=, this] { bas->KEMR(a, b); };
  };
  // MEF across a cube face: KEF takes the edge and the new face back.
  auto kef = [&](bool surface) -> std::function<void()> {
    std::vector<brVertex *> v;
    Cube(v);
    brHalf *h2 = Hf(v[3], v[2]);
    eu->MEF(Hf(v[1], v[0]), h2, nullptr);
    brHalf *a = h2->PrevHf(), *b = a->MateHf();
    noCurve(a->HfEd());
    if (surface) withSurface(b->HfLp()->LpFc());
    return [=, this] { bas->KEF(a, b); };
  };
  // MEF of one half-edge with itself: an edge from a vertex to itself whose one side is alone
  // in the new loop. Killed from that side, the face that would go is the old one, whose ring
  // holds more than the edge: every other designation is set for it.
  auto kefLoneSide = [&]() -> std::function<void()> {
    std::vector<brVertex *> v;
    Cube(v);
    brHalf *h = Hf(v[1], v[0]);
    eu->MEF(h, h, nullptr);
    brHalf *hA = h->PrevHf(), *hB = hA->MateHf();
    brEdge *e = hA->HfEd();
    noCurve(e);
    bas->XCHGHF(e);
    bas->MRKHFVX(hA);
    bas->MRKFC(hA->HfLp()->LpFc(), 0);
    return [=, this] { bas->KEF(hB, hA); };
  };
  // A hole of the 4 x 2 face: as a hole it is no face's outer loop; made the outer loop of a
  // face of its own by MFKRH, KFMRH makes it a hole again.
  auto kfmrh = [&](bool asHole, bool surface) -> std::function<void()> {
    std::vector<brVertex *> v;
    brFace *f = HoledFace(v);
    brLoop *hole = f->TopLp() != f->OutLp() ? f->TopLp() : f->TopLp()->NextLp();
    if (asHole) {
      brFace *back = LoopWith(v[1], v[0])->LpFc();
      bas->MRKFC(f, 0);
      return [=, this] { bas->KFMRH(back, hole); };
    }
    bas->MRKLP(hole);
    bas->MFKRH(hole);
    if (surface) withSurface(hole->LpFc());
    return [=, this] { bas->KFMRH(f, hole); };
  };
  // MVFS, then an edge whose removal by KEMR leaves two rings of one half-edge each: the face's
  // top half-edge is not in its outer loop.
  auto kvfs = [&](bool twoRings, bool surface) -> std::function<void()> {
    brHalf *h = bas->MVFS(m);
    if (twoRings) {
      bas->MEV(h);
      brHalf *hB = h->PrevHf();
      bas->MRKHFLP(h);
      bas->KEMR(h, hB);
      return [=, this] { bas->KVFS(hB); };
    }
    if (surface) withSurface(h->HfLp()->LpFc());
    return [=, this] { bas->KVFS(h); };
  };
  struct Case {
    char const *name;
    std::function<std::function<void()>()> make;
    char const *site;
  };
  std::vector<Case> cases = {
      {"KVE, curve kept", [&] { return kve(true, false); }, "brBasic0Topo:88"},
      {"KVE, point kept", [&] { return kve(false, true); }, "brBasic0Topo:89"},
      {"KVE", [&] { return kve(false, false); }, "no error"},
      {"JVKE, curve kept", [&] { return jvke(true, false, false); }, "brBasic0Topo:108"},
      {"JVKE, point kept", [&] { return jvke(false, true, false); }, "brBasic0Topo:109"},
      {"JVKE, new vertex designates another half-edge", [&] { return jvke(false, false, true); }, "brBasic0Topo:105"},
      {"JVKE", [&] { return jvke(false, false, false); }, "no error"},
      {"KEMR, curve kept", [&] { return kemr(true); }, "brBasic0Topo:147"},
      {"KEMR", [&] { return kemr(false); }, "no error"},
      {"KEF, face with a surface", [&] { return kef(true); }, "brBasic0Topo:130"},
      {"KEF, kept side alone in its ring", kefLoneSide, "brBasic0Topo:127"},
      {"KEF", [&] { return kef(false); }, "no error"},
      {"KFMRH, loop is a hole", [&] { return kfmrh(true, false); }, "brBasic0Topo:160"},
      {"KFMRH, face with a surface", [&] { return kfmrh(false, true); }, "brBasic0Topo:162"},
      {"KFMRH", [&] { return kfmrh(false, false); }, "no error"},
      {"KVFS, half-edge in an inner ring", [&] { return kvfs(true, false); }, "brBasic0Topo:42"},
      {"KVFS, face with a surface", [&] { return kvfs(false, true); }, "brBasic0Topo:44"},
      {"KVFS", [&] { return kvfs(false, false); }, "no error"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    m = bas->NewMdl(0);
    bas->SetCurMdl(m);
    std::function<void()> kill = c.make();
    std::string before = Signature();
    EXPECT_EQ(ErrorSite<brErrInvBasic>(kill), c.site);
    if (std::string(c.site) != "no error") {
      EXPECT_EQ(Signature(), before);
    }
    EXPECT_EQ(Invariants(), "");
  }
}

}  // namespace
