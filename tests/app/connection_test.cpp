// The main window in the test's own process, connected to the reference server on
// loopback: the connection bar, the worker's outcomes, the receive deadline, the key
// display after a key-state reply, the command keys and the operation log.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/TapdeckDlg.h"
#include "controls/ControlLook.h"
#include "resources/resource.h"
#include "settings/SettingsKeys.h"
#include "tests/support/FileBytes.h"
#include "tests/support/KeyServerProcess.h"
#include "tests/support/Pixels.h"
#include "tests/support/ScriptedTapdeckDlg.h"
// After windows.h.
#include "linkwire/SocketLayer.h"

namespace {

typedef std::vector<std::string> Lines;

const DWORD kWaitMs = 20000;

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kOnFace = RGB(144, 238, 144);
const COLORREF kOffFace = RGB(211, 211, 211);

const char kConnectFailed[] = "接続先との通信接続に失敗しました。";

// Runs the window's messages until the condition holds; false after the time limit.
bool PumpUntil(const std::function<bool()>& condition, DWORD nTimeoutMs = kWaitMs) {
  const DWORD nStart = ::GetTickCount();
  while (!condition()) {
    if (::GetTickCount() - nStart > nTimeoutMs) return false;
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(10);
  }
  return true;
}

// A click on a control of the window, as the control reports it to its parent; a
// disabled control cannot be clicked.
bool Click(CTapdeckDlg& d, int nId, WORD nNotification) {
  HWND hControl = d.GetDlgItem(nId);
  if (!::IsWindowEnabled(hControl) && nNotification == BN_CLICKED) return false;
  d.SendMessage(WM_COMMAND, MAKEWPARAM(nId, nNotification), reinterpret_cast<LPARAM>(hControl));
  return true;
}

bool ClickConnect(CTapdeckDlg& d) { return Click(d, IDC_CONNECT, BN_CLICKED); }

bool WorkerIdle(CScriptedDlg& d) {
  return PumpUntil([&] { return !d.RequestInProgress(); });
}

// A control as it paints itself now.
Image Painted(HWND hWnd) {
  ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return CaptureWindow(hWnd);
}

// Inside the frame, left of the caption and clear of the focus frame.
COLORREF Face(const Image& image) { return image.At(3, image.height / 2); }

// Whether any pixel well inside the frame has this colour: the caption's.
bool InsideHas(const Image& image, COLORREF cr) { return image.Contains(cr, 5); }

// Presses a button of the next message box that the window's thread shows, from another
// thread, and keeps its text and caption.
class CMessageBoxAnswer {
 public:
  CMessageBoxAnswer(DWORD nThreadId, int nButton) {
    m_thread = std::thread([this, nThreadId, nButton] {
      const DWORD nStart = ::GetTickCount();
      while (::GetTickCount() - nStart < kWaitMs && !m_bStop) {
        HWND hBox = FindBox(nThreadId);
        if (hBox != nullptr) {
          m_strText = GetText(::GetDlgItem(hBox, 0xFFFF));
          m_strCaption = GetText(hBox);
          m_bHasNo = ::GetDlgItem(hBox, IDNO) != nullptr;
          ::PostMessageA(hBox, WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED),
                         reinterpret_cast<LPARAM>(::GetDlgItem(hBox, nButton)));
          return;
        }
        ::Sleep(20);
      }
    });
  }
  ~CMessageBoxAnswer() { Join(); }

  void Join() {
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
  }

  std::string m_strText;
  std::string m_strCaption;
  bool m_bHasNo = false;

 private:
  static std::string GetText(HWND hWnd) {
    char sz[512] = {};
    ::GetWindowTextA(hWnd, sz, sizeof(sz));
    return sz;
  }
  static HWND FindBox(DWORD nThreadId) {
    HWND hFound = nullptr;
    ::EnumThreadWindows(
        nThreadId,
        [](HWND hWnd, LPARAM lParam) -> BOOL {
          if (::IsWindowVisible(hWnd) && ::GetDlgItem(hWnd, 0xFFFF) != nullptr) {
            *reinterpret_cast<HWND*>(lParam) = hWnd;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&hFound));
    return hFound;
  }

  std::thread m_thread;
  std::atomic<bool> m_bStop{false};
};

class Connection : public testing::Test {
 protected:
  void SetUp() override {
    m_pCommon = CTapdeckFile::GetInstance();
    m_pProfiles = CTaplineFile::GetInstance();
    m_pCommon->Clear();
    m_pProfiles->Clear();
    SetCommon(kCommPropSection, kRecvWaitTimeKey, "10");
    SetCommon(kCommPropSection, kWriteLogKey, "0");
  }

  void SetCommon(const char* pszSection, const char* pszKey, const char* pszValue) {
    ASSERT_TRUE(m_pCommon->SetString(pszSection, pszKey, pszValue));
  }

  void AddProfile(int n, unsigned short nPort, const char* pszPermitId = nullptr,
                  const char* pszHost = "127.0.0.1") {
    char szSection[16];
    std::snprintf(szSection, sizeof(szSection), "CommProp%02d", n);
    ASSERT_TRUE(m_pProfiles->SetString(szSection, kHostNameKey, pszHost));
    ASSERT_TRUE(m_pProfiles->SetString(szSection, kPortNumberKey, std::to_string(nPort).c_str()));
    ASSERT_TRUE(m_pProfiles->SetString(szSection, kConnWaitTimeKey, "5"));
    if (pszPermitId != nullptr) {
      ASSERT_TRUE(m_pProfiles->SetString(szSection, kPermitIdKey, pszPermitId));
    }
  }

  void StartServer(const Lines& options) {
    m_server.reset(new CKeyServerProcess(options));
    ASSERT_NE(0, m_server->Port());
  }

