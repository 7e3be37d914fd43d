#include "settings/SettingsFiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/PathText.h"
#include "settings/SettingsKeys.h"

namespace {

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

template <class T>
BOOL LoadBesideProgram(const char* pszName, T*& pFile) {
  char szPath[kMaxPathText];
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
