/*
 * Checks the stopwatch and the timer table: tick counts written as text, intervals counted by
 * brTimer, and table entries registered, filled, reset and dumped. A stopwatch hands its figures
 * over when it is destroyed, to another brTimer or to the table entry whose index it was given, so
 * cases put stopwatches in inner blocks and look at the receiver afterwards. Several cases set
 * brTimerFreq by hand to make the expected text exact.
 */
#include <gtest/gtest.h>

#include <string>

#include "brTimer.h"

namespace {

std::string Str(brArray<char> const &a) { return a.Size() ? std::string(a.Data()) : std::string(); }

// The table and the frequency are process-wide: each case starts from an empty
// table and puts the frequency back.
class BaseTimer : public ::testing::Test {
protected:
  void SetUp() override {
    brTimerClearAll();
    m_freq = brTimerFreq;
  }
  void TearDown() override {
    brTimerClearAll();
    brTimerFreq = m_freq;
  }
  std::int64_t m_freq = 0;
};

// The seconds are followed by groups of three digits, as many as the frequency can resolve. At
// 3579545 ticks a second, 3581335 ticks are one second and 1790 ticks, or 500 microseconds:
// 1:000:500. A frequency of 0 gives the bare tick count.
TEST_F(BaseTimer, TickTexts) {
  const struct {
    std::int64_t freq, ticks;
    char const *text;
  } rows[] = {
      {1000, 0, "0tick"},          {1000, 1500, "1:500"},           {1000, 2000, "2sec"},
      {1000, 7, "0:007"},          {3579545, 3579545, "1sec"},      {3579545, 3581335, "1:000:500"},
      {0, 1234, "1234tick"},       {1000000000, 1000000001, "1:000:000:001"},
      {1000000000, 2500, "0:000:002:500"},
  };
  for (auto const &r : rows) {
    brTimerFreq = r.freq;
    EXPECT_EQ(Str(brTimeStr(r.ticks)), r.text) << r.freq << " " << r.ticks;
  }
}

TEST_F(BaseTimer, ClockAndFrequency) {
  EXPECT_GT(brTimeFreq(), 0);
  std::int64_t a = brTimeCount(), b = brTimeCount();
  EXPECT_LE(a, b);
  // With the frequency at 0, constructing a stopwatch must fill it in.
  brTimerFreq = 0;
  brTimer t;
  EXPECT_EQ(brTimerFreq, brTimeFreq());
}

TEST_F(BaseTimer, StopwatchCountsIntervals) {
  brTimer t(-1, 1);
  t.Stop();
  t.Stop();  // not running: nothing
  EXPECT_EQ(t.GetCount(), 1);
  EXPECT_GE(t.Total(), 0);
  EXPECT_EQ(t.Last(0), t.Total());
  t.Count();
  EXPECT_EQ(t.GetCount(), 2);
  EXPECT_EQ(t.Average(), t.Total() / 2);
  t.Clear();
  EXPECT_EQ(t.GetCount(), 0);
  EXPECT_EQ(t.Total(), 0);
  EXPECT_EQ(t.Average(), 0);

  brTimer sum;
  {
    brTimer part(&sum, 1);
    // part is already running, so this must not add a second interval to what sum receives.
    part.Start();
    EXPECT_GE(part.Last(1), 0);
  }
  EXPECT_EQ(sum.GetCount(), 1);
  brTimerFreq = 1000;
  EXPECT_EQ(Str(brTimer().TotalStr()), "0tick");
}

TEST_F(BaseTimer, EntriesReceiveTheirStopwatchesByIndex) {
  int build = brTimerRegister("build");
  EXPECT_EQ(build, 0);
  {
    brTimer t(build, 1);
    t.Stop();
    t.Count();
    // The table grows (and moves) while the stopwatch runs.
    for (int i = 0; i < 100; ++i) brTimerRegister("other");
  }
  EXPECT_EQ(brTimerTab[build].Count, 2);
  {
    // The table holds 101 entries, so neither index names one and nothing may be credited.
    brTimer none(-1, 1), beyond(500, 1);
  }
  for (int i = 1; i < brTimerTab.Size(); ++i) EXPECT_EQ(brTimerTab[i].Count, 0);
  // Reset clears the current count but keeps it in TotalCount.
  brTimerReset(build);
  EXPECT_EQ(brTimerTab[build].Count, 0);
  EXPECT_EQ(brTimerTab[build].TotalCount, 2);
  brTimerReset(-1);
  brTimerReset(9999);
}

TEST_F(BaseTimer, DumpText) {
  brTimerFreq = 1000;
  brTimerRegister("query");
  brTimerRegister(nullptr);
  brTimerTab[0].Count = 2;
  brTimerTab[0].Time = 3000;
  // 3000 ticks at 1000 a second are 3sec, and half of that is 1:500. A count of 0 prints as c=1.
  EXPECT_EQ(Str(brTimerDump(0, 0)),
            "[0]:\n\tname:\tquery\n\tcurr:\tc=2 t=3sec a=1:500\n\ttotal:\tc=1 t=0tick a=0tick\n");
  EXPECT_EQ(Str(brTimerDump(1, 1)),
            "    [1]:\n    \tname:\t\n    \tcurr:\tc=1 t=0tick a=0tick\n"
            "    \ttotal:\tc=1 t=0tick a=0tick\n");
  std::string all = Str(brTimerDump(0, -1));
  EXPECT_EQ(all.find("[0]:"), 0u);
  EXPECT_NE(all.find("[1]:"), std::string::npos);
  EXPECT_EQ(Str(brTimerDump(0, 7)), "");
  EXPECT_EQ(Str(brTimerDump(20, 0)).find(std::string(80, ' ') + "[0]"), 0u);
  EXPECT_EQ(Str(brTimerDump(100000, 0)), Str(brTimerDump(256, 0)));  // level capped at 256
}

TEST_F(BaseTimer, OverlongEntryIsLeftOutOfTheDump) {
  brTimerRegister(std::string(2000, 'n').c_str());
  brTimerRegister("short");
  std::string all = Str(brTimerDump(0, -1));
  EXPECT_EQ(all.find("[0]"), std::string::npos);
  EXPECT_EQ(all.find("[1]:"), 0u);
}

}  // namespace
