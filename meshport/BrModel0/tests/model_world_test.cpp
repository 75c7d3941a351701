// The world: opening and closing, libraries, modes, marking bits, the registry and models.
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "brAtValue.h"
#include "model_fixture.h"
#include "model_test_env.h"

namespace {

class Lib : public brLib {
public:
  Lib(int kind, int cleanup = 0) : m_kind(kind), m_cleanup(cleanup) {}
  int LibType() const override { return m_kind; }
  int Cleanup(brWorld *) override { return m_cleanup; }

private:
  int m_kind, m_cleanup;
};

// A class with behaviour of its own: class code -1.
class Proto : public brAtInt {
public:
  explicit Proto(char const *n) : brAtInt(n) {}
  brAtClass AtClass() const override { return -1; }
};

// Prototypes that note their name when the last holder lets them go.
std::vector<std::string> gReleased;

class Noted : public brAtInt {
public:
  Noted(char const *n, brAtClass c) : brAtInt(n), m_class(c) {}
  ~Noted() override { gReleased.push_back(AtName()); }
  brAtClass AtClass() const override { return m_class; }

private:
  brAtClass m_class;
};

// A child of the world that is not a model.
class Stray : public brTpEnv {
public:
  explicit Stray(brTpEnv *parent) : brTpEnv(parent) {}
  brElType ElType() const override { return EL_LAYER; }
};

}  // namespace

TEST(World, OpenCloseAndCurrentPointers) {
  EXPECT_EQ(brWorld::Close(), 0);  // nothing open
  ASSERT_EQ(brWorld::Open(nullptr), 0);
  brWorld *first = brCurWorld;
  ASSERT_EQ(brWorld::Open(nullptr), 0);
  brWorld *second = brCurWorld;
  EXPECT_NE(first, second);
  EXPECT_EQ(brCurEps, second->Eps());
  EXPECT_EQ(brCurStr, second->Str());
  brWorld::Close();
  EXPECT_EQ(brCurWorld, nullptr);
  EXPECT_EQ(brCurEps, nullptr);
  // The first one is still alive with its own open count; handed in again it counts up.
  brWorld::Open(first);
  brWorld::Close();
  EXPECT_EQ(brCurWorld, first);
  brWorld::Close();
  EXPECT_EQ(brCurWorld, nullptr);
}

class WorldTest : public ModelTest {};

TEST_F(WorldTest, LibrariesModesAndMarkingBits) {
  Lib *a = new Lib(4), *b = new Lib(4), *bad = new Lib(16);
  EXPECT_EQ(world->AddFile(a), 0);
  EXPECT_EQ(world->AddFile(b), -1);
  EXPECT_EQ(world->AddFile(bad), -1);
  EXPECT_EQ(world->AddFile(nullptr), -1);
  EXPECT_EQ(world->Lib(4), a);
  delete b;
  delete bad;

  world->SetMode(0x1, 1);
  world->SetMode(0x3, 1);
  EXPECT_EQ(world->Mode() & 0x3u, 0x1u);
  world->SetMode(0x3, 0);
  EXPECT_EQ(world->Mode() & 0x3u, 0u);
  world->SetMode(0x8, 1);
  EXPECT_EQ(world->TstClrMode(0x8), 1);
  EXPECT_EQ(world->TstMode(0x8), 0);

  int masks[9];
  for (int &m : masks) m = world->NewWorkBit(1);
  for (int i = 0; i < 8; i++) EXPECT_EQ(masks[i], 1 << (8 + i));
  EXPECT_EQ(masks[8], 0);
  EXPECT_EQ(world->MdfWork() & 0xFF00, 0xFF00);
  world->FreeWorkBit(masks[2]);
  EXPECT_EQ(world->NewWorkBit(0), masks[2]);
  for (int i = 0; i < 8; i++) world->FreeWorkBit(masks[i]);
  EXPECT_EQ(world->Work(), 0u);
}

