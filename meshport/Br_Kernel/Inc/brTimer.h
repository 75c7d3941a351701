// Timing counters: stopwatches on the high-resolution clock, a process-wide table
// of named timers they report to, and the text form of tick counts.
#ifndef BR_TIMER_H
#define BR_TIMER_H

#include <cstdint>

#include "brArray.h"

// One entry of the named-timer table.
class brTimerEntry {
public:
  brTimerEntry() : Count(0), TotalCount(0), Time(0), TotalTime(0) {}
  brTimerEntry(brTimerEntry const &) = default;
  brTimerEntry &operator=(brTimerEntry const &) = default;  // shares the name
  ~brTimerEntry() = default;

  brArray<char> Name;  // the characters and their NUL
  int Count;
  int TotalCount;
  std::int64_t Time;
  std::int64_t TotalTime;
};

// The named-timer table (process-wide, unguarded) and the clock's ticks per
// second: 0 until the first stopwatch is made.
extern brArray<brTimerEntry> brTimerTab;
extern std::int64_t brTimerFreq;

std::int64_t brTimeFreq();
std::int64_t brTimeCount();

// A stopwatch. It reports to its table entry by index when destroyed, so the
// table may grow while it runs.
class brTimer {
public:
  explicit brTimer(int index = -1, int startNow = 0);
  explicit brTimer(brTimer *linked, int startNow = 0);
  ~brTimer();
  brTimer(brTimer const &) = delete;
  brTimer &operator=(brTimer const &) = delete;

  void Start() { m_start = brTimeCount(); }
  void Stop();
  void Count() { ++m_count; }
  void Clear() {
    m_start = m_last = m_total = 0;
    m_count = 0;
  }

  std::int64_t Last(int stopFirst = 1);
  std::int64_t Total() const { return m_total; }
  int GetCount() const { return m_count; }
  std::int64_t Average() const { return m_total / (m_count ? m_count : 1); }

  brArray<char> LastStr(int stopFirst = 1);
  brArray<char> TotalStr() const;
  brArray<char> AverageStr() const;

private:
  std::int64_t m_start;  // 0 while not running
  std::int64_t m_last;
  std::int64_t m_total;
  int m_entry;           // index into brTimerTab, or -1
  int m_count;
  brTimer *m_linked;     // receives every interval this one measures
};

// Text of a tick count: s:ms:us:ns, s:ms:us, s:ms, "<s>sec" or "<t>tick".
brArray<char> brTimeStr(std::int64_t ticks);

int brTimerRegister(char const *name);
void brTimerReset(int index);
void brTimerClearAll();
// One entry (index >= 0) or all (-1), indented by 4 x level blanks.
brArray<char> brTimerDump(int level, int index);

#endif
