// Lights, viewpoints, positions, links and embedded data blocks of XVL3 documents, and a read
// that follows a link to a second document.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "brPropTab.h"
#include "kaxTestFolder.h"
#include "xvl3TestSupport.h"

namespace {

constexpr double kPi = std::numbers::pi;

std::string Doc(std::string const &body, std::string const &root = "") {
  return "<XVL3 version=\"3\"" + root + ">" + body + "</XVL3>";
}

brPropOp *Op() { return brPropOp::Cur(); }

brGroup *GroupById(brModel *m, char const *id) {
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) {
    char const *u = Op()->GetUserID(g);
    if (u && std::string(u) == id) return g;
  }
  return nullptr;
}

void Write(char const *name, std::string const &text) {
  std::ofstream(kaxtest::TestPath(name), std::ios::binary) << text;
}

std::string Bytes(brArray<char> const &a) { return std::string(a.Data() ? a.Data() : "", static_cast<size_t>(a.Size())); }

// A read from a file of the test folder that follows its links into the same model; null (and a
// failure) when the read throws.
brModel *ReadLinked(char const *name, brArray<brShell *> *shells, int *content = nullptr) {
  brFileXVL3SaxRead ctx(nullptr, nullptr);
  try {
    return ctx.Read(nullptr, nullptr, kaxtest::TestPath(name).c_str(), 0x40 | 1, shells, nullptr, nullptr, content);
  } catch (brError const &e) {
    ADD_FAILURE() << e.ErrName();
    return nullptr;
  }
}

using Records = SaxRead;

// ---- lights --------------------------------------------------------------------------------------

TEST_F(Records, LightsKeepWhatTheirKindUses) {
  std::string all = " position=\"1 2 3\" orientation=\"0 0 2 1.5708\" ambientIntensity=\"0.5\""
                    " color=\"1 0 0\" intensity=\"0.25\" attenuation=\"0 1 0\" radius=\"7\""
                    " beamWidth=\"0.5\" cutOffAngle=\"1.5708\"";
  brModel *m = ReadAll(Doc("<Light Id=\"dir\" type=\"directional\"" + all + "/>"
                           "<Light Id=\"point\" type=\"point\"" + all + "/>"
                           "<Light Id=\"spot\" type=\"spot\" on=\"false\" coordSystem=\"group\"" + all + "/>"
                           "<Light Id=\"user\" type=\"user\"" + all + "/>"
                           "<Light Id=\"flat\" orientation=\"0 0 0 1\"/>",
                           " scale=\"10\""));
  ASSERT_TRUE(m) << lastError;
  auto lit = [&](int i) { return Op()->GetLitTab(m, i); };
  brLight d = lit(1), p = lit(2), s = lit(3), u = lit(4), f = lit(5);
  EXPECT_STREQ(d.PropName(), "dir");
  EXPECT_EQ(d.LitType(), 256);
  EXPECT_EQ(d.LitPos().X(), 0.0);
  EXPECT_EQ(d.LitRad(), 1000.0);  // the default radius, scaled
  EXPECT_EQ(d.CutOff(), kPi / 4);
  EXPECT_EQ(d.OrtAxis().Z(), 1.0);
  EXPECT_EQ(d.OrtAng(), kPi / 2);
  EXPECT_EQ(p.LitType(), 257);
  EXPECT_EQ(p.OrtAng(), 0.0);
  EXPECT_EQ(p.LitPos().Z(), 30.0);
  EXPECT_EQ(p.LitAtt().Y(), 1.0);
  EXPECT_EQ(s.LitType(), 32 | 2);
  EXPECT_EQ(s.CutOff(), kPi / 2);  // snapped
  EXPECT_EQ(s.BeamWid(), 0.5);
  EXPECT_EQ(s.LitRad(), 70.0);
  EXPECT_EQ(u.LitType(), 256 | 15);
  EXPECT_EQ(u.AmbInt(), 0.0);
  EXPECT_EQ(u.LitCol().Y(), 1.0);
  EXPECT_EQ(u.LitPos().X(), 10.0);
  EXPECT_EQ(u.OrtAng(), kPi / 2);
  EXPECT_EQ(f.OrtAxis().Z(), 0.0);
}

// ---- viewpoints ---------------------------------------------------------------------------------

