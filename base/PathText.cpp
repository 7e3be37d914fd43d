/*
 * Finds the last separator without splitting a double-byte character, and joins a file name onto
 * the folder of the running program's own path.
 */
#include "base/PathText.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

const char* FindLastPathSeparator(const char* path) {
  const char* last = nullptr;
  for (const char* p = path; *p != '\0'; ++p) {
#ifdef _WIN32
    if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != '\0') {
      ++p;
      continue;
    }
#endif
    if (*p == '\\' || *p == '/') last = p;
  }
  return last;
}

bool PathBesideProgram(const char* pszName, char* pszPath) {
  char szProgram[kMaxPathText];
#ifdef _WIN32
  DWORD nLength = GetModuleFileNameA(nullptr, szProgram, kMaxPathText);
  if (nLength == 0 || nLength >= kMaxPathText) return false;
#else
  ssize_t nLength = readlink("/proc/self/exe", szProgram, kMaxPathText - 1);
  if (nLength <= 0 || nLength >= static_cast<ssize_t>(kMaxPathText) - 1) return false;
  szProgram[nLength] = '\0';
#endif
  const char* pSeparator = FindLastPathSeparator(szProgram);
  // For C:\app\x.exe the separator is at offset 6, so nFolder is 7 and "C:\app\" is kept; with no
  // separator only pszName is written.
  int nFolder = pSeparator != nullptr ? static_cast<int>(pSeparator - szProgram) + 1 : 0;
  int nWritten = snprintf(pszPath, kMaxPathText, "%.*s%s", nFolder, szProgram, pszName);
  // snprintf returns the whole length it wanted, so a value reaching kMaxPathText means the path
  // was cut off.
  return nWritten > 0 && static_cast<size_t>(nWritten) < kMaxPathText;
}
