#include "settings/SettingsFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/SettingsKeys.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

constexpr size_t kMaxPath = 260;

// The one object of each class. It lives until the process ends; the step registered
// at creation only forgets it then.
template <class T>
T*& Instance() {
  static T* s_pInstance = nullptr;
  return s_pInstance;
}

template <class T>
T* CreateInstance(const char* pszPath) {
  Instance<T>() = pszPath ? new T(pszPath) : new T();
  atexit([] { Instance<T>() = nullptr; });
  return Instance<T>();
}

// Length of the folder part of a path, its last separator included.
size_t FolderLength(const char* pszPath) {
  size_t nFolder = 0;
  for (size_t i = 0; pszPath[i]; ++i) {
#ifdef _WIN32
    // A trail byte of double-byte text may have the value of a backslash.
    if (IsDBCSLeadByte(static_cast<BYTE>(pszPath[i])) && pszPath[i + 1]) {
      ++i;
      continue;
    }
    if (pszPath[i] == '\\' || pszPath[i] == '/') nFolder = i + 1;
#else
    if (pszPath[i] == '/') nFolder = i + 1;
#endif
  }
  return nFolder;
}

// The path of the file named pszName in the folder of the running executable; false
// when the executable's path cannot be had or the result would exceed kMaxPath.
bool PathBesideProgram(const char* pszName, char* pszPath) {
  char szProgram[kMaxPath];
#ifdef _WIN32
  DWORD nLength = GetModuleFileNameA(nullptr, szProgram, kMaxPath);
  if (nLength == 0 || nLength >= kMaxPath) return false;
#else
  ssize_t nLength = readlink("/proc/self/exe", szProgram, kMaxPath - 1);
  if (nLength <= 0 || nLength >= static_cast<ssize_t>(kMaxPath) - 1) return false;
  szProgram[nLength] = '\0';
#endif
  int nFolder = static_cast<int>(FolderLength(szProgram));
  int nWritten = snprintf(pszPath, kMaxPath, "%.*s%s", nFolder, szProgram, pszName);
  return nWritten > 0 && static_cast<size_t>(nWritten) < kMaxPath;
}

template <class T>
BOOL LoadBesideProgram(const char* pszName, T*& pFile) {
  char szPath[kMaxPath];
  if (!Instance<T>() && PathBesideProgram(pszName, szPath)) CreateInstance<T>(szPath);
  pFile = Instance<T>();
  return pFile ? pFile->Load() : FALSE;
}

}  // namespace

CTapdeckFile* CTapdeckFile::GetInstance() {
  return Instance<CTapdeckFile>() ? Instance<CTapdeckFile>()
                                  : CreateInstance<CTapdeckFile>(nullptr);
}

CTaplineFile* CTaplineFile::GetInstance() {
  return Instance<CTaplineFile>() ? Instance<CTaplineFile>()
                                  : CreateInstance<CTaplineFile>(nullptr);
}

BOOL LoadCommonSettingsFile(CTapdeckFile*& pFile) {
  return LoadBesideProgram(kCommonSettingsFileName, pFile);
}

BOOL LoadCommSettingsFile(CTaplineFile*& pFile) {
  return LoadBesideProgram(kCommSettingsFileName, pFile);
}
