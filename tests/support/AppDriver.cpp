/*
 * Gives each test a new temporary folder with copies of the program and its DLL, starts and ends
 * the program there, and works its windows from outside. The Find functions all go through
 * VisibleDialogsOf, which lists a process's visible top-level windows of the dialog class. A child
 * with ID 0xFFFF tells a message box from the main window, and the Wait functions poll the Find
 * functions. Input goes through SendInput, so a click first brings its window to the front and
 * waits for the pointer to settle.
 */
#include "tests/support/AppDriver.h"

#include <cstddef>
#include <cstdio>
#include <fstream>

#include "tests/support/DeleteTree.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolder.h"

const char CAppDriver::kMainCaption[] = "遠隔キーボードクライアント";
const char CAppDriver::kAppTitle[] = "Tapdeck";

CAppDriver::CAppDriver() {
  char szTemp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, szTemp);
  char szName[64];
  // Names join the process ID and a counter starting at the tick count, and the loop ends only
  // when CreateDirectoryA makes a new folder, so no earlier folder is reused.
  for (unsigned n = ::GetTickCount();; ++n) {
    snprintf(szName, sizeof(szName), "tapdeck-run-%lu-%u", ::GetCurrentProcessId(), n);
    m_strFolder = std::string(szTemp) + szName;
    if (::CreateDirectoryA(m_strFolder.c_str(), nullptr)) break;
  }
  // Copy results go unchecked: a DLL that was not built is just absent from the run's folder.
  std::string strBin = OwnFolder();
  ::CopyFileA((strBin + "Tapdeck.exe").c_str(), (m_strFolder + "\\Tapdeck.exe").c_str(), FALSE);
  ::CopyFileA((strBin + "Linkwire.dll").c_str(), (m_strFolder + "\\Linkwire.dll").c_str(), FALSE);
}

CAppDriver::~CAppDriver() {
  // Ended first: the file of a running program cannot be deleted, which would leave the folder
  // behind.
  Kill();
  DeleteTree(m_strFolder);
}

void CAppDriver::WriteFile(const char* pszName, const std::string& strContent) {
  // Binary mode writes the exact bytes, so a test chooses every line end.
  std::ofstream file(m_strFolder + "\\" + pszName, std::ios::binary | std::ios::trunc);
  file << strContent;
}

void CAppDriver::MakeFolder(const char* pszName) {
  ::CreateDirectoryA((m_strFolder + "\\" + pszName).c_str(), nullptr);
}

// Files follow the order FindNextFileA returns them in, with nothing between them; a folder with
// no logs gives an empty string.
std::string CAppDriver::LogText(const std::string& strFolder) {
  std::string strText;
  WIN32_FIND_DATAA fd;
  HANDLE hFind = ::FindFirstFileA((strFolder + "\\*.log").c_str(), &fd);
  if (hFind == INVALID_HANDLE_VALUE) return strText;
  do {
    strText += ReadFileBytes(strFolder + "\\" + fd.cFileName);
  } while (::FindNextFileA(hFind, &fd));
  ::FindClose(hFind);
  return strText;
}

bool CAppDriver::Launch(const std::string& strCurrentFolder) {
  std::string strExe = m_strFolder + "\\Tapdeck.exe";
  // Quoted so a path with spaces stays one argument; CreateProcessA may write into this buffer,
  // hence a non-const string.
  std::string strCommand = "\"" + strExe + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  const std::string& strCurrent = strCurrentFolder.empty() ? m_strFolder : strCurrentFolder;
  return ::CreateProcessA(strExe.c_str(), &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr,
                          strCurrent.c_str(), &si, &m_pi) != FALSE;
}

// True at once when nothing runs; false on timeout, leaving *pExitCode untouched.
bool CAppDriver::WaitForExit(DWORD nTimeoutMs, DWORD* pExitCode) {
  if (m_pi.hProcess == nullptr) return true;
  if (::WaitForSingleObject(m_pi.hProcess, nTimeoutMs) != WAIT_OBJECT_0) return false;
  if (pExitCode != nullptr) ::GetExitCodeProcess(m_pi.hProcess, pExitCode);
  return true;
}