TEST_F(WorldTest, RegistryOrderAndTemporaryNames) {
  EXPECT_EQ(world->RegAttr(brPtr<brAtData>(new Proto("S@A_Last"))), 1);
  EXPECT_EQ(world->RegAttr(brPtr<brAtData>(new Proto("S^B_Temp"))), 1);
  EXPECT_EQ(world->RegAttr(brPtr<brAtData>(new Proto("S@C_Last"))), 1);
  EXPECT_EQ(world->RegAttr(brPtr<brAtData>(new brAtInt("S@D_Valu"))), 1);
  EXPECT_EQ(world->RegAttr(brPtr<brAtData>(new brAtInt("S!E_Zero"))), 1);
  EXPECT_EQ(world->RegAttr(brPtr<brAtData>(new Proto("S@A_Last"))), 0);
  EXPECT_THROW(world->RegAttr(brPtr<brAtData>(new brAtInt("S%Tmp"))), brErrInvAttr);
  char const *order[] = {"S@A_Last", "S@C_Last", "S^B_Temp", "S@D_Valu"};
  ASSERT_EQ(world->AttrSize(1), 4);
  for (int i = 0; i < 4; i++) EXPECT_STREQ(world->FindAttr(i, 1)->AtName(), order[i]);
  EXPECT_FALSE(world->FindAttr(-1, 1));
  EXPECT_FALSE(world->FindAttr(4, 1));
  EXPECT_EQ(world->AttrSize(0), 1);
  EXPECT_TRUE(world->UnregAttr("S@C_Last"));
  EXPECT_FALSE(world->UnregAttr("S@C_Last"));
  EXPECT_FALSE(world->FindAttr("S@C_Last"));
  EXPECT_EQ(world->AttrSize(1), 3);
  // A system name is known by its first eight bytes: asking for a longer name that shares them
  // takes the registered prototype out of the table and of its list together.
  brAtData *const longName = new Proto("F@LongNameA");
  ASSERT_EQ(world->RegAttr(brPtr<brAtData>(longName)), 1);
  EXPECT_EQ(world->AttrSize(1), 4);
  brPtr<brAtData> gone = world->UnregAttr("F@LongNameB");
  EXPECT_EQ(static_cast<brAtData *>(gone), longName);
  EXPECT_FALSE(world->FindAttr("F@LongNameA"));
  EXPECT_EQ(world->AttrSize(1), 3);
  for (int i = 0; i < world->AttrSize(1); i++) EXPECT_NE(static_cast<brAtData *>(world->FindAttr(i, 1)), longName);

  char name[16];
  world->MakeTmpName("G%", name);
  EXPECT_STREQ(name, "G%+++++0");
  world->SetTmpSerial(26);
  world->MakeTmpName("G%", name);
  EXPECT_STREQ(name, "G%++++1A");
  world->SetTmpSerial(0xFFFFFF);
  world->MakeTmpName("H^", name);
  EXPECT_STREQ(name, "H^FFFFFF");
  EXPECT_EQ(world->TmpSerial(), 0);
  EXPECT_THROW(world->MakeTmpName("G#", name), brErrInvAttr);
  EXPECT_THROW(world->MakeTmpName(" %", name), brErrInvAttr);
}

// A model taken down whole frees the half-edges of every loop with their rings: the values on
// the half-edges, edges and vertices are all let go, and the world stays sound.
TEST_F(WorldTest, ModelTakenDownFreesEveryRing) {
  brModel *m = brTpBuild::NewModel(world);
  int id = m->ElID();
  brShell *s = ModelFixture::Build(m, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                   {{{0, 2, 1}}, {{0, 1, 3}}, {{1, 2, 3}}, {{2, 0, 3}}}, ModelFixture::Options());
  size_t values = 0;
  auto note = [&](brElem *e, char const *name) {
    e->SetAttr(brPtr<brAtData>(new Noted(name, 1)), 0);
    values++;
  };
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    brHalf *h0 = f->OutLp()->LpHf(), *h = h0;
    do {
      note(h, "H!Mark");
      h = h->NextHf();
    } while (h != h0);
  }
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) note(e, "E!Mark");
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) note(v, "V!Mark");
  ASSERT_EQ(values, 12u + 6u + 4u);
  gReleased.clear();
  brTpBuild::DelModel(m);
  EXPECT_EQ(gReleased.size(), values);
  EXPECT_EQ(world->FindMdl(id), nullptr);
  EXPECT_EQ(world->Check(), 0);
}