TEST_F(Records, ViewpointsSwitchGroupsAndShellsAndBind) {
  std::string doc = Doc(
      "<Viewpoint Id=\"front\" bind=\"true\" position=\"0 0 5\" distance=\"5\" groupOn=\"a b\""
      " groupOff=\"missing\" shellOff=\"s\" translations=\"1 0 0\"/>"
      "<Group Id=\"a\"><Shell Type=\"SS_POLYGON\" Id=\"s\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ>"
      "<Faces><Face ix=\"0 1 2\"/></Faces></Shell></Group><Group Id=\"b\"/>"
      "<Group Id=\"c\"><Viewpoint Ref=\"front\"/></Group>",
      " scale=\"2\"");
  brModel *m = ReadAll(doc);
  ASSERT_TRUE(m) << lastError;
  brCamera c = Op()->GetCamTab(m, 1);
  EXPECT_EQ(c.CamPos().Z(), 10.0);
  EXPECT_EQ(c.DistGaz(), 10.0);
  ASSERT_EQ(c.CamMat_().Size(), 1);
  EXPECT_EQ(c.CamMat_()[0].M(3, 0), 2.0);
  ASSERT_EQ(c.CamGrpOn_().Size(), 2);
  EXPECT_EQ(c.CamGrpOn_()[0], GroupById(m, "a")->ElID());
  EXPECT_EQ(c.CamGrpOff_().Size(), 0);
  ASSERT_EQ(c.CamShlOff_().Size(), 1);
  EXPECT_EQ(c.CamShlOff_()[0], m->TopShl()->ElID());
  EXPECT_EQ(Op()->GetCamCur(m), 1);
  brModel *prev = brCurWorld->EulerCell.InUse->SetCurMdl(m);
  EXPECT_EQ(Op()->GetCamIdx(GroupById(m, "c")), 1);
  brCurWorld->EulerCell.InUse->SetCurMdl(prev);
  // Read into a model, a bound viewpoint does not become the current camera.
  brModel *into = Read(Doc("<Group Id=\"z\"/>"));
  ASSERT_TRUE(into);
  ASSERT_EQ(ReadAll(Doc("<Viewpoint Id=\"v\" bind=\"true\"/>"), 1, into), into) << lastError;
  EXPECT_EQ(Op()->GetCamCur(into), 0);
}

// ---- positions ----------------------------------------------------------------------------------

TEST_F(Records, PositionsPlaceTheGroupsTheyFind) {
  std::string groups = "<Group Id=\"g1\"/><Group Id=\"g3\"/>";
  brModel *m = ReadAll(Doc("<Positions><Position Id=\"p\" groups=\"g1 g2 g3\" Ids=\"one  three\""
                           " translations=\"1 0 0;2 0 0;3 0 0\"/><Position Ref=\"p\"/></Positions>" + groups,
                           " scale=\"10\""));
  ASSERT_TRUE(m) << lastError;
  brPosition p = Op()->GetPosTab(m, 1);
  EXPECT_STREQ(p.PropName(), "p");
  ASSERT_EQ(p.PosGrp_().Size(), 2);
  EXPECT_EQ(p.PosGrp_()[0], GroupById(m, "g1")->ElID());
  EXPECT_EQ(p.PosGrp_()[1], GroupById(m, "g3")->ElID());
  EXPECT_EQ(p.PosMat_()[0].M(3, 0), 10.0);
  EXPECT_EQ(p.PosMat_()[1].M(3, 0), 30.0);
  ASSERT_EQ(p.PosIds_().Size(), 2);
  EXPECT_STREQ(p.PosIds_()[0].Data(), "one");
  EXPECT_STREQ(p.PosIds_()[1].Data(), "three");
  // A group without a matrix or an identifier text of its own is malformed.
  EXPECT_FALSE(ReadAll(Doc("<Position Id=\"p\" groups=\"g1 g3\" translations=\"1 0 0\"/>" + groups)));
  EXPECT_EQ(lastError, "brErrInvFormat");
  EXPECT_FALSE(ReadAll(Doc("<Position Id=\"p\" groups=\"g1 g3\" Ids=\"x\" translations=\"1 0 0;2 0 0\"/>" + groups)));
  EXPECT_EQ(brCurWorld->AllMdl().Size(), 1);
}

// ---- links and data blocks ---------------------------------------------------------------------

