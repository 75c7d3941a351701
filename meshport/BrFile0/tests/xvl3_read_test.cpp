// Hand-written XVL3 documents read from memory into a model, checked through the model.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include <filesystem>
#include <fstream>

#include "brError.h"
#include "kaxTestFolder.h"
#include "brFileXVL3SaxRead.h"
#include "brKernelObj.h"
#include "brMdlOp0.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brPolygon.h"
#include "brPolyln.h"
#include "brPropTab.h"
#include "brSaxElems.h"
#include "brTopo.h"
#include "brWorld.h"

#include "xvl3TestSupport.h"

namespace {

std::string const kTriangle =
    "<?xml version=\"1.0\"?>\n<XVL3 version=\"3\">\n"
    "<Shell Type=\"SS_POLYGON\" Id=\"tri\"><XYZ>0 0 0, 1 0 0, 0 1 0</XYZ>\n"
    "<Faces><Face ix=\"0 1 2\"/></Faces></Shell></XVL3>";

std::string const kCube =
    "<XVL3 version=\"3\"><Shell Type=\"SS_POLYGON\"><XYZ>"
    "0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1</XYZ><Faces>"
    "<Face ix=\"0 3 2 1\"/><Face ix=\"4 5 6 7\"/><Face ix=\"0 1 5 4\"/>"
    "<Face ix=\"1 2 6 5\"/><Face ix=\"2 3 7 6\"/><Face ix=\"3 0 4 7\"/></Faces>"
    "<Edges><Edge ix=\"0 1\"/></Edges></Shell></XVL3>";

TEST_F(SaxRead, TriangleAndCube) {
  brModel *m = Read(kTriangle);
  ASSERT_TRUE(m) << lastError;
  brShell *s = m->TopShl();
  ASSERT_TRUE(s);
  EXPECT_EQ(Count(s, 0), 2);  // the open boundary is closed by a hole face
  EXPECT_EQ(Count(s, 1), 3);
  EXPECT_EQ(Count(s, 2), 3);
  EXPECT_STREQ(brPropOp::Cur()->GetUserID(s), "tri");
  EXPECT_TRUE(m->LcHst());

  m = Read(kCube);
  ASSERT_TRUE(m) << lastError;
  s = m->TopShl();
  EXPECT_EQ(Count(s, 0), 6);
  EXPECT_EQ(Count(s, 1), 12);
  EXPECT_EQ(Count(s, 2), 8);
  EXPECT_FALSE(s->NextShl());
}

TEST_F(SaxRead, FromAFile) {
  std::string path = kaxtest::TestPath("cube 100%.xv3");
  std::ofstream(path, std::ios::binary) << kCube;
  brFileXVL3SaxRead ctx(nullptr, nullptr);
  brArray<brShell *> shells;
  int plain = -1, precision = -1, content = -1;
  brModel *m = ctx.Read(nullptr, nullptr, path.c_str(), 1, &shells, &plain, &precision, &content);
  ASSERT_TRUE(m);
  EXPECT_EQ(shells.Size(), 1);
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(precision, 0);
  EXPECT_EQ(content, 0);
  EXPECT_TRUE(m->LcHst());
  EXPECT_THROW(ctx.Read(nullptr, nullptr, (path + ".missing").c_str(), 1, nullptr, nullptr,
                        nullptr, nullptr),
               brErrFileNoOpen);
  EXPECT_THROW(ctx.Read(nullptr, nullptr, "C:relative.xv3", 1, nullptr, nullptr, nullptr, nullptr),
               brErrFileNoOpen);
  EXPECT_EQ(Models(), 1);
  // A Japanese name: the "%" after a UTF-8 character is escaped like any other, and a folder
  // named so is a folder.
  std::filesystem::create_directories(kaxtest::TestPath("部品"));
  for (char const *name : {"品%.xv3", "部品/表 100%.xv3"}) {
    path = kaxtest::TestPath(name);
    std::ofstream(path, std::ios::binary) << kCube;
    brArray<brShell *> made;
    m = ctx.Read(nullptr, nullptr, path.c_str(), 1, &made, nullptr, nullptr, nullptr);
    ASSERT_TRUE(m) << name;
    EXPECT_EQ(made.Size(), 1) << name;
  }
}

TEST_F(SaxRead, GroupsTransformsAndReuse) {
  std::string doc =
      "<XVL3 version=\"3\">"
      "<Group Id=\"outer\" translation=\"1 2 3\">"
      "<Group Id=\"inner\" rotation=\"0 0 1 1.5708\" scale=\"2 2 2\">"
      "<Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces><Face ix=\"0 1 2\"/></Faces></Shell>"
      "</Group>"
      "<Group origin=\"0 0 5\" x-axis=\"0 1 0\" y-axis=\"-1 0 0\" z-axis=\"0 0 1\"/>"
      "<Group matrix=\"1 0 0 0 0 1 0 0 0 0 1 0 7 8 9 1\"/>"
      "</Group>"
      "<Group Id=\"again\"><Group Ref=\"inner\">"
      "<Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces><Face ix=\"0 1 2\"/></Faces></Shell>"
      "</Group></Group></XVL3>";
  brModel *m = Read(doc);
  ASSERT_TRUE(m) << lastError;
  brPropOp *op = brPropOp::Cur();
  brGroup *outer = nullptr, *inner = nullptr, *again = nullptr;
  int groups = 0;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp(), groups++) {
    char const *u = op->GetUserID(g);
    if (u && !std::strcmp(u, "outer")) outer = g;
    if (u && !std::strcmp(u, "inner")) inner = g;
    if (u && !std::strcmp(u, "again")) again = g;
  }
  EXPECT_EQ(groups, 5);
  ASSERT_TRUE(outer && inner && again);
  ASSERT_TRUE(outer->MatCP());
  EXPECT_DOUBLE_EQ(outer->MatCP()->M(3, 0), 1.0);
  EXPECT_DOUBLE_EQ(outer->MatCP()->M(3, 2), 3.0);
  // The referenced group is reused: both shells in it, and it moved under "again".
  int shells = 0;
  for (brShell *s = inner->TopShl(); s; s = inner->NextShl(s)) shells++;
  EXPECT_EQ(shells, 2);
  EXPECT_EQ(inner->TopPrGrp(), again);
  // The rotation angle written to five decimals comes back exact.
  ASSERT_TRUE(inner->MatCP());
  EXPECT_NEAR(inner->MatCP()->M(0, 0), 0.0, 1e-15);
  EXPECT_NEAR(inner->MatCP()->M(0, 1), 2.0, 1e-12);
}

TEST_F(SaxRead, DisconnectedShellGoesWholeIntoTheGroup) {
  std::string doc =
      "<XVL3><Group translation=\"5 0 0\"><Shell Type=\"SS_POLYGON\">"
      "<XYZ>0 0 0 1 0 0 0 1 0 5 5 5 6 5 5 5 6 5</XYZ>"
      "<Faces><Face ix=\"0 1 2\"/><Face ix=\"3 4 5\"/></Faces></Shell></Group></XVL3>";
  brModel *m = Read(doc);
  ASSERT_TRUE(m) << lastError;
  int shells = 0;
  for (brShell *s = m->TopShl(); s; s = s->NextShl(), shells++) EXPECT_TRUE(s->ShlGrp());
  EXPECT_EQ(shells, 2);
}