  void Run(const std::function<void(CScriptedDlg&)>& script) {
    CScriptedDlg dlg;
    dlg.m_script = script;
    ASSERT_EQ(dlg.DoModal(), IDOK);
  }

  CTapdeckFile* m_pCommon = nullptr;
  CTaplineFile* m_pProfiles = nullptr;
  std::unique_ptr<CKeyServerProcess> m_server;
};

std::string Text(const CWnd& wnd) { return GetWindowTextString(wnd); }

void ExpectDisconnectedBar(CScriptedDlg& d) {
  EXPECT_FALSE(d.m_pLinkwire->IsConnected());
  EXPECT_EQ(Text(d.m_btnConnect), "切");
  EXPECT_EQ(d.m_btnConnect.m_crText, kWhite);
  EXPECT_EQ(d.m_btnConnect.m_crBack, kOffFace);
  EXPECT_TRUE(d.m_btnConnect.IsWindowEnabled());
  EXPECT_TRUE(d.m_cbProfile.IsWindowEnabled());
  EXPECT_TRUE(d.m_btnEdit.IsWindowEnabled());
}

void ExpectStatus(CScriptedDlg& d, const char* pszText, COLORREF cr) {
  EXPECT_EQ(Text(d.m_stStatus), pszText);
  EXPECT_EQ(d.m_stStatus.m_crText, cr);
}

TEST_F(Connection, ConnectAsksForTheKeyStatesAndDisconnectResetsTheBar) {
  StartServer({"--permit-id", "Id-7", "--numlock", "1", "--capslock", "1"});
  // Whatever address it has, a host written "localhost" in any case is this computer.
  AddProfile(1, m_server->Port(), "Id-7", "LOCALHOST");
  Run([&](CScriptedDlg& d) {
    {
      const Image pixels = Painted(d.m_btnConnect);
      EXPECT_EQ(Face(pixels), kOffFace);
      EXPECT_TRUE(InsideHas(pixels, kWhite)) << "white caption";
    }
    ASSERT_TRUE(ClickConnect(d));
    EXPECT_TRUE(d.m_btnConnect.IsWindowEnabled()) << "it gives up a connect";
    EXPECT_FALSE(d.m_cbProfile.IsWindowEnabled());
    EXPECT_FALSE(d.m_btnEdit.IsWindowEnabled());
    ASSERT_TRUE(WorkerIdle(d));

    EXPECT_TRUE(d.m_pLinkwire->IsConnected());
    EXPECT_EQ(Text(d.m_btnConnect), "入");
    EXPECT_EQ(d.m_btnConnect.m_crText, kBlack);
    EXPECT_EQ(d.m_btnConnect.m_crBack, kOnFace);
    EXPECT_TRUE(d.m_btnConnect.IsWindowEnabled());
    EXPECT_FALSE(d.m_cbProfile.IsWindowEnabled()) << "the profile stays fixed while connected";
    EXPECT_FALSE(d.m_btnEdit.IsWindowEnabled());
    EXPECT_TRUE(d.m_bServerIsLocal);
    EXPECT_STREQ(d.m_szPermitId, "Id-7");
    {
      const Image pixels = Painted(d.m_btnConnect);
      EXPECT_EQ(Face(pixels), kOnFace);
      EXPECT_TRUE(InsideHas(pixels, kBlack)) << "black caption";
    }
    ExpectStatus(d, "", kBlack);
    EXPECT_TRUE(d.m_bCapsLockOn);
    EXPECT_EQ(d.GetKey(IDC_KEY_CAPSLOCK)->m_crBack, RGB(224, 255, 255));

    ASSERT_TRUE(ClickConnect(d));
    ExpectDisconnectedBar(d);
    EXPECT_FALSE(d.m_bServerIsLocal);
    EXPECT_EQ(d.m_nCommand, 9);
    EXPECT_EQ(Face(Painted(d.m_btnConnect)), kOffFace);
  });
  ASSERT_TRUE(m_server->WaitForRecords(4));
  EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", "KeyState 9014", "Closed"}));
}

TEST_F(Connection, KeypadFollowsTheServersNumLock) {
  struct Case {
    const char* numLock;
    COLORREF numLockFace;
    const char* caption5;
    int code5;
    BOOL enabled5;
    const char* caption0;
    int code0;
  };
  const Case cases[] = {
      {"1", RGB(255, 165, 0), "５", 0x65, TRUE, "０", 0x60},
      {"0", RGB(255, 250, 250), "", 0, FALSE, "Ins", 0x2D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.numLock);
    StartServer({"--numlock", c.numLock});
    AddProfile(1, m_server->Port());
    Run([&](CScriptedDlg& d) {
      // The other state first, so that the reply has to change it.
      d.ApplyNumLockState(c.numLock[0] == '1' ? '0' : '1');
      ASSERT_TRUE(ClickConnect(d));
      ASSERT_TRUE(WorkerIdle(d));
      EXPECT_EQ(d.m_bNumLockOn, c.numLock[0] == '1');
      EXPECT_EQ(d.GetKey(IDC_KEY_NUMLOCK)->m_crBack, c.numLockFace);
      CKeyButton* pFive = d.GetKey(IDC_KEY_NUM_5);
      EXPECT_EQ(Text(*pFive), c.caption5);
      EXPECT_EQ(pFive->m_nVirtKey, c.code5);
      EXPECT_EQ(pFive->m_bEnabled, c.enabled5);
      EXPECT_EQ(pFive->m_bSendOnPress, c.enabled5);
      CKeyButton* pZero = d.GetKey(IDC_KEY_NUM_0);
      EXPECT_EQ(Text(*pZero), c.caption0);
      EXPECT_EQ(pZero->m_nVirtKey, c.code0);
      EXPECT_FALSE(d.m_bCapsLockOn);
      EXPECT_EQ(d.GetKey(IDC_KEY_CAPSLOCK)->m_crBack, RGB(255, 250, 250));
    });
  }
}

// Whether the window answers a message from another thread while this one, its own,
// runs its messages.
bool AnswersAnotherThread(HWND hWnd) {
  std::atomic<bool> bAnswered{false};
  std::atomic<bool> bDone{false};
  std::thread asker([&] {
    DWORD_PTR nResult = 0;
    bAnswered = ::SendMessageTimeoutA(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, kWaitMs, &nResult) != 0;
    bDone = true;
  });
  PumpUntil([&] { return bDone.load(); });
  asker.join();
  return bAnswered;
}

// The window's posts of one message fail while the object lives, as when the window's
// queue is full, and each failed post is counted. The window's code, linked into this
// program, calls PostMessageA through the program's import table: the object points that
// entry at a function of its own meanwhile.
extern "C" BOOL(WINAPI* __imp_PostMessageA)(HWND, UINT, WPARAM, LPARAM);

class CFailingPosts {
 public:
  explicit CFailingPosts(UINT nMessage) {
    s_nMessage = nMessage;
    s_nFailed = 0;
    s_pReal = Point(&Post);
  }
  ~CFailingPosts() { Point(s_pReal); }
  CFailingPosts(const CFailingPosts&) = delete;
  CFailingPosts& operator=(const CFailingPosts&) = delete;