TEST_F(Records, LinksAndTexturesTakeTheirBlocksWhereverTheyStand) {
  // "ab" and a PNG signature, in base64.
  std::string png = "iVBORw0KGgo=", text = "aGVsbG8=";
  std::string doc = Doc(
      "<Links><Link Id=\"u\" href=\"http://x/y\" show=\"url\" imgUrl=\"i.png\" imgFile=\"PNG\"/>"
      "<Link Id=\"b\" show=\"string\" strBin=\"_BinText\" imgBin=\"_BinPng\"/>"
      "<Link Id=\"never\" strBin=\"_BinNone\"/><Link Id=\"textImg\" imgBin=\"_BinText\"/></Links>"
      "<Textures><Texture Id=\"t\" bin=\"_BinPng\" mapping=\"environment\" blend=\"0.5\"/>"
      "<Texture Id=\"n\" bin=\"_BinNone\"/></Textures>"
      "<Binaries><Binary Id=\"_BinPng\" format=\"PNG\">" + png + "</Binary>"
      "<Binary Id=\"_BinText\" format=\"TEXT\">" + text + "</Binary><Binary Id=\"_BinEmpty\"/>"
      "<Binary Id=\"_BinBad\" format=\"PNG\">iVBORw0K*Ggo</Binary></Binaries>"
      "<Textures><Texture Id=\"after\" bin=\"_BinPng\" repeatS=\"false\"/>"
      "<Texture Id=\"empty\" bin=\"_BinEmpty\"/><Texture Id=\"text\" bin=\"_BinText\"/>"
      "<Texture Id=\"bad\" bin=\"_BinBad\"/></Textures>"
      "<Group Id=\"g\"><Link Ref=\"b\"/></Group>");
  brModel *m = ReadAll(doc);
  ASSERT_TRUE(m) << lastError;
  std::string const pngBytes("\x89PNG\r\n\x1a\n", 8);
  brXmlLink u = Op()->GetLnkTab(m, 1), b = Op()->GetLnkTab(m, 2), never = Op()->GetLnkTab(m, 3);
  EXPECT_EQ(u.LnkType(), 2 | 4128);
  EXPECT_STREQ(u.LnkData(), "http://x/y");
  EXPECT_STREQ(u.LnkImgData(), "i.png");
  EXPECT_EQ(b.LnkType(), 3 | 2 << 4);
  EXPECT_EQ(Bytes(b.LnkStrData_()), "hello");
  EXPECT_EQ(Bytes(b.LnkImgData_()), pngBytes);
  EXPECT_STREQ(never.LnkStrData(), "_BinNone");
  brTexture t = Op()->GetTxtTab(m, 1), n = Op()->GetTxtTab(m, 2), after = Op()->GetTxtTab(m, 3),
            empty = Op()->GetTxtTab(m, 4);
  EXPECT_EQ(t.TxtType(), 4096 | 2);
  EXPECT_EQ(t.TxtBlend(), 0.5);
  EXPECT_EQ(Bytes(t.TxtData_()), pngBytes);
  EXPECT_STREQ(n.TxtData(), "_BinNone");
  EXPECT_EQ(after.TxtType(), 2);
  EXPECT_EQ(after.RepFlag(), 2);
  EXPECT_EQ(Bytes(after.TxtData_()), pngBytes);
  EXPECT_EQ(empty.TxtSize(), 0);
  // A text block is no image: a texture or link image naming one keeps its "_Bin" text.
  brTexture textTxt = Op()->GetTxtTab(m, 5), bad = Op()->GetTxtTab(m, 6);
  EXPECT_STREQ(textTxt.TxtData(), "_BinText");
  EXPECT_EQ(textTxt.TxtType(), 0);
  brXmlLink textImg = Op()->GetLnkTab(m, 4);
  EXPECT_STREQ(textImg.LnkImgData(), "_BinText");
  EXPECT_EQ(textImg.LnkType() >> 4 & 0xFF, 0);
  // A block that is not base64 throughout is empty, not the image cut where the fault stands.
  EXPECT_EQ(bad.TxtType(), 2);
  EXPECT_EQ(bad.TxtSize(), 0);
  brModel *prev = brCurWorld->EulerCell.InUse->SetCurMdl(m);
  EXPECT_EQ(Op()->GetLnkIdx(GroupById(m, "g")), 2);
  brCurWorld->EulerCell.InUse->SetCurMdl(prev);
}

