/*
 * Checks a log writer that appends each record as one "[level] text" line to a file. A record
 * reaches the file only if its level lies between 1 and the configured level, and control bytes in
 * it are written as visible escapes. A missing folder is made only when the option asks for it,
 * and then only its last part. A run with no records leaves no file behind. Writers sharing a
 * file, or threads sharing a writer, keep lines whole and in order. The LogTestFolder base
 * supplies the scratch folder m_folder and the ReadRecords and ReadFileBytes helpers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "outside/VorLog.h"
#include "tests/support/LogTestFolder.h"

namespace {

class VorLogTest : public LogTestFolder {
 protected:
  // Sets the path with forward slashes, then the level, then the option. createFolder decides
  // whether a missing last folder is made when the first record is written.
  std::unique_ptr<CVorLog> MakeWriter(const std::filesystem::path& path, int level,
                                      bool createFolder) {
    std::unique_ptr<CVorLog> writer = CreateCVorLog();
    writer->SetFilePath(path.generic_string().c_str());
    writer->SetLogLevel(level);
    writer->SetOption(createFolder);
    return writer;
  }
};

// Levels -1 through 7 are written for each configured level. Only levels 1 up to the configured
// one appear: at level 4, "r-1", "r0", "r5" to "r7" are dropped and r1 to r4 are kept.
TEST_F(VorLogTest, WritesRecordsUpToTheConfiguredLevel) {
  struct Case {
    int level;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {1, {"[1] r1"}},
      {4, {"[1] r1", "[2] r2", "[3] r3", "[4] r4"}},
      {6, {"[1] r1", "[2] r2", "[3] r3", "[4] r4", "[5] r5", "[6] r6"}},
  };
  for (const Case& c : cases) {
    const auto path = m_folder / ("level" + std::to_string(c.level) + ".log");
    auto writer = MakeWriter(path, c.level, false);
    for (int level = -1; level <= 7; ++level) {
      writer->Write(("r" + std::to_string(level)).c_str(), level);
    }
    EXPECT_EQ(ReadRecords(path), c.expected) << "configured level " << c.level;
  }
}

// Level 0 turns writing off completely. Even with createFolder set and a run open, no file is
// made.
TEST_F(VorLogTest, LevelZeroWritesNothingAtAll) {
  const auto path = m_folder / "none.log";
  auto writer = MakeWriter(path, 0, true);
  writer->BeginRun(0);
  for (int level = 0; level <= 6; ++level) writer->Write("record", level);
  writer->EndRun();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The only record is above the level, so the run writes nothing. Neither the file nor its "log"
// folder may exist, which shows the folder is made on the first record written and not when the
// run begins.
TEST_F(VorLogTest, RunWithoutRecordsLeavesNoFile) {
  const auto path = m_folder / "log" / "empty.log";
  auto writer = MakeWriter(path, 4, true);
  writer->BeginRun(0);
  writer->Write("too detailed", 5);
  writer->EndRun();
  EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

// CR and LF become the two-character escapes \r and \n, so a record never spans two lines. An
// empty record still yields the line "[4] ".
TEST_F(VorLogTest, LineBreaksInsideARecordAreWrittenVisiblyOnOneLine) {
  const auto path = m_folder / "breaks.log";
  auto writer = MakeWriter(path, 4, false);
  writer->Write("Receive:6,0,10\n", 4);
  writer->Write("a\r\nb\rc", 4);
  writer->Write("", 4);
  EXPECT_EQ(ReadRecords(path),
            (std::vector<std::string>{"[4] Receive:6,0,10\\n", "[4] a\\r\\nb\\rc", "[4] "}));
}

// A reply full of control bytes (a hostile server's) leaves one readable line; double-byte
// text around them, with its trail bytes '\\' and '|', stays as it was.
TEST_F(VorLogTest, EveryControlByteIsWrittenVisibly) {
  const auto path = m_folder / "control.log";
  auto writer = MakeWriter(path, 4, false);
  std::string text = "Receive:";
  std::string expected = "[4] Receive:";
  // Bytes 1..0x1F are used because byte 0 would end the C string.
  for (int ch = 1; ch < 0x20; ++ch) text += static_cast<char>(ch);
  text += "\x7F\x95\x5C\x83\x7C\x1B[2J";
  writer->Write(text.c_str(), 4);
  // Tab, LF and CR take their short escapes. Every other byte below 0x20, and 0x7F, becomes \xHH
  // in uppercase. Bytes of 0x80 and above, and the bytes right after them, are copied unchanged,
  // along with the text following the escaped ESC.
  expected +=
      "\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\t\\n\\x0B\\x0C\\r\\x0E\\x0F"
      "\\x10\\x11\\x12\\x13\\x14\\x15\\x16\\x17\\x18\\x19\\x1A\\x1B\\x1C\\x1D\\x1E\\x1F"
      "\\x7F\x95\x5C\x83\x7C\\x1B[2J";
  const auto records = ReadRecords(path);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], expected);
  const std::string line = ReadFileBytes(path);
  // The loop stops two bytes short of the end, leaving out the line's own ending.
  for (std::size_t i = 0; i + 2 < line.size(); ++i) {
    EXPECT_FALSE(static_cast<unsigned char>(line[i]) < 0x20 || line[i] == 0x7F) << i;
  }
}

TEST_F(VorLogTest, MissingFolderIsCreatedOnlyWhenAskedFor) {
  const auto quiet = m_folder / "quiet" / "a.log";
  // The writer is a temporary and is destroyed at the end of this statement, having dropped its
  // record.
  MakeWriter(quiet, 4, false)->Write("dropped", 4);
  EXPECT_FALSE(std::filesystem::exists(quiet.parent_path()));

  const auto created = m_folder / "log" / "a.log";
  MakeWriter(created, 4, true)->Write("kept", 4);
  EXPECT_EQ(ReadRecords(created), std::vector<std::string>{"[4] kept"});
}

TEST_F(VorLogTest, UnwritableFileDropsRecordsAndRecoversWhenWritable) {
  // Parent folders are not created: only the last part of the folder is.
  const auto deep = m_folder / "missing" / "deeper" / "a.log";
  // createFolder is set, but two folder levels are missing, so nothing can be written.
  auto writer = MakeWriter(deep, 4, true);
  writer->BeginRun(0);
  writer->Write("dropped", 4);
  writer->EndRun();
  EXPECT_FALSE(std::filesystem::exists(m_folder / "missing"));

  // A folder standing where the file should be.
  const auto blocked = m_folder / "blocked.log";
  std::filesystem::create_directory(blocked);
  MakeWriter(blocked, 4, true)->Write("dropped", 4);
  // The record is dropped, and the folder in the file's place is left as it was.
  EXPECT_TRUE(std::filesystem::is_directory(blocked));

  // Once the folder exists, the same writer writes again.
  std::filesystem::create_directories(deep.parent_path());
  // The earlier failure does not stick: the same writer tries again on its next record and
  // succeeds now that the folder exists.
  writer->Write("written", 4);
  EXPECT_EQ(ReadRecords(deep), std::vector<std::string>{"[4] written"});
}

// Records from two writers, one inside a run and one outside, appear in the order they were
// written. So neither writer truncates or overwrites the other's lines.
TEST_F(VorLogTest, WritersOfOneFileAppendWithAndWithoutARun) {
  const auto path = m_folder / "shared.log";
  auto first = MakeWriter(path, 4, false);
  auto second = MakeWriter(path, 4, false);
  first->BeginRun(0);
  first->Write("first 1", 4);
  second->Write("second 1", 4);
  first->Write("first 2", 4);
  first->EndRun();
  second->BeginRun(0);
  second->Write("second 2", 4);
  second->EndRun();
  EXPECT_EQ(ReadRecords(path), (std::vector<std::string>{"[4] first 1", "[4] second 1",
                                                         "[4] first 2", "[4] second 2"}));
}

// Without SetFilePath there is no file to write, even at level 6 inside a run, and the scratch
// folder stays empty.
TEST_F(VorLogTest, WriterWithoutAPathWritesNothing) {
  auto writer = CreateCVorLog();
  writer->SetLogLevel(6);
  writer->BeginRun(0);
  writer->Write("nowhere", 1);
  writer->EndRun();
  EXPECT_TRUE(std::filesystem::is_empty(m_folder));
}

// Four threads each write 200 records of one digit followed by 100 'x'. Every line must be exactly
// "[4] " + digit + body, 105 bytes in all, which would fail if two writes interleaved.
TEST_F(VorLogTest, ConcurrentWritesKeepWholeLines) {
  const auto path = m_folder / "threads.log";
  auto writer = MakeWriter(path, 4, false);
  writer->BeginRun(0);
  constexpr int kThreads = 4;
  constexpr int kRecords = 200;
  const std::string body(100, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRecords; ++i) writer->Write((std::to_string(t) + body).c_str(), 4);
    });
  }
  for (auto& thread : threads) thread.join();
  writer->EndRun();
  const auto records = ReadRecords(path);
  ASSERT_EQ(records.size(), static_cast<std::size_t>(kThreads * kRecords));
  std::vector<int> counts(kThreads);
  for (const auto& record : records) {
    ASSERT_EQ(record.size(), 4 + 1 + body.size()) << record;
    ASSERT_EQ(record.substr(5), body);
    // record[4] is the thread's digit. at() throws if the byte is not 0..3.
    ++counts.at(record[4] - '0');
  }
  for (int count : counts) EXPECT_EQ(count, kRecords);
}

}  // namespace
