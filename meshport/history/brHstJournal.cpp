// The journal block of one history step: a 76-byte header line, the maximum-id table of the
// state before the step, the step's records and a 76-byte end line. Written in binary form;
// read in binary or text form, every count, name and number checked before anything changes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../BrModel0/brCodecIO.h"
#include "brError.h"
#include "brHistory.h"
#include "brModel.h"
#include "brOpData.h"
#include "brReplay.h"

namespace {

constexpr char kSrc[] = "brHstJournal";
constexpr int kLineHead = 410;      // header text, format or mode
constexpr int kLineRelease = 420;   // release other than 2
constexpr int kLineTable = 430;     // table name or values
constexpr int kLineRecord = 440;    // a record no prototype reads
constexpr int kLineEnd = 450;       // end line missing or bytes after it
constexpr int kLineReplay = 460;    // a record that names what the model does not have
constexpr int kLineNoBuf = 470;

constexpr char kTop[] = "Brevane History Data: TOP;";
constexpr char kEnd[] = "Brevane History Data: END;";
constexpr int kTagLen = 26;
constexpr int kLine = 76;
constexpr char kTable[] = "PNode  ";

// A 76-byte line: the text, one blank, '*' up to byte 75, a newline.
void PutLine(brArray<char> &out, char const *text) {
  char line[kLine];
  int n = static_cast<int>(std::strlen(text));
  std::memcpy(line, text, static_cast<std::size_t>(n));
  line[n] = ' ';
  for (int i = n + 1; i < kLine - 1; ++i) line[i] = '*';
  line[kLine - 1] = '\n';
  out.Insert(line, kLine, -1);
}

[[noreturn]] void Bad(int line) { throw brErrInvFormat(kSrc, line); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void brHistory::WriteBlock(brNode *step, int mode, brArray<char> &out) {
  PutLine(out, mode == 1 ? "Brevane History Data: TOP;  Release 2, Format 2, Mode 1"
                         : "Brevane History Data: TOP;  Release 2, Format 2, Mode 2");
  char work[1024];
  brIO::Writer w{0, work, static_cast<int>(sizeof work)};
  int const *max = step->m_pr ? step->m_pr->m_max : step->m_max;
  if (!(w.Chars(kTable, 7) && w.Put(brStrInt, 8, max) && w.Put(brStrInt, 8, max + 8) &&
        w.Put(brStrInt, 8, max + 16) && w.Put(brStrInt, 8, max + 24)))
    throw brErrNoMemory(kSrc, kLineNoBuf);
  out.Insert(work, w.pos, -1);
  std::vector<brPtr<brOpData>> &ops = step->m_ops;
  for (std::size_t i = 0; i < ops.size();) {
    brOpData *op = ops[i];
    if (!op->IsValid()) {
      ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    int len = 0;
    char *buf = op->Encode(0, 0, &len);
    if (buf && len > 0) {
      try {
        out.Insert(buf, len, -1);
      } catch (...) {
        std::free(buf);
        throw;
      }
    }
    std::free(buf);
    if (op->IsTemp())
      ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  PutLine(out, kEnd);
}

brArray<brPtr<brOpData>> brHistory::ParseBlock(brArray<char> const &block, int &mode) const {
  char const *b = block.Data();
  int size = block.Size();
  if (!b || size < kLine || std::memcmp(b, kTop, kTagLen) != 0) Bad(kLineHead);
  // The numbers stand inside the header line; scan a bounded copy of it.
  char head[kLine - kTagLen + 1];
  std::memcpy(head, b + kTagLen, kLine - kTagLen);
  head[kLine - kTagLen] = '\0';
  int release = 0, format = 0;
  mode = 0;
  if (std::sscanf(head, "  Release %d, Format %d, Mode %d", &release, &format, &mode) < 3)
    Bad(kLineHead);
  if (release != 2) throw brErrInvVersion(kSrc, kLineRelease);
  if ((format != 2 && format != 3) || (mode != 1 && mode != 2)) Bad(kLineHead);
  int text = format == 3;

  brIO::Reader r{text, b, size};
  r.pos = kLine;
  char name[8] = {};
  if (!r.Get(brStrChar, 7, name) || r.Left() < 1 || std::memcmp(name, kTable, 7) != 0)
    Bad(kLineTable);
  int max[32];
  if (!r.Get(brStrInt, 32, max) || r.Left() < 1) Bad(kLineTable);
  // The block applies only to a model in the state the writing model was in before the step.
  int now[32];
  brNode::MaxOf(m_mdl, now);
  if (std::memcmp(max, now, sizeof max) != 0) Bad(kLineTable);

  brReplay *basic = brReplay::World();
  basic->MakeOpProto();
  brArray<brPtr<brOpData>> recs;
  for (;;) {
    if (text)
      while (r.Left() > 0 && IsBlank(r.buf[r.pos])) ++r.pos;
    if (r.Left() < 1) Bad(kLineEnd);
    if (r.Left() >= kLine && std::memcmp(r.buf + r.pos, kEnd, kTagLen) == 0) {
      int after = r.Left() - kLine;
      bool ok = text ? (after == 1 && r.buf[size - 1] == '\0') : after == 0;
      if (!ok) Bad(kLineEnd);
      break;
    }
    int used = 0;
    brOpData *rec = basic->ReadRecord(2, text, 0, r.buf + r.pos, r.Left(), &used);
    if (!rec) Bad(kLineRecord);
    recs.Insert(brPtr<brOpData>(rec), -1);
    r.pos += used;
  }
  return recs;
}

void brHistory::Read(brArray<char> const &text) {
  Check(false, true);
  int mode = 0;
  brArray<brPtr<brOpData>> recs = ParseBlock(text, mode);
  Apply(recs, mode == 2);
}

void brHistory::Apply(brArray<brPtr<brOpData>> const &recs, brBool transient, brBool tryFirst) {
  Check(false, true);
  // The records are tried on a copy of the model first: a record that fits the format but not
  // the model fails there, before anything here has changed. Taking back a replay that failed
  // half way (below) is only the fallback for an object that makes no copy; it cannot put back
  // what a record that does not fit did before a later one failed. A scratch model that is
  // thrown away when this fails needs no copy.
  try {
    if (tryFirst && recs.Size() > 0) brReplay::World()->TrialReplay(recs);
  } catch (brErrInvBasic const &) {
    throw brErrInvFormat(kSrc, kLineReplay);
  }
  // Nothing has changed so far. The redo side is kept aside until the records have replayed,
  // so that a replay that fails can leave the history as it was.
  brNode *prev = m_ct;
  brNode *saved = prev->m_ch;
  brNode *step = NewNode();
  prev->m_sv = saved;
  step->SetOps(recs);
  m_mark = m_nest = 0;
  m_ct = prev;
  try {
    Replay(step, false);
  } catch (brErrInvBasic const &) {
    DropAfter(prev);
    prev->m_ch = saved;
    prev->m_sv = nullptr;
    throw brErrInvFormat(kSrc, kLineReplay);
  } catch (...) {
    DropAfter(prev);
    prev->m_ch = saved;
    prev->m_sv = nullptr;
    throw;
  }
  prev->m_sv = nullptr;
  if (transient) {
    // Transient: the model keeps the changes, the history no step for them.
    DropAfter(prev);
    prev->m_ch = saved;
    m_ct = prev;
    return;
  }
  m_ct = step;
  if (saved) DropChain(saved, step);
}
