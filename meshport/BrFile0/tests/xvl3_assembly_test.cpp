// The XVL3 read after the parse (layers merged, skipped groups dropped, top groups merged,
// process information converted) and the elements it works on: layers, attributes, texture
// placement and the coordinate system.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "brAtValue.h"
#include "xvl3TestSupport.h"

namespace {

// Builds small XVL3 documents as strings, reads them from memory through the SaxRead fixture and
// checks the resulting kernel model. Tri and Doc supply the markup; ById, Ints and Texts turn the
// model back into plain vectors that can be compared. A failed read returns null and leaves the
// error name in lastError, which is why a read is asserted before its model is used. Several tests
// read twice: without a target the second read makes another model in the same world, while the
// AssemblyInto tests keep reading into one prepared model and hold pointers to its groups across
// the reads.
constexpr double kPi = 3.14159265358979323846;

// %S marks the place where Tri puts the identifier. The identifier goes into the markup as it is,
// so it must not hold characters that need escaping in an attribute value.
std::string const kTri =
    "<Shell Type=\"SS_POLYGON\" Id=\"%S\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ>"
    "<Faces><Face ix=\"0 1 2\"/></Faces></Shell>";

// A triangle shell with the identifier given.
std::string Tri(std::string const &id) {
  // Works on a copy, for the template serves every call; the 2 is the length of the placeholder.
  std::string s = kTri;
  s.replace(s.find("%S"), 2, id);
  return s;
}

// The root carries no precision attribute, so angles in these documents are snapped. A test that
// needs another root has to write its own, as AnglesSnapToTheirExactValues does.
std::string Doc(std::string const &body) { return "<XVL3 version=\"3\">" + body + "</XVL3>"; }

// A std::string must not be built from a null pointer, so an element without a user id compares as
// "(none)" and does not match an empty id.
std::string Text(char const *s) { return s ? s : "(none)"; }

// Declared without a body: just the two specializations below can be used. No match gives an empty
// vector, so callers that expect an element take it with at(0), which throws instead of reading
// past the end.
template <class T> std::vector<T *> ById(brModel *m, char const *id);
template <> std::vector<brGroup *> ById(brModel *m, char const *id) {
  std::vector<brGroup *> out;
  // The walk has to reach nested groups as well as top ones, since later tests look up children
  // such as "new kid" through it.
  for (brGroup *g = m->TopGrp(); g; g = g->NextGrp())
    if (Text(brPropOp::Cur()->GetUserID(g)) == id) out.push_back(g);
  return out;
}
template <> std::vector<brLayer *> ById(brModel *m, char const *id) {
  std::vector<brLayer *> out;
  for (brLayer *l = m->TopLyr(); l; l = l->NextLyr())
    if (Text(brPropOp::Cur()->GetUserID(l)) == id) out.push_back(l);
  return out;
}

// A missing attribute gives an empty vector. The class is not checked before the cast, so the
// caller must name an attribute that holds ints; AtSize counts values, not bytes.
std::vector<int> Ints(brPtr<brAtData> const &a) {
  if (!a) return {};
  int const *p = static_cast<int const *>(a->AtData());
  return std::vector<int>(p, p + a->AtSize());
}

std::vector<std::string> Texts(brPtr<brAtData> const &a) {
  std::vector<std::string> out;
  // The cast below is valid for class 16 alone, a list of char arrays. A missing attribute and one
  // of another class both give an empty list, so a check of the size catches either.
  if (!a || a->AtClass() != 16) return out;
  brArray<char> const *v = static_cast<brArray<char> const *>(a->AtData());
  for (int i = 0; i < a->AtSize(); i++) out.emplace_back(v[i].Size() ? v[i].Data() : "");
  return out;
}

// A text as an attribute value: markup characters and line ends as character references.
std::string Escaped(std::string const &t) {
  // One pass over the input, so the ampersand of a reference just written is not escaped again.
  // Line ends need references because an XML parser turns a literal one inside an attribute value
  // into a space, and the value read back would differ.
  std::string out;
  for (char c : t) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"') out += "&quot;";
    else if (c == '\n') out += "&#10;";
    else if (c == '\r') out += "&#13;";
    else out += c;
  }
  return out;
}

std::string Base64(char const *p, int n) {
  static char const k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Read as unsigned: a byte of 0x80 or more in a signed char would be negative and spill ones
  // into the higher bits of the group.
  unsigned char const *b = reinterpret_cast<unsigned char const *>(p);
  for (int i = 0; i < n; i += 3) {
    // Three bytes make one 24-bit group, cut into four 6-bit indices. "abc" is 0x616263, giving
    // 24, 22, 9, 35 and so "YWJj". Bytes past the end count as zero: "a" alone is 0x610000, giving
    // 24, 16 and then padding, "YQ==".
    unsigned v = b[i] << 16 | (i + 1 < n ? b[i + 1] << 8 : 0) | (i + 2 < n ? b[i + 2] : 0);
    out += k[v >> 18 & 63];
    out += k[v >> 12 & 63];
    // With one byte in the last group both final characters become '='; with two bytes just the
    // last one does.
    out += i + 1 < n ? k[v >> 6 & 63] : '=';
    out += i + 2 < n ? k[v & 63] : '=';
  }
  return out;
}

