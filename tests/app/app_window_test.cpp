// Tapdeck.exe started in a folder of its own with chosen settings files: its start-up
// errors, its keyboard window and the close confirmation.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "keyboard/KeyTable.h"
#include "resources/resource.h"
#include "tests/support/AppDriver.h"

namespace {

// Both files are written with CRLF line ends. WriteLog=0 keeps the started program from writing a
// log.
const char kTapdeckIni[] =
    "[CommProp]\r\nRecvWaitTime=10\r\nLogDir=../log/\r\nWriteLog=0\r\nLogLevel=4\r\n";
// One profile is enough for the window to open. No test in this file connects to it.
const char kTaplineIni[] = "[CommProp01]\r\nHostName=localhost\r\nPortNumber=50020\r\n";

// These two texts are compared in full with the error box's text, so each must match the program's
// message exactly.
const char kCommonError[] = "共通設定ファイルの読み込みに失敗しました。";
const char kCommError[] = "通信設定ファイルの読み込みに失敗しました。";

// How a settings file is present in the program's folder.
enum class FileState { kGood, kMissing, kFolder };

// One start-up row. Its name also becomes the generated test's name.
struct StartCase {
  const char* name;
  FileState tapdeck;
  FileState tapline;
  const char* error;  // the start-up error, or null when the window opens
};

// kMissing writes nothing, so the file is simply absent. Each state does at most one thing to the
// folder.
void PutFile(CAppDriver& app, const char* pszName, FileState state, const char* pszContent) {
  if (state == FileState::kGood) app.WriteFile(pszName, pszContent);
  // A folder of that name cannot be read as a file.
  if (state == FileState::kFolder) app.MakeFolder(pszName);
}

class StartUp : public testing::TestWithParam<StartCase> {};

// In NeitherFile both files are absent, yet only the common-file error is expected. The common
// file is checked first, and start-up stops at its error.
TEST_P(StartUp, UnreadableSettingsFileShowsItsErrorAndNoWindow) {
  const StartCase& c = GetParam();
  CAppDriver app;
  PutFile(app, "Tapdeck.ini", c.tapdeck, kTapdeckIni);
  PutFile(app, "Tapline.ini", c.tapline, kTaplineIni);
  ASSERT_TRUE(app.Launch());

  // The box is awaited before looking for the main window, because the box shows up in place of
  // that window.
  HWND hBox = app.WaitForMessageBox();
  ASSERT_NE(hBox, nullptr);
  EXPECT_EQ(CAppDriver::MessageBoxText(hBox), c.error);
  EXPECT_EQ(CAppDriver::WindowText(hBox), CAppDriver::kAppTitle);
  EXPECT_EQ(app.FindMainWindow(), nullptr);
  // Only OK is present. A Yes/No box would have an IDNO control.
  EXPECT_EQ(::GetDlgItem(hBox, IDNO), nullptr) << "an error box has one button";

  // Pressing OK must end the process. The wait for exit shows that no window opens after the box.
  ASSERT_TRUE(CAppDriver::PressButton(hBox, IDOK));
  ASSERT_TRUE(app.WaitForExit());
}

// The lambda gives each case its row's name. These names must stay letters, digits and underscores
// for googletest to accept them.
INSTANTIATE_TEST_SUITE_P(
    App, StartUp,
    testing::Values(
        StartCase{"NoCommonFile", FileState::kMissing, FileState::kGood, kCommonError},
        StartCase{"CommonFileUnreadable", FileState::kFolder, FileState::kGood, kCommonError},
        StartCase{"NeitherFile", FileState::kMissing, FileState::kMissing, kCommonError},
        StartCase{"NoCommFile", FileState::kGood, FileState::kMissing, kCommError},
        StartCase{"CommFileUnreadable", FileState::kGood, FileState::kFolder, kCommError}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// A running program with both settings files.
class MainWindow : public testing::Test {
 protected:
  // The settings files have to exist before Launch, because the program reads them at start. The
  // Tapline content comes from a member that is initialised before SetUp runs.
  void SetUp() override {
    app.WriteFile("Tapdeck.ini", kTapdeckIni);
    app.WriteFile("Tapline.ini", m_strTapline);
    ASSERT_TRUE(app.Launch());
    // A fatal assertion here ends SetUp, and googletest then skips the test body.
    hMain = app.WaitForMainWindow();
    ASSERT_NE(hMain, nullptr);
  }

  std::string m_strTapline = kTaplineIni;
  CAppDriver app;
  HWND hMain = nullptr;
};

// Putting the ids in a set catches duplicates. If two table entries shared an id, the set would
// hold fewer than the expected 104.
TEST_F(MainWindow, ShowsEveryKeyWithItsCaption) {
  std::set<int> ids;
  for (const keyboard::KeyDef& key : keyboard::Keys()) {
    HWND hKey = ::GetDlgItem(hMain, key.id);
    ASSERT_NE(hKey, nullptr) << key.id;
    EXPECT_EQ(CAppDriver::ClassName(hKey), "Static") << key.id;
    // A Static control sends STN_CLICKED to its parent only with SS_NOTIFY, so keys without it
    // could not be clicked.
    EXPECT_TRUE(::GetWindowLongA(hKey, GWL_STYLE) & SS_NOTIFY) << key.id << " reports clicks";
    EXPECT_TRUE(::IsWindowVisible(hKey)) << key.id;
    ids.insert(key.id);
  }
  EXPECT_EQ(ids.size(), 104u);

  struct Caption {
    int id;
    const char* text;
  };
  // Two-line captions use "\n". For example, IDC_KEY_0 has an empty upper line and the space key
  // has no caption at all.
  const Caption captions[] = {
      {IDC_KEY_ESC, "ESC"},
      {IDC_KEY_F1, "F1"},
      {IDC_KEY_F12, "F12"},
      {IDC_KEY_NUMLOCK, "NumLock"},
      {IDC_KEY_STATE_REFRESH, "キー状態更新"},
      {IDC_KEY_HANKAKU, "半角/全角"},
      {IDC_KEY_1, "！\n１"},
      {IDC_KEY_0, "\n０"},
      {IDC_KEY_YEN, "|\n￥"},
      {IDC_KEY_Q, "Ｑ"},
      {IDC_KEY_SPACE, ""},
      {IDC_KEY_KANA, "カタカナ\nひらがな"},
      {IDC_KEY_LEFT, "←"},
      {IDC_KEY_RESTART, "再起動"},
      {IDC_KEY_POWER_OFF, "電源\nOFF"},
  };
  for (const Caption& c : captions) {
    EXPECT_EQ(CAppDriver::WindowText(::GetDlgItem(hMain, c.id)), c.text) << c.id;
  }
}

TEST_F(MainWindow, FocusIsOnTheConnectButtonWhenShown) {
  HWND hConnect = ::GetDlgItem(hMain, IDC_CONNECT);
  ASSERT_NE(hConnect, nullptr);
  // Focus is set after the window appears, so it is polled for up to five seconds rather than
  // checked once.
  EXPECT_TRUE(CAppDriver::WaitUntil([&] { return app.FocusedWindow() == hConnect; }, 5000));
  EXPECT_EQ(CAppDriver::WindowText(hConnect), "切");
}

TEST_F(MainWindow, CloseAsksAndNoKeepsTheWindowWithFocusOnConnect) {
  HWND hConnect = ::GetDlgItem(hMain, IDC_CONNECT);
  // The focus elsewhere first, so that No has to bring it back.
  ::PostMessageA(hMain, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(hMain, IDC_PROFILE)),
                 TRUE);
  // With lParam TRUE, WM_NEXTDLGCTL treats wParam as the control's handle. The wait confirms that
  // focus really left the connect button.
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return app.FocusedWindow() != hConnect; }, 5000));

  ::PostMessageA(hMain, WM_CLOSE, 0, 0);
  HWND hBox = app.WaitForMessageBox();
  ASSERT_NE(hBox, nullptr);
  EXPECT_EQ(CAppDriver::MessageBoxText(hBox), "アプリを終了しますか？");
  EXPECT_EQ(CAppDriver::WindowText(hBox), CAppDriver::kMainCaption);
  // The box is owned by the main window, so it is modal to it.
  EXPECT_EQ(::GetWindow(hBox, GW_OWNER), hMain);
  ASSERT_TRUE(CAppDriver::PressButton(hBox, IDNO));

  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return app.FindMessageBox() == nullptr; }));
  // If WaitForExit(500) returns false, the process is still running half a second after No.
  EXPECT_FALSE(app.WaitForExit(500));
  EXPECT_TRUE(::IsWindowVisible(hMain));
  EXPECT_TRUE(CAppDriver::WaitUntil([&] { return app.FocusedWindow() == hConnect; }, 5000));

  // Closing from the system menu's close command asks the same question; Yes ends.
  ::PostMessageA(hMain, WM_SYSCOMMAND, SC_CLOSE, 0);
  hBox = app.WaitForMessageBox();
  ASSERT_NE(hBox, nullptr);
  EXPECT_EQ(CAppDriver::MessageBoxText(hBox), "アプリを終了しますか？");
  ASSERT_TRUE(CAppDriver::PressButton(hBox, IDYES));
  // The exit code starts at 1, so if WaitForExit never wrote it, the comparison with 0 fails.
  DWORD nExitCode = 1;
  ASSERT_TRUE(app.WaitForExit(CAppDriver::kDefaultWaitMs, &nExitCode));
  EXPECT_EQ(nExitCode, 0u);
}