TEST_F(SaxRead, HolesVerticesAndCurves) {
  // A square with a square hole: one record of two loops becomes one face with a ring.
  std::string doc =
      "<XVL3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 4 0 0 4 4 0 0 4 0 1 1 0 1 3 0 3 3 0 3 1 0 9 9 9</XYZ>"
      "<Faces><Face ix=\"0 1 2 3 -1 4 5 6 7\"/></Faces>"
      "<Vertices><Vtx ix=\"8\" Id=\"lone\"/></Vertices></Shell></XVL3>";
  brModel *m = Read(doc);
  ASSERT_TRUE(m) << lastError;
  int rings = 0;
  brVertex *lone = nullptr;
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      int loops = 0;
      for (brLoop *l = f->TopLp(); l; l = l->NextLp()) loops++;
      rings += loops == 2;
    }
    for (brVertex *v = s->TopVx(); v; v = v->NextVx())
      if (v->VxPt()->X() == 9.0) lone = v;
  }
  EXPECT_EQ(rings, 1);
  // The point no face uses is a lone vertex of a shell of its own.
  ASSERT_TRUE(lone);
  EXPECT_FALSE(lone->VxHf()->HfEd());

  // A polyline with a stored tessellation, one of three points whose middle vertex goes, and
  // a Bezier edge.
  doc = "<XVL3 tsType=\"default\"><Shell Type=\"CS_POLYLN\"><XYZ>1 0 0 2 0 0</XYZ>"
        "<Edges><Edge ix=\"0 1\"><Polyline><Coord>1 0 0 1.5 0.1 0 2 0 0</Coord>"
        "</Polyline></Edge></Edges></Shell>"
        "<Shell Type=\"CS_POLYLN\"><XYZ>0 0 5 1 0 5 2 0 5</XYZ>"
        "<Edges><Edge ix=\"0 1\"/><Edge ix=\"1 2\"/></Edges><Vertices><Vtx ix=\"1\" Tmp=\"1\"/>"
        "</Vertices></Shell>"
        "<Shell Type=\"CS_BEZIER\"><XYZ>0 0 0 3 0 0 0 3 0 0 -3 0</XYZ>"
        "<Edges><Edge ix=\"0 1\" vec=\"2 3\"/></Edges></Shell></XVL3>";
  int content = 0;
  m = Read(doc, 1 | 0x10, &content);
  ASSERT_TRUE(m) << lastError;
  EXPECT_EQ(content, 0x10);  // a stored polyline was read
  // The polyline at height 5 lost its middle vertex: one edge between its ends.
  brShell *line = nullptr;
  for (brShell *x = m->TopShl(); x; x = x->NextShl())
    if (x->TopVx() && x->TopVx()->VxPt()->Z() == 5.0) line = x;
  ASSERT_TRUE(line);
  EXPECT_EQ(Count(line, 1), 1);
  EXPECT_EQ(Count(line, 2), 2);
  // Control points 0 0 0, 0 1 0, 3 1 0, 3 0 0: a cubic, not the line between the ends.
  brCurve const *cv = nullptr;
  for (brShell *x = m->TopShl(); x; x = x->NextShl())
    if (x->TopEd() && x->TopEd()->EdCv() && x->TopEd()->EdCv()->EndPnt().X() == 3.0)
      cv = x->TopEd()->EdCv();
  ASSERT_TRUE(cv);
  EXPECT_EQ(cv->Degree(), 3);
  EXPECT_FALSE(cv->IsLine(nullptr, nullptr, 1e-6));
}

// Vertices marked "Tmp" go once their shell is built, joining their two edges into one; a
// vertex that is not between exactly two edges cannot go, and the shell is refused.
TEST_F(SaxRead, TemporaryVerticesGo) {
  struct Row {
    char const *name, *doc;
    int faces, edges, vertices;  // -1: the read fails
  } rows[] = {
      {"open quad, mid-side point",
       "<XVL3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 2 0 0 2 2 0 0 2 0 1 0 0</XYZ>"
       "<Faces><Face ix=\"0 4 1 2 3\"/></Faces><Vertices><Vtx ix=\"4\" Tmp=\"1\"/></Vertices>"
       "</Shell></XVL3>",
       2, 4, 4},
      {"closed cube, mid-edge point",
       "<XVL3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1 "
       "0.5 0 0</XYZ><Faces><Face ix=\"0 3 2 1 8\"/><Face ix=\"4 5 6 7\"/><Face ix=\"0 8 1 5 4\"/>"
       "<Face ix=\"1 2 6 5\"/><Face ix=\"2 3 7 6\"/><Face ix=\"3 0 4 7\"/></Faces>"
       "<Vertices><Vtx ix=\"8\" Tmp=\"1\"/></Vertices></Shell></XVL3>",
       6, 12, 8},
      {"polyline, middle point",
       "<XVL3><Shell Type=\"CS_POLYLN\"><XYZ>0 0 0 1 0 0 2 0 0</XYZ>"
       "<Edges><Edge ix=\"0 1\"/><Edge ix=\"1 2\"/></Edges>"
       "<Vertices><Vtx ix=\"1\" Tmp=\"1\"/></Vertices></Shell></XVL3>",
       1, 1, 2},
      {"polyline, two points in a row",
       "<XVL3><Shell Type=\"CS_POLYLN\"><XYZ>0 0 0 1 0 0 2 0 0 3 0 0</XYZ>"
       "<Edges><Edge ix=\"0 1\"/><Edge ix=\"1 2\"/><Edge ix=\"2 3\"/></Edges>"
       "<Vertices><Vtx ix=\"1\" Tmp=\"1\"/><Vtx ix=\"2\" Tmp=\"1\"/></Vertices></Shell></XVL3>",
       1, 1, 2},
      {"fan, the vertex of three edges",
       "<XVL3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 1 1 0 0 1 0</XYZ>"
       "<Faces><Face ix=\"0 1 2\"/><Face ix=\"0 2 3\"/></Faces>"
       "<Vertices><Vtx ix=\"0\" Tmp=\"1\"/></Vertices></Shell></XVL3>",
       -1, 0, 0},
      {"polyline fork, the vertex of three edges",
       "<XVL3><Shell Type=\"CS_POLYLN\"><XYZ>0 0 0 1 0 0 2 0 0 1 1 0</XYZ>"
       "<Edges><Edge ix=\"0 1\"/><Edge ix=\"1 2\"/><Edge ix=\"1 3\"/></Edges>"
       "<Vertices><Vtx ix=\"1\" Tmp=\"1\"/></Vertices></Shell></XVL3>",
       -1, 0, 0},
      {"polyline, the same point named twice",
       "<XVL3><Shell Type=\"CS_POLYLN\"><XYZ>0 0 0 1 0 0 2 0 0</XYZ>"
       "<Edges><Edge ix=\"0 1\"/><Edge ix=\"1 2\"/></Edges>"
       "<Vertices><Vtx ix=\"1\" Tmp=\"1\"/><Vtx ix=\"1\" Tmp=\"1\"/></Vertices></Shell></XVL3>",
       -1, 0, 0},
      {"lone vertex",
       "<XVL3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0 5 5 5</XYZ>"
       "<Faces><Face ix=\"0 1 2\"/></Faces><Vertices><Vtx ix=\"3\" Tmp=\"1\"/></Vertices>"
       "</Shell></XVL3>",
       -1, 0, 0},
  };
  for (auto const &r : rows) {
    SCOPED_TRACE(r.name);
    int before = Models();
    brModel *m = ReadAll(r.doc);
    if (r.faces < 0) {
      EXPECT_FALSE(m);
      EXPECT_EQ(lastError, "brErrInvFormat");
      EXPECT_EQ(Models(), before);
      continue;
    }
    ASSERT_TRUE(m) << lastError << " " << lastSite;
    brShell *s = m->TopShl();
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->NextShl());
    EXPECT_EQ(Count(s, 0), r.faces);
    EXPECT_EQ(Count(s, 1), r.edges);
    EXPECT_EQ(Count(s, 2), r.vertices);
  }
}

// A face marked no-good without a surface of its own gives up the generated one: an opening.
TEST_F(SaxRead, NoGoodFaceStaysAnOpening) {
  std::string doc = kCube, face = "<Face ix=\"4 5 6 7\"/>";
  doc.replace(doc.find(face), face.size(), "<Face ix=\"4 5 6 7\" NG=\"1\"/>");
  brModel *m = Read(doc);
  ASSERT_TRUE(m) << lastError;
  int bare = 0, faces = 0;
  for (brFace *f = m->TopShl()->TopFc(); f; f = f->NextFc(), faces++) bare += !f->FcSf();
  EXPECT_EQ(faces, 6);
  EXPECT_EQ(bare, 1);
  m = Read(kCube);
  ASSERT_TRUE(m) << lastError;
  for (brFace *f = m->TopShl()->TopFc(); f; f = f->NextFc()) EXPECT_TRUE(f->FcSf());
}

