// The editor imports a VRML file onto the default scene's cube through the Meshport filter in its
// install folder's Lib/IO, and the view shows it: the picture read back from the view's own OpenGL
// context shows the imported shape's colour, which no pixel had before.
#include <gtest/gtest.h>

#include <algorithm>

#include <GL/gl.h>
#include <wx/defs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "EditorKernel.h"
#include "EditorStrings.h"
#include "afxdlgs.h"
#include "VEGA1st.h"
#include "VEGA1stView.h"
#include "editor_test_support.h"
#include "kaxCoreKernel.h"
#include "kaxDraw.h"
#include "kaxMaterial.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxTestFolder.h"
#include "kaxUiToolkit.h"
#include "kaxWindow.h"

namespace fs = std::filesystem;

namespace {

// Message boxes are counted, kept and answered with OK.
struct Answers : kaxui::Toolkit {
  int shown = 0;
  std::string text, caption;  // of the last one
  std::string unwrapped;  // the last one's text without its line breaks (a long path goes on several lines)
  std::function<void()> onShow;  // called as a box is shown
  int messageBox(wxWindow *, std::string const &t, std::string const &c, long, char const *const *) override {
    shown++;
    text = t;
    unwrapped = t;
    unwrapped.erase(std::remove(unwrapped.begin(), unwrapped.end(), '\n'), unwrapped.end());
    caption = c;
    if (onShow) onShow();
    return wxID_OK;
  }
};

// A cube of side 4 about the origin, red and glowing red, so that every side looks red.
std::string RedCube(std::string const &path) {
  std::ofstream(path) << "#VRML V2.0 utf8\n"
                         "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 "
                         "emissiveColor 1 0 0 } }\n"
                         "geometry IndexedFaceSet { coord Coordinate { point [ -2 -2 -2, 2 -2 -2, 2 2 -2, "
                         "-2 2 -2, -2 -2 2, 2 -2 2, 2 2 2, -2 2 2 ] }\n"
                         "coordIndex [ 0 3 2 1 -1 4 5 6 7 -1 0 1 5 4 -1 2 3 7 6 -1 1 2 6 5 -1 0 4 7 3 -1 ] } }\n";
  return path;
}

// The same red cube as an XVL3 document.
std::string RedCubeXvl3(std::string const &path) {
  std::ofstream(path) << "<?xml version=\"1.0\"?>\n<XVL3 version=\"3\"><Materials><Material Id=\"red\" "
                         "diffuseColor=\"1 0 0\" emissiveColor=\"1 0 0\"/></Materials>\n"
                         "<Shell Type=\"SS_POLYGON\"><Material Ref=\"red\"/><XYZ>-2 -2 -2, 2 -2 -2, 2 2 -2, "
                         "-2 2 -2, -2 -2 2, 2 -2 2, 2 2 2, -2 2 2</XYZ><Faces><Face ix=\"0 3 2 1\"/>"
                         "<Face ix=\"4 5 6 7\"/><Face ix=\"0 1 5 4\"/><Face ix=\"2 3 7 6\"/>"
                         "<Face ix=\"1 2 6 5\"/><Face ix=\"0 4 7 3\"/></Faces></Shell></XVL3>\n";
  return path;
}

class EditorImport : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(kaxui::ensureToolkit());
    install = editortest::MakeTestInstall("lulovrml", runtime);
    fs::copy_file(MESHPORT_FILTER_PATH, install / "Lib" / "IO" / "MeshportFilter.so");
    // The filter finds Meshport in the install folder's bin, as installed.
    fs::create_directory_symlink(fs::path(KAX_STAGE_DIR) / "bin", install / "bin");
  }
  void TearDown() override {
    if (CWnd *frame = AfxGetMainWnd()) frame->DestroyWindow();
    if (previous) kaxui::setToolkit(previous);
    std::error_code ignored;
    fs::remove_all(runtime, ignored);
  }
  bool Start() {
    previous = kaxui::setToolkit(&answers);
    static char name[] = "Lulospin";
    static char *argv[] = {name, nullptr};
    if (!AfxWinInit(1, argv) || !AfxGetApp()->InitInstance()) return false;
    view = CVEGA1stView::Current();
    kaxui::pumpUntil([] { return false; }, 300);
    return view != nullptr;
  }
  // The default scene's cube, painted (blue unless a test asks otherwise): it is made in a random
  // colour, which is now and then red enough to count, so the picture before the import would not be
  // free of red. The paint goes on its shape, which the import replaces (a colour of the box's view
  // would tint the new shape).
  kaxSimpleBox *BlueCube(kaxCoreKernel *kernel) { return PaintedCube(kernel, kadColor(0.2f, 0.4f, 1.0f, 1.0f)); }
  kaxSimpleBox *PaintedCube(kaxCoreKernel *kernel, kadColor colour) {
    kaxSimpleBox *cube = kernel->RefRoot()->RefChildren()[0u];
    if (kaxShape *shape = cube->RefShape())
      for (unsigned i = 0; i < shape->Materials().GetLength(); i++) shape->Materials()[i].SetColor(colour);
    return cube;
  }
  // The number of red pixels of the view, drawn now in its own OpenGL context and read back.
  int RedPixels() { return ColouredPixels(1, 0, 0); }
  // The number of pixels of the view near the pure colour (each channel 0 or 1), drawn now in its
  // own OpenGL context and read back.
  int ColouredPixels(int r, int g, int b) {
    kaxWindow *window = view->RefKernelWindow();
    if (!window || !window->Attach(nullptr, false)) return -1;
    {
      kaxDraw draw(window);
      draw.SetKernel(PeekKernel());
      draw.Draw();
    }
    glFinish();
    CRect rect;
    view->GetClientRect(&rect);
    std::vector<std::uint8_t> pixels(static_cast<size_t>(rect.Width()) * rect.Height() * 4);
    glReadPixels(0, 0, rect.Width(), rect.Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    window->Detach();
    auto near = [](std::uint8_t value, int full) { return full ? value > 180 : value < 80; };
    int count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
      if (near(pixels[i], r) && near(pixels[i + 1], g) && near(pixels[i + 2], b)) count++;
    return count;
  }

  fs::path install, runtime;
  Answers answers;
  kaxui::Toolkit *previous = nullptr;
  CVEGA1stView *view = nullptr;
};

