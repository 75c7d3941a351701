// Journal blocks: the layout written, reading into another model in the same state (kept or
// transient), the checks of header, table and records, and that a block refused for any reason
// leaves the history and the model as they were.
#include <cstring>

#include "hst_test_env.h"

namespace {

std::string Str(brArray<char> const &a) { return std::string(a.Data() ? a.Data() : "", static_cast<std::size_t>(a.Size())); }
brArray<char> Arr(std::string const &s) { return brArray<char>(s.data(), static_cast<int>(s.size())); }

int Steps(brHistory const *h) {
  int k = 0;
  for (brNode *n = h->RtNode(); n; n = n->ChNode()) ++k;
  return k;
}

}  // namespace

class JournalTest : public HstTest {
protected:
  void SetUp() override {
    HstTest::SetUp();
    for (brElType t : {EL_VERTEX, EL_HALF, EL_EDGE, EL_FACE, EL_SURFACE}) SetMax(t, 10 + t);
    writer = new brHistory(1, model);
    writer->RtNode()->SetNdMax(model);
    other = brTpBuild::NewModel(world);
    for (brElType t : {EL_VERTEX, EL_HALF, EL_EDGE, EL_FACE, EL_SURFACE}) brTpBuild::SetMaxID(other, t, 10 + t);
    reader = new brHistory(1, other);
  }
  void TearDown() override {
    delete reader;
    HstTest::TearDown();
  }
  // A written step of the given mode with two records.
  std::string Written(int mode) {
    writer->Open(0, mode);
    writer->RecMEV(1, 2, 3, 4, 5);
    writer->RecXCHGHF(6);
    writer->CtNode()->SetNdMax(model);  // as the history operations leave it
    brArray<char> out;
    writer->Close(0, &out);
    return Str(out);
  }
  // Reads into the other model; on refusal checks that nothing changed and answers the error.
  std::string Read(std::string const &block) {
    brNode *ct = reader->CtNode();
    int steps = Steps(reader);
    std::size_t logged = basic.log.size();
    try {
      reader->Read(Arr(block));
    } catch (brError const &e) {
      EXPECT_EQ(reader->CtNode(), ct);
      EXPECT_EQ(Steps(reader), steps);
      EXPECT_EQ(reader->HstStat(), brHstClosed);
      // A refused block replays nothing, or puts back what it replayed.
      int net = 0;
      for (std::size_t i = logged; i < basic.log.size(); ++i) net += basic.log[i].rfind("MEV", 0) == 0 ? 1 : basic.log[i].rfind("KEV", 0) == 0 ? -1 : 0;
      EXPECT_EQ(net, 0);
      return e.ErrName();
    }
    return "read";
  }
  brHistory *writer = nullptr;
  brModel *other = nullptr;
  brHistory *reader = nullptr;
};

TEST_F(JournalTest, LayoutOfAWrittenBlock) {
  writer->Open(0, 0);
  brArray<char> out;
  writer->Close(0, &out);
  std::string b = Str(out);
  ASSERT_EQ(b.size(), 288u);
  EXPECT_EQ(b.substr(0, 57), "Brevane History Data: TOP;  Release 2, Format 2, Mode 2 *");
  EXPECT_EQ(b.substr(57, 19), std::string(18, '*') + "\n");
  EXPECT_EQ(b.substr(76, 8), std::string("PNode  \0", 8));
  int t[32];
  std::memcpy(t, b.data() + 84, sizeof t);
  EXPECT_EQ(t[EL_HALF - 16], 10 + EL_HALF);
  EXPECT_EQ(t[EL_SURFACE - 16], 10 + EL_SURFACE);
  EXPECT_EQ(t[6], 0);
  EXPECT_EQ(b.substr(212), "Brevane History Data: END; " + std::string(48, '*') + "\n");
  std::string m1 = Written(1);
  EXPECT_EQ(m1.substr(0, 56), "Brevane History Data: TOP;  Release 2, Format 2, Mode 1 ");
  EXPECT_EQ(m1.size(), 288u + 28u + 12u);
  // Close appends; it does not empty the array first.
  writer->Open(0, 1);
  brArray<char> twice = Arr("x");
  writer->Close(0, &twice);
  EXPECT_EQ(twice.Size(), 289);
}