// Corner values go only to the corners of faces that index them, whichever face is the first
// to do so; values no face indexes go nowhere.
// A shell's points, texture coordinates and colours are read as their long texts arrive (in
// parts of the parser's choosing): every point lands where the whole text puts it.
TEST_F(SaxRead, LongPointListsReadWhole) {
  constexpr int kSide = 100;  // 10,000 points: some 150,000 characters of coordinates
  std::string xyz, uv, rgb, faces;
  for (int j = 0; j < kSide; j++)
    for (int i = 0; i < kSide; i++) {
      xyz += std::to_string(i) + ".5 " + std::to_string(j) + ",\t" + std::to_string((i * j) % 7) + "e-1\n";
      uv += "0.25 0.75 ";
      rgb += "0.5 0.25 1 ";
    }
  for (int j = 0; j + 1 < kSide; j++)
    for (int i = 0; i + 1 < kSide; i++) {
      int a = j * kSide + i, b = a + 1, c = a + kSide, d = c + 1;
      faces += "<Face ix=\"" + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) +
               "\"/><Face ix=\"" + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(c) + "\"/>";
    }
  brModel *m = Read("<XVL3><Shell Type=\"SS_POLYGON\"><XYZ>" + xyz + "</XYZ><UV>" + uv + "</UV><RGB>" + rgb +
                    "</RGB><Faces>" + faces + "</Faces></Shell></XVL3>");
  ASSERT_TRUE(m) << lastError;
  std::vector<int> seen(kSide * kSide, 0);
  int wrong = 0;
  for (brVertex *v = m->TopShl()->TopVx(); v; v = v->NextVx()) {
    brPoint const *p = v->VxPt();
    int i = static_cast<int>(p->X()), j = static_cast<int>(p->Y());
    if (i < 0 || j < 0 || i >= kSide || j >= kSide || std::fabs(p->X() - (i + 0.5)) > 1e-12 ||
        p->Y() != j || std::fabs(p->Z() - ((i * j) % 7) / 10.0) > 1e-12) {
      wrong++;
      continue;
    }
    seen[j * kSide + i]++;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kSide * kSide);
}

TEST_F(SaxRead, CornerValuesOnlyWhereIndexed) {
  struct Row {
    char const *name, *faces;
    int col[2], nrm[2];  // corners with colours and with normals, per face
  } rows[] = {
      {"none indexed", "<Face ix=\"0 1 2\"/><Face ix=\"0 2 3\"/>", {0, 0}, {0, 0}},
      // Normal indices pick points: the shell has no normals of its own.
      {"the second face", "<Face ix=\"0 1 2\"/><Face ix=\"0 2 3\" tx=\"0 1 2\" cx=\"1 1 1\" nx=\"2 2 2\"/>",
       {0, 3}, {0, 3}},
      {"the first face", "<Face ix=\"0 1 2\" cx=\"2 1 0\"/><Face ix=\"0 2 3\" nx=\"1 2 2\"/>", {3, 0}, {0, 3}},
      // Indices past the face's points belong to no corner.
      {"lists longer than the face",
       "<Face ix=\"0 1 2\" nx=\"2 2 2 2\" cx=\"1 1 1 9\"/><Face ix=\"0 2 3\" tx=\"0 1 2 3 4\"/>", {3, 0}, {3, 0}},
  };
  for (auto const &r : rows) {
    SCOPED_TRACE(r.name);
    std::string doc = std::string("<XVL3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 1 1 0 0 1 0</XYZ>"
                                  "<UV>0 0 1 0 1 1 0 1</UV><RGB>1 0 0 0 1 0 0 0 1 1 1 1</RGB><Faces>") +
                      r.faces + "</Faces></Shell></XVL3>";
    brModel *m = Read(doc);
    ASSERT_TRUE(m) << lastError;
    int seen = 0;
    for (brFace *f = m->TopShl()->TopFc(); f; f = f->NextFc()) {
      int col = 0, nrm = 0, corners = 0, face = -1;
      brHalf *h0 = f->OutLp()->LpHf(), *h = h0;
      do {
        col += h->FindAttr("H@PntCol") != nullptr;
        nrm += h->FindAttr("H@PntNrm") != nullptr;
        brPoint const *p = h->HfVx()->VxPt();
        if (p->X() == 1.0 && p->Y() == 0.0) face = 0;  // only the first triangle has point 1
        if (p->X() == 0.0 && p->Y() == 1.0) face = 1;  // only the second has point 3
        corners++;
        h = h->NextHf();
      } while (h != h0);
      if (corners != 3) continue;  // the face closing the open boundary
      seen++;
      EXPECT_EQ(col, r.col[face]) << "face " << face;
      EXPECT_EQ(nrm, r.nrm[face]) << "face " << face;
    }
    EXPECT_EQ(seen, 2);
  }
}

TEST_F(SaxRead, MaterialsAndTextures) {
  std::string doc =
      "<XVL3><Materials>"
      "<Material Id=\"_Mtl1\" diffuseColor=\"1 0 0\"/>"
      "<Material Id=\"steel\" shininess=\"0.5\"/></Materials>"
      "<Textures><Texture Id=\"_Txt1\" url=\"wood.png\" file=\"PNG\" repeatS=\"false\"/></Textures>"
      "<Shell Type=\"SS_POLYGON\"><Material Ref=\"steel\"/><XYZ>0 0 0 1 0 0 0 1 0</XYZ>"
      "<UV>0 0 1 0 0 1</UV><Faces><Face ix=\"0 1 2\" tx=\"0 1 2\"><Texture Ref=\"_Txt1\"/>"
      "<Material Ref=\"_Mtl1\"/></Face></Faces></Shell></XVL3>";
  brModel *m = Read(doc);
  ASSERT_TRUE(m) << lastError;
  brPropOp *op = brPropOp::Cur();
  brMaterial red = op->GetMtlTab(m, 1), steel = op->GetMtlTab(m, 2);
  EXPECT_STREQ(red.PropName(), "1");  // default names take the index at the root's end
  EXPECT_EQ(red.DifCol().X(), 1.0);
  EXPECT_STREQ(steel.PropName(), "steel");
  EXPECT_EQ(steel.Shinss(), 0.5);
  EXPECT_DOUBLE_EQ(steel.AmbInt(), 0.2);
  brTexture t = op->GetTxtTab(m, 1);
  EXPECT_EQ(t.TxtType(), 258);
  EXPECT_EQ(t.RepFlag(), 2);
  EXPECT_STREQ(t.TxtData(), "wood.png");
  brShell *s = m->TopShl();
  EXPECT_EQ(op->GetMtlIdx(s), 2);
  int withMtl = 0, withTxt = 0, flag = 0;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
    withMtl += op->GetMtlIdx(f) == 1;
    withTxt += op->GetTxtIdx(f, &flag) == 1;
  }
  EXPECT_EQ(withMtl, 1);
  EXPECT_EQ(withTxt, 1);
}

// Attribute mode 8: a record whose name the model already has is added under a numbered name, and
// the caller's lists get its key and the name it had, before the group and shell renamed after
// the parse.
TEST_F(SaxRead, RenamedRecordsAreReportedToTheCaller) {
  std::string doc = "<XVL3><Materials><Material Id=\"paint\" diffuseColor=\"1 0 0\"/></Materials>"
                    "<Group Id=\"g\"><Shell Type=\"SS_POLYGON\" Id=\"s\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ>"
                    "<Faces><Face ix=\"0 1 2\"/></Faces></Shell></Group></XVL3>";
  brModel *m = ReadAll(doc, 1 | 8);
  ASSERT_TRUE(m) << lastError;
  EXPECT_EQ(userNums.Size(), 0);
  ASSERT_EQ(ReadAll(doc, 1 | 8, m), m) << lastError;
  brPropOp *op = brPropOp::Cur();
  EXPECT_STREQ(op->GetMtlTab(m, 1).PropName(), "paint");
  EXPECT_STREQ(op->GetMtlTab(m, 2).PropName(), "paint %1");
  ASSERT_EQ(userNums.Size(), 3);
  ASSERT_EQ(userTexts.Size(), 3);
  EXPECT_EQ(userNums[0], 2 + (2 << 24));
  EXPECT_STREQ(userTexts[0].Data(), "paint");
  EXPECT_STREQ(userTexts[1].Data(), "g");
  EXPECT_STREQ(userTexts[2].Data(), "s");
  // A third read: the next number, and the name the record had.
  ASSERT_EQ(ReadAll(doc, 1 | 8, m), m) << lastError;
  EXPECT_STREQ(op->GetMtlTab(m, 3).PropName(), "paint %2");
  ASSERT_GE(userNums.Size(), 1);
  EXPECT_EQ(userNums[0], 3 + (2 << 24));
  EXPECT_STREQ(userTexts[0].Data(), "paint");
  // In another mode the name finds the record the model has: nothing is renamed.
  ASSERT_EQ(ReadAll("<XVL3><Materials><Material Id=\"paint\"/></Materials></XVL3>", 1 | 4, m), m) << lastError;
  EXPECT_EQ(userNums.Size(), 0);
  EXPECT_EQ(userTexts.Size(), 0);
}

