// Damaged journal blocks read into a model that already holds a solid: whatever is wrong with a
// block (cut short, a byte changed, numbers that name the wrong elements, records that fit the
// format but not the model), the read is refused and the model and its history are exactly as
// they were, unlocked, and still take the block that fits.
#include <cstdlib>
#include <cstring>

#include "brHistory.h"
#include "brHstOp0.h"
#include "topo_fixture.h"

namespace {

std::string Str(brArray<char> const &a) {
  return std::string(a.Data() ? a.Data() : "", static_cast<size_t>(a.Size()));
}
brArray<char> Arr(std::string const &s) {
  return brArray<char>(s.data(), static_cast<int>(s.size()));
}

class JournalTest : public TopoTest {
protected:
  // A cube with one dangling edge, built in steps; then one more step (the dangling edge
  // killed) is journalled and undone again, so that its block fits the model.
  void SetUp() override {
    TopoTest::SetUp();
    bas->NewLcHst(m);
    hop = w->HstOpCell.InUse;
    hop->OpenHst(m, 0, 1);
    std::vector<brVertex *> v;
    Cube(v);
    brPoint p = P(2, 2, 2);
    brHalf *a = Hf(v[6], v[7]);
    eu->MEV(a, &p, nullptr);
    tip = a->PrevHf();  // from the new vertex back
    hop->CloseHst(m, nullptr);
    hop->OpenHst(m, 0, 1);
    eu->KEV(tip, nullptr, nullptr);
    brHistory *h = m->LcHst();
    for (int i = 0; i < h->CtNode()->OpNum(); i++) {
      int len = 0;
      char *t = h->CtNode()->Op(i)->Encode(1, 0, &len);
      recs.emplace_back(t, static_cast<size_t>(len));
      std::free(t);
    }
    brArray<char> b;
    hop->CloseHst(m, &b);
    good = Str(b);
    after = State(m);
    hop->UndoHst(m);
    before = State(m);
    ct = h->CtNode();
    redo = ct->ChNode();
    brNode::MaxOf(m, max);
  }

  // A text block over the model's present maximum ids with the given records.
  std::string TextBlock(std::vector<std::string> const &body) const {
    std::string head = "Brevane History Data: TOP;  Release 2, Format 3, Mode 1 ";
    head += std::string(75 - head.size(), '*') + "\n";
    std::string out = head + "PNode  ";
    for (int i = 0; i < 32; i++) out += "\t" + std::to_string(max[i]);
    out += "\n";
    for (auto const &r : body) out += r + "\n";
    return out + "Brevane History Data: END; " + std::string(48, '*') + "\n" + std::string(1, '\0');
  }

  // The record text with its n-th number (0 the first after the name) replaced.
  static std::string WithNumber(std::string rec, int n, int value) {
    size_t at = 7;
    for (int k = 0;; k++) {
      at = rec.find_first_of("-0123456789", at);
      size_t end = std::min(rec.find_first_not_of("-0123456789", at), rec.size());
      if (k == n) return rec.substr(0, at) + std::to_string(value) + rec.substr(end);
      at = end;
    }
  }
  int Find(char const *name) const {
    std::string padded = name;
    padded.resize(7, ' ');
    for (size_t i = 0; i < recs.size(); i++)
      if (recs[i].compare(0, 7, padded) == 0) return static_cast<int>(i);
    return -1;
  }

  // Reads the block; answers the error's name, or "read". Whatever happens, a refused block
  // leaves the model, the current step, its redo side and the state of the history alone.
  std::string Read(std::string const &block) {
    brHistory *h = m->LcHst();
    try {
      hop->ReadHst(m, Arr(block));
    } catch (brError const &e) {
      EXPECT_EQ(State(m), before);
      EXPECT_EQ(h->CtNode(), ct);
      EXPECT_EQ(ct->ChNode(), redo);
      EXPECT_EQ(h->HstStat(), brHstClosed);
      return e.ErrName();
    } catch (...) {
      ADD_FAILURE() << "not a kernel error";
      return "other";
    }
    return "read";
  }

  brHstOp *hop = nullptr;
  brHalf *tip = nullptr;
  std::vector<std::string> recs;
  std::string good, before, after;
  brNode *ct = nullptr, *redo = nullptr;
  int max[32] = {};
};

TEST_F(JournalTest, TheFittingBlockIsReadInTextAndBinary) {
  ASSERT_GE(Find("KEV"), 0);
  EXPECT_EQ(Read(TextBlock(recs)), "read");
  EXPECT_EQ(State(m), after);
  hop->UndoHst(m);
  EXPECT_EQ(State(m), before);
  EXPECT_EQ(Read(good), "read");
  EXPECT_EQ(State(m), after);
}

TEST_F(JournalTest, BlocksCutShortOrWithAByteChangedChangeNothing) {
  for (size_t cut = 1; cut < good.size(); cut += 5) EXPECT_NE(Read(good.substr(0, cut)), "read");
  for (size_t at = 76; at < good.size(); ++at) {
    std::string b = good;
    b[at] = static_cast<char>(b[at] ^ 0x21);
    if (Read(b) == "read") {
      // A change the records still make sense with: undone, the model is as it was.
      hop->UndoHst(m);
      ASSERT_EQ(State(m), before) << at;
      ct = m->LcHst()->CtNode();
      redo = ct->ChNode();
    }
  }
}

// Records that the reader decodes but that do not fit this model. The first ones of each block
// replay without complaint; a later one fails, and what the first ones did must not stay.
TEST_F(JournalTest, RecordsThatDoNotFitTheModelChangeNothing) {
  int kev = Find("KEV");
  ASSERT_GE(kev, 0);
  std::vector<std::string> const all = recs;
  std::string missing = "XCHGHF \t999";
  auto replaced = [&](int at, std::string const &r) {
    std::vector<std::string> v = all;
    v[static_cast<size_t>(at)] = r;
    return v;
  };
  auto plus = [&](std::vector<std::string> v, std::string const &r) {
    v.push_back(r);
    return v;
  };
  struct Case {
    char const *what;
    std::vector<std::string> body;
  } cases[] = {
      {"an element that is not there at the end", plus(all, missing)},
      {"an element that is not there first", replaced(0, missing)},
      // The vertex and the edge that the undo of the kill would bring back are named as ones
      // the model still has: the kill itself goes through, its inverse could not.
      {"a kill that names a live edge", plus(replaced(kev, WithNumber(all[size_t(kev)], 3, 1)), missing)},
      {"a kill that names a live vertex", plus(replaced(kev, WithNumber(all[size_t(kev)], 4, 1)), missing)},
      {"a kill that names its half-edges twice",
       plus(replaced(kev, WithNumber(all[size_t(kev)], 2, 1)), missing)},
      {"the counters lowered first", plus({"SETMAX \t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0"}, missing)},
      {"the same kill twice", plus(all, all[size_t(kev)])},
  };
  for (Case const &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Read(TextBlock(c.body)), "brErrInvFormat");
  }
  // Still the model the fitting block was made for.
  EXPECT_EQ(Read(good), "read");
  EXPECT_EQ(State(m), after);
}

}  // namespace