TEST_F(EditorImport, AVrmlFileReplacesTheCubesShapeAndIsDrawn) {
  ASSERT_TRUE(Start());
  kaxCoreKernel *kernel = PeekKernel();
  ASSERT_NE(kernel, nullptr);
  ASSERT_EQ(kernel->RefRoot()->RefChildren().GetLength(), 1u);
  kaxSimpleBox *cube = BlueCube(kernel);
  kaxShape *before = cube->RefShape();
  EXPECT_EQ(RedPixels(), 0) << "nothing is red before the import";

  std::string const path = RedCube(kaxtest::TestPath("red cube.wrl"));
  kernel->SetFocus(cube);
  EXPECT_TRUE(view->ImportShapeFile(path.c_str()));
  EXPECT_EQ(answers.shown, 0);
  kaxShape *shape = cube->RefShape();
  ASSERT_NE(shape, nullptr);
  EXPECT_NE(shape, before);
  EXPECT_EQ(shape->DrawObjects().GetLength(), 12u);
  EXPECT_FLOAT_EQ(shape->GetMaxPos().X(), 2);
  kernel->SetFocus(nullptr);  // as the import command leaves it: nothing drawn highlighted
  kaxui::pumpUntil([] { return false; }, 200);
  // The cube the default scene shows is about 60 pixels wide: red now covers about as many.
  EXPECT_GT(RedPixels(), 1000);

  // A file that is no VRML leaves the shape and tells the user.
  std::string const junk = kaxtest::TestPath("junk.wrl");
  std::ofstream(junk) << "not a scene";
  kernel->SetFocus(cube);
  EXPECT_TRUE(view->ImportShapeFile(junk.c_str()));
  EXPECT_EQ(cube->RefShape(), shape);
  EXPECT_EQ(answers.shown, 1);
}

