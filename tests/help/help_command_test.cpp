// The help command of the running program's system menu opens the help file that
// lies beside the program in the help viewer, and without that file does nothing at all.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/AppDriver.h"
#include "tests/support/OwnFolder.h"

namespace {

const char kTapdeckIni[] = "[CommProp]\r\nWriteLog=0\r\n";
const char kTaplineIni[] = "[CommProp01]\r\nHostName=localhost\r\n";
const char kHelpFile[] = "PadloomHelp.chm";
const char kHelpTitle[] = "遠隔キーボードクライアント ヘルプ";

// The help viewer's window, in whatever process shows it.
HWND FindHelpWindow() {
  HWND hFound = nullptr;
  ::EnumWindows(
      [](HWND hWnd, LPARAM lParam) -> BOOL {
        if (CAppDriver::ClassName(hWnd) != "HH Parent" || !::IsWindowVisible(hWnd)) return TRUE;
        *reinterpret_cast<HWND*>(lParam) = hWnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&hFound));
  return hFound;
}

HWND FindDescendant(HWND hParent, const char* pszClass) {
  struct Search {
    const char* pszClass;
    HWND hFound;
  } search{pszClass, nullptr};
  ::EnumChildWindows(
      hParent,
      [](HWND hWnd, LPARAM lParam) -> BOOL {
        Search* pSearch = reinterpret_cast<Search*>(lParam);
        if (CAppDriver::ClassName(hWnd) != pSearch->pszClass) return TRUE;
        pSearch->hFound = hWnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.hFound;
}

// Closes a help viewer left open, so that no test sees another's.
void CloseHelpViewer(HWND hHelp) {
  DWORD nPid = 0;
  ::GetWindowThreadProcessId(hHelp, &nPid);
  HANDLE hProcess = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, nPid);
  ::PostMessageA(hHelp, WM_CLOSE, 0, 0);
  if (hProcess == nullptr) return;
  if (::WaitForSingleObject(hProcess, CAppDriver::kDefaultWaitMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(hProcess, 1);
  }
  ::CloseHandle(hProcess);
}

// When the process started, as a number that grows with time; 0 when it cannot be read.
ULONGLONG StartTime(DWORD nProcessId) {
  HANDLE hProcess = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, nProcessId);
  if (hProcess == nullptr) return 0;
  FILETIME created = {};
  FILETIME exited = {};
  FILETIME kernel = {};
  FILETIME user = {};
  const BOOL bRead = ::GetProcessTimes(hProcess, &created, &exited, &kernel, &user);
  ::CloseHandle(hProcess);
  return bRead ? (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime : 0;
}

// The processes that the process nParent started and that still run. A process keeps the
// number of a parent that has ended, and that number may be a later process's: one that
// started before nParent is no child of it.
std::vector<DWORD> ProcessesStartedBy(DWORD nParent) {
  const ULONGLONG nParentStart = StartTime(nParent);
  std::vector<DWORD> children;
  HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL bMore = ::Process32First(hSnapshot, &entry); bMore;
       bMore = ::Process32Next(hSnapshot, &entry)) {
    if (entry.th32ParentProcessID == nParent && StartTime(entry.th32ProcessID) >= nParentStart) {
      children.push_back(entry.th32ProcessID);
    }
  }
  ::CloseHandle(hSnapshot);
  return children;
}

// The help command as the system menu gives it; true once the program has carried it out.
bool RunHelpCommand(HWND hMain) {
  DWORD_PTR nResult = 0;
  return ::SendMessageTimeoutA(hMain, WM_SYSCOMMAND, IDM_HELP, 0, SMTO_NORMAL,
                               CAppDriver::kDefaultWaitMs, &nResult) != 0;
}

// The program still answers: its close confirmation comes up and Yes ends it cleanly.
void ExpectItStillWorksAndCloses(CAppDriver& app, HWND hMain) {
  ::PostMessageA(hMain, WM_CLOSE, 0, 0);
  HWND hBox = app.WaitForMessageBox();
  ASSERT_NE(hBox, nullptr);
  EXPECT_EQ(CAppDriver::MessageBoxText(hBox), "アプリを終了しますか？");
  ASSERT_TRUE(CAppDriver::PressButton(hBox, IDYES));
  DWORD nExitCode = 1;
  ASSERT_TRUE(app.WaitForExit(CAppDriver::kDefaultWaitMs, &nExitCode));
  EXPECT_EQ(nExitCode, 0u);
}

class HelpCommand : public testing::Test {
 protected:
  void SetUp() override {
    if (HWND hLeft = FindHelpWindow()) CloseHelpViewer(hLeft);
    app.WriteFile("Tapdeck.ini", kTapdeckIni);
    app.WriteFile("Tapline.ini", kTaplineIni);
  }

  bool Start() {
    if (!app.Launch()) return false;
    hMain = app.WaitForMainWindow();
    return hMain != nullptr;
  }

  CAppDriver app;
  HWND hMain = nullptr;
};

TEST_F(HelpCommand, OpensTheHelpFileBesideTheProgram) {
  const std::string strBuilt = OwnFolder() + kHelpFile;
  ASSERT_TRUE(::CopyFileA(strBuilt.c_str(), (app.Folder() + "\\" + kHelpFile).c_str(), FALSE));
  ASSERT_TRUE(Start());

  ASSERT_TRUE(RunHelpCommand(hMain));
  HWND hHelp = nullptr;
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return (hHelp = FindHelpWindow()) != nullptr; }));
  // The title and the table of contents are Shift-JIS in the file: the viewer shows them
  // only when it reads the file in the right code page.
  EXPECT_EQ(CAppDriver::WindowText(hHelp), kHelpTitle);
  HWND hContents = nullptr;
  EXPECT_TRUE(CAppDriver::WaitUntil(
      [&] { return (hContents = FindDescendant(hHelp, WC_TREEVIEWA)) != nullptr; }));
  EXPECT_TRUE(CAppDriver::WaitUntil([&] {
    return ::SendMessageA(hContents, TVM_GETCOUNT, 0, 0) == TAPDECK_HELP_CONTENTS_ENTRIES;
  })) << ::SendMessageA(hContents, TVM_GETCOUNT, 0, 0);
  DWORD nHelpPid = 0;
  ::GetWindowThreadProcessId(hHelp, &nHelpPid);
  EXPECT_NE(nHelpPid, app.ProcessId()) << "the viewer runs on its own";
  EXPECT_EQ(ProcessesStartedBy(app.ProcessId()), std::vector<DWORD>{nHelpPid});

  EXPECT_EQ(app.FindMessageBox(), nullptr);
  ExpectItStillWorksAndCloses(app, hMain);
  CloseHelpViewer(hHelp);
}

TEST_F(HelpCommand, WithoutTheHelpFileDoesNothingAndTheProgramGoesOn) {
  ASSERT_TRUE(Start());

  ASSERT_TRUE(RunHelpCommand(hMain)) << "the command returns";
  // A viewer would be a process of the program's by now, the command having returned; its
  // window might come later.
  EXPECT_EQ(ProcessesStartedBy(app.ProcessId()), std::vector<DWORD>{}) << "no viewer started";
  EXPECT_EQ(app.FindMessageBox(), nullptr) << "a help file that cannot be opened is not reported";
  ExpectItStillWorksAndCloses(app, hMain);
}

}  // namespace
