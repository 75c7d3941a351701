// VRML import through the entry points: small hand-written scenes read into the kernel model and
// converted into shapes and boxes, each checked against hand-worked positions, normals, triangles,
// areas, bounds, materials and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SgPartition.h"
#include "SgTransform.h"
#include "brAtValue.h"
#include "brFileXVL.h"
#include "brMdlOp0.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brTopo.h"
#include "brWorld.h"
#include "kaxCoreKernel.h"
#include "kaxFile.h"
#include "kaxMaterial.h"
#include "kaxPath.h"
#include "kaxPolygon.h"
#include "kaxRasterImage.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxStream.h"
#include "kaxTextureData.h"
#include "kaxTextureManager.h"
#include "windows.h"
#include "editor_test_support.h"
#include "import_road.h"
#include "kaxTestFolder.h"
#include "kaxVertex.h"
#include "sgReadXVL.h"
#include "xvlImport.h"
#include "xvlPacked.h"

namespace {

namespace fs = std::filesystem;

std::string Scene(std::string const &name, std::string const &body) {
  std::string path = kaxtest::TestPath(name);
  std::ofstream(path) << "#VRML V2.0 utf8\n" << body;
  return path;
}

char const kQuad[] = R"(
  coord Coordinate { point [0 0 0, 1 0 0, 1 1 0, 0 1 0] } coordIndex [0 1 2 3 -1] )";

std::string QuadShape(std::string const &appearance) {
  return "Shape { appearance " + appearance + " geometry IndexedFaceSet {" + kQuad + " } }";
}

// The faces of a model that carry a surface, shell by shell.
std::vector<brFace *> SurfacedFaces(brModel *m) {
  std::vector<brFace *> out;
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (f->FcSf()) out.push_back(f);
  return out;
}

// A kernel without windows: the import needs its texture manager and its box factory only.
class HeadlessKernel : public kaxCoreKernel {
protected:
  kaxWindow *createWindow() override { return nullptr; }
  kaxEventGenerator *createEventGenerator() override { return nullptr; }
  void shareDrawResource(kaxWindow *) override {}
};

