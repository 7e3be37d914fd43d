#include <atomic>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "settings/IniFile.h"

namespace {

// One thread reads while another inserts keys (moving the record list) and rewrites a
// text value between a short and a long form: every reading is whole and current.
TEST(IniFileThreadsTest, ReadersSeeWholeValuesWhileAnotherThreadChanges) {
  CIniFile file;
  const std::string strShort = "../log/";
  const std::string strLong(900, 'L');
  ASSERT_TRUE(file.SetString("CommProp", "RecvWaitTime", "10"));
  ASSERT_TRUE(file.SetString("CommProp", "LogDir", strShort.c_str()));

  std::atomic<bool> bDone{false};
  std::atomic<int> nBadReads{0};
  std::atomic<int> nReads{0};
  std::thread reader([&] {
    const int nDefault = -1;
    char szValue[1024];
    do {
      if (file.GetInt("CommProp", "RecvWaitTime", &nDefault) != 10) ++nBadReads;
      if (!file.CopyString("CommProp", "LogDir", "", szValue, sizeof szValue) ||
          (szValue != strShort && szValue != strLong)) {
        ++nBadReads;
      }
      ++nReads;
    } while (!bDone);
  });
  for (int i = 0; i < 3000; ++i) {
    std::string strKey = "Key" + std::to_string(i);
    ASSERT_TRUE(file.SetString("CommProp", strKey.c_str(), "1"));
    ASSERT_TRUE(file.SetString("CommProp", "LogDir", (i % 2 ? strShort : strLong).c_str()));
  }
  bDone = true;
  reader.join();
  EXPECT_EQ(0, nBadReads);
  EXPECT_GT(nReads, 0);
}

}  // namespace
