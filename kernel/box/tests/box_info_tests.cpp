// Box info: nested user data addressed by backslash paths.
#include "box_fixture.h"

using namespace boxtest;

TEST_F(BoxTest, BoxInfoMakesFoldersAndFindsValues)
{
    kaxSimpleBox *b = Root();
    Notes().clear();
    b->SetBoxInfo("A\\B\\C", kaxNumber(7));
    EXPECT_EQ(Num(b->GetBoxInfo("A\\B\\C")), 7.0f);
    EXPECT_NE(dynamic_cast<kaxDictionary const *>(b->GetBoxInfo("A\\B")), nullptr);
    EXPECT_EQ(b->GetBoxInfo("A\\X\\C"), nullptr);
    ASSERT_EQ(Of(KAX_OP_BOX_INFO).size(), 1u);
    EXPECT_EQ(Of(KAX_OP_BOX_INFO)[0].text, "A\\B\\C");

    b->SetBoxInfo("plain", kaxString(StrPtr("v")));
    EXPECT_NE(b->RefBoxInfo().data().At("plain"), nullptr);

    // A value in the way of a folder becomes a folder.
    b->SetBoxInfo("N", kaxNumber(1));
    b->SetBoxInfo("N\\B", kaxNumber(2));
    EXPECT_EQ(Num(b->GetBoxInfo("N\\B")), 2.0f);
}

TEST_F(BoxTest, DeleteBoxInfoReportsWhatWasThere)
{
    kaxSimpleBox *b = Root();
    b->SetBoxInfo("A\\K", kaxNumber(1));
    Notes().clear();
    EXPECT_FALSE(b->DeleteBoxInfo("A\\missing"));
    EXPECT_FALSE(b->DeleteBoxInfo("Z\\K"));
    EXPECT_TRUE(Notes().empty());
    EXPECT_TRUE(b->DeleteBoxInfo("A\\K"));
    EXPECT_EQ(b->GetBoxInfo("A\\K"), nullptr);
    ASSERT_EQ(Of(KAX_OP_BOX_INFO).size(), 1u);
    // Empty parts find nothing and make nothing.
    EXPECT_EQ(b->GetBoxInfo("\\A"), nullptr);
    EXPECT_EQ(b->GetBoxInfo("A\\\\K"), nullptr);
}