class ImportTest : public ::testing::Test {
protected:
  kaxShape *Shape(std::string const &path) {
    auto *file = new kaxFile;  // the serializer deletes its channel
    file->SetPath(kaxPath(StrPtr(path.c_str())));
    file->Open("r");
    kaxSerializer s(&kernel);
    s.SetIO(file);
    kaxShape *r = LoadShapeVRML(s);
    s.SetIO(nullptr);
    EXPECT_EQ(brCurWorld, nullptr) << "a load leaves no world open";
    return r;
  }
  katArray<kaxSimpleBox *> *Boxes(std::string const &path) {
    auto *file = new kaxFile;  // the serializer deletes its channel
    file->SetPath(kaxPath(StrPtr(path.c_str())));
    file->Open("r");
    kaxSerializer s(&kernel);
    s.SetIO(file);
    katArray<kaxSimpleBox *> *r = LoadBoxVRML(s);
    s.SetIO(nullptr);
    EXPECT_EQ(brCurWorld, nullptr);
    return r;
  }
  // The cross product of a triangle's two sides from its first corner: twice its area, along
  // the side it faces.
  static void Cross(kaxShape const &sh, kaxTriangle const &t, double c[3]) {
    kadPosition p[3];
    for (int k = 0; k < 3; k++) p[k] = sh.Positions()[sh.Vertices()[t.GetVertexIDAt(k)].GetPositionID()];
    double ux = p[1].X() - p[0].X(), uy = p[1].Y() - p[0].Y(), uz = p[1].Z() - p[0].Z();
    double vx = p[2].X() - p[0].X(), vy = p[2].Y() - p[0].Y(), vz = p[2].Z() - p[0].Z();
    c[0] = uy * vz - uz * vy;
    c[1] = uz * vx - ux * vz;
    c[2] = ux * vy - uy * vx;
  }
  static double Area(kaxShape const &sh) {
    double a = 0;
    auto const &objs = sh.DrawObjects();
    for (unsigned i = 0; i < objs.GetLength(); i++) {
      auto const *t = dynamic_cast<kaxTriangle const *>(objs[i]);
      if (!t) continue;
      double c[3];
      Cross(sh, *t, c);
      a += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    return a;
  }
  static unsigned Triangles(kaxShape const &sh) { return sh.DrawObjects().GetLength(); }
  // The model the entry points' read leaves, or null when the read fails.
  static brModel *ReadModel(LoadContext &lc) { return lc.ReadVRML() ? lc.Model() : nullptr; }

  HeadlessKernel kernel;
};

TEST_F(ImportTest, TransformedQuadWithNamedMaterial) {
  std::string path = Scene("quad.wrl", "Transform { translation 1 2 3 children [ " +
                                           QuadShape("Appearance { material Material { diffuseColor 1 0 0 "
                                                     "specularColor 0 1 0 emissiveColor 0 0 1 transparency 0.25 } }") +
                                           " ] }");
  std::unique_ptr<kaxShape> sh(Shape(path));
  ASSERT_NE(sh, nullptr);
  EXPECT_EQ(Triangles(*sh), 2u);
  EXPECT_NEAR(Area(*sh), 1.0, 1e-6);
  EXPECT_FLOAT_EQ(sh->GetMinPos().X(), 1);
  EXPECT_FLOAT_EQ(sh->GetMinPos().Y(), 2);
  EXPECT_FLOAT_EQ(sh->GetMinPos().Z(), 3);
  EXPECT_FLOAT_EQ(sh->GetMaxPos().X(), 2);
  EXPECT_FLOAT_EQ(sh->GetMaxPos().Y(), 3);
  EXPECT_FLOAT_EQ(sh->GetMaxPos().Z(), 3);
  ASSERT_EQ(sh->Normals().GetLength(), sh->Positions().GetLength());
  for (unsigned i = 0; i < sh->Normals().GetLength(); i++) {
    EXPECT_NEAR(sh->Normals()[i].Z(), 1.0, 1e-6);
    EXPECT_EQ(sh->Vertices()[i].GetPositionID(), i);  // one vertex per position
  }
  ASSERT_EQ(sh->Materials().GetLength(), 1u);
  kaxMaterial const &m = sh->Materials()[0u];
  EXPECT_FLOAT_EQ(m.GetColor().GetR(), 1);
  EXPECT_FLOAT_EQ(m.GetColor().GetA(), 0.75f);
  EXPECT_FLOAT_EQ(m.GetSpecular().GetG(), 1);
  EXPECT_FLOAT_EQ(m.GetEmission().GetB(), 1);
  EXPECT_FLOAT_EQ(m.GetShininess(), 10);
  for (unsigned i = 0; i < Triangles(*sh); i++) EXPECT_EQ(sh->DrawObjects()[i]->GetMaterialID(), 0u);
}

// A scaled and turned placement keeps the normals across the faces and of unit length.
TEST_F(ImportTest, PlacedNormalsStayUnitAndAcrossTheFaces) {
  std::string path = Scene("scaled.wrl", "Transform { scale 3 1 1 rotation 0 1 0 0.5 children [ Shape { geometry "
                                         "IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 1, 0 1 0] } "
                                         "coordIndex [0 1 2] } } ] }");
  std::unique_ptr<kaxShape> sh(Shape(path));
  ASSERT_NE(sh, nullptr);
  ASSERT_EQ(Triangles(*sh), 1u);
  kadPosition p[3];
  for (unsigned k = 0; k < 3; k++) p[k] = sh->Positions()[k];
  double ux = p[1].X() - p[0].X(), uy = p[1].Y() - p[0].Y(), uz = p[1].Z() - p[0].Z();
  double vx = p[2].X() - p[0].X(), vy = p[2].Y() - p[0].Y(), vz = p[2].Z() - p[0].Z();
  double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  double len = std::sqrt(cx * cx + cy * cy + cz * cz);
  for (unsigned k = 0; k < 3; k++) {
    kadVector3 const &n = sh->Normals()[k];
    EXPECT_NEAR(std::sqrt(n.X() * n.X() + n.Y() * n.Y() + n.Z() * n.Z()), 1.0, 1e-5);
    EXPECT_NEAR(n.X() * cx / len + n.Y() * cy / len + n.Z() * cz / len, 1.0, 1e-5);
  }
}

// Every placement of a group, mirrors included, gives the triangles and corner normals that
// moving the shell there, tessellating it and moving it back gives (turned back where the matrix
// mirrors): a flat parallelogram, a warped quad (cut around a fifth point on its surface) and a
// lone triangle. A closed solid, a sheared cube whose faces are wound counter-clockwise seen from
// outside, stays a solid seen from outside: its triangles wound out of it, its corner normals
// pointing out. Normals given in the file (here the true normal of a slanted flat quad) stay unit
// and across their face, on the side its triangles face.
TEST_F(ImportTest, GroupMatricesPlaceFacesAsMovingTheShellThereDoes) {
  struct Row {
    char const *name, *fields;
    char const *inner;  // the fields of a transform inside the first, or null
  } rows[] = {
      {"identity", "", nullptr},
      {"translation", "translation 1 2 3", nullptr},
      {"rotation", "rotation 1 1 0 0.7", nullptr},
      {"uniform_scale", "scale 2 2 2", nullptr},
      {"nonuniform_scale", "scale 2 3 0.5", nullptr},
      {"mirror_x", "scale -1 1 1", nullptr},
      {"mirror_y", "scale 1 -1 1", nullptr},
      {"mirror_z", "scale 1 1 -1", nullptr},
      {"turned_mirror", "translation 0 1 0 rotation 0 0 1 0.5 scale 1 2 -1", nullptr},
      {"inverted_scale", "scale -2 -2 -2 rotation 1 2 3 0.4", nullptr},
      {"two_mirrors", "scale -1 1 1 translation 1 0 0", "scale 1 1 -1"},
  };
  std::string const shapes =
      "Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 2 0 0, 2.5 1 0, 0.5 1 0] } "
      "coordIndex [0 1 2 3] } }"
      " Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 2, 2 0 2, 2 2 3, 0 2 2] } "
      "coordIndex [0 1 2 3] } }"
      " Shape { geometry IndexedFaceSet { coord Coordinate { point [3 0 0, 4 0 1, 3 1 0] } coordIndex [0 1 2] } }";
  // A parallelogram below, the same one raised and shifted above: no face has two diagonals alike.
  std::string const solid =
      "Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 2 0 0, 2.5 1 0, 0.5 1 0, "
      "0.3 0.2 1.5, 2.3 0.2 1.5, 2.8 1.2 1.5, 0.8 1.2 1.5] } coordIndex [0 3 2 1 -1 4 5 6 7 -1 0 1 5 4 -1 "
      "1 2 6 5 -1 2 3 7 6 -1 3 0 4 7] } }";
  std::string const given =
      "Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 2 0 1, 2.5 1 1, 0.5 1 0] } "
      "coordIndex [0 1 2 3] normal Normal { vector [-1 0.5 2] } normalIndex [0 0 0 0] } }";
  XVL_DIV_Info const div{4, 1, 0.0};
  for (Row const &r : rows) {
    SCOPED_TRACE(r.name);
    auto placed = [&r](std::string const &children) {
      std::string inner = r.inner ? std::string("Transform { ") + r.inner + " children [ " + children + " ] }" : children;
      return std::string("Transform { ") + r.fields + " children [ " + inner + " ] }";
    };
    for (bool closed : {false, true}) {
      SCOPED_TRACE(closed ? "closed solid" : "open faces");
      std::string path = Scene(std::string(closed ? "solid_" : "placed_") + r.name + ".wrl", placed(closed ? solid : shapes));
      LoadContext lc(&kernel, StrPtr(path.c_str()), div);
      ASSERT_TRUE(lc.ReadVRML());
      std::unique_ptr<kaxShape> sh(lc.MakeShape());
      ASSERT_NE(sh, nullptr);
      EXPECT_EQ(Triangles(*sh), closed ? 12u : 2u + 4u + 1u);
      if (closed) importroad::ExpectOutOfTheSolid(importroad::OfShape(*sh));
      lc.Close();
      // The road on the model read afresh: nothing of the conversion is left on it.
      ASSERT_TRUE(lc.ReadVRML());
      std::vector<importroad::Triangle> const road = importroad::ByTheRoad(div);
      importroad::ExpectSame(importroad::OfShape(*sh), road);
      lc.Close();
      // The boxes are placed the same way (their shells come in another order).
      ASSERT_TRUE(lc.ReadVRML());
      std::unique_ptr<katArray<kaxSimpleBox *>> boxes(lc.MakeBoxes());
      ASSERT_NE(boxes, nullptr);
      std::vector<importroad::Triangle> inBoxes;
      for (unsigned i = 0; i < boxes->GetLength(); i++) {
        kaxShape const *bs = (*boxes)[i]->RefShape();
        ASSERT_NE(bs, nullptr);
        std::vector<importroad::Triangle> ts = importroad::OfShape(*bs);
        inBoxes.insert(inBoxes.end(), ts.begin(), ts.end());
        (*boxes)[i]->Destroy();
      }
      importroad::ExpectSameSurface(inBoxes, road);
      if (closed) importroad::ExpectOutOfTheSolid(inBoxes);
      lc.Close();
    }

    std::unique_ptr<kaxShape> g(Shape(Scene(std::string("given_") + r.name + ".wrl", placed(given))));
    ASSERT_NE(g, nullptr);
    std::vector<importroad::Triangle> ts = importroad::OfShape(*g);
    ASSERT_EQ(ts.size(), 2u);
    for (importroad::Triangle const &t : ts) {
      std::array<double, 3> f = importroad::Facing(t);
      double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
      for (importroad::Corner const &c : t)
        for (int k = 0; k < 3; k++) EXPECT_NEAR(c.n[k], f[k] / fl, 1e-5);
    }
  }
}

TEST_F(ImportTest, SharedAppearanceMakesOneMaterialAndUnmaterialedFacesAreWhite) {
  std::string path = Scene(
      "shared.wrl",
      QuadShape("DEF A Appearance { material Material { diffuseColor 0 1 0 } }") +
          "\nTransform { translation 0 0 5 children Shape { appearance USE A geometry IndexedFaceSet {" + kQuad +
          " } } }\nTransform { translation 0 0 9 children Shape { geometry IndexedFaceSet {" + kQuad + " } } }");
  std::unique_ptr<kaxShape> sh(Shape(path));
  ASSERT_NE(sh, nullptr);
  EXPECT_EQ(Triangles(*sh), 6u);
  EXPECT_NEAR(Area(*sh), 3.0, 1e-6);
  // Shells come in the model's order: find each material by its colour.
  ASSERT_EQ(sh->Materials().GetLength(), 2u);
  unsigned green = sh->Materials()[0u].GetColor().GetG() == 1 && sh->Materials()[0u].GetColor().GetR() == 0 ? 0 : 1;
  kaxMaterial const &g = sh->Materials()[green], &w = sh->Materials()[1 - green];
  EXPECT_FLOAT_EQ(g.GetColor().GetR(), 0);
  EXPECT_FLOAT_EQ(g.GetColor().GetG(), 1);
  EXPECT_FLOAT_EQ(w.GetColor().GetR(), 1);  // the white default
  EXPECT_FLOAT_EQ(w.GetSpecular().GetR(), 0.1f);
  unsigned onGreen = 0;
  for (unsigned i = 0; i < Triangles(*sh); i++) onGreen += sh->DrawObjects()[i]->GetMaterialID() == green ? 1 : 0;
  EXPECT_EQ(onGreen, 4u);
}

// The entry points' read puts a face set's material index on every face that has a surface, as any
// read does, and none on the shell; the drawn quad is red, the bare triangle beside it white.
TEST_F(ImportTest, MaterialGoesOnTheFacesOnTheEntryPointsRead) {
  std::string path = Scene("where.wrl", "Group { children [ " +
                                            QuadShape("Appearance { material Material { diffuseColor 1 0 0 } }") +
                                            " Shape { geometry IndexedFaceSet { coord Coordinate { point [2 0 0, "
                                            "3 0 0, 3 1 0] } coordIndex [0 1 2] } } ] }");
  LoadContext lc(&kernel, StrPtr(path.c_str()), XVL_DIV_Info{4, 1, 0.0});
  brModel *m = ReadModel(lc);
  ASSERT_NE(m, nullptr);
  brPropOp *op = brPropOp::Cur();
  int onShells = 0, onFaces = 0;
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) onShells += op->GetMtlIdx(s) != 0 ? 1 : 0;
  std::vector<brFace *> faces = SurfacedFaces(m);
  for (brFace *f : faces) onFaces += op->GetMtlIdx(f) == 1 ? 1 : 0;
  EXPECT_EQ(faces.size(), 2u);
  EXPECT_EQ(onFaces, 1);
  EXPECT_EQ(onShells, 0);
  std::unique_ptr<kaxShape> sh(lc.MakeShape());
  lc.Close();
  ASSERT_NE(sh, nullptr);
  ASSERT_EQ(Triangles(*sh), 3u);
  unsigned red = 0, white = 0;
  for (unsigned i = 0; i < Triangles(*sh); i++) {
    kadColor const &c = sh->Materials()[sh->DrawObjects()[i]->GetMaterialID()].GetColor();
    red += c.GetR() == 1 && c.GetG() == 0 && c.GetB() == 0 ? 1 : 0;
    white += c.GetR() == 1 && c.GetG() == 1 && c.GetB() == 1 ? 1 : 0;
  }
  EXPECT_EQ(red, 2u);
  EXPECT_EQ(white, 1u);
}

// A face set of many faces: after the entry points' read every face answers the set's material
// and colour mark itself, and a face that loses its material or gets another leaves the others
// theirs.
//   6---7---8
//   | 2 | 3 |
//   3---4---5
//   | 0 | 1 |
//   0---1---2
TEST_F(ImportTest, EveryFaceOfASetAnswersItsMaterialAfterTheEntryPointsRead) {
  std::string path = Scene(
      "grid.wrl",
      "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } } geometry IndexedFaceSet {"
      " coord Coordinate { point [0 0 0, 1 0 0, 2 0 0, 0 1 0, 1 1 0, 2 1 0, 0 2 0, 1 2 0, 2 2 0] }"
      " coordIndex [0 1 4 3 -1 1 2 5 4 -1 3 4 7 6 -1 4 5 8 7 -1]"
      " color Color { color [0 1 0] } colorPerVertex FALSE } }"
      " Shape { appearance Appearance { material Material { diffuseColor 0 0 1 } } geometry IndexedFaceSet {"
      " coord Coordinate { point [5 0 0, 6 0 0, 6 1 0, 5 1 0] } coordIndex [0 1 2 -1 0 2 3] } }");
  LoadContext lc(&kernel, StrPtr(path.c_str()), XVL_DIV_Info{4, 1, 0.0});
  brModel *m = ReadModel(lc);
  ASSERT_NE(m, nullptr);
  brPropOp *op = brPropOp::Cur();
  std::vector<brFace *> grid, pair;
  for (brFace *f : SurfacedFaces(m)) (op->GetEnvIdx(f, nullptr) == -1 ? grid : pair).push_back(f);
  ASSERT_EQ(grid.size(), 4u);
  ASSERT_EQ(pair.size(), 2u);
  int red = op->GetMtlIdx(grid[0]), blue = op->GetMtlIdx(pair[0]);
  EXPECT_EQ(std::min(red, blue), 1);
  EXPECT_EQ(std::max(red, blue), 2);
  for (brFace *f : grid) {
    int flag = 0;
    EXPECT_EQ(op->GetMtlIdx(f), red);
    EXPECT_EQ(op->GetEnvIdx(f, &flag), -1);
    EXPECT_EQ(flag, 1);
  }
  for (brFace *f : pair) {
    EXPECT_EQ(op->GetMtlIdx(f), blue);
    EXPECT_EQ(op->GetEnvIdx(f, nullptr), 0);
  }
  EXPECT_EQ(op->ClrMtlIdx(grid[1]), red);
  op->SetMtlIdx(grid[2], blue);
  int const want[4] = {red, 0, blue, red};
  for (int i = 0; i < 4; i++) EXPECT_EQ(op->GetMtlIdx(grid[i]), want[i]) << "face " << i;
  for (brFace *f : pair) EXPECT_EQ(op->GetMtlIdx(f), blue);
  lc.Close();
}

