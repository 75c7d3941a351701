// The native model file: written and read back id for id in both forms and byte orders, its top
// line, its model records, damaged files refused without a trace, and saves that never break the
// earlier file.
#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "brAtValue.h"
#include "brHistory.h"
#include "brPolygon.h"
#include "brPropOp.h"
#include "kaxTestFolder.h"
#include "topo_fixture.h"

namespace {

std::string Slurp(std::string const &p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

void Spit(std::string const &p, std::string const &s) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << s;
}

class FileTest : public TopoTest {
protected:
  std::string Path(char const *name) { return kaxtest::TestPath(name); }
  // New files beside a target that were not renamed over it (hidden names) in the case's folder.
  int NewFilesLeft() {
    int n = 0;
    for (auto const &e : std::filesystem::directory_iterator(std::filesystem::path(Path("x")).parent_path()))
      n += e.path().filename().string()[0] == '.';
    return n;
  }
  // Reads a model from the file and makes it the one the helpers look at.
  brModel *Read(std::string const &p, int *text = nullptr, int *order = nullptr) {
    brModel *r = bas->ReadMdl(p.c_str(), text, order, nullptr);
    return r;
  }
};

TEST_F(FileTest, CubeComesBackIdForIdInEveryFormAndOrder) {
  std::vector<brVertex *> v;
  Cube(v);
  brPtr<brAtData> a(new brAtDouble("S@RndFact"));
  double x = 0.25;
  a->SetData(&x, 1);
  eu->SetAttr(v[0]->VxShl(), a);
  std::string before = Signature();
  for (int text = 0; text < 2; text++)
    for (int order = 0; order < 2; order++) {
      SCOPED_TRACE(text * 2 + order);
      std::string p = Path("cube.mdl");
      bas->WriteMdl(m, p.c_str(), text, order, 0);
      std::string bytes = Slurp(p);
      ASSERT_GE(bytes.size(), 152u);
      EXPECT_EQ(bytes.substr(0, 62), "Brevane Solid Data File: TOP;  Release 2, Format " +
                                         std::to_string(2 * order + text) + ", History 0;");
      EXPECT_EQ(bytes[75], '\n');
      EXPECT_EQ(bytes.substr(bytes.size() - 76, 30), "Brevane Solid Data File: END; ");
      EXPECT_EQ(bytes.find("MDLSCL"), std::string::npos);
      // The caller's model is as it was.
      EXPECT_EQ(Signature(), before);
      int t = -1, o = -1;
      brModel *r = Read(p, &t, &o);
      EXPECT_EQ(t, text);
      EXPECT_EQ(o, order);
      brModel *keep = m;
      m = r;
      EXPECT_EQ(Signature(), before);
      EXPECT_EQ(Invariants(), "");
      EXPECT_EQ(m->MdlTol(), keep->MdlTol());
      brPtr<brAtData> back = m->FindShl(v[0]->VxShl()->ElID())->FindAttr("S@RndFact");
      ASSERT_TRUE(back);
      EXPECT_EQ(*static_cast<double const *>(back->AtData()), 0.25);
      m = keep;
      bas->DelMdl(r);
    }
}

// Taking a group's placement back for the file hands the group its own inverse, which the
// change itself replaces: the record must still hold that matrix.
TEST_F(FileTest, GroupPlacementComesBack) {
  brGroup *g = bas->GENGRP(m);
  brMatrix t;
  t.Move(brVector(1, 2, 3));
  bas->TRSGRP(g, t);
  for (int text = 0; text < 2; text++) {
    SCOPED_TRACE(text);
    std::string p = Path("group.mdl");
    bas->WriteMdl(m, p.c_str(), text, 0, 0);
    brModel *r = Read(p);
    ASSERT_NE(r, nullptr);
    brGroup *back = r->FindGrp(g->ElID());
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->MatCP(), nullptr);
    EXPECT_TRUE(brTransPnt(brVector(0, 0, 0), *back->MatCP()).IsSame(brVector(1, 2, 3), 1e-12));
    EXPECT_TRUE(brTransPnt(brVector(1, 1, 1), *back->MatPC()).IsSame(brVector(0, -1, -2), 1e-12));
    bas->DelMdl(r);
  }
  ASSERT_NE(g->MatCP(), nullptr);
  EXPECT_TRUE(brTransPnt(brVector(0, 0, 0), *g->MatCP()).IsSame(brVector(1, 2, 3), 1e-12));
}

