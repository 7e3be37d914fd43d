// taphost with XTest on an X display with the Japanese layout (on-jp-display.sh makes
// one): what tapline types arrives in a focused X window exactly, each key press turned
// into characters by the display's own layout, as an X program reads them.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/LogTestFolder.h"
#include "tests/taphost/TaphostRun.h"

// Last: Xlib's macros (None, Status, Bool) would change what follows.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

// Letters, capitals, digits, every ASCII symbol of the JIS keyboard, space, Tab and Enter.
const char kText[] =
    "Hello, World 0123456789\n"
    "!\"#$%&'()=~|-^\\@`[{;+:*]},<.>/?_\tqwertyuiopasdfghjklzxcvbnm QWERTYUIOPASDFGHJKLZXCVBNM\n";

class XTestTyping : public LogTestFolder {
 protected:
  void SetUp() override {
    LogTestFolder::SetUp();
    m_pDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, m_pDisplay) << "no X display: run this test through on-jp-display.sh";
    // The jp layout: the key right of "-" types "^", not the US "=".
    ASSERT_EQ(static_cast<KeySym>(XK_asciicircum), XkbKeycodeToKeysym(m_pDisplay, 21, 0, 0));
    m_window =
        XCreateSimpleWindow(m_pDisplay, DefaultRootWindow(m_pDisplay), 10, 10, 300, 100, 0, 0, 0);
    XSelectInput(m_pDisplay, m_window, KeyPressMask | StructureNotifyMask);
    XMapWindow(m_pDisplay, m_window);
    for (XEvent event; XNextEvent(m_pDisplay, &event), event.type != MapNotify;) {
    }
    XSetInputFocus(m_pDisplay, m_window, RevertToParent, CurrentTime);
    XSync(m_pDisplay, False);
  }

  void TearDown() override {
    if (m_pDisplay != nullptr) XCloseDisplay(m_pDisplay);
    LogTestFolder::TearDown();
  }

  // The characters typed into the window until there are nLength of them (or a bounded
  // time has passed); Enter as "\n".
  std::string Typed(size_t nLength) {
    std::string strTyped;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (strTyped.size() < nLength && std::chrono::steady_clock::now() < deadline) {
      if (XPending(m_pDisplay) == 0) {
        pollfd readable = {ConnectionNumber(m_pDisplay), POLLIN, 0};
        poll(&readable, 1, 100);
        continue;
      }
      XEvent event;
      XNextEvent(m_pDisplay, &event);
      if (event.type != KeyPress) continue;
      char achText[16];
      KeySym keysym = 0;
      const int nCount = XLookupString(&event.xkey, achText, sizeof(achText), &keysym, nullptr);
      for (int i = 0; i < nCount; ++i) strTyped += achText[i] == '\r' ? '\n' : achText[i];
    }
    return strTyped;
  }

  // Runs tapline with these arguments to its end; its exit status, its output in *pOut.
  int Tapline(CTaphostRun& taphost, const std::vector<std::string>& arguments,
              std::string* pOut = nullptr) {
    const std::unique_ptr<CChildProcess> pTapline = taphost.StartTapline(arguments);
    const int nStatus = pTapline->Wait();
    EXPECT_EQ(0, nStatus) << pTapline->Err();
    if (pOut != nullptr) *pOut = pTapline->Out();
    return nStatus;
  }

  Display* m_pDisplay = nullptr;
  Window m_window = 0;
};

TEST_F(XTestTyping, TypesATextExactlyWhateverTheCapsLock) {
  CTaphostRun taphost(m_folder.string(), "", {"--backend", "xtest"});
  ASSERT_NE(0, taphost.Port()) << taphost.Process().Err();
  const std::string strText = kText;
  Tapline(taphost, {"type", strText});
  EXPECT_EQ(strText, Typed(strText.size()));

  // CapsLock on (pressed with Shift, as a JIS keyboard needs), and a text still arrives
  // as written.
  std::string strState;
  Tapline(taphost, {"keys", "CapsLock"});
  Tapline(taphost, {"state"}, &strState);
  EXPECT_EQ("NumLock: オフ\nCapsLock: オン\n", strState);
  Tapline(taphost, {"type", "Caps On: abc XYZ\n"});
  EXPECT_EQ("Caps On: abc XYZ\n", Typed(17));
  Tapline(taphost, {"keys", "CapsLock", "NumLock"});
  Tapline(taphost, {"state"}, &strState);
  EXPECT_EQ("NumLock: オン\nCapsLock: オフ\n", strState);

  // Ctrl+C ends it cleanly; the log counts key presses and names none.
  EXPECT_EQ(0, taphost.Process().Interrupt());
  const std::string strLog = taphost.Log();
  EXPECT_NE(std::string::npos, strLog.find("（キー入力: xtest、")) << strLog;
  EXPECT_NE(std::string::npos,
            strLog.find("（キー押下 " + std::to_string(strText.size()) + " 回）"))
      << strLog;
  EXPECT_EQ(std::string::npos, strLog.find("キー押下: ")) << strLog;
  EXPECT_NE(std::string::npos, strLog.find("待ち受けを終えました")) << strLog;
  EXPECT_EQ(strLog, taphost.Process().Err()) << "the same lines on standard error";
}

}  // namespace
