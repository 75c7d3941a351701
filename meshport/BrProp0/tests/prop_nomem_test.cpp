// Property records and tables when the heap gives nothing: the sites, and the record as it is left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../../BrModel0/tests/model_test_env.h"
#include "brError.h"
#include "brPropAttr.h"
#include "brPropData.h"
#include "brPropTab.h"
#include "kaxAllocFail.h"
#include "kaxErrorSite.h"

namespace {

class PropNoMemoryTest : public ModelTest {};

brMaterial Mtl(char const *name) {
  return brMaterial(name, 0.2, brVector(0.5, 0.5, 0.5), brVector(), 0.2, brVector(1, 1, 1), 0.0);
}

TEST_F(PropNoMemoryTest, RecordAndTableSites) {
  std::string seen;
  // A new name that cannot be copied leaves the name the record had.
  brMaterial m = Mtl("old");
  {
    KaxFailNth fail(KaxAlloc::Heap, 1);
    seen = ErrorSite<brErrNoMemory>([&] { m.SetPropName("a new name"); });
  }
  EXPECT_EQ(seen, "brPropData:324");
  EXPECT_STREQ(m.PropName(), "old");

  // Reading a named record: its name's storage.
  for (brBool text : {0, 1}) {
    brMaterial src = Mtl("stored");
    std::vector<char> buf(static_cast<std::size_t>(src.EncodeSize()));
    int n = src.Encode(text, buf.data(), static_cast<int>(buf.size()));
    ASSERT_GT(n, 0);
    brMaterial back = Mtl("before");
    std::function<void()> decode = [&] { back.Decode(text, buf.data(), n); };  // made unarmed
    {
      KaxFailNth fail(KaxAlloc::Heap, 1);
      seen = ErrorSite<brErrNoMemory>(decode);
    }
    EXPECT_EQ(seen, "brPropData:185") << text;
  }

  // A record's attribute whose encoding cannot be had: the attribute's own encoder reports it
  // before it could hand the record an empty buffer.
  {
    brMaterial withAttr = Mtl("noted");
    brPtr<brAtData> a(new brAtInt("_+Stored"));
    int v = 42;
    a->SetData(&v, 1);
    withAttr.SetPropAttr(a);
    std::vector<char> buf(static_cast<std::size_t>(withAttr.EncodeSize()));
    KaxFailNth fail(KaxAlloc::Heap, 1);
    seen = ErrorSite<brErrNoMemory>([&] { withAttr.Encode(1, buf.data(), static_cast<int>(buf.size())); });
  }
  EXPECT_EQ(seen, "brAtData:2120");

  // A table's encoding buffer.
  brAtPropTab<brMaterial> tab("M!MtlTab");
  brMaterial two[] = {Mtl("a"), Mtl("b")};
  tab.SetData(two, 2);
  {
    KaxFailNth fail(KaxAlloc::Heap, 1);
    seen = ErrorSite<brErrNoMemory>([&] { std::free(tab.Encode(1, nullptr)); });
  }
  EXPECT_EQ(seen, "brAtPropTab:197");
}

}  // namespace