using Assembly = SaxRead;

// ---- layers --------------------------------------------------------------------------------------

TEST_F(Assembly, LayersNameMembersKeepOrderAndVisibility) {
  // The groups list of "top" tests the name splitting: the double space adds no empty name, the
  // backslash keeps the space inside "g 2", and "nothing" matches no group and is passed over.
  // Four names therefore give three members.
  brModel *m = ReadAll(Doc(
      "<Group Id=\"g1\">" + Tri("s1") + "</Group><Group Id=\"g 2\"/><Group Id=\"g3\"/>" + Tri("s2") +
      "<Group Id=\"品\"/>" + Tri("部品") +
      "<Layer Id=\"top\" visibility=\"false\" groups=\"g1  g\\ 2 nothing 品\" shells=\"部品 s2\" order=\"2 0 1\">"
      "<Layer Id=\"inner\" visibility=\"true\" groups=\"g3\"/>"
      "<Layer Id=\"plain\" visibility=\"none\"/>"
      "<Layer Id=\"odd\" visibility=\"maybe\"/>"
      "</Layer>"));
  ASSERT_TRUE(m) << lastError;
  brPropOp *op = brPropOp::Cur();
  brLayer *top = ById<brLayer>(m, "top").at(0), *inner = ById<brLayer>(m, "inner").at(0);
  // Members named in Japanese are found as well: UTF-8 characters never swallow the space after them.
  EXPECT_EQ(top->LyrGrpNum(), 3);
  EXPECT_TRUE(top->IsLyrGrp(ById<brGroup>(m, "g 2").at(0)));
  EXPECT_TRUE(top->IsLyrGrp(ById<brGroup>(m, "品").at(0)));
  EXPECT_EQ(top->LyrShlNum(), 2);
  EXPECT_EQ(inner->PrLyr(), top);
  EXPECT_EQ(ById<brLayer>(m, "plain").at(0)->PrLyr(), top);
  // The order list is kept under the @ name with its numbers as written; nothing may remain under
  // the % name.
  EXPECT_EQ(Ints(top->FindAttr("Y@LyrOdr")), (std::vector<int>{2, 0, 1}));
  EXPECT_FALSE(top->FindAttr("Y%LyrOdr"));
  // "false" reads as -1 and "true" as 1; "none" and an unknown word such as "maybe" both give 0
  // and do not fail the read.
  EXPECT_EQ(op->GetLyrVisOff(top), -1);
  EXPECT_EQ(op->GetLyrVisOff(inner), 1);
  EXPECT_EQ(op->GetLyrVisOff(ById<brLayer>(m, "plain").at(0)), 0);
  EXPECT_EQ(op->GetLyrVisOff(ById<brLayer>(m, "odd").at(0)), 0);
}

TEST_F(Assembly, LayersOfOneIdentifierMergeInMergeMode) {
  // Six layers go in: three named L, the child of the second L, and two without an identifier.
  // Merging leaves four, and the one L must hold the members and the child layer of all three.
  std::string body = "<Group Id=\"a\"/><Group Id=\"b\"/><Group Id=\"c\"/>" + Tri("s") +
                     "<Layer Id=\"L\" groups=\"a\"/><Layer Id=\"L\" groups=\"b\"><Layer Id=\"child\"/></Layer>"
                     "<Layer Id=\"L\" groups=\"c\" shells=\"s\"/><Layer groups=\"a\"/><Layer groups=\"b\"/>";
  brModel *m = ReadAll(Doc(body), 0x40 | 1);
  ASSERT_TRUE(m) << lastError;
  std::vector<brLayer *> ls = ById<brLayer>(m, "L");
  ASSERT_EQ(ls.size(), 1u);
  EXPECT_EQ(ls[0]->LyrGrpNum(), 3);
  EXPECT_EQ(ls[0]->LyrShlNum(), 1);
  EXPECT_EQ(ById<brLayer>(m, "child").at(0)->PrLyr(), ls[0]);
  // Layers without an identifier are never merged.
  EXPECT_EQ(m->AllLyr().Size(), 4);
  // Without merge mode every layer stays.
  m = ReadAll(Doc(body), 1);
  // This read had no target, so m is now a separate model and the merged one above does not enter
  // the count.
  ASSERT_TRUE(m) << lastError;
  EXPECT_EQ(ById<brLayer>(m, "L").size(), 3u);
}

