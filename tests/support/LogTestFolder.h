// A fresh temporary folder per test, removed afterwards, and readers for the log lines.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FileBytes.h"

class LogTestFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder = std::filesystem::temp_directory_path() /
               (std::string("oplog_") + test->test_suite_name() + "_" + test->name());
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
  }

  void TearDown() override { std::filesystem::remove_all(m_folder); }

  // The folder as a log folder text, ending in '/'.
  std::string Folder() const { return m_folder.generic_string() + "/"; }

  // The lines of a log file without their date and time: "[level] text" each. Fails the
  // test when a line does not end in CR LF or does not start with a date and time.
  static std::vector<std::string> ReadRecords(const std::filesystem::path& path) {
    const std::string content = ReadFileBytes(path);
    std::vector<std::string> records;
    std::size_t start = 0;
    while (start < content.size()) {
      const std::size_t end = content.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << "line without CR LF: " << content.substr(start);
        break;
      }
      const std::string line = content.substr(start, end - start);
      EXPECT_TRUE(HasTimeStamp(line)) << line;
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
      records.push_back(line.size() > kStampSize ? line.substr(kStampSize) : "");
      start = end + 2;
    }
    return records;
  }

  std::filesystem::path m_folder;

 private:
  // "yyyy/mm/dd hh:mm:ss.mmm "
  static constexpr std::size_t kStampSize = 24;

  static bool HasTimeStamp(const std::string& line) {
    static const char kShape[] = "dddd/dd/dd dd:dd:dd.ddd ";
    if (line.size() < kStampSize) return false;
    for (std::size_t i = 0; i < kStampSize; ++i) {
      const bool digit = line[i] >= '0' && line[i] <= '9';
      if (kShape[i] == 'd' ? !digit : line[i] != kShape[i]) return false;
    }
    return true;
  }
};
