// Tapdeck.exe connected to the reference server, typing texts from its send-text window:
// what the server receives, what the window and the status line show, cancelling,
// refusals, the operation log and closing the program during a send.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/AppSession.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Pixels.h"

namespace {

typedef std::vector<std::string> Lines;

const char kPermitId[] = "send-test";
const char kSendTextCaption[] = "文字列を送信";

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kIdleFace = RGB(255, 250, 250);
const COLORREF kNumLockOnFace = RGB(255, 165, 0);
const COLORREF kCapsLockOnFace = RGB(224, 255, 255);

// The records of a connection's opening: connect, authentication, key-state query.
const Lines kConnectRecords = {"Connected", "Auth ok", "KeyState 9014"};

// One run of the program against one server.
class Session : public CAppSession {
 public:
  explicit Session(const Lines& serverOptions, const std::string& strLogDir = "")
      : CAppSession(serverOptions, TapdeckIni(strLogDir), kPermitId) {}

  bool Connect() {
    CAppDriver::PressButton(Main(), IDC_CONNECT);
    return Server().WaitForRecords(kConnectRecords.size()) &&
           Server().Records() == kConnectRecords &&
           CAppDriver::WaitUntil([&] { return CAppDriver::WindowText(Item(IDC_CONNECT)) == "入"; });
  }

  // The system-menu command, as the menu sends it.
  void PostSendTextCommand() { ::PostMessageA(Main(), WM_SYSCOMMAND, IDM_SEND_TEXT, 0); }
  // Opens the send-text window; null when it did not open.
  HWND OpenSendText() {
    PostSendTextCommand();
    HWND hDlg = nullptr;
    CAppDriver::WaitUntil(
        [&] { return (hDlg = App().FindWindowByCaption(kSendTextCaption)) != nullptr; });
    return hDlg;
  }

  // A click on a key as the key control reports it.
  void ClickKey(int nId) {
    ::PostMessageA(Main(), WM_COMMAND, MAKEWPARAM(nId, STN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(nId)));
  }

  bool StatusIsRed() const {
    return CAppDriver::WaitUntil([&] { return CaptureScreen(Item(IDC_STATUS)).Contains(kRed); },
                                 5000);
  }

 private:
  static std::string TapdeckIni(const std::string& strLogDir) {
    std::string strTapdeck = "[CommProp]\r\nRecvWaitTime=10\r\n";
    strTapdeck += strLogDir.empty() ? "WriteLog=0\r\n"
                                    : "WriteLog=1\r\nLogLevel=6\r\nLogDir=" + strLogDir + "\r\n";
    strTapdeck += "[KeyboardProp]\r\nPermitPhysical=0\r\nPermitBeep=0\r\n";
    return strTapdeck;
  }
};

// The send-text window of another process.
class SendTextWindow {
 public:
  explicit SendTextWindow(HWND hDlg) : m_hDlg(hDlg) {}

  // Puts the text into the box, as a paste would.
  void SetText(const std::string& strText) const {
    wchar_t szWide[8192] = {};
    ::MultiByteToWideChar(CP_ACP, 0, strText.c_str(), -1, szWide, 8192);
    ::SendMessageW(Item(IDC_SEND_TEXT_BOX), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(szWide));
  }
  std::string Text() const { return CAppDriver::BoxText(Item(IDC_SEND_TEXT_BOX)); }
  // Real clicks on the buttons.
  void ClickSend() const { Click(IDOK); }
  void ClickCancel() const { Click(IDCANCEL); }

  std::string Line() const { return CAppDriver::WindowText(Item(IDC_SEND_TEXT_RESULT)); }
  bool WaitLine(const std::string& strLine) const {
    return CAppDriver::WaitUntil([&] { return Line() == strLine; });
  }
  bool LineIsRed() const {
    return CAppDriver::WaitUntil(
        [&] { return CaptureScreen(Item(IDC_SEND_TEXT_RESULT)).Contains(kRed); }, 5000);
  }
  int Progress() const {
    return static_cast<int>(::SendMessageA(Item(IDC_SEND_TEXT_PROGRESS), PBM_GETPOS, 0, 0));
  }
  bool Gone() const {
    return CAppDriver::WaitUntil([&] { return !::IsWindow(m_hDlg); });
  }
  HWND Item(int nId) const { return ::GetDlgItem(m_hDlg, nId); }

 private:
  void Click(int nId) const {
    ::SetForegroundWindow(m_hDlg);
    CAppDriver::WaitUntil([&] { return ::GetForegroundWindow() == m_hDlg; });
    CAppDriver::ClickSettled(Item(nId));
  }

