// The VRML/XVL filter as the editor drives it: loaded by path, found by its version strings, and
// called with a serializer on the chosen file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kaxFile.h"
#include "kaxPath.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxSimpleBox.h"
#include "kaxTestFolder.h"
#include "windows.h"

namespace {

using LoadShapeFn = kaxShape *(*)(kaxSerializer &, int);
using LoadBoxFn = katArray<kaxSimpleBox *> *(*)(kaxSerializer &, int);

// A failed step answers with a marker string rather than an assertion, so the EXPECT_EQ in the
// caller prints whether the version block or just the one entry was absent.
std::string VersionString(char const *name) {
  DWORD handle = 0;
  DWORD const size = GetFileVersionInfoSizeA(MESHPORT_FILTER_PATH, &handle);
  if (size == 0) return "<no block>";
  std::string block(size, '\0');
  if (!GetFileVersionInfoA(MESHPORT_FILTER_PATH, handle, size, block.data())) return "<no block>";
  void *text = nullptr;
  UINT length = 0;
  std::string const query = std::string("\\StringFileInfo\\041104B0\\") + name;
  if (!VerQueryValueA(block.data(), query.c_str(), &text, &length) || !text) return "<missing>";
  // The text pointer leads into the local block, so the value has to be copied into the returned
  // string before the block goes away.
  return static_cast<char const *>(text);
}

class MeshportFilter : public ::testing::Test {
protected:
  void SetUp() override {
    // An ASSERT here skips the test body but still runs TearDown, which is why TearDown checks
    // library for null.
    library = LoadLibraryA(MESHPORT_FILTER_PATH);
    ASSERT_NE(library, nullptr);
    load = reinterpret_cast<LoadShapeFn>(GetProcAddress(library, "LoadShape"));
    ASSERT_NE(load, nullptr);
    // These two are only looked up, not called, so EXPECT is enough; LoadShape is called by the
    // tests and has to stop them when absent.
    EXPECT_NE(GetProcAddress(library, "LoadBox"), nullptr);
    EXPECT_NE(GetProcAddress(library, "LoadVRML"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "SaveShape"), nullptr);  // import only
  }
  void TearDown() override {
    if (library) FreeLibrary(library);
  }
  // The result of Open is ignored, so a missing path still reaches the filter, which has to answer
  // null by itself. SetIO(nullptr) lets go of the file before the next call reuses the path.
  kaxShape *Load(std::string const &path) {
    kaxSerializer s;
    auto *file = new kaxFile();
    file->SetPath(kaxPath(StrPtr(path.c_str())));
    file->Open("r");
    s.SetIO(file);
    kaxShape *shape = load(s, 0);
    s.SetIO(nullptr);
    return shape;
  }
  HMODULE library = nullptr;
  LoadShapeFn load = nullptr;
};

TEST_F(MeshportFilter, NamesItsExtensionsAndDescription) {
  // Gzip-packed VRML is claimed by its double extension, never by "gz" alone.
  EXPECT_EQ(VersionString("FilterExtension"), "*.wrl;*.wrl.gz;*.xv3");
  EXPECT_EQ(VersionString("FilterDescription"), "VRML/XVL Files (*.wrl;*.wrl.gz;*.xv3)");
}

TEST_F(MeshportFilter, ReadsVrmlAndAnswersNullForWhatItCannotRead) {
  std::string const wrl = kaxtest::TestPath("tri.wrl");
  // The temporary stream is destroyed at the end of the statement, so the text is flushed and
  // closed before Load opens it.
  std::ofstream(wrl) << "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 0, "
                        "0 1 0] } coordIndex [0 1 2] } }\n";
  kaxShape *shape = Load(wrl);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->DrawObjects().GetLength(), 1u);
  EXPECT_EQ(shape->Positions().GetLength(), 3u);
  delete shape;
  std::string const bad = kaxtest::TestPath("bad.wrl");
  // The braces are left open and the face set has no coordinates, so the reader meets the end of
  // input in the middle of a node.
  std::ofstream(bad) << "#VRML V2.0 utf8\nShape { geometry IndexedFaceSet { coordIndex [0 1 2] ";
  EXPECT_EQ(Load(bad), nullptr);
  EXPECT_EQ(Load(kaxtest::TestPath("missing.wrl")), nullptr);
  std::string const xv3 = kaxtest::TestPath("a.xv3");
  std::ofstream(xv3) << "<?xml version=\"1.0\"?><XVL/>";
  EXPECT_EQ(Load(xv3), nullptr);
}

}  // namespace
