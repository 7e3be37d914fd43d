// Tapdeck.exe connected to the reference server: clicks on the on-screen keys and physical
// key strokes, checked by what the server records and by what the window shows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource.h"
#include "tests/support/AppSession.h"
#include "tests/support/Pixels.h"

namespace {

const char kPermitId[] = "tapdeck-test";

const COLORREF kIdleFace = RGB(255, 250, 250);
const COLORREF kLatchedFace = RGB(255, 255, 0);
const COLORREF kPowerOffFace = RGB(240, 128, 128);
const COLORREF kRestartFace = RGB(245, 222, 179);
const COLORREF kNumLockOnFace = RGB(255, 165, 0);
const COLORREF kCapsLockOnFace = RGB(224, 255, 255);
const COLORREF kStatusFace = RGB(248, 248, 255);
const COLORREF kRed = RGB(255, 0, 0);

// The records of a connection's opening: connect, authentication, key-state query.
const std::vector<std::string> kConnectRecords = {"Connected", "Auth ok", "KeyState 9014"};

// One run of the program against one server.
class Session : public CAppSession {
 public:
  Session(const std::vector<std::string>& serverOptions, int nPermitPhysical)
      : CAppSession(serverOptions, TapdeckIni(nPermitPhysical), kPermitId) {}

  // Presses the connect button and waits until the opening requests are answered.
  bool Connect() {
    CAppDriver::PressButton(Main(), IDC_CONNECT);
    return WaitConnected();
  }
  bool WaitConnected() {
    return TakeRecords(kConnectRecords.size()) == kConnectRecords &&
           CAppDriver::WaitUntil([&] { return CAppDriver::WindowText(Item(IDC_CONNECT)) == "入"; });
  }

  // A click on a key as the key control reports it, handled before this returns.
  void Click(int nId) {
    DWORD_PTR result = 0;
    ::SendMessageTimeoutA(Main(), WM_COMMAND, MAKEWPARAM(nId, STN_CLICKED),
                          reinterpret_cast<LPARAM>(Item(nId)), SMTO_NORMAL,
                          CAppDriver::kDefaultWaitMs, &result);
  }
  // The same for a click whose handler asks a question and so does not return at once.
  void PostClick(int nId) {
    ::PostMessageA(Main(), WM_COMMAND, MAKEWPARAM(nId, STN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(nId)));
  }

  // The next nCount records of the server; fewer when they do not come.
  std::vector<std::string> TakeRecords(size_t nCount) {
    Server().WaitForRecords(m_nSeen + nCount);
    std::vector<std::string> records = Server().Records();
    if (records.size() > m_nSeen + nCount) records.resize(m_nSeen + nCount);
    std::vector<std::string> taken(records.begin() + static_cast<std::ptrdiff_t>(m_nSeen),
                                   records.end());
    m_nSeen = records.size();
    return taken;
  }
  size_t RecordCount() const { return Server().Records().size(); }
  // The last request whole, as the server received it.
  std::string LastRequest() const {
    const std::vector<std::string> requests = Server().Requests();
    return requests.empty() ? "" : requests.back();
  }

  // Waits until the reply to the last request has been handled and no request runs: the
  // status line names a result, and a click on Shift is taken (it clears the status line)
  // instead of being ignored. The second click releases Shift again. Shift must not be
  // latched before.
  bool WaitIdle() {
    return CAppDriver::WaitUntil([&] {
      if (Status().empty()) return false;
      Click(IDC_KEY_LSHIFT);
      if (!Status().empty()) return false;
      Click(IDC_KEY_LSHIFT);
      return true;
    });
  }

 private:
  static std::string TapdeckIni(int nPermitPhysical) {
    char szTapdeck[256];
    snprintf(szTapdeck, sizeof(szTapdeck),
             "[CommProp]\r\nRecvWaitTime=10\r\nWriteLog=0\r\n"
             "[KeyboardProp]\r\nPermitPhysical=%d\r\nPermitBeep=0\r\n",
             nPermitPhysical);
    return szTapdeck;
  }

