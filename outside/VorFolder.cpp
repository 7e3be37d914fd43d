#include "outside/VorFolder.h"

#include <string>

#include "base/PathText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>

#include <cerrno>
#endif

namespace {

enum class Kind { kMissing, kFolder, kOther };

// What the path names. A path that cannot be looked at (a bad name, no access) counts as
// something else than a folder, which nobody could create either.
Kind KindOf(const std::string& strPath) {
#ifdef _WIN32
  const DWORD nAttributes = ::GetFileAttributesA(strPath.c_str());
  if (nAttributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD nError = ::GetLastError();
    return nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND ? Kind::kMissing
                                                                            : Kind::kOther;
  }
  return (nAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::kFolder : Kind::kOther;
#else
  struct stat st;
  if (stat(strPath.c_str(), &st) != 0) return errno == ENOENT ? Kind::kMissing : Kind::kOther;
  return S_ISDIR(st.st_mode) ? Kind::kFolder : Kind::kOther;
#endif
}

// The length of the part of strPath before its last separator, or -1 when it has none.
// In Shift-JIS a trail byte may be 0x5C, so the separator is found character by character.
int LastSeparatorAt(const std::string& strPath) {
  const char* pSeparator = FindLastPathSeparator(strPath.c_str());
  return pSeparator != nullptr ? static_cast<int>(pSeparator - strPath.c_str()) : -1;
}

// A root keeps its separator: "/" and "C:\" name folders, "" and "C:" do not.
bool IsRoot(const std::string& strPath, int nSeparator) {
  return nSeparator == 0 || (nSeparator == 2 && strPath[1] == ':');
}

class CFolder : public CVorFolder {
 public:
  explicit CFolder(const char* pszFolder) : m_strFolder(pszFolder) {
    for (int n = LastSeparatorAt(m_strFolder);
         n >= 0 && n == static_cast<int>(m_strFolder.size()) - 1 && !IsRoot(m_strFolder, n);
         n = LastSeparatorAt(m_strFolder)) {
      m_strFolder.pop_back();
    }
    if (m_strFolder.empty()) m_strFolder = ".";
  }

  bool Exists() override { return KindOf(m_strFolder) == Kind::kFolder; }

  bool CanCreate() override {
    return KindOf(m_strFolder) == Kind::kMissing && KindOf(Parent()) == Kind::kFolder;
  }

 private:
  std::string Parent() const {
    const int n = LastSeparatorAt(m_strFolder);
    if (n < 0) {
      // "log" lies in the current folder, "C:log" in the current folder of drive C. No
      // trail byte is ':', so a byte search is safe here.
      return m_strFolder.size() > 1 && m_strFolder[1] == ':' ? m_strFolder.substr(0, 2) : ".";
    }
    return m_strFolder.substr(0, IsRoot(m_strFolder, n) ? n + 1 : n);
  }

  std::string m_strFolder;
};

}  // namespace

std::unique_ptr<CVorFolder> CreateCVorFolderFromFolder(const char* pszFolder) {
  return std::make_unique<CFolder>(pszFolder);
}