struct ProfileCase {
  const char* name;
  const char* tapline;
  std::vector<std::string> items;  // after the add item
};

class ProfileList : public testing::TestWithParam<ProfileCase> {};

// The expected list starts with the add item. With no profiles, the selected index is 0, which is
// that add item.
TEST_P(ProfileList, ListsProfilesUpToTheFirstGapAndSelectsTheLast) {
  const ProfileCase& c = GetParam();
  CAppDriver app;
  app.WriteFile("Tapdeck.ini", kTapdeckIni);
  app.WriteFile("Tapline.ini", c.tapline);
  ASSERT_TRUE(app.Launch());
  HWND hMain = app.WaitForMainWindow();
  ASSERT_NE(hMain, nullptr);

  HWND hList = ::GetDlgItem(hMain, IDC_PROFILE);
  std::vector<std::string> items = CAppDriver::ComboItems(hList);
  std::vector<std::string> expected = {"（接続先を追加する）"};
  expected.insert(expected.end(), c.items.begin(), c.items.end());
  EXPECT_EQ(items, expected);
  // In StopsAtTheFirstGap the items are the add item, alpha and localhost, so size 3 means
  // selection index 2.
  EXPECT_EQ(::SendMessageA(hList, CB_GETCURSEL, 0, 0), static_cast<LRESULT>(items.size()) - 1);
}

INSTANTIATE_TEST_SUITE_P(
    App, ProfileList,
    testing::Values(
        ProfileCase{"None", "", {}},
        ProfileCase{"StopsAtTheFirstGap",
                    "[CommProp01]\r\nHostName=alpha\r\n[CommProp02]\r\nPortNumber=50021\r\n"
                    "[CommProp04]\r\nHostName=delta\r\n",
                    {"alpha", "localhost"}},
        ProfileCase{"JapaneseHostName", "[CommProp01]\r\nHostName=サーバ一\r\n", {"サーバ一"}},
        // A host name cut after the first byte of "一" (0x88 0xEA), and a line after it.
        ProfileCase{"HostNameCutInACharacter",
                    "[CommProp01]\r\nHostName=サーバ\x88\r\nPortNumber=50020\r\n"
                    "[CommProp02]\r\nHostName=\x88\r\n",
                    {"サーバ", ""}}),
    [](const testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

}  // namespace
