#include "base/SettingsPath.h"

#include "base/PathText.h"

bool SettingsFilePath(const char* pszFolder, const char* pszName, std::string* pPath) {
  if (pszFolder == nullptr) {
    char szPath[kMaxPathText];
    if (!PathBesideProgram(pszName, szPath)) return false;
    *pPath = szPath;
    return true;
  }
  *pPath = pszFolder;
  // Found character by character: a Shift-JIS trail byte may be a backslash.
  const char* pSeparator = FindLastPathSeparator(pszFolder);
  if (!pPath->empty() && (pSeparator == nullptr || pSeparator[1] != '\0')) {
#ifdef _WIN32
    *pPath += '\\';
#else
    *pPath += '/';
#endif
  }
  *pPath += pszName;
  return true;
}