// The model's material priority picks each face's material among its groups, itself and its
// shell: the red quad carries its own material, the quad beside it none; the groups above them
// carry green (the upper one) and blue (their own).
TEST_F(ImportTest, MaterialPriorityOfTheModelChoosesEachFacesMaterial) {
  std::string path = Scene(
      "priority.wrl",
      "DEF Top Transform { children [ DEF Low Transform { children [ " +
          QuadShape("Appearance { material Material { diffuseColor 1 0 0 } }") +
          " Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 5, 1 0 5, 1 1 5, 0 1 5] } "
          "coordIndex [0 1 2 3] } } ] }"
          " Transform { translation 0 0 20 children [ " +
          QuadShape("Appearance { material Material { diffuseColor 0 1 0 } }") + " " +
          QuadShape("Appearance { material Material { diffuseColor 0 0 1 } }") + " ] } ] }");
  enum Colour { kRed, kGreen, kBlue, kWhite };
  struct Row {
    char const *priority;  // null: the model carries no priority
    Colour own, bare;      // the red quad's material, the bare quad's
  } rows[] = {
      {nullptr, kRed, kBlue},           {"uppergroup", kGreen, kGreen}, {"lowergroup", kBlue, kBlue},
      {"face", kRed, kBlue},            {"sideways", kWhite, kWhite},
  };
  XVL_DIV_Info const div{4, 1, 0.0};
  for (Row const &r : rows) {
    SCOPED_TRACE(r.priority ? r.priority : "(none)");
    LoadContext lc(&kernel, StrPtr(path.c_str()), div);
    brModel *m = ReadModel(lc);
    ASSERT_NE(m, nullptr);
    brPropOp *op = brPropOp::Cur();
    // The records by their diffuse colour.
    auto record = [&](brVector const &dif) {
      int next = 0, n = op->GetMtlNum(m, &next);
      for (int i = 1; i <= n; i++)
        if (op->GetMtlTab(m, i).DifCol().IsSame(dif, 1e-6)) return i;
      return 0;
    };
    int green = record(brVector(0, 1, 0)), blue = record(brVector(0, 0, 1));
    ASSERT_NE(green, 0);
    ASSERT_NE(blue, 0);
    for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) {
      char const *id = op->GetUserID(g);
      if (id && std::string(id) == "Top") op->SetMtlIdx(g, green);
      if (id && std::string(id) == "Low") op->SetMtlIdx(g, blue);
    }
    if (r.priority) {
      brPtr<brAtData> a(new brAtString("M+_MaterialPriority"));
      a->SetData(r.priority, static_cast<int>(std::string(r.priority).size() + 1));
      m->SetAttr(a, 0);
      ASSERT_TRUE(m->FindAttr("M+_MaterialPriority"));
    }
    std::unique_ptr<kaxShape> sh(lc.MakeShape());
    lc.Close();
    ASSERT_NE(sh, nullptr);
    auto colour = [](kaxMaterial const &mt) {
      float c[3] = {mt.GetColor().GetR(), mt.GetColor().GetG(), mt.GetColor().GetB()};
      if (c[0] == 1 && c[1] == 1 && c[2] == 1) return kWhite;
      if (c[0] == 1 && c[1] == 0 && c[2] == 0) return kRed;
      if (c[0] == 0 && c[1] == 1 && c[2] == 0) return kGreen;
      return kBlue;
    };
    int own = 0, bare = 0;
    for (unsigned i = 0; i < Triangles(*sh); i++) {
      auto const *t = dynamic_cast<kaxTriangle const *>(sh->DrawObjects()[i]);
      ASSERT_NE(t, nullptr);
      double z = sh->Positions()[sh->Vertices()[t->GetVertexIDAt(0)].GetPositionID()].Z();
      if (z > 10) continue;
      unsigned mid = t->GetMaterialID();
      ASSERT_LT(mid, sh->Materials().GetLength());
      Colour c = colour(sh->Materials()[mid]);
      if (z < 1) {
        own++;
        EXPECT_EQ(c, r.own);
      } else {
        bare++;
        EXPECT_EQ(c, r.bare);
      }
    }
    EXPECT_EQ(own, 2);
    EXPECT_EQ(bare, 2);
  }
}

TEST_F(ImportTest, NonPlanarQuadAndPackedCopy) {
  std::string body = "Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 2 0 0, 2 2 1, 0 2 0] } "
                     "coordIndex [0 1 2 3] } }";
  std::string plain = Scene("bent.wrl", body);
  std::unique_ptr<kaxShape> a(Shape(plain));
  ASSERT_NE(a, nullptr);
  // A warped quad is cut into four triangles around a fifth point on its bilinear surface, the
  // mean of its corners.
  EXPECT_EQ(Triangles(*a), 4u);
  ASSERT_EQ(a->Positions().GetLength(), 5u);
  bool centre = false;
  for (unsigned i = 0; i < 5; i++) {
    kadPosition const &p = a->Positions()[i];
    centre = centre || (std::fabs(p.X() - 1) < 1e-6 && std::fabs(p.Y() - 1) < 1e-6 && std::fabs(p.Z() - 0.25) < 1e-6);
  }
  EXPECT_TRUE(centre);
  EXPECT_FLOAT_EQ(a->GetMaxPos().Z(), 1);
  std::string packed = kaxtest::TestPath("bent.wrl.gz");
  ASSERT_EQ(xvlCompressFile(plain.c_str(), packed.c_str(), 1), 0);
  std::unique_ptr<kaxShape> b(Shape(packed));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Triangles(*b), 4u);
  EXPECT_NEAR(Area(*b), Area(*a), 1e-9);
  // Nothing of the unpacking stays behind in the temporary folder.
  char const *tmp = std::getenv("TMPDIR");
  for (auto const &e : fs::directory_iterator(tmp && *tmp ? tmp : "/tmp"))
    EXPECT_FALSE(e.path().filename().string().rfind("br", 0) == 0 &&
                 fs::last_write_time(e.path()) > fs::file_time_type::clock::now() - std::chrono::seconds(5) &&
                 fs::file_size(e.path()) == body.size() + 16)
        << e.path();
}

TEST_F(ImportTest, PerFaceNormalsWithAndWithoutIndexList) {
  char const *geo = "coord Coordinate { point [0 0 0, 1 0 0, 0 1 0, 0 0 1] } coordIndex [0 1 2 -1 1 0 3 -1] "
                    "normalPerVertex FALSE normal Normal { vector [0 0 2, 0 -3 0] }";
  struct Case {
    char const *name, *index;
    float first[3], second[3];
  } cases[] = {{"entry_j", "", {0, 0, 1}, {0, -1, 0}},
               {"listed", "normalIndex [1 0]", {0, -1, 0}, {0, 0, 1}},
               {"short_list", "normalIndex [1]", {0, -1, 0}, {0, 0, 1}},
               // An index past the normal list: that face's normal is computed from its corners.
               {"past_the_list", "normalIndex [1 5]", {0, -1, 0}, {0, 1, 0}}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Scene(std::string(c.name) + ".wrl",
                             std::string("Shape { geometry IndexedFaceSet { ") + geo + " " + c.index + " } }");
    std::unique_ptr<kaxShape> sh(Shape(path));
    ASSERT_NE(sh, nullptr);
    ASSERT_EQ(Triangles(*sh), 2u);
    // Face 0 is the triangle in the plane z = 0, face 1 the one in y = 0; the faces may come in
    // either order.
    for (unsigned i = 0; i < 2; i++) {
      auto const *t = dynamic_cast<kaxTriangle const *>(sh->DrawObjects()[i]);
      ASSERT_NE(t, nullptr);
      bool inZ = true;
      for (unsigned k = 0; k < 3; k++)
        if (sh->Positions()[sh->Vertices()[t->GetVertexIDAt(k)].GetPositionID()].Z() != 0) inZ = false;
      float const *want = inZ ? c.first : c.second;
      for (unsigned k = 0; k < 3; k++) {
        kadVector3 const &n = sh->Normals()[sh->Vertices()[t->GetVertexIDAt(k)].GetNormalID()];
        EXPECT_NEAR(n.X(), want[0], 1e-6);
        EXPECT_NEAR(n.Y(), want[1], 1e-6);
        EXPECT_NEAR(n.Z(), want[2], 1e-6);
      }
    }
  }
}