  HWND m_hDlg;
};

// A text of every kind of character: letters, capitals, digits and symbols with and
// without Shift, space, Tab and a line end, and the requests it arrives as.
const char kMixedText[] = "aZ1!_\\ @:*\tx\r\ny";
const Lines kMixedRequests = {
    "6,3,9014",      "8,4,41,0,0", "10,4,105A,0,0", "8,4,31,0,0", "10,4,1031,0,0",
    "10,4,10E2,0,0", "8,4,DC,0,0", "8,4,20,0,0",    "8,4,C0,0,0", "8,4,BA,0,0",
    "10,4,10BA,0,0", "8,4,09,0,0", "8,4,58,0,0",    "8,4,0D,0,0", "8,4,59,0,0",
};

TEST(SendText, MixedTextArrivesAsKeyPressesInOrderAfterTheKeyStates) {
  Session s({});
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());
  const size_t nBefore = s.Server().Requests().size();
  const SendTextWindow w(s.OpenSendText());
  ASSERT_NE(w.Item(IDOK), nullptr);
  EXPECT_FALSE(::IsWindowEnabled(s.Main())) << "the keyboard waits while the window is open";

  w.SetText(kMixedText);
  w.ClickSend();
  ASSERT_TRUE(w.WaitLine("送信しました（14 / 14 文字）")) << w.Line();
  EXPECT_EQ(w.Progress(), 14);
  EXPECT_EQ(s.Status(), "送信しました（14 / 14 文字）");
  EXPECT_FALSE(CaptureScreen(s.Item(IDC_STATUS)).Contains(kRed));
  Lines requests = s.Server().Requests();
  requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(nBefore));
  EXPECT_EQ(requests, kMixedRequests);
  EXPECT_EQ(w.Text(), kMixedText) << "the text stays, to be edited and sent again";

  // Sent again over the same connection; nothing being sent, cancel closes the window.
  w.ClickSend();
  ASSERT_TRUE(s.Server().WaitForRequests(nBefore + 2 * kMixedRequests.size()));
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return ::IsWindowEnabled(w.Item(IDOK)) != FALSE; }));
  w.ClickCancel();
  ASSERT_TRUE(w.Gone());
  EXPECT_TRUE(CAppDriver::WaitUntil([&] { return ::IsWindowEnabled(s.Main()) != FALSE; }));
  const Lines records = s.Server().Records();
  EXPECT_EQ(std::count(records.begin(), records.end(), "Connected"), 1) << "one connection";
}

TEST(SendText, CapsLockOnAtTheServerInvertsLetters) {
  Session s({"--capslock", "1", "--numlock", "1"});
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());
  const SendTextWindow w(s.OpenSendText());
  w.SetText("aB1");
  w.ClickSend();
  ASSERT_TRUE(w.WaitLine("送信しました（3 / 3 文字）")) << w.Line();
  EXPECT_EQ(s.Server().KeyPresses(), (Lines{"KeyPress 10 41", "KeyPress 42", "KeyPress 31"}));
  w.ClickCancel();
  ASSERT_TRUE(w.Gone());
  // The key states that the text's run read are shown on their keys.
  EXPECT_TRUE(s.WaitFace(IDC_KEY_CAPSLOCK, kCapsLockOnFace));
  EXPECT_TRUE(s.WaitFace(IDC_KEY_NUMLOCK, kNumLockOnFace));
  EXPECT_EQ(CAppDriver::WindowText(s.Item(IDC_KEY_NUM_7)), "７");
}

TEST(SendText, TextThatNoKeyTypesSendsNothingAndSaysWhichCharacter) {
  Session s({});
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());
  const SendTextWindow w(s.OpenSendText());
  w.SetText("abかな");
  w.ClickSend();
  ASSERT_TRUE(w.WaitLine("送信できない文字があります: 3文字目の「か」")) << w.Line();
  EXPECT_TRUE(w.LineIsRed());
  EXPECT_EQ(w.Text(), "abかな");
  // A text sent after it is the first request since the connection's opening.
  w.SetText("z");
  w.ClickSend();
  ASSERT_TRUE(w.WaitLine("送信しました（1 / 1 文字）")) << w.Line();
  EXPECT_EQ(s.Server().Records(),
            (Lines{"Connected", "Auth ok", "KeyState 9014", "KeyState 9014", "KeyPress 5A"}));
}

// A refusal or a lost connection stops the text at once; the window and the status line
// say how much arrived, in red. A connection that the server ended, or whose replies can no
// longer be told apart, is closed, as after a key press that ended so; after a refusal it
// stays open.
struct FailureCase {
  const char* name;
  Lines options;
  const char* line;
  size_t presses;
  const char* connectCaption;
};

class SendTextFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(SendTextFailure, StopsThereAndSaysSoInRed) {
  const FailureCase& c = GetParam();
  Session s(c.options);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());
  const SendTextWindow w(s.OpenSendText());
  w.SetText("abcdef");
  w.ClickSend();
  ASSERT_TRUE(w.WaitLine(c.line)) << w.Line();
  EXPECT_TRUE(w.LineIsRed());
  EXPECT_EQ(s.Status(), c.line);
  EXPECT_TRUE(s.StatusIsRed());
  EXPECT_EQ(s.Server().KeyPresses().size(), c.presses);
  EXPECT_EQ(CAppDriver::WindowText(s.Item(IDC_CONNECT)), c.connectCaption);
  w.ClickCancel();
  EXPECT_TRUE(w.Gone());
}

INSTANTIATE_TEST_SUITE_P(SendText, SendTextFailure,
                         testing::Values(FailureCase{"Refused",
                                                     {"--refuse-keys-from", "3"},
                                                     "キー押下操作を拒否されました（2 / 6 文字）",
                                                     3,
                                                     "入"},
                                         FailureCase{"ConnectionLost",
                                                     {"--misbehave-on", "4", "--close-mid-reply"},
                                                     "接続先との通信が切れました（0 / 6 文字）",
                                                     1,
                                                     "切"},
                                         FailureCase{"Garbage",
                                                     {"--misbehave-on", "4", "--garbage"},
                                                     "キー押下操作を拒否されました（0 / 6 文字）",
                                                     1,
                                                     "切"}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(SendText, CancelStopsAfterTheKeyInFlightWhileTheWindowFollows) {
  // Key presses are answered late; the other requests at once.
  Session s({"--misbehave-on", "4", "--delay-ms", "1500"});
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());
  const SendTextWindow w(s.OpenSendText());
  w.SetText("abcdefgh");
  w.ClickSend();
  // The second key is sent once the first has arrived, and the window says so meanwhile.
  ASSERT_TRUE(s.Server().WaitForRecords(kConnectRecords.size() + 3));
  EXPECT_TRUE(w.WaitLine("送信中（1 / 8 文字）")) << w.Line();
  EXPECT_EQ(w.Progress(), 1);
  EXPECT_FALSE(::IsWindowEnabled(w.Item(IDOK)));
  w.ClickCancel();
  ASSERT_TRUE(w.WaitLine("送信を中止しました（2 / 8 文字）")) << w.Line();
  EXPECT_EQ(s.Status(), "送信を中止しました（2 / 8 文字）");
  EXPECT_FALSE(CaptureScreen(w.Item(IDC_SEND_TEXT_RESULT)).Contains(kRed));
  EXPECT_EQ(s.Server().KeyPresses(), (Lines{"KeyPress 41", "KeyPress 42"}));
  EXPECT_EQ(w.Progress(), 2);

  // The window stays for another try; cancel now closes it.
  EXPECT_TRUE(::IsWindowEnabled(w.Item(IDOK)));
  w.ClickCancel();
  EXPECT_TRUE(w.Gone());
  EXPECT_EQ(s.Server().KeyPresses().size(), 2u);
}

TEST(SendText, CommandActsOnlyWhileConnectedAndIdle) {
  // Key presses are answered late; the other requests at once.
  Session s({"--misbehave-on", "4", "--delay-ms", "1500"});
  ASSERT_TRUE(s.Start());

  // Not connected: the connection bar's failure message, and no window.
  s.PostSendTextCommand();
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return !s.Status().empty(); }));
  EXPECT_EQ(s.Status(), "接続先との通信接続に失敗しました。");
  EXPECT_TRUE(s.StatusIsRed());
  EXPECT_EQ(s.App().FindWindowByCaption(kSendTextCaption), nullptr);
  EXPECT_TRUE(s.Server().Records().empty());

  // While a key press is in progress the command does nothing.
  ASSERT_TRUE(s.Connect());
  s.ClickKey(IDC_KEY_A);
  s.PostSendTextCommand();
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return s.Status() == "A"; })) << s.Status();
  EXPECT_EQ(s.App().FindWindowByCaption(kSendTextCaption), nullptr);
}