TEST_F(FileTest, UserAttributeNamesAreRegisteredByLength) {
  w->RegAttr(brPtr<brAtData>(new brAtInt("S#ExactlyFifteen")));  // 16 characters
  w->RegAttr(brPtr<brAtData>(new brAtInt("S#FifteenChars1")));   // 15 characters
  std::vector<brVertex *> v;
  Cube(v);
  std::string p = Path("names.mdl");
  bas->WriteMdl(m, p.c_str(), 1, 1, 0);
  std::string bytes = Slurp(p);
  EXPECT_NE(bytes.find("REGATTR\tS#FifteenChars1"), std::string::npos);
  EXPECT_NE(bytes.find("REGATR2\t\t16\tS#ExactlyFifteen"), std::string::npos);
  bas->SetMdlScl(m, 2.5);
  bas->WriteMdl(m, p.c_str(), 1, 1, 0);
  EXPECT_NE(Slurp(p).find("MDLSCL "), std::string::npos);
  brModel *r = Read(p);
  EXPECT_EQ(r->MdlScl(), 2.5);
  bas->DelMdl(r);
}

// Every damaged file is refused, and the world keeps no model, no attribute name and no current
// model change from the attempt.
TEST_F(FileTest, DamagedFilesAreRefusedAndLeaveTheWorldAsItWas) {
  std::vector<brVertex *> v;
  Cube(v);
  std::string good = Path("good.mdl");
  bas->WriteMdl(m, good.c_str(), 1, 1, 0);
  std::string text = Slurp(good);
  size_t mev = text.find("MEV");
  ASSERT_NE(mev, std::string::npos);
  struct Case {
    char const *name;
    std::string bytes;
  };
  std::string badNumber = text;
  badNumber.replace(text.find('\t', mev), 2, "\t999999");
  std::string longName = text;
  longName.insert(text.find("MDLTOL"), "REGATR2\t\t2000000000\tS#x\t1\n");
  std::string badClass = text;
  badClass.insert(text.find("MDLTOL"), "REGATTR\tS#Odd           \t77\n");
  std::string garbage = text;
  garbage.insert(text.find("Brevane Solid Data File: END"), "XYZ no record here\n");
  std::string badTol = text;
  badTol.replace(text.find("MDLTOL ") + 7, 22, "\t-1.000000000000000e+00");
  // The whole construction replays before the last record of the step fails.
  std::string lateMissing = text;
  lateMissing.insert(text.find("NOP    "), "XCHGHF \t999\n");
  // A record that names nothing and, further on, bytes that are no record: the file fails as
  // the damage that decoding meets, whatever replayed before it.
  std::string numberThenGarbage = badNumber;
  numberThenGarbage.insert(numberThenGarbage.find("Brevane Solid Data File: END"),
                           "XYZ no record here\n");
  std::vector<Case> cases = {
      {"empty", ""},
      {"short top line", text.substr(0, 40)},
      {"cut in the journal", text.substr(0, mev + 9)},
      {"no end line", text.substr(0, text.find("Brevane Solid Data File: END"))},
      {"element number that names nothing", badNumber},
      {"name length beyond the file", longName},
      {"unknown class code", badClass},
      {"bytes that are neither a record nor a line", garbage},
      {"negative tolerance", badTol},
      {"last record of the construction names nothing", lateMissing},
      {"top line of another file", "Brevane Solid Data File: NOP;" + text.substr(29)},
      {"record naming nothing, then bytes that are no record", numberThenGarbage},
  };
  int attrs0 = w->AttrSize(0), attrs1 = w->AttrSize(1);
  double tol = brCurEps->MdlTol();
  int order = brCurStr->SetOrder(1);
  brCurStr->SetOrder(order);
  std::string state = State(m);
  auto worldAsItWas = [&] {
    int after = 0;
    for (brModel *x = w->TopMdl(); x; x = x->NextMdl()) after++;
    EXPECT_EQ(after, 1);
    EXPECT_EQ(w->CurMdl(), m);
    EXPECT_EQ(w->AttrSize(0), attrs0);
    EXPECT_EQ(w->AttrSize(1), attrs1);
    EXPECT_EQ(brCurEps->MdlTol(), tol);
    EXPECT_EQ(brCurStr->SetOrder(order), order);
    EXPECT_EQ(State(m), state);
    EXPECT_EQ(m->LcHst(), nullptr);
  };
  auto lineOf = [&](std::string const &bytes) {
    std::string p = Path("bad.mdl");
    Spit(p, bytes);
    try {
      Read(p);
    } catch (brError const &e) {
      return std::string(e.File()) + ":" + std::to_string(e.Line());
    }
    return std::string("read");
  };
  EXPECT_EQ(lineOf(numberThenGarbage), lineOf(garbage));
  EXPECT_NE(lineOf(badNumber), lineOf(garbage));
  for (auto const &c : cases) {
    SCOPED_TRACE(c.name);
    std::string p = Path("bad.mdl");
    Spit(p, c.bytes);
    // A file that fails before its records replay leaves not even a model number used.
    int maxModel = w->MaxMdlID();
    EXPECT_THROW(Read(p), brError);
    if (c.bytes != badNumber && c.bytes != lateMissing) EXPECT_EQ(w->MaxMdlID(), maxModel);
    worldAsItWas();
    // Read into the model itself, the file changes nothing of it either.
    EXPECT_THROW(bas->ReadMdlShl(m, p.c_str(), nullptr, nullptr), brError);
    worldAsItWas();
  }
  std::string p = Path("release.mdl");
  std::string rel = text;
  rel[39] = '7';
  Spit(p, rel);
  EXPECT_THROW(Read(p), brErrInvVersion);
  Spit(p, badNumber);
  EXPECT_THROW(Read(p), brErrInvFormat);
  Spit(p, badClass);
  EXPECT_THROW(Read(p), brErrFileInvAttr);
}

