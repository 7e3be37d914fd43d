#include "dialogs/SelectFolderDlg.h"

#include <shlobj.h>

namespace {

// The display-name buffer that the browser and the path conversion write into; the
// conversion writes at most MAX_PATH bytes.
const ULONG kDisplayNameSize = 1000;

}  // namespace

CSelectFolderDlg::CSelectFolderDlg(HWND hWndOwner)
    : m_hWndOwner(hWndOwner), m_szTitle(), m_nFlags(0) {}

INT_PTR CSelectFolderDlg::Browse(const char* pszStartFolder) {
  // The browser of the new style needs the thread in a single-threaded apartment.
  const HRESULT hrCom = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INT_PTR nResult = IDCANCEL;
  IMalloc* pMalloc = nullptr;
  if (SUCCEEDED(::SHGetMalloc(&pMalloc))) {
    char* pszDisplayName = static_cast<char*>(pMalloc->Alloc(kDisplayNameSize));
    LPITEMIDLIST pidlRoot = nullptr;
    if (pszDisplayName != nullptr) {
      ::SHGetSpecialFolderLocation(m_hWndOwner, CSIDL_DRIVES, &pidlRoot);
      BROWSEINFOA bi = {};
      bi.hwndOwner = m_hWndOwner;
      bi.pidlRoot = pidlRoot;
      bi.pszDisplayName = pszDisplayName;
      bi.lpszTitle = m_szTitle;
      bi.ulFlags = m_nFlags;
      bi.lpfn = &CSelectFolderDlg::BrowseCallbackProc;
      bi.lParam = reinterpret_cast<LPARAM>(pszStartFolder);
      LPITEMIDLIST pidl = ::SHBrowseForFolderA(&bi);
      // A cancelled browser gives no item.
      if (pidl != nullptr && ::SHGetPathFromIDListA(pidl, pszDisplayName)) {
        m_strFolder = pszDisplayName;
        nResult = IDOK;
      }
      pMalloc->Free(pidl);
    }
    pMalloc->Free(pidlRoot);
    pMalloc->Free(pszDisplayName);
    pMalloc->Release();
  }
  if (SUCCEEDED(hrCom)) ::CoUninitialize();
  return nResult;
}

int CALLBACK CSelectFolderDlg::BrowseCallbackProc(HWND hWnd, UINT uMsg, LPARAM lParam,
                                                  LPARAM lpData) {
  if (uMsg == BFFM_INITIALIZED) {
    ::SendMessageA(hWnd, BFFM_SETSELECTIONA, TRUE, lpData);
  } else if (uMsg == BFFM_SELCHANGED) {
    char szPath[4096] = {};
    ::SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), szPath);
    ::SendMessageA(hWnd, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(szPath));
  }
  return 0;
}
