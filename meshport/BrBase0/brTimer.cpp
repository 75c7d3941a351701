// Stopwatches, the named-timer table and the text of tick counts.
#include "brTimer.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kTimeRoom = 512;   // text of one tick count
constexpr int kEntryRoom = 1024; // text of one dumped entry; longer entries are left out
constexpr int kMaxLevel = 256;

brArray<char> Chars(char const *text) {
  return brArray<char>(text, static_cast<int>(std::strlen(text)) + 1);
}

// q = a / d truncated, r = a - (d x q truncated); both 0 for a divisor below 1.
void Split(std::int64_t a, double d, std::int64_t &q, std::int64_t &r) {
  if (d >= 1.0) {
    q = static_cast<std::int64_t>(static_cast<double>(a) / d);
    r = a - static_cast<std::int64_t>(d * static_cast<double>(q));
  } else {
    q = 0;
    r = 0;
  }
}

}  // namespace

// Constant initialisation makes the table usable by code that already runs during static
// initialisation elsewhere.
constinit brArray<brTimerEntry> brTimerTab;
std::int64_t brTimerFreq = 0;

std::int64_t brTimeFreq() {
  using P = std::chrono::steady_clock::period;
  return P::den / P::num;
}

std::int64_t brTimeCount() {
  return static_cast<std::int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

brTimer::brTimer(int index, int startNow)
    : m_start(0), m_last(0), m_total(0), m_entry(-1), m_count(0), m_linked(nullptr) {
  if (brTimerFreq == 0) brTimerFreq = brTimeFreq();
  // An index outside the table leaves the timer without an entry instead of failing. The position
  // is kept, not an address, because brTimerRegister may move the entries when it resizes the
  // table.
  if (index >= 0 && index < brTimerTab.Size()) m_entry = index;
  if (startNow) Start();
}

// Stop also adds the measured period to linked, so that timer has to outlive this one.
brTimer::brTimer(brTimer *linked, int startNow)
    : m_start(0), m_last(0), m_total(0), m_entry(-1), m_count(0), m_linked(linked) {
  if (brTimerFreq == 0) brTimerFreq = brTimeFreq();
  if (startNow) Start();
}

brTimer::~brTimer() {
  Stop();
  // Checked again because brTimerClearAll may have emptied the table since construction. A period
  // still running was ended by Stop just before and is included.
  if (m_entry >= 0 && m_entry < brTimerTab.Size()) {
    brTimerEntry &e = brTimerTab[m_entry];
    e.Count += m_count;
    e.Time += m_total;
  }
}

void brTimer::Stop() {
  // A start of 0 marks a timer that is not running, so a second Stop adds no period.
  if (m_start == 0) return;
  std::int64_t elapsed = brTimeCount() - m_start;
  m_last = elapsed;
  m_start = 0;
  m_total += elapsed;
  ++m_count;
  if (m_linked) {
    m_linked->m_last = elapsed;
    m_linked->m_total += elapsed;
    ++m_linked->m_count;
  }
}

std::int64_t brTimer::Last(int stopFirst) {
  if (stopFirst) Stop();
  return m_last;
}

brArray<char> brTimer::LastStr(int stopFirst) { return brTimeStr(Last(stopFirst)); }
brArray<char> brTimer::TotalStr() const { return brTimeStr(m_total); }
brArray<char> brTimer::AverageStr() const { return brTimeStr(Average()); }

// At 1000000000 ticks a second, 1234567890 splits into 1 s, 234 ms, 567 us and 890 ns, printed as
// 1:234:567:890. Each Split hands its remainder to the next. While brTimerFreq is still 0, before
// the first timer is made, all parts are 0 and the plain tick count is printed.
brArray<char> brTimeStr(std::int64_t t) {
  double f = static_cast<double>(brTimerFreq);
  std::int64_t s, ms, us, ns, r;
  Split(t, f, s, r);
  Split(r, f * 0.001, ms, r);
  Split(r, f * 1e-6, us, r);
  Split(r, f * 1e-9, ns, r);
  char buf[kTimeRoom];
  // The finest part that is not zero picks the form: 5 ms give 0:005, two full seconds give 2sec.
  if (ns)
    std::snprintf(buf, sizeof buf, "%d:%.3d:%.3d:%.3d", int(s), int(ms), int(us), int(ns));
  else if (us)
    std::snprintf(buf, sizeof buf, "%d:%.3d:%.3d", int(s), int(ms), int(us));
  else if (ms)
    std::snprintf(buf, sizeof buf, "%d:%.3d", int(s), int(ms));
  else if (s)
    std::snprintf(buf, sizeof buf, "%dsec", int(s));
  else
    std::snprintf(buf, sizeof buf, "%dtick", static_cast<int>(static_cast<std::uint32_t>(t)));
  return Chars(buf);
}

int brTimerRegister(char const *name) {
  brTimerEntry e;
  if (name) e.Name = Chars(name);
  int index = brTimerTab.Size();
  brTimerTab.Resize(index + 1);
  brTimerTab[index] = e;
  return index;
}

void brTimerReset(int index) {
  if (index < 0 || index >= brTimerTab.Size()) return;
  brTimerEntry &e = brTimerTab[index];
  e.TotalCount += e.Count;
  e.TotalTime += e.Time;
  e.Count = 0;
  e.Time = 0;
}

// Indices start from 0 again afterwards, so one handed out earlier may then name a different
// entry.
void brTimerClearAll() { brTimerTab.Clear(); }

brArray<char> brTimerDump(int level, int index) {
  if (level > kMaxLevel) level = kMaxLevel;
  char indent[4 * kMaxLevel + 1];
  int width = level < 1 ? 0 : 4 * level;
  std::memset(indent, ' ', static_cast<std::size_t>(width));
  indent[width] = '\0';

  brArray<char> out;
  int from = 0, to = brTimerTab.Size();
  if (index != -1) {
    from = index;
    to = index + 1;
    if (index < 0 || index >= brTimerTab.Size()) to = from;
  }
  for (int i = from; i < to; ++i) {
    brTimerEntry const &e = brTimerTab[i];
    int c = e.Count ? e.Count : 1;
    int C = e.TotalCount ? e.TotalCount : 1;
    char const *name = e.Name.Size() > 0 ? e.Name.Data() : "";
    char buf[kEntryRoom];
    // The arrays returned by brTimeStr live until this whole statement ends, so their Data
    // pointers hold through the call.
    int n = std::snprintf(buf, sizeof buf,
                          "%s[%d]:\n%s\tname:\t%s\n%s\tcurr:\tc=%d t=%s a=%s\n%s\ttotal:\tc=%d t=%s a=%s\n",
                          indent, i, indent, name, indent, c, brTimeStr(e.Time).Data(),
                          brTimeStr(e.Time / c).Data(), indent, C, brTimeStr(e.TotalTime).Data(),
                          brTimeStr(e.TotalTime / C).Data());
    if (n < 0 || n >= kEntryRoom) continue;
    // Entries go in without their terminators; the single one added after the loop makes even an
    // empty dump a C string.
    out.Insert(buf, n, -1);
  }
  char nul = '\0';
  out.Insert(nul, -1);
  return out;
}