  int Failed() const { return s_nFailed; }

 private:
  typedef BOOL(WINAPI* PostFunction)(HWND, UINT, WPARAM, LPARAM);

  // Points the import table's entry at pFunction; what it pointed at before.
  static PostFunction Point(PostFunction pFunction) {
    DWORD nProtection = 0;
    ::VirtualProtect(&__imp_PostMessageA, sizeof(PostFunction), PAGE_READWRITE, &nProtection);
    const PostFunction pBefore = __imp_PostMessageA;
    __imp_PostMessageA = pFunction;
    ::VirtualProtect(&__imp_PostMessageA, sizeof(PostFunction), nProtection, &nProtection);
    return pBefore;
  }

  static BOOL WINAPI Post(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    if (nMessage == s_nMessage) {
      ++s_nFailed;
      return FALSE;
    }
    return s_pReal(hWnd, nMessage, wParam, lParam);
  }

  static inline std::atomic<UINT> s_nMessage{0};
  static inline std::atomic<int> s_nFailed{0};
  static inline PostFunction s_pReal = nullptr;
};

// Ends the wait of a request now rather than after the receive deadline's minutes: the
// deadline, armed on the window while the worker waits, is taken off and fired at once.
void FireReceiveDeadline(CScriptedDlg& d) {
  ASSERT_TRUE(PumpUntil([&] { return ::KillTimer(d, CTapdeckDlg::kRecvDeadlineTimer) != 0; }));
  ASSERT_TRUE(d.RequestInProgress()) << "still waiting";
  d.PostMessage(WM_TIMER, CTapdeckDlg::kRecvDeadlineTimer);
}

const char kLost[] = "接続先との通信が切れました。";

// Each failure, on connecting or on a key press once connected, shows its text in red and
// leaves a window that answers and a bar from which the next connection (to profile 2, a
// well-behaved server) works. A connection that the server ended, or whose replies can
// no longer be told apart, is closed on this side too; one that stays open still works.
TEST_F(Connection, FailuresShowTheirMessageInRedAndLeaveTheBarUsable) {
  enum Kill { kNoKill, kKillWhileWaiting, kKillBeforeKeyPress };
  struct Case {
    const char* name;
    Lines options;
    bool stopServer;
    const char* permitId;
    bool onKeyPress;        // the fault meets a key press, not the connecting
    Kill kill;              // the server's process dies
    bool untilTheDeadline;  // no reply ever completes: the receive deadline ends the wait
    const char* message;
    bool staysConnected;  // and a key press on it works; the user ends it with the button
    Lines records;
  };
  const Case cases[] = {
      {"refused",
       {"--permit-id", "right"},
       false,
       "wrong",
       false,
       kNoKill,
       false,
       "操作許可の認証に失敗しました。",
       false,
       {"Connected", "Auth refused", "Closed"}},
      {"down", {}, true, nullptr, false, kNoKill, false, kConnectFailed, false, {}},
      // The rest of the reply is read and dropped: the next request gets its own reply.
      {"huge reply",
       {"--misbehave-on", "3", "--huge-reply"},
       false,
       nullptr,
       false,
       kNoKill,
       false,
       "キー状態の取得に失敗しました。",
       true,
       {"Connected", "Auth ok", "KeyState 9014", "KeyPress 41", "Closed"}},
      {"garbage",
       {"--misbehave-on", "4", "--garbage"},
       false,
       nullptr,
       true,
       kNoKill,
       false,
       "キー押下操作を拒否されました。",
       false,
       {"Connected", "Auth ok", "KeyState 9014", "KeyPress 41", "Closed"}},
      // The authentication request waits unread in the server's buffers.
      {"never read",
       {"--never-read"},
       false,
       nullptr,
       false,
       kNoKill,
       true,
       "操作許可の認証に失敗しました。",
       false,
       {"Connected, never read"}},
      {"closed in the middle of a reply",
       {"--misbehave-on", "4", "--close-mid-reply"},
       false,
       nullptr,
       true,
       kNoKill,
       false,
       kLost,
       false,
       {"Connected", "Auth ok", "KeyState 9014", "KeyPress 41", "Closed"}},
      {"killed while a key press waits",
       {"--misbehave-on", "4", "--silent"},
       false,
       nullptr,
       true,
       kKillWhileWaiting,
       false,
       kLost,
       false,
       {}},
      {"killed between two requests",
       {},
       false,
       nullptr,
       true,
       kKillBeforeKeyPress,
       false,
       kLost,
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pProfiles->Clear();  // no identifier left from the row before
    StartServer(c.options);
    AddProfile(1, m_server->Port(), c.permitId);
    if (c.stopServer) m_server.reset();
    CKeyServerProcess good;
    ASSERT_NE(0, good.Port());
    AddProfile(2, good.Port());
    Run([&](CScriptedDlg& d) {
      d.m_cbProfile.SetCurSel(1);
      ASSERT_TRUE(ClickConnect(d));
      if (c.onKeyPress) {
        ASSERT_TRUE(WorkerIdle(d));
        ASSERT_TRUE(d.m_pLinkwire->IsConnected());
        if (c.kill == kKillBeforeKeyPress) m_server.reset();
        Click(d, IDC_KEY_A, STN_CLICKED);
        if (c.kill != kKillBeforeKeyPress) {
          // The server has read the key press; what it sends instead of the reply follows.
          ASSERT_TRUE(m_server->WaitForRecords(4));
        }
        if (c.kill == kKillWhileWaiting) {
          EXPECT_TRUE(d.RequestInProgress());
          m_server.reset();
        }
      }
      if (c.untilTheDeadline) {
        EXPECT_TRUE(AnswersAnotherThread(d)) << "while the request waits";
        ASSERT_NO_FATAL_FAILURE(FireReceiveDeadline(d));
      }
      ASSERT_TRUE(WorkerIdle(d));
      ExpectStatus(d, c.message, kRed);
      EXPECT_TRUE(AnswersAnotherThread(d));
      EXPECT_EQ(d.m_pLinkwire->IsConnected() != 0, c.staysConnected);
      if (c.staysConnected) {
        Click(d, IDC_KEY_A, STN_CLICKED);
        ASSERT_TRUE(WorkerIdle(d));
        ExpectStatus(d, "A", kBlack);
        ASSERT_TRUE(ClickConnect(d));
      }
      ExpectDisconnectedBar(d);
      EXPECT_FALSE(d.GetKey(IDC_KEY_A)->m_bLatched);

      d.m_cbProfile.SetCurSel(2);
      ASSERT_TRUE(ClickConnect(d));
      ASSERT_TRUE(WorkerIdle(d));
      EXPECT_TRUE(d.m_pLinkwire->IsConnected());
      ExpectStatus(d, "", kBlack);
      Click(d, IDC_KEY_A, STN_CLICKED);
      ASSERT_TRUE(WorkerIdle(d));
      ExpectStatus(d, "A", kBlack);
    });
    if (m_server) {
      ASSERT_TRUE(m_server->WaitForRecords(c.records.size()));
      EXPECT_EQ(m_server->Records(), c.records);
    }
    ASSERT_TRUE(good.WaitForRecords(5));
    EXPECT_EQ(good.Records(),
              (Lines{"Connected", "Auth ok", "KeyState 9014", "KeyPress 41", "Closed"}));
  }
}

TEST_F(Connection, AddItemSelectedConnectsNowhere) {
  Run([&](CScriptedDlg& d) {
    ASSERT_EQ(d.m_cbProfile.GetCount(), 1);
    ASSERT_TRUE(ClickConnect(d));
    EXPECT_FALSE(d.RequestInProgress());
    ExpectStatus(d, kConnectFailed, kRed);
    ExpectDisconnectedBar(d);
    EXPECT_EQ(::GetFocus(), d.m_btnConnect.m_hWnd);
  });
}

TEST_F(Connection, ReceiveDeadlineEndsAWaitForASilentServer) {
  StartServer({"--misbehave-on", "3", "--silent"});
  AddProfile(1, m_server->Port());
  Run([&](CScriptedDlg& d) {
    ASSERT_TRUE(ClickConnect(d));
    ASSERT_TRUE(m_server->WaitForRecords(3));
    ASSERT_NO_FATAL_FAILURE(FireReceiveDeadline(d));
    ASSERT_TRUE(WorkerIdle(d));
    // Reported under the request the worker carried, though the disconnect reset the
    // pending command.
    ExpectStatus(d, "キー状態の取得に失敗しました。", kRed);
    ExpectDisconnectedBar(d);
    EXPECT_EQ(d.m_nCommand, 9);
  });
}

TEST_F(Connection, ConnectButtonGivesUpAConnectionWhoseFirstRequestIsUnanswered) {
  StartServer({"--silent"});
  AddProfile(1, m_server->Port());
  Run([&](CScriptedDlg& d) {
    ASSERT_TRUE(ClickConnect(d));
    ASSERT_TRUE(m_server->WaitForRecords(2)) << "connected, and the authentication unanswered";
    EXPECT_TRUE(d.RequestInProgress());
    EXPECT_FALSE(d.m_cbProfile.IsWindowEnabled());
    EXPECT_FALSE(d.m_btnEdit.IsWindowEnabled());
    // The receive deadline is ten minutes away: only the click ends the wait.
    ASSERT_TRUE(ClickConnect(d));
    ExpectDisconnectedBar(d);
    ASSERT_TRUE(WorkerIdle(d));
    ExpectStatus(d, "", kBlack);
    ExpectDisconnectedBar(d);
  });
  ASSERT_TRUE(m_server->WaitForRecords(3));
  EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", "Closed"}));
}

// The selected profile is what the TCP client is given: its IP version, host, port and
// waits, and for the keys it lacks their defaults (IPv4, localhost, 10 s, no identifier).
TEST_F(Connection, SelectedProfileIsWhatTheClientIsGiven) {
  StartServer({"--host", "::1", "--permit-id", "Id-6"});
  CKeyServerProcess v4;
  ASSERT_NE(0, v4.Port());
  const std::string strV6Port = std::to_string(m_server->Port());
  const std::string strV4Port = std::to_string(v4.Port());
  const char* const keys[][2] = {
      {kIpVersionKey, "1"},    {kHostNameKey, "::1"},    {kPortNumberKey, strV6Port.c_str()},
      {kConnWaitTimeKey, "7"}, {kCommWaitTimeKey, "12"}, {kPermitIdKey, "Id-6"}};
  for (const auto& key : keys) ASSERT_TRUE(m_pProfiles->SetString("CommProp01", key[0], key[1]));
  ASSERT_TRUE(m_pProfiles->SetString("CommProp02", kPortNumberKey, strV4Port.c_str()));

  struct Case {
    int profile;
    int ipVersion;
    const char* host;
    unsigned short port;
    int connWait;
    int commWait;
    const char* permitId;
  };
  const Case cases[] = {{1, 1, "::1", m_server->Port(), 7, 12, "Id-6"},
                        {2, 0, "localhost", v4.Port(), 10, 10, ""}};
  Run([&](CScriptedDlg& d) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.profile);
      d.m_cbProfile.SetCurSel(c.profile);
      ASSERT_TRUE(ClickConnect(d));
      ASSERT_TRUE(WorkerIdle(d));
      EXPECT_TRUE(d.m_pLinkwire->IsConnected());
      ExpectStatus(d, "", kBlack);
      EXPECT_EQ(d.m_pLinkwire->GetIpVersion(), c.ipVersion);
      EXPECT_STREQ(d.m_pLinkwire->GetHostName(), c.host);
      EXPECT_EQ(d.m_pLinkwire->GetPortNumber(), c.port);
      EXPECT_EQ(d.m_pLinkwire->GetConnWaitTime(), c.connWait);
      EXPECT_EQ(d.m_pLinkwire->GetCommWaitTime(), c.commWait);
      EXPECT_STREQ(d.m_szPermitId, c.permitId);
      Click(d, IDC_KEY_A, STN_CLICKED);
      ASSERT_TRUE(WorkerIdle(d));
      ExpectStatus(d, "A", kBlack);
      ASSERT_TRUE(ClickConnect(d));
      ExpectDisconnectedBar(d);
    }
  });
  for (CKeyServerProcess* pServer : {m_server.get(), &v4}) {
    ASSERT_TRUE(pServer->WaitForRecords(5));
    EXPECT_EQ(pServer->Records(),
              (Lines{"Connected", "Auth ok", "KeyState 9014", "KeyPress 41", "Closed"}));
  }
}