namespace {
// An extension handler of "Material" that takes the element's transform.
class PlacedMaterial : public brSaxElemMaterial {
public:
  using brSaxElemMaterial::brSaxElemMaterial;
  brMatrix *TransformTarget() override { return &place; }
  brMatrix place;
};

// An extension handler of "Material" that numbers its default names after a table of its own
// count: what it notes at the root's start is what the numbering reads back.
class CountingMaterial : public brSaxElemMaterial {
public:
  using brSaxElemMaterial::brSaxElemMaterial;
  void NoteCount() override {
    ++notes;
    brSaxElemMaterial::NoteCount();
  }
  int Count(bool current) const override { return current ? brSaxElemMaterial::Count(true) : 4; }
  int notes = 0;
};
}  // namespace

TEST_F(SaxRead, PropertyCountsAreTheHandlersOwn) {
  brFileXVL3SaxRead ctx(nullptr, nullptr);
  auto *h = new CountingMaterial(&ctx);
  ctx.AddHandler(h);
  EXPECT_FALSE(h->IsSingle());
  std::string doc = "<XVL3><Materials><Material Id=\"_Mtl1\" diffuseColor=\"0 1 0\"/></Materials></XVL3>";
  brModel *m = ctx.ParseMemory(nullptr, doc.data(), static_cast<long>(doc.size()), 1, nullptr, nullptr);
  ASSERT_TRUE(m);
  EXPECT_EQ(h->notes, 1);
  // "_Mtl1" lands after the four records the handler said were there.
  EXPECT_EQ(brPropOp::Cur()->GetMtlTab(m, 5).DifCol().Y(), 1.0);
}

TEST_F(SaxRead, APropertyHandlerWithATransformTargetReadsTheTransform) {
  brFileXVL3SaxRead ctx(nullptr, nullptr);
  auto *h = new PlacedMaterial(&ctx);
  ctx.AddHandler(h);
  std::string doc = "<XVL3><Materials><Material Id=\"m\" translation=\"1 2 3\" diffuseColor=\"0 1 0\""
                    " prjType=\"sphere\"/></Materials></XVL3>";
  brModel *m = ctx.ParseMemory(nullptr, doc.data(), static_cast<long>(doc.size()), 1, nullptr, nullptr);
  ASSERT_TRUE(m);
  EXPECT_EQ(h->place.M(3, 0), 1.0);
  EXPECT_EQ(h->place.M(3, 1), 2.0);
  EXPECT_EQ(h->place.M(3, 2), 3.0);
  EXPECT_EQ(h->place.Prj(), 2);
  // The registered attributes are read as before.
  EXPECT_EQ(brPropOp::Cur()->GetMtlTab(m, 1).DifCol().Y(), 1.0);
}

namespace {
// Replacement handlers that write down when the root's start and end reach them.
std::vector<std::string> rootLog;

class LoggedRoot : public brSaxElemXVL3 {
public:
  using brSaxElemXVL3::brSaxElemXVL3;
  void RootStart(brSaxElemBase *) override { rootLog.push_back("start XVL3"); }
  void RootEnd(brSaxElemBase *) override { rootLog.push_back("end XVL3"); }
};

class LoggedElem : public brSaxElemBase {
public:
  LoggedElem(char const *name, int type, brSaxReadCtx *ctx) : brSaxElemBase(name, ctx), m_name(name), m_type(type) {}
  int ElemType() const override { return m_type; }
  void RootStart(brSaxElemBase *) override { rootLog.push_back("start " + m_name); }
  void RootEnd(brSaxElemBase *) override { rootLog.push_back("end " + m_name); }

private:
  std::string m_name;
  int m_type;
};
}  // namespace

// Every built-in handler replaced by one that logs: the root's start reaches them in the table's
// order, its end in the reverse order.
TEST_F(SaxRead, RootStartAndEndFollowTheHandlerTable) {
  struct Row {
    char const *name;
    int type;
  } const rows[] = {{"XVL3", SAX_XVL3},
                    {"Links", SAX_LINKS},
                    {"Materials", SAX_MATERIALS},
                    {"Textures", SAX_TEXTURES},
                    {"EnvTextures", SAX_ENVTEXTURES},
                    {"Environment", SAX_ENVIRONMENT},
                    {"Positions", SAX_POSITIONS},
                    {"Binaries", SAX_BINARIES},
                    {"Link", SAX_LINK},
                    {"Material", SAX_MATERIAL},
                    {"Texture", SAX_TEXTURE},
                    {"EnvTexture", SAX_ENVTEXTURE},
                    {"Viewpoint", SAX_VIEWPOINT},
                    {"Light", SAX_LIGHT},
                    {"Position", SAX_POSITION},
                    {"Binary", SAX_BINARY},
                    {"CrdSys", SAX_CRDSYS},
                    {"Group", SAX_GROUP},
                    {"Shell", SAX_SHELL},
                    {"Layer", SAX_LAYER},
                    {"XYZ", SAX_XYZ},
                    {"UV", SAX_UV},
                    {"RGB", SAX_RGB},
                    {"Faces", SAX_FACES},
                    {"Edges", SAX_EDGES},
                    {"Vertices", SAX_VERTICES},
                    {"Face", SAX_FACE},
                    {"Edge", SAX_EDGE},
                    {"Vtx", SAX_VTX},
                    {"TextureTransform", SAX_TXTTRANSFORM},
                    {"TextureProjection", SAX_TXTPROJECTION},
                    {"SfCmp", SAX_SFCMP},
                    {"CvCmp", SAX_CVCMP},
                    {"Polygon", SAX_POLYGON},
                    {"Polyline", SAX_POLYLINE},
                    {"Coord", SAX_COORD},
                    {"Normal", SAX_NORMAL},
                    {"TexCoord", SAX_TEXCOORD},
                    {"Color", SAX_COLOR},
                    {"Attribute", SAX_ATTRIBUTE}};
  brFileXVL3SaxRead ctx(nullptr, nullptr);
  // Replaced last first: a replacement takes its built-in's place, so the order seen is the table's.
  std::vector<Row> shuffled(std::begin(rows), std::end(rows));
  std::reverse(shuffled.begin(), shuffled.end());
  for (Row const &r : shuffled) {
    if (r.type == SAX_XVL3)
      ctx.AddHandler(new LoggedRoot(&ctx));
    else
      ctx.AddHandler(new LoggedElem(r.name, r.type, &ctx));
  }
  std::vector<std::string> expected;
  for (Row const &r : rows) expected.push_back(std::string("start ") + r.name);
  for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) expected.push_back(std::string("end ") + it->name);
  rootLog.clear();
  std::string doc = "<XVL3/>";
  ASSERT_TRUE(ctx.ParseMemory(nullptr, doc.data(), static_cast<long>(doc.size()), 1, nullptr, nullptr));
  EXPECT_EQ(rootLog, expected);
}

// The table elements are found by name and handled by handlers of their own, which build nothing:
// an environment texture inside "EnvTextures" fills the environment table and the texture inside
// "Textures" the texture table, each with its own record.
TEST_F(SaxRead, TableElementsHaveHandlersOfTheirOwn) {
  brFileXVL3SaxRead ctx(nullptr, nullptr);
  struct Row {
    char const *name;
    int type;
  } rows[] = {{"Links", 16},      {"Materials", 17},   {"Textures", 18},
              {"EnvTextures", 19}, {"Environment", 20}, {"Positions", 22}};
  for (Row const &r : rows) {
    std::u16string name(r.name, r.name + std::strlen(r.name));
    brSaxElemBase *h = ctx.FindHandler(name.c_str());
    ASSERT_TRUE(h) << r.name;
    EXPECT_EQ(h->ElemType(), r.type) << r.name;
    EXPECT_FALSE(h->IsProp()) << r.name;
  }
  std::string doc = "<XVL3><EnvTextures><EnvTexture Id=\"_Env1\" url=\"sky.png\"/></EnvTextures>"
                    "<Textures><Texture Id=\"_Txt1\" url=\"wood.png\"/></Textures></XVL3>";
  brModel *m = ctx.ParseMemory(nullptr, doc.data(), static_cast<long>(doc.size()), 1, nullptr, nullptr);
  ASSERT_TRUE(m);
  brTexture env = brPropOp::Cur()->GetEnvTab(m, 1), txt = brPropOp::Cur()->GetTxtTab(m, 1);
  ASSERT_EQ(env.TxtFlag(), 0);
  ASSERT_EQ(txt.TxtFlag(), 0);
  std::string envData(env.TxtData()), txtData(txt.TxtData());
  EXPECT_EQ(envData.substr(envData.size() - 7), "sky.png") << envData;
  EXPECT_EQ(txtData.substr(txtData.size() - 8), "wood.png") << txtData;
  EXPECT_NE(env.TxtType() & 256, 0);
  int next = 0;
  EXPECT_EQ(brPropOp::Cur()->GetEnvNum(m, &next), 1);
  EXPECT_EQ(brPropOp::Cur()->GetTxtNum(m, &next), 1);
}