  size_t m_nSeen = 0;
};

std::string Hex(COLORREF cr) {
  char sz[16];
  snprintf(sz, sizeof(sz), "%06lX", static_cast<unsigned long>(cr));
  return sz;
}

// Clicks that differ only in the keys clicked and what the server receives. Cases that
// send nothing end with a click on "Ａ", whose lone code shows that nothing stayed latched.
struct ClickCase {
  const char* name;
  std::vector<int> clicks;
  std::vector<std::string> records;
  const char* lastRequest;  // the last request whole, as the server received it
};

const ClickCase kClickCases[] = {
    {"LetterAlone", {IDC_KEY_A}, {"KeyPress 41"}, "8,4,41,0,0"},
    {"ShiftThenLetter", {IDC_KEY_LSHIFT, IDC_KEY_A}, {"KeyPress 10 41"}, "10,4,1041,0,0"},
    {"CtrlAltDel",
     {IDC_KEY_LCTRL, IDC_KEY_ALT, IDC_KEY_DEL},
     {"KeyPress 11 12 2E"},
     "12,4,11122E,0,0"},
    {"ShiftTwiceSendsNothing",
     {IDC_KEY_LSHIFT, IDC_KEY_LSHIFT, IDC_KEY_A},
     {"KeyPress 41"},
     "8,4,41,0,0"},
    {"RightShiftLatchesTheLeftOne",
     {IDC_KEY_RSHIFT, IDC_KEY_A},
     {"KeyPress 10 41"},
     "10,4,1041,0,0"},
    {"RightShiftReleasesTheLeftOne",
     {IDC_KEY_LSHIFT, IDC_KEY_RSHIFT, IDC_KEY_A},
     {"KeyPress 41"},
     "8,4,41,0,0"},
    {"RightCtrl", {IDC_KEY_RCTRL, IDC_KEY_A}, {"KeyPress 11 41"}, "10,4,1141,0,0"},
    {"CtrlTwiceSendsNothing",
     {IDC_KEY_LCTRL, IDC_KEY_RCTRL, IDC_KEY_A},
     {"KeyPress 41"},
     "8,4,41,0,0"},
    {"AltTwiceSendsNothing", {IDC_KEY_ALT, IDC_KEY_ALT, IDC_KEY_A}, {"KeyPress 41"}, "8,4,41,0,0"},
    {"WinKeyTwice", {IDC_KEY_WIN, IDC_KEY_WIN}, {"KeyPress 5B"}, "8,4,5B,0,0"},
    {"CtrlThenWinKey", {IDC_KEY_LCTRL, IDC_KEY_WIN}, {"KeyPress 11 5B"}, "10,4,115B,0,0"},
    {"WinKeyCtrlLetter",
     {IDC_KEY_WIN, IDC_KEY_LCTRL, IDC_KEY_R},
     {"KeyPress 5B 11 52"},
     "12,4,5B1152,0,0"},
    {"ModifiersInClickOrder",
     {IDC_KEY_ALT, IDC_KEY_LSHIFT, IDC_KEY_LCTRL, IDC_KEY_SPACE},
     {"KeyPress 12 10 11 20"},
     "14,4,12101120,0,0"},
    {"CapsLockThenKeyState", {IDC_KEY_CAPSLOCK}, {"KeyPress 14", "KeyState 9014"}, "6,3,9014"},
    {"NumLockThenKeyState", {IDC_KEY_NUMLOCK}, {"KeyPress 90", "KeyState 9014"}, "6,3,9014"},
    {"KeypadTab", {IDC_KEY_NUM_TAB}, {"KeyPress 09"}, "8,4,09,0,0"},
    {"MainTab", {IDC_KEY_TAB}, {"KeyPress 09"}, "8,4,09,0,0"},
    {"KeypadEnter", {IDC_KEY_NUM_ENTER}, {"KeyPress 0D"}, "8,4,0D,0,0"},
    {"EscKey", {IDC_KEY_ESC}, {"KeyPress 1B"}, "8,4,1B,0,0"},
    {"HankakuSendsF3", {IDC_KEY_HANKAKU}, {"KeyPress F3"}, "8,4,F3,0,0"},
    {"KanaSendsF2", {IDC_KEY_KANA}, {"KeyPress F2"}, "8,4,F2,0,0"},
    {"SpacersAreNoKeys",
     {IDC_SPACER_LEFT, IDC_SPACER_RIGHT, IDC_KEY_A},
     {"KeyPress 41"},
     "8,4,41,0,0"},
};

// The keypad in both NumLock modes.
struct KeypadKey {
  int id;
  const char* onCaption;
  const char* onRecord;
  const char* offCaption;
  const char* offRecord;  // null: the key is dead
};

const KeypadKey kKeypad[] = {
    {IDC_KEY_NUM_0, "０", "KeyPress 60", "Ins", "KeyPress 2D"},
    {IDC_KEY_NUM_1, "１", "KeyPress 61", "End", "KeyPress 23"},
    {IDC_KEY_NUM_2, "２", "KeyPress 62", "↓", "KeyPress 28"},
    {IDC_KEY_NUM_3, "３", "KeyPress 63", "PgDn", "KeyPress 22"},
    {IDC_KEY_NUM_4, "４", "KeyPress 64", "←", "KeyPress 25"},
    {IDC_KEY_NUM_5, "５", "KeyPress 65", "", nullptr},
    {IDC_KEY_NUM_6, "６", "KeyPress 66", "→", "KeyPress 27"},
    {IDC_KEY_NUM_7, "７", "KeyPress 67", "Home", "KeyPress 24"},
    {IDC_KEY_NUM_8, "８", "KeyPress 68", "↑", "KeyPress 26"},
    {IDC_KEY_NUM_9, "９", "KeyPress 69", "PgUp", "KeyPress 21"},
    {IDC_KEY_NUM_DECIMAL, ".", "KeyPress 6E", "Del", "KeyPress 2E"},
};

// Runs the click cases one after the other in one connected session.
void RunClickCases(Session& s) {
  for (const ClickCase& c : kClickCases) {
    SCOPED_TRACE(c.name);
    for (int nId : c.clicks) s.Click(nId);
    EXPECT_EQ(s.TakeRecords(c.records.size()), c.records);
    EXPECT_EQ(s.LastRequest(), c.lastRequest);
    ASSERT_TRUE(s.WaitIdle());
  }
}

TEST(KeyPress, ClickedKeysReachTheServerAsOneRequest) {
  Session s({}, 0);
  ASSERT_TRUE(s.Start());

  // Before connecting no click does anything: once the clicks are handled and painted, no
  // key is latched and the status line is empty; the server's first records are those of
  // the connection that follows.
  for (int nId : {IDC_KEY_A, IDC_KEY_LSHIFT, IDC_KEY_WIN, IDC_KEY_STATE_REFRESH, IDC_KEY_CAPSLOCK})
    s.Click(nId);
  for (int nId : {IDC_KEY_LSHIFT, IDC_KEY_WIN, IDC_KEY_CAPSLOCK}) {
    EXPECT_EQ(s.Face(nId), kIdleFace) << nId << " " << Hex(s.Face(nId));
  }
  EXPECT_EQ(s.Status(), "");

  ASSERT_TRUE(s.Connect());
  RunClickCases(s);
}

// The status line names the keys sent, joined by "+", the keys after Shift shifted.
TEST(KeyPress, StatusLineNamesTheKeysSent) {
  Session s({}, 0);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());

