// taphost.exe types through SendInput into the focused window of this test, under Wine on
// a display with the Japanese layout (on-jp-display.sh makes both): the edit box holds
// exactly what tapline.exe sent; CapsLock pressed through taphost reaches the window.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/LogTestFolder.h"
#include "tests/taphost/TaphostRun.h"

namespace {

// Letters, capitals, digits, every ASCII symbol of the JIS keyboard, space and Enter.
const char kText[] =
    "Hello, World 0123456789\n"
    "!\"#$%&'()=~|-^\\@`[{;+:*]},<.>/?_ qwertyuiopasdfghjklzxcvbnm QWERTYUIOPASDFGHJKLZXCVBNM\n";

class SendInputTyping : public LogTestFolder {
 protected:
  void SetUp() override {
    LogTestFolder::SetUp();
    m_hEdit = CreateWindowExA(
        0, "EDIT", "",
        WS_OVERLAPPEDWINDOW | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 40, 40,
        900, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, m_hEdit);
    SetForegroundWindow(m_hEdit);
    SetFocus(m_hEdit);
    Pump();
    ASSERT_EQ(m_hEdit, GetForegroundWindow());
  }

  void TearDown() override {
    DestroyWindow(m_hEdit);
    LogTestFolder::TearDown();
  }

  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  // The box's text, each CR LF as LF.
  std::string Text() {
    char szText[4096] = {};
    GetWindowTextA(m_hEdit, szText, sizeof(szText));
    std::string strText;
    for (const char* p = szText; *p != '\0'; ++p) {
      if (*p != '\r') strText += *p;
    }
    return strText;
  }

  // Runs tapline to its end while the window takes the keys it causes; its exit status,
  // its output in *pOut.
  int Tapline(CTaphostRun& taphost, const std::vector<std::string>& arguments,
              std::string* pOut = nullptr) {
    const std::unique_ptr<CChildProcess> pTapline = taphost.StartTapline(arguments);
    HANDLE hProcess = pTapline->Handle();
    while (MsgWaitForMultipleObjects(1, &hProcess, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
      Pump();
    }
    const int nStatus = pTapline->Wait();
    EXPECT_EQ(0, nStatus) << pTapline->Err();
    if (pOut != nullptr) *pOut = pTapline->Out();
    return nStatus;
  }

  // Takes the keys until the box holds nLength characters (or a bounded time has passed).
  std::string TextOf(size_t nLength) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Text().size() < nLength && std::chrono::steady_clock::now() < deadline) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      Pump();
    }
    return Text();
  }

  HWND m_hEdit = nullptr;
};

TEST_F(SendInputTyping, TypesATextExactlyAndSwitchesCapsLock) {
  CTaphostRun taphost(m_folder.string(), "");
  ASSERT_NE(0, taphost.Port()) << taphost.Process().Err();
  const std::string strText = kText;
  Tapline(taphost, {"type", strText});
  EXPECT_EQ(strText, TextOf(strText.size()));

  // CapsLock reaches the window, on and off again, and the text after it arrives as
  // written. (Under Wine a process reads no lock state that another process's window
  // took in, so tapline's key-state request cannot show it here.)
  Tapline(taphost, {"keys", "CapsLock"});
  Pump();
  EXPECT_EQ(1, GetKeyState(VK_CAPITAL) & 1);
  Tapline(taphost, {"keys", "CapsLock"});
  Pump();
  EXPECT_EQ(0, GetKeyState(VK_CAPITAL) & 1);
  std::string strState;
  Tapline(taphost, {"state"}, &strState);
  EXPECT_EQ("NumLock: オフ\nCapsLock: オフ\n", strState);
  Tapline(taphost, {"type", "Caps Off: abc XYZ\n"});
  EXPECT_EQ(strText + "Caps Off: abc XYZ\n", TextOf(strText.size() + 18));

  taphost.Process().Interrupt();
  const std::string strLog = taphost.Log();
  EXPECT_NE(std::string::npos, strLog.find("（キー入力: sendinput、")) << strLog;
  EXPECT_NE(std::string::npos,
            strLog.find("（キー押下 " + std::to_string(strText.size()) + " 回）"))
      << strLog;
}

}  // namespace