TEST(SendText, LatchedKeysAreReleasedFirst) {
  Session s({});
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());
  s.ClickKey(IDC_KEY_LSHIFT);
  s.ClickKey(IDC_KEY_LCTRL);
  ASSERT_TRUE(s.WaitFace(IDC_KEY_LCTRL, RGB(255, 255, 0)));
  const SendTextWindow w(s.OpenSendText());
  w.SetText("a");
  w.ClickSend();
  ASSERT_TRUE(w.WaitLine("送信しました（1 / 1 文字）")) << w.Line();
  EXPECT_EQ(s.Server().Requests().back(), "8,4,41,0,0");
  w.ClickCancel();
  ASSERT_TRUE(w.Gone());
  EXPECT_TRUE(s.WaitFace(IDC_KEY_LSHIFT, kIdleFace));
  EXPECT_TRUE(s.WaitFace(IDC_KEY_LCTRL, kIdleFace));
  // Nothing stays latched: a click on a key sends it alone.
  const size_t nSent = s.Server().Requests().size();
  s.ClickKey(IDC_KEY_A);
  ASSERT_TRUE(s.Server().WaitForRequests(nSent + 1));
  EXPECT_EQ(s.Server().Requests().back(), "8,4,41,0,0");
}

// The records of the log files in the folder, without their date, time and level.
Lines LogRecords(const std::string& strFolder) {
  Lines records;
  WIN32_FIND_DATAA fd;
  HANDLE hFind = ::FindFirstFileA((strFolder + "\\*.log").c_str(), &fd);
  if (hFind == INVALID_HANDLE_VALUE) return records;
  std::string strContent;
  do {
    strContent += ReadFileBytes(strFolder + "\\" + fd.cFileName);
  } while (::FindNextFileA(hFind, &fd));
  ::FindClose(hFind);
  size_t nStart = 0;
  for (size_t nEnd; (nEnd = strContent.find("\r\n", nStart)) != std::string::npos;
       nStart = nEnd + 2) {
    const std::string strLine = strContent.substr(nStart, nEnd - nStart);
    const size_t nLevelEnd = strLine.find("] ");
    records.push_back(nLevelEnd == std::string::npos ? strLine : strLine.substr(nLevelEnd + 2));
  }
  return records;
}

TEST(SendText, LogRecordsAreThoseOfClickedKeys) {
  const std::string strLogDir = "log";
  Session s({}, strLogDir);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());
  const std::string strFolder = s.App().Folder() + "\\" + strLogDir;
  const size_t nOpening = LogRecords(strFolder).size();
  // Shift and A clicked, then the text "A".
  s.ClickKey(IDC_KEY_LSHIFT);
  s.ClickKey(IDC_KEY_A);
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return s.Status() == "Shift+A"; })) << s.Status();
  const size_t nClicked = LogRecords(strFolder).size();
  const SendTextWindow w(s.OpenSendText());
  w.SetText("A");
  w.ClickSend();
  ASSERT_TRUE(w.WaitLine("送信しました（1 / 1 文字）")) << w.Line();
  const Lines records = LogRecords(strFolder);
  const Lines clicked(records.begin() + static_cast<std::ptrdiff_t>(nOpening),
                      records.begin() + static_cast<std::ptrdiff_t>(nClicked));
  const Lines typed(records.begin() + static_cast<std::ptrdiff_t>(nClicked), records.end());
  const Lines keyPress = {"Send:10,4,1041,0,0", "Receive:1,0\\n", "KeyPress:10,Shift",
                          "KeyPress:41,A"};
  EXPECT_EQ(clicked, keyPress);
  Lines expected = {"Send:6,3,9014", "Receive:4,0,00\\n", "KeyState:90,NumLock,0",
                    "KeyState:14,CapsLock,0"};
  expected.insert(expected.end(), keyPress.begin(), keyPress.end());
  EXPECT_EQ(typed, expected);
}

TEST(SendText, ClosingTheProgramDuringASendEndsIt) {
  // A key press is answered far later than the program may take to end.
  Session s({"--misbehave-on", "4", "--delay-ms", "60000"});
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());
  const SendTextWindow w(s.OpenSendText());
  w.SetText("abc");
  w.ClickSend();
  ASSERT_TRUE(s.Server().WaitForRecords(kConnectRecords.size() + 2));
  ::PostMessageA(s.Main(), WM_CLOSE, 0, 0);
  HWND hBox = s.App().WaitForMessageBox();
  ASSERT_NE(hBox, nullptr);
  EXPECT_EQ(CAppDriver::MessageBoxText(hBox), "アプリを終了しますか？");
  ASSERT_TRUE(CAppDriver::PressButton(hBox, IDYES));
  DWORD nExitCode = 1;
  EXPECT_TRUE(s.App().WaitForExit(CAppDriver::kDefaultWaitMs, &nExitCode));
  EXPECT_EQ(nExitCode, 0u);
}

}  // namespace