TEST_F(JournalTest, JournalStepIsKeptTransientIsNot) {
  std::string b1 = Written(1);
  EXPECT_EQ(Read(b1), "read");
  EXPECT_EQ(basic.log, (std::vector<std::string>{"MEV 1 2 3 4 5", "XCHGHF 6"}));
  EXPECT_EQ(Steps(reader), 2);
  reader->Undo();
  EXPECT_EQ(basic.Last(), "KEV 1 2 3 4 5");
  // Transient: applied, no step, the redo side kept.
  std::string b2 = Written(0);
  basic.log.clear();
  EXPECT_EQ(Read(b2), "read");
  EXPECT_EQ(basic.log.size(), 2u);
  EXPECT_EQ(Steps(reader), 2);
  EXPECT_EQ(reader->CtNode(), reader->RtNode());
  reader->Redo();
  // An empty step reads as an empty step, or as nothing.
  writer->Open(0, 1);
  brArray<char> empty;
  writer->Close(0, &empty);
  EXPECT_EQ(Read(Str(empty)), "read");
  EXPECT_EQ(Steps(reader), 3);
  EXPECT_EQ(reader->CtNode()->OpNum(), 0);
}

TEST_F(JournalTest, HeaderTableAndEndChecks) {
  std::string good = Written(1);
  auto with = [&](std::size_t at, std::string const &s) { return good.substr(0, at) + s + good.substr(at + s.size()); };
  struct Case {
    std::string block;
    char const *err;
  } cases[] = {
      {with(36, "1"), "brErrInvVersion"},
      {with(36, "3"), "brErrInvVersion"},
      {with(46, "1"), "brErrInvFormat"},
      {with(54, "0"), "brErrInvFormat"},
      {with(0, "X"), "brErrInvFormat"},
      {with(76, "QNode"), "brErrInvFormat"},
      {with(84 + 4 * (EL_EDGE - 16), std::string("\x7f", 1)), "brErrInvFormat"},  // one table entry
      {good + "X", "brErrInvFormat"},
      {good.substr(0, good.size() - 76), "brErrInvFormat"},
      {good.substr(0, 100), "brErrInvFormat"},
      {with(212, "QQQ    "), "brErrInvFormat"},
  };
  for (Case const &c : cases) EXPECT_EQ(Read(c.block), c.err);
  EXPECT_TRUE(basic.log.empty());
  EXPECT_EQ(Read(good), "read");
}

TEST_F(JournalTest, TextBlocksReadWithTheirFinalZeroByte) {
  std::string rec1 = Text(*New<brOpMEV>(1, 2, 3, 4, 5)), rec2 = Text(*New<brOpXCHGHF>(6));
  std::string table = "PNode  ";
  for (int i = 0; i < 32; ++i) table += "\t" + std::to_string(i == EL_HALF - 16 || i == EL_VERTEX - 16 || i == EL_EDGE - 16 || i == EL_FACE - 16 || i == EL_SURFACE - 16 ? 10 + 16 + i : 0);
  std::string head = "Brevane History Data: TOP;  Release 2, Format 3, Mode 1 ";
  head += std::string(75 - head.size(), '*') + "\n";
  std::string end = "Brevane History Data: END; " + std::string(48, '*') + "\n";
  std::string body = head + table + "\n" + rec1 + "\r\n  " + rec2 + "\n";
  EXPECT_EQ(Read(body + end), "brErrInvFormat");  // no zero byte
  EXPECT_EQ(Read(body + end + std::string(2, '\0')), "brErrInvFormat");
  EXPECT_EQ(Read(body + end + std::string(1, '\0')), "read");
  EXPECT_EQ(basic.log, (std::vector<std::string>{"MEV 1 2 3 4 5", "XCHGHF 6"}));
}

// Any block cut short or with a byte changed is read whole or refused without a trace.
TEST_F(JournalTest, DamagedBlocksChangeNothing) {
  world->RegAttr(Ints("F@MtlIdx", {0}));
  writer->Open(0, 1);
  writer->RecMEV(1, 2, 3, 4, 5);
  writer->RecSETAT(7, EL_FACE, Ints("F@MtlIdx", {1, 2, 3}));
  writer->RecTRSGRP(2, brMatrix());
  brArray<char> out;
  writer->Close(0, &out);
  std::string good = Str(out);
  for (std::size_t cut = 0; cut < good.size(); cut += 3) {
    std::string r = Read(good.substr(0, cut));
    EXPECT_NE(r, "read") << cut;
  }
  for (std::size_t at = 76; at < good.size(); ++at) {
    std::string b = good;
    b[at] = static_cast<char>(b[at] ^ 0x5a);
    std::string r = Read(b);
    if (r == "read") reader->Undo();
  }
}

TEST_F(JournalTest, ARecordThatNamesNothingIsRefusedAndPutBack) {
  std::string b = Written(1);
  basic.poison = 6;  // the second record's number names nothing in the reading model
  EXPECT_EQ(Read(b), "brErrInvFormat");
  EXPECT_EQ(basic.log, (std::vector<std::string>{"MEV 1 2 3 4 5", "KEV 1 2 3 4 5"}));
  basic.poison = 0x7fffffff;
  // A model in another state does not take the block at all.
  brTpBuild::SetMaxID(other, EL_EDGE, 99);
  EXPECT_EQ(Read(b), "brErrInvFormat");
}