// A record numbered far past the end of its table: the places before it are left free, and the
// table is changed where it stands, so such a number costs a pass over the table, not one per
// place (a file numbering records up to the gap limit read for minutes). Also into a model
// with history, whose changes are journalled.
TEST_F(SaxRead, RecordsNumberedFarPastTheTableEnd) {
  std::string doc =
      "<XVL3><Textures><Texture Id=\"_Txt60000\" url=\"far.png\"/></Textures>"
      "<Materials><Material Id=\"_Mtl2\" diffuseColor=\"0 1 0\"/>"
      "<Material Id=\"_Mtl60000\" diffuseColor=\"1 0 0\"/></Materials></XVL3>";
  auto *mdlOp = static_cast<brMdlOp0 *>(brCurWorld->MdlOpCell.InUse);
  brModel *journalled = mdlOp->NewMdl(brCurWorld, 0);
  ASSERT_TRUE(journalled);
  brCurWorld->EulerCell.InUse->NewLcHst(journalled);
  for (brModel *into : {static_cast<brModel *>(nullptr), journalled}) {
    brModel *m = Read(doc, 1, nullptr, into);
    ASSERT_TRUE(m) << lastError;
    brPropOp *op = brPropOp::Cur();
    EXPECT_STREQ(op->GetTxtTab(m, 60000).TxtData(), "far.png");
    EXPECT_EQ(op->GetMtlTab(m, 60000).DifCol().X(), 1.0);
    EXPECT_EQ(op->GetMtlTab(m, 2).DifCol().Y(), 1.0);
    int next = -1;
    brPropTabOp<brTexture> txt("M!TxtTab", "F@TxtIdx", m);
    EXPECT_EQ(txt.GetPropNum(&next), 60000);
    EXPECT_EQ(next, 1);  // the first free place
    for (int i : {1, 2, 30000, 59999}) EXPECT_FALSE(txt.GetPropTab(i).IsAlive()) << i;
    EXPECT_TRUE(txt.GetPropTab(60000).IsAlive());
    brPropTabOp<brMaterial> mtl("M!MtlTab", "F@MtlIdx", m);
    EXPECT_EQ(mtl.GetPropNum(&next), 60000);
    EXPECT_EQ(next, 3);  // the places after 2 first, then the one before it
    for (int i : {1, 3, 59999}) EXPECT_FALSE(mtl.GetPropTab(i).IsAlive()) << i;
    EXPECT_TRUE(mtl.GetPropTab(2).IsAlive());
  }
}

TEST_F(SaxRead, CommentsUnknownMarkupAndSplitData) {
  // An "XYZ" of more than 64 KB and an index list of 5000 entries arrive in many pieces.
  std::string xyz, ix;
  int n = 2502;
  for (int i = 0; i < n; i++) {
    xyz += std::to_string(i / 2) + ".000000000000001 " + (i % 2 ? "1" : "0") + ".5000000000 0.000000000001,\n";
  }
  // A strip: each triangle shares an edge with the next, orientations agreeing.
  for (int i = 0; i + 2 < n; i++) {
    int b = i % 2 ? i + 1 : i + 2, c = i % 2 ? i + 2 : i + 1;
    ix += "<Face ix=\"" + std::to_string(i) + " " + std::to_string(b) + " " + std::to_string(c) + "\"/>";
  }
  std::string doc = "<?xml version=\"1.0\"?><!-- lead --><XVL3><Unknown a=\"1\"><Deep/>text</Unknown>"
                    "<Shell Type=\"SS_POLYGON\"><!-- inside --><XYZ>" + xyz + "</XYZ><Faces>" + ix +
                    "</Faces></Shell></XVL3>";
  ASSERT_GT(xyz.size(), 65536u);
  brModel *m = Read(doc);
  ASSERT_TRUE(m) << lastError;
  EXPECT_EQ(Count(m->TopShl(), 0), n - 2 + 1);

  std::string many;
  for (int i = 0; i < 5000; i++) many += std::to_string(i % 3) + " ";
  doc = "<XVL3 tsType=\"default\"><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces>"
        "<Face ix=\"0 1 2\"><Polygon ix=\"" + many + "\"/></Face></Faces></Shell></XVL3>";
  m = Read(doc, 1 | 0x20);
  ASSERT_TRUE(m) << lastError;
  brPtr<brAtData> pg;
  for (brFace *f = m->TopShl()->TopFc(); f && !pg; f = f->NextFc()) pg = f->FindAttr("F!PlgIni");
  ASSERT_TRUE(pg);
  EXPECT_EQ(static_cast<brPolygon const *>(pg->AtData())->IdxSize(), 5000);
}

TEST_F(SaxRead, UnknownMarkupAndCommentsKeptInADomDocument) {
  using namespace xercesc;
  ASSERT_TRUE(brXVL3StartXml());
  DOMImplementation *impl = DOMImplementationRegistry::getDOMImplementation(u"Core");
  DOMDocument *doc = impl->createDocument();
  std::string text = "<XVL3><!-- top --><Note kind=\"a\">\n   first\n\tsecond<!-- in --><Sub/></Note>"
                     "<Shell Type=\"SS_POLYGON\"><!-- dropped --><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces>"
                     "<Face ix=\"0 1 2\"/></Faces></Shell></XVL3>";
  brModel *m = nullptr;
  {
    brFileXVL3SaxRead ctx(nullptr, nullptr);
    ctx.SetDomDocument(doc);
    m = ctx.ParseMemory(nullptr, text.data(), static_cast<long>(text.size()), 1, nullptr, nullptr);
  }
  ASSERT_TRUE(m);
  DOMElement *root = doc->getDocumentElement();
  ASSERT_TRUE(root);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t const *>(root->getTagName())), u"XVL3");
  DOMNode *c = root->getFirstChild();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->getNodeType(), DOMNode::COMMENT_NODE);
  DOMElement *note = static_cast<DOMElement *>(c->getNextSibling());
  ASSERT_TRUE(note);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t const *>(note->getAttribute(u"kind"))), u"a");
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t const *>(note->getFirstChild()->getNodeValue())),
            u"first\nsecond");
  EXPECT_EQ(note->getFirstChild()->getNextSibling()->getNodeType(), DOMNode::COMMENT_NODE);
  EXPECT_EQ(note->getChildNodes()->getLength(), 3u);
  EXPECT_FALSE(note->getNextSibling());  // nothing of the shell is kept
  doc->release();
}

TEST_F(SaxRead, JapaneseIdentifiers) {
  std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><XVL3><Shell Type=\"SS_POLYGON\" "
                     "Id=\"\xE9\x83\xA8\xE5\x93\x81\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces><Face ix=\"0 1 2\"/>"
                     "</Faces></Shell></XVL3>";
  brModel *m = Read(utf8);
  ASSERT_TRUE(m) << lastError;
  EXPECT_STREQ(brPropOp::Cur()->GetUserID(m->TopShl()), "\xE9\x83\xA8\xE5\x93\x81");
  // The same identifier declared and written in Shift_JIS.
  std::string sjis = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><XVL3><Shell Type=\"SS_POLYGON\" "
                     "Id=\"\x95\x94\x95\x69\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces><Face ix=\"0 1 2\"/>"
                     "</Faces></Shell></XVL3>";
  m = Read(sjis);
  ASSERT_TRUE(m) << lastError;
  EXPECT_STREQ(brPropOp::Cur()->GetUserID(m->TopShl()), "\xE9\x83\xA8\xE5\x93\x81");
}