// Attribute indices that run past their lists (per-vertex normals, texture coordinates, colours)
// keep the face set: a corner without a value of its own takes its face's normal.
TEST_F(ImportTest, AttributeIndicesPastTheirListsKeepTheFaceSet) {
  struct Case {
    char const *name, *attrs;
  } cases[] = {
      {"normals", "normal Normal { vector [0 0 1] } normalIndex [0 0 7 0 -1]"},
      {"normals_by_point", "normal Normal { vector [0 0 1, 0 0 1] }"},
      {"tex_coords", "texCoord TextureCoordinate { point [0 0, 1 0] } texCoordIndex [0 1 9 0 -1]"},
      {"colours", "color Color { color [1 0 0] } colorIndex [0 3 0 0 -1]"},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Scene(std::string(c.name) + ".wrl",
                             std::string("Shape { geometry IndexedFaceSet {") + kQuad + " " + c.attrs + " } }");
    std::unique_ptr<kaxShape> sh(Shape(path));
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(Triangles(*sh), 2u);
    EXPECT_NEAR(Area(*sh), 1.0, 1e-9);
    for (unsigned i = 0; i < sh->Normals().GetLength(); i++) {
      kadVector3 const &n = sh->Normals()[i];
      EXPECT_NEAR(n.Z(), 1.0, 1e-6) << i;
    }
  }
}

// Hidden elements are not drawn; an empty group, a text alone, a bad index or a transform that
// cannot be inverted give nothing, without taking the rest of the scene with them.
TEST_F(ImportTest, WhatIsDrawnAndWhatIsNot) {
  auto quadAt = [](int z) {
    return "Transform { translation 0 0 " + std::to_string(z) + " children Shape { geometry IndexedFaceSet {" +
           std::string(kQuad) + " } } }";
  };
  struct Case {
    char const *name;
    std::string body;
    unsigned triangles;  // 0: no shape
    float maxZ;
  } cases[] = {
      {"switch", "Switch { whichChoice 1 choice [ " + quadAt(1) + " " + quadAt(2) + " " + quadAt(3) + " ] }", 2, 2},
      {"switch_none", "Switch { whichChoice -1 choice [ " + quadAt(1) + " ] }", 0, 0},
      {"lod", "LOD { level [ " + quadAt(4) + " " + quadAt(5) + " ] }", 2, 4},
      {"empty_group", "Group { }", 0, 0},
      {"text", "Shape { geometry Text { string [\"AB\" \"CD\"] } }", 0, 0},
      {"bad_index", "Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 0, 0 1 0] } "
                    "coordIndex [0 1 7 -1] } }\n" + quadAt(6), 2, 6},
      {"zero_scale", "Transform { scale 0 1 1 children [ " + quadAt(7) + " ] }\n" + quadAt(8), 2, 8},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<kaxShape> sh(Shape(Scene(std::string(c.name) + ".wrl", c.body)));
    if (c.triangles == 0) {
      EXPECT_EQ(sh, nullptr);
      continue;
    }
    ASSERT_NE(sh, nullptr);
    EXPECT_EQ(Triangles(*sh), c.triangles);
    EXPECT_FLOAT_EQ(sh->GetMaxPos().Z(), c.maxZ);
  }
}

// Scenes as other programs write them (comments, trailing commas, lights, cameras and
// navigation around the shapes, CRLF line ends) and irregular meshes: every face is drawn once,
// concave polygons are cut inside their outline, and each polygon faces the side from which its
// corners run counter-clockwise.
TEST_F(ImportTest, ExportedAndIrregularMeshesKeepTheirAreaAndFacing) {
  auto faceSet = [](std::string const &points, std::string const &index, std::string const &extra = "") {
    return "Shape { geometry IndexedFaceSet { " + extra + " coord Coordinate { point [ " + points +
           " ] } coordIndex [ " + index + " ] } }\n";
  };
  std::string const cube = "1 1 1, 1 1 -1, 1 -1 1, 1 -1 -1, -1 1 1, -1 1 -1, -1 -1 1, -1 -1 -1,";
  // A strip of 24 twisted quads, its last edge joined to its first edge turned over.
  std::string moebiusPts, moebiusIdx;
  for (int i = 0; i < 24; i++) {
    double t = 2 * M_PI * i / 24;
    for (double s : {-0.3, 0.3}) {
      double r = 1 + s * std::cos(t / 2);
      moebiusPts += std::to_string(r * std::cos(t)) + " " + std::to_string(r * std::sin(t)) + " " +
                    std::to_string(s * std::sin(t / 2)) + ", ";
    }
    int a = 2 * i, b = a + 1, c = i < 23 ? a + 2 : 1, d = i < 23 ? a + 3 : 0;
    moebiusIdx += std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + " " + std::to_string(b) + " -1 ";
  }
  std::string grid, holed;  // a 3 x 3 grid of unit squares without its middle one
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) grid += std::to_string(i) + " " + std::to_string(j) + " 0, ";
  for (int j = 0; j < 3; j++)
    for (int i = 0; i < 3; i++)
      if (i != 1 || j != 1) {
        int a = j * 4 + i;
        holed += std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + 5) + " " +
                 std::to_string(a + 4) + " -1 ";
      }
  struct Case {
    char const *name;
    std::string body;
    unsigned triangles;  // 0: any number
    double area, areaTol;
    int facing;  // +1 / -1: every triangle's normal along +z / -z; 0 not checked
  } cases[] = {
      {"exported_cube",
       "# modeled by another program\n\nNavigationInfo {\n\theadlight FALSE\n\ttype [\"EXAMINE\", \"ANY\"]\n}\n"
       "Background { skyColor 0.05 0.05 0.05 }\nDEF CA_Camera Viewpoint { fieldOfView 0.691 position 7.36 4.96 6.93 "
       "orientation -0.45 0.86 0.22 1.19 description \"Camera\" }\nDEF ME_Cube Transform {\n\ttranslation 0 0 0\n"
       "\tscale 1 1 1\n\trotation 1 0 0 -1.570796\n\tchildren [\n\t\tShape {\n\t\t\tappearance Appearance {\n"
       "\t\t\t\tmaterial DEF MA_Material Material { diffuseColor 0.8 0.8 0.8 ambientIntensity 0.333 "
       "specularColor 0.5 0.5 0.5 shininess 0.098 transparency 0.0 }\n\t\t\t}\n\t\t\tgeometry IndexedFaceSet {\n"
       "\t\t\t\tsolid TRUE\n\t\t\t\tcoord DEF coords_ME_Cube Coordinate {\n\t\t\t\t\tpoint [ " + cube + " ]\n"
       "\t\t\t\t}\n\t\t\t\tcoordIndex [ 0 4 6 2 -1, 3 2 6 7 -1, 7 6 4 5 -1, 5 1 3 7 -1, 1 0 2 3 -1, 5 4 0 1 -1, ]\n"
       "\t\t\t}\n\t\t}\n\t]\n}\nDEF LA_Light PointLight { intensity 0.57 location 4.08 1.01 5.90 radius 100.0 }\n",
       12, 24, 1e-4, 0},
      {"concave_clockwise_crlf",
       "Shape {\r\n geometry IndexedFaceSet {\r\n  convex FALSE ccw FALSE solid FALSE\r\n"
       "  coord Coordinate { point [ 0 0 0, 2 0 0, 2 1 0, 1 1 0, 1 2 0, 0 2 0 ] }\r\n"
       "  coordIndex [ 0 5 4 3 2 1 ]\r\n }\r\n}\r\n",
       4, 3, 1e-5, 0},
      {"concave_counterclockwise", faceSet("0 0 0, 2 0 0, 2 1 0, 1 1 0, 1 2 0, 0 2 0", "1 2 3 4 5 0 -1", "convex FALSE"),
       4, 3, 1e-5, 1},
      {"concave_turned", faceSet("0 0 0, 2 0 0, 2 1 0, 1 1 0, 1 2 0, 0 2 0", "2 1 0 5 4 3 -1", "convex FALSE"),
       4, 3, 1e-5, -1},
      {"one_face_turned", faceSet(cube, "0 4 6 2 -1, 3 2 6 7 -1, 7 6 4 5 -1, 5 1 3 7 -1, 3 2 0 1 -1, 5 4 0 1 -1"),
       12, 24, 1e-4, 0},
      {"holed_grid", faceSet(grid, holed), 16, 8, 1e-5, 1},
      {"fin", faceSet("0 0 0, 1 0 0, 0.5 1 0, 0.5 -1 0, 0.5 0 1, 2 1 0, 2 -1 0", "0 1 2 -1, 1 0 3 -1, 0 1 4 -1, 1 5 6 -1"),
       4, 2.5, 1e-5, 0},
      {"moebius", faceSet(moebiusPts, moebiusIdx), 0, 2 * M_PI * 0.6, 0.05 * 2 * M_PI * 0.6, 0},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<kaxShape> sh(Shape(Scene(std::string(c.name) + ".wrl", c.body)));
    ASSERT_NE(sh, nullptr);
    if (c.triangles) {
      EXPECT_EQ(Triangles(*sh), c.triangles);
    }
    EXPECT_NEAR(Area(*sh), c.area, c.areaTol);
    if (c.facing == 0) continue;
    auto const &objs = sh->DrawObjects();
    for (unsigned i = 0; i < objs.GetLength(); i++) {
      auto const *t = dynamic_cast<kaxTriangle const *>(objs[i]);
      ASSERT_NE(t, nullptr);
      double n[3];
      Cross(*sh, *t, n);
      EXPECT_GT(n[2] * c.facing, 0) << "triangle " << i;
    }
  }
}

TEST_F(ImportTest, RefusedInputsGiveNull) {
  EXPECT_EQ(Shape(kaxtest::TestPath("missing.wrl")), nullptr);
  EXPECT_EQ(Shape(Scene("junk.wrl", "this is { not VRML")), nullptr);
  EXPECT_EQ(Shape(Scene("view.wrl", "Viewpoint { position 0 0 10 }")), nullptr);
  EXPECT_EQ(Shape(""), nullptr);
  // The entry points read XVL3 for names without ".wrl", whatever their own name says: VRML text
  // is no XVL3 document.
  std::string xv3 = kaxtest::TestPath("quad.xv3");
  fs::copy_file(Scene("q.wrl", QuadShape("Appearance {}")), xv3);
  EXPECT_EQ(Shape(xv3), nullptr);
  // ".wrl" anywhere in the lower-cased name picks VRML.
  fs::create_directories(kaxtest::TestPath("in.WRL.d"));
  std::string odd = kaxtest::TestPath("in.WRL.d/quad.txt");
  fs::copy_file(Scene("q2.wrl", QuadShape("Appearance {}")), odd);
  std::unique_ptr<kaxShape> sh(Shape(odd));
  EXPECT_NE(sh, nullptr);
  // A serializer on a stream, not a file: nothing is opened.
  kaxSerializer s(&kernel);
  s.SetIO(new kaxStream(reinterpret_cast<unsigned char const *>("x"), 1));
  EXPECT_EQ(LoadShapeVRML(s), nullptr);
  EXPECT_EQ(LoadBoxVRML(s), nullptr);
  s.SetIO(nullptr);
}

