// Drives Tapdeck.exe from a test program: a fresh folder with the program and the
// settings files a test chooses, the running process, its windows and message boxes.
// Another process's windows are reached through the window functions (their texts are
// read and their buttons pressed with messages) and through real input (SendInput).
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

class CAppDriver {
 public:
  // Waits are polled; every wait gives up after its time limit.
  static constexpr DWORD kDefaultWaitMs = 15000;

  CAppDriver();
  // Kills the program if it still runs and deletes the folder.
  ~CAppDriver();
  CAppDriver(const CAppDriver&) = delete;
  CAppDriver& operator=(const CAppDriver&) = delete;

  // The run's folder; it holds Tapdeck.exe (and Linkwire.dll when it was built).
  const std::string& Folder() const { return m_strFolder; }
  // Writes a file of the folder with exactly these bytes.
  void WriteFile(const char* pszName, const std::string& strContent);
  // Creates a folder in the run's folder, e.g. where a settings file is expected.
  void MakeFolder(const char* pszName);
  // What the log files (*.log) in a folder hold, one after the other.
  static std::string LogText(const std::string& strFolder);

  // Starts the program with the run's folder as its current folder, or with
  // strCurrentFolder, as a shortcut that starts it from another folder does.
  bool Launch(const std::string& strCurrentFolder = "");
  DWORD ProcessId() const { return m_pi.dwProcessId; }
  // Waits for the program to end; its exit code goes to *pExitCode when given.
  bool WaitForExit(DWORD nTimeoutMs = kDefaultWaitMs, DWORD* pExitCode = nullptr);
  void Kill();

  // The visible top-level dialog windows of a process, whoever started it.
  static std::vector<HWND> VisibleDialogsOf(DWORD nProcessId);
  // The keyboard window and a message box of a process, as the members below; null if none.
  static HWND MainWindowOf(DWORD nProcessId);
  static HWND MessageBoxOf(DWORD nProcessId);

  // The program's top-level dialog window with this caption, or null.
  HWND FindWindowByCaption(const char* pszCaption) const;
  // The keyboard window ("遠隔キーボードクライアント"), or null.
  HWND FindMainWindow() const;
  HWND WaitForMainWindow(DWORD nTimeoutMs = kDefaultWaitMs) const;
  // A message box of the program (a dialog with the text static 0xFFFF), or null.
  HWND FindMessageBox() const;
  HWND WaitForMessageBox(DWORD nTimeoutMs = kDefaultWaitMs) const;
  // The text of a message box.
  static std::string MessageBoxText(HWND hBox);
  // Presses a button of a dialog (IDOK, IDYES, IDNO, ...) as a click would.
  static bool PressButton(HWND hDialog, int nButtonId);
  // Real key strokes to the window with the focus, each a key code and whether it is a
  // release; PressKey presses and releases one key.
  static void SendKeys(const std::vector<std::pair<WORD, bool>>& strokes);
  static void PressKey(WORD vk);

  static std::string WindowText(HWND hWnd);
  // The text of another process's edit box, which WindowText does not reach.
  static std::string BoxText(HWND hBox);
  // The items of a combo box, in the ANSI code page.
  static std::vector<std::string> ComboItems(HWND hCombo);
  static std::string ClassName(HWND hWnd);
  // The window of the program's user-interface thread that has the keyboard focus.
  HWND FocusedWindow() const;
  // Brings the window's top-level window to the front and clicks the window's centre
  // with real mouse input, nClicks times in one batch (ClickPointer).
  static void Click(HWND hWnd, int nClicks = 1);
  // Moves the pointer to (x, y) of the screen with real input and waits until it stays
  // there: under Wine an earlier move may still come in and take it back. False if it
  // did not stay within the time limit.
  static bool MovePointer(int x, int y);
  // nClicks clicks of the left mouse button where the pointer is, with real input, in one
  // batch: quick enough that the system takes the second of two as a double click.
  static void ClickPointer(int nClicks = 1);
  // Real clicks (ClickPointer) on the centre of a window of another thread, whose window
  // the caller has brought to the front, once the pointer stays there (MovePointer).
  static void ClickSettled(HWND hWnd, int nClicks = 1);
  // Polls until the condition holds; false when it did not within the time limit.
  template <class Condition>
  static bool WaitUntil(Condition condition, DWORD nTimeoutMs = kDefaultWaitMs) {
    DWORD nStart = ::GetTickCount();
    while (!condition()) {
      if (::GetTickCount() - nStart > nTimeoutMs) return false;
      ::Sleep(50);
    }
    return true;
  }

  // The main window's caption and the program's title, which captions its start-up
  // errors.
  static const char kMainCaption[];
  static const char kAppTitle[];

 private:
  std::string m_strFolder;
  PROCESS_INFORMATION m_pi = {};
};
