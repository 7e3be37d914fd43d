/*
 * Covers how log file names are built, how an authentication request is masked for the log, and
 * CCommLogFile. File names are the folder plus "yyyymmdd_hh.log", with a separator added where
 * needed and overlong folders refused. CCommLogFile keeps one current log per process: OpenLog and
 * GetInstance hand it out as a shared_ptr, and CloseCurrent drops it while its holders can still
 * write. Each record gets a fixed level prefix, its text is cut to fit, and records at the
 * configured level or below are appended to the file of the log's hour. The fixture clears the
 * current log before and after each test so no test inherits one.
 */
#include "remote/CommLogFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LogTestFolder.h"

namespace {

// Fills only date and time fields: tm_year counts from 1900 and tm_mon from 0, so At(2024, 1, 5,
// 9, 30) stores 124 and 0. All other fields stay zero.
std::tm At(int year, int month, int day, int hour, int minute) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  return time;
}

// An empty folder gives the bare name. A folder ending in '/' or '\' is used as is. Any other
// folder gets a backslash appended, even after forward slashes, so "../log" becomes
// "../log\20240105_09.log". The minutes (30) do not appear; only the hour, 09, does.
TEST(LogFilePath, FolderSeparatorRules) {
  struct Case {
    const char* folder;
    const char* expected;
  };
  const Case cases[] = {
      {"", "20240105_09.log"},
      {"../log/", "../log/20240105_09.log"},
      {"..\\log\\", "..\\log\\20240105_09.log"},
      {"..\\log", "..\\log\\20240105_09.log"},
      {"../log", "../log\\20240105_09.log"},
      {"C:\\", "C:\\20240105_09.log"},
      {"/", "/20240105_09.log"},
#ifdef _WIN32
      // A folder ending in a double-byte character whose second byte is 0x5C ("表") does
      // not end in a backslash.
      {"..\\\x83\x8D\x83\x4F\x95\x5C", "..\\\x83\x8D\x83\x4F\x95\x5C\\20240105_09.log"},
      {"..\\\x95\x5C\\", "..\\\x95\x5C\\20240105_09.log"},
#endif
  };
  for (const Case& c : cases) {
    char path[kLogPathSize];
    ASSERT_TRUE(BuildLogFilePath(c.folder, At(2024, 1, 5, 9, 30), path)) << c.folder;
    EXPECT_STREQ(path, c.expected) << c.folder;
  }
}

// The name follows the given date and hour exactly: 23:59 on 31 December stays in _23, and the
// next minute begins a new day's _00 file.
TEST(LogFilePath, NameFollowsDateAndHour) {
  char path[kLogPathSize];
  ASSERT_TRUE(BuildLogFilePath("", At(2026, 12, 31, 23, 59), path));
  EXPECT_STREQ(path, "20261231_23.log");
  ASSERT_TRUE(BuildLogFilePath("", At(2027, 1, 1, 0, 0), path));
  EXPECT_STREQ(path, "20270101_00.log");
}

// 243 + 16 = 259 bytes of text, which the check equates to kLogPathSize - 1.
TEST(LogFilePath, OverLongFolderIsRefusedWithoutWritingPastTheBuffer) {
  // "\\yyyymmdd_hh.log" takes 16 bytes: a 243-byte folder just fits with the NUL.
  const std::string fits(243, 'f');
  const std::string tooLong(244, 'f');
  // The 16 bytes of '#' past kLogPathSize catch any write beyond the buffer. On refusal the buffer
  // holds an empty string.
  std::vector<char> path(kLogPathSize + 16, '#');
  ASSERT_TRUE(BuildLogFilePath(fits.c_str(), At(2024, 1, 5, 9, 0), path.data()));
  EXPECT_EQ(std::strlen(path.data()), kLogPathSize - 1);
  EXPECT_FALSE(BuildLogFilePath(tooLong.c_str(), At(2024, 1, 5, 9, 0), path.data()));
  EXPECT_STREQ(path.data(), "");
  // A folder far longer than the buffer is refused too, and the guard bytes stay untouched.
  EXPECT_FALSE(BuildLogFilePath(std::string(5000, 'f').c_str(), At(2024, 1, 5, 9, 0), path.data()));
  for (std::size_t i = kLogPathSize; i < path.size(); ++i) ASSERT_EQ(path[i], '#');
}