TEST_F(Assembly, ProcessInformationBecomesElementProperties) {
  // Makes a text attribute whose kernel name is the type and the key joined, so "_WorkingTime" is
  // looked up as "Y*_WorkingTime".
  auto at = [](char const *key, char const *v) {
    return std::string("<Attribute class=\"0\" type=\"Y*\" key=\"") + key + "\" value=\"" + v + "\"/>";
  };
  brModel *m = ReadAll(Doc("<Layer Id=\"Process 1\"><Layer Id=\"step\">" + at("_LayerComments", "check") +
                           at("_WorkingTime", "5 min") + "</Layer><Layer Id=\"bare\"/></Layer>"
                           "<Layer Id=\"Process 2\">" + at("_LayerTop", "") + "</Layer>"
                           "<Layer Id=\"Parts\">" + at("_ProcessTop", "") + "</Layer>"));
  ASSERT_TRUE(m) << lastError;
  brLayer *p1 = ById<brLayer>(m, "Process 1").at(0);
  // "Process 1" carries no mark of its own and is given one. The next two layers come with the
  // older keys, _LayerTop and _ProcessTop, which must turn into _TopLayer and _TopProcess.
  EXPECT_TRUE(p1->FindAttr("Y*_TopProcess"));
  brLayer *p2 = ById<brLayer>(m, "Process 2").at(0);
  EXPECT_TRUE(p2->FindAttr("Y*_TopLayer"));
  EXPECT_FALSE(p2->FindAttr("Y*_LayerTop"));
  EXPECT_TRUE(ById<brLayer>(m, "Parts").at(0)->FindAttr("Y*_TopProcess"));
  brLayer *step = ById<brLayer>(m, "step").at(0);
  std::vector<std::string> t = Texts(step->FindAttr("_*_ElementProperty"));
  // The list runs in threes: a section header first, then name, kind and value for each property.
  // Two properties and the header make nine texts, and the assertion has to stop the test before a
  // shorter list is indexed.
  ASSERT_GE(t.size(), 9u);
  EXPECT_EQ(t[1], "section");
  EXPECT_EQ(t[3], "XVL_Comments");
  EXPECT_EQ(t[5], "check");
  EXPECT_EQ(t[6], "XVL_WorkingTime");
  // The converted attribute is taken off the layer, so the comment is not held twice. A layer that
  // had nothing to convert gets no list at all, as "bare" shows.
  EXPECT_FALSE(step->FindAttr("Y*_LayerComments"));
  EXPECT_FALSE(ById<brLayer>(m, "bare").at(0)->FindAttr("_*_ElementProperty"));
  EXPECT_EQ(Texts(m->FindAttr("M*_ProcessPropertyDef")).size(), 9u);
  // A file whose first top-level layer is already converted is left alone.
  m = ReadAll(Doc("<Layer Id=\"Process 1\"><Attribute class=\"1\" type=\"Y*\" key=\"_TopLayer\" value=\"1 0\"/>"
                  "</Layer><Layer Id=\"Process 2\"/>"));
  ASSERT_TRUE(m) << lastError;
  // "Process 2" would have been marked like "Process 1" in the first document; the _TopLayer mark
  // on the layer before it holds the conversion back for the whole model.
  EXPECT_FALSE(ById<brLayer>(m, "Process 2").at(0)->FindAttr("Y*_TopProcess"));
  EXPECT_FALSE(m->FindAttr("M*_LayerPropertyDef"));
}

// ---- groups after the parse --------------------------------------------------------------------

TEST_F(Assembly, GroupsThatHeldOnlySkippedShellsAreDropped) {
  // Three cases: a group with nothing but a shell, a group with a shell and a child group, and a
  // group that was empty from the start. The last must stay, for a group is dropped because its
  // shells were skipped, not because it is empty.
  std::string body = "<Group Id=\"only\">" + Tri("a") + "</Group>"
                     "<Group Id=\"mixed\">" + Tri("b") + "<Group Id=\"kid\"/></Group>"
                     "<Group Id=\"none\"/>";
  brModel *m = ReadAll(Doc(body), 0x200 | 1);
  ASSERT_TRUE(m) << lastError;
  EXPECT_TRUE(ById<brGroup>(m, "only").empty());
  EXPECT_EQ(ById<brGroup>(m, "mixed").size(), 1u);
  EXPECT_EQ(ById<brGroup>(m, "none").size(), 1u);
  EXPECT_FALSE(m->TopShl());
  // Skipping mode 0x100 skips the shells and keeps every group.
  m = ReadAll(Doc(body), 0x100 | 1);
  ASSERT_TRUE(m) << lastError;
  EXPECT_EQ(ById<brGroup>(m, "only").size(), 1u);
}