TEST_F(WorldTest, ModelRingIdsAndCleanup) {
  brModel *a = model, *b = brTpBuild::NewModel(world), *c = brTpBuild::NewModel(world);
  EXPECT_EQ(world->TopMdl(), c);
  brArray<brModel *> all = world->AllMdl();
  ASSERT_EQ(all.Size(), 3);
  EXPECT_EQ(all[0], c);
  EXPECT_EQ(all[1], a);
  EXPECT_EQ(all[2], b);
  EXPECT_EQ(a->MdlScl(), 1.0);
  EXPECT_EQ(a->MaxShlID(), 0);
  EXPECT_EQ(a->FindShl(1), nullptr);
  int bid = b->ElID();
  brTpBuild::DelModel(b);
  EXPECT_EQ(world->FindMdl(bid), nullptr);
  EXPECT_EQ(world->TopMdl(), a);
  brModel *d = brTpBuild::NewModel(world);
  all = world->AllMdl();
  ASSERT_EQ(all.Size(), 3);
  EXPECT_EQ(all[0], d);
  EXPECT_EQ(all[1], c);
  EXPECT_EQ(all[2], a);
  EXPECT_EQ(world->Check(), 0);

  Lib *refuse = new Lib(5, -1);
  world->AddFile(refuse);
  EXPECT_EQ(brWorld::Cleanup(world), -1);
  EXPECT_EQ(world->AllMdl().Size(), 3);
}

// Prototypes go kind 1 first, from the last index down, then kind 0 the same way; each is let
// go as it is unregistered.
TEST_F(WorldTest, CleanupUnregistersKindOneLastFirstThenKindZero) {
  struct {
    char const *name;
    brAtClass cls;
  } const protos[] = {{"S!Zero_A", 1}, {"S@One_A", -1}, {"S@Two_A", 1}, {"S!Zero_B", 1},
                      {"S@One_B", -1}, {"S^Tmp_A", -1}, {"S@Two_B", 1}};
  for (auto const &p : protos) ASSERT_EQ(world->RegAttr(brPtr<brAtData>(new Noted(p.name, p.cls))), 1);
  std::vector<std::string> expected;
  for (int kind : {1, 0})
    for (int i = world->AttrSize(kind) - 1; i >= 0; i--) expected.push_back(world->FindAttr(i, kind)->AtName());
  ASSERT_EQ(expected.size(), 7u);
  gReleased.clear();
  EXPECT_EQ(brWorld::Cleanup(world), 0);
  EXPECT_EQ(gReleased, expected);
  EXPECT_EQ(world->AttrSize(0) + world->AttrSize(1), 0);
  EXPECT_EQ(world->TopMdl(), nullptr);
}