  struct NameCase {
    std::vector<int> clicks;
    const char* status;
  };
  const NameCase cases[] = {
      {{IDC_KEY_A}, "A"},
      {{IDC_KEY_LSHIFT, IDC_KEY_A}, "Shift+A"},
      {{IDC_KEY_LCTRL, IDC_KEY_ALT, IDC_KEY_DEL}, "Ctrl+Alt+Del"},
      {{IDC_KEY_MINUS}, "-"},
      {{IDC_KEY_LSHIFT, IDC_KEY_MINUS}, "Shift+="},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.status);
    for (int nId : c.clicks) s.Click(nId);
    s.TakeRecords(1);
    ASSERT_TRUE(CAppDriver::WaitUntil([&] { return !s.Status().empty(); }));
    EXPECT_EQ(s.Status(), c.status);
    ASSERT_TRUE(s.WaitIdle());
  }
}

TEST(KeyPress, RealMouseClicksOnKeys) {
  Session s({}, 0);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());

  CAppDriver::Click(s.Item(IDC_KEY_RSHIFT));
  ASSERT_TRUE(s.WaitFace(IDC_KEY_LSHIFT, kLatchedFace));
  CAppDriver::Click(s.Item(IDC_KEY_A));
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 10 41"});
  ASSERT_TRUE(s.WaitIdle());
  // Two quick clicks on one key: the system reports the second as a double click (the
  // keys' class asks for double clicks), and it still counts. The first latches the
  // Windows key, the second sends it.
  HWND hWin = s.Item(IDC_KEY_WIN);
  EXPECT_NE(::GetClassLongPtrA(hWin, GCL_STYLE) & CS_DBLCLKS, 0u);
  CAppDriver::Click(hWin, 2);
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 5B"});
}

TEST(KeyPress, KeyFacesShowLatchedAndIdleKeys) {
  Session s({}, 0);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());

  EXPECT_TRUE(s.WaitFace(IDC_KEY_A, kIdleFace)) << Hex(s.Face(IDC_KEY_A));
  EXPECT_TRUE(s.WaitFace(IDC_KEY_POWER_OFF, kPowerOffFace)) << Hex(s.Face(IDC_KEY_POWER_OFF));
  EXPECT_TRUE(s.WaitFace(IDC_KEY_RESTART, kRestartFace)) << Hex(s.Face(IDC_KEY_RESTART));
  EXPECT_TRUE(s.WaitFace(IDC_KEY_NUMLOCK, kIdleFace)) << Hex(s.Face(IDC_KEY_NUMLOCK));
  EXPECT_TRUE(s.WaitFace(IDC_STATUS, kStatusFace)) << Hex(s.Face(IDC_STATUS));

  // Either Shift latches both faces; Ctrl likewise; Alt and the Windows key alone. The
  // Windows key comes first: after other keys it would send at once.
  for (int nId : {IDC_KEY_WIN, IDC_KEY_RSHIFT, IDC_KEY_LCTRL, IDC_KEY_ALT}) s.Click(nId);
  for (int nId :
       {IDC_KEY_LSHIFT, IDC_KEY_RSHIFT, IDC_KEY_LCTRL, IDC_KEY_RCTRL, IDC_KEY_ALT, IDC_KEY_WIN}) {
    EXPECT_TRUE(s.WaitFace(nId, kLatchedFace)) << nId << " " << Hex(s.Face(nId));
  }
  EXPECT_EQ(s.Face(IDC_KEY_A), kIdleFace);
  for (int nId : {IDC_KEY_LSHIFT, IDC_KEY_RCTRL, IDC_KEY_ALT}) s.Click(nId);
  for (int nId : {IDC_KEY_LSHIFT, IDC_KEY_RSHIFT, IDC_KEY_LCTRL, IDC_KEY_RCTRL, IDC_KEY_ALT}) {
    EXPECT_TRUE(s.WaitFace(nId, kIdleFace)) << nId << " " << Hex(s.Face(nId));
  }
  EXPECT_EQ(s.Face(IDC_KEY_WIN), kLatchedFace);
  s.Click(IDC_KEY_WIN);
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 5B"});
  EXPECT_TRUE(s.WaitFace(IDC_KEY_WIN, kIdleFace));
}