// A loopback port that never accepts, whose queue of connections not yet accepted is
// full: a connection to it stays in progress until its wait runs out or it is given up.
class CFullPort {
 public:
  CFullPort() {
    SocketStartup();
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nSize = sizeof(address);
    m_hListener = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(0, bind(m_hListener, reinterpret_cast<sockaddr*>(&address), nSize));
    EXPECT_EQ(0, listen(m_hListener, 0));
    EXPECT_EQ(0, getsockname(m_hListener, reinterpret_cast<sockaddr*>(&address), &nSize));
    m_nPort = ntohs(address.sin_port);
    // A queue for no connection holds one.
    m_hQueued = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(0, connect(m_hQueued, reinterpret_cast<sockaddr*>(&address), nSize));
  }
  ~CFullPort() {
    SocketClose(m_hQueued);
    SocketClose(m_hListener);
    SocketCleanup();
  }
  CFullPort(const CFullPort&) = delete;
  CFullPort& operator=(const CFullPort&) = delete;

  unsigned short Port() const { return m_nPort; }

 private:
  SOCKET m_hListener;
  SOCKET m_hQueued;
  unsigned short m_nPort = 0;
};

// A connect that never completes: it fails with the failure text once the profile's wait
// has run out, or it is given up with the button, which shows nothing; either way the bar
// is ready for the next connection.
TEST_F(Connection, ConnectThatNeverCompletesFailsAfterItsWaitOrIsGivenUp) {
  CFullPort full;
  CKeyServerProcess good;
  ASSERT_NE(0, good.Port());
  AddProfile(1, full.Port());
  AddProfile(2, full.Port());
  AddProfile(3, good.Port());
  ASSERT_TRUE(m_pProfiles->SetString("CommProp01", kConnWaitTimeKey, "1"));
  ASSERT_TRUE(m_pProfiles->SetString("CommProp02", kConnWaitTimeKey, "60"));
  Run([&](CScriptedDlg& d) {
    d.m_cbProfile.SetCurSel(1);
    ASSERT_TRUE(ClickConnect(d));
    EXPECT_TRUE(d.RequestInProgress());
    ASSERT_TRUE(WorkerIdle(d));
    ExpectStatus(d, kConnectFailed, kRed);
    ExpectDisconnectedBar(d);

    // The minute's wait is given up once the connection is under way.
    d.m_cbProfile.SetCurSel(2);
    ASSERT_TRUE(ClickConnect(d));
    ASSERT_TRUE(PumpUntil([&] { return d.m_pLinkwire->IsConnected() != 0; }));
    ASSERT_TRUE(ClickConnect(d));
    ExpectStatus(d, "", kBlack);
    ExpectDisconnectedBar(d);
    ASSERT_TRUE(WorkerIdle(d));
    ExpectStatus(d, "", kBlack);
    ExpectDisconnectedBar(d);

    d.m_cbProfile.SetCurSel(3);
    ASSERT_TRUE(ClickConnect(d));
    ASSERT_TRUE(WorkerIdle(d));
    EXPECT_TRUE(d.m_pLinkwire->IsConnected());
    ExpectStatus(d, "", kBlack);
  });
  ASSERT_TRUE(good.WaitForRecords(4));
  EXPECT_EQ(good.Records(), (Lines{"Connected", "Auth ok", "KeyState 9014", "Closed"}));
}