// A group's "url" in merge mode reads the second document into the same model; its first group
// is dissolved into the group that linked it.
TEST_F(Records, ALinkReadsASecondDocument) {
  std::string second = kaxtest::TestPath("part b.xv3");
  std::ofstream(second, std::ios::binary)
      << Doc("<Group Id=\"b top\" translation=\"0 0 1\" PartNo=\"x\">"
             "<Attribute class=\"0\" type=\"G+\" key=\"Kind\" value=\"bolt\"/>"
             "<Group Id=\"b inner\"><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ>"
             "<Faces><Face ix=\"0 1 2\"/></Faces></Shell></Group></Group>"
             "<Layer Id=\"Parts\" groups=\"b\\ inner\"/>");
  std::string first = kaxtest::TestPath("assembly.xv3");
  std::ofstream(first, std::ios::binary)
      << Doc("<Group Id=\"root\"><Group Id=\"link1\" url=\"part%20b.xv3\"/>"
             "<Group Id=\"link2\" url=\"part%20b.xv3\"/><Group Id=\"dead\" url=\"missing.xv3\"/>"
             "<Group Id=\"remote\" url=\"http://example.invalid/part.xv3\"/></Group>"
             "<Layer Id=\"Parts\" groups=\"dead\"/>");
  brFileXVL3SaxRead ctx(nullptr, nullptr);
  brArray<brShell *> shells;
  int content = 0;
  brModel *m = nullptr;
  try {
    m = ctx.Read(nullptr, nullptr, first.c_str(), 0x40 | 1, &shells, nullptr, nullptr, &content);
  } catch (brError const &e) {
    FAIL() << e.ErrName();
  }
  ASSERT_TRUE(m);
  EXPECT_EQ(shells.Size(), 1);
  EXPECT_EQ(content & 64, 64);
  brGroup *l1 = GroupById(m, "link1"), *l2 = GroupById(m, "link2"), *inner = GroupById(m, "b inner");
  ASSERT_TRUE(l1 && l2 && inner);
  // The linked document's top group is gone; its child hangs under both links, which took its
  // transform and its inheritable attribute.
  EXPECT_FALSE(GroupById(m, "b top"));
  EXPECT_TRUE(l1->IsChGrp(inner));
  EXPECT_TRUE(l2->IsChGrp(inner));
  EXPECT_TRUE(l1->FindAttr("G+Kind"));
  ASSERT_TRUE(l1->MatCP());
  EXPECT_NEAR(l1->MatCP()->M(3, 2), 1.0, 1e-12);
  // The two documents' layers of one identifier became one.
  int parts = 0;
  for (brLayer *l = m->TopLyr(); l; l = l->NextLyr()) {
    char const *u = Op()->GetUserID(l);
    if (u && std::string(u) == "Parts") {
      parts++;
      EXPECT_EQ(l->LyrGrpNum(), 2);
    }
  }
  EXPECT_EQ(parts, 1);
  // Links that name a missing file or anything but a local file leave their groups empty.
  EXPECT_EQ(GroupById(m, "dead")->ChGrpNum(), 0);
  EXPECT_EQ(GroupById(m, "remote")->ChGrpNum(), 0);
}

// The group a linked document made first is dissolved into its links: viewpoints and positions of
// that document leave it out (a position still spends its matrix on it), in both tables alike.
TEST_F(Records, ALinkedDocumentsFirstGroupIsLeftOutOfItsViewpointsAndPositions) {
  std::ofstream(kaxtest::TestPath("lk.xv3"), std::ios::binary)
      << Doc("<Group Id=\"top\"><Group Id=\"inner\"/></Group><Group Id=\"second\"/>"
             "<Viewpoint Id=\"v\" groupOn=\"top inner second\"/>"
             "<Position Id=\"p\" groups=\"top inner second\" translations=\"1 0 0;2 0 0;3 0 0\"/>");
  std::ofstream(kaxtest::TestPath("main.xv3"), std::ios::binary)
      << Doc("<Group Id=\"root\"><Group Id=\"link\" url=\"lk.xv3\"/></Group><Viewpoint Id=\"w\" groupOn=\"root\"/>");
  brArray<brShell *> shells;
  brModel *m = ReadLinked("main.xv3", &shells);
  ASSERT_TRUE(m);
  EXPECT_FALSE(GroupById(m, "top"));
  int const inner = GroupById(m, "inner")->ElID(), second = GroupById(m, "second")->ElID();
  // The main document's own first group is named as usual.
  brCamera w = Op()->GetCamTab(m, 1), v = Op()->GetCamTab(m, 2);
  ASSERT_EQ(w.CamGrpOn_().Size(), 1);
  EXPECT_EQ(w.CamGrpOn_()[0], GroupById(m, "root")->ElID());
  ASSERT_EQ(v.CamGrpOn_().Size(), 2);
  EXPECT_EQ(v.CamGrpOn_()[0], inner);
  EXPECT_EQ(v.CamGrpOn_()[1], second);
  brPosition p = Op()->GetPosTab(m, 1);
  ASSERT_EQ(p.PosGrp_().Size(), 2);
  EXPECT_EQ(p.PosGrp_()[0], inner);
  EXPECT_EQ(p.PosGrp_()[1], second);
  EXPECT_EQ(p.PosMat_()[0].M(3, 0), 2.0);
  EXPECT_EQ(p.PosMat_()[1].M(3, 0), 3.0);
}