// The keypad follows the server's NumLock, and NumLock and CapsLock show its states.
class Keypad : public testing::TestWithParam<bool> {};

TEST_P(Keypad, FollowsTheServersNumLock) {
  const bool bOn = GetParam();
  Session s({"--numlock", bOn ? "1" : "0", "--capslock", bOn ? "1" : "0"}, 0);
  ASSERT_TRUE(s.Start());
  // Before any connection the keypad is in its navigation mode.
  for (const KeypadKey& k : kKeypad) {
    EXPECT_EQ(CAppDriver::WindowText(s.Item(k.id)), k.offCaption) << k.id;
  }
  ASSERT_TRUE(s.Connect());

  for (const KeypadKey& k : kKeypad) {
    SCOPED_TRACE(k.id);
    EXPECT_EQ(CAppDriver::WindowText(s.Item(k.id)), bOn ? k.onCaption : k.offCaption);
    s.Click(k.id);
    const char* pszRecord = bOn ? k.onRecord : k.offRecord;
    if (pszRecord == nullptr) {
      s.Click(IDC_KEY_A);
      pszRecord = "KeyPress 41";
    }
    EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{pszRecord});
    ASSERT_TRUE(s.WaitIdle());
  }

  const COLORREF crNumLock = bOn ? kNumLockOnFace : kIdleFace;
  const COLORREF crCapsLock = bOn ? kCapsLockOnFace : kIdleFace;
  EXPECT_TRUE(s.WaitFace(IDC_KEY_NUMLOCK, crNumLock)) << Hex(s.Face(IDC_KEY_NUMLOCK));
  EXPECT_TRUE(s.WaitFace(IDC_KEY_CAPSLOCK, crCapsLock)) << Hex(s.Face(IDC_KEY_CAPSLOCK));
  EXPECT_TRUE(s.WaitFace(IDC_KEY_NUM_7, kIdleFace)) << Hex(s.Face(IDC_KEY_NUM_7));
}

INSTANTIATE_TEST_SUITE_P(KeyPress, Keypad, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "NumLockOn" : "NumLockOff");
                         });

// NumLock and CapsLock clicked against a server that switches its locks, as a computer
// does: the key-state reply that follows each press switches the keypad, its captions and
// the faces of the two keys, on and off again.
TEST(KeyPress, LockKeysFollowTheLocksTheServerSwitched) {
  Session s({"--toggle-locks"}, 0);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());

  struct Step {
    int key;
    const char* record;
    COLORREF numLockFace;
    COLORREF capsLockFace;
    const char* caption7;  // the keypad's 7 key and what a click on it sends
    const char* record7;
  };
  const Step steps[] = {
      {IDC_KEY_NUMLOCK, "KeyPress 90", kNumLockOnFace, kIdleFace, "７", "KeyPress 67"},
      {IDC_KEY_CAPSLOCK, "KeyPress 14", kNumLockOnFace, kCapsLockOnFace, "７", "KeyPress 67"},
      {IDC_KEY_NUMLOCK, "KeyPress 90", kIdleFace, kCapsLockOnFace, "Home", "KeyPress 24"},
      {IDC_KEY_CAPSLOCK, "KeyPress 14", kIdleFace, kIdleFace, "Home", "KeyPress 24"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.record) + " to " + step.caption7);
    s.Click(step.key);
    EXPECT_EQ(s.TakeRecords(2), (std::vector<std::string>{step.record, "KeyState 9014"}));
    EXPECT_TRUE(CAppDriver::WaitUntil(
        [&] { return CAppDriver::WindowText(s.Item(IDC_KEY_NUM_7)) == step.caption7; }));
    EXPECT_TRUE(s.WaitFace(IDC_KEY_NUMLOCK, step.numLockFace)) << Hex(s.Face(IDC_KEY_NUMLOCK));
    EXPECT_TRUE(s.WaitFace(IDC_KEY_CAPSLOCK, step.capsLockFace)) << Hex(s.Face(IDC_KEY_CAPSLOCK));
    ASSERT_TRUE(s.WaitIdle());
    s.Click(IDC_KEY_NUM_7);
    EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{step.record7});
    ASSERT_TRUE(s.WaitIdle());
  }
}

