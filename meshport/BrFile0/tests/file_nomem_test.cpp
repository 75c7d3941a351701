// The file reads when memory runs out: with the first, second, ... allocation refused, where
// each read fails (the error's source and line) and what the model keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <string>

#include "brError.h"
#include "brFileXVL.h"
#include "brFileXVL3.h"
#include "brFileXVL3SaxRead.h"
#include "brKernelObj.h"
#include "brModel.h"
#include "brPropOp.h"
#include "brWorld.h"
#include "kaxAllocFail.h"
#include "kaxTestFolder.h"

namespace {

std::string Write(std::string const &name, std::string const &text) {
  std::string path = kaxtest::TestPath(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

char const kPaint[] =
    "<XVL3><Materials><Material Id=\"paint\" diffuseColor=\"1 0 0\"/></Materials>"
    "<Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces><Face ix=\"0 1 2\"/></Faces></Shell></XVL3>";

// A world per run: `first` (unarmed) prepares the model, `read` runs with one allocation refused.
// The readers are made unarmed too: only the read's own storage is refused.
struct Readers {
  brFileXVL3SaxRead xvl3{nullptr, nullptr};
  brFileXVL vrml;
  brFileXVL3Sax sax;  // makes a reading context of its own for each read
};

struct Row {
  char const *name;
  KaxAlloc kind;
  std::function<brModel *()> first;
  std::function<brModel *(brModel *, Readers &)> read;
  std::function<void(brModel *, bool failed)> left;  // what the model keeps after the run
};

// Every outcome once, sorted: "source:line" of a kernel error, "std::bad_alloc" when that escapes,
// "no error" when the read ran through.
std::string Sites(Row const &row) {
  std::set<std::string> seen;
  brModel *before = nullptr;
  std::unique_ptr<Readers> readers;
  std::string last;
  KaxSweep(
      row.kind,
      [&] {
        ASSERT_EQ(brStartKernel(), 0);
        before = row.first ? row.first() : nullptr;
        readers = std::make_unique<Readers>();
      },
      [&] {
        try {
          row.read(before, *readers);
          last = "no error";
        } catch (brError const &e) {
          last = std::string(e.File() ? e.File() : "") + ":" + std::to_string(e.Line());
        } catch (std::bad_alloc const &) {
          last = "std::bad_alloc";
        }
      },
      [&](long n) {
        if (n) seen.insert(last);
        if (row.left && before) row.left(before, last != "no error");
        readers.reset();
        brWorld::Cleanup(brCurWorld);
        brWorld::Close();
      });
  std::string r;
  for (auto const &s : seen) r += (r.empty() ? "" : "; ") + s;
  return r;
}

brModel *ReadXvl3(brFileXVL3SaxRead &ctx, brModel *into, char const *doc) {
  return ctx.ReadMemory(into, nullptr, doc, static_cast<long>(std::strlen(doc)), 1 | 8, nullptr, nullptr);
}

brModel *ReadXvl3File(brFileXVL3SaxRead &ctx, std::string const &path) {
  return ctx.Read(nullptr, nullptr, path.c_str(), 1, nullptr, nullptr, nullptr, nullptr);
}

TEST(FileNoMemory, ReadSites) {
  std::string const titled = Write(
      "titled.xv3", "<?xml version=\"1.0\"?>\n<XVL3 version=\"3\" CATBarTitle=\"SGVsbG8gd29ybGQ=$\">"
                    "<Group Id=\"" + std::string(3000, 'g') + "\"><Attribute class=\"0\" type=\"_+\" "
                    "key=\"Note\">SGVsbG8gd29ybGQ=</Attribute><Shell Type=\"SS_POLYGON\">"
                    "<XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces><Face ix=\"0 1 2\"/></Faces></Shell></Group></XVL3>\n");
  std::string const quad = Write(
      "a quad with a long file name.wrl",
      "#VRML V2.0 utf8\nShape { appearance Appearance { material Material { diffuseColor 1 0 0 } }"
      " geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 0, 1 1 0, 0 1 0] }"
      " coordIndex [0 1 2 3 -1] } }\n");
  struct Case {
    Row row;
    std::set<std::string> want;     // sites that must be among the outcomes
    std::set<std::string> never;    // outcomes that must not be
  } const cases[] = {
      // A second read of the same record under attribute mode 8 renames it at the root's end.
      {{"records renamed at the root's end", KaxAlloc::Heap, [] {
          brFileXVL3SaxRead ctx(nullptr, nullptr);
          return ReadXvl3(ctx, nullptr, kPaint);
        },
        [](brModel *m, Readers &r) { return ReadXvl3(r.xvl3, m, kPaint); },
        [](brModel *m, bool) { EXPECT_STREQ(brPropOp::Cur()->GetMtlTab(m, 1).PropName(), "paint"); }},
       {"brSaxElemProp:466"},
       {"std::bad_alloc"}},
      // The wrapper group is named after the file; a partition that cannot be set up is a failed
      // read like any other, never a std::bad_alloc out of the kernel.
      {{"VRML read", KaxAlloc::Heap, nullptr,
        [&](brModel *, Readers &r) { return r.vrml.ReadWRL(nullptr, quad.c_str(), 1e-3, 2, nullptr, nullptr); },
        nullptr},
       {"brFileBase:1080", "brFileXVL:235"},
       {"std::bad_alloc"}},
      // A file read: the carry-over buffer, the base64 tables, the title and a binary attribute.
      {{"XVL3 file, heap", KaxAlloc::Heap, nullptr, [&](brModel *, Readers &r) { return ReadXvl3File(r.xvl3, titled); }, nullptr},
       {"brFileXVL3SaxRead:700", "brFileXVL3Impl:40", "brSaxAttr:90"},
       {"std::bad_alloc"}},
      // The file reader's own road: the reading context (its element handlers) is made inside.
      {{"XVL3 file through the reader", KaxAlloc::Heap, nullptr,
        [&](brModel *, Readers &r) { return r.sax.ReadModel(nullptr, titled.c_str(), 1, nullptr, nullptr, nullptr, nullptr, nullptr); },
        nullptr},
       {"brFileXVL3SaxRead:461"},
       {"std::bad_alloc"}},
      {{"XVL3 file, arrays", KaxAlloc::Array, nullptr, [&](brModel *, Readers &r) { return ReadXvl3File(r.xvl3, titled); }, nullptr},
       {"brSaxElemAttribute:200"},
       {"std::bad_alloc"}},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.row.name);
    std::string sites = Sites(c.row);
    for (auto const &w : c.want) EXPECT_NE(sites.find(w), std::string::npos) << w << " not in " << sites;
    for (auto const &w : c.never) EXPECT_EQ(sites.find(w), std::string::npos) << w << " in " << sites;
  }
}

}  // namespace