TEST_F(ImportTest, BoxTreeOfGroups) {
  // The wrapper group holds one group with two part-like children: one box for the assembly, which
  // holds both quads; a loose shape outside every group would come last.
  std::string path = Scene("boxes.wrl", "Group { children [ Transform { translation 0 0 1 children Shape { "
                                        "geometry IndexedFaceSet {" + std::string(kQuad) +
                                            " } } } Transform { translation 0 0 2 children Shape { geometry "
                                            "IndexedFaceSet {" + kQuad + " } } } ] }");
  std::unique_ptr<katArray<kaxSimpleBox *>> boxes(Boxes(path));
  ASSERT_NE(boxes, nullptr);
  ASSERT_EQ(boxes->GetLength(), 1u);
  kaxSimpleBox *box = (*boxes)[0u];
  ASSERT_NE(box->GetShape(), nullptr);
  EXPECT_EQ(Triangles(*box->GetShape()), 4u);
  EXPECT_FLOAT_EQ(box->GetShape()->GetMinPos().Z(), 1);
  EXPECT_FLOAT_EQ(box->GetShape()->GetMaxPos().Z(), 2);
  EXPECT_EQ(box->RefChildren().GetLength(), 0u);
  for (unsigned i = 0; i < boxes->GetLength(); i++) (*boxes)[i]->Destroy();
}

// An image file beside the scene becomes one kernel texture of power-of-two sides, shared by every
// face that uses it, carried by a white material.
TEST_F(ImportTest, ImageTextureBesideTheFile) {
  std::string png = kaxtest::TestPath("wood.png");
  if (std::system(("convert -size 100x60 xc:blue 'png24:" + png + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no image tool";
  // A registry file of this case's own, naming the build's install folder (with Lib/Rasterkit).
  setenv("KAX_REGISTRY", kaxtest::TestPath("registry").c_str(), 1);
  editortest::SetInstallDir("SOFTWARE\\Orvel\\Stellarix+2.5", KAX_STAGE_DIR);
  std::string path = Scene("textured.wrl",
                           QuadShape("DEF T Appearance { material Material { diffuseColor 1 0 0 } texture "
                                     "ImageTexture { url \"wood.png\" } }") +
                               "\nTransform { translation 0 0 1 children Shape { appearance USE T geometry "
                               "IndexedFaceSet {" + kQuad + " } } }");
  std::unique_ptr<kaxShape> sh(Shape(path));
  ASSERT_NE(sh, nullptr);
  ASSERT_EQ(Triangles(*sh), 4u);
  unsigned mid = sh->DrawObjects()[0u]->GetMaterialID();
  for (unsigned i = 0; i < 4; i++) EXPECT_EQ(sh->DrawObjects()[i]->GetMaterialID(), mid);
  ASSERT_LT(mid, sh->Materials().GetLength());
  kaxMaterial const &m = sh->Materials()[mid];
  EXPECT_FLOAT_EQ(m.GetColor().GetG(), 1);  // textured faces are drawn white
  unsigned tex = m.GetTextureID();
  ASSERT_NE(tex, static_cast<unsigned>(-1));
  kaxTextureData *data = kernel.RefTextureManager().TexDataAt(tex);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->X(), 128);
  EXPECT_EQ(data->Y(), 64);
  EXPECT_EQ(sh->TexCoords().GetLength(), sh->Positions().GetLength());
}

// The image library is found through the install folder that the registry names. Without the key,
// or without its "INSTALLDIR" value, the library's path is empty; with neither the path nor a
// library to load there, no texture is made and the faces get no material at all.
TEST_F(ImportTest, ImageLibraryFoundThroughTheInstallFolder) {
  std::string png = kaxtest::TestPath("wood.png");
  if (std::system(("convert -size 100x60 xc:blue 'png24:" + png + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no image tool";
  std::string path = Scene("textured.wrl", QuadShape("Appearance { texture ImageTexture { url \"wood.png\" } }"));
  fs::path empty = kaxtest::TestFolder() / "bare_install";
  fs::create_directories(empty / "Lib");
  struct Row {
    char const *name;
    char const *installDir;  // null: the key has no "INSTALLDIR" value
    bool key;
    bool emptyPath, textured;
  } rows[] = {
      {"no_key", nullptr, false, true, false},
      {"no_value", nullptr, true, true, false},
      {"no_library_there", empty.c_str(), true, false, false},
      {"build_install", KAX_STAGE_DIR, true, false, true},
  };
  for (Row const &r : rows) {
    SCOPED_TRACE(r.name);
    setenv("KAX_REGISTRY", kaxtest::TestPath(std::string("registry_") + r.name).c_str(), 1);
    if (r.key) {
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvel\\Stellarix+2.5", 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr),
                ERROR_SUCCESS);
      RegCloseKey(key);
      if (r.installDir) editortest::SetInstallDir("SOFTWARE\\Orvel\\Stellarix+2.5", r.installDir);
    }
    EXPECT_EQ(kaxRasterkitPath().StrLen() == 0, r.emptyPath) << kaxRasterkitPath().data();
    std::unique_ptr<kaxShape> sh(Shape(path));
    ASSERT_NE(sh, nullptr);
    ASSERT_EQ(Triangles(*sh), 2u);
    for (unsigned i = 0; i < 2; i++) {
      unsigned mid = sh->DrawObjects()[i]->GetMaterialID();
      if (!r.textured) {
        EXPECT_EQ(mid, static_cast<unsigned>(-1));
        continue;
      }
      ASSERT_LT(mid, sh->Materials().GetLength());
      EXPECT_NE(sh->Materials()[mid].GetTextureID(), static_cast<unsigned>(-1));
    }
  }
}

// An image held in the texture record (a pixel texture) goes to the image library, found through
// the install folder, by its stream entry; bytes it cannot read as an image give the faces no
// material at all.
TEST_F(ImportTest, ImageBytesTheLibraryCannotReadGiveNoMaterial) {
  setenv("KAX_REGISTRY", kaxtest::TestPath("registry").c_str(), 1);
  editortest::SetInstallDir("SOFTWARE\\Orvel\\Stellarix+2.5", KAX_STAGE_DIR);
  std::string path = Scene("pixels.wrl", QuadShape("Appearance { texture PixelTexture { image 2 2 3 0xFF0000 "
                                                   "0x00FF00 0x0000FF 0xFFFFFF } }"));
  std::unique_ptr<kaxShape> sh(Shape(path));
  ASSERT_NE(sh, nullptr);
  ASSERT_EQ(Triangles(*sh), 2u);
  for (unsigned i = 0; i < 2; i++) EXPECT_EQ(sh->DrawObjects()[i]->GetMaterialID(), static_cast<unsigned>(-1));
  EXPECT_EQ(kernel.RefTextureManager().TexDataAt(0), nullptr);
}

// The model a read builds, before any conversion: groups, shells, faces, materials and names.
class ModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(brStartKernel(), 0);
    xvl = new brFileXVL;
    ASSERT_EQ(brCurWorld->AddFile(xvl), 0);
  }
  void TearDown() override {
    brWorld::Cleanup(brCurWorld);
    brWorld::Close();
  }
  brModel *Read(std::string const &path) { return xvl->ReadWRL(nullptr, path.c_str(), 1e-3, 2, nullptr, nullptr); }
  brFileXVL *xvl = nullptr;
};

// The read's steps stand alone on the current model: outside a read each call makes its own
// material records, within one read a material node gives one record however often it is reached.
TEST_F(ModelTest, StepsRunAloneOnTheCurrentModel) {
  std::string path = Scene("steps.wrl", "DEF _Arm Transform { translation 1 2 3 children [ " +
                                            QuadShape("Appearance { material Material { } }") + " ] }");
  SgPartition part;
  ASSERT_EQ(part.Load(path.c_str()), 0);
  SgNode *arm = part.RootNode(0);
  SgNode *shape = static_cast<SgTransform *>(arm)->children.GetArray()[0];
  EXPECT_EQ(sgMakeGrp(arm), nullptr);  // no current model
  auto *mdlOp = static_cast<brMdlOp0 *>(brCurWorld->MdlOpCell.InUse);
  brModel *m = mdlOp->NewMdl(brCurWorld, 0);
  mdlOp->SetCurMdl(m);
  brPropOp *op = brPropOp::Cur();
  int next = 0;
  brGroup *g = sgMakeGrp(arm);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(op->GetUserID(g), "Arm");
  EXPECT_EQ(sgFaceSetToSfSets(arm).Size(), 0);
  EXPECT_EQ(sgLineSetToCvSeqs(shape).Size(), 0);
  EXPECT_EQ(sgTextToCvSeq(shape), nullptr);
  EXPECT_EQ(sgFaceSetToSfSets(shape).Size(), 1);
  EXPECT_EQ(sgFaceSetToSfSets(shape).Size(), 1);
  EXPECT_EQ(op->GetMtlNum(m, &next), 2);
  brGroup *out = nullptr;
  EXPECT_EQ(sgGroupToGrp(arm, 1e-3, 2, &out), 1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(sgShapesToShls(arm, 1e-3, 2).Size(), 1);
  EXPECT_EQ(op->GetMtlNum(m, &next), 4);
  {
    sgVrmlReader read(m);
    EXPECT_EQ(sgVrmlReader::Current(), &read);
    sgFaceSetToSfSets(shape);
    EXPECT_EQ(sgGroupToGrp(arm, 1e-3, 2, &out), 1);
  }
  EXPECT_EQ(sgVrmlReader::Current(), nullptr);
  EXPECT_EQ(op->GetMtlNum(m, &next), 5);
}

TEST_F(ModelTest, GroupsShellsMaterialsAndNames) {
  std::string path = Scene("parts.wrl", "DEF Body Transform { children [ " +
                                            QuadShape("Appearance { material DEF _Mtl00003 Material { } }") + " " +
                                            QuadShape("Appearance { material DEF 12 Material { } }") + " ] }");
  brModel *m = Read(path);
  ASSERT_NE(m, nullptr);
  brPropOp *op = brPropOp::Cur();
  int next = 0;
  EXPECT_EQ(op->GetMtlNum(m, &next), 2);
  // A DEF name that looks like a table index is no index: each node makes its own record, and the
  // records without a usable name are named by their index.
  EXPECT_STREQ(op->GetMtlTab(m, 1).MtlName(), "1");
  EXPECT_STREQ(op->GetMtlTab(m, 2).MtlName(), "2");
  // The wrapper group, named after the file, holds the transform's group with both shells.
  int groups = 0, shells = 0;
  brGroup *wrap = nullptr, *body = nullptr;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp()) {
    groups++;
    char const *id = op->GetUserID(g);
    if (id && std::string(id) == "parts") wrap = g;
    if (id && std::string(id) == "Body") body = g;
  }
  EXPECT_EQ(groups, 2);
  ASSERT_NE(wrap, nullptr);
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(wrap->IsChGrp(body));
  int seen = 0;
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    shells++;
    EXPECT_EQ(s->ShlGrp(), body);
    int faces = 0;
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (f->FcSf()) {
        faces++;
        seen |= 1 << op->GetMtlIdx(f);
      }
    EXPECT_EQ(faces, 1);
  }
  EXPECT_EQ(shells, 2);
  EXPECT_EQ(seen, 6);  // each shell its own record, 1 and 2
}

TEST_F(ModelTest, RootViewpointsBecomeCameras) {
  std::string path = Scene("views.wrl", "Viewpoint { position 0 0 10 description \"front\" }\n"
                                        "Viewpoint { position 3 0 0 orientation 0 1 0 1.5708 }\n" +
                                            QuadShape("Appearance {}"));
  brModel *m = Read(path);
  ASSERT_NE(m, nullptr);
  brPropOp *op = brPropOp::Cur();
  int next = 0;
  ASSERT_EQ(op->GetCamNum(m, &next), 2);
  EXPECT_EQ(op->GetCamCur(m), 1);
  brCamera front = op->GetCamTab(m, 1), side = op->GetCamTab(m, 2);
  EXPECT_STREQ(front.CamName(), "front");
  EXPECT_STREQ(side.CamName(), "2");  // no description: the index it was stored at
  EXPECT_NEAR(front.DistGaz(), 10, 1e-9);
  // The second looks along -x from x = 3 through the origin's plane at distance 3, but its line
  // of sight (rotated +z) is +x: |(1,0,0) . (-3,0,0)| = 3.
  EXPECT_NEAR(side.DistGaz(), 3, 1e-4);
  brPtr<brAtData> proj = m->FindAttr("M+_Projection");
  ASSERT_TRUE(proj);
  EXPECT_STREQ(static_cast<char const *>(proj->AtData()), "perspective");
}

TEST_F(ModelTest, TransformsThatFollowTheViewerGetViewerCoordinates) {
  std::string quad = QuadShape("Appearance {}");
  std::string path = Scene("hud.wrl", "DEF P ProximitySensor { size 1000 1000 1000 }\n"
                                      "DEF Hud Transform { children [ " + quad + " ] }\n"
                                      "DEF Half Transform { children [ " + quad + " ] }\n"
                                      // Its group is named "Cam", so the routes' "_Cam" finds none.
                                      "DEF _Cam Transform { children [ " + quad + " ] }\n"
                                      "ROUTE P.position_changed TO Hud.set_translation\n"
                                      "ROUTE P.orientation_changed TO Hud.set_rotation\n"
                                      "ROUTE P.position_changed TO Half.set_translation\n"
                                      "ROUTE P.position_changed TO _Cam.set_translation\n"
                                      "ROUTE P.orientation_changed TO _Cam.set_rotation\n");
  brModel *m = Read(path);
  ASSERT_NE(m, nullptr);
  brPropOp *op = brPropOp::Cur();
  int following = 0, fixed = 0;
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    char const *owner = op->GetUserID(s->ShlGrp());
    ASSERT_NE(owner, nullptr);
    if (std::string(owner) == "Hud") {
      EXPECT_EQ(op->GetShlCrd(s), 1);
      following++;
    } else {
      EXPECT_EQ(op->GetShlCrd(s), 0);
      fixed++;
    }
  }
  EXPECT_EQ(following, 1);
  EXPECT_EQ(fixed, 2);
}

