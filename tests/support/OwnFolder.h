// The folder of the running test or bench program, where the build puts what it needs
// beside it (Tapdeck.exe, the reference server, the help file): its ANSI path, ending in
// the separator.
#pragma once

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

inline std::string OwnFolder() {
  char szPath[4096] = {};
#ifdef _WIN32
  ::GetModuleFileNameA(nullptr, szPath, sizeof(szPath));
#else
  if (readlink("/proc/self/exe", szPath, sizeof(szPath) - 1) < 0) szPath[0] = '\0';
#endif
  const std::string strPath = szPath;
  return strPath.substr(0, strPath.find_last_of("\\/") + 1);
}