// Links that lead back up the chain: each document is read once however its name is spelt, and a
// link whose document already lies above it stays empty instead of hanging a group under itself.
TEST_F(Records, LinksThatCloseARingStayEmpty) {
  std::string tri = "<Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces><Face ix=\"0 1 2\"/></Faces></Shell>";
  Write("ring a.xv3", Doc("<Group Id=\"a top\"><Group Id=\"to b\" url=\"ring%20b.xv3\"/></Group>"));
  Write("ring b.xv3", Doc("<Group Id=\"b top\"><Group Id=\"b mid\"><Group Id=\"to c\" url=\"./ring%20c.xv3\"/></Group></Group>"));
  Write("ring c.xv3", Doc("<Group Id=\"c top\"><Group Id=\"c in\"><Group Id=\"back to a\" url=\"ring%20a.xv3\"/>"
                          "<Group Id=\"back to b\" url=\"./././ring%20b.xv3\"/>" + tri + "</Group></Group>"));
  brArray<brShell *> shells;
  brModel *m = ReadLinked("ring a.xv3", &shells);
  ASSERT_TRUE(m);
  EXPECT_EQ(shells.Size(), 1);
  EXPECT_EQ(m->Check(), 0);
  // b's inner group under "to b", c's under "to c"; the links back are left empty.
  ASSERT_TRUE(GroupById(m, "to b") && GroupById(m, "b mid") && GroupById(m, "to c") && GroupById(m, "c in"));
  EXPECT_TRUE(GroupById(m, "to b")->IsChGrp(GroupById(m, "b mid")));
  EXPECT_TRUE(GroupById(m, "to c")->IsChGrp(GroupById(m, "c in")));
  EXPECT_EQ(GroupById(m, "back to a")->ChGrpNum(), 0);
  EXPECT_EQ(GroupById(m, "back to b")->ChGrpNum(), 0);
}

// A linked document that fails at its root, before it made a group (a version this reader does
// not know), takes back nothing of the documents read before it: the other link still finds its
// group and reads its document.
TEST_F(Records, ALinkThatFailsAtItsRootLeavesTheOtherGroups) {
  Write("bad root a.xv3", Doc("<Group Id=\"a top\"><Group Id=\"to b\" url=\"bad%20root%20b.xv3\"/>"
                              "<Group Id=\"to c\" url=\"bad%20root%20c.xv3\"/></Group>"));
  Write("bad root b.xv3", Doc("<Group Id=\"b top\"><Group Id=\"b in\"><Shell Type=\"SS_POLYGON\">"
                              "<XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces><Face ix=\"0 1 2\"/></Faces></Shell>"
                              "</Group></Group>"));
  Write("bad root c.xv3", "<XVL3 version=\"6\"><Group Id=\"c top\"><Group Id=\"c in\"/></Group></XVL3>");
  brArray<brShell *> shells;
  brModel *m = ReadLinked("bad root a.xv3", &shells);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Check(), 0);
  EXPECT_EQ(shells.Size(), 1);
  ASSERT_TRUE(GroupById(m, "a top") && GroupById(m, "to b") && GroupById(m, "to c") && GroupById(m, "b in"));
  EXPECT_TRUE(GroupById(m, "to b")->IsChGrp(GroupById(m, "b in")));
  EXPECT_EQ(GroupById(m, "to c")->ChGrpNum(), 0);
  EXPECT_FALSE(GroupById(m, "c in"));
}

}  // namespace
