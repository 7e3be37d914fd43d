// Scratch folders and whole-file reads and writes for the settings tests.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/wintypes.h"
#include "gtest/gtest.h"

#ifndef _WIN32
#include <unistd.h>
#endif

inline unsigned long ProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> s_nNext{0};
    const testing::TestInfo* pTest = testing::UnitTest::GetInstance()->current_test_info();
    std::string strName = "tapdeck-settings-" + std::to_string(ProcessId()) + "-" +
                          std::to_string(s_nNext++) + "-" + (pTest ? pTest->name() : "x");
    for (char& ch : strName) {
      if (ch == '/') ch = '_';
    }
    m_path = std::filesystem::temp_directory_path() / strName;
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  // The ANSI path of a file in the folder.
  std::string File(const char* pszName) const { return (m_path / pszName).string(); }

 private:
  std::filesystem::path m_path;
};

inline std::string ReadFileBytes(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& strPath, const std::string& strBytes) {
  std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
  out.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
  ASSERT_TRUE(out.good()) << strPath;
}
