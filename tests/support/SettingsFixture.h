// The settings files beside the test program, loaded into the program's two settings
// objects as start-up loads them, a scratch folder for log folders, and the two ways a
// file is kept from being replaced. The test program is alone in its folder, so the
// files beside it are its own.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <ostream>
#include <string>

#include "settings/SettingsFiles.h"
#include "tests/support/DeleteTree.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolder.h"

class SettingsFixture : public testing::Test {
 protected:
  void SetUp() override {
    char szTemp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, szTemp);
    m_strScratch =
        std::string(szTemp) + "tapdeck-dialogs-" + std::to_string(::GetCurrentProcessId());
    // A run ended half-way by another process of the same id may have left it behind.
    DeleteTree(m_strScratch);
    ASSERT_TRUE(::CreateDirectoryA(m_strScratch.c_str(), nullptr)) << m_strScratch;
  }

  void TearDown() override { DeleteTree(m_strScratch); }

  // Writes the two files and loads them.
  void Load(const std::string& strTapdeck, const std::string& strTapline) {
    ASSERT_NO_FATAL_FAILURE(WriteBytes(Beside("Tapdeck.ini"), strTapdeck));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(Beside("Tapline.ini"), strTapline));
    ASSERT_TRUE(LoadCommonSettingsFile(m_pCommon));
    ASSERT_TRUE(LoadCommSettingsFile(m_pComm));
  }

  static std::string Beside(const char* pszName) { return OwnFolder() + pszName; }

  // A file with exactly these bytes and no attributes: a run ended half-way may have left
  // it read-only.
  static void WriteBytes(const std::string& strPath, const std::string& strBytes) {
    ::SetFileAttributesA(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out << strBytes;
    out.close();
    ASSERT_TRUE(out.good()) << strPath;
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

// The two ways a settings file is kept from being replaced: another program holds it
// open, or the user has made it read-only.
enum class Unwritable { kLockedByAnotherHandle, kReadOnly };

inline constexpr Unwritable kUnwritableWays[] = {Unwritable::kLockedByAnotherHandle,
                                                 Unwritable::kReadOnly};

inline const char* NameOf(Unwritable how) {
  return how == Unwritable::kReadOnly ? "ReadOnly" : "LockedByAnotherHandle";
}
// For test names and for failure messages.
inline std::string UnwritableName(const testing::TestParamInfo<Unwritable>& info) {
  return NameOf(info.param);
}
inline void PrintTo(Unwritable how, std::ostream* pStream) { *pStream << NameOf(how); }

inline bool IsReadOnly(const std::string& strPath) {
  const DWORD nAttributes = ::GetFileAttributesA(strPath.c_str());
  return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_READONLY);
}

// Keeps a file from being replaced, in one of the two ways, until Release.
class CUnwritableFile {
 public:
  CUnwritableFile(const std::string& strPath, Unwritable how) : m_strPath(strPath), m_how(how) {
    if (how == Unwritable::kReadOnly) {
      m_bHeld = ::SetFileAttributesA(strPath.c_str(), FILE_ATTRIBUTE_READONLY) != 0;
    } else {
      m_hFile = ::CreateFileA(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
      m_bHeld = m_hFile != INVALID_HANDLE_VALUE;
    }
  }
  // Also at the end of a test that failed half-way, so that the next one can write it.
  ~CUnwritableFile() { Release(); }
  CUnwritableFile(const CUnwritableFile&) = delete;
  CUnwritableFile& operator=(const CUnwritableFile&) = delete;

  bool Held() const { return m_bHeld; }
  void Release() {
    if (!m_bHeld) return;
    if (m_how == Unwritable::kReadOnly) {
      ::SetFileAttributesA(m_strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    } else {
      ::CloseHandle(m_hFile);
    }
    m_bHeld = false;
  }

  // The file holds exactly these bytes and, made read-only, still has that attribute.
  void ExpectUntouched(const std::string& strBytes) const {
    EXPECT_EQ(ReadFileBytes(m_strPath), strBytes);
    if (m_how == Unwritable::kReadOnly) {
      EXPECT_TRUE(IsReadOnly(m_strPath)) << "still read-only";
    }
  }

 private:
  const std::string m_strPath;
  const Unwritable m_how;
  HANDLE m_hFile = INVALID_HANDLE_VALUE;
  bool m_bHeld = false;
};
