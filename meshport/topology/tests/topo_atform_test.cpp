// A property library that keeps the property names in their journalled '@' forms, started as
// the first of its process: attributes of older model files are brought to those forms, where
// the library's own operations find them. Its own program: the switch of the names holds for
// the rest of the process.
#include <cstring>

#include "brAtValue.h"
#include "brPropKey.h"
#include "brPropOp.h"
#include "topo_fixture.h"

namespace {

TEST_F(TopoTest, OldPropertyNamesTakeTheFormsOfALibrarySetSo) {
  ASSERT_EQ(brPropKeySwitched(), 0) << "a library set so has started before in this process";
  brPropOp *op = new brPropOp(1);
  ASSERT_EQ(w->AddFile(op), 0);
  ASSERT_EQ(w->Lib(0), op);
  ASSERT_STREQ(brPropKey(2), "M@MtlTab");
  brShell *s = bas->MVFS(m)->HfVx()->VxShl();
  // A material table and a visibility mark as an older writer left them, under the '!' names.
  brMaterial mat;
  ASSERT_EQ(op->SetMtlTab(m, mat, 0), 1);
  brPtr<brAtData> tab = m->DelAttr("M@MtlTab", 1);
  ASSERT_TRUE(tab);
  const_cast<char *>(tab->AtName())[1] = '!';
  m->SetAttr(tab, 1);
  brPtr<brAtData> mark(new brAtInt("_!VisOff"));
  int one = 1;
  mark->SetData(&one, 1);
  s->SetAttr(mark, 1);
  ASSERT_EQ(op->GetMtlNum(m, nullptr), 0);
  ASSERT_EQ(op->IsVisOff(s), 0);

  bas->NewLcHst(m);
  m->LcHst()->Open(0, 0);
  EXPECT_EQ(bas->MigrateAttr(m, 0, 0), 1);
  // Taking the old forms away leaves no record (their names are of kind 0); setting the registered
  // ones does, table before visibility.
  EXPECT_EQ(Notes(), (std::vector<std::string>{"SETAT 0,42 M@MtlTab", "SETAT 1,40 _@VisOff"}));
  EXPECT_FALSE(m->FindAttr("M!MtlTab"));
  EXPECT_EQ(m->FindAttr("M@MtlTab"), tab);  // the same table object, renamed
  EXPECT_EQ(op->GetMtlNum(m, nullptr), 1);
  EXPECT_FALSE(s->FindAttr("_!VisOff"));
  brPtr<brAtData> now = s->FindAttr("_@VisOff");
  ASSERT_TRUE(now);
  EXPECT_EQ(typeid(*now), typeid(*w->FindAttr("_@VisOff")));
  ASSERT_EQ(now->AtSize(), 1);
  EXPECT_EQ(*static_cast<int const *>(now->AtData()), 1);
  EXPECT_EQ(op->IsVisOff(s), 1);
  // Nothing of the old forms is left to change.
  EXPECT_EQ(bas->MigrateAttr(m, 0, 0), 0);
}

}  // namespace