// A key press that waits for its reply, ended by the receive deadline or by the user.
TEST_F(Connection, EndOfAWaitingKeyPressShowsItsOwnFailureOrNothing) {
  struct Case {
    const char* name;
    bool byUser;
    const char* status;
    COLORREF color;
  };
  const Case cases[] = {
      {"Deadline", false, "キー押下操作を拒否されました。", kRed},
      {"UserDisconnect", true, "", kBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartServer({"--misbehave-on", "4", "--silent"});
    AddProfile(1, m_server->Port());
    Run([&](CScriptedDlg& d) {
      ASSERT_TRUE(ClickConnect(d));
      ASSERT_TRUE(WorkerIdle(d));
      Click(d, IDC_KEY_A, STN_CLICKED);
      ASSERT_TRUE(m_server->WaitForRecords(4));
      ASSERT_TRUE(d.RequestInProgress());
      if (c.byUser) {
        ASSERT_TRUE(ClickConnect(d));
      } else {
        ASSERT_NO_FATAL_FAILURE(FireReceiveDeadline(d));
      }
      ASSERT_TRUE(WorkerIdle(d));
      ExpectStatus(d, c.status, c.color);
      ExpectDisconnectedBar(d);
      EXPECT_FALSE(d.GetKey(IDC_KEY_A)->m_bLatched);
    });
    ASSERT_TRUE(m_server->WaitForRecords(5));
    EXPECT_EQ(m_server->Records(),
              (Lines{"Connected", "Auth ok", "KeyState 9014", "KeyPress 41", "Closed"}));
  }
}

// The window learns that the worker's run has ended even when telling it failed at first.
TEST_F(Connection, RunWhoseEndCouldNotBePostedAtOnceStillEndsTheRequest) {
  StartServer({});
  AddProfile(1, m_server->Port());
  Run([&](CScriptedDlg& d) {
    ASSERT_TRUE(ClickConnect(d));
    ASSERT_TRUE(WorkerIdle(d));
    {
      CFailingPosts failing(CWindowMailbox::kMsgRequestDone);
      Click(d, IDC_KEY_A, STN_CLICKED);
      // The run has ended and told the window twice in vain, while the window ran its
      // messages: it still waits.
      ASSERT_TRUE(PumpUntil([&] { return failing.Failed() >= 2; }));
      EXPECT_TRUE(d.RequestInProgress());
    }
    ASSERT_TRUE(WorkerIdle(d));
    ExpectStatus(d, "A", kBlack);
    EXPECT_TRUE(d.m_pLinkwire->IsConnected());
  });
  ASSERT_TRUE(m_server->WaitForRecords(5));
  EXPECT_EQ(m_server->Records(),
            (Lines{"Connected", "Auth ok", "KeyState 9014", "KeyPress 41", "Closed"}));
}

// A run whose disarming of the receive deadline never reached the window leaves no
// deadline behind to close the connection later.
TEST_F(Connection, DeadlineWhoseDisarmWasLostIsStoppedWhenTheRunEnds) {
  StartServer({});
  AddProfile(1, m_server->Port());
  Run([&](CScriptedDlg& d) {
    ASSERT_TRUE(ClickConnect(d));
    ASSERT_TRUE(WorkerIdle(d));
    {
      // The deadline is armed for the key press; its disarm, once the reply is in, is lost.
      CFailingPosts failing(CWindowMailbox::kMsgDisarmDeadline);
      Click(d, IDC_KEY_A, STN_CLICKED);
      ASSERT_TRUE(WorkerIdle(d));
      EXPECT_EQ(failing.Failed(), 1);
    }
    ExpectStatus(d, "A", kBlack);
    EXPECT_FALSE(::KillTimer(d, CTapdeckDlg::kRecvDeadlineTimer)) << "no deadline left armed";
  });
}

TEST_F(Connection, LockKeyPressIsFollowedByAKeyStateQuery) {
  StartServer({"--refuse-keys", "--capslock", "1"});
  AddProfile(1, m_server->Port());
  Run([&](CScriptedDlg& d) {
    ASSERT_TRUE(ClickConnect(d));
    ASSERT_TRUE(WorkerIdle(d));
    // The opposite of what the server reports, so that the key-state reply after the
    // press has to change both locks and their faces.
    d.ResetKeyDisplay();
    d.ApplyNumLockState('1');
    d.m_bCapsLockOn = false;
    // A click on CapsLock sends its press.
    CKeyButton* pCapsLock = d.GetKey(IDC_KEY_CAPSLOCK);
    Click(d, IDC_KEY_CAPSLOCK, STN_CLICKED);
    ASSERT_TRUE(d.RequestInProgress());
    EXPECT_FALSE(d.StartWorker()) << "one request at a time";
    ASSERT_TRUE(PumpUntil([&] { return m_server->Records().size() >= 5; }));
    ASSERT_TRUE(WorkerIdle(d));
    ExpectStatus(d, "キー押下操作を拒否されました。", kRed);
    EXPECT_FALSE(pCapsLock->m_bLatched);
    EXPECT_TRUE(d.m_arrPressedKeys.IsEmpty());
    EXPECT_FALSE(d.m_bNumLockOn);
    EXPECT_EQ(Text(*d.GetKey(IDC_KEY_NUM_0)), "Ins");
    EXPECT_TRUE(d.m_bCapsLockOn);
    EXPECT_EQ(pCapsLock->m_crBack, RGB(224, 255, 255));
  });
  ASSERT_TRUE(m_server->WaitForRecords(6));
  EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", "KeyState 9014", "KeyPress 14",
                                        "KeyState 9014", "Closed"}));
}