TEST_F(SaxRead, MalformedDocumentsFailAndLeaveNothing) {
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE XVL3 [<!ENTITY a \"aaaaaaaaaa\">";
  char prev = 'a';
  for (char c = 'b'; c <= 'j'; prev = c, c++)
    laughs += std::string("<!ENTITY ") + c + " \"" + std::string(10, '&') + "\">";
  laughs.clear();
  laughs = "<?xml version=\"1.0\"?><!DOCTYPE XVL3 [<!ENTITY a \"aaaaaaaaaa\">";
  prev = 'a';
  for (char c = 'b'; c <= 'j'; c++) {
    std::string body;
    for (int k = 0; k < 10; k++) body += std::string("&") + prev + ";";
    laughs += std::string("<!ENTITY ") + c + " \"" + body + "\">";
    prev = c;
  }
  laughs += "]><XVL3 scale=\"&j;\"/>";
  struct Row {
    char const *what;
    std::string doc;
  } rows[] = {
      {"foreign root", "<Model><Shell/></Model>"},
      {"version 4", "<XVL3 version=\"4\"/>"},
      {"truncated", kTriangle.substr(0, kTriangle.size() / 2)},
      {"point index out of range",
       "<XVL3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces><Face ix=\"0 1 7\"/>"
       "</Faces></Shell></XVL3>"},
      {"negative point index",
       "<XVL3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces><Face ix=\"0 -5 1 2\"/>"
       "</Faces></Shell></XVL3>"},
      {"edge on no face",
       "<XVL3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0 5 5 5</XYZ><Faces><Face ix=\"0 1 2\"/>"
       "</Faces><Edges><Edge ix=\"0 3\"/></Edges></Shell></XVL3>"},
      {"edge of one point",
       "<XVL3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces><Face ix=\"0 1 2\"/>"
       "</Faces><Edges><Edge ix=\"0\"/></Edges></Shell></XVL3>"},
      {"vertex out of range",
       "<XVL3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0</XYZ><Vertices><Vtx ix=\"9\"/></Vertices></Shell></XVL3>"},
      {"huge default name", "<XVL3><Material Id=\"_Mtl2000000000\"/></XVL3>"},
      {"large gap", "<XVL3><Material Id=\"_Mtl100000\"/></XVL3>"},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE XVL3 [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<XVL3>&x;<Shell/></XVL3>"},
      {"billion laughs", laughs},
  };
  for (auto const &r : rows) {
    lastError.clear();
    brModel *m = Read(r.doc);
    if (std::string(r.what) == "external entity") {
      // The entity resolves to nothing; the document itself is fine.
      ASSERT_TRUE(m) << r.what << " " << lastError;
      brCurWorld->EulerCell.InUse->DelMdl(m, nullptr);
      continue;
    }
    EXPECT_FALSE(m) << r.what;
    EXPECT_EQ(Models(), 0) << r.what << " left a model behind";
    EXPECT_FALSE(lastError.empty()) << r.what;
  }
}

// Peak resident memory of this process in kB (VmHWM), 0 when unknown.
long PeakKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Entities that expand to far more than the document holds: nested ten by ten (a billion
// laughs), or one large entity named many times. Such a document fails; one whose entities
// stay within the limits reads. Each read runs in a child process whose peak memory starts at
// its size on the fork: the read must end within a minute and keep its peak growth to tens
// of MB.
TEST_F(SaxRead, EntityExpansionStaysWithinTimeAndMemory) {
  std::string nested = "<!ENTITY a \"aaaaaaaaaa\">";
  for (char c = 'b', prev = 'a'; c <= 'j'; prev = c, c++) {
    std::string body;
    for (int k = 0; k < 10; k++) body += std::string("&") + prev + ";";
    nested += std::string("<!ENTITY ") + c + " \"" + body + "\">";
  }
  auto named = [](char const *name, int times) {
    std::string s;
    for (int k = 0; k < times; k++) s += std::string("&") + name + ";";
    return s;
  };
  std::string wide = "<!ENTITY w \"" + std::string(20000, 'w') + "\">";
  std::string zeros = "<!ENTITY z \"" + std::string(10000, ' ') + "0\">";
  // Naming an entity declared after it, three times over: just over the limit.
  std::string forward = "<!ENTITY f \"&g;&g;&g;\"><!ENTITY g \"" + std::string(100, 'g') + "\">";
  std::string fits = "<!ENTITY s \"" + std::string(250, 's') + "\">";
  std::string const head = "<?xml version=\"1.0\"?><!DOCTYPE XVL3 [";
  struct Row {
    char const *what;
    std::string doc;
    bool fails;
  } rows[] = {
      {"nested, in an attribute", head + nested + "]><XVL3 scale=\"&j;\"/>", true},
      {"nested, in element text",
       head + nested + "]><XVL3><Shell Type=\"SS_POLYGON\"><XYZ>&j;</XYZ></Shell></XVL3>", true},
      {"wide, in an attribute", head + wide + "]><XVL3><Material Id=\"" + named("w", 9000) + "\"/></XVL3>", true},
      {"wide, in element text",
       head + zeros + "]><XVL3><Shell Type=\"SS_POLYGON\"><XYZ>" + named("z", 9000) + "</XYZ></Shell></XVL3>",
       true},
      {"named before it is declared", head + forward + "]><XVL3 scale=\"&f;\"/>", true},
      {"within the limits", head + fits + "]><XVL3><Material Id=\"" + named("s", 9000) + "\"/></XVL3>", false},
  };
  for (auto const &r : rows) {
    SCOPED_TRACE(r.what);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      alarm(60);
      long before = PeakKb();
      brModel *m = Read(r.doc);
      long grown = PeakKb() - before;
      if (m) brCurWorld->EulerCell.InUse->DelMdl(m, nullptr);
      long out[2] = {grown, m ? 1 : 0};
      ssize_t w = write(fds[1], out, sizeof out);
      _exit(w == static_cast<ssize_t>(sizeof out) ? 0 : 1);
    }
    close(fds[1]);
    long got[2] = {-1, -1};
    ssize_t n = read(fds[0], got, sizeof got);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the read did not end (signal " << WTERMSIG(status) << ")";
    ASSERT_EQ(n, static_cast<ssize_t>(sizeof got));
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer freed blocks wait in its quarantine and every block carries red
    // zones, so the peak says nothing about the reader; the time bound and the refusals stand.
    EXPECT_LT(got[0], 48 * 1024) << "peak memory grew by " << got[0] << " kB";
#endif
    if (r.fails) {
      EXPECT_EQ(got[1], 0) << "the read succeeded";
    }
  }
}

// Reading into a model the caller holds (one without history): a file of another scale has its new
// elements scaled by the ratio; a read that fails takes its groups and shells out again and
// leaves the model with what it had.
// The stored polygon of the model's first shell, or none.
brPtr<brAtData> StoredPolygon(brModel *m) {
  brPtr<brAtData> pg;
  for (brFace *f = m->TopShl()->TopFc(); f && !pg; f = f->NextFc()) pg = f->FindAttr("F!PlgIni");
  return pg;
}

// The root's file-level settings: version, precision, boxes, tessellation setting, colour bar,
// underscore identifiers and the model scale.
TEST_F(SaxRead, RootSettingsReachTheModel) {
  auto doubles = [](brModel *m, char const *name) {
    brPtr<brAtData> a = m->FindAttr(name);
    std::vector<double> v;
    if (!a) return v;
    double const *p = static_cast<double const *>(a->AtData());
    v.assign(p, p + a->AtSize());
    return v;
  };
  std::string const shell = "<Shell Type=\"SS_POLYGON\" Id=\"%\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces>"
                            "<Face ix=\"0 1 2\"><Polygon ix=\"0 1 2\"/></Face></Faces></Shell>";
  auto doc = [&](std::string const &root, std::string const &id = "s") {
    std::string s = shell;
    s.replace(s.find('%'), 1, id);
    return "<XVL3 " + root + ">" + s + "</XVL3>";
  };
  // Version: 3 reads, 4 fails and leaves no model.
  ASSERT_TRUE(Read(doc("version=\"3\""))) << lastError;
  int before = Models();
  EXPECT_FALSE(Read(doc("version=\"4\"")));
  EXPECT_EQ(Models(), before);
  // Precision: only "double" selects the distance tolerance.
  brModel *m = Read(doc("precision=\"double\""));
  ASSERT_TRUE(m);
  EXPECT_DOUBLE_EQ(m->MdlTol(), brCurWorld->Eps()->DistTol());
  m = Read(doc("precision=\"Double\""));
  ASSERT_TRUE(m);
  EXPECT_DOUBLE_EQ(m->MdlTol(), brCurWorld->Eps()->SecTol());
  // Boxes: 7 + 7 reals, the group box standing in for a missing visible box; 6 reals give none.
  m = Read(doc("shellBox=\"1 2 3 4 5 6 7\" groupBox=\"8 9 10 11 12 13 14\""));
  ASSERT_TRUE(m);
  std::vector<double> box = doubles(m, "M!BoxIni");
  ASSERT_EQ(box.size(), 21u);
  EXPECT_EQ(box[0], 1);
  EXPECT_EQ(box[7], 8);
  EXPECT_EQ(box[14], 8);
  EXPECT_EQ(box[20], 14);
  m = Read(doc("shellBox=\"1 2 3 4 5 6\" groupBox=\"8 9 10 11 12 13 14\""));
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->FindAttr("M!BoxIni"));
  // Tessellation setting: stored with its defaults; without a type stored polygons are not read.
  m = Read(doc("tsType=\"adaptive\" divNum=\"0\""), 1 | 0x20);
  ASSERT_TRUE(m);
  int type = -1, num = -1;
  double tol = -1;
  ASSERT_TRUE(brPropOp::Cur()->GetTsFile(m, &type, &num, &tol));
  EXPECT_EQ(type, 2);
  EXPECT_EQ(num, 4);
  EXPECT_EQ(tol, 0.0);
  EXPECT_TRUE(StoredPolygon(m));
  m = Read(doc("tsType=\"Adaptive\""), 1 | 0x20);
  ASSERT_TRUE(m);
  EXPECT_FALSE(StoredPolygon(m));
  // Colour bar: one level value spreads over nine levels and nine colours; a title is base64.
  m = Read(doc("CATBarScale=\"2\" CATBarMode=\"3\" CATBarTitle=\"SGVsbG8=$\""));
  ASSERT_TRUE(m);
  std::vector<double> bar = doubles(m, "M!CATScl");
  ASSERT_EQ(bar.size(), 36u);
  EXPECT_EQ(bar[0], -2.0);
  EXPECT_EQ(bar[5], 0.5);
  EXPECT_EQ(bar[8], 2.0);
  EXPECT_EQ(std::vector<double>(bar.begin() + 9, bar.begin() + 12), (std::vector<double>{0, 0, 1}));
  EXPECT_EQ(std::vector<double>(bar.begin() + 33, bar.end()), (std::vector<double>{1, 0, 0}));
  brPtr<brAtData> mode = m->FindAttr("M!CATBar");
  ASSERT_TRUE(mode);
  EXPECT_EQ(*static_cast<int const *>(mode->AtData()), 3);
  brPtr<brAtData> title = m->FindAttr("M!CATTtl");
  ASSERT_TRUE(title);
  EXPECT_EQ(std::string(static_cast<char const *>(title->AtData()), title->AtSize()), "Hello");
  // Levels given in full: a level just below zero before a zero level becomes zero.
  m = Read(doc("CATBarScale=\"-1e-12 0 0 0 1 0 0 1\""));
  ASSERT_TRUE(m);
  bar = doubles(m, "M!CATScl");
  ASSERT_EQ(bar.size(), 8u);
  EXPECT_EQ(bar[0], 0.0);
  // Identifiers that begin with "_" are the writer's own and go; the model takes the scale.
  m = Read(doc("scale=\"2\"", "_tmp"));
  ASSERT_TRUE(m);
  EXPECT_FALSE(brPropOp::Cur()->GetUserID(m->TopShl()));
  EXPECT_EQ(m->MdlScl(), 2.0);
  m = Read(doc("", "a_b"));
  ASSERT_TRUE(m);
  EXPECT_STREQ(brPropOp::Cur()->GetUserID(m->TopShl()), "a_b");
}

// A face's stored polygon: its normals, texture coordinates and colours are as many as its
// points, a short normal list standing for the whole face; a polyline without indices runs
// through its points in order.
TEST_F(SaxRead, StoredTessellationFillsToThePointCount) {
  std::string const quad = "<Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 1 1 0 0 1 0</XYZ><Faces>"
                           "<Face ix=\"0 1 2 3\"><Polygon ix=\"0 1 2 0 2 3\"><Coord>0 0 0 1 0 0 1 1 0 0 1 0"
                           "</Coord><Normal>%N</Normal><TexCoord>0.5 0.5</TexCoord><Color>1 0 0</Color>"
                           "</Polygon></Face></Faces></Shell>";
  struct Case {
    char const *normals;
    brVector want;
  } cases[] = {{"0 0 1", brVector(0, 0, 1)}, {"0 0 2 0 0 3", brVector(0, 0, 2)}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.normals);
    std::string s = quad;
    s.replace(s.find("%N"), 2, c.normals);
    int content = 0;
    brModel *m = Read("<XVL3 tsType=\"default\">" + s + "</XVL3>", 1 | 0x20, &content);
    ASSERT_TRUE(m) << lastError;
    EXPECT_EQ(content, 0x20);
    brPtr<brAtData> a = StoredPolygon(m);
    ASSERT_TRUE(a);
    brPolygon const &pg = *static_cast<brPolygon const *>(a->AtData());
    EXPECT_EQ(pg.IdxSize(), 6);
    ASSERT_EQ(pg.NormSize(), 4);
    for (int i = 0; i < 4; i++) EXPECT_TRUE((pg.GetNorm(i) - c.want).IsZero(0.0)) << i;
    ASSERT_EQ(pg.CrdSize(), 4);
    EXPECT_TRUE((pg.GetCrd(0) - brVector(0.5, 0.5, 0)).IsZero(0.0));
    EXPECT_TRUE(pg.GetCrd(3).IsZero(0.0));
    ASSERT_EQ(pg.ColSize(), 4);
    EXPECT_TRUE((pg.GetCol(0) - brVector(1, 0, 0)).IsZero(0.0));
  }
  std::string const line = "<XVL3 tsType=\"default\"><Shell Type=\"CS_POLYLN\"><XYZ>0 0 0 4 0 0</XYZ><Edges>"
                           "<Edge ix=\"0 1\">%P</Edge></Edges></Shell></XVL3>";
  auto lineDoc = [&](std::string const &inner) {
    std::string s = line;
    s.replace(s.find("%P"), 2, inner);
    return s;
  };
  brModel *m = Read(lineDoc("<Polyline><Coord>0 0 0 1 0 0 2 0 0 3 0 0 4 0 0</Coord></Polyline>"), 1 | 0x10);
  ASSERT_TRUE(m) << lastError;
  brPtr<brAtData> a;
  for (brEdge *e = m->TopShl()->TopEd(); e && !a; e = e->NextEd()) a = e->FindAttr("E!PlnIni");
  ASSERT_TRUE(a);
  brPolyln const &pl = *static_cast<brPolyln const *>(a->AtData());
  ASSERT_EQ(pl.IdxSize(), 6);
  for (int i = 0; i < 5; i++) EXPECT_EQ(pl.GetIdx(i), i);
  EXPECT_EQ(pl.GetIdx(5), -1);
  // Without the request for stored polylines the polyline and its points are left out.
  int content = 0;
  m = Read(lineDoc("<Polyline><Coord>0 0 0 4 0 0</Coord></Polyline><Coord>9 9 9</Coord>"), 1, &content);
  ASSERT_TRUE(m) << lastError;
  EXPECT_EQ(content, 0);
  for (brEdge *e = m->TopShl()->TopEd(); e; e = e->NextEd()) EXPECT_FALSE(e->FindAttr("E!PlnIni"));
}