TEST_F(FileTest, FailedSaveLeavesTheEarlierFileWhole) {
  std::vector<brVertex *> v;
  Cube(v);
  std::string p = Path("keep.mdl");
  // The new file cannot be put in the place of the target, a folder that holds a file: the
  // folder stays as it was and the new file goes.
  ASSERT_EQ(mkdir(p.c_str(), 0700), 0);
  Spit(p + "/inside", "earlier contents");
  EXPECT_THROW(bas->WriteMdl(m, p.c_str(), 1, 1, 0), brError);
  EXPECT_EQ(Slurp(p + "/inside"), "earlier contents");
  EXPECT_EQ(NewFilesLeft(), 0);
  std::remove((p + "/inside").c_str());
  rmdir(p.c_str());
  bas->WriteMdl(m, p.c_str(), 1, 1, 0);
  EXPECT_EQ(Slurp(p).substr(0, 29), "Brevane Solid Data File: TOP;");
  // The raw writers refuse a list with a shell of another model, and a model of another world,
  // before anything is opened.
  brModel *other = bas->NewMdl(0);
  bas->SetCurMdl(other);
  brHalf *lone = eu->MVFSS(0, nullptr, nullptr);
  bas->SetCurMdl(m);
  brArray<brShell *> mixed;
  mixed.Insert(v[0]->VxShl(), -1);
  mixed.Insert(lone->HfVx()->VxShl(), -1);
  EXPECT_EQ(ErrorSite<brErrInvModel>([&] { bas->WriteMdlList(mixed, p.c_str(), 0, 1); }), "brBasic0File:211");
  ASSERT_EQ(brWorld::Open(nullptr), 0);
  EXPECT_EQ(ErrorSite<brErrInvModel>([&] { bas->WriteMdl(m, p.c_str(), 0, 1, 0); }), "brBasic0File:205");
  brWorld::Close();
  brWorld::Open(w);  // current again; its count goes back down at once
  brWorld::Close();
  ASSERT_EQ(brCurWorld, w);
  EXPECT_EQ(Slurp(p).substr(0, 29), "Brevane Solid Data File: TOP;");
  EXPECT_EQ(NewFilesLeft(), 0);
  bas->DelMdl(other);
  // A write refused once the new file is open (a registered name that the text form cannot
  // carry) takes that file away again and leaves the target alone.
  w->RegAttr(brPtr<brAtData>(new brAtInt(" #Blank")));
  EXPECT_THROW(bas->WriteMdl(m, p.c_str(), 1, 1, 0), brError);
  EXPECT_EQ(Slurp(p).substr(0, 29), "Brevane Solid Data File: TOP;");
  EXPECT_EQ(NewFilesLeft(), 0);
  // The write leaves no working copy, current model or byte order behind.
  int models = 0;
  for (brModel *x = w->TopMdl(); x; x = x->NextMdl()) models++;
  EXPECT_EQ(models, 1);
  EXPECT_EQ(w->CurMdl(), m);
}

// A generated torus, whose file splits long loops: the read gives the model that replaying the
// same records into a model of the caller's gives, element for element and ring for ring.
// Any name the folder takes, up to 255 bytes and in Korean too, is written and read back: the new
// file beside the target has a short name of its own.
TEST_F(FileTest, TheLongestNamesAreWritten) {
  std::vector<brVertex *> v;
  Cube(v);
  std::string korean;
  for (int i = 0; i < 85; i++) korean += "\xED\x8C\x8C";  // U+D30C
  std::string const names[] = {std::string(233, 'a'), std::string(251, 'b') + ".mdl", std::string(255, 'c'),
                               korean};
  for (std::string const &name : names) {
    SCOPED_TRACE(name.size());
    std::string p = Path(name.c_str());
    bas->WriteMdl(m, p.c_str(), 1, 0, 0);
    bas->WriteMdl(m, p.c_str(), 0, 1, 0);
    int text = -1;
    brModel *r = Read(p, &text);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(text, 0);
    bas->DelMdl(r);
    EXPECT_EQ(NewFilesLeft(), 0);
  }
}

