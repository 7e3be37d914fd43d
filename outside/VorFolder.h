// Folder checks: whether a folder text names a folder now, and whether creating the last
// part of it would make one.
#pragma once

#include <memory>

class CVorFolder {
 public:
  virtual ~CVorFolder() = default;

  // Something exists under the name, and it is a folder.
  virtual bool Exists() = 0;
  // Nothing exists under the name yet, and its parent is a folder: creating the last part
  // of the path makes the folder.
  virtual bool CanCreate() = 0;
};

// The folder named by pszFolder, a path in the ANSI code page. A relative path is taken
// from the current folder, as the file functions take it; the empty text is the current
// folder itself. Separators at the end do not count.
std::unique_ptr<CVorFolder> CreateCVorFolderFromFolder(const char* pszFolder);