TEST_F(EditorImport, AnXvl3FileReplacesTheCubesShapeAndIsDrawn) {
  ASSERT_TRUE(Start());
  kaxCoreKernel *kernel = PeekKernel();
  ASSERT_NE(kernel, nullptr);
  ASSERT_EQ(kernel->RefRoot()->RefChildren().GetLength(), 1u);
  kaxSimpleBox *cube = BlueCube(kernel);
  EXPECT_EQ(RedPixels(), 0) << "nothing is red before the import";

  std::string const path = RedCubeXvl3(kaxtest::TestPath("red cube.xv3"));
  kernel->SetFocus(cube);
  EXPECT_TRUE(view->ImportShapeFile(path.c_str()));
  EXPECT_EQ(answers.shown, 0);
  kaxShape *shape = cube->RefShape();
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->DrawObjects().GetLength(), 12u);
  EXPECT_FLOAT_EQ(shape->GetMaxPos().X(), 2);
  kernel->SetFocus(nullptr);
  kaxui::pumpUntil([] { return false; }, 200);
  EXPECT_GT(RedPixels(), 1000);
}

// A gzip-packed VRML file named "*.wrl.gz", typed into the import dialog under the VRML filter,
// imports as the same bytes named "*.wrl" do.
TEST_F(EditorImport, AGzipPackedVrmlFileNamedWrlGzImports) {
  ASSERT_TRUE(Start());
  kaxCoreKernel *kernel = PeekKernel();
  kaxSimpleBox *cube = BlueCube(kernel);
  std::string const plain = RedCube(kaxtest::TestPath("quad.wrl"));
  std::string const packed = kaxtest::TestPath("quad.wrl.gz");
  ASSERT_EQ(std::system(("gzip -c '" + plain + "' > '" + packed + "'").c_str()), 0);
  fs::remove(plain);
  std::string chosen;
  AfxSetFileDialogAnswer([&](CFileDialog &, std::string &path, int &index) {
    if (!chosen.empty()) return false;
    path = chosen = packed;
    index = 1;
    return true;
  });
  kernel->SetFocus(cube);
  view->ImportShape();
  AfxSetFileDialogAnswer(nullptr);
  EXPECT_EQ(answers.shown, 0);
  ASSERT_NE(cube->RefShape(), nullptr);
  EXPECT_EQ(cube->RefShape()->DrawObjects().GetLength(), 12u);
  EXPECT_GT(RedPixels(), 1000);
}