TEST_F(FileTest, GeneratedTorusReadsAsItReplaysIntoAGivenModel) {
  constexpr int nu = 12, nv = 7;
  brArray<brVector> pts;
  brArray<int> idx;
  for (int i = 0; i < nu; i++)
    for (int j = 0; j < nv; j++) {
      double a = 6.283185307179586 * i / nu, b = 6.283185307179586 * j / nv;
      pts.Insert(brVector((3.0 + std::cos(b)) * std::cos(a), (3.0 + std::cos(b)) * std::sin(a),
                          std::sin(b)),
                 -1);
    }
  auto id = [](int i, int j) { return (i % nu) * nv + j % nv; };
  for (int i = 0; i < nu; i++)
    for (int j = 0; j < nv; j++)
      for (int k : {id(i, j), id(i + 1, j), id(i + 1, j + 1), -1, id(i, j), id(i + 1, j + 1),
                    id(i, j + 1), -1})
        idx.Insert(k, -1);
  brArray<brPoint *> made;
  ASSERT_EQ(eu->GenSfSets(brPolygon(pts, idx, 1, 0), 0, &made, nullptr, 0).Size(), 1);
  std::string before = Signature();
  std::string p = Path("torus.mdl");
  bas->WriteMdl(m, p.c_str(), 0, 1, 0);
  brModel *read = Read(p);
  brModel *given = bas->NewMdl(0);
  ASSERT_EQ(bas->ReadMdlShl(given, p.c_str(), nullptr, nullptr).Size(), 1);
  EXPECT_EQ(State(read), State(given));
  EXPECT_EQ(Signature(read), before);
  brModel *keep = m;
  m = read;
  EXPECT_EQ(Invariants(), "");
  m = keep;
  bas->DelMdl(read);
  bas->DelMdl(given);
}

// A tolerance or attribute name that comes after the first record still holds for every
// record, as when it comes first.
TEST_F(FileTest, ModelLinesAfterTheFirstRecordHoldForTheWholeFile) {
  std::vector<brVertex *> v;
  bas->SetMdlTol(m, 1e-4);
  Cube(v);
  std::string p = Path("late.mdl");
  bas->WriteMdl(m, p.c_str(), 1, 1, 0);
  std::string text = Slurp(p);
  brModel *first = Read(p);
  std::string want = State(first);
  bas->DelMdl(first);
  size_t tol = text.find("MDLTOL"), end = text.find('\n', tol) + 1;
  std::string line = text.substr(tol, end - tol);
  std::string late = text;
  late.erase(tol, end - tol);
  size_t second = late.find('\n', late.find("MVFS")) + 1;
  late.insert(second, line);
  late.insert(second, "REGATTR\tS#Late          \t1\n");
  Spit(p, late);
  brModel *r = Read(p);
  EXPECT_EQ(r->MdlTol(), 1e-4);
  EXPECT_EQ(State(r), want);
  EXPECT_TRUE(w->FindAttr("S#Late"));
  bas->DelMdl(r);
}

TEST_F(FileTest, ReadingIntoAModelShiftsTheNumbersAndReturnsTheNewShells) {
  std::vector<brVertex *> v;
  Cube(v);
  std::string p = Path("merge.mdl");
  bas->WriteMdl(m, p.c_str(), 0, 1, 0);
  brArray<brShell *> got = bas->ReadMdlShl(m, p.c_str(), nullptr, nullptr);
  ASSERT_EQ(got.Size(), 1);
  EXPECT_NE(got[0], v[0]->VxShl());
  EXPECT_GT(got[0]->ElID(), v[0]->VxShl()->ElID());
  EXPECT_EQ(Count().s, 2);
  EXPECT_EQ(Invariants(), "");
  bas->SetMdlScl(m, 3.0);
  EXPECT_THROW(bas->ReadMdlShl(m, p.c_str(), nullptr, nullptr), brErrInvFormat);
  EXPECT_EQ(Count().s, 2);
}

}  // namespace

