// The XVL3 file object: the version probe of a file's gzip header, the encoding setting, extension
// element handlers that serve one read, and documents whose DOCTYPE points outside.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/util/XMLString.hpp>

#include "brFileXVL3.h"
#include "brSaxElem.h"
#include "kaxTestFolder.h"
#include "xvl3TestSupport.h"

namespace {

std::string Write(std::string const &name, std::string const &bytes) {
  std::string path = kaxtest::TestPath(name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A gzip head (magic, deflate, the given flag byte, time, extra flags, OS), the comment with its
// NUL, and packed bytes after it, cut or padded to size.
std::string GzipHead(unsigned char flag, std::string const &comment, size_t size) {
  std::string s = {'\x1F', '\x8B', '\x08', static_cast<char>(flag), 0, 0, 0, 0, 0, '\x03'};
  s += comment;
  s += '\0';
  while (s.size() < size) s += '\x5A';
  return s.substr(0, size);
}

class XVL3File : public SaxRead {};

TEST_F(XVL3File, ProbeVersionReadsTheGzipComment) {
  struct Case {
    char const *name;
    std::string bytes;
    int want;
  };
  std::vector<Case> cases = {
      {"version 3", GzipHead(0x10, "XVL:version=3", 200), 3},
      {"version 12", GzipHead(0x10, "XVL:version=12", 64), 12},
      {"version 0", GzipHead(0x10, "XVL:version=0", 200), 0},
      {"no number", GzipHead(0x10, "XVL:version=x", 200), 0},
      {"another comment", GzipHead(0x10, "XVL:release=3", 200), 0},
      {"file name flag, not comment", GzipHead(0x08, "XVL:version=3", 200), 0},
      {"comment with another flag", GzipHead(0x18, "XVL:version=3", 200), 0},
      {"63 bytes", GzipHead(0x10, "XVL:version=3", 63), 0},
      {"plain document", "<?xml version=\"1.0\"?><XVL3 version=\"3\"><!-- XVL:version=3 padding ---></XVL3>", 0},
      {"empty file", "", 0},
  };
  brFileXVL3 f;
  for (size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE(cases[i].name);
    std::string path = Write("probe" + std::to_string(i) + ".xv3", cases[i].bytes);
    EXPECT_EQ(f.ProbeVersion(path.c_str()), cases[i].want);
  }
  EXPECT_EQ(f.ProbeVersion(kaxtest::TestPath("missing.xv3").c_str()), 0);
  EXPECT_EQ(f.ProbeVersion(nullptr), 0);
  // The base class answers no read.
  brFileXVL3Base base;
  std::string path = Write("base.xv3", GzipHead(0x10, "XVL:version=3", 200));
  EXPECT_THROW(base.ProbeVersion(path.c_str()), brErrNoSupport);
}

TEST_F(XVL3File, EncodingKeepsTheCallersNameAndNullRestoresUtf8) {
  brFileXVL3 f;
  EXPECT_EQ(std::string(f.GetEncoding()), "UTF-8");
  f.SetEncoding("Shift_JIS");
  EXPECT_EQ(std::string(f.GetEncoding()), "Shift_JIS");
  f.SetEncoding(nullptr);
  EXPECT_EQ(std::string(f.GetEncoding()), "UTF-8");
}

// The write hook is owned: a new one replaces (and deletes) the one held. The encoding names
// choose the locale kind of the read; other settings are kept as given.
int gHooksAlive = 0;
struct CountedHook : brDomFuncBase {
  CountedHook() { gHooksAlive++; }
  ~CountedHook() override { gHooksAlive--; }
};

TEST_F(XVL3File, HookEncodingKindsFlagAndTables) {
  brFileXVL3 f;
  EXPECT_EQ(f.GetFlag(), 2);
  f.SetFlag(7);
  EXPECT_EQ(f.GetFlag(), 7);
  EXPECT_EQ(f.WriteHook(), nullptr);
  f.SetWriteHook(new CountedHook);
  f.SetWriteHook(new CountedHook);
  EXPECT_EQ(gHooksAlive, 1);
  f.DeleteWriteHook();
  EXPECT_EQ(gHooksAlive, 0);
  EXPECT_EQ(f.WriteHook(), nullptr);
  struct Case {
    char const *name;
    int kind;
  } cases[] = {{"SHIFT_JIS", 1}, {"euc-jp", 1}, {"ISO-2022-JP", 1}, {"EUC-KR", 2}, {"iso-2022-kr", 2}};
  for (Case const &c : cases) {
    brFileXVL3 g;
    g.SetEncoding(c.name);
    EXPECT_EQ(g.LocaleKind(), c.kind) << c.name;
    EXPECT_STREQ(g.GetEncoding(), c.name);
  }
  brFileXVL3 g;
  g.SetEncoding("Shift_JIS");
  g.SetEncoding("UTF-8");
  EXPECT_EQ(g.LocaleKind(), 1) << "another name leaves the locale as it was";
  g.SetEncoding(nullptr);
  EXPECT_EQ(g.LocaleKind(), 0);
  brArray<int> nums;
  nums.Insert(5, -1);
  brArray<brArray<char>> texts;
  texts.Insert(brArray<char>("a", 2), -1);
  f.SetUserTables(nums, texts);
  brArray<int> n2;
  brArray<brArray<char>> t2;
  f.GetUserTables(&n2, &t2);
  ASSERT_EQ(n2.Size(), 1);
  EXPECT_EQ(n2[0], 5);
  ASSERT_EQ(t2.Size(), 1);
  EXPECT_STREQ(t2[0].Data(), "a");
  EXPECT_EQ(f.ElemHandler(-1), nullptr);
  EXPECT_EQ(f.ElemHandler(0), nullptr);
  EXPECT_EQ(f.ClearElemHandlers(), 0);
}

// Elements seen by the extension handler (the context deletes the handler after its read).
std::vector<std::string> gSeen;

class MaterialSpy : public brSaxElemBase {
public:
  MaterialSpy() : brSaxElemBase("Material", nullptr) {}
  int ElemType() const override { return SAX_MATERIAL; }
  void Start(brSaxStack &, xercesc::AttributeList &at) override {
    char *id = xercesc::XMLString::transcode(at.getValue("Id"));
    gSeen.push_back(id ? id : "");
    xercesc::XMLString::release(&id);
  }
};

TEST_F(XVL3File, ExtensionHandlerReplacesTheBuiltInForOneReadOnly) {
  std::string path = Write("mtl.xv3",
                           "<?xml version=\"1.0\"?><XVL3 version=\"3\"><Materials><Material Id=\"red\"/>"
                           "</Materials><Shell Type=\"SS_POLYGON\" Id=\"tri\"><XYZ>0 0 0, 1 0 0, 0 1 0</XYZ>"
                           "<Faces><Face ix=\"0 1 2\"/></Faces></Shell></XVL3>");
  gSeen.clear();
  brFileXVL3 f;
  f.AddElemHandler(new MaterialSpy);
  f.AddElemHandler(nullptr);
  ASSERT_NE(f.ElemHandler(0), nullptr);
  EXPECT_EQ(f.ElemHandler(1), nullptr);
  brModel *m = f.ReadModel(nullptr, path.c_str(), 1, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(m);
  EXPECT_EQ(gSeen, std::vector<std::string>{"red"});
  EXPECT_EQ(f.ElemHandler(0), nullptr);  // served its read
  EXPECT_TRUE(m->TopShl());
  brCurWorld->EulerCell.InUse->DelMdl(m, nullptr);
  // The next read runs on the built-in handler.
  m = f.ReadModel(nullptr, path.c_str(), 1, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(m);
  EXPECT_EQ(gSeen.size(), 1u);
  brCurWorld->EulerCell.InUse->DelMdl(m, nullptr);
  EXPECT_THROW(f.ReadModel(nullptr, nullptr, 1, nullptr, nullptr, nullptr, nullptr, nullptr), brErrFileNoOpen);
}

// The seven writing slots, each checked in the order the writer needs: the path (null, or one
// that cannot take a file), then the shell list, then the writer, which this library lacks. The
// path is created empty when missing; an existing file keeps its bytes when the write is refused.
// The three slots that write with the hook spend it; the others leave it held.
TEST_F(XVL3File, WritingSlotsCheckPathShellsAndHookBeforeTheMissingWriter) {
  brModel *m = ReadAll("<XVL3 version=\"3\"><Group Id=\"g\"><Shell Type=\"SS_POLYGON\" Id=\"tri\">"
                       "<XYZ>0 0 0, 1 0 0, 0 1 0</XYZ><Faces><Face ix=\"0 1 2\"/></Faces></Shell></Group></XVL3>");
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->TopShl() && m->TopGrp());
  brArray<brShell *> shells, none;
  shells.Insert(m->TopShl(), -1);
  brGroup *group = m->TopGrp();
  char dest[8] = {};
  using Call = void (*)(brFileXVL3 &, brArray<brShell *> const &, brGroup *, brModel *, char const *, void *);
  struct Slot {
    char const *name;
    Call call;
    bool path;        // takes a path
    bool shellList;   // refuses an empty shell list
    bool spendsHook;  // hands the hook to the writer
  } slots[] = {
      {"WriteShells", [](brFileXVL3 &f, auto const &s, brGroup *, brModel *, char const *p, void *) { f.WriteShells(s, p, 0); },
       true, true, true},
      {"WriteGroup", [](brFileXVL3 &f, auto const &, brGroup *g, brModel *, char const *p, void *) { f.WriteGroup(g, p, 0); },
       true, false, true},
      {"WriteModel", [](brFileXVL3 &f, auto const &, brGroup *, brModel *md, char const *p, void *) { f.WriteModel(md, p, 0); },
       true, false, true},
      {"WriteShellsTo", [](brFileXVL3 &f, auto const &s, brGroup *, brModel *, char const *, void *d) { f.WriteShellsTo(s, d, 0); },
       false, true, false},
      {"WriteGroupTo", [](brFileXVL3 &f, auto const &, brGroup *g, brModel *, char const *, void *d) { f.WriteGroupTo(g, d, 0); },
       false, false, false},
      {"WriteModelTo", [](brFileXVL3 &f, auto const &, brGroup *, brModel *md, char const *, void *d) { f.WriteModelTo(md, d, 0); },
       false, false, false},
      {"WriteModelPlain", [](brFileXVL3 &f, auto const &, brGroup *, brModel *md, char const *p, void *) { f.WriteModelPlain(md, p, 0); },
       true, false, false},
  };
  // The failure's class and source, "" when the call returned.
  auto failure = [&](brFileXVL3 &f, Slot const &s, brArray<brShell *> const &list, char const *path) {
    try {
      s.call(f, list, group, m, path, dest);
    } catch (brError const &e) {
      return std::string(e.ErrName() ? e.ErrName() : "?") + " " + (e.File() ? e.File() : "");
    }
    return std::string();
  };
  std::set<int> refusalLines;
  for (int i = 0; i < 7; i++) {
    Slot const &s = slots[i];
    SCOPED_TRACE(s.name);
    std::string const tag = std::to_string(i);
    brFileXVL3 f;
    f.SetWriteHook(new CountedHook);
    if (s.path) {
      EXPECT_EQ(failure(f, s, shells, nullptr), "brErrFileNoOpen brFileXVL3");
      std::string const nowhere = kaxtest::TestPath("missing" + tag) + "/out.xv3";
      EXPECT_EQ(failure(f, s, shells, nowhere.c_str()), "brErrFileNoOpen brFileXVL3");
      EXPECT_EQ(failure(f, s, shells, kaxtest::TestPath("").c_str()), "brErrFileNoOpen brFileXVL3")
          << "a folder takes no file";
      // The path comes before the shell list.
      if (s.shellList) {
        EXPECT_EQ(failure(f, s, none, nullptr), "brErrFileNoOpen brFileXVL3");
      }
    }
    if (s.shellList) {
      std::string const path = kaxtest::TestPath("empty" + tag + ".xv3");
      EXPECT_EQ(failure(f, s, none, path.c_str()), "brErrInvShell brFileXVL3");
      EXPECT_EQ(std::filesystem::exists(path), s.path) << "the path is taken before the list is looked at";
    }
    EXPECT_EQ(gHooksAlive, 1) << "no failure before the writer spends the hook";
    std::string const path = kaxtest::TestPath("out" + tag + ".xv3");
    int line = 0;
    try {
      s.call(f, shells, group, m, path.c_str(), dest);
      ADD_FAILURE() << "the write succeeded without a writer";
    } catch (brErrNoSupport const &e) {
      EXPECT_STREQ(e.File(), "brFileXVL3");
      line = e.Line();
    }
    refusalLines.insert(line);
    EXPECT_EQ(f.WriteHook() == nullptr, s.spendsHook);
    EXPECT_EQ(gHooksAlive, s.spendsHook ? 0 : 1);
    if (s.path) {
      EXPECT_TRUE(std::filesystem::exists(path));
      EXPECT_EQ(std::filesystem::file_size(path), 0u);
      std::string const kept = Write("kept" + tag + ".xv3", "<XVL3 version=\"3\"/>");
      f.SetWriteHook(new CountedHook);
      EXPECT_EQ(failure(f, s, shells, kept.c_str()), "brErrNoSupport brFileXVL3");
      EXPECT_EQ(std::filesystem::file_size(kept), 19u) << "a refused write empties the file";
    } else {
      EXPECT_FALSE(std::filesystem::exists(path)) << "no file for a slot without a path";
    }
    f.DeleteWriteHook();
    EXPECT_EQ(gHooksAlive, 0);
  }
  EXPECT_EQ(refusalLines.size(), 7u) << "each slot refuses from a line of its own";
}

// A DOCTYPE naming an external DTD or entity over http on this machine: the reader never connects;
// a listener on a local port sees no connection, and the document reads.
TEST_F(XVL3File, ExternalDtdOverHttpIsNeverFetched) {
  int srv = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(srv, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ASSERT_EQ(bind(srv, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(srv, 4), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(srv, reinterpret_cast<sockaddr *>(&addr), &len), 0);
  fcntl(srv, F_SETFL, O_NONBLOCK);
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  struct Case {
    char const *name;
    std::string doctype;
  };
  std::vector<Case> cases = {
      {"external DTD", "<!DOCTYPE XVL3 SYSTEM \"" + url + "/xvl3.dtd\">"},
      {"public DTD", "<!DOCTYPE XVL3 PUBLIC \"-//x//y\" \"" + url + "/p.dtd\">"},
      {"external entity", "<!DOCTYPE XVL3 [<!ENTITY e SYSTEM \"" + url + "/e.txt\">]>"},
      {"parameter entity", "<!DOCTYPE XVL3 [<!ENTITY % p SYSTEM \"" + url + "/p.ent\"> %p;]>"},
  };
  brFileXVL3 f;
  for (size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE(cases[i].name);
    std::string doc = "<?xml version=\"1.0\"?>" + cases[i].doctype +
                      "<XVL3 version=\"3\"><Shell Type=\"SS_POLYGON\" Id=\"tri\"><XYZ>0 0 0, 1 0 0, 0 1 0</XYZ>"
                      "<Faces><Face ix=\"0 1 2\"/></Faces></Shell></XVL3>";
    std::string path = Write("dtd" + std::to_string(i) + ".xv3", doc);
    brModel *m = nullptr;
    try {
      m = f.ReadModel(nullptr, path.c_str(), 1, nullptr, nullptr, nullptr, nullptr, nullptr);
    } catch (brError const &) {
    }
    EXPECT_TRUE(m);
    if (m) brCurWorld->EulerCell.InUse->DelMdl(m, nullptr);
    int c = accept(srv, nullptr, nullptr);
    EXPECT_LT(c, 0) << "the reader connected";
    if (c >= 0) close(c);
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
  }
  close(srv);
}

}  // namespace