// Prepares the model that the tests read into: "Part", moved by 1 in x, with a child and a shell,
// and the empty "Other". A read into it returns the same model pointer, and part and other stay
// usable between reads because merging fills the old groups and does not replace them.
class AssemblyInto : public Assembly {
protected:
  void SetUp() override {
    // The kernel world must be up before the first document is read.
    Assembly::SetUp();
    // Read stops after the parse, so the base model is what the parse alone builds, and userNums
    // and userTexts stay empty until a test calls ReadAll.
    base = Read(Doc("<Group Id=\"Part\" translation=\"1 0 0\"><Group Id=\"old kid\"/>" + Tri("old") +
                    "</Group><Group Id=\"Other\"/>"));
    ASSERT_TRUE(base) << lastError;
    part = ById<brGroup>(base, "Part").at(0);
    other = ById<brGroup>(base, "Other").at(0);
  }
  brModel *base = nullptr;
  brGroup *part = nullptr, *other = nullptr;
};

TEST_F(AssemblyInto, TopGroupsHangUnderTheTargetGroup) {
  std::string doc = Doc("<Group Id=\"n1\"/><Group Id=\"n2\">" + Tri("in") + "</Group>" + Tri("loose"));
  ASSERT_EQ(ReadAll(doc, 1, base, other), base) << lastError;
  // Both new top groups become children of the target, and the shell outside any group goes into
  // the target itself.
  EXPECT_EQ(other->ChGrpNum(), 2);
  EXPECT_EQ(other->ShlNum(), 1);
  EXPECT_EQ(ById<brGroup>(base, "n2").at(0)->ShlNum(), 1);
  // Another mode keeps the first top group only, which takes the target's identifier and goes
  // into the old group of that identifier.
  int before = base->AllShl().Size();
  // The target already holds n1 and n2 from the read above. Here x gives its child to the target,
  // while y and the loose shell must leave no trace.
  ASSERT_EQ(ReadAll(Doc("<Group Id=\"x\"><Group Id=\"x kid\"/></Group><Group Id=\"y\"/>" + Tri("gone")), 0x400 | 1,
                    base, other),
            base)
      << lastError;
  EXPECT_TRUE(ById<brGroup>(base, "y").empty());
  EXPECT_TRUE(ById<brGroup>(base, "x").empty());
  // An unchanged count shows that the shell "gone" was removed from the model as well, not just
  // left out of the group.
  EXPECT_EQ(base->AllShl().Size(), before);
  EXPECT_TRUE(other->IsChGrp(ById<brGroup>(base, "x kid").at(0)));
}

TEST_F(AssemblyInto, TopGroupsMergeIntoOldGroupsOfTheirIdentifier) {
  std::string doc = Doc("<Group Id=\"Part\" translation=\"0 2 0\"><Attribute class=\"0\" type=\"G+\" key=\"Note\" value=\"n\"/>"
                        "<Group Id=\"new kid\"/></Group><Group Id=\"Alone\" translation=\"0 0 3\"><Group Id=\"a kid\"/></Group>");
  // "Part" has a counterpart in the base model and "Alone" has none, so one read covers both ways
  // through the merge.
  ASSERT_EQ(ReadAll(doc, 0x400 | 1, base), base) << lastError;
  ASSERT_EQ(ById<brGroup>(base, "Part").size(), 1u);
  brGroup *nk = ById<brGroup>(base, "new kid").at(0);
  EXPECT_TRUE(part->IsChGrp(nk));
  EXPECT_TRUE(part->FindAttr("G+Note"));
  // The top group's transform went to its children.
  ASSERT_TRUE(nk->MatCP());
  // Row 3 of a matrix holds the translation, so this is the y of "0 2 0". The old group's own
  // translation does not enter the child's matrix.
  EXPECT_NEAR(nk->MatCP()->M(3, 1), 2.0, 1e-12);
  // "old kid" and "new kid": under 0x400 the old content stays beside the new.
  EXPECT_EQ(part->ChGrpNum(), 2);
  // A top group without a match stays and passes its transform on.
  brGroup *alone = ById<brGroup>(base, "Alone").at(0);
  ASSERT_TRUE(ById<brGroup>(base, "a kid").at(0)->MatCP());
  EXPECT_NEAR(ById<brGroup>(base, "a kid").at(0)->MatCP()->M(3, 2), 3.0, 1e-12);
  // Either no matrix or a unit one will do; a translation left here would move the child twice.
  EXPECT_TRUE(!alone->MatCP() || alone->MatCP()->IsUnit(1e-9));
  // Mode 0x800 empties the old group before the new content goes in.
  ASSERT_EQ(ReadAll(Doc("<Group Id=\"Part\"><Group Id=\"fresh\"/></Group>"), 0x800 | 1, base), base) << lastError;
  // "old kid", "new kid" and the shell "old" are gone and just "fresh" is left, yet part is still
  // the same group object.
  EXPECT_EQ(part->ChGrpNum(), 1);
  EXPECT_EQ(part->ShlNum(), 0);
  EXPECT_TRUE(part->IsChGrp(ById<brGroup>(base, "fresh").at(0)));
  // A document without any group has no top group to merge.
  EXPECT_FALSE(ReadAll(Doc(Tri("t")), 0x400 | 1, base));
  // The null result above could come from any failure; the error name pins down which one it was.
  EXPECT_EQ(lastError, "brErrFileNoRead");
}