// A broken link anywhere below the world ends its check with brErrDestroyed at the site of the
// part that found it; the check passes again once the link is mended.
TEST_F(WorldTest, ChecksThrowDestroyedWhereTheLinkBreaks) {
  brShell *s = ModelFixture::Tetrahedron(model);
  brGroup *a = new brGroup(model), *b = new brGroup(model);
  brTpBuild::Register(model, a);
  brTpBuild::Register(model, b);
  brTpBuild::AddGrp(a, b);
  brShell *t = ModelFixture::Tetrahedron(model);
  brLayer *y = new brLayer(model), *z = new brLayer(model);
  brTpBuild::Register(model, y);
  brTpBuild::Register(model, z);
  brMatrix move;
  move.Move(brVector(1, 2, 3));
  brTpBuild::TrsGrp(b, move);
  ASSERT_EQ(world->Check(), -2);  // sound; the shell has no geometry element
  Stray *stray = nullptr;
  brShell *bare = nullptr;
  brMatrix keptCP;
  // A ring whose first element's predecessor names the element itself, while its successor is
  // another one: the predecessor's successor is not the element.
  auto selfPrev = [](auto *first) {
    return std::make_pair([first] { brTpBuild::PrevOf(first) = first; },
                          [first, prev = brTpBuild::PrevOf(first)] { brTpBuild::PrevOf(first) = prev; });
  };
  auto lyrRing = selfPrev(model->TopLyr());
  auto grpRing = selfPrev(model->TopGrp());
  auto shlRing = selfPrev(t);
  auto fcRing = selfPrev(t->TopFc());
  struct Row {
    char const *what;
    std::function<void()> breakIt, mend;
    char const *file;
    int line;
  } const rows[] = {
      {"world id", [&] { brTpBuild::SetID(world, 5); }, [&] { brTpBuild::SetID(world, 0); }, "brWorld.cpp", 760},
      {"not a model in the model ring", [&] { stray = new Stray(world); }, [&] { delete stray; }, "brWorld.cpp", 770},
      {"layer ring", lyrRing.first, lyrRing.second, "brModel.cpp", 310},
      {"group ring", grpRing.first, grpRing.second, "brModel.cpp", 320},
      {"shell ring", shlRing.first, shlRing.second, "brModel.cpp", 330},
      {"face ring of a shell", fcRing.first, fcRing.second, "brShell.cpp", 420},
      {"model id above the largest", [&] { brTpBuild::SetID(model, world->MaxMdlID() + 1); },
       [&, id = model->ElID()] { brTpBuild::SetID(model, id); }, "brModel.cpp", 300},
      {"shell id above the largest", [&] { brTpBuild::SetID(s, model->MaxShlID() + 1); },
       [&, id = s->ElID()] { brTpBuild::SetID(s, id); }, "brShell.cpp", 400},
      {"registered shell without faces",
       [&] {
         bare = new brShell(model);
         brTpBuild::Register(model, bare);
       },
       [&] {
         brTpBuild::Unregister(model, bare);
         delete bare;
       },
       "brShell.cpp", 410},
      // b is the top group, checked first: it finds its own id wrong.
      {"group id above the largest", [&] { brTpBuild::SetID(b, model->MaxGrpID() + 1); },
       [&, id = b->ElID()] { brTpBuild::SetID(b, id); }, "brGroup.cpp", 500},
      // a is checked after b, which finds its parent gone from the model's table.
      {"parent not registered", [&] { brTpBuild::SetID(a, model->MaxGrpID() + 1); },
       [&, id = a->ElID()] { brTpBuild::SetID(a, id); }, "brGroup.cpp", 510},
      {"placement and its inverse disagree",
       [&] {
         keptCP = *b->MatCP();
         *b->MatCP() = brMatrix();
       },
       [&] { *b->MatCP() = keptCP; }, "brGroup.cpp", 550},
      {"group cycle", [&] { brTpBuild::AddGrp(b, a); }, [&] { brTpBuild::RelGrp(b, a); }, "brModel.cpp", 340},
  };
  for (Row const &r : rows) {
    SCOPED_TRACE(r.what);
    r.breakIt();
    try {
      world->Check();
      ADD_FAILURE() << "no throw";
    } catch (brErrDestroyed const &e) {
      EXPECT_STREQ(e.File(), r.file);
      EXPECT_EQ(e.Line(), r.line);
    } catch (brError const &e) {
      ADD_FAILURE() << (e.ErrName() ? e.ErrName() : "?") << " " << e.File() << ":" << e.Line();
    }
    r.mend();
    try {
      EXPECT_EQ(world->Check(), -2);
    } catch (brError const &e) {
      ADD_FAILURE() << "after mending: " << e.File() << ":" << e.Line();
    }
  }
}