// A scene whose image textures sit in a sibling folder ("../textures/..."), as scenes exported with
// their pictures often are: the picture in the editor shows each texture's colour on its square (one
// with texture coordinates of its own, one with the default mapping), not the white a textured
// material carries; a square without texture keeps its colour.
TEST_F(EditorImport, ImageTexturesInASiblingFolderAreDrawn) {
  fs::path const folder = kaxtest::TestFolder() / "scene";
  fs::create_directories(folder / "textures");
  fs::create_directories(folder / "vrml");
  for (auto const &[name, colour] : {std::pair<char const *, char const *>{"blue.png", "#0000ff"}, {"green.jpg", "#00ff00"}}) {
    std::string const image = (folder / "textures" / name).string();
    if (std::system(("convert -size 96x80 xc:'" + std::string(colour) + "' '" + image + "' 2>/dev/null").c_str()) != 0)
      GTEST_SKIP() << "no image tool";
  }
  // The install folder holds the image library, as an installed editor's does.
  fs::create_symlink(fs::path(KAX_STAGE_DIR) / "Lib" / "Rasterkit.so", install / "Lib" / "Rasterkit.so");
  std::string const path = (folder / "vrml" / "squares.wrl").string();
  auto square = [](float x, std::string const &appearance, char const *extra) {
    std::string const a = std::to_string(x - 1.4f), b = std::to_string(x + 1.4f);
    return "Shape { appearance Appearance { " + appearance + " }\ngeometry IndexedFaceSet { coord Coordinate { point [ " +
           a + " -1.4 0, " + b + " -1.4 0, " + b + " 1.4 0, " + a + " 1.4 0 ] }\ncoordIndex [ 0 1 2 3 -1 ] " + extra +
           " solid FALSE } }\n";
  };
  std::ofstream(path) << "#VRML V2.0 utf8\n"
                      << square(-3, "material Material { diffuseColor 1 1 1 } texture ImageTexture { url \"../textures/blue.png\" }",
                                "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] } texCoordIndex [ 0 1 2 3 -1 ]")
                      << square(0, "texture ImageTexture { url [ \"../textures/green.jpg\" ] }", "")
                      << square(3, "material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 }", "");
  ASSERT_TRUE(Start());
  kaxCoreKernel *kernel = PeekKernel();
  // The cube painted grey: neither texture's colour shows before the import.
  kaxSimpleBox *cube = PaintedCube(kernel, kadColor(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(ColouredPixels(0, 0, 1), 0);
  EXPECT_EQ(ColouredPixels(0, 1, 0), 0);

  kernel->SetFocus(cube);
  EXPECT_TRUE(view->ImportShapeFile(path.c_str()));
  EXPECT_EQ(answers.shown, 0);
  kaxShape *shape = cube->RefShape();
  ASSERT_NE(shape, nullptr);
  unsigned textured = 0;
  for (unsigned i = 0; i < shape->Materials().GetLength(); i++)
    if (shape->Materials()[i].GetTextureID() != static_cast<unsigned>(-1)) textured++;
  EXPECT_EQ(textured, 2u);
  kernel->SetFocus(nullptr);
  kaxui::pumpUntil([] { return false; }, 200);
  EXPECT_GT(ColouredPixels(0, 0, 1), 500);
  EXPECT_GT(ColouredPixels(0, 1, 0), 500);
  EXPECT_GT(ColouredPixels(1, 0, 0), 500);
}

// A failed import says so in a box with a title, naming the file and, where the reader knows it,
// the cause; the cube keeps its shape.
TEST_F(EditorImport, AFailedImportNamesTheFileAndTheCause) {
  ASSERT_TRUE(Start());
  kaxCoreKernel *kernel = PeekKernel();
  kaxSimpleBox *cube = BlueCube(kernel);
  kaxShape *shape = cube->RefShape();
  struct Case {
    char const *name;
    char const *content;  // null: no file
    unsigned cause;
    char const *where;    // the reader's words on where it stopped, or null
  } const cases[] = {
      {"empty.wrl", "", IDS_IMPORT_EMPTY, nullptr},
      {"missing.wrl", nullptr, IDS_IMPORT_CANNOT_OPEN, nullptr},
      {"nothing.wrl", "#VRML V2.0 utf8\nGroup { children [ ] }\n", IDS_IMPORT_NO_GEOMETRY, nullptr},
      {"open.wrl", "#VRML V2.0 utf8\n\nGroup { children [\n", IDS_IMPORT_NO_GEOMETRY, "'}' is missing for '{' at 3"},
      {"broken.xv3", "<?xml version=\"1.0\"?>\n<XVL3 version=\"3\"><Shell", IDS_IMPORT_NOT_READABLE,
       "XML error at line 2"},
      {"drawing.dxf", "0\nEOF\n", IDS_IMPORT_NO_FILTER, nullptr},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string const path = kaxtest::TestPath(c.name);
    if (c.content) std::ofstream(path) << c.content;
    answers.shown = 0;
    kernel->SetFocus(cube);
    EXPECT_TRUE(view->ImportShapeFile(path.c_str()));
    EXPECT_EQ(cube->RefShape(), shape);
    ASSERT_EQ(answers.shown, 1);
    EXPECT_EQ(answers.caption, EditorString(IDS_IMPORT_TITLE));
    EXPECT_NE(answers.unwrapped.find(path), std::string::npos) << answers.text;
    EXPECT_NE(answers.text.find(EditorString(c.cause)), std::string::npos) << answers.text;
    if (c.where) EXPECT_NE(answers.text.find(c.where), std::string::npos) << answers.text;
    EXPECT_NE(answers.text.find(EditorString(IDS_IMPORT_STOPPED)), std::string::npos);
  }
}

// A VRML file cut in the middle imports the shapes read before the cut, and the user hears that the
// file was read only in part and where it stopped.
TEST_F(EditorImport, AVrmlFileCutInTheMiddleImportsWhatWasReadAndSaysSo) {
  ASSERT_TRUE(Start());
  kaxCoreKernel *kernel = PeekKernel();
  kaxSimpleBox *cube = BlueCube(kernel);
  std::string const path = RedCube(kaxtest::TestPath("cut.wrl"));
  std::ofstream(path, std::ios::app) << "Transform { translation 9 0 0 children [\n"
                                        "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0,";
  kernel->SetFocus(cube);
  EXPECT_TRUE(view->ImportShapeFile(path.c_str()));
  kaxShape *shape = cube->RefShape();
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->DrawObjects().GetLength(), 12u) << "the whole cube before the cut";
  ASSERT_EQ(answers.shown, 1);
  EXPECT_EQ(answers.caption, EditorString(IDS_IMPORT_TITLE));
  EXPECT_NE(answers.unwrapped.find(path), std::string::npos) << answers.text;
  EXPECT_NE(answers.text.find(EditorString(IDS_IMPORT_IN_PART)), std::string::npos) << answers.text;
  // The Transform's brace opens on line 5.
  EXPECT_NE(answers.text.find("'}' is missing for '{' at 5"), std::string::npos) << answers.text;

  // A whole file says nothing.
  answers.shown = 0;
  kernel->SetFocus(cube);
  EXPECT_TRUE(view->ImportShapeFile(RedCube(kaxtest::TestPath("whole.wrl")).c_str()));
  EXPECT_EQ(answers.shown, 0) << answers.text;
}

// The view is painted after the import dialog closes and before the read ends, so that a long
// import does not leave the dialog's picture on it: a repaint asked for while the dialog is open
// (the part of the view the dialog covered) is done by the time the read's message box shows.
TEST_F(EditorImport, TheViewIsPaintedBeforeTheImportReads) {
  ASSERT_TRUE(Start());
  kaxCoreKernel *kernel = PeekKernel();
  kaxSimpleBox *cube = BlueCube(kernel);
  std::string const path = kaxtest::TestPath("empty.wrl");
  std::ofstream{path};
  kaxui::pumpUntil([] { return false; }, 100);
  bool asked = false;
  AfxSetFileDialogAnswer([&](CFileDialog &, std::string &chosen, int &index) {
    if (asked) return false;
    asked = true;
    kernel->Redraw();
    chosen = path;
    index = 1;
    return true;
  });
  bool pendingDuringRead = true;
  answers.onShow = [&] { pendingDuringRead = kernel->IsRedrawPending(); };
  kernel->SetFocus(cube);
  view->ImportShape();
  AfxSetFileDialogAnswer(nullptr);
  answers.onShow = nullptr;
  ASSERT_TRUE(asked);
  ASSERT_EQ(answers.shown, 1) << "the empty file is told";
  EXPECT_FALSE(pendingDuringRead);
}

// Texture images as exported scenes carry them, each beside its scene in "../textures/": every one
// is drawn in its colour in the editor's picture, not in the white a textured material has when its
// image cannot be read.
TEST_F(EditorImport, TextureImagesOfEveryCommonKindAreDrawn) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no image tool";
  fs::create_symlink(fs::path(KAX_STAGE_DIR) / "Lib" / "Rasterkit.so", install / "Lib" / "Rasterkit.so");
  std::string const square =
      "coord Coordinate { point [ -2 -2 0, 2 -2 0, 2 2 0, -2 2 0 ] } coordIndex [ 0 1 2 3 -1 ] solid FALSE";
  auto eightSquares = [] {
    std::string shapes;
    for (int i = 0; i < 8; i++) {
      std::string const x0 = std::to_string(-2 + i * 0.5), x1 = std::to_string(-1.5 + i * 0.5);
      shapes += "Shape { appearance Appearance { texture TEX } geometry IndexedFaceSet { coord Coordinate { point [ " +
                x0 + " -2 0, " + x1 + " -2 0, " + x1 + " 2 0, " + x0 + " 2 0 ] } coordIndex [ 0 1 2 3 -1 ] } }\n";
    }
    return shapes;
  };
  struct Case {
    char const *what;
    char const *file;     // in textures/; a '#' stands for the texture's number in the scene
    char const *convert;  // the image tool's options before the file name
    char const *url;      // as the scene names the file
    std::string shapes;   // the scene's shapes; each TEX stands for an ImageTexture node
    int r, g, b;          // the colour expected in the picture; -1: any but white
  } const cases[] = {
      {"progressive JPEG", "p.jpg", "-size 100x60 xc:'#00ff00' -interlace Plane", "../textures/p.jpg",
       "Shape { appearance Appearance { texture TEX } geometry IndexedFaceSet { " + square + " } }", 0, 1, 0},
      {"grey JPEG", "g.jpg", "-size 64x64 xc:'#101010' -colorspace Gray", "../textures/g.jpg",
       "Shape { appearance Appearance { texture TEX } geometry IndexedFaceSet { " + square + " } }", -1, -1, -1},
      {"CMYK JPEG", "c.jpg", "-size 64x64 xc:'#00ff00' -colorspace CMYK", "../textures/c.jpg",
       "Shape { appearance Appearance { texture TEX } geometry IndexedFaceSet { " + square + " } }", 0, 1, 0},
      {"odd sides", "o.jpg", "-size 3x5 xc:'#0000ff'", "../textures/o.jpg",
       "Shape { appearance Appearance { texture TEX } geometry IndexedFaceSet { " + square + " } }", 0, 0, 1},
      {"large image", "l.jpg", "-size 3000x1800 xc:'#00ff00'", "../textures/l.jpg",
       "Shape { appearance Appearance { texture TEX } geometry IndexedFaceSet { " + square + " } }", 0, 1, 0},
      {"upper-case extension", "U.JPG", "-size 64x64 xc:'#00ff00'", "../textures/U.JPG",
       "Shape { appearance Appearance { texture TEX } geometry IndexedFaceSet { " + square + " } }", 0, 1, 0},
      {"escaped space", "my grass.jpg", "-size 64x64 xc:'#00ff00'", "../textures/my%20grass.jpg",
       "Shape { appearance Appearance { texture TEX } geometry IndexedFaceSet { " + square + " } }", 0, 1, 0},
      {"no repeat, transformed", "t.png", "-size 64x64 xc:'#0000ff'", "../textures/t.png",
       "Shape { appearance Appearance { texture TEX textureTransform TextureTransform { scale 0.5 0.5 } } "
       "geometry IndexedFaceSet { " + square + " } }", 0, 0, 1},
      {"own texture indices", "i.jpg", "-size 64x64 xc:'#00ff00'", "../textures/i.jpg",
       "Shape { appearance Appearance { texture TEX } geometry IndexedFaceSet { " + square +
       " texCoord TextureCoordinate { point [ 1 1, 0 0, 1 0, 0 1 ] } texCoordIndex [ 1 2 0 3 -1 ] } }", 0, 1, 0},
      {"shared appearance", "s.jpg", "-size 64x64 xc:'#00ff00'", "../textures/s.jpg",
       "Shape { appearance DEF LOOK Appearance { material Material { } texture TEX } geometry IndexedFaceSet { "
       "coord Coordinate { point [ -2 -2 0, 0 -2 0, 0 2 0, -2 2 0 ] } coordIndex [ 0 1 2 3 -1 ] solid FALSE } }\n"
       "Shape { appearance USE LOOK geometry IndexedFaceSet { "
       "coord Coordinate { point [ 0 -2 0, 2 -2 0, 2 2 0, 0 2 0 ] } coordIndex [ 0 1 2 3 -1 ] solid FALSE } }", 0, 1, 0},
      {"stray bytes between markers", "x.jpg", "-size 64x64 xc:'#00ff00'", "../textures/x.jpg",
       "Shape { appearance Appearance { texture TEX } geometry IndexedFaceSet { " + square + " } }", 0, 1, 0},
      {"eight textures", "e#.jpg", "-size 64x64 xc:'#00ff00'", "../textures/e#.jpg", eightSquares(), 0, 1, 0},
  };
  ASSERT_TRUE(Start());
  kaxCoreKernel *kernel = PeekKernel();
  kaxSimpleBox *cube = PaintedCube(kernel, kadColor(0.5f, 0.5f, 0.5f, 1.0f));
  // Before the import: green, blue and white (the view's own marks).
  int const before[] = {ColouredPixels(0, 1, 0), ColouredPixels(0, 0, 1), ColouredPixels(1, 1, 1)};
  int n = 0;
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    fs::path const folder = kaxtest::TestFolder() / ("scene" + std::to_string(n++));
    fs::create_directories(folder / "textures");
    fs::create_directories(folder / "vrml");
    auto numbered = [](std::string text, int i) {
      size_t const at = text.find('#');
      return at == std::string::npos ? text : text.replace(at, 1, std::to_string(i));
    };
    std::string shapes = c.shapes;
    int images = 0;
    for (size_t at; (at = shapes.find("TEX")) != std::string::npos; images++) {
      std::string const image = (folder / "textures" / numbered(c.file, images)).string();
      ASSERT_EQ(std::system(("convert " + std::string(c.convert) + " '" + image + "'").c_str()), 0);
      if (std::string(c.what).find("stray") != std::string::npos) {
        // Bytes between two marker segments (after the first one's), which some writers leave.
        std::ifstream in(image, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        ASSERT_GT(bytes.size(), 6u);
        size_t const end = 4 + (static_cast<unsigned char>(bytes[4]) << 8 | static_cast<unsigned char>(bytes[5]));
        ASSERT_LT(end, bytes.size());
        bytes.insert(end, "stray");
        std::ofstream(image, std::ios::binary) << bytes;
      }
      shapes.replace(at, 3, "ImageTexture { url \"" + numbered(c.url, images) + "\" repeatS FALSE repeatT FALSE }");
    }
    std::string const path = (folder / "vrml" / "scene.wrl").string();
    std::ofstream(path) << "#VRML V2.0 utf8\n" << shapes << "\n";
    answers.shown = 0;
    kernel->SetFocus(cube);
    EXPECT_TRUE(view->ImportShapeFile(path.c_str()));
    EXPECT_EQ(answers.shown, 0) << answers.text;
    kaxShape *shape = cube->RefShape();
    ASSERT_NE(shape, nullptr);
    unsigned textured = 0;
    for (unsigned i = 0; i < shape->Materials().GetLength(); i++)
      if (shape->Materials()[i].GetTextureID() != static_cast<unsigned>(-1)) textured++;
    EXPECT_EQ(textured, static_cast<unsigned>(images));
    kernel->SetFocus(nullptr);
    kaxui::pumpUntil([] { return false; }, 100);
    EXPECT_LT(ColouredPixels(1, 1, 1), before[2] + 200) << "no square is white";
    if (c.r >= 0) EXPECT_GT(ColouredPixels(c.r, c.g, c.b), (c.g ? before[0] : before[1]) + 1000);
  }
}

}  // namespace
