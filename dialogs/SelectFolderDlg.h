// The system's folder browser, showing the drives and what lies under them, started on a
// folder and giving back the folder chosen.
#pragma once

#include <windows.h>

#include "framework/String.h"

class CSelectFolderDlg {
 public:
  // The caller writes the title and the flags into the members before Browse.
  explicit CSelectFolderDlg(HWND hWndOwner);
  virtual ~CSelectFolderDlg() = default;
  CSelectFolderDlg(const CSelectFolderDlg&) = delete;
  CSelectFolderDlg& operator=(const CSelectFolderDlg&) = delete;

  // IDOK with the chosen folder's path in m_strFolder, or IDCANCEL when the browser was
  // cancelled or the choice is no folder of the file system. The start folder is selected
  // when it exists; it is a full path, since the shell resolves no relative one.
  INT_PTR Browse(const char* pszStartFolder);

  // The browser's callback: selects the start folder (lpData) once the browser is up, and
  // shows the path of every newly selected folder as the browser's status text.
  static int CALLBACK BrowseCallbackProc(HWND hWnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

  HWND m_hWndOwner;
  char m_szTitle[512];  // shown above the folder tree
  UINT m_nFlags;        // BIF_ values
  CString m_strFolder;
};