namespace {

// Attribute migration after a read: run on a model with its read step open, as the reader does.
class MigrateTest : public FileTest {
protected:
  void SetUp() override {
    FileTest::SetUp();
    w->RegAttr(brPtr<brAtData>(new brAtChar("_@UserID")));
    bas->NewLcHst(m);
    m->LcHst()->Open(0, 0);
  }
  static brPtr<brAtData> Chars(char const *name, std::string const &s) {
    brPtr<brAtData> a(new brAtChar(name));
    a->SetData(s.data(), static_cast<int>(s.size()));
    return a;
  }
  static brPtr<brAtData> Doubles(char const *name, std::vector<double> const &v) {
    brPtr<brAtData> a(new brAtDouble(name));
    a->SetData(v.data(), static_cast<int>(v.size()));
    return a;
  }
  static brPtr<brAtData> List(char const *name, std::vector<std::string> const &texts) {
    brPtr<brAtData> a(new brAtCharArray(name));
    brArray<brArray<char>> v(static_cast<int>(texts.size()));
    for (size_t i = 0; i < texts.size(); i++) {
      brArray<char> t(static_cast<int>(texts[i].size()) + 1);
      std::memcpy(t.Data(), texts[i].c_str(), texts[i].size() + 1);
      v[static_cast<int>(i)] = t;
    }
    a->SetData(v.Data(), v.Size());
    return a;
  }
  // The texts of a list as stored, byte for byte.
  static std::vector<std::string> Stored(brElem *e, char const *name) {
    std::vector<std::string> out;
    brPtr<brAtData> a = e->FindAttr(name);
    if (!a) return out;
    brArray<char> const *v = static_cast<brArray<char> const *>(a->AtData());
    for (int i = 0; i < a->AtSize(); i++) out.emplace_back(v[i].Data(), static_cast<size_t>(v[i].Size()));
    return out;
  }
  static std::vector<std::string> Texts(brElem *e, char const *name) {
    std::vector<std::string> out;
    brPtr<brAtData> a = e->FindAttr(name);
    if (!a) return out;
    brArray<char> const *v = static_cast<brArray<char> const *>(a->AtData());
    for (int i = 0; i < a->AtSize(); i++) {
      EXPECT_GT(v[i].Size(), 0);
      EXPECT_EQ(v[i][v[i].Size() - 1], 0) << "text " << i << " without its zero byte";
      out.emplace_back(v[i].Data());
    }
    return out;
  }
};

TEST_F(MigrateTest, PropertyTableNamesAndTheScaleTable) {
  brPtr<brAtData> tab = Chars("M@MtlTab", "table");
  m->SetAttr(tab, 1);
  m->SetAttr(Doubles("M!CATScl", {2.0}), 1);
  EXPECT_EQ(bas->MigrateAttr(m, 0, 0), 1);
  EXPECT_FALSE(m->FindAttr("M@MtlTab"));
  EXPECT_EQ(m->FindAttr("M!MtlTab"), tab);  // the same value object, renamed
  brPtr<brAtData> s = m->FindAttr("M!CATScl");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->AtSize(), 36);
  double const *d = static_cast<double const *>(s->AtData());
  std::vector<double> first(d, d + 9);
  EXPECT_EQ(first, (std::vector<double>{-2, -1.5, -1, -0.5, 0, 0.5, 1, 1.5, 2}));
  // A table already widened is left alone, and nothing else is there to change.
  EXPECT_EQ(bas->MigrateAttr(m, 0, 0), 0);
  m->SetAttr(Doubles("M!CATScl", {-1.0}), 1);
  EXPECT_EQ(bas->MigrateAttr(m, 0, 0), 1);
  EXPECT_FALSE(m->FindAttr("M!CATScl"));
}

TEST_F(MigrateTest, GroupPropertyListsOfNewGroupsGetTheirSectionHeader) {
  brGroup *old = bas->GENGRP(m);
  brGroup *three = bas->GENGRP(m), *two = bas->GENGRP(m), *done = bas->GENGRP(m);
  old->SetAttr(List("_*_ElementProperty", {"t1", "t2", "t3"}), 0);
  three->SetAttr(List("_*_ElementProperty", {"t1", "t2", "t3"}), 0);
  two->SetAttr(List("_*_ElementProperty", {"t1", "t2"}), 0);
  done->SetAttr(List("_*_ElementProperty", {"", "section", "x"}), 0);
  EXPECT_EQ(bas->MigrateAttr(m, old->ElID(), 0), 1);
  EXPECT_EQ(Texts(three, "_*_ElementProperty"),
            (std::vector<std::string>{"", "section", "Pro/E", "t1", "t2", "t3"}));
  EXPECT_EQ(Texts(old, "_*_ElementProperty"), (std::vector<std::string>{"t1", "t2", "t3"}));
  EXPECT_EQ(Texts(two, "_*_ElementProperty"), (std::vector<std::string>{"t1", "t2"}));
  EXPECT_EQ(Texts(done, "_*_ElementProperty"), (std::vector<std::string>{"", "section", "x"}));
}

