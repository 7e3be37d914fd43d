// The parts of tapline that stand alone: --profile lists and --host names, the JSON text of
// its lines, and the runs side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tapline/JsonText.h"
#include "tapline/ParallelRuns.h"
#include "tapline/Tapline.h"
#include "tapline/TargetList.h"

namespace {

TEST(ProfileList, NumbersRangesAndAll) {
  struct Case {
    const char* list;
    bool valid;
    std::set<int> profiles;
  };
  const Case cases[] = {
      {"1", true, {1}},
      {"20", true, {20}},
      {"1,3-5", true, {1, 3, 4, 5}},
      {"5-3", false, {}},
      {"4,1,1,2-2", true, {1, 2, 4}},
      {"1-20", true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
      {"0", false, {}},
      {"21", false, {}},
      {"1-21", false, {}},
      {"", false, {}},
      {",", false, {}},
      {"1,", false, {}},
      {"-1", false, {}},
      {"1-", false, {}},
      {"1--2", false, {}},
      {"+1", false, {}},
      {" 1", false, {}},
      {"01", true, {1}},
      {"0000000001", false, {}},
      {"1,all", false, {}},
      {"ALL", false, {}},
  };
  for (const Case& c : cases) {
    std::set<int> profiles = {7};
    bool bAll = false;
    EXPECT_EQ(ParseProfileList(c.list, &profiles, &bAll), c.valid) << c.list;
    std::set<int> expected = c.profiles;
    expected.insert(7);
    EXPECT_EQ(profiles, expected) << c.list;
    EXPECT_FALSE(bAll) << c.list;
  }
  std::set<int> profiles;
  bool bAll = false;
  EXPECT_TRUE(ParseProfileList("all", &profiles, &bAll));
  EXPECT_TRUE(bAll);
  EXPECT_TRUE(profiles.empty());
}

TEST(HostArgument, NamesPortsAndIpv6Addresses) {
  struct Case {
    const char* text;
    bool valid;
    const char* name;
    unsigned short port;
    bool ipv6;
    const char* shown;
  };
  const Case cases[] = {
      {"pc-09", true, "pc-09", 50020, false, "pc-09:50020"},
      {"pc-09:50021", true, "pc-09", 50021, false, "pc-09:50021"},
      {"192.168.1.9:1", true, "192.168.1.9", 1, false, "192.168.1.9:1"},
      {"pc:65535", true, "pc", 65535, false, "pc:65535"},
      {"::1", true, "::1", 50020, true, "[::1]:50020"},
      {"[::1]", true, "::1", 50020, true, "[::1]:50020"},
      {"[fe80::1]:60000", true, "fe80::1", 60000, true, "[fe80::1]:60000"},
      {"", false, "", 0, false, ""},
      {":50020", false, "", 0, false, ""},
      {"pc:", false, "", 0, false, ""},
      {"pc:0", false, "", 0, false, ""},
      {"pc:65536", false, "", 0, false, ""},
      {"pc:5x", false, "", 0, false, ""},
      {"[::1", false, "", 0, false, ""},
      {"[]:50020", false, "", 0, false, ""},
      {"[::1]:", false, "", 0, false, ""},
      {"[::1]50020", false, "", 0, false, ""},
      {"[[::1]]:1", false, "", 0, false, ""},
      {"a]:b::", false, "", 0, false, ""},
  };
  for (const Case& c : cases) {
    HostArgument host;
    ASSERT_EQ(ParseHostArgument(c.text, 50020, &host), c.valid) << c.text;
    if (!c.valid) continue;
    EXPECT_EQ(host.strName, c.name) << c.text;
    EXPECT_EQ(host.nPort, c.port) << c.text;
    EXPECT_EQ(host.bIpv6, c.ipv6) << c.text;
    EXPECT_EQ(HostArgumentText(host), c.shown) << c.text;
  }
}

TEST(JsonText, EscapesWhatJsonMustAndKeepsTheRest) {
  EXPECT_EQ(JsonString(""), "\"\"");
  EXPECT_EQ(JsonString("pc-03"), "\"pc-03\"");
  EXPECT_EQ(JsonString("a\"b\\c/d"), "\"a\\\"b\\\\c/d\"");
  EXPECT_EQ(JsonString(std::string("\x00\x01\n\x1F\x7F", 5)),
            "\"\\u0000\\u0001\\u000A\\u001F\\u007F\"");
  EXPECT_EQ(JsonString(u8"送信しました"), u8"\"送信しました\"");
}

TEST(JsonText, ProgramTextBecomesUtf8) {
  EXPECT_EQ(ProgramTextToUtf8("pc-03 \"x\""), "pc-03 \"x\"");
  EXPECT_EQ(ProgramTextToUtf8(""), "");
#ifdef _WIN32
  // Code page 932.
  EXPECT_EQ(ProgramTextToUtf8("\x93\xFA\x96\x7B"), u8"日本");
  EXPECT_EQ(ProgramTextToUtf8("送信しました"), u8"送信しました");
#else
  const std::string strBad = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string utf8;
  };
  const Case cases[] = {
      {u8"日本 é 😀", u8"日本 é 😀"},
      {"\xFF", strBad},
      {"\xC3", strBad},                                         // cut short
      {"\xC0\xAF", strBad + strBad},                            // overlong
      {"\xED\xA0\x80", strBad + strBad + strBad},               // a surrogate
      {"\xF4\x90\x80\x80", strBad + strBad + strBad + strBad},  // beyond U+10FFFF
      {"a\x80"
       "b",
       "a" + strBad + "b"},
      {"\xE6\x97", strBad + strBad},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgramTextToUtf8(c.text), c.utf8) << c.text;
#endif
}

TEST(ParallelRuns, EveryJobOnceOnAtMostTheGivenNumberOfThreadsAtATime) {
  const size_t nJobs = 40;
  std::mutex mutex;
  std::condition_variable changed;
  size_t nRunning = 0;
  size_t nMostRunning = 0;
  size_t nStarted = 0;
  std::vector<int> done(nJobs, 0);
  {
    CParallelRuns runs(nJobs, kMaxConnectionsAtOnce, [&](size_t i) {
      std::unique_lock<std::mutex> lock(mutex);
      ++done[i];
      ++nStarted;
      nMostRunning = std::max(nMostRunning, ++nRunning);
      changed.notify_all();
      // The first jobs wait until as many as may run at once have begun (bounded, so that a
      // limit too low fails rather than hangs).
      changed.wait_for(lock, std::chrono::seconds(30),
                       [&] { return nStarted >= static_cast<size_t>(kMaxConnectionsAtOnce); });
      --nRunning;
    });
  }
  EXPECT_EQ(nMostRunning, static_cast<size_t>(kMaxConnectionsAtOnce));
  EXPECT_EQ(done, std::vector<int>(nJobs, 1));
  // Fewer jobs than threads, and none.
  std::atomic<int> nCalls{0};
  {
    CParallelRuns runs(3, kMaxConnectionsAtOnce, [&](size_t) { ++nCalls; });
  }
  {
    CParallelRuns runs(0, kMaxConnectionsAtOnce, [&](size_t) { ++nCalls; });
  }
  EXPECT_EQ(nCalls, 3);
}

}  // namespace