// "Send:" is followed by the first two comma-separated fields, and every byte after the second
// comma becomes '*'. Commas and both bytes of a double-byte character count one '*' each. "5,0,0"
// gives "Send:5,0,*", so masking goes by position and not by searching for the identifier. Without
// two commas the whole request is masked, so "1,2" gives three stars.
TEST(AuthenticationSendText, IdentifierIsMaskedByteForByte) {
  struct Case {
    const char* request;
    const char* expected;
  };
  const Case cases[] = {
      {"8,0,secret", "Send:8,0,******"}, {"2,0,", "Send:2,0,"},
      {"5,0,0", "Send:5,0,*"},  // an identifier that also occurs in the frame
      {"7,0,a,b,c", "Send:7,0,*****"},   {"6,0,\x95\x5C\x83\x5C", "Send:6,0,****"},
      {"garbled", "Send:*******"},       {"1,2", "Send:***"},
  };
  for (const Case& c : cases) {
    char text[kLogRecordSize];
    BuildAuthenticationSendText(c.request, text);
    EXPECT_STREQ(text, c.expected) << c.request;
  }
}

// The 1107-byte request is cut to kLogRecordSize - 1 bytes. What is kept still holds no 'k', and
// the 8 guard bytes show nothing is written past the buffer.
TEST(AuthenticationSendText, LongRequestIsCutAndStillMasked) {
  const std::string request = "1100,0," + std::string(1100, 'k');
  std::vector<char> text(kLogRecordSize + 8, '#');
  BuildAuthenticationSendText(request.c_str(), text.data());
  const std::string built = text.data();
  EXPECT_EQ(built.size(), kLogRecordSize - 1);
  EXPECT_EQ(built.find('k'), std::string::npos);
  EXPECT_EQ(built.substr(0, 12), "Send:1100,0,");
  for (std::size_t i = kLogRecordSize; i < text.size(); ++i) ASSERT_EQ(text[i], '#');
}

class CommLogFileTest : public LogTestFolder {
 protected:
  void SetUp() override {
    LogTestFolder::SetUp();
    CCommLogFile::CloseCurrent();
  }
  void TearDown() override {
    CCommLogFile::CloseCurrent();
    LogTestFolder::TearDown();
  }

  // Opens the current log in the test folder at the given hour and minute on 14 December 2026.
  std::shared_ptr<CCommLogFile> Open(int level, int hour, int minute) {
    return CCommLogFile::OpenLog(Folder().c_str(), level, At(2026, 12, 14, hour, minute));
  }

  // "%02d" pads the hour, so 9 names "20261214_09.log".
  std::filesystem::path FileOfHour(int hour) const {
    char name[32];
    std::snprintf(name, sizeof(name), "20261214_%02d.log", hour);
    return m_folder / name;
  }
};

// Each writer has its own fixed level. The separator is 1 and exceptions are 2. Connected, sends,
// receives and disconnected are 4, while key state, key press and shutdown are 5. Key codes appear
// as two uppercase hex digits. Host and port are joined by ':' even when the host holds colons,
// giving "::1:65535". The exception number is written as unsigned decimal.
TEST_F(CommLogFileTest, RecordTextsAndLevels) {
  auto log = Open(6, 9, 5);
  log->BeginRun();
  log->WriteSeparator();
  log->WriteConnected("server.example", 50020);
  log->WriteAuthenticationSend("8,0,secret");
  log->WriteSend("6,3,9014");
  log->WriteReceive("4,0,10\n");
  log->WriteKeyState(0x90, "NumLock", '1');
  log->WriteKeyState(0x14, "CapsLock", '0');
  log->WriteKeyPress(0x10, "Shift");
  log->WriteKeyPress(0xBD, "=");
  log->WriteShutDown("1\n");
  log->WriteDisconnected("::1", 65535);
  log->WriteException(4294967295UL);
  log->EndRun();
  EXPECT_EQ(ReadRecords(FileOfHour(9)), (std::vector<std::string>{
                                            "[1] ----------------------------------------",
                                            "[4] Connected:server.example:50020",
                                            "[4] Send:8,0,******",
                                            "[4] Send:6,3,9014",
                                            "[4] Receive:4,0,10\\n",
                                            "[5] KeyState:90,NumLock,1",
                                            "[5] KeyState:14,CapsLock,0",
                                            "[5] KeyPress:10,Shift",
                                            "[5] KeyPress:BD,=",
                                            "[5] ShutDown:1\\n",
                                            "[4] Disconnected:::1:65535",
                                            "[2] Exception:4294967295",
                                        }));
  // Checks the raw bytes of the file, not only the parsed records, so the identifier appears
  // nowhere.
  EXPECT_EQ(ReadFileBytes(FileOfHour(9)).find("secret"), std::string::npos);
}