TEST_F(MigrateTest, OldLayersBecomeLayersAndProcessesWithPropertyLists) {
  struct Top {
    char const *user;
    bool layerTop, processTop;
    char const *want;
  };
  std::vector<Top> tops = {
      {"Process 3", false, false, "Y*_TopProcess"},
      {"Process 3", true, false, "Y*_TopLayer"},
      {"Process 3", true, true, "Y*_TopProcess"},
      {"Layer 1", false, false, "Y*_TopLayer"},
  };
  std::vector<brLayer *> made;
  for (Top const &t : tops) {
    brLayer *l = bas->GENLYR(m);
    l->SetAttr(Chars("_@UserID", t.user), 0);
    if (t.layerTop) l->SetAttr(Chars("Y*_LayerTop", "x"), 0);
    if (t.processTop) l->SetAttr(Chars("Y*_ProcessTop", "x"), 0);
    made.push_back(l);
  }
  brLayer *sub = bas->GENLYR(m);
  bas->ADDLYR(made[0], sub, nullptr);
  sub->SetAttr(Chars("Y*_WorkingTime", std::string("2h", 3)), 0);
  // Comments are carried over byte for byte, a zero byte at their end or none.
  brLayer *noted = bas->GENLYR(m);
  bas->ADDLYR(made[0], noted, nullptr);
  noted->SetAttr(Chars("Y*_LayerComments", std::string("note", 5)), 0);
  noted->SetAttr(Chars("Y*_ProcessComments", "raw"), 0);
  size_t const before = Notes().size();
  EXPECT_EQ(bas->MigrateAttr(m, 0, 0), 1);
  // The records of the migration: each layer in the order of the layer ring from its anchor (the
  // newest, then the oldest on), its old attributes removed before the new one is set; the model's
  // definitions last. Each as its record, the element's number and the attribute's name.
  std::vector<std::string> records;
  std::vector<std::string> notes = Notes();
  for (size_t i = before; i < notes.size(); i++) {
    std::string const &n = notes[i];
    size_t const num = n.find(' ') + 1;
    records.push_back(n.substr(0, n.find_first_of(", ", num)) + n.substr(n.rfind(' ')));
  }
  ASSERT_EQ(made[0]->ElID(), 1);
  ASSERT_EQ(sub->ElID(), 5);
  ASSERT_EQ(noted->ElID(), 6);
  EXPECT_EQ(records, (std::vector<std::string>{
                         "DELAT 6 Y*_LayerComments", "DELAT 6 Y*_ProcessComments", "SETAT 6 _*_ElementProperty",
                         "SETAT 1 Y*_TopProcess", "DELAT 2 Y*_LayerTop", "SETAT 2 Y*_TopLayer", "DELAT 3 Y*_LayerTop",
                         "DELAT 3 Y*_ProcessTop", "SETAT 3 Y*_TopProcess", "SETAT 4 Y*_TopLayer",
                         "DELAT 5 Y*_WorkingTime", "SETAT 5 _*_ElementProperty", "SETAT 0 M*_LayerPropertyDef",
                         "SETAT 0 M*_ProcessPropertyDef"}));
  for (size_t i = 0; i < tops.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(made[i]->FindAttr(tops[i].want));
    EXPECT_FALSE(made[i]->FindAttr("Y*_LayerTop"));
    EXPECT_FALSE(made[i]->FindAttr("Y*_ProcessTop"));
  }
  EXPECT_FALSE(sub->FindAttr("Y*_WorkingTime"));
  using namespace std::string_literals;
  EXPECT_EQ(Stored(noted, "_*_ElementProperty"),
            (std::vector<std::string>{"\0"s, "section\0"s, "XVL_SYSTEM_SECTION\0"s, "XVL_Comments\0"s, "note\0"s,
                                      "note\0"s, "XVL_Comments\0"s, "note\0"s, "raw"s}));
  EXPECT_EQ(Texts(sub, "_*_ElementProperty"),
            (std::vector<std::string>{"", "section", "XVL_SYSTEM_SECTION", "XVL_WorkingTime", "text", "2h"}));
  EXPECT_EQ(Texts(m, "M*_LayerPropertyDef"),
            (std::vector<std::string>{"", "section", "XVL_SYSTEM_SECTION", "XVL_Comments", "note", ""}));
  EXPECT_EQ(Texts(m, "M*_ProcessPropertyDef").size(), 9u);
  // Layers of the current form are not converted again.
  EXPECT_EQ(bas->MigrateAttr(m, 0, 0), 0);
}

