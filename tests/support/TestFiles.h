// Scratch folders and whole-file reads and writes for the settings tests.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/wintypes.h"
#include "gtest/gtest.h"
#include "tests/support/FileBytes.h"

#ifdef _WIN32
#include <chrono>
#include <thread>
#else
#include <sys/stat.h>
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
    // A run ended half-way by a process of the same id may have left this name behind,
    // with read-only files that cannot be removed here: a new name then.
    const std::filesystem::path base = std::filesystem::temp_directory_path() / strName;
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    m_path = base;
    for (int n = 1; !std::filesystem::create_directory(m_path); ++n) {
      m_path = base.string() + "-" + std::to_string(n);
    }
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

inline void WriteFileBytes(const std::string& strPath, const std::string& strBytes) {
  std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
  out.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
  ASSERT_TRUE(out.good()) << strPath;
}

// What a save keeps of a file: its attributes (Windows) or its mode, as read and set here.
#ifdef _WIN32
typedef DWORD FileAttributes;
constexpr FileAttributes kReadOnly = FILE_ATTRIBUTE_READONLY;
constexpr FileAttributes kWritable = FILE_ATTRIBUTE_NORMAL;

inline FileAttributes AttributesOf(const std::string& strPath) {
  return GetFileAttributesA(strPath.c_str());
}

inline void SetAttributes(const std::string& strPath, FileAttributes nAttributes) {
  ASSERT_TRUE(SetFileAttributesA(strPath.c_str(), nAttributes)) << strPath;
}
#else
typedef mode_t FileAttributes;
constexpr FileAttributes kReadOnly = 0444;
constexpr FileAttributes kWritable = 0644;

inline FileAttributes AttributesOf(const std::string& strPath) {
  struct stat file;
  return stat(strPath.c_str(), &file) == 0 ? file.st_mode & 07777 : 0;
}

inline void SetAttributes(const std::string& strPath, FileAttributes nMode) {
  ASSERT_EQ(0, chmod(strPath.c_str(), nMode)) << strPath;
}
#endif

#ifdef _WIN32
// Wine 8 reports success from CreateSymbolicLinkA without making a link, and cannot delete
// a link that the host made. Wine starts a host program from CreateProcess, in the
// current folder given, so the host's own ln and rm do both. Waits until bDone says the
// command has had its effect (Wine gives no handle of a host process to wait on).
template <typename Done>
bool RunHostCommand(std::string strCommand, const std::string& strFolder, Done bDone) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr,
                      strFolder.c_str(), &startup, &process)) {
    return false;
  }
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);
  for (int i = 0; i < 500; ++i) {
    if (bDone()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
#endif

// Makes the symbolic link strName in strFolder, pointing to strTarget (relative to the
// folder, written with '/'); false where the system cannot make one.
inline bool MakeSymbolicLink(const std::string& strFolder, const char* pszName,
                             const std::string& strTarget) {
  const std::string strLink = (std::filesystem::path(strFolder) / pszName).string();
#ifdef _WIN32
  std::string strWindowsTarget = strTarget;
  for (char& ch : strWindowsTarget) {
    if (ch == '/') ch = '\\';
  }
  const auto bExists = [&strLink] {
    return GetFileAttributesA(strLink.c_str()) != INVALID_FILE_ATTRIBUTES;
  };
  if (CreateSymbolicLinkA(strLink.c_str(), strWindowsTarget.c_str(),
                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      bExists()) {
    return true;
  }
  return RunHostCommand("/bin/ln -s \"" + strTarget + "\" \"" + pszName + "\"", strFolder, bExists);
#else
  return symlink(strTarget.c_str(), strLink.c_str()) == 0;
#endif
}

// Removes a link that MakeSymbolicLink made, while the file it points to still exists.
inline bool RemoveSymbolicLink(const std::string& strFolder, const char* pszName) {
  const std::string strLink = (std::filesystem::path(strFolder) / pszName).string();
#ifdef _WIN32
  return RunHostCommand("/bin/rm -f \"" + std::string(pszName) + "\"", strFolder, [&strLink] {
    return GetFileAttributesA(strLink.c_str()) == INVALID_FILE_ATTRIBUTES;
  });
#else
  return unlink(strLink.c_str()) == 0;
#endif
}
