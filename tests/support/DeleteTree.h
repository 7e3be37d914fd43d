// Removes a folder with everything in it, read-only files included, through the ANSI
// file functions, so that a folder named in the code page's own text goes as well.
#pragma once

#include <windows.h>

#include <string>

inline void DeleteTree(const std::string& strFolder) {
  WIN32_FIND_DATAA fd;
  HANDLE hFind = ::FindFirstFileA((strFolder + "\\*").c_str(), &fd);
  if (hFind != INVALID_HANDLE_VALUE) {
    do {
      const std::string strName = fd.cFileName;
      if (strName == "." || strName == "..") continue;
      const std::string strPath = strFolder + "\\" + strName;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(strPath);
      } else {
        // A read-only file, as a test ended half-way may leave one, goes too.
        ::SetFileAttributesA(strPath.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(strPath.c_str());
      }
    } while (::FindNextFileA(hFind, &fd));
    ::FindClose(hFind);
  }
  ::RemoveDirectoryA(strFolder.c_str());
}