TEST(KeyPress, ClicksWhileARequestIsInProgressAreIgnored) {
  // Key presses are answered late; the other requests at once.
  Session s({"--misbehave-on", "4", "--delay-ms", "1500"}, 0);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());

  s.Click(IDC_KEY_A);
  for (int nId : {IDC_KEY_S, IDC_KEY_LSHIFT, IDC_KEY_WIN, IDC_KEY_STATE_REFRESH, IDC_KEY_CAPSLOCK})
    s.Click(nId);
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 41"});
  ASSERT_TRUE(s.WaitIdle());
  EXPECT_EQ(s.Face(IDC_KEY_S), kIdleFace);

  // A latched Shift stays as sent until the reply: the status line names it.
  s.Click(IDC_KEY_LSHIFT);
  s.Click(IDC_KEY_A);
  s.Click(IDC_KEY_LSHIFT);
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 10 41"});
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return !s.Status().empty(); }));
  EXPECT_EQ(s.Status(), "Shift+A");
  ASSERT_TRUE(s.WaitIdle());
  // The screen shows the idle face again once the window has painted it.
  EXPECT_TRUE(s.WaitFace(IDC_KEY_LSHIFT, kIdleFace)) << Hex(s.Face(IDC_KEY_LSHIFT));

  // Nothing was sent in between.
  s.Click(IDC_KEY_S);
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 53"});
}

TEST(KeyPress, RefusalIsShownInRed) {
  Session s({"--refuse-keys"}, 0);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());

  s.Click(IDC_KEY_LSHIFT);
  s.Click(IDC_KEY_A);
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 10 41"});
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return !s.Status().empty(); }));
  EXPECT_EQ(s.Status(), "キー押下操作を拒否されました。");
  EXPECT_TRUE(
      CAppDriver::WaitUntil([&] { return CaptureScreen(s.Item(IDC_STATUS)).Contains(kRed); }));
  // The refused keys are released all the same.
  EXPECT_TRUE(s.WaitFace(IDC_KEY_LSHIFT, kIdleFace));
  EXPECT_TRUE(s.WaitFace(IDC_KEY_A, kIdleFace));

  // A refused lock key is still followed by a key-state query.
  ASSERT_TRUE(s.WaitIdle());
  s.Click(IDC_KEY_CAPSLOCK);
  EXPECT_EQ(s.TakeRecords(2), (std::vector<std::string>{"KeyPress 14", "KeyState 9014"}));
  ASSERT_TRUE(s.WaitIdle());
  // The next accepted click clears the red text.
  s.Click(IDC_KEY_A);
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 41"});
}

// The power keys ask first; No leaves everything as it was, Yes sends and an accepted
// reply ends the connection.
struct PowerCase {
  const char* name;
  int id;
  const char* question;
  const char* record;
  const char* done;
  COLORREF rest;
};

class Power : public testing::TestWithParam<PowerCase> {};

