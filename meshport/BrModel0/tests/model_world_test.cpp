// The world: opening and closing, libraries, modes, marking bits, the registry and models.
#include <cstring>

#include "brAtValue.h"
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