// Inside a DEF's body its name is the node being defined, unless that would make the node its own
// descendant; after the bodies a name is the node whose DEF stands last before it. Each scene reads
// without a diagnostic, and every shell stands where its groups put it (group, viewer-following
// mark, lowest corner).
TEST_F(ModelTest, NamesInsideTheirOwnDefsReadWhole) {
  std::string const quad = QuadShape("Appearance {}");
  struct Case {
    char const *what;
    std::string text;
    std::string shells;
  } const cases[] = {
      {"routes inside the body of the transform they move",
       "DEF P ProximitySensor { size 1000 1000 1000 }\n"
       "DEF Hud Transform { children [ " + quad + " ]\n"
       "  ROUTE P.position_changed TO Hud.set_translation ROUTE P.orientation_changed TO Hud.set_rotation }\n",
       "Hud crd 1 at 0 0\n"},
      {"a script holding the transform around it",
       "DEF TheGroup Transform { translation 0 3 0 children [ Script { field SFNode g USE TheGroup } " + quad + " ] }\n",
       "TheGroup crd 0 at 0 3\n"},
      {"a script holding itself, named by a route",
       "DEF P ProximitySensor { size 1000 1000 1000 }\n"
       "DEF S Script { eventIn SFVec3f go field SFNode val0 USE S field MFNode all [ USE S ] }\n"
       "DEF Hud Transform { children [ " + quad + " ] }\n"
       "ROUTE P.position_changed TO S.go\n"
       "ROUTE P.position_changed TO Hud.set_translation ROUTE P.orientation_changed TO Hud.set_rotation\n",
       "Hud crd 1 at 0 0\n"},
      {"a use after the bodies finds the inner, later definition",
       "DEF A Transform { translation 0 10 0 children [ DEF A Shape { geometry IndexedFaceSet {" +
           std::string(kQuad) + " } } ] }\n"
       "DEF B Transform { translation 5 0 0 children [ USE A ] }\n",
       "A crd 0 at 0 10\nB crd 0 at 5 0\n"},
  };
  for (Case const &c : cases) {
    std::string path = Scene("names.wrl", c.text);
    testing::internal::CaptureStderr();
    brModel *m = Read(path);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(m, nullptr) << c.what;
    EXPECT_EQ(err, "") << c.what;
    brPropOp *op = brPropOp::Cur();
    std::vector<std::string> lines;
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      double lo[2] = {1e300, 1e300};
      for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
        brVector p = v->VxPt()->PosPrm();
        for (brGroup *g = s->ShlGrp(); g; g = g->TopPrGrp())
          if (g->MatCP()) p = brTransPnt(p, *g->MatCP());
        lo[0] = std::min(lo[0], p.X());
        lo[1] = std::min(lo[1], p.Y());
      }
      char const *id = op->GetUserID(s->ShlGrp());
      char line[300];
      std::snprintf(line, sizeof line, "%s crd %d at %g %g\n", id ? id : "-", op->GetShlCrd(s), lo[0] + 0.0,
                    lo[1] + 0.0);
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string shells;
    for (std::string const &l : lines) shells += l;
    EXPECT_EQ(shells, c.shells) << c.what;
  }
}

TEST_F(ModelTest, PixelTextureRecordHoldsTheImageBytes) {
  std::string path = Scene("pix.wrl", QuadShape("Appearance { texture PixelTexture { image 2 2 3 0xFF0000 "
                                                "0x00FF00 0x0000FF 0xFFFFFF repeatS FALSE } }"));
  brModel *m = Read(path);
  ASSERT_NE(m, nullptr);
  brTexture t = brPropOp::Cur()->GetTxtTab(m, 1);
  ASSERT_EQ(t.TxtFlag(), 0);
  EXPECT_EQ(t.TxtType(), 0);
  EXPECT_EQ(t.RepFlag(), 2);
  std::string data(t.TxtData(), static_cast<size_t>(t.TxtSize()));
  EXPECT_EQ(data.substr(0, 6), "2 2 3 ");
  EXPECT_EQ(data.size(), 6u + 12u);
  EXPECT_EQ(static_cast<unsigned char>(data[6]), 0xFF);
}

TEST_F(ModelTest, ImageTextureExtensions) {
  struct Case {
    char const *url;
    int type;  // 0: no record
  } cases[] = {{"wood.JPG", 257}, {"a/b.png", 258}, {"dir.old/texture", 0}, {"image.bmp", 0}};
  int n = 0;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.url);
    std::string path = Scene("img" + std::to_string(n++) + ".wrl",
                             QuadShape(std::string("Appearance { texture ImageTexture { url \"") + c.url + "\" } }"));
    brModel *m = Read(path);
    ASSERT_NE(m, nullptr);
    int next = 0;
    int count = brPropOp::Cur()->GetTxtNum(m, &next);
    if (c.type == 0) {
      EXPECT_EQ(count, 0);
      continue;
    }
    ASSERT_EQ(count, 1);
    brTexture t = brPropOp::Cur()->GetTxtTab(m, 1);
    EXPECT_EQ(t.TxtType(), c.type);
    EXPECT_STREQ(t.TxtData(), c.url);
  }
}