TEST_F(Connection, KeyStateKeyAsksOnlyWhileConnected) {
  StartServer({});
  AddProfile(1, m_server->Port());
  Run([&](CScriptedDlg& d) {
    CKeyButton* pKey = d.GetKey(IDC_KEY_STATE_REFRESH);
    EXPECT_EQ(pKey->m_crBack, RGB(230, 230, 250));
    EXPECT_FALSE(pKey->m_bEnabled);
    Click(d, IDC_KEY_STATE_REFRESH, STN_CLICKED);
    EXPECT_FALSE(d.RequestInProgress()) << "nothing to ask while disconnected";
    ASSERT_TRUE(ClickConnect(d));
    ASSERT_TRUE(WorkerIdle(d));
    Click(d, IDC_KEY_STATE_REFRESH, STN_CLICKED);
    ASSERT_TRUE(WorkerIdle(d));
  });
  ASSERT_TRUE(m_server->WaitForRecords(5));
  EXPECT_EQ(m_server->Records(),
            (Lines{"Connected", "Auth ok", "KeyState 9014", "KeyState 9014", "Closed"}));
}

TEST_F(Connection, PowerKeysAskFirstAndAnAcceptedRequestDisconnects) {
  StartServer({});
  AddProfile(1, m_server->Port());
  Run([&](CScriptedDlg& d) {
    ASSERT_TRUE(ClickConnect(d));
    ASSERT_TRUE(WorkerIdle(d));
    CKeyButton* pRestart = d.GetKey(IDC_KEY_RESTART);
    CKeyButton* pPowerOff = d.GetKey(IDC_KEY_POWER_OFF);
    {
      CMessageBoxAnswer answer(::GetCurrentThreadId(), IDNO);
      Click(d, IDC_KEY_RESTART, STN_CLICKED);
      answer.Join();
      EXPECT_EQ(answer.m_strText, "接続先を再起動しますか？");
      EXPECT_EQ(answer.m_strCaption, "遠隔キーボードクライアント");
      EXPECT_TRUE(answer.m_bHasNo);
    }
    EXPECT_FALSE(d.RequestInProgress()) << "No sends nothing";
    EXPECT_FALSE(pRestart->m_bLatched);
    EXPECT_EQ(pRestart->m_crBack, RGB(245, 222, 179));
    EXPECT_EQ(pRestart->m_crText, kBlack);
    {
      CMessageBoxAnswer answer(::GetCurrentThreadId(), IDYES);
      Click(d, IDC_KEY_POWER_OFF, STN_CLICKED);
      answer.Join();
      EXPECT_EQ(answer.m_strText, "接続先をシャットダウンしますか？");
    }
    EXPECT_TRUE(pPowerOff->m_bLatched) << "pending while the request runs";
    EXPECT_EQ(pPowerOff->m_crBack, RGB(255, 255, 0));
    ASSERT_TRUE(WorkerIdle(d));
    ExpectStatus(d, "接続先にシャットダウンを要求しました。", kBlack);
    ExpectDisconnectedBar(d);
    EXPECT_FALSE(pPowerOff->m_bLatched);
    EXPECT_EQ(pPowerOff->m_crBack, RGB(240, 128, 128));
    EXPECT_EQ(pPowerOff->m_crText, kWhite);
  });
  ASSERT_TRUE(m_server->WaitForRecords(5));
  EXPECT_EQ(m_server->Records(),
            (Lines{"Connected", "Auth ok", "KeyState 9014", "Power 1", "Closed"}));
}