void CAppDriver::Kill() {
  if (m_pi.hProcess == nullptr) return;
  // Only a process that still runs is terminated; the wait lets it end before its handles close.
  if (::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(m_pi.hProcess, 1);
    ::WaitForSingleObject(m_pi.hProcess, kDefaultWaitMs);
  }
  ::CloseHandle(m_pi.hThread);
  ::CloseHandle(m_pi.hProcess);
  // Cleared handles make Kill, WaitForExit and the Find functions no-ops, so the destructor may
  // follow an explicit Kill.
  m_pi = {};
}

std::vector<HWND> CAppDriver::VisibleDialogsOf(DWORD nProcessId) {
  struct Search {
    DWORD pid;
    std::vector<HWND> found;
  } search{nProcessId, {}};
  // Process ID 0 is what the Find functions pass before a launch.
  if (search.pid == 0) return {};
  ::EnumWindows(
      [](HWND hWnd, LPARAM lParam) -> BOOL {
        Search* pSearch = reinterpret_cast<Search*>(lParam);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hWnd, &pid);
        if (pid == pSearch->pid && ::IsWindowVisible(hWnd) && ClassName(hWnd) == "#32770") {
          pSearch->found.push_back(hWnd);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND CAppDriver::FindWindowByCaption(const char* pszCaption) const {
  for (HWND hWnd : VisibleDialogsOf(m_pi.dwProcessId)) {
    if (WindowText(hWnd) == pszCaption) return hWnd;
  }
  return nullptr;
}

HWND CAppDriver::MainWindowOf(DWORD nProcessId) {
  for (HWND hWnd : VisibleDialogsOf(nProcessId)) {
    // A message box may share the caption, so a window with the text control 0xFFFF is skipped.
    if (WindowText(hWnd) == kMainCaption && ::GetDlgItem(hWnd, 0xFFFF) == nullptr) return hWnd;
  }
  return nullptr;
}

HWND CAppDriver::FindMainWindow() const { return MainWindowOf(m_pi.dwProcessId); }

HWND CAppDriver::WaitForMainWindow(DWORD nTimeoutMs) const {
  HWND hWnd = nullptr;
  // The lambda keeps its last find, so the window that ended the wait is returned, or null.
  WaitUntil([&] { return (hWnd = FindMainWindow()) != nullptr; }, nTimeoutMs);
  return hWnd;
}

HWND CAppDriver::MessageBoxOf(DWORD nProcessId) {
  for (HWND hWnd : VisibleDialogsOf(nProcessId)) {
    if (::GetDlgItem(hWnd, 0xFFFF) != nullptr) return hWnd;
  }
  return nullptr;
}

HWND CAppDriver::FindMessageBox() const { return MessageBoxOf(m_pi.dwProcessId); }

HWND CAppDriver::WaitForMessageBox(DWORD nTimeoutMs) const {
  HWND hWnd = nullptr;
  WaitUntil([&] { return (hWnd = FindMessageBox()) != nullptr; }, nTimeoutMs);
  return hWnd;
}

std::string CAppDriver::MessageBoxText(HWND hBox) { return WindowText(::GetDlgItem(hBox, 0xFFFF)); }

// One SendInput call keeps other input from coming between the strokes.
void CAppDriver::SendKeys(const std::vector<std::pair<WORD, bool>>& strokes) {
  std::vector<INPUT> in(strokes.size());
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    in[i].type = INPUT_KEYBOARD;
    in[i].ki.wVk = strokes[i].first;
    in[i].ki.dwFlags = strokes[i].second ? KEYEVENTF_KEYUP : 0;
  }
  ::SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

void CAppDriver::PressKey(WORD vk) { SendKeys({{vk, false}, {vk, true}}); }

bool CAppDriver::PressButton(HWND hDialog, int nButtonId) {
  HWND hButton = ::GetDlgItem(hDialog, nButtonId);
  if (hButton == nullptr) return false;
  // What the button tells its dialog when clicked; BM_CLICK would need the box active.
  ::PostMessageA(hDialog, WM_COMMAND, MAKEWPARAM(nButtonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(hButton));
  return true;
}

std::string CAppDriver::WindowText(HWND hWnd) {
  char szText[1024] = {};
  ::GetWindowTextA(hWnd, szText, sizeof(szText));
  return szText;
}

std::string CAppDriver::BoxText(HWND hBox) {
  // GetWindowText does not ask another process's window for its text, WM_GETTEXT does (in
  // its wide form, which Wine carries whole).
  wchar_t szWide[8192] = {};
  ::SendMessageW(hBox, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(szWide));
  char szText[16384] = {};
  ::WideCharToMultiByte(CP_ACP, 0, szWide, -1, szText, sizeof(szText), nullptr, nullptr);
  return szText;
}

std::vector<std::string> CAppDriver::ComboItems(HWND hCombo) {
  // Across processes only the wide form of CB_GETLBTEXT comes back whole under Wine.
  std::vector<std::string> items;
  int nCount = static_cast<int>(::SendMessageW(hCombo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < nCount; ++i) {
    int nLength = static_cast<int>(::SendMessageW(hCombo, CB_GETLBTEXTLEN, i, 0));
    // A negative length (CB_ERR) ends the list early; a negative count gives no items.
    if (nLength < 0) break;
    std::wstring strWide(static_cast<size_t>(nLength) + 1, L'\0');
    ::SendMessageW(hCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&strWide[0]));
    char szItem[4096] = {};
    ::WideCharToMultiByte(CP_ACP, 0, strWide.c_str(), -1, szItem, sizeof(szItem), nullptr, nullptr);
    items.push_back(szItem);
  }
  return items;
}

std::string CAppDriver::ClassName(HWND hWnd) {
  char szClass[256] = {};
  ::GetClassNameA(hWnd, szClass, sizeof(szClass));
  return szClass;
}

HWND CAppDriver::FocusedWindow() const {
  HWND hMain = FindMainWindow();
  if (hMain == nullptr) return nullptr;
  GUITHREADINFO info = {};
  info.cbSize = sizeof(info);
  // Focus is kept per thread, so the main window's thread is asked.
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(hMain, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

void CAppDriver::Click(HWND hWnd, int nClicks) {
  ::SetForegroundWindow(::GetAncestor(hWnd, GA_ROOT));
  ClickSettled(hWnd, nClicks);
}

bool CAppDriver::MovePointer(int x, int y) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  // Absolute input runs from 0 to 65535 across the screen: on a 1920-pixel screen x = 959 gives
  // MulDiv(959, 65535, 1919) = 32750.
  in.mi.dx = ::MulDiv(x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = ::MulDiv(y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  int nStill = 0;
  return WaitUntil([&] {
    POINT pt;
    ::GetCursorPos(&pt);
    if (pt.x != x || pt.y != y) {
      nStill = 0;
      ::SendInput(1, &in, sizeof(INPUT));
      return false;
    }
    // A poll off the target sends the move again and restarts the count; three polls in a row on
    // the target, 50 ms apart, mean the pointer stayed.
    return ++nStill == 3;
  });
}

void CAppDriver::ClickPointer(int nClicks) {
  std::vector<INPUT> in(2 * static_cast<std::size_t>(nClicks));
  for (std::size_t i = 0; i < in.size(); ++i) {
    in[i].type = INPUT_MOUSE;
    // Down and up alternate, two entries per click; with no move flag they click where the pointer
    // is.
    in[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  }
  ::SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

void CAppDriver::ClickSettled(HWND hWnd, int nClicks) {
  RECT rc;
  ::GetWindowRect(hWnd, &rc);
  // Centre in screen coordinates: a rectangle from (100, 200) to (300, 240) gives (200, 220).
  MovePointer((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  ClickPointer(nClicks);
}
