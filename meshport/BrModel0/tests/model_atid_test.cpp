#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "brAtIDBase.h"
#include "brAtValue.h"
#include "brError.h"
#include "model_test_env.h"

namespace {

int Key(int type, int id) { return type << 24 | id; }

// Identifier texts come from a plain map in place of a model.
class IdTable : public brAtIDBase {
public:
  IdTable() : brAtIDBase("M%IDHash") {}
  char const *UserID(brModel *, int key) const override {
    auto it = ids.find(key);
    return it == ids.end() ? nullptr : it->second.c_str();
  }
  std::map<int, std::string> ids;
};

std::string Take(char *s) {
  std::string r = s ? s : "<null>";
  std::free(s);
  return r;
}

TEST(BaseAtID, BaseParts) {
  const struct {
    char const *text;
    int end;
  } rows[] = {
      {"bolt %2", 4},   {"bolt", 4},     {"bolt %", 6},       {"bolt %2a", 8}, {" %2", 3},
      {"a b %12", 3},   {"", 0},         {"x %1 %2", 4},      {"nut  %3", 4},
      {"\x95 %1", 4},   // a blank inside a double-byte character starts no suffix
      {"\xB1 %1", 1},   // 0xB1 is a single character
      {"品 %2", 3},      // UTF-8: the last byte of a character is no lead byte
      {"部品 %12", 6},
  };
  for (auto const &r : rows) EXPECT_EQ(brAtIDBase::BaseEnd(r.text), r.end) << r.text;
  EXPECT_EQ(brAtIDBase::BaseCmp("bolt %2", "bolt"), 0);
  EXPECT_EQ(brAtIDBase::BaseCmp("bolt", "bolts"), -1);  // shorter base first
  EXPECT_EQ(brAtIDBase::BaseCmp("nut", "bol"), 1);
  EXPECT_EQ(brAtIDBase::BaseCmp("bolt %", "bolt"), 1);
}

TEST(BaseAtID, HashNumber) {
  IdTable t;
  // h = (h x 256 + c) mod (n - 3) over the base part, plus 3.
  int h = 0;
  for (unsigned char c : std::string("ab")) h = (h * 256 + c) % 13;
  EXPECT_EQ(t.HashNum("ab", 16), h + 3);
  EXPECT_EQ(t.HashNum("ab %4", 16), h + 3);
  EXPECT_EQ(t.HashNum("", 16), 3);
}

TEST(BaseAtID, AddFindRemoveAndTableSizes) {
  IdTable t;
  t.ids[Key(1, 1)] = "bolt";
  t.ids[Key(1, 2)] = "bolt %7";
  t.ids[Key(2, 3)] = "bolt";
  t.ids[Key(1, 4)] = "nut";
  t.ids[Key(1, 5)] = "washer";
  EXPECT_EQ(t.Table().Size(), 0);
  EXPECT_EQ(t.Add(nullptr, Key(1, 1)), 1);
  EXPECT_EQ(t.Table().Size(), 8);
  EXPECT_EQ(t.Add(nullptr, Key(1, 1)), 0);
  EXPECT_EQ(t.Add(nullptr, Key(1, 9)), 0);  // no identifier: not entered
  EXPECT_EQ(t.Add(nullptr, Key(1, 2)), 1);
  EXPECT_EQ(t.Add(nullptr, Key(2, 3)), 1);
  EXPECT_EQ(t.Table().Size(), 8);
  EXPECT_EQ(t.Add(nullptr, Key(1, 4)), 1);  // 3 x 4 >= 2 x 8 - 6: grows
  EXPECT_EQ(t.Table().Size(), 16);
  EXPECT_EQ(t.Table()[1], 4);
  EXPECT_EQ(t.Add(nullptr, Key(1, 5)), 1);

  // Any type: every key of the same name; listing goes on from the cursor.
  std::map<int, int> found;
  int cursor = 0;
  for (int k = t.Find(nullptr, "bolt", &cursor, 0); k; k = t.Find(nullptr, "bolt", &cursor, 0))
    ++found[k];
  EXPECT_EQ(found, (std::map<int, int>{{Key(1, 1), 1}, {Key(1, 2), 1}, {Key(2, 3), 1}}));
  EXPECT_EQ(cursor, 0);
  // A type: only exact texts of that type.
  cursor = 0;
  EXPECT_EQ(t.Find(nullptr, "bolt", &cursor, 2), Key(2, 3));
  EXPECT_EQ(t.Find(nullptr, "bolt", &cursor, 2), 0);
  EXPECT_EQ(t.Find(nullptr, "bolt %7", nullptr, 1), Key(1, 2));
  EXPECT_EQ(t.Find(nullptr, "screw", nullptr, 0), 0);

  EXPECT_EQ(t.Remove(nullptr, Key(1, 77)), 0);
  EXPECT_EQ(t.Remove(nullptr, Key(1, 1)), 1);
  EXPECT_EQ(t.Find(nullptr, "bolt", nullptr, 1), 0);
  EXPECT_EQ(t.Table()[1], 4);
  // A removal leaves a mark that the next insertion on that path reuses.
  EXPECT_EQ(t.Add(nullptr, Key(1, 1)), 1);
  for (int k : {Key(1, 1), Key(1, 2), Key(2, 3), Key(1, 4), Key(1, 5)}) t.Remove(nullptr, k);
  EXPECT_EQ(t.Table().Size(), 0);  // the last removal leaves no table
  EXPECT_EQ(t.Resize(nullptr), 1);  // nothing left: the value stays empty
  EXPECT_EQ(t.Table().Size(), 0);
  EXPECT_EQ(t.Remove(nullptr, Key(1, 1)), 0);
  cursor = 5;
  EXPECT_EQ(t.Find(nullptr, "bolt", &cursor, 0), 0);
  EXPECT_EQ(cursor, 0);
}

TEST(BaseAtID, SparseTablesShrink) {
  IdTable t;
  for (int i = 1; i <= 40; ++i) t.ids[Key(1, i)] = "part" + std::to_string(i);
  for (int i = 1; i <= 40; ++i) t.Add(nullptr, Key(1, i));
  int big = t.Table().Size();
  EXPECT_EQ(big, 64);  // 3 x 40 < 2 x 64 - 6
  for (int i = 1; i <= 38; ++i) t.Remove(nullptr, Key(1, i));
  EXPECT_LT(t.Table().Size(), big);
  EXPECT_EQ(t.Table()[1], 2);
  EXPECT_EQ(t.Table()[2], 0);
  EXPECT_EQ(t.Find(nullptr, "part39", nullptr, 1), Key(1, 39));
  EXPECT_EQ(t.Find(nullptr, "part40", nullptr, 1), Key(1, 40));
}

TEST(BaseAtID, UniqueNames) {
  IdTable t;
  t.ids[Key(1, 5)] = "bolt";
  t.ids[Key(1, 9)] = "bolt";
  t.ids[Key(1, 3)] = "nut";
  t.Add(nullptr, Key(1, 5));
  t.Add(nullptr, Key(1, 9));
  t.Add(nullptr, Key(1, 3));
  EXPECT_EQ(Take(t.UniqueName(nullptr, Key(1, 5), nullptr, 1)), "<null>");
  EXPECT_EQ(Take(t.UniqueName(nullptr, Key(1, 9), nullptr, 1)), "bolt %1");
  EXPECT_EQ(Take(t.UniqueName(nullptr, Key(1, 3), nullptr, 1)), "<null>");  // no clash
  std::string a = Take(t.UniqueName(nullptr, Key(1, 5), nullptr, 0));
  std::string b = Take(t.UniqueName(nullptr, Key(1, 9), nullptr, 0));
  EXPECT_NE(a, b);
  EXPECT_TRUE((a == "bolt %1" && b == "bolt %2") || (a == "bolt %2" && b == "bolt %1")) << a << b;

  // Numbers in use raise the next one.
  t.ids[Key(1, 11)] = "bolt %4";
  t.Add(nullptr, Key(1, 11));
  EXPECT_EQ(Take(t.UniqueName(nullptr, Key(1, 9), nullptr, 1)), "bolt %5");
  // Keys of another type neither clash nor count.
  t.ids[Key(2, 1)] = "nut";
  t.Add(nullptr, Key(2, 1));
  EXPECT_EQ(Take(t.UniqueName(nullptr, Key(1, 3), nullptr, 0)), "<null>");
}

// Each answer is made from the texts as they are at the call: a text changed since the last answer
// (within its group, so the table still holds the key where it hashes) counts.
TEST(BaseAtID, UniqueNamesFollowTextsChangedBetweenCalls) {
  IdTable t;
  t.ids[Key(1, 5)] = "bolt";
  t.ids[Key(1, 9)] = "bolt";
  t.ids[Key(1, 3)] = "bolt %2";
  for (int id : {5, 9, 3}) t.Add(nullptr, Key(1, id));
  EXPECT_EQ(Take(t.UniqueName(nullptr, Key(1, 9), nullptr, 1)), "bolt %3");
  // Another key takes a higher number (key 9 keeps its text): the next answer is above it.
  t.ids[Key(1, 3)] = "bolt %7";
  EXPECT_EQ(Take(t.UniqueName(nullptr, Key(1, 9), nullptr, 1)), "bolt %8");
  // The key that clashed leaves the text: nothing clashes any more.
  t.ids[Key(1, 5)] = "bolt %1";
  EXPECT_EQ(Take(t.UniqueName(nullptr, Key(1, 9), nullptr, 1)), "<null>");
}

// A table that counts the texts it is asked for.
class CountingTable : public IdTable {
public:
  char const *UserID(brModel *m, int key) const override {
    ++reads;
    return IdTable::UserID(m, key);
  }
  mutable long reads = 0;
};

// Names the elements as the group operation does: every key entered (in full mode each text cut to
// its base first), then each key of an id above from asks for its name in turn. One at a time, a
// name is taken at once; in full mode all are taken after the last. The texts after, in key order.
std::string NameAll(IdTable &t, std::vector<std::pair<int, std::string>> const &elems, int from) {
  bool full = from < 0;
  for (auto const &e : elems) {
    std::string text = e.second;
    if (full) text.resize(static_cast<std::size_t>(brAtIDBase::BaseEnd(text.c_str())));
    t.ids[e.first] = text;
    t.Add(nullptr, e.first);
  }
  std::map<int, std::string> later;
  brAtIDBase::NamingPass pass(t);
  for (auto const &e : elems) {
    if ((e.first & 0xFFFFFF) <= from) continue;
    std::string now = t.ids[e.first];
    char *r = t.UniqueName(nullptr, e.first, now.c_str(), full ? 0 : 1);
    if (r && full) later[e.first] = r;
    if (r && !full) t.ids[e.first] = r;
    std::free(r);
  }
  for (auto const &l : later) t.ids[l.first] = l.second;
  std::string out;
  for (auto const &e : t.ids) out += (out.empty() ? "" : "|") + e.second;
  return out;
}

// The names given are those of the walk over every clashing key before each answer; the rows
// were taken from it.
TEST(BaseAtID, UniqueNamesOfWholeSets) {
  using Set = std::vector<std::pair<int, std::string>>;
  const struct {
    char const *what;
    Set elems;
    int from;
    char const *names;
  } rows[] = {
      {"no clash", {{Key(1, 1), "a"}, {Key(1, 2), "b"}, {Key(1, 3), "a %1"}}, 0, "a|b|a %1"},
      {"three alike", {{Key(1, 1), "a"}, {Key(1, 2), "a"}, {Key(1, 3), "a"}}, 0, "a|a %1|a %2"},
      {"after a number in use", {{Key(1, 1), "a"}, {Key(1, 2), "a %7"}, {Key(1, 3), "a"}}, 0, "a|a %7|a %8"},
      {"a clash with a numbered name", {{Key(1, 1), "a %2"}, {Key(1, 2), "a %2"}, {Key(1, 3), "a"}}, 0, "a %2|a %3|a"},
      {"only above from", {{Key(1, 1), "a"}, {Key(1, 2), "a"}, {Key(1, 3), "a"}, {Key(1, 4), "a"}}, 2, "a|a|a %1|a %2"},
      {"a name that ends in a number", {{Key(1, 1), "a 7"}, {Key(1, 2), "a 7"}, {Key(1, 3), "a %7"}}, 0, "a 7|a 7 %1|a %7"},
      {"suffix of a suffix", {{Key(1, 1), "a %1 %2"}, {Key(1, 2), "a %1 %2"}, {Key(1, 3), "a %1"}}, 0, "a %1 %2|a %1 %3|a %1"},
      {"types apart", {{Key(1, 1), "a"}, {Key(2, 2), "a"}, {Key(1, 3), "a"}, {Key(2, 4), "a"}}, 0, "a|a %1|a|a %1"},
      {"interleaved", {{Key(1, 1), "a"}, {Key(1, 2), "b"}, {Key(1, 3), "a"}, {Key(1, 4), "b"},
                       {Key(1, 5), "a %3"}, {Key(1, 6), "b"}}, 0, "a|b|a %4|b %1|a %3|b %2"},
      {"full: three alike", {{Key(1, 1), "a"}, {Key(1, 2), "a"}, {Key(1, 3), "a"}}, -1, "a %1|a %2|a %3"},
      {"full: numbers cut", {{Key(1, 1), "a %5"}, {Key(1, 2), "a %9"}, {Key(1, 3), "b"}}, -1, "a %1|a %2|b"},
      {"full: suffix of a suffix", {{Key(1, 1), "a %4 %1"}, {Key(1, 2), "a %4"}, {Key(1, 3), "a"}}, -1, "a %4|a %6|a %7"},
      {"full: two groups", {{Key(1, 1), "a"}, {Key(1, 2), "b"}, {Key(1, 3), "a"}, {Key(1, 4), "b"},
                            {Key(2, 5), "a"}}, -1, "a %1|b %1|a %2|b %2|a"},
      {"UTF-8 name clash", {{Key(1, 1), "品 %2"}, {Key(1, 2), "品 %2"}, {Key(1, 3), "品"}}, 0, "品 %2|品 %3|品"},
      {"full: UTF-8 numbers cut", {{Key(1, 1), "品 %5"}, {Key(1, 2), "品 %9"}, {Key(1, 3), "品"}}, -1,
       "品 %1|品 %2|品 %3"},
  };
  for (auto const &r : rows) {
    IdTable t;
    EXPECT_EQ(NameAll(t, r.elems, r.from), r.names) << r.what;
  }
}

// Naming n elements of one name reads each text a bounded number of times, not once per pair.
TEST(BaseAtID, UniqueNamesReadEachTextABoundedNumberOfTimes) {
  for (int from : {0, -1}) {
    CountingTable t;
    std::vector<std::pair<int, std::string>> elems;
    for (int i = 1; i <= 3000; ++i) elems.emplace_back(Key(1, i), i % 3 ? "part" : "part %2");
    NameAll(t, elems, from);
    EXPECT_LT(t.reads, 20L * 3000) << from;
    std::set<std::string> names;
    for (auto const &e : t.ids) names.insert(e.second);
    EXPECT_EQ(names.size(), t.ids.size()) << from;
  }
}

}  // namespace