TEST_F(AssemblyInto, NewIdentifiersAreMadeUniqueAndReported) {
  // The old group keeps its name and the newcomer gives way, becoming "Other %1". The report holds
  // the name as the document had it, not the new one.
  ASSERT_EQ(ReadAll(Doc("<Group Id=\"Other\"/>"), 1, base), base) << lastError;
  std::vector<brGroup *> o = ById<brGroup>(base, "Other");
  EXPECT_EQ(o.size(), 1u);
  EXPECT_EQ(ById<brGroup>(base, "Other %1").size(), 1u);
  ASSERT_EQ(userNums.Size(), 1);
  EXPECT_STREQ(userTexts[0].Data(), "Other");
}

// A merge-mode read into a model that already holds shells touches only what it made: its own
// layers of one identifier merge, the model's layer of that identifier stays, old shells stay.
TEST_F(AssemblyInto, MergeModeLeavesTheModelsOwnElements) {
  // Puts an L into the model by an earlier read, so that the next one meets a layer of the same
  // identifier that it did not make.
  ASSERT_EQ(ReadAll(Doc("<Layer Id=\"L\"/>"), 1, base), base) << lastError;
  int shells = base->AllShl().Size();
  std::string doc = Doc("<Group Id=\"Part\">" + Tri("s") + "</Group><Layer Id=\"L\" groups=\"Part\"/><Layer Id=\"L\"/>");
  ASSERT_EQ(ReadAll(doc, 0x40 | 1, base), base) << lastError;
  EXPECT_EQ(base->AllShl().Size(), shells + 1);
  // The two new layers became one, which then took a name of its own beside the old one.
  EXPECT_EQ(ById<brLayer>(base, "L").size(), 1u);
  // Exactly one renamed layer shows that the merge came before the renaming; in the other order
  // the two new layers would have got different names and stayed apart.
  ASSERT_EQ(ById<brLayer>(base, "L %1").size(), 1u);
  EXPECT_EQ(ById<brLayer>(base, "L %1")[0]->LyrGrpNum(), 1);
  // Mode 0x40 joins layers, not groups: the new "Part" is renamed like any other clash and the old
  // one keeps its shell.
  EXPECT_EQ(ById<brGroup>(base, "Part").size(), 1u);
  EXPECT_EQ(ById<brGroup>(base, "Part %1").size(), 1u);
  EXPECT_TRUE(part->TopShl());
}

// ---- attributes ----------------------------------------------------------------------------------