// At level 4 the level-5 key press is left out, while the level 1, 2 and 4 records are kept.
TEST_F(CommLogFileTest, ConfiguredLevelLeavesOutDetailRecords) {
  auto log = Open(4, 9, 5);
  log->WriteSeparator();
  log->WriteSend("8,4,41,0,0");
  log->WriteKeyPress(0x41, "A");
  log->WriteException(5);
  EXPECT_EQ(ReadRecords(FileOfHour(9)),
            (std::vector<std::string>{"[1] ----------------------------------------",
                                      "[4] Send:8,4,41,0,0", "[2] Exception:5"}));

  // Without this close, OpenLog would return the current level-4 log. After it, the level-0 log
  // writes no file even across a whole run.
  CCommLogFile::CloseCurrent();
  auto silent = CCommLogFile::OpenLog(Folder().c_str(), 0, At(2026, 12, 14, 10, 0));
  silent->BeginRun();
  silent->WriteSeparator();
  silent->WriteException(5);
  silent->EndRun();
  EXPECT_FALSE(std::filesystem::exists(FileOfHour(10)));
}

// The record text, prefix included, is cut to 1023 bytes. "Receive:" takes 8, leaving 1015 reply
// bytes, and "KeyPress:0D," takes 12. The 1100-byte host uses up the space after "Connected:", so
// the port is cut off entirely.
TEST_F(CommLogFileTest, LongRecordTextsAreCutTo1023Bytes) {
  auto log = Open(6, 9, 5);
  const std::string reply(2000, 'r');
  const std::string name(2000, 'n');
  log->WriteReceive(reply.c_str());
  log->WriteKeyPress(0x0D, name.c_str());
  log->WriteConnected(std::string(1100, 'h').c_str(), 50020);
  const auto records = ReadRecords(FileOfHour(9));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0], "[4] Receive:" + reply.substr(0, 1023 - 8));
  EXPECT_EQ(records[1], "[5] KeyPress:0D," + name.substr(0, 1023 - 12));
  EXPECT_EQ(records[2], "[4] Connected:" + std::string(1023 - 10, 'h'));
}

TEST_F(CommLogFileTest, RunsOfOneHourShareAFileAndARunKeepsItsHour) {
  auto first = Open(4, 9, 10);
  first->BeginRun();
  first->WriteSend("first");
  first->EndRun();
  CCommLogFile::CloseCurrent();

  auto second = Open(4, 9, 59);
  // After CloseCurrent, OpenLog makes a new object, yet it appends to the same hour-9 file.
  EXPECT_NE(second, first);
  second->BeginRun();
  second->WriteSend("second");
  // While a run's log is current, opening at 10:00 gives that same log.
  auto during = Open(4, 10, 0);
  // A run that began at 9:59 goes on writing "after ten" into the _09 file, because the log keeps
  // the hour it was opened with.
  EXPECT_EQ(during, second);
  during->WriteSend("after ten");
  second->EndRun();
  CCommLogFile::CloseCurrent();

  // With no current log, opening at 10:00 starts the _10 file.
  auto next = Open(4, 10, 0);
  next->WriteSend("next hour");
  EXPECT_EQ(ReadRecords(FileOfHour(9)),
            (std::vector<std::string>{"[4] Send:first", "[4] Send:second", "[4] Send:after ten"}));
  EXPECT_EQ(ReadRecords(FileOfHour(10)), std::vector<std::string>{"[4] Send:next hour"});
}