TEST_F(Connection, OutcomeStillQueuedWhenTheWindowGoesIsDropped) {
  StartServer({});
  AddProfile(1, m_server->Port());
  Run([&](CScriptedDlg& d) {
    ASSERT_TRUE(ClickConnect(d));
    // The worker's run ends and its outcome waits in the queue, which nobody reads any
    // more.
    const DWORD nStart = ::GetTickCount();
    MSG msg;
    while (!::PeekMessageA(&msg, d, CWindowMailbox::kMsgRequestDone,
                           CWindowMailbox::kMsgRequestDone, PM_NOREMOVE)) {
      ASSERT_LT(::GetTickCount() - nStart, kWaitMs);
      ::Sleep(10);
    }
    EXPECT_TRUE(d.RequestInProgress());
    EXPECT_EQ(Text(d.m_btnConnect), "切") << "not handled yet";
  });
  ASSERT_TRUE(m_server->WaitForRecords(4));
  EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", "KeyState 9014", "Closed"}))
      << "the teardown closes the connection";
}

TEST_F(Connection, TwentyProfilesLeaveNoRoomForAnother) {
  for (int n = 1; n <= 20; ++n) AddProfile(n, 50020);
  Run([&](CScriptedDlg& d) {
    ASSERT_EQ(d.m_cbProfile.GetCount(), 21);
    d.m_cbProfile.SetCurSel(0);
    CMessageBoxAnswer answer(::GetCurrentThreadId(), IDOK);
    ASSERT_TRUE(Click(d, IDC_EDIT_PROFILE, BN_CLICKED));
    answer.Join();
    EXPECT_EQ(answer.m_strText, "通信属性を登録できません。");
    EXPECT_EQ(answer.m_strCaption, "遠隔キーボードクライアント");
    EXPECT_FALSE(answer.m_bHasNo);
  });
}