// A value of every class through the text form ("value") and the binary form (base64).
TEST_F(Assembly, AttributesOfEveryClassInTextAndBase64) {
  // code is the class number as the document writes it, and value is the attribute the read must
  // reproduce. They differ for code 5, which the kernel holds as class -2.
  struct Case {
    int code;
    brPtr<brAtData> value;
  };
  std::vector<Case> cases;
  // n counts elements of the class, not bytes: 4 for "abc" with its terminator, 1 for a matrix,
  // and the number of inner lists for classes 16 to 18.
  auto add = [&](int code, auto const *data, int n) {
    std::string name = "_+V" + std::to_string(code);
    brPtr<brAtData> a(brAtNewByClass(code == 5 ? -2 : code, name.c_str()));
    a->SetData(data, n);
    cases.push_back({code, a});
  };
  char const chars[] = "abc";
  int const ints[] = {1, -2, 3};
  double const reals[] = {0.5, -1.25};
  brVector const vecs[] = {brVector(1, 2, 3), brVector(4, 5, 6)};
  brMatrix mat;
  mat.Move(brVector(1, 2, 3));
  brArray<brArray<char>> texts;
  // The length includes the terminating zero, and position -1 appends.
  texts.Insert(brArray<char>("a", 2), -1);
  texts.Insert(brArray<char>("bc", 3), -1);
  brArray<brArray<int>> intLists;
  intLists.Insert(brArray<int>(ints, 3), -1);
  brArray<brArray<double>> realLists;
  realLists.Insert(brArray<double>(reals, 2), -1);
  add(0, chars, 4);
  add(1, ints, 3);
  add(2, reals, 2);
  add(3, vecs, 2);
  add(4, &mat, 1);
  add(8, vecs, 2);
  add(9, vecs, 1);
  add(10, &mat, 1);
  add(16, texts.Data(), texts.Size());
  add(17, intLists.Data(), intLists.Size());
  add(18, realLists.Data(), realLists.Size());
  add(5, chars, 3);
  std::string body;
  for (Case const &c : cases) {
    // Skips the two-character type "_+", which the document gives in an attribute of its own:
    // "_+V16" has the key "V16".
    std::string key = c.value->AtName() + 2;
    int n = 0;
    // Encode(1) gives the text form and Encode(0) the binary one. The buffer belongs to the caller
    // and is released with free, so it is copied into a string first.
    char *txt = c.value->Encode(1, &n);
    std::string value(txt, static_cast<size_t>(n));
    std::free(txt);
    while (!value.empty() && (value.back() == ' ' || value.back() == 0)) value.pop_back();
    // Plain text is written into the document as it is, not in its encoded form.
    if (c.code == 0) value = "abc";
    char *bin = c.value->Encode(0, &n);
    std::string b64 = Base64(bin, n);
    std::free(bin);
    // Class 5 carries its raw bytes in base64, without the encoding the other classes use. It has
    // no text form, so the twelve cases make 23 groups.
    if (c.code == 5) b64 = Base64(chars, 3);
    std::string cls = std::to_string(c.code);
    if (c.code != 5)
      body += "<Group Id=\"t" + cls + "\"><Attribute class=\"" + cls + "\" type=\"_+\" key=\"" + key +
              "\" value=\"" + Escaped(value) + "\"/></Group>";
    body += "<Group Id=\"b" + cls + "\"><Attribute class=\"" + cls + "\" type=\"_+\" key=\"" + key + "\">" +
            b64 + "</Attribute></Group>";
  }
  brModel *m = ReadAll(Doc(body));
  ASSERT_TRUE(m) << lastError;
  for (Case const &c : cases) {
    std::string cls = std::to_string(c.code);
    SCOPED_TRACE(cls);
    for (char form : {'t', 'b'}) {
      if (form == 't' && c.code == 5) continue;
      // The identifier joins form and class number: "t16" came through the value attribute, "b16"
      // through base64.
      brGroup *g = ById<brGroup>(m, (form + cls).c_str()).at(0);
      brPtr<brAtData> got = g->FindAttr(c.value->AtName());
      ASSERT_TRUE(got) << form;
      EXPECT_EQ(got->AtClass(), c.code == 5 ? -2 : c.code) << form;
      EXPECT_TRUE(got->IsSame(c.value)) << form;
    }
  }
}

TEST_F(Assembly, AttributesGoToTheElementThatEnclosesThem) {
  // A text value of numbers starts with their count: "1 7" is one int, 7. The attribute "Bad"
  // below claims nine and holds one, so it is refused without failing the read.
  std::string at = "<Attribute class=\"1\" type=\"_+\" key=\"Mark\" value=\"1 7\"/>";
  std::string doc = Doc(
      at + "<Materials><Material Id=\"m\">" + at + "</Material></Materials>"
      "<Links>" + at + "</Links>"
      "<Layer Id=\"L\">" + at + "</Layer>"
      "<Shell Type=\"SS_POLYGON\">" + at + "<XYZ>0 0 0 1 0 0 0 1 0 1 1 0</XYZ><Faces>"
      "<Face ix=\"0 1 2\"/><Face ix=\"1 3 2\">" + at + "</Face></Faces>"
      "<Edges><Edge ix=\"0 1\">" + at + "</Edge></Edges></Shell>"
      "<Attribute class=\"0\" type=\"M+\" key=\"Note\" value=\"kept\"/>"
      "<Attribute class=\"0\" type=\"M+\" key=\"Note\" value=\"second\"/>"
      "<Attribute type=\"M+\" value=\"no key\"/>"
      "<Attribute class=\"1\" type=\"M+\" key=\"Bad\" value=\"9 1\"/>");
  brModel *m = ReadAll(doc);
  ASSERT_TRUE(m) << lastError;
  EXPECT_EQ(Ints(m->FindAttr("_+Mark")), std::vector<int>{7});
  // Of two attributes with one key the first holds here; property mode 4, further down, lets the
  // later one win.
  EXPECT_EQ(std::string(static_cast<char const *>(m->FindAttr("M+Note")->AtData())), "kept");
  EXPECT_FALSE(m->FindAttr("M+Bad"));  // a count the value does not hold
  brLayer *l = ById<brLayer>(m, "L").at(0);
  EXPECT_TRUE(l->FindAttr("_+Mark"));
  brShell *s = m->TopShl();
  EXPECT_TRUE(s->FindAttr("_+Mark"));
  int faces = 0, edges = 0;
  for (brFace *f = s->TopFc(); f; f = f->NextFc()) faces += f->FindAttr("_+Mark") ? 1 : 0;
  for (brEdge *e = s->TopEd(); e; e = e->NextEd()) edges += e->FindAttr("_+Mark") ? 1 : 0;
  // The mark stands inside the second face and the single edge, so a count of 2 would mean that it
  // had leaked to a neighbour.
  EXPECT_EQ(faces, 1);
  EXPECT_EQ(edges, 1);
  // Material indices start at 1, as 0 stands for none.
  brMaterial mt = brPropOp::Cur()->GetMtlTab(m, 1);
  ASSERT_TRUE(mt.PropAttr());
  EXPECT_STREQ(mt.PropAttr()->AtName(), "_+Mark");
  // With the property mode 4 a model attribute is replaced.
  m = ReadAll(doc, 4 | 1);
  ASSERT_TRUE(m) << lastError;
  EXPECT_EQ(std::string(static_cast<char const *>(m->FindAttr("M+Note")->AtData())), "second");
}