TEST_P(Power, AsksThenSends) {
  const PowerCase& c = GetParam();
  Session s({}, 0);
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.Connect());

  // No: nothing is sent, the key returns to rest, a latched Shift is dropped.
  s.Click(IDC_KEY_LSHIFT);
  s.PostClick(c.id);
  HWND hBox = s.App().WaitForMessageBox();
  ASSERT_NE(hBox, nullptr);
  EXPECT_EQ(CAppDriver::MessageBoxText(hBox), c.question);
  EXPECT_EQ(CAppDriver::WindowText(hBox), CAppDriver::kMainCaption);
  EXPECT_TRUE(s.WaitFace(c.id, kLatchedFace)) << Hex(s.Face(c.id));
  EXPECT_TRUE(s.WaitFace(IDC_KEY_LSHIFT, kIdleFace)) << Hex(s.Face(IDC_KEY_LSHIFT));
  ASSERT_TRUE(CAppDriver::PressButton(hBox, IDNO));
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return s.App().FindMessageBox() == nullptr; }));
  EXPECT_TRUE(s.WaitFace(c.id, c.rest)) << Hex(s.Face(c.id));
  EXPECT_EQ(s.Status(), "");
  s.Click(IDC_KEY_A);
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 41"});
  ASSERT_TRUE(s.WaitIdle());

  // Yes: the request goes out, the reply disconnects with its message.
  s.PostClick(c.id);
  hBox = s.App().WaitForMessageBox();
  ASSERT_NE(hBox, nullptr);
  ASSERT_TRUE(CAppDriver::PressButton(hBox, IDYES));
  EXPECT_EQ(s.TakeRecords(2), (std::vector<std::string>{c.record, "Closed"}));
  EXPECT_TRUE(CAppDriver::WaitUntil([&] { return s.Status() == c.done; })) << s.Status();
  EXPECT_TRUE(
      CAppDriver::WaitUntil([&] { return CAppDriver::WindowText(s.Item(IDC_CONNECT)) == "切"; }));
  EXPECT_TRUE(s.WaitFace(c.id, c.rest)) << Hex(s.Face(c.id));

  // Disconnected: clicks do nothing, also on the power key. A connect posted after its
  // click is handled after it: once connected, the click has asked nothing and sent
  // nothing.
  s.Click(IDC_KEY_A);
  s.PostClick(c.id);
  ASSERT_TRUE(s.Connect());
  EXPECT_EQ(s.App().FindMessageBox(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    KeyPress, Power,
    testing::Values(PowerCase{"PowerOff", IDC_KEY_POWER_OFF, "接続先をシャットダウンしますか？",
                              "Power 1", "接続先にシャットダウンを要求しました。", kPowerOffFace},
                    PowerCase{"Restart", IDC_KEY_RESTART, "接続先を再起動しますか？", "Power 2",
                              "接続先に再起動を要求しました。", kRestartFace}),
    [](const testing::TestParamInfo<PowerCase>& info) { return std::string(info.param.name); });

// With the physical keyboard off, Enter and Escape still never end the window: Enter
// works the connection bar, Escape does nothing, and typed keys are not sent.
TEST(PhysicalKeys, EnterAndEscapeWorkTheBarOnly) {
  Session s({}, 0);
  ASSERT_TRUE(s.Start());
  HWND hConnect = s.Item(IDC_CONNECT);
  HWND hProfile = s.Item(IDC_PROFILE);
  ::SetForegroundWindow(s.Main());
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return s.App().FocusedWindow() == hConnect; }));

  // Enter on the profile list moves on to the connect button, connecting nothing.
  ::PostMessageA(s.Main(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hProfile), TRUE);
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return s.App().FocusedWindow() == hProfile; }));
  CAppDriver::PressKey(VK_RETURN);
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return s.App().FocusedWindow() == hConnect; }));
  // Escape is swallowed; the Enter after it, on the connect button, connects.
  CAppDriver::PressKey(VK_ESCAPE);
  CAppDriver::PressKey(VK_RETURN);
  ASSERT_TRUE(s.WaitConnected());
  EXPECT_TRUE(::IsWindowVisible(s.Main()));

  // Typed keys are not sent: a click posted after them, and so handled after them, is
  // the only request.
  HWND hFocus = s.App().FocusedWindow();
  ASSERT_NE(hFocus, s.Item(IDC_CONNECT));
  for (WPARAM vk : {WPARAM{'A'}, WPARAM{VK_ESCAPE}, WPARAM{VK_RETURN}, WPARAM{VK_SPACE}}) {
    ::PostMessageA(hFocus, WM_KEYDOWN, vk, 0);
    ::PostMessageA(hFocus, WM_KEYUP, vk, 0xC0000001);
  }
  s.PostClick(IDC_KEY_S);
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 53"});
  ASSERT_TRUE(s.WaitIdle());
  EXPECT_EQ(s.RecordCount(), kConnectRecords.size() + 1);
  // While connected Tab does not move the focus.
  ::PostMessageA(hFocus, WM_KEYDOWN, VK_TAB, 0);
  s.PostClick(IDC_KEY_S);
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 53"});
  EXPECT_EQ(s.App().FocusedWindow(), hFocus);
  EXPECT_TRUE(::IsWindowVisible(s.Main()));
}

// With the physical keyboard permitted, the Enter that connects from the connect button
// belongs to the bar: released once the connection is open, it types nothing there.
TEST(PhysicalKeys, EnterThatConnectsTypesNothingOnItsRelease) {
  Session s({}, 1);
  ASSERT_TRUE(s.Start());
  HWND hConnect = s.Item(IDC_CONNECT);
  ::SetForegroundWindow(s.Main());
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return s.App().FocusedWindow() == hConnect; }));
  CAppDriver::SendKeys({{VK_RETURN, false}});
  ASSERT_TRUE(s.WaitConnected());
  CAppDriver::SendKeys({{VK_RETURN, true}});
  // A key pressed and released after it is the only key press.
  CAppDriver::PressKey('S');
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 53"});
  ASSERT_TRUE(s.WaitIdle());
  EXPECT_EQ(s.RecordCount(), kConnectRecords.size() + 1);
}

