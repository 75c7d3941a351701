// XVL3 import through the entry points: hand-written documents, plain and packed, read into the
// kernel model and converted into shapes and boxes; malformed ones give null and leave no world.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "brWorld.h"
#include "editor_test_support.h"
#include "import_road.h"
#include "kaxCoreKernel.h"
#include "kaxFile.h"
#include "kaxMaterial.h"
#include "kaxPath.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxTestFolder.h"
#include "kaxTextureData.h"
#include "kaxTextureManager.h"
#include "xvlImport.h"
#include "xvlPacked.h"

namespace {

class Headless : public kaxCoreKernel {
protected:
  kaxWindow *createWindow() override { return nullptr; }
  kaxEventGenerator *createEventGenerator() override { return nullptr; }
  void shareDrawResource(kaxWindow *) override {}
};

std::string const kCube =
    "<?xml version=\"1.0\"?>\n<XVL3 version=\"3\">\n<Materials><Material Id=\"red\" "
    "diffuseColor=\"1 0 0\"/></Materials>\n<Group Id=\"g\" translation=\"10 0 0\">"
    "<Shell Type=\"SS_POLYGON\"><Material Ref=\"red\"/><XYZ>"
    "0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1</XYZ><Faces>"
    "<Face ix=\"0 3 2 1\"/><Face ix=\"4 5 6 7\"/><Face ix=\"0 1 5 4\"/>"
    "<Face ix=\"1 2 6 5\"/><Face ix=\"2 3 7 6\"/><Face ix=\"3 0 4 7\"/></Faces></Shell></Group>"
    "</XVL3>\n";

class ImportXvl3 : public ::testing::Test {
protected:
  template <class R, class F> R *Load(std::string const &path, F f) {
    auto *file = new kaxFile;  // the serializer deletes its channel
    file->SetPath(kaxPath(StrPtr(path.c_str())));
    file->Open("r");
    kaxSerializer s(&kernel);
    s.SetIO(file);
    R *r = f(s, XVL_DIV_Info{4, 1, 0.0});
    s.SetIO(nullptr);
    EXPECT_EQ(brCurWorld, nullptr) << "a load leaves no world open";
    return r;
  }
  kaxShape *Shape(std::string const &path) { return Load<kaxShape>(path, LoadShapeXVL); }
  katArray<kaxSimpleBox *> *Boxes(std::string const &path) {
    return Load<katArray<kaxSimpleBox *>>(path, LoadBoxXVL);
  }
  static std::string Write(std::string const &name, std::string const &text) {
    std::string path = kaxtest::TestPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  Headless kernel;
};

TEST_F(ImportXvl3, CubePlainAndPacked) {
  std::string plain = Write("cube.xv3", kCube);
  std::string packed = kaxtest::TestPath("cube_packed.xv3");
  ASSERT_EQ(xvlCompressFile(plain.c_str(), packed.c_str(), 3), 0);
  std::string gz = kaxtest::TestPath("cube_gzip.xv3");
  ASSERT_EQ(std::system(("gzip -c '" + plain + "' > '" + gz + "'").c_str()), 0);
  for (std::string const &p : {plain, packed, gz}) {
    std::unique_ptr<kaxShape> sh(Shape(p));
    ASSERT_NE(sh, nullptr) << p;
    EXPECT_EQ(sh->DrawObjects().GetLength(), 12u) << p;  // six quads, two triangles each
    // The group's translation is applied to the vertices.
    for (unsigned i = 0; i < sh->Positions().GetLength(); i++) {
      EXPECT_GE(sh->Positions()[i].X(), 10.0 - 1e-9);
      EXPECT_LE(sh->Positions()[i].X(), 11.0 + 1e-9);
    }
    ASSERT_GE(sh->Materials().GetLength(), 1u);
    EXPECT_FLOAT_EQ(sh->Materials()[0u].GetColor().GetR(), 1.0f);
    EXPECT_FLOAT_EQ(sh->Materials()[0u].GetColor().GetG(), 0.0f);
  }
  std::unique_ptr<katArray<kaxSimpleBox *>> boxes(Boxes(packed));
  ASSERT_NE(boxes, nullptr);
  EXPECT_GE(boxes->GetLength(), 1u);
  for (unsigned i = 0; i < boxes->GetLength(); i++) (*boxes)[i]->Destroy();
}

// A composite shell: the top face's patch rises along u to 1.25 in its middle, and the import
// tessellates that patch, not the flat square of its corners.
TEST_F(ImportXvl3, CompositePatchIsTessellated) {
  std::string doc =
      "<XVL3 version=\"3\"><Shell Type=\"SS_COMPO\"><XYZ>0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1,"
      " 1 0 1, 1 0 -1, 0 1 0</XYZ><Faces><Face ix=\"0 3 2 1\"/>"
      "<Face ix=\"4 5 6 7\"><SfCmp P=\"4 5 7 6\" dPdu=\"8 9 8 9\" dPdv=\"10 10 10 10\"/></Face>"
      "<Face ix=\"0 1 5 4\"/><Face ix=\"1 2 6 5\"/><Face ix=\"2 3 7 6\"/><Face ix=\"3 0 4 7\"/></Faces>"
      "</Shell></XVL3>";
  std::unique_ptr<kaxShape> sh(Shape(Write("compo.xv3", doc)));
  ASSERT_NE(sh, nullptr);
  EXPECT_GT(sh->DrawObjects().GetLength(), 12u);
  double top = 0;
  for (unsigned i = 0; i < sh->Positions().GetLength(); i++) top = std::max(top, double(sh->Positions()[i].Z()));
  EXPECT_NEAR(top, 1.25, 0.02);
}

// A group's placement, mirrors included, gives the triangles and corner normals that moving its
// shells there, tessellating them and moving them back gives (turned back where the matrix
// mirrors). A polygon prism whose faces have no two diagonals alike, wound counter-clockwise seen
// from outside, comes out triangle for triangle and stays a solid seen from outside: its triangles
// wound out of it, its corner normals pointing out; a composite shell, a cube bent by a linear
// map with a top patch that rises and falls, as the same surface with the same corner normals
// (the patch mesher may cut a cell along its other diagonal where the faces lie elsewhere); under
// an uneven scale the normals it averages inside the patch differ by a few hundredths. With a
// tolerance, a placement that keeps shapes (all but the uneven scales) divides the patch as finely
// as moving the shell does.
TEST_F(ImportXvl3, GroupMatricesPlaceFacesAsMovingTheShellThereDoes) {
  struct Row {
    char const *name, *attrs;
    bool even;          // keeps shapes: rotation, mirror and even scale
    char const *inner;  // the attributes of a group inside the first, or null
  } rows[] = {
      {"identity", "", true, nullptr},
      {"translation", "translation=\"1 2 3\"", true, nullptr},
      {"rotation", "rotation=\"1 1 0 0.7\"", true, nullptr},
      {"uniform_scale", "scale=\"2 2 2\"", true, nullptr},
      {"nonuniform_scale", "scale=\"2 3 0.5\"", false, nullptr},
      {"mirror_x", "scale=\"-1 1 1\"", true, nullptr},
      {"mirror_y", "scale=\"1 -1 1\"", true, nullptr},
      {"mirror_z", "scale=\"1 1 -1\"", true, nullptr},
      {"turned_mirror", "translation=\"0 1 0\" rotation=\"0 0 1 0.5\" scale=\"1 2 -1\"", false, nullptr},
      {"shrunk_mirror", "translation=\"3 0 0\" scale=\"0.25 0.25 -0.25\"", true, nullptr},
      {"two_mirrors", "translation=\"1 0 0\" scale=\"-1 1 1\"", true, "scale=\"1 1 -1\""},
  };
  // A parallelogram below, the same one raised and shifted above.
  std::string const prism =
      "<Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 2 0 0 2.5 1 0 0.5 1 0 0.3 0.2 1.5 2.3 0.2 1.5 2.8 1.2 1.5 0.8 1.2 1.5"
      "</XYZ><Faces><Face ix=\"0 3 2 1\"/><Face ix=\"4 5 6 7\"/><Face ix=\"0 1 5 4\"/><Face ix=\"1 2 6 5\"/>"
      "<Face ix=\"2 3 7 6\"/><Face ix=\"3 0 4 7\"/></Faces></Shell>";
  std::string const compo =
      "<Shell Type=\"SS_COMPO\"><XYZ>0 0 0 1 0.3 0.1 1.2 1.3 0.25 0.2 1 0.15 0.1 0.25 1 1.1 0.55 1.1 1.3 1.55 1.25 "
      "0.3 1.25 1.15, 1.1 0.55 1.1, 0.9 0.05 -0.9, 0.2 1 0.15</XYZ><Faces><Face ix=\"0 3 2 1\"/>"
      "<Face ix=\"4 5 6 7\"><SfCmp P=\"4 5 7 6\" dPdu=\"8 9 8 9\" dPdv=\"10 10 10 10\"/></Face>"
      "<Face ix=\"0 1 5 4\"/><Face ix=\"1 2 6 5\"/><Face ix=\"2 3 7 6\"/><Face ix=\"3 0 4 7\"/></Faces>"
      "</Shell>";
  struct Shell {
    char const *name;
    std::string const &text;
    bool exact;
  } shells[] = {{"polygon", prism, true}, {"composite", compo, false}};
  for (XVL_DIV_Info const div : {XVL_DIV_Info{4, 1, 0.0}, XVL_DIV_Info{8, 2, 0.02}})
    for (Shell const &sl : shells)
      for (Row const &r : rows) {
        if (div.tol > 0 && !r.even) continue;
        SCOPED_TRACE(std::string(sl.name) + " " + r.name + (div.tol > 0 ? " with tolerance" : ""));
        std::string body = r.inner ? std::string("<Group Id=\"h\" ") + r.inner + ">" + sl.text + "</Group>" : sl.text;
        std::string doc = std::string("<XVL3 version=\"3\"><Group Id=\"g\" ") + r.attrs + ">" + body +
                          "</Group></XVL3>";
        LoadContext lc(&kernel, StrPtr(Write(std::string("placed_") + r.name + ".xv3", doc).c_str()), div);
        ASSERT_TRUE(lc.ReadXVL());
        std::unique_ptr<kaxShape> sh(lc.MakeShape());
        ASSERT_NE(sh, nullptr);
        EXPECT_GE(sh->DrawObjects().GetLength(), 12u);
        if (sl.exact) importroad::ExpectOutOfTheSolid(importroad::OfShape(*sh));
        lc.Close();
        // The road on the model read afresh: nothing of the conversion is left on it.
        ASSERT_TRUE(lc.ReadXVL());
        if (sl.exact)
          importroad::ExpectSame(importroad::OfShape(*sh), importroad::ByTheRoad(div));
        else
          importroad::ExpectSameSurface(importroad::OfShape(*sh), importroad::ByTheRoad(div), r.even ? 2e-5 : 0.1);
      }
}

TEST_F(ImportXvl3, TextureByUrlBesideTheFile) {
  std::string png = kaxtest::TestPath("wood.png");
  if (std::system(("convert -size 100x60 xc:blue 'png24:" + png + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no image tool";
  setenv("KAX_REGISTRY", kaxtest::TestPath("registry").c_str(), 1);
  editortest::SetInstallDir("SOFTWARE\\Orvel\\Stellarix+2.5", KAX_STAGE_DIR);
  std::string doc =
      "<XVL3><Textures><Texture Id=\"_Txt1\" url=\"wood.png\" file=\"PNG\"/></Textures>"
      "<Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 1 1 0 0 1 0</XYZ><UV>0 0 1 0 1 1 0 1</UV>"
      "<Faces><Face ix=\"0 1 2 3\" tx=\"0 1 2 3\"><Texture Ref=\"_Txt1\"/></Face></Faces></Shell></XVL3>";
  std::unique_ptr<kaxShape> sh(Shape(Write("textured.xv3", doc)));
  ASSERT_NE(sh, nullptr);
  bool textured = false;
  ASSERT_GE(sh->Materials().GetLength(), 1u);
  for (unsigned i = 0; i < sh->Materials().GetLength(); i++) {
    unsigned tex = sh->Materials()[i].GetTextureID();
    if (tex == static_cast<unsigned>(-1)) continue;
    kaxTextureData *data = kernel.RefTextureManager().TexDataAt(tex);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->X(), 128);
    textured = true;
  }
  EXPECT_TRUE(textured);
}

// A 24-bit BMP of the given size, every pixel the colour (blue, green, red as the file keeps them).
std::string Bmp(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
  int row = (width * 3 + 3) / 4 * 4;
  int size = 54 + row * height;
  std::string out(static_cast<size_t>(size), '\0');
  auto put = [&out](int at, unsigned v, int n) {
    for (int i = 0; i < n; i++) out[static_cast<size_t>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  out[0] = 'B';
  out[1] = 'M';
  put(2, static_cast<unsigned>(size), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<unsigned>(width), 4);
  put(22, static_cast<unsigned>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, static_cast<unsigned>(row * height), 4);
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) {
      size_t at = static_cast<size_t>(54 + y * row + x * 3);
      out[at] = static_cast<char>(b);
      out[at + 1] = static_cast<char>(g);
      out[at + 2] = static_cast<char>(r);
    }
  return out;
}

std::string Base64(std::string const &in) {
  static char const digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += i + 1 < in.size() ? digits[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? digits[v & 63] : '=';
  }
  return out;
}

// An image held in the file (a binary block) goes to the image library by its stream entry and
// becomes one texture of power-of-two sides, red first, registered as "Tex", keeping the block's
// bytes unchanged in its temporary file, on every face that refers to it.
TEST_F(ImportXvl3, TextureFromImageBytesHeldInTheFile) {
  setenv("KAX_REGISTRY", kaxtest::TestPath("registry").c_str(), 1);
  editortest::SetInstallDir("SOFTWARE\\Orvel\\Stellarix+2.5", KAX_STAGE_DIR);
  std::string const bmp = Bmp(3, 2, 0xFF, 0x00, 0x00);
  std::string doc =
      "<XVL3><Binaries><Binary Id=\"_Bin1\" format=\"BMP\">" + Base64(bmp) +
      "</Binary></Binaries><Textures><Texture Id=\"_Txt1\" bin=\"_Bin1\"/></Textures>"
      "<Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1</XYZ><UV>0 0 1 0 1 1 0 1</UV>"
      "<Faces><Face ix=\"0 1 2 3\" tx=\"0 1 2 3\"><Texture Ref=\"_Txt1\"/></Face>"
      "<Face ix=\"4 5 6 7\" tx=\"0 1 2 3\"><Texture Ref=\"_Txt1\"/></Face></Faces></Shell></XVL3>";
  std::unique_ptr<kaxShape> sh(Shape(Write("held.xv3", doc)));
  ASSERT_NE(sh, nullptr);
  ASSERT_EQ(sh->DrawObjects().GetLength(), 4u);
  unsigned mid = sh->DrawObjects()[0u]->GetMaterialID();
  for (unsigned i = 0; i < 4; i++) EXPECT_EQ(sh->DrawObjects()[i]->GetMaterialID(), mid);
  ASSERT_LT(mid, sh->Materials().GetLength());
  unsigned tex = sh->Materials()[mid].GetTextureID();
  ASSERT_NE(tex, static_cast<unsigned>(-1));
  EXPECT_STREQ(kernel.RefTextureManager().GetTextureName(tex).data(), "Tex");
  kaxTextureData *data = kernel.RefTextureManager().TexDataAt(tex);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->X(), 4);
  EXPECT_EQ(data->Y(), 2);
  ASSERT_TRUE(data->Depth() == 24 || data->Depth() == 32) << data->Depth();
  ASSERT_GE(data->DataLength(), data->Depth() / 8);
  EXPECT_EQ(data->Data()[0], 0xFF);
  EXPECT_EQ(data->Data()[1], 0x00);
  EXPECT_EQ(data->Data()[2], 0x00);
  EXPECT_TRUE(data->RepeatS());
  EXPECT_TRUE(data->RepeatT());
  EXPECT_STREQ(data->RefTextureFormat().data(), "BMP");
  std::ifstream kept(data->RefTmpName().data(), std::ios::binary);
  ASSERT_TRUE(kept.good()) << data->RefTmpName().data();
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), bmp);
}

TEST_F(ImportXvl3, MalformedFilesGiveNull) {
  std::string plain = Write("c.xv3", kCube);
  std::string packed = kaxtest::TestPath("c_packed.xv3");
  ASSERT_EQ(xvlCompressFile(plain.c_str(), packed.c_str(), 3), 0);
  std::string bytes;
  {
    std::ifstream in(packed, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string badCrc = bytes;
  badCrc[badCrc.size() - 8] ^= 0x5A;
  struct Row {
    char const *name;
    std::string text;
  } rows[] = {
      {"truncated_gzip.xv3", bytes.substr(0, bytes.size() / 2)},
      {"bad_crc.xv3", badCrc},
      {"foreign.xv3", "<Model><Shell/></Model>"},
      {"version4.xv3", "<XVL3 version=\"4\"/>"},
      {"bad_index.xv3", "<XVL3><Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces>"
                        "<Face ix=\"0 1 9\"/></Faces></Shell></XVL3>"},
      {"external.xv3", "<?xml version=\"1.0\"?><!DOCTYPE XVL3 [<!ENTITY x SYSTEM "
                       "\"http://192.0.2.1/x\">]><XVL3>&x;</XVL3>"},
  };
  for (auto const &r : rows) EXPECT_EQ(Shape(Write(r.name, r.text)), nullptr) << r.name;
  EXPECT_EQ(Shape(kaxtest::TestPath("missing.xv3")), nullptr);
}

}  // namespace