TEST_F(Assembly, ElementPropertyListsGetTheirSectionHeader) {
  // Packs texts as the base64 of a class 16 attribute, the form in which the document carries a
  // property list. Each text is stored with its terminating zero, hence the size plus 1.
  auto list = [](std::vector<std::string> const &t) {
    brArray<brArray<char>> v;
    for (auto const &s : t) v.Insert(brArray<char>(s.c_str(), static_cast<int>(s.size()) + 1), -1);
    brPtr<brAtData> a(new brAtCharArray("_*_ElementProperty"));
    a->SetData(v.Data(), v.Size());
    int n = 0;
    char *b = a->Encode(0, &n);
    std::string r = Base64(b, n);
    std::free(b);
    return r;
  };
  std::string doc = Doc("<Group Id=\"old\"><Attribute class=\"16\" type=\"_*\" key=\"_ElementProperty\">" +
                        list({"Material", "text", "Steel"}) + "</Attribute></Group>"
                        "<Group Id=\"new\"><Attribute class=\"16\" type=\"_*\" key=\"_ElementProperty\">" +
                        list({"", "section", "Mine", "Material", "text", "Steel"}) + "</Attribute></Group>");
  // The first list starts straight with a property and must get a three-text header in front,
  // growing from three texts to six. The second already starts with a section and must come back
  // unchanged.
  brModel *m = ReadAll(doc);
  ASSERT_TRUE(m) << lastError;
  EXPECT_EQ(Texts(ById<brGroup>(m, "old").at(0)->FindAttr("_*_ElementProperty")),
            (std::vector<std::string>{"", "section", "Pro/E", "Material", "text", "Steel"}));
  EXPECT_EQ(Texts(ById<brGroup>(m, "new").at(0)->FindAttr("_*_ElementProperty")),
            (std::vector<std::string>{"", "section", "Mine", "Material", "text", "Steel"}));
}

// ---- texture placement and the coordinate system -----------------------------------------------