// The driver's refusals before any parse: a model of type 1 in control-mesh mode 2, a path the URL
// form refuses or that is too long, and a document that cannot be opened.
TEST_F(SaxRead, DriverRefusalsComeBeforeTheParse) {
  brModel *m = Read(kTriangle);
  ASSERT_TRUE(m);
  brTpBuild::SetMdlType(m, 1);
  int shells = m->MaxShlID();
  EXPECT_FALSE(Read(kTriangle, 2, nullptr, m));
  EXPECT_EQ(lastError, "brErrInvModel");
  EXPECT_EQ(m->MaxShlID(), shells);
  EXPECT_EQ(Read(kTriangle, 1, nullptr, m), m);
  std::string const longPath = "/tmp/" + std::string(1100, 'a');
  for (char const *path : {"C:foo.xv3", "", "/nonexistent/x.xv3", longPath.c_str()}) {
    SCOPED_TRACE(path);
    brFileXVL3SaxRead ctx(nullptr, nullptr);
    EXPECT_THROW(ctx.Read(nullptr, nullptr, path, 1, nullptr, nullptr, nullptr, nullptr), brErrFileNoOpen);
  }
  EXPECT_EQ(Models(), 1);
}

TEST_F(SaxRead, IntoAGivenModel) {
  auto *mdlOp = static_cast<brMdlOp0 *>(brCurWorld->MdlOpCell.InUse);
  brModel *m = mdlOp->NewMdl(brCurWorld, 0);
  ASSERT_TRUE(m);
  ASSERT_FALSE(m->LcHst());
  brGroup *old = brCurWorld->BasicCell.InUse->GENGRP(m);
  auto readInto = [&](std::string const &doc) { return Read(doc, 1, nullptr, m); };
  std::string const grouped = "<Group Id=\"g\" translation=\"1 0 0\"><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 "
                              "0 1 0</XYZ><Faces><Face ix=\"0 1 2\"/></Faces></Shell></Group>";
  EXPECT_FALSE(readInto("<XVL3>" + grouped + "<Shell Type=\"SS_POLYGON\"><XYZ>0 0 0</XYZ><Faces>"
                        "<Face ix=\"0 1 7\"/></Faces></Shell></XVL3>"));
  int groups = 0;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) groups++;
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(m->TopGrp(), old);
  EXPECT_FALSE(m->TopShl());
  EXPECT_EQ(Models(), 1);

  ASSERT_EQ(readInto("<XVL3 scale=\"2\">" + grouped + "</XVL3>"), m) << lastError;
  brShell *s = m->TopShl();
  ASSERT_TRUE(s);
  brGrpPath path;
  brMatrix cp;
  s->TopGrpPath(path, &cp, nullptr);
  // Where the point (1, 0, 0) of the file lands: twice as far from the origin as written.
  double far = 0;
  for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
    brPoint *p = v->VxPt();
    brVector w = brTransPnt(brVector(p->X(), p->Y(), p->Z()), cp);
    far = std::max(far, w.X());
  }
  EXPECT_NEAR(far, 4.0, 1e-9);
  EXPECT_EQ(m->MdlScl(), 1.0);
}

