// The entry points when memory runs out: with the first, second, ... allocation of each allocator
// refused, a read fails (no result) or reads whole, leaves no world open, and never ends the
// process: a refusal that reaches a destructor must not turn into a terminate.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "brWorld.h"
#include "kaxCoreKernel.h"
#include "kaxFile.h"
#include "kaxMaterial.h"
#include "kaxPath.h"
#include "kaxSerializer.h"
#include "kaxShape.h"
#include "kaxAllocFail.h"
#include "kaxTestFolder.h"
#include "xvlImport.h"

namespace {

class Headless : public kaxCoreKernel {
protected:
  kaxWindow *createWindow() override { return nullptr; }
  kaxEventGenerator *createEventGenerator() override { return nullptr; }
  void shareDrawResource(kaxWindow *) override {}
};

std::string Write(std::string const &name, std::string const &text) {
  std::string path = kaxtest::TestPath(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

char const kQuadVrml[] =
    "#VRML V2.0 utf8\nShape { appearance Appearance { material Material { diffuseColor 1 0 0 } }"
    " geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 0, 1 1 0, 0 1 0] }"
    " coordIndex [0 1 2 3 -1] } }\n";

char const kQuadXvl[] =
    "<?xml version=\"1.0\"?>\n<XVL3 version=\"3\"><Materials><Material Id=\"red\" "
    "diffuseColor=\"1 0 0\"/></Materials><Shell Type=\"SS_POLYGON\"><Material Ref=\"red\"/>"
    "<XYZ>0 0 0 1 0 0 1 1 0 0 1 0</XYZ><Faces><Face ix=\"0 1 2 3\"/></Faces></Shell></XVL3>\n";

struct Road {
  char const *name;
  char const *file;
  char const *text;
  kaxShape *(*load)(kaxSerializer &);
};

// A whole read is the red quad: its two triangles drawn with the red material, never the white one a
// read gives to a face whose material it lost.
bool RedQuad(kaxShape const &sh) {
  if (sh.DrawObjects().GetLength() != 2) return false;
  for (unsigned i = 0; i < sh.DrawObjects().GetLength(); i++) {
    unsigned id = sh.DrawObjects()[i]->GetMaterialID();
    if (id >= sh.Materials().GetLength()) return false;
    kadColor const &c = sh.Materials()[id].GetColor();
    if (c.GetR() != 1 || c.GetG() != 0 || c.GetB() != 0) return false;
  }
  return true;
}

kaxShape *Vrml(kaxSerializer &s) { return LoadShapeVRML(s); }
kaxShape *Xvl(kaxSerializer &s) { return LoadShapeXVL(s, XVL_DIV_Info{4, 1, 0.0}); }

TEST(ImportNoMemory, AReadFailsOrReadsWholeAndLeavesNoWorld) {
  Headless kernel;
  Road const roads[] = {{"VRML", "quad.wrl", kQuadVrml, Vrml}, {"XVL3", "quad.xv3", kQuadXvl, Xvl}};
  KaxAlloc const kinds[] = {KaxAlloc::Heap, KaxAlloc::Pool, KaxAlloc::Array, KaxAlloc::Attr};
  for (Road const &road : roads) {
    std::string path = Write(road.file, road.text);
    for (KaxAlloc kind : kinds) {
      SCOPED_TRACE(std::string(road.name) + " allocator " + std::to_string(static_cast<int>(kind)));
      long whole = 0, failed = 0;
      // The channel and the serializer are made, and the result taken down, with nothing refused:
      // only the entry point's own allocations are counted.
      std::unique_ptr<kaxSerializer> s;
      kaxShape *r = nullptr;
      long refused = KaxSweep(
          kind,
          [&] {
            auto *file = new kaxFile;  // deleted by the serializer's SetIO(nullptr) below
            file->SetPath(kaxPath(StrPtr(path.c_str())));
            ASSERT_TRUE(file->Open("r"));
            s = std::make_unique<kaxSerializer>(&kernel);
            s->SetIO(file);
          },
          [&] { r = road.load(*s); },
          [&](long n) {
            EXPECT_EQ(brCurWorld, nullptr) << "allocation " << n << " refused left a world open";
            if (r) EXPECT_TRUE(RedQuad(*r)) << "allocation " << n << " refused read the quad without its material";
            ++(r ? whole : failed);
            delete r;
            r = nullptr;
            s->SetIO(nullptr);
            s.reset();
          });
      // The last run refused nothing and read the quad.
      EXPECT_GT(whole, 0);
      EXPECT_EQ(whole + failed, refused + 1);
    }
  }
}

}  // namespace