TEST(PhysicalKeys, ReleasedKeysClickTheirOnScreenKeys) {
  Session s({}, 1);
  ASSERT_TRUE(s.Start());
  ::SetForegroundWindow(s.Main());
  ASSERT_TRUE(s.Connect());

  struct StrokeCase {
    std::vector<WORD> keys;
    std::vector<std::string> records;
  };
  const StrokeCase cases[] = {
      {{'A'}, {"KeyPress 41"}},
      {{VK_SHIFT, 'A'}, {"KeyPress 10 41"}},
      {{VK_CONTROL, VK_CONTROL, 'A'}, {"KeyPress 41"}},
      {{VK_MENU, VK_DELETE}, {"KeyPress 12 2E"}},
      {{VK_ESCAPE}, {"KeyPress 1B"}},
      {{VK_RETURN}, {"KeyPress 0D"}},
      {{VK_HOME}, {"KeyPress 24"}},  // the keypad key, in its NumLock-off meaning
      {{VK_NUMPAD5, 'A'}, {"KeyPress 41"}},
      {{VK_F1}, {"KeyPress 70"}},
  };
  for (const StrokeCase& c : cases) {
    SCOPED_TRACE(c.records.front());
    for (WORD vk : c.keys) CAppDriver::PressKey(vk);
    EXPECT_EQ(s.TakeRecords(c.records.size()), c.records);
    ASSERT_TRUE(s.WaitIdle());
  }

  // Keys act in the order of their releases: Shift held over A latches only after A was
  // sent alone (once its reply is in: a release during a request is ignored). Key repeat
  // sends nothing.
  CAppDriver::SendKeys({{VK_SHIFT, false}, {'A', false}, {'A', true}});
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 41"});
  ASSERT_TRUE(s.WaitIdle());
  CAppDriver::SendKeys({{VK_SHIFT, true}, {'S', false}, {'S', false}, {'S', false}, {'S', true}});
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 10 53"});
  ASSERT_TRUE(s.WaitIdle());
  EXPECT_TRUE(::IsWindowVisible(s.Main()));
}

// ---------------------------------------------------------------------------------------
// Keys pressed in another window: the window that took a key's press (a dialog or message
// box that the press closed or confirmed, another program) had it, and its release over the
// keyboard window sends nothing.

const char kAboutCaption[] = "アプリ情報";
const char kCommonCaption[] = "遠隔キーボードクライアント共通設定";
const char kCommCaption[] = "遠隔キーボードクライアント通信設定";
const char kSendTextCaption[] = "文字列を送信";

// Brings hWnd to the front with the focus on its control nFocusId (where it puts the
// focus itself when 0); hWnd, or null when it did not come to the front.
HWND InFront(Session& s, HWND hWnd, int nFocusId) {
  if (hWnd == nullptr) return nullptr;
  ::SetForegroundWindow(hWnd);
  if (!CAppDriver::WaitUntil([&] { return ::GetForegroundWindow() == hWnd; })) return nullptr;
  if (nFocusId == 0) return hWnd;
  const HWND hFocus = ::GetDlgItem(hWnd, nFocusId);
  ::PostMessageA(hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hFocus), TRUE);
  return CAppDriver::WaitUntil([&] { return s.App().FocusedWindow() == hFocus; }) ? hWnd : nullptr;
}

HWND WaitForCaption(Session& s, const char* pszCaption) {
  HWND hWnd = nullptr;
  CAppDriver::WaitUntil(
      [&] { return (hWnd = s.App().FindWindowByCaption(pszCaption)) != nullptr; });
  return hWnd;
}

// A window of the program other than the keyboard window and hKnown.
HWND WaitForAnotherDialog(Session& s, HWND hKnown) {
  HWND hFound = nullptr;
  CAppDriver::WaitUntil([&] {
    for (HWND hWnd : CAppDriver::VisibleDialogsOf(s.App().ProcessId())) {
      if (hWnd != s.Main() && hWnd != hKnown) hFound = hWnd;
    }
    return hFound != nullptr;
  });
  return hFound;
}

