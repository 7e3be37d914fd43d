// tapline on one computer, run in-process against the reference server on loopback, with
// settings files and a log folder of the test's own.
#include "tapline/Tapline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tapline/KeyNames.h"
#include "tapline/ReceiveDeadline.h"
#include "tests/support/TaplineFixture.h"

namespace {

TEST_F(Tapline, TypesAMixedTextAsKeyPressesInOrder) {
  StartServer({});
  // The text mixes plain, shifted and control characters: each gives one press in the order typed,
  // with shifted ones carrying 10 (Shift) before the key, as "!" becomes Shift+1, and tab and line
  // feed become keys of their own.
  const Result result = Run({"type", "aZ1!_\\ @:*\tx\ny"});
  EXPECT_EQ(result.status, kExitDone) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  // 18 records are the three opening records (Connected, Auth ok, the lock state query), 14
  // presses for the 14 characters, and Closed.
  ASSERT_TRUE(m_server->WaitForRecords(18));
  EXPECT_EQ(m_server->Records(),
            (Lines{"Connected", "Auth ok", "KeyState 9014", "KeyPress 41", "KeyPress 10 5A",
                   "KeyPress 31", "KeyPress 10 31", "KeyPress 10 E2", "KeyPress DC", "KeyPress 20",
                   "KeyPress C0", "KeyPress BA", "KeyPress 10 BA", "KeyPress 09", "KeyPress 58",
                   "KeyPress 0D", "KeyPress 59", "Closed"}));
  // The log writes the modifier's code together with its name.
  EXPECT_NE(LogText().find("KeyPress:10,Shift"), std::string::npos);
  EXPECT_NE(LogText().find("Disconnected:127.0.0.1"), std::string::npos);
}

TEST_F(Tapline, TypesStandardInputAndFollowsCapsLock) {
  struct Case {
    Lines options;
    const char* in;
    Lines pressed;
  };
  // CR LF and a lone LF both give a single Enter (0D). With CapsLock on, the roles turn over: "A"
  // goes unshifted and "b" shifted, while "=", which takes Shift anyway, still does.
  const Case cases[] = {
      {{},
       "Ab\r\nc\n",
       {"KeyPress 10 41", "KeyPress 42", "KeyPress 0D", "KeyPress 43", "KeyPress 0D"}},
      {{"--capslock", "1"}, "Ab=", {"KeyPress 41", "KeyPress 10 42", "KeyPress 10 BD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    StartServer(c.options);
    const Result result = Run({"type", "-"}, c.in);
    EXPECT_EQ(result.status, kExitDone) << result.err;
    // The three records before any key press, then one per expected press.
    ASSERT_TRUE(m_server->WaitForRecords(3 + c.pressed.size()));
    EXPECT_EQ(m_server->KeyPresses(), c.pressed);
  }
}

TEST_F(Tapline, TextThatNoKeyTypesSendsNothing) {
  StartServer({});
  // Kana in the coding tapline reads on each platform (Shift-JIS or UTF-8): two
  // characters of the same length.
  const std::string strKana = "かな";
  struct Case {
    std::string text;
    std::string named;
  };
  // Positions count characters, not bytes: in "a\r\nb\x7F" the CR LF pair is one character, so
  // \x7F is the fourth. The kana case names only the first kana, whose bytes are half the string
  // because both kana are the same length.
  const Case cases[] = {
      {"ab" + strKana, "3文字目の「" + strKana.substr(0, strKana.size() / 2) + "」"},
      {"ok\x01", "3文字目の「\\x01」"},
      {"a\r\nb\x7F", "4文字目の「\\x7F」"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const Result result = Run({"type", c.text});
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("何も送信していません"), std::string::npos) << result.err;
  }
  // Checked after all cases: text is looked at in full before any connection is made.
  EXPECT_TRUE(m_server->Records().empty()) << "not even a connection";
}

TEST_F(Tapline, StopsAtARefusalOrALostConnectionAndSaysHowMuchArrived) {
  struct Case {
    Lines options;
    int status;
    const char* message;
    size_t pressed;
  };
  // pressed counts the presses the server recorded, a refused one included, while the message
  // counts what arrived: refusing from the third key records 3 presses but reports 2 / 6. Record 4
  // is the first key press, so --misbehave-on 4 spoils the reply to it. A failed authentication
  // reaches no key at all.
  const Case cases[] = {
      {{"--refuse-keys-from", "3"}, kExitRefused, "キー押下操作を拒否されました（2 / 6 文字）", 3},
      {{"--refuse-keys"}, kExitRefused, "キー押下操作を拒否されました（0 / 6 文字）", 1},
      {{"--misbehave-on", "4", "--close-mid-reply"},
       kExitNoConnection,
       "接続先との通信が切れました（0 / 6 文字）",
       1},
      {{"--permit-id", "other"}, kExitRefused, "操作許可の認証に失敗しました（接続先 1）", 0},
      // No whole reply: the program's words for a key press that failed, and no answer.
      {{"--misbehave-on", "4", "--huge-reply"},
       kExitNoConnection,
       "キー押下操作を拒否されました（0 / 6 文字）",
       1},
      {{"--misbehave-on", "4", "--garbage"},
       kExitNoConnection,
       "キー押下操作を拒否されました（0 / 6 文字）",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    StartServer(c.options);
    const Result result = Run({"type", "abcdef"});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, std::string("tapline: ") + c.message + "\n");
    // The wait's result is not checked; the press count below is what each case decides.
    m_server->WaitForRecords(3 + c.pressed);
    EXPECT_EQ(m_server->KeyPresses().size(), c.pressed);
  }
}

TEST_F(Tapline, NoServerIsExitStatusThree) {
  StartServer({});
  // Kept before the server goes, so the message's port can be compared once nothing listens there.
  const unsigned short nPort = m_server->Port();
  m_server.reset();
  const Result result = Run({"type", "a"});
  EXPECT_EQ(result.status, kExitNoConnection);
  EXPECT_EQ(result.err, "tapline: 接続先との通信接続に失敗しました（127.0.0.1 ポート " +
                            std::to_string(nPort) + "）\n");
}

TEST_F(Tapline, KeysPressesNamedCombinations) {
  StartServer({});
  // Names ignore case ("ENTER"), "shift++" is Shift with the "+" key, and single characters such
  // as "\" and "_" name their own keys.
  const Result result = Run({"keys", "Ctrl+Alt+Del", "Win+r", "shift++", "ENTER", "\\", "_"});
  EXPECT_EQ(result.status, kExitDone) << result.err;
  ASSERT_TRUE(m_server->WaitForRecords(9));
  EXPECT_EQ(m_server->KeyPresses(), (Lines{"KeyPress 11 12 2E", "KeyPress 5B 52", "KeyPress 10 BB",
                                           "KeyPress 0D", "KeyPress DC", "KeyPress E2"}));
}

TEST_F(Tapline, UnknownKeyNameIsRefusedWithTheValidNamesBeforeAnythingIsSent) {
  StartServer({});
  // An unknown name, a trailing "+", an empty name between two "+" and a combination of nine keys
  // are all refused, even after a valid "Enter".
  for (const char* pszCombo : {"Ctrl+Foo", "Ctrl+", "Ctrl++Alt", "A+B+C+D+E+F+G+H+I"}) {
    SCOPED_TRACE(pszCombo);
    const Result result = Run({"keys", "Enter", pszCombo});
    EXPECT_EQ(result.status, kExitUsage);
    // rfind at position 0 only matches at the very start, so this checks that the error begins
    // with the program's name.
    EXPECT_EQ(result.err.rfind("tapline: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("使えるキー名:\nEsc F1 F2"), std::string::npos) << result.err;
  }
  EXPECT_TRUE(m_server->Records().empty());
}

TEST_F(Tapline, StatePrintsTheLockKeys) {
  StartServer({"--numlock", "1", "--capslock", "0"});
  const Result result = Run({"state"});
  EXPECT_EQ(result.status, kExitDone) << result.err;
  EXPECT_EQ(result.out, "NumLock: オン\nCapsLock: オフ\n");
  ASSERT_TRUE(m_server->WaitForRecords(4));
  // state only queries the lock keys: no key press between the query and Closed.
  EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", "KeyState 9014", "Closed"}));
}

TEST_F(Tapline, PowerNeedsYesOrAConfirmationOnATerminal) {
  struct Case {
    Lines arguments;
    bool terminal;
    const char* answer;
    int status;
    const char* out;
    const char* power;  // the server's record, or null when nothing reaches it
  };
  // Without a terminal, --yes is required and an answer on standard input is ignored, a usage
  // error. On a terminal "n" or no answer at all refuses, and "yes" with CR LF is accepted. --yes
  // may also follow the action. Power 1 is shutdown, Power 2 restart.
  const Case cases[] = {
      {{"power", "off", "--yes"},
       false,
       "",
       kExitDone,
       "接続先にシャットダウンを要求しました（127.0.0.1）\n",
       "Power 1"},
      {{"power", "--yes", "restart"},
       false,
       "",
       kExitDone,
       "接続先に再起動を要求しました（127.0.0.1）\n",
       "Power 2"},
      {{"power", "restart"}, false, "y\n", kExitUsage, "", nullptr},
      {{"power", "restart"}, true, "n\n", kExitRefused, "", nullptr},
      {{"power", "restart"}, true, "", kExitRefused, "", nullptr},
      {{"power", "off"},
       true,
       "yes\r\n",
       kExitDone,
       "接続先にシャットダウンを要求しました（127.0.0.1）\n",
       "Power 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1] + " " + c.answer);
    StartServer({});
    const Result result = Run(c.arguments, c.answer, c.terminal);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
    // The confirmation goes to standard error, naming the profile and its host.
    if (c.terminal) {
      EXPECT_NE(result.err.find("接続先 1（127.0.0.1）を"), std::string::npos) << result.err;
      EXPECT_NE(result.err.find("しますか？ [y/N] "), std::string::npos) << result.err;
    }
    if (c.power == nullptr) {
      // A refused or unconfirmed request does not even connect.
      EXPECT_TRUE(m_server->Records().empty());
    } else {
      ASSERT_TRUE(m_server->WaitForRecords(4));
      EXPECT_EQ(m_server->Records(), (Lines{"Connected", "Auth ok", c.power, "Closed"}));
    }
  }
}

TEST_F(Tapline, UsageErrorsAreExitStatusTwoAndSendNothing) {
  StartServer({});
  // Each case fails before connecting: missing or extra words, an unknown command or option, and
  // profile numbers out of range (0, 21) or with trailing characters.
  const Lines cases[] = {
      {},
      {"tap"},
      {"type"},
      {"type", "a", "b"},
      {"keys"},
      {"state", "now"},
      {"power"},
      {"power", "off", "restart"},
      {"power", "soon", "--yes"},
      {"--profile", "0", "state"},
      {"--profile", "21", "state"},
      {"--profile", "1x", "state"},
      {"--bogus", "state"},
      {"--profile"},
  };
  for (const Lines& arguments : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const Result result = Run(arguments);
    EXPECT_EQ(result.status, kExitUsage);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("tapline: ", 0), 0u) << result.err;
  }
  EXPECT_TRUE(m_server->Records().empty());
}

TEST_F(Tapline, HelpPrintsTheUsageAndTheKeyNames) {
  // Help may also follow a command, and goes to standard output with the done status.
  for (const Lines& arguments : {Lines{"--help"}, Lines{"-h"}, Lines{"keys", "--help"}}) {
    const Result result = Run(arguments);
    EXPECT_EQ(result.status, kExitDone);
    EXPECT_EQ(result.out.rfind(
                  "使い方: tapline [--settings DIR] [--profile LIST] [--host NAME[:PORT]]...", 0),
              0u);
    EXPECT_NE(result.out.find("Ctrl Win Alt"), std::string::npos);
    EXPECT_NE(result.out.find("終了ステータス:"), std::string::npos);
  }
}

TEST_F(Tapline, SettingsFilesAndProfiles) {
  CKeyServerProcess second({"--numlock", "1"});
  StartServer({});
  ASSERT_NE(second.Port(), 0);
  // Two profiles, each pointing at its own server, so the one chosen can be told by the NumLock it
  // reports and by the other server's empty records.
  WriteProfiles(Profile(1, m_server->Port()) + Profile(2, second.Port()));
  Result result = Run({"--profile", "2", "state"});
  EXPECT_EQ(result.status, kExitDone) << result.err;
  EXPECT_EQ(result.out, "NumLock: オン\nCapsLock: オフ\n");
  EXPECT_TRUE(m_server->Records().empty());

  result = Run({"--profile", "3", "state"});
  EXPECT_EQ(result.status, kExitUsage);
  // The section name pads the profile number to two digits.
  EXPECT_EQ(result.err, "tapline: Tapline.ini に接続先 3 がありません（セクション CommProp03）\n");

  std::filesystem::remove(m_folder / "Tapline.ini");
  result = Run({"state"});
  EXPECT_EQ(result.status, kExitUsage);
  EXPECT_NE(result.err.find("通信設定ファイルの読み込みに失敗しました"), std::string::npos);
  // With both files gone, the common settings file's failure is the one reported.
  std::filesystem::remove(m_folder / "Tapdeck.ini");
  result = Run({"state"});
  EXPECT_EQ(result.status, kExitUsage);
  EXPECT_NE(result.err.find("共通設定ファイルの読み込みに失敗しました"), std::string::npos);
  EXPECT_TRUE(m_server->Records().empty());
}

TEST_F(Tapline, IdentifierNeverAppearsInOutputOrLog) {
  const char kId[] = "TopSecret42";
  // The identifier is given to both the server and the settings, so authentication succeeds in the
  // first three runs.
  StartServer({"--permit-id", kId}, kId);
  Result results[] = {Run({"type", "ok"}), Run({"state"}), Run({"keys", "Esc"}), {}};
  // A near miss of the identifier: the run is refused, and searching for the shared "TopSecret"
  // prefix catches either one leaking.
  WriteProfiles(Profile(1, m_server->Port(), "TopSecret43"));
  results[3] = Run({"state"});
  EXPECT_EQ(results[3].status, kExitRefused);
  for (const Result& result : results) {
    EXPECT_EQ(result.out.find("TopSecret"), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find("TopSecret"), std::string::npos) << result.err;
  }
  const std::string strLog = LogText();
  // Eleven asterisks, as many as the identifier has characters, stand in the log's send record.
  EXPECT_NE(strLog.find("Send:13,0,***********"), std::string::npos);
  EXPECT_EQ(strLog.find("TopSecret"), std::string::npos);
}

TEST(KeyNames, NameTheKeysAsTheStatusLineDoes) {
  const CKeyNames names;
  struct Case {
    const char* name;
    int code;
  };
  // Names ignore case, several spellings share a code ("@" and "`", "\" and "|"), and an unknown
  // name, an empty one, a combination or a bare "Num" all give 0.
  const Case cases[] = {
      {"Ctrl", 0x11},  {"ctrl", 0x11},  {"ALT", 0x12},     {"Shift", 0x10}, {"Win", 0x5B},
      {"Del", 0x2E},   {"Enter", 0x0D}, {"Esc", 0x1B},     {"F5", 0x74},    {"a", 0x41},
      {"A", 0x41},     {"7", 0x37},     {"@", 0xC0},       {"`", 0xC0},     {"\\", 0xDC},
      {"|", 0xDC},     {"_", 0xE2},     {"+", 0xBB},       {"Num5", 0x65},  {"Home", 0x24},
      {"Space", 0x20}, {"Kana", 0xF2},  {"Hankaku", 0xF3}, {"Foo", 0},      {"", 0},
      {"Ctrl+Alt", 0}, {"Num", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(names.Find(c.name), c.code) << c.name;
}

TEST(ReceiveDeadline, ExpiresOnlyWhenArmedLongEnough) {
  std::atomic<int> nExpired{0};
  {
    // The callback counts how often the deadline fires.
    CReceiveDeadline deadline([&nExpired] { ++nExpired; });
    // Disarmed in time: a long deadline never fires before the object goes.
    deadline.Arm(600000);
    deadline.Disarm();
    // A shorter deadline after a longer one must wake the watcher early.
    deadline.Arm(600000);
    deadline.Arm(1);
    // Bounded to 1000 waits of 10 ms before the count is checked.
    for (int i = 0; i < 1000 && nExpired == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(nExpired, 1);
    EXPECT_TRUE(deadline.HasExpired());
    // Left armed while the object is destroyed, as the final check requires.
    deadline.Arm(600000);
  }
  EXPECT_EQ(nExpired, 1) << "a wait still armed at the end does not expire";
}

}  // namespace