// Read into a model with a history of its own, the read step holds the file's records before
// its mark record: neither the mark nor the attributes of kind 0 after it, in the step and in a
// file written from it. A read into a new model keeps no step of the read.
TEST_F(FileTest, TheReadStepEndsBeforeTheMarkRecord) {
  w->RegAttr(brPtr<brAtData>(new brAtInt("S#Known")));
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  brPtr<brAtData> fact(new brAtDouble("S@RndFact")), known(new brAtInt("S#Known"));
  double x = 0.25;
  int one = 1;
  fact->SetData(&x, 1);
  known->SetData(&one, 1);
  eu->SetAttr(s, fact);
  s->SetAttr(known, 1);
  std::string p = Path("marked.mdl");
  bas->WriteMdl(m, p.c_str(), 1, 1, 0);
  // The record names of the file's journal before its mark, and the whole journal's.
  std::istringstream file(Slurp(p));
  std::vector<std::string> beforeMark, all;
  std::string line;
  std::getline(file, line);  // top line
  while (std::getline(file, line)) {
    if (line.size() < 7 || line.compare(0, 24, "Brevane Solid Data File:") == 0) continue;
    std::string tag = line.substr(0, 7);
    bool model = tag == "MDLTOL " || tag == "MDLSCL " || tag == "REGATTR" || tag == "REGATR2";
    if (model || tag[0] == ' ' || tag.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ") != std::string::npos)
      continue;
    all.push_back(tag.substr(0, tag.find(' ')));
  }
  auto mark = std::find(all.begin(), all.end(), "NOP");
  ASSERT_NE(mark, all.end());
  ASSERT_NE(mark + 1, all.end());  // the kind-0 attribute after the mark
  beforeMark.assign(all.begin(), mark);
  ASSERT_NE(std::find(beforeMark.begin(), beforeMark.end(), "SETAT"), beforeMark.end());

  brModel *keep = m;
  m = bas->NewMdl(0);
  bas->NewLcHst(m);
  brArray<brShell *> got = bas->ReadMdlShl(m, p.c_str(), nullptr, nullptr);
  ASSERT_EQ(got.Size(), 1);
  EXPECT_TRUE(got[0]->FindAttr("S#Known"));  // done, though not part of the step
  std::vector<std::string> names;
  for (std::string const &n : Notes()) names.push_back(n.substr(0, n.find(' ')));
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(Notes().back(), "SETAT 1,40 S@RndFact");
  EXPECT_EQ(names.size(), beforeMark.size());
  EXPECT_EQ(names, beforeMark);
  // A file written with the history carries the step as it is.
  std::string q = Path("marked-history.mdl");
  bas->WriteMdl(m, q.c_str(), 1, 1, 1);
  std::string written = Slurp(q);
  size_t node = written.rfind("Brevane Solid Data File: NODE;");
  ASSERT_NE(node, std::string::npos);
  std::string step = written.substr(node);
  EXPECT_EQ(step.find("\nNOP"), std::string::npos);
  EXPECT_NE(step.find("\nSETAT"), std::string::npos);
  bas->DelMdl(m);
  m = keep;
  // A new model read from the file keeps no records of the read.
  int history = 1;
  brModel *r = bas->ReadMdl(p.c_str(), nullptr, nullptr, &history);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->LcHst(), nullptr);
  bas->DelMdl(r);
}

TEST_F(FileTest, AttributesOfKindZeroTravelOnlyUnderRegisteredNames) {
  w->RegAttr(brPtr<brAtData>(new brAtInt("S#Known")));
  std::vector<brVertex *> v;
  brShell *s = Cube(v);
  int one = 1;
  brPtr<brAtData> known(new brAtInt("S#Known")), unknown(new brAtInt("S#Unknown"));
  known->SetData(&one, 1);
  unknown->SetData(&one, 1);
  s->SetAttr(known, 1);
  s->SetAttr(unknown, 1);
  std::string p = Path("kind0.mdl");
  bas->WriteMdl(m, p.c_str(), 1, 1, 0);
  EXPECT_TRUE(s->FindAttr("S#Unknown"));  // the caller's model keeps everything
  brModel *r = Read(p);
  brShell *back = r->FindShl(s->ElID());
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->FindAttr("S#Known"));
  EXPECT_FALSE(back->FindAttr("S#Unknown"));
  bas->DelMdl(r);
}