// A window of the test's own, standing for another program.
HWND OtherProgramWindow() {
  static const HWND hWnd =
      ::CreateWindowExA(0, "STATIC", "other program", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                        nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  return hWnd;
}

struct ElsewhereCase {
  const char* name;
  bool connectFirst;  // false: the window opens only while no connection is open
  // Opens the window that takes the key's press and gives it the keyboard.
  HWND (*open)(Session& s);
  WORD vk;
  // What the press left to do before the keyboard window has the keyboard again; or null.
  void (*close)(Session& s, HWND hPressed);
  std::vector<std::string> released;  // what the release sends
};

const ElsewhereCase kElsewhereCases[] = {
    {"EscapeClosesTheAboutBox",
     true,
     [](Session& s) {
       ::PostMessageA(s.Main(), WM_SYSCOMMAND, IDM_ABOUT, 0);
       return InFront(s, WaitForCaption(s, kAboutCaption), 0);
     },
     VK_ESCAPE,
     nullptr,
     {}},
    {"EnterOnTheCommonSettingsOkButton",
     true,
     [](Session& s) {
       ::PostMessageA(s.Main(), WM_SYSCOMMAND, IDM_COMMON_SETUP, 0);
       return InFront(s, WaitForCaption(s, kCommonCaption), IDOK);
     },
     VK_RETURN,
     nullptr,
     {}},
    // Enter on the edit button opens the dialog on its press, and that dialog takes its
    // release. A new profile: the test's own profile, on a port that the dialog might
    // bring into its range, stays as it is, and the list selects it again to connect.
    {"EnterOpensTheConnectionSettingsAndConfirmsThem",
     false,
     [](Session& s) {
       ::SendMessageA(s.Item(IDC_PROFILE), CB_SETCURSEL, 0, 0);
       if (InFront(s, s.Main(), IDC_EDIT_PROFILE) == nullptr) return HWND{};
       CAppDriver::PressKey(VK_RETURN);
       return InFront(s, WaitForCaption(s, kCommCaption), IDOK);
     },
     VK_RETURN,
     [](Session& s, HWND) {
       CAppDriver::WaitUntil(
           [&] { return ::SendMessageA(s.Item(IDC_PROFILE), CB_GETCOUNT, 0, 0) == 3; });
       ::SendMessageA(s.Item(IDC_PROFILE), CB_SETCURSEL, 1, 0);
     },
     {}},
    {"EnterOnTheSendTextCancelButton",
     true,
     [](Session& s) {
       ::PostMessageA(s.Main(), WM_SYSCOMMAND, IDM_SEND_TEXT, 0);
       return InFront(s, WaitForCaption(s, kSendTextCaption), IDCANCEL);
     },
     VK_RETURN,
     nullptr,
     {}},
    {"EnterOnAMessageBoxNoButton",
     true,
     [](Session& s) {
       ::PostMessageA(s.Main(), WM_CLOSE, 0, 0);
       return InFront(s, s.App().WaitForMessageBox(), IDNO);
     },
     VK_RETURN,
     nullptr,
     {}},
    {"EscapeClosesTheFolderBrowser",
     true,
     [](Session& s) {
       ::PostMessageA(s.Main(), WM_SYSCOMMAND, IDM_COMMON_SETUP, 0);
       const HWND hCommon = WaitForCaption(s, kCommonCaption);
       if (hCommon == nullptr) return HWND{};
       CAppDriver::PressButton(hCommon, IDC_SELECT_FOLDER);
       return InFront(s, WaitForAnotherDialog(s, hCommon), 0);
     },
     VK_ESCAPE,
     [](Session& s, HWND hBrowser) {
       CAppDriver::WaitUntil([&] { return !::IsWindow(hBrowser); });
       CAppDriver::PressButton(s.App().FindWindowByCaption(kCommonCaption), IDCANCEL);
     },
     {}},
};

// The modifiers and a key, each pressed while another program had the keyboard.
const WORD kOtherProgramKeys[] = {VK_ESCAPE, VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, 'S'};

// Runs one case: the press goes to the window opened, the release to the keyboard window;
// then a key pressed and released there shows, by arriving alone, that the release sent
// nothing, latched nothing and left nothing pending.
void RunElsewhereCase(const ElsewhereCase& c) {
  Session s({}, 1);
  ASSERT_TRUE(s.Start());
  if (c.connectFirst) {
    ASSERT_TRUE(s.Connect());
  }
  const HWND hPressed = c.open(s);
  ASSERT_NE(hPressed, nullptr);
  CAppDriver::SendKeys({{c.vk, false}});
  if (hPressed == OtherProgramWindow()) {
    // The press is in the other program's queue before the keyboard comes back.
    MSG msg;
    ASSERT_TRUE(CAppDriver::WaitUntil(
        [&] { return ::PeekMessageA(&msg, hPressed, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE) != 0; }));
  }
  if (c.close != nullptr) c.close(s, hPressed);
  // The windows that the press closed are gone and the keyboard window is enabled.
  ASSERT_TRUE(CAppDriver::WaitUntil([&] {
    return CAppDriver::VisibleDialogsOf(s.App().ProcessId()) == std::vector<HWND>{s.Main()} &&
           ::IsWindowEnabled(s.Main());
  }));
  ASSERT_NE(InFront(s, s.Main(), 0), nullptr);
  if (!c.connectFirst) {
    ASSERT_TRUE(s.Connect());
  }

  CAppDriver::SendKeys({{c.vk, true}});
  if (!c.released.empty()) {
    EXPECT_EQ(s.TakeRecords(c.released.size()), c.released);
    ASSERT_TRUE(s.WaitIdle());
  }
  CAppDriver::PressKey('A');
  EXPECT_EQ(s.TakeRecords(1), std::vector<std::string>{"KeyPress 41"});
  std::vector<std::string> whole = kConnectRecords;
  whole.insert(whole.end(), c.released.begin(), c.released.end());
  whole.push_back("KeyPress 41");
  EXPECT_EQ(s.Server().Records(), whole);
}

TEST(PhysicalKeys, AKeyPressedInAnotherWindowSendsNothingOnItsRelease) {
  for (const ElsewhereCase& c : kElsewhereCases) {
    SCOPED_TRACE(c.name);
    RunElsewhereCase(c);
  }
  for (const WORD vk : kOtherProgramKeys) {
    SCOPED_TRACE(vk);
    RunElsewhereCase({"PressedInAnotherProgram",
                      true,
                      [](Session& s) { return InFront(s, OtherProgramWindow(), 0); },
                      vk,
                      nullptr,
                      {}});
  }
  // The same key pressed and released over the keyboard window is sent once.
  RunElsewhereCase({"PressedOverTheKeyboardWindow",
                    true,
                    [](Session& s) { return InFront(s, s.Main(), 0); },
                    VK_ESCAPE,
                    nullptr,
                    {"KeyPress 1B"}});
}

}  // namespace