// Shapes under one Group (and at the root) are united in joining modes 0 and 1, never in mode 2
// and never across the choices of a Switch.
TEST_F(ModelTest, JoiningModes) {
  auto quadFrom = [](int x) {
    std::string a = std::to_string(x), b = std::to_string(x + 1);
    return "Shape { geometry IndexedFaceSet { coord Coordinate { point [" + a + " 0 0, " + b + " 0 0, " + b +
           " 1 0, " + a + " 1 0] } coordIndex [0 1 2 3] } }";
  };
  std::string two = quadFrom(0) + " " + quadFrom(1);
  struct Case {
    char const *name;
    std::string body;
    int mode, shells;
  } cases[] = {{"group_mode2", "Group { children [ " + two + " ] }", 2, 2},
               {"group_mode1", "Group { children [ " + two + " ] }", 1, 1},
               {"group_mode0", "Group { children [ " + two + " ] }", 0, 1},
               {"root_mode1", two, 1, 1},
               {"switch_mode0", "Switch { whichChoice 0 choice [ " + two + " ] }", 0, 2}};
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Scene(std::string(c.name) + ".wrl", c.body);
    brModel *m = xvl->ReadWRL(nullptr, path.c_str(), 1e-3, c.mode, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    int shells = 0, faces = 0;
    for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
      shells++;
      for (brFace *f = s->TopFc(); f; f = f->NextFc()) faces += f->FcSf() ? 1 : 0;
    }
    EXPECT_EQ(shells, c.shells);
    EXPECT_EQ(faces, 2);
  }
}

// Three triangles on one edge: the manifold builder refuses the mesh, the fallback builds it.
TEST_F(ModelTest, FaceSetWithAnEdgeMetThriceIsStillBuilt) {
  std::string path = Scene("fin.wrl", "Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 0, "
                                      "0 1 0, 0 -1 0, 0 0 1] } coordIndex [0 1 2 -1 1 0 3 -1 0 1 4 -1] } }");
  brModel *m = Read(path);
  ASSERT_NE(m, nullptr);
  int faces = 0;
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) faces += f->FcSf() ? 1 : 0;
  EXPECT_EQ(faces, 3);
}

// A second read into the same model renames its groups and shells whose user ids are taken.
TEST_F(ModelTest, ReadingTwiceKeepsUserIdsUnique) {
  std::string path = Scene("twice.wrl", "DEF Part Transform { children [ DEF Skin " + QuadShape("Appearance {}") +
                                            " ] }");
  brModel *m = Read(path);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(xvl->ReadWRL(m, path.c_str(), 1e-3, 2, nullptr, nullptr), m);
  brPropOp *op = brPropOp::Cur();
  std::vector<std::string> ids;
  int groups = 0, shells = 0;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp(), groups++)
    if (char const *id = op->GetUserID(g)) ids.push_back(id);
  for (brShell *s = m->TopShl(); s; s = s->NextShl(), shells++)
    if (char const *id = op->GetUserID(s)) ids.push_back(id);
  EXPECT_EQ(groups, 4);
  EXPECT_EQ(shells, 2);
  ASSERT_EQ(ids.size(), 6u);
  for (size_t i = 0; i < ids.size(); i++)
    for (size_t j = i + 1; j < ids.size(); j++) EXPECT_NE(ids[i], ids[j]);
}

// The read's reports: the shells this read added, plain or packed, and each refusal with its line.
TEST_F(ModelTest, ReadReportsNewShellsAndRefusals) {
  std::string path = Scene("report.wrl", QuadShape("Appearance {}") + " " + QuadShape("Appearance {}"));
  brModel *m = Read(path);
  ASSERT_NE(m, nullptr);
  brArray<brShell *> added;
  added.Insert(nullptr, -1);  // emptied first
  int plain = -1;
  int before = m->MaxShlID();
  ASSERT_EQ(xvl->ReadWRL(m, path.c_str(), 1e-3, 2, &added, &plain), m);
  EXPECT_EQ(plain, 1);
  ASSERT_EQ(added.Size(), 2);
  for (int i = 0; i < added.Size(); i++) EXPECT_GT(added[i]->ElID(), before);
  std::string packed = kaxtest::TestPath("report.wrl.gz");
  ASSERT_EQ(xvlCompressFile(path.c_str(), packed.c_str(), 1), 0);
  brModel *p = xvl->ReadWRL(nullptr, packed.c_str(), 1e-3, 2, &added, &plain);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(plain, 0);
  EXPECT_EQ(added.Size(), 2);
  auto bytes = [](char const *name, std::string const &content) {
    std::string p = kaxtest::TestPath(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
  };
  struct Case {
    std::string path;
    int line;
  } cases[] = {
      {kaxtest::TestPath("absent.wrl"), 180},
      {Scene("viewonly.wrl", "Viewpoint { position 0 0 10 }"), 235},
      {Scene("junk2.wrl", "this is { not VRML"), 235},
      {Scene("noswitch.wrl", "Switch { whichChoice -1 choice [ " + QuadShape("Appearance {}") + " ] }"), 235},
      // A gzip header over bytes that do not unpack, and a stamped stream, which counts as plain.
      {bytes("broken.wrl.gz", std::string("\x1f\x8b\x08\x00", 4) + std::string(40, '\x55')), 201},
      {bytes("stamped.wrl", std::string("\x1f\x8e", 2) + std::string(64, 'S') + std::string("\x1f\x8b", 2) +
                                std::string(40, '\x55')),
       235},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.path);
    int line = 0;
    try {
      xvl->ReadWRL(nullptr, c.path.c_str(), 1e-3, 2, nullptr, nullptr);
    } catch (brError const &e) {
      line = e.Line();
      EXPECT_STREQ(e.File(), "brFileXVL");
    }
    EXPECT_EQ(line, c.line);
    // The lock is free again.
    EXPECT_TRUE(brFileXVLMutex().try_lock());
    brFileXVLMutex().unlock();
  }
  // An empty group is enough: the model holds it inside the group named after the file.
  brModel *g = xvl->ReadWRL(nullptr, Scene("onlygroup.wrl", "DEF G Group { }").c_str(), 1e-3, 2, nullptr, nullptr);
  ASSERT_NE(g, nullptr);
  int groups = 0;
  for (brGroup *e = g->TopGrp(); e; e = e->NextGrp()) {
    groups++;
    char const *id = brPropOp::Cur()->GetUserID(e);
    ASSERT_NE(id, nullptr);
    EXPECT_TRUE(std::string(id) == "G" ? e->PrGrpNum() == 1 : std::string(id) == "onlygroup") << id;
  }
  EXPECT_EQ(groups, 2);
  EXPECT_EQ(g->TopShl(), nullptr);
}

// Read into a model kept at another scale: the new elements are shown 1 / scale as large about the
// origin, the model's earlier ones stay as they were.
TEST_F(ModelTest, ReadIntoAScaledModelScalesOnlyTheNewElements) {
  std::string path = Scene("scaled.wrl", "Transform { translation 2 0 0 children [ " + QuadShape("Appearance {}") +
                                             " ] } " + QuadShape("Appearance {}"));
  brModel *m = Read(path);
  ASSERT_NE(m, nullptr);
  // Where each vertex of each shell stands in the model: the shell's geometry through its group's
  // matrices up to the top.
  auto placed = [](brShell *s) {
    std::vector<brVector> out;
    for (brVertex *v = s->TopVx(); v; v = v->NextVx()) {
      brVector p = v->VxPt()->PosPrm();
      for (brGroup *g = s->ShlGrp(); g; g = g->TopPrGrp())
        if (g->MatCP()) p = brTransPnt(p, *g->MatCP());
      out.push_back(p);
    }
    return out;
  };
  // Shells by id: the id order is the read order.
  std::map<int, std::vector<brVector>> before, after;
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) before[s->ElID()] = placed(s);
  ASSERT_EQ(before.size(), 2u);
  int mark = m->MaxShlID();
  brTpBuild::SetMdlScl(m, 4.0);
  ASSERT_EQ(xvl->ReadWRL(m, path.c_str(), 1e-3, 2, nullptr, nullptr), m);
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    std::vector<brVector> now = placed(s);
    if (s->ElID() > mark) {
      after[s->ElID()] = now;
      continue;
    }
    ASSERT_EQ(before.count(s->ElID()), 1u);
    std::vector<brVector> const &was = before[s->ElID()];
    ASSERT_EQ(now.size(), was.size());
    for (size_t k = 0; k < now.size(); k++) EXPECT_NEAR((now[k] - was[k]).Length(), 0.0, 1e-12);
  }
  // The same scene read anew, a quarter as large about the origin, shell by shell in read order.
  ASSERT_EQ(after.size(), 2u);
  auto a = after.begin();
  for (auto b = before.begin(); b != before.end(); ++b, ++a) {
    ASSERT_EQ(a->second.size(), b->second.size());
    for (size_t k = 0; k < a->second.size(); k++)
      EXPECT_NEAR((a->second[k] - b->second[k] * 0.25).Length(), 0.0, 1e-12) << "shell " << a->first << " vertex " << k;
  }
}

