// Drives a running Tapdeck.exe for scripts/demo.sh, one command per run, with real mouse
// clicks and the messages a user's actions send:
//   demo_driver wait-window            wait for the keyboard window
//   demo_driver click ID...            click the controls with these ids, one by one
//   demo_driver select N               choose item N of the profile list
//   demo_driver syscommand N           the system menu command N
//   demo_driver wait-dialog CAPTION    wait for a window of the program with this caption
//   demo_driver press CAPTION ID       press button ID of the window with this caption
//   demo_driver type CAPTION ID TEXT   put TEXT in box ID of the window with this caption,
//                                      as a paste would
//   demo_driver status                 print the status line
//   demo_driver rect                   bring the program to the front and print the area
//                                      of its windows, WxH+X+Y
//   demo_driver quit                   close the program, answering its question with Yes
// The exit code is 0 when the command was carried out.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/AppDriver.h"

namespace {

// Long enough that the program has handled one click before the pointer moves on.
const DWORD kClickPauseMs = 600;

// The visible dialog windows of the process that shows the keyboard window.
std::vector<HWND> ProgramWindows() {
  DWORD nPid = 0;
  ::EnumWindows(
      [](HWND hWnd, LPARAM lParam) -> BOOL {
        if (::IsWindowVisible(hWnd) && CAppDriver::ClassName(hWnd) == "#32770" &&
            CAppDriver::WindowText(hWnd) == CAppDriver::kMainCaption &&
            ::GetDlgItem(hWnd, IDC_PROFILE) != nullptr) {
          ::GetWindowThreadProcessId(hWnd, reinterpret_cast<DWORD*>(lParam));
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&nPid));
  return CAppDriver::VisibleDialogsOf(nPid);
}

HWND FindByCaption(const std::string& strCaption, bool bMain) {
  for (HWND hWnd : ProgramWindows()) {
    const bool bIsMain = ::GetDlgItem(hWnd, IDC_PROFILE) != nullptr;
    if (CAppDriver::WindowText(hWnd) == strCaption && bIsMain == bMain) return hWnd;
  }
  return nullptr;
}

HWND MainWindow() { return FindByCaption(CAppDriver::kMainCaption, true); }

HWND WaitFor(const std::string& strCaption, bool bMain) {
  HWND hWnd = nullptr;
  CAppDriver::WaitUntil([&] { return (hWnd = FindByCaption(strCaption, bMain)) != nullptr; });
  return hWnd;
}

int Fail(const char* pszWhat) {
  std::fprintf(stderr, "demo_driver: %s\n", pszWhat);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("no command");
  const std::string strCommand = argv[1];
  if (strCommand == "wait-window") {
    return WaitFor(CAppDriver::kMainCaption, true) != nullptr ? 0 : Fail("no keyboard window");
  }
  HWND hMain = MainWindow();
  if (hMain == nullptr) return Fail("the program is not running");

  if (strCommand == "click" && argc > 2) {
    for (int i = 2; i < argc; ++i) {
      HWND hControl = ::GetDlgItem(hMain, std::atoi(argv[i]));
      if (hControl == nullptr) return Fail("no such control");
      CAppDriver::Click(hControl);
      ::Sleep(kClickPauseMs);
    }
    return 0;
  }
  if (strCommand == "select" && argc == 3) {
    ::SendMessageA(::GetDlgItem(hMain, IDC_PROFILE), CB_SETCURSEL, std::atoi(argv[2]), 0);
    return 0;
  }
  if (strCommand == "syscommand" && argc == 3) {
    ::PostMessageA(hMain, WM_SYSCOMMAND, static_cast<WPARAM>(std::atoi(argv[2])), 0);
    return 0;
  }
  if (strCommand == "wait-dialog" && argc == 3) {
    return WaitFor(argv[2], false) != nullptr ? 0 : Fail("no such window");
  }
  if (strCommand == "press" && argc == 4) {
    HWND hDialog = FindByCaption(argv[2], false);
    if (hDialog == nullptr || !CAppDriver::PressButton(hDialog, std::atoi(argv[3]))) {
      return Fail("no such window or button");
    }
    return 0;
  }
  if (strCommand == "type" && argc == 5) {
    HWND hDialog = FindByCaption(argv[2], false);
    HWND hBox = hDialog != nullptr ? ::GetDlgItem(hDialog, std::atoi(argv[3])) : nullptr;
    if (hBox == nullptr) return Fail("no such window or box");
    ::SendMessageA(hBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]));
    return 0;
  }
  if (strCommand == "status") {
    std::printf("%s\n", CAppDriver::WindowText(::GetDlgItem(hMain, IDC_STATUS)).c_str());
    return 0;
  }
  if (strCommand == "rect") {
    // The window a user would be working in: a dialog in front of the keyboard, if any.
    HWND hFront = hMain;
    RECT area;
    ::GetWindowRect(hMain, &area);
    for (HWND hWnd : ProgramWindows()) {
      if (hWnd != hMain) hFront = hWnd;
      RECT rc;
      ::GetWindowRect(hWnd, &rc);
      ::UnionRect(&area, &area, &rc);
    }
    ::SetForegroundWindow(hFront);
    ::Sleep(kClickPauseMs);
    std::printf("%ldx%ld+%ld+%ld\n", area.right - area.left, area.bottom - area.top,
                std::max(0L, area.left), std::max(0L, area.top));
    return 0;
  }
  if (strCommand == "quit") {
    ::PostMessageA(hMain, WM_CLOSE, 0, 0);
    HWND hBox = nullptr;
    CAppDriver::WaitUntil([&] {
      for (HWND hWnd : ProgramWindows()) {
        if (::GetDlgItem(hWnd, 0xFFFF) != nullptr) hBox = hWnd;
      }
      return hBox != nullptr;
    });
    if (hBox == nullptr || !CAppDriver::PressButton(hBox, IDYES)) return Fail("no question");
    return 0;
  }
  return Fail("unknown command");
}