// Each surface "Type" becomes a surface set: a polygon shell a polygon set, a Gregory shell a
// Gregory set (not a control mesh), and a composite shell a Gregory set too, the one set whose
// faces take composite surfaces.
TEST_F(SaxRead, ShellTypesBecomeTheirSetTypes) {
  struct Case {
    char const *type;
    int set;
  } cases[] = {{"SS_POLYGON", 0}, {"SS_GREGORY", 2}, {"SS_COMPO", 2}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.type);
    std::string doc = kCube;
    doc.replace(doc.find("SS_POLYGON"), 10, c.type);
    brModel *m = Read(doc);
    ASSERT_TRUE(m) << lastError;
    brShell *s = m->TopShl();
    ASSERT_TRUE(s && s->ShlSs());
    EXPECT_EQ(s->ShlSs()->SsType(), c.set);
    EXPECT_EQ(Count(s, 0), 6);
    brCurWorld->EulerCell.InUse->DelMdl(m, nullptr);
  }
}

// "SS_BREVANE" is a polygon set marked as a control mesh: mode 1 rounds it in place, as the
// rounding of the same polygon set does; mode 2 keeps it hidden beside a rounded copy it is
// paired with; mode 0 leaves the marked polygon set.
TEST_F(SaxRead, ControlMeshShellsFollowTheControlMeshMode) {
  std::string doc = kCube;
  doc.replace(doc.find("SS_POLYGON"), 10, "SS_BREVANE");
  auto positions = [](brShell *s) {
    std::vector<brVector> out;
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) out.push_back(v->VxPt()->PosPrm());
    return out;
  };
  brModel *plain = Read(kCube);
  ASSERT_TRUE(plain) << lastError;
  brModel *prev = brCurWorld->EulerCell.InUse->SetCurMdl(plain);
  brCurWorld->HstOpCell.InUse->OpenHst(plain, 0, 0);
  brCurWorld->SsOpCell.InUse->PolyToCtrlSet(plain->TopShl()->ShlSs());
  brCurWorld->HstOpCell.InUse->CloseHst(plain, nullptr);
  brCurWorld->EulerCell.InUse->SetCurMdl(prev);
  std::vector<brVector> want = positions(plain->TopShl());

  brModel *m = Read(doc, 1);
  ASSERT_TRUE(m) << lastError;
  brShell *s = m->TopShl();
  EXPECT_EQ(s->ShlSs()->SsType(), 1);
  std::vector<brVector> got = positions(s);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); i++) EXPECT_LT(got[i].Dist(want[i]), 1e-12) << i;

  m = Read(doc, 2);
  ASSERT_TRUE(m) << lastError;
  brShell *poly = nullptr, *ctrl = nullptr;
  for (brShell *x = m->TopShl(); x; x = x->NextShl()) (x->ShlSs()->SsType() == 1 ? ctrl : poly) = x;
  ASSERT_TRUE(poly && ctrl);
  EXPECT_TRUE(brPropOp::Cur()->IsVisOff(poly));
  EXPECT_FALSE(brPropOp::Cur()->IsVisOff(ctrl));
  // The copy lists its vertices in an order of its own.
  got = positions(ctrl);
  ASSERT_EQ(got.size(), want.size());
  for (brVector const &p : got) {
    double best = 1e9;
    for (brVector const &w : want) best = std::min(best, p.Dist(w));
    EXPECT_LT(best, 1e-12);
  }

  m = Read(doc, 0);
  ASSERT_TRUE(m) << lastError;
  EXPECT_EQ(m->TopShl()->ShlSs()->SsType(), 0);
  EXPECT_FALSE(m->TopShl()->NextShl());
}

// A model that keeps a history gets its shells through the recorded generators; a failing read
// into it is undone whole.
TEST_F(SaxRead, IntoAModelWithHistory) {
  auto *mdlOp = static_cast<brMdlOp0 *>(brCurWorld->MdlOpCell.InUse);
  brModel *m = mdlOp->NewMdl(brCurWorld, 0);
  ASSERT_TRUE(m);
  brCurWorld->EulerCell.InUse->NewLcHst(m);
  ASSERT_TRUE(m->LcHst());
  auto readInto = [&](std::string const &doc) { return Read(doc, 1, nullptr, m); };
  std::string const lines = "<Shell Type=\"CS_POLYLN\"><XYZ>0 0 0 1 0 0 1 1 0</XYZ><Edges><Edge ix=\"0 1\"/>"
                            "<Edge ix=\"1 2\"/></Edges></Shell>";
  std::string doc = kCube;
  doc.insert(doc.rfind("</XVL3>"), "<Group Id=\"g\">" + lines + "</Group>");
  ASSERT_EQ(readInto(doc), m) << lastError;
  int faces = 0, edges = 0, shells = 0;
  for (brShell *s = m->TopShl(); s; s = s->NextShl(), shells++) {
    faces += s->ShlSs() ? Count(s, 0) : 0;
    edges += s->ShlCs() ? Count(s, 1) : 0;
  }
  EXPECT_EQ(shells, 2);
  EXPECT_EQ(faces, 6);
  EXPECT_EQ(edges, 2);
  EXPECT_FALSE(readInto("<XVL3><Group Id=\"h\">" + lines + "</Group><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0</XYZ>"
                        "<Faces><Face ix=\"0 1 7\"/></Faces></Shell></XVL3>"));
  int groups = 0;
  shells = 0;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) groups++;
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) shells++;
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(shells, 2);
}

// A root element inside the document finishes a model of its own; a failure after it leaves no
// model behind, in the parse alone and in the whole read.
TEST_F(SaxRead, FailureAfterAnInnerRootLeavesNoModel) {
  std::string doc =
      "<XVL3><Group><XVL3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces><Face ix=\"0 1 2\"/>"
      "</Faces></Shell></XVL3><Shell Type=\"CS_BEZIER\"><XYZ>0 0 0</XYZ><Edges><Edge ix=\"0 5\" vec=\"0 0\"/>"
      "</Edges></Shell></Group></XVL3>";
  EXPECT_FALSE(Read(doc));
  EXPECT_EQ(lastError, "brErrInvFormat");
  EXPECT_EQ(Models(), 0);
  EXPECT_FALSE(ReadAll(doc));
  EXPECT_EQ(Models(), 0);
}

}  // namespace