// The key beep: sounded by every accepted click while beeps are permitted, with the
// duration and frequency in the settings at that moment.
TEST_F(Connection, AcceptedClicksBeepWithTheSettingsOfTheMoment) {
  StartServer({});
  AddProfile(1, m_server->Port());
  SetCommon(kKeyboardPropSection, kPermitBeepKey, "1");
  SetCommon(kKeyboardPropSection, kBeepDurationKey, "30");
  SetCommon(kKeyboardPropSection, kBeepFreqKey, "700");
  typedef std::vector<std::pair<int, int>> Beeps;
  Run([&](CScriptedDlg& d) {
    // Before connecting no click is accepted, and none beeps.
    for (int nId : {IDC_KEY_A, IDC_KEY_LSHIFT, IDC_KEY_WIN, IDC_KEY_STATE_REFRESH}) {
      Click(d, nId, STN_CLICKED);
    }
    EXPECT_EQ(d.m_beeps, Beeps{});
    ASSERT_TRUE(ClickConnect(d));
    ASSERT_TRUE(WorkerIdle(d));
    EXPECT_EQ(d.m_beeps, Beeps{}) << "connecting does not beep";

    // Shift clicked twice: latched, then released; each beeps.
    Click(d, IDC_KEY_LSHIFT, STN_CLICKED);
    Click(d, IDC_KEY_RSHIFT, STN_CLICKED);
    EXPECT_EQ(d.m_beeps, (Beeps{{700, 30}, {700, 30}}));

    // The settings are read at each click: a change shows at the next one, and with
    // beeps not permitted nothing sounds.
    d.m_beeps.clear();
    SetCommon(kKeyboardPropSection, kBeepDurationKey, "45");
    SetCommon(kKeyboardPropSection, kBeepFreqKey, "1200");
    Click(d, IDC_KEY_ALT, STN_CLICKED);
    SetCommon(kKeyboardPropSection, kPermitBeepKey, "0");
    Click(d, IDC_KEY_ALT, STN_CLICKED);
    SetCommon(kKeyboardPropSection, kPermitBeepKey, "1");
    SetCommon(kKeyboardPropSection, kBeepDurationKey, "0");
    Click(d, IDC_KEY_LCTRL, STN_CLICKED);
    EXPECT_EQ(d.m_beeps, (Beeps{{1200, 45}})) << "no beep of no length either";
    Click(d, IDC_KEY_LCTRL, STN_CLICKED);
    SetCommon(kKeyboardPropSection, kBeepDurationKey, "30");

    // The key-state key beeps; so does a lock key's press, but not the key-state query
    // that follows it.
    d.m_beeps.clear();
    Click(d, IDC_KEY_STATE_REFRESH, STN_CLICKED);
    ASSERT_TRUE(WorkerIdle(d));
    EXPECT_EQ(d.m_beeps.size(), 1u);
    Click(d, IDC_KEY_CAPSLOCK, STN_CLICKED);
    ASSERT_TRUE(PumpUntil([&] { return m_server->Records().size() >= 6; }));
    ASSERT_TRUE(WorkerIdle(d));
    EXPECT_EQ(d.m_beeps.size(), 2u);
    // A click while a request is in progress is not accepted and does not beep.
    Click(d, IDC_KEY_A, STN_CLICKED);
    Click(d, IDC_KEY_A, STN_CLICKED);
    ASSERT_TRUE(WorkerIdle(d));
    EXPECT_EQ(d.m_beeps.size(), 3u);
  });
  ASSERT_TRUE(m_server->WaitForRecords(8));
  EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", "KeyState 9014", "KeyState 9014",
                                        "KeyPress 14", "KeyState 9014", "KeyPress 41", "Closed"}));
}

// The log file name for the local time now.
std::string LogNameNow() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char sz[32];
  std::snprintf(sz, sizeof(sz), "%04u%02u%02u_%02u.log", now.wYear, now.wMonth, now.wDay,
                now.wHour);
  return sz;
}

TEST_F(Connection, LogFileIsNamedByTheHourAndNeverHoldsTheIdentifier) {
  char szTemp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, szTemp);
  const std::string strFolder =
      std::string(szTemp) + "tapdeck-log-" + std::to_string(::GetCurrentProcessId());
  SetCommon(kCommPropSection, kWriteLogKey, "1");
  SetCommon(kCommPropSection, kLogLevelKey, "6");
  SetCommon(kCommPropSection, kLogDirKey, strFolder.c_str());
  StartServer({"--permit-id", "Hidden-99", "--numlock", "1"});
  AddProfile(1, m_server->Port(), "Hidden-99");
  const std::string strBefore = LogNameNow();
  Run([&](CScriptedDlg& d) {
    ASSERT_TRUE(ClickConnect(d));
    ASSERT_TRUE(WorkerIdle(d));
    ASSERT_TRUE(ClickConnect(d));
  });
  const std::string strAfter = LogNameNow();

  std::string strContent = ReadFileBytes(strFolder + "\\" + strBefore);
  if (strAfter != strBefore) strContent += ReadFileBytes(strFolder + "\\" + strAfter);
  const std::string strPort = std::to_string(m_server->Port());
  const Lines expected = {
      "----------------------------------------",
      "Connected:127.0.0.1:" + strPort,
      "Send:11,0,*********",
      "Send:6,3,9014",
      "Receive:4,0,10\\n",
      "KeyState:90,NumLock,1",
      "KeyState:14,CapsLock,0",
      "Disconnected:127.0.0.1:" + strPort,
  };
  size_t nAt = 0;
  for (const std::string& strRecord : expected) {
    const size_t nFound = strContent.find(strRecord, nAt);
    ASSERT_NE(nFound, std::string::npos) << strRecord << " in order, in:\n" << strContent;
    nAt = nFound + strRecord.size();
  }
  EXPECT_EQ(strContent.find("Hidden"), std::string::npos);
  ::DeleteFileA((strFolder + "\\" + strBefore).c_str());
  ::DeleteFileA((strFolder + "\\" + strAfter).c_str());
  ::RemoveDirectoryA(strFolder.c_str());
}

}  // namespace