// What a shape leaves on its shells, faces and edges: crease angle unless normals are given, user
// ids from the geometry's DEF name or else the shape's, texture index with the separate-index flag
// and the texture matrix, the colour mark, a line set's material on its edges, and a text's link.
TEST_F(ModelTest, ShapePropertiesOnShellsFacesAndEdges) {
  char const tri[] = "coord Coordinate { point [0 0 0, 1 0 0, 0 1 0] } coordIndex [0 1 2 -1]";
  std::string const red = "Appearance { material Material { diffuseColor 1 0 0 } ";
  struct Case {
    char const *name;
    std::string shape;
    double crease;      // on the shell
    char const *id;     // the shell's user id, null: none
    int txt, txtFlag;   // texture index and its flag on the face (0: none)
    bool colourMark;    // environment index -1 with its flag
    bool moved;         // a texture matrix on the face
  } cases[] = {
      {"crease", std::string("DEF S Shape { geometry IndexedFaceSet { ") + tri + " creaseAngle 0.5 } }", 0.5, "S",
       0, 0, false, false},
      {"normals", std::string("Shape { geometry DEF _F IndexedFaceSet { ") + tri +
                      " creaseAngle 0.5 normal Normal { vector [0 0 1] } normalPerVertex FALSE } }",
       0.0, "F", 0, 0, false, false},
      {"underscore", std::string("DEF _ Shape { geometry IndexedFaceSet { ") + tri + " } }", 0.0, nullptr, 0, 0,
       false, false},
      {"same_tex_index", "Shape { appearance " + red + "texture ImageTexture { url \"a.png\" } } geometry " +
                             "IndexedFaceSet { " + tri + " texCoord TextureCoordinate { point [0 0, 1 0, 0 1] } " +
                             "texCoordIndex [0 1 2 -1] } }",
       0.0, nullptr, 1, 0, false, false},
      {"own_tex_index", "Shape { appearance " + red + "texture ImageTexture { url \"a.png\" } " +
                            "textureTransform TextureTransform { translation 0.5 0 } } geometry IndexedFaceSet { " +
                            tri + " texCoord TextureCoordinate { point [0 0, 1 0, 0 1] } texCoordIndex [2 1 0 -1] } }",
       0.0, nullptr, 1, 1, false, true},
      {"colours", std::string("Shape { geometry IndexedFaceSet { ") + tri +
                      " color Color { color [1 0 0] } colorIndex [0 0] colorPerVertex TRUE } }",
       0.0, nullptr, 0, 0, true, false},
  };
  brPropOp *op = brPropOp::Cur();
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    brModel *m = Read(Scene(std::string("props_") + c.name + ".wrl", c.shape));
    ASSERT_NE(m, nullptr);
    brShell *s = m->TopShl();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->NextShl(), nullptr);
    EXPECT_DOUBLE_EQ(op->GetCrsAng(s), c.crease);
    if (c.id)
      EXPECT_STREQ(op->GetUserID(s), c.id);
    else
      EXPECT_EQ(op->GetUserID(s), nullptr);
    int faces = 0;
    for (brFace *f = s->TopFc(); f; f = f->NextFc()) {
      if (!f->FcSf()) continue;
      faces++;
      int flag = -7;
      EXPECT_EQ(op->GetTxtIdx(f, &flag), c.txt);
      if (c.txt) EXPECT_EQ(flag, c.txtFlag);
      int envFlag = 0;
      int env = op->GetEnvIdx(f, &envFlag);
      EXPECT_EQ(c.colourMark, env != 0 && envFlag != 0) << env << " " << envFlag;
      brMatrix t = op->GetTxtTrs(f, nullptr);
      brVector moved = brTransPnt(brVector(0, 0, 0), t);
      EXPECT_NEAR(moved.X(), c.moved ? 0.5 : 0.0, 1e-9);
    }
    EXPECT_EQ(faces, 1);
  }

  // A line set's material lands on its edges; a text becomes a link shell of the joined strings.
  brModel *m = Read(Scene("lines_text.wrl", "Shape { appearance " + red + "} geometry IndexedLineSet { coord "
                                            "Coordinate { point [0 0 0, 1 0 0, 1 1 0] } coordIndex [0 1 2] } } "
                                            "DEF Label Shape { appearance " + red + "} geometry Text { string "
                                            "[\"AB\" \"CD\"] } }"));
  ASSERT_NE(m, nullptr);
  int edges = 0, edgesWithMaterial = 0, links = 0;
  for (brShell *s = m->TopShl(); s; s = s->NextShl()) {
    int lnk = op->GetLnkIdx(s);
    if (lnk > 0) {
      links++;
      EXPECT_STREQ(op->GetUserID(s), "Label");
      EXPECT_GT(op->GetMtlIdx(s), 0);
      brXmlLink l = op->GetLnkTab(m, lnk);
      EXPECT_EQ(l.LnkType(), 3);
      ASSERT_NE(l.LnkStrData(), nullptr);
      EXPECT_STREQ(l.LnkStrData(), "ABCD");
      continue;
    }
    for (brEdge *e = s->TopEd(); e; e = e->NextEd()) {
      edges++;
      edgesWithMaterial += op->GetMtlIdx(e) > 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(links, 1);
  EXPECT_GT(edges, 0);
  EXPECT_EQ(edgesWithMaterial, edges);
  // One material node per appearance: two records, each named by its index at the end of the read.
  int next = 0;
  ASSERT_EQ(op->GetMtlNum(m, &next), 2);
  EXPECT_STREQ(op->GetMtlTab(m, 1).MtlName(), "1");
  EXPECT_STREQ(op->GetMtlTab(m, 2).MtlName(), "2");
}

// Cameras read into a model that has some: the next free indices, an undescribed one named by its
// index, the current camera left alone; a viewpoint level with the origin across its line of sight
// keeps the least gaze distance.
TEST_F(ModelTest, CamerasReadIntoAModelThatHasSome) {
  std::string path = Scene("morecams.wrl", "Viewpoint { position 0 0 10 description \"front\" }\n"
                                           "Viewpoint { position 5 0 0 }\n" + QuadShape("Appearance {}"));
  brModel *m = Read(path);
  ASSERT_NE(m, nullptr);
  brPropOp *op = brPropOp::Cur();
  int next = 0;
  ASSERT_EQ(op->GetCamNum(m, &next), 2);
  EXPECT_NEAR(op->GetCamTab(m, 2).DistGaz(), 1e-3, 1e-12);
  op->SetCamCur(m, 2);
  ASSERT_EQ(xvl->ReadWRL(m, path.c_str(), 1e-3, 2, nullptr, nullptr), m);
  ASSERT_EQ(op->GetCamNum(m, &next), 4);
  EXPECT_STREQ(op->GetCamTab(m, 3).CamName(), "front");
  EXPECT_STREQ(op->GetCamTab(m, 4).CamName(), "4");
  EXPECT_EQ(op->GetCamCur(m), 2);
}

// Every choice of a switch is converted; all but the chosen one are hidden, whether a choice is a
// grouping node (its group) or a shape (its shell).
TEST_F(ModelTest, SwitchConvertsEveryChoiceAndHidesTheOthers) {
  std::string q = QuadShape("Appearance {}");
  std::string path = Scene("choices.wrl", "Switch { whichChoice 1 choice [ DEF A Transform { children [ " + q +
                                              " ] } DEF B Transform { children [ " + q + " ] } DEF C Shape { geometry "
                                              "IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 0, 0 1 0] } "
                                              "coordIndex [0 1 2] } } ] }");
  brModel *m = Read(path);
  ASSERT_NE(m, nullptr);
  brPropOp *op = brPropOp::Cur();
  std::map<std::string, bool> hidden;
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
    if (char const *id = op->GetUserID(g)) hidden[id] = op->IsVisOff(g) != 0;
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    if (char const *id = op->GetUserID(s)) hidden[std::string("shell ") + id] = op->IsVisOff(s) != 0;
  EXPECT_TRUE(hidden.at("A"));
  EXPECT_FALSE(hidden.at("B"));
  EXPECT_TRUE(hidden.at("shell C"));
}

// Material records: the fields as the node holds them, the name from the material's DEF name or
// else the appearance's, one record for a material reached twice.
TEST_F(ModelTest, MaterialRecordsTakeTheNodesFieldsAndNames) {
  std::string path = Scene(
      "records.wrl",
      QuadShape("Appearance { material DEF RedPaint Material { ambientIntensity 0.3 diffuseColor 1 0 0 "
                "emissiveColor 0 0.5 0 shininess 0.5 specularColor 0 0 1 transparency 0.25 } }") +
          " " + QuadShape("Appearance { material USE RedPaint }") + " " +
          QuadShape("DEF Skin Appearance { material Material { } }"));
  brModel *m = Read(path);
  ASSERT_NE(m, nullptr);
  brPropOp *op = brPropOp::Cur();
  int next = 0;
  ASSERT_EQ(op->GetMtlNum(m, &next), 2);
  brMaterial red = op->GetMtlTab(m, 1), skin = op->GetMtlTab(m, 2);
  EXPECT_STREQ(red.MtlName(), "RedPaint");
  EXPECT_STREQ(skin.MtlName(), "Skin");
  EXPECT_NEAR(red.AmbInt(), 0.3, 1e-7);
  EXPECT_NEAR(red.DifCol().X(), 1, 1e-7);
  EXPECT_NEAR(red.EmiCol().Y(), 0.5, 1e-7);
  EXPECT_NEAR(red.Shinss(), 0.5, 1e-7);
  EXPECT_NEAR(red.SpcCol().Z(), 1, 1e-7);
  EXPECT_NEAR(red.Trspcy(), 0.25, 1e-7);
  // The two shapes that use the one node have its record on their faces.
  std::map<int, int> faces;
  for (brShell *s = m->TopShl(); s; s = s->NextShl())
    for (brFace *f = s->TopFc(); f; f = f->NextFc())
      if (f->FcSf()) faces[op->GetMtlIdx(f)]++;
  EXPECT_EQ(faces[1], 2);
  EXPECT_EQ(faces[2], 1);
}

}  // namespace