// Numbers are written and read with a decimal point whatever the process's numeric locale
// (a decimal comma where the system has one), and the write and the read leave the byte order
// and the locale as they were.
TEST_F(FileTest, WriteAndReadRestoreByteOrderAndLocale) {
  std::vector<brVertex *> v;
  Cube(v);
  bas->SetMdlScl(m, 2.5);
  std::string p = Path("order.mdl");
  int before = brCurStr->SetOrder(0);
  std::setlocale(LC_NUMERIC, "de_DE.utf8");
  std::string loc = std::setlocale(LC_NUMERIC, nullptr);
  bas->WriteMdl(m, p.c_str(), 1, 1, 0);
  EXPECT_NE(Slurp(p).find("MDLSCL \t2.5"), std::string::npos);
  brModel *r = Read(p);
  EXPECT_EQ(r->MdlScl(), 2.5);
  EXPECT_EQ(brCurStr->SetOrder(before), 0);
  EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), loc);
  std::setlocale(LC_NUMERIC, "C");
  bas->DelMdl(r);
}

}  // namespace

namespace {

// A one-value scale table that tells how many records the open step held when the migration
// looked at it.
class WatchedScale : public brAtDouble {
public:
  WatchedScale(brHistory *h, std::vector<size_t> *seen) : brAtDouble("M!CATScl"), m_h(h), m_seen(seen) {}
  brAtClass AtClass() const override {
    if (m_seen) m_seen->push_back(static_cast<size_t>(m_h->CtNode()->OpNum()));
    return brAtDouble::AtClass();
  }
  std::vector<size_t> *m_seen;

private:
  brHistory *m_h;
};

// The steps in their order, each with the records it leaves in the read step: the property tables
// in table order whatever order the model holds them in, the visibility marks of layers, then
// groups, then shells, the scale table (no record: looked at between the marks and the lists),
// the group lists, the old layers and the definitions last. Each record as its name, the
// element's type and the attribute's name.
TEST_F(MigrateTest, StepsRunInOrderAndRecordInIt) {
  brPropOp *op = new brPropOp(0);
  ASSERT_EQ(w->AddFile(op), 0);
  ASSERT_TRUE(w->FindAttr("_!VisOff"));
  for (char const *n : {"M@PosTab", "M@LnkTab", "M@CamCur", "M@MtlTab"}) m->SetAttr(Chars(n, "t"), 1);
  brShell *s = bas->MVFS(m)->HfVx()->VxShl();
  brGroup *g = bas->GENGRP(m);
  brLayer *l = bas->GENLYR(m);
  for (brElem *e : std::vector<brElem *>{s, g, l}) {
    brPtr<brAtData> mark(new brAtInt("_@VisOff"));
    int one = 1;
    mark->SetData(&one, 1);
    e->SetAttr(mark, 1);
  }
  g->SetAttr(List("_*_ElementProperty", {"t1", "t2", "t3"}), 0);
  l->SetAttr(Chars("_@UserID", "Layer"), 0);
  std::vector<size_t> seen;
  WatchedScale *scale = new WatchedScale(m->LcHst(), nullptr);
  {
    brPtr<brAtData> a(scale);
    double x = 2;
    a->SetData(&x, 1);
    m->SetAttr(a, 1);
  }
  size_t const before = Notes().size();
  scale->m_seen = &seen;
  EXPECT_EQ(bas->MigrateAttr(m, 0, 0), 1);
  // A record of a short name reads "DELAT <element number>,<element type> <name>".
  std::map<std::string, std::string> const kinds = {{"42", "model"}, {"39", "layer"}, {"41", "group"}, {"40", "shell"}};
  std::vector<std::string> records;
  std::vector<std::string> notes = Notes();
  for (size_t i = before; i < notes.size(); i++) {
    std::string const &n = notes[i];
    std::string name = n.substr(n.rfind(' ') + 1), kind;
    if (name.size() <= 8) kind = kinds.at(n.substr(n.find(',') + 1, 2)) + " ";
    records.push_back(n.substr(0, 6) + kind + name);
  }
  EXPECT_EQ(records, (std::vector<std::string>{
                         "DELAT model M@LnkTab", "DELAT model M@MtlTab", "DELAT model M@CamCur", "DELAT model M@PosTab",
                         "DELAT layer _@VisOff", "DELAT group _@VisOff", "DELAT shell _@VisOff",
                         "DELAT _*_ElementProperty", "SETAT _*_ElementProperty", "SETAT Y*_TopLayer", "SETAT M*_LayerPropertyDef",
                         "SETAT M*_ProcessPropertyDef"}));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0] - before, 7u);
  EXPECT_EQ(m->FindAttr("M!CATScl")->AtSize(), 36);
}

}  // namespace