TEST_F(Assembly, TexturePlacementReachesTheFacesAfterIt) {
  // Faces without a texture lose their placement when the step closes: every face has one.
  std::string doc = Doc(
      "<Textures><Texture Id=\"t\" url=\"t.png\"/></Textures>"
      "<Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0 1 1 0 2 0 0</XYZ><Faces><Texture Ref=\"t\"/>"
      "<Face ix=\"0 1 2\"/>"
      "<TextureProjection prjType=\"sphere\"/>"
      "<Face ix=\"1 3 2\"/><Face ix=\"1 4 3\"><TextureTransform rotation=\"1.5708\"/></Face>"
      "</Faces></Shell>"
      "<Shell Type=\"SS_POLYGON\"><XYZ>0 0 0 1 0 0 0 1 0</XYZ><Faces><Texture Ref=\"t\"/><Face ix=\"0 1 2\">"
      "<TextureTransform center=\"0.5 0.5\" rotation=\"3.14159265358979\" scale=\"2 1\"/></Face></Faces></Shell>"
      "<TextureTransform rotation=\"1\"/>");
  // The last TextureTransform stands outside any shell, so it has no face to go to; the read must
  // still succeed.
  brModel *m = ReadAll(doc);
  ASSERT_TRUE(m) << lastError;
  brPropOp *op = brPropOp::Cur();
  // Shells are listed newest first.
  brShell *s1 = m->TopShl()->NextShl();
  int prj = 0, turned = 0;
  for (brFace *f = s1->TopFc(); f; f = f->NextFc()) {
    if (brPtr<brAtData> p = f->FindAttr("F@TxtPrj")) {
      prj++;
      brMatrix pm = op->GetTxtPrj(f);
      // The sphere projection reads back as type 2 with a unit matrix, since the document gave no
      // placement for it.
      EXPECT_EQ(pm.PrjType(), 2);
      EXPECT_TRUE(pm.IsUnit(1e-12));
    }
    if (f->FindAttr("F@TxtTrs")) {
      turned++;
      brMatrix t = op->GetTxtTrs(f, nullptr);
      // An exact quarter turn: (1, 0) goes to (0, 1).
      EXPECT_NEAR(t.M(0, 0), 0.0, 1e-15);
      // The tolerance needs the snapped angle: with 1.5708 taken literally, the diagonal entry
      // would be about -3.7e-6 instead of zero.
      EXPECT_NEAR(t.M(0, 1), 1.0, 1e-15);
    }
  }
  // The projection holds for the faces that follow it and not for the one before, so two of three
  // have it. The transform sits inside the third face and stays with that one.
  EXPECT_EQ(prj, 2);
  EXPECT_EQ(turned, 1);
  brShell *s2 = m->TopShl();
  brFace *f2 = nullptr;
  for (brFace *f = s2->TopFc(); f; f = f->NextFc())
    if (f->FindAttr("F@TxtTrs")) f2 = f;
  ASSERT_TRUE(f2);
  brVector c;
  // The centre comes back through the second argument, apart from the matrix, which already
  // contains its effect.
  brMatrix t = op->GetTxtTrs(f2, &c);
  EXPECT_NEAR(c.X(), 0.5, 1e-12);
  EXPECT_NEAR(c.Y(), 0.5, 1e-12);
  // (1, 0.5) lies 0.5 right of the centre; scaled to 1 and turned half round: (-0.5, 0.5).
  double x = 1 * t.M(0, 0) + 0.5 * t.M(1, 0) + t.M(3, 0), y = 1 * t.M(0, 1) + 0.5 * t.M(1, 1) + t.M(3, 1);
  EXPECT_NEAR(x, -0.5, 1e-9);
  EXPECT_NEAR(y, 0.5, 1e-9);
}

// Angles written to five decimals come back exact unless the root asks for double precision;
// the windows run from the exact value to its rounding.
TEST_F(Assembly, AnglesSnapToTheirExactValues) {
  // The window lies above the exact value where rounding went up (1.5708 for half of pi) and below
  // it where rounding went down (3.14159 for pi). 1.5707 falls short of its window and 6.2832 lies
  // beyond 6.28319, so both must come back as written.
  struct Case {
    char const *angle;
    char const *precision;
    double want;
  } cases[] = {
      {"1.5708", "", kPi / 2},          {"1.5707", "", 1.5707},
      {"1.5708", "double", 1.5708},     {"3.14159", "", kPi},
      {"3.1415", "", 3.1415},           {"4.71239", "", 3 * kPi / 2},
      {"6.28319", "", 2 * kPi},         {"6.2832", "", 6.2832},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(std::string(c.angle) + " " + c.precision);
    // An empty precision leaves the attribute out altogether, which is not the same document as
    // one with an empty value.
    std::string root = *c.precision ? std::string("<XVL3 version=\"3\" precision=\"") + c.precision + "\">"
                                    : std::string("<XVL3 version=\"3\">");
    brModel *m = ReadAll(root + "<CrdSys rotation=\"0 0 1 " + c.angle + "\"/></XVL3>");
    ASSERT_TRUE(m) << lastError;
    // GetCrdSys takes no model and answers for the current one, so the model just read is made
    // current around the call and the earlier one is put back for the next round.
    brModel *prev = brCurWorld->EulerCell.InUse->SetCurMdl(m);
    brMatrix got = brPropOp::Cur()->GetCrdSys(0);
    brCurWorld->EulerCell.InUse->SetCurMdl(prev);
    brMatrix want;
    want.Rotate(brVector(0, 0, 1), c.want);
    for (int r = 0; r < 4; r++)
      for (int k = 0; k < 4; k++) EXPECT_NEAR(got.M(r, k), want.M(r, k), 1e-12) << r << k;
  }
}

TEST_F(Assembly, TheLastCoordinateSystemHolds) {
  brModel *m = ReadAll(Doc("<CrdSys translation=\"1 2 3\"/><CrdSys translation=\"4 5 6\"/>"));
  ASSERT_TRUE(m) << lastError;
  brModel *prev = brCurWorld->EulerCell.InUse->SetCurMdl(m);
  brMatrix c = brPropOp::Cur()->GetCrdSys(0);
  brCurWorld->EulerCell.InUse->SetCurMdl(prev);
  // The later system replaces the earlier one; had the two been combined, x would be 5 and z would
  // be 9.
  EXPECT_EQ(c.M(3, 0), 4.0);
  EXPECT_EQ(c.M(3, 2), 6.0);
}

}  // namespace
