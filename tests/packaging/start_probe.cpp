// Starts an unpacked or installed Tapdeck.exe the way Explorer and a shortcut do (with its
// own folder as the current folder), checks that its keyboard window comes up without a
// start-up error, and closes it through its close confirmation.
//   start_probe PROGRAM [PROFILE]
// PROFILE, when given, must be one of the hosts in the window's profile list. The exit
// code is 0 when all went as expected; otherwise a line on standard error says what not.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/AppDriver.h"

namespace {

int Fail(const PROCESS_INFORMATION& pi, const char* pszWhat) {
  std::fprintf(stderr, "start_probe: %s\n", pszWhat);
  ::TerminateProcess(pi.hProcess, 1);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: start_probe PROGRAM [PROFILE]\n");
    return 2;
  }
  std::string strProgram = argv[1];
  std::string strFolder = strProgram.substr(0, strProgram.find_last_of("\\/"));
  std::string strCommand = "\"" + strProgram + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  if (!::CreateProcessA(strProgram.c_str(), &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr,
                        strFolder.c_str(), &si, &pi)) {
    std::fprintf(stderr, "start_probe: cannot start %s (error %lu)\n", argv[1], ::GetLastError());
    return 1;
  }

  HWND hMain = nullptr;
  HWND hBox = nullptr;
  CAppDriver::WaitUntil([&] {
    hBox = CAppDriver::MessageBoxOf(pi.dwProcessId);
    hMain = CAppDriver::MainWindowOf(pi.dwProcessId);
    return hBox != nullptr || hMain != nullptr ||
           ::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
  });
  if (hBox != nullptr) {
    std::string strError =
        "a message box instead of the window: " + CAppDriver::MessageBoxText(hBox);
    return Fail(pi, strError.c_str());
  }
  if (hMain == nullptr) return Fail(pi, "the keyboard window did not come up");

  if (argc == 3) {
    std::vector<std::string> items = CAppDriver::ComboItems(::GetDlgItem(hMain, IDC_PROFILE));
    if (std::find(items.begin(), items.end(), argv[2]) == items.end()) {
      return Fail(pi, "the profile list lacks the expected host");
    }
  }

  ::PostMessageA(hMain, WM_CLOSE, 0, 0);
  CAppDriver::WaitUntil(
      [&] { return (hBox = CAppDriver::MessageBoxOf(pi.dwProcessId)) != nullptr; });
  if (hBox == nullptr) return Fail(pi, "closing did not ask for confirmation");
  CAppDriver::PressButton(hBox, IDYES);
  if (::WaitForSingleObject(pi.hProcess, CAppDriver::kDefaultWaitMs) != WAIT_OBJECT_0) {
    return Fail(pi, "the program did not end after Yes");
  }
  DWORD nExitCode = 1;
  ::GetExitCodeProcess(pi.hProcess, &nExitCode);
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  if (nExitCode != 0) {
    std::fprintf(stderr, "start_probe: exit code %lu\n", nExitCode);
    return 1;
  }
  return 0;
}