TEST(AtIDBaseAttr, AnAttributeOfItsOwnClass) {
  brPtr<brAtData> t(new IdTable);
  EXPECT_EQ(t->AtClass(), -1);
  EXPECT_EQ(t->BaseClass(), -1);
  brPtr<brAtData> i(t->Instance());
  EXPECT_EQ(i->AtClass(), -1);
  EXPECT_STREQ(i->AtName(), "M%IDHash");
  EXPECT_EQ(i->AtSize(), 0);
}

// The table itself reads the texts from the model's elements.
class AtIDModelTest : public ModelTest {};

TEST_F(AtIDModelTest, TextsComeFromTheElementsOfTheModel) {
  brShell *named = new brShell(model);
  brShell *other = new brShell(model);
  brShell *unnamed = new brShell(model);
  for (brShell *s : {named, other, unnamed}) brTpBuild::Register(model, s);
  auto name = [](brShell *s, char const *text) {
    brPtr<brAtData> a(new brAtString("_@UserID"));
    a->SetData(text, static_cast<int>(std::strlen(text)) + 1);
    s->SetAttr(a, 0);
  };
  name(named, "bolt");
  name(other, "bolt %3");
  auto key = [](brElem *e) { return static_cast<int>(e->ElType()) << 24 | e->ElID(); };
  brAtIDBase t("M%IDHash");
  EXPECT_STREQ(t.UserID(model, key(named)), "bolt");
  EXPECT_EQ(t.UserID(model, key(unnamed)), nullptr);
  EXPECT_EQ(t.UserID(nullptr, key(named)), nullptr);
  EXPECT_EQ(t.UserID(model, key(named) + 100), nullptr);  // no such element
  EXPECT_EQ(t.Add(model, key(named)), 1);
  EXPECT_EQ(t.Add(model, key(other)), 1);
  EXPECT_EQ(t.Add(model, key(unnamed)), 0);
  EXPECT_EQ(t.Find(model, "bolt", nullptr, static_cast<int>(EL_SHELL)), key(named));
  EXPECT_EQ(t.Find(model, "bolt %3", nullptr, static_cast<int>(EL_SHELL)), key(other));
  EXPECT_EQ(Take(t.UniqueName(model, key(other), "bolt", 1)), "bolt %4");
}
