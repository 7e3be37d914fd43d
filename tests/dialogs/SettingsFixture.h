// The settings files beside the test program, loaded into the program's two settings
// objects as start-up loads them, and a scratch folder for log folders. The test program
// is alone in its folder, so the files beside it are its own.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "settings/SettingsFiles.h"
#include "tests/support/DeleteTree.h"

class SettingsFixture : public testing::Test {
 protected:
  void SetUp() override {
    char szTemp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, szTemp);
    m_strScratch =
        std::string(szTemp) + "tapdeck-dialogs-" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(m_strScratch.c_str(), nullptr);
  }

  void TearDown() override { DeleteTree(m_strScratch); }

  // Writes the two files and loads them.
  void Load(const std::string& strTapdeck, const std::string& strTapline) {
    WriteBytes(Beside("Tapdeck.ini"), strTapdeck);
    WriteBytes(Beside("Tapline.ini"), strTapline);
    ASSERT_TRUE(LoadCommonSettingsFile(m_pCommon));
    ASSERT_TRUE(LoadCommSettingsFile(m_pComm));
  }

  static std::string Beside(const char* pszName) {
    char szPath[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    std::string strPath = szPath;
    return strPath.substr(0, strPath.find_last_of('\\') + 1) + pszName;
  }

  static std::string ReadBytes(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static void WriteBytes(const std::string& strPath, const std::string& strBytes) {
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << strBytes;
  }

  // A folder in the scratch folder, created.
  std::string MakeFolder(const char* pszName) const {
    std::string strPath = m_strScratch + "\\" + pszName;
    ::CreateDirectoryA(strPath.c_str(), nullptr);
    return strPath;
  }

  CTapdeckFile* m_pCommon = nullptr;
  CTaplineFile* m_pComm = nullptr;
  std::string m_strScratch;
};

// Holds a file open without letting anyone replace it, until Release.
class CFileLock {
 public:
  explicit CFileLock(const std::string& strPath)
      : m_hFile(::CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr)) {}
  ~CFileLock() { Release(); }
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;
  bool Held() const { return m_hFile != INVALID_HANDLE_VALUE; }
  void Release() {
    if (m_hFile != INVALID_HANDLE_VALUE) ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE m_hFile;
};