TEST_F(CommLogFileTest, GetInstanceSharesTheCurrentLog) {
  auto opened = Open(4, 9, 0);
  EXPECT_EQ(CCommLogFile::GetInstance(), opened);
  CCommLogFile::CloseCurrent();

  // Without a current log, a new one that writes nothing becomes current.
  auto fresh = CCommLogFile::GetInstance();
  EXPECT_NE(fresh, opened);
  EXPECT_EQ(CCommLogFile::GetInstance(), fresh);
  EXPECT_EQ(Open(4, 9, 0), fresh);
  fresh->WriteSend("lost");
  EXPECT_TRUE(std::filesystem::is_empty(m_folder));
}

TEST_F(CommLogFileTest, DroppedLogKeepsWritingForItsHolder) {
  // A disconnect on the window's thread drops the current log while a run still holds it.
  auto run = Open(4, 9, 0);
  run->BeginRun();
  CCommLogFile::CloseCurrent();
  run->WriteSend("still written");
  run->EndRun();
  EXPECT_EQ(ReadRecords(FileOfHour(9)), std::vector<std::string>{"[4] Send:still written"});
}

TEST_F(CommLogFileTest, RunsAndDisconnectsOnTwoThreadsLoseNoRecord) {
  // The worker's runs and the window thread's disconnects open, share and drop the current
  // log at the same time; every record still reaches the file of the hour.
  constexpr int kRounds = 300;
  const std::string folder = Folder();
  const std::tm now = At(2026, 12, 14, 9, 0);
  // Each thread does 300 rounds of opening, writing and closing the current log. The exact counts
  // below show that no record was lost when a log was dropped while the other thread used it.
  std::thread worker([&] {
    for (int i = 0; i < kRounds; ++i) {
      auto log = CCommLogFile::OpenLog(folder.c_str(), 4, now);
      log->BeginRun();
      log->WriteSend("run");
      log->EndRun();
      CCommLogFile::CloseCurrent();
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    CCommLogFile::OpenLog(folder.c_str(), 4, now)->WriteDisconnected("host", 1);
    CCommLogFile::CloseCurrent();
  }
  worker.join();
  int runs = 0;
  int disconnects = 0;
  for (const auto& record : ReadRecords(FileOfHour(9))) {
    // Each record is compared whole, and the bool adds 0 or 1.
    runs += record == "[4] Send:run";
    disconnects += record == "[4] Disconnected:host:1";
  }
  EXPECT_EQ(runs, kRounds);
  EXPECT_EQ(disconnects, kRounds);
}

TEST_F(CommLogFileTest, MissingLogFolderIsCreatedOnFirstRecord) {
  // Only the last part, "log/", is missing, and it is made when the first record is written.
  const std::string folder = Folder() + "log/";
  auto log = CCommLogFile::OpenLog(folder.c_str(), 4, At(2026, 12, 14, 9, 0));
  log->WriteSend("x");
  EXPECT_EQ(ReadRecords(m_folder / "log" / "20261214_09.log"),
            std::vector<std::string>{"[4] Send:x"});
}

TEST_F(CommLogFileTest, UnwritableOrOverLongFolderDropsRecordsQuietly) {
  const std::string unwritable = Folder() + "missing/deeper/";
  const std::string overLong = Folder() + std::string(300, 'd') + "/";
  // In both cases OpenLog still returns a usable log: one folder lacks two levels, the other
  // exceeds the path buffer. Every record is dropped and nothing is created in the scratch folder.
  for (const std::string& folder : {unwritable, overLong}) {
    auto log = CCommLogFile::OpenLog(folder.c_str(), 6, At(2026, 12, 14, 9, 0));
    ASSERT_NE(log, nullptr);
    log->BeginRun();
    log->WriteSeparator();
    log->WriteSend("6,3,9014");
    log->EndRun();
    CCommLogFile::CloseCurrent();
  }
  EXPECT_TRUE(std::filesystem::is_empty(m_folder));
}

}  // namespace
