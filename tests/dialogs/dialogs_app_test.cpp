// Tapdeck.exe opening its dialogs: the system menu's common settings and about box, and
// the edit button's connection settings, with the profile list after each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/AppDriver.h"
#include "tests/support/FileBytes.h"
#include "tests/support/KeyServerProcess.h"

namespace {

// Short enough to compare whole; the tests that close a dialog without confirming expect these
// exact bytes afterwards.
const char kTapdeckIni[] = "[CommProp]\r\nRecvWaitTime=10\r\nLogDir=../log/\r\n";
const char kCommonCaption[] = "遠隔キーボードクライアント共通設定";
const char kCommCaption[] = "遠隔キーボードクライアント通信設定";
// The first item of the profile list, before the profiles themselves.
const char kAddItem[] = "（接続先を追加する）";

class DialogsFromTheWindow : public testing::Test {
 protected:
  // Both ini files are written before launch, so the program reads them at startup.
  void Start(const std::string& strTapline) {
    m_app.WriteFile("Tapdeck.ini", kTapdeckIni);
    m_app.WriteFile("Tapline.ini", strTapline);
    ASSERT_TRUE(m_app.Launch());
    m_hMain = m_app.WaitForMainWindow();
    ASSERT_NE(m_hMain, nullptr);
  }

  // hDlg is reassigned on every poll, so it is still null if the wait runs out without the window
  // appearing.
  HWND WaitForDialog(const char* pszCaption) {
    HWND hDlg = nullptr;
    CAppDriver::WaitUntil(
        [&] { return (hDlg = m_app.FindWindowByCaption(pszCaption)) != nullptr; });
    return hDlg;
  }

  bool WaitUntilGone(HWND hWnd) {
    return CAppDriver::WaitUntil([&] { return !::IsWindow(hWnd); });
  }

  // Reads the raw bytes of a file in the program's folder.
  std::string File(const char* pszName) { return ReadFileBytes(m_app.Folder() + "\\" + pszName); }

  CAppDriver m_app;
  HWND m_hMain = nullptr;
};

struct CommandCase {
  const char* name;
  // Sent as the wParam of WM_SYSCOMMAND.
  WPARAM command;
  const char* caption;
  // The button that closes this dialog without changing Tapdeck.ini: Cancel for the settings, OK
  // for the about box.
  int closeButton;
};

class SystemMenu : public DialogsFromTheWindow, public testing::WithParamInterface<CommandCase> {};

TEST_P(SystemMenu, CommandOpensItsDialogOverTheDisabledWindow) {
  Start("[CommProp01]\r\nHostName=alpha\r\n");
  ::PostMessageA(m_hMain, WM_SYSCOMMAND, GetParam().command, 0);
  HWND hDlg = WaitForDialog(GetParam().caption);
  ASSERT_NE(hDlg, nullptr);
  // The dialog is owned by the main window, which stays disabled until the dialog ends.
  EXPECT_EQ(::GetWindow(hDlg, GW_OWNER), m_hMain);
  EXPECT_FALSE(::IsWindowEnabled(m_hMain)) << "the keyboard waits while the dialog runs";
  ASSERT_TRUE(CAppDriver::PressButton(hDlg, GetParam().closeButton));
  ASSERT_TRUE(WaitUntilGone(hDlg));
  // The main window is enabled again once the dialog is gone.
  EXPECT_TRUE(CAppDriver::WaitUntil([&] { return ::IsWindowEnabled(m_hMain) != FALSE; }));
  // Cancelling the settings or closing the about box leaves the file as written.
  EXPECT_EQ(File("Tapdeck.ini"), kTapdeckIni);
}

INSTANTIATE_TEST_SUITE_P(
    App, SystemMenu,
    testing::Values(CommandCase{"CommonSettings", IDM_COMMON_SETUP, kCommonCaption, IDCANCEL},
                    CommandCase{"AboutBox", IDM_ABOUT, "アプリ情報", IDOK}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST_F(DialogsFromTheWindow, CommonSettingsConfirmedRewriteTapdeckIni) {
  Start("");
  ::PostMessageA(m_hMain, WM_SYSCOMMAND, IDM_COMMON_SETUP, 0);
  HWND hDlg = WaitForDialog(kCommonCaption);
  ASSERT_NE(hDlg, nullptr);
  ::SendMessageA(::GetDlgItem(hDlg, IDC_RECV_WAIT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("30"));
  ASSERT_TRUE(CAppDriver::PressButton(hDlg, IDOK));
  ASSERT_TRUE(WaitUntilGone(hDlg));
  // The full key set is written in its fixed order, with only the wait changed to 30.
  EXPECT_EQ(File("Tapdeck.ini"),
            "[CommProp]\r\nRecvWaitTime=30\r\nLogDir=../log/\r\nLogLevel=4\r\nWriteLog=0\r\n"
            "[KeyboardProp]\r\nPermitPhysical=0\r\nPermitBeep=0\r\n");
}

// What the common settings dialog changes counts from the program's next action: with
// logging switched on the next key press is logged, with the physical keyboard permitted
// the next key typed is sent.
TEST_F(DialogsFromTheWindow, CommonSettingsCountFromTheNextAction) {
  CKeyServerProcess server;
  // A port of 0 means the server did not start.
  ASSERT_NE(0, server.Port());
  Start("[CommProp01]\r\nHostName=127.0.0.1\r\nPortNumber=" + std::to_string(server.Port()) +
        "\r\n");
  ASSERT_TRUE(CAppDriver::PressButton(m_hMain, IDC_CONNECT));
  // Waits until the server holds three records after connecting; the later waits count up from
  // there.
  ASSERT_TRUE(server.WaitForRecords(3));
  HWND hKeyA = ::GetDlgItem(m_hMain, IDC_KEY_A);
  // The log folder chosen later lies inside the program's folder.
  const std::string strLogFolder = m_app.Folder() + "\\oplog";

  // As the file has it: a key typed is not sent; the real click after it is.
  ::SetForegroundWindow(m_hMain);
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return ::GetForegroundWindow() == m_hMain; }));
  // PermitPhysical is absent from the file, so this physical key press is not sent.
  CAppDriver::PressKey('S');
  CAppDriver::Click(hKeyA);
  ASSERT_TRUE(server.WaitForRecords(4));
  // Only the click reached the server; the log lines below pair code 41 with A.
  EXPECT_EQ(server.KeyPresses(), std::vector<std::string>{"KeyPress 41"});

  ::PostMessageA(m_hMain, WM_SYSCOMMAND, IDM_COMMON_SETUP, 0);
  HWND hDlg = WaitForDialog(kCommonCaption);
  ASSERT_NE(hDlg, nullptr);
  // The folder is given with a trailing separator.
  const std::string strLogDir = strLogFolder + "\\";
  ::SendMessageA(::GetDlgItem(hDlg, IDC_LOG_DIR), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(strLogDir.c_str()));
  ::SendMessageA(::GetDlgItem(hDlg, IDC_LOG_LEVEL), CB_SETCURSEL, 6, 0);
  // BM_SETCHECK sets the boxes directly, without a click.
  for (int nId : {IDC_WRITE_LOG, IDC_PERMIT_PHYSICAL}) {
    ::SendMessageA(::GetDlgItem(hDlg, nId), BM_SETCHECK, BST_CHECKED, 0);
  }
  ASSERT_TRUE(CAppDriver::PressButton(hDlg, IDOK));
  ASSERT_TRUE(WaitUntilGone(hDlg));

  // The status line names the keys once the run that logged them has ended.
  ::PostMessageA(m_hMain, WM_COMMAND, MAKEWPARAM(IDC_KEY_LSHIFT, STN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(m_hMain, IDC_KEY_LSHIFT)));
  ::PostMessageA(m_hMain, WM_COMMAND, MAKEWPARAM(IDC_KEY_A, STN_CLICKED),
                 reinterpret_cast<LPARAM>(hKeyA));
  // The keys are posted as clicks on the on-screen keys, Shift then A, and the status line must
  // end up naming both.
  ASSERT_TRUE(CAppDriver::WaitUntil(
      [&] { return CAppDriver::WindowText(::GetDlgItem(m_hMain, IDC_STATUS)) == "Shift+A"; }));
  const std::string strLog = CAppDriver::LogText(strLogFolder);
  // With logging now on, both presses appear in the log with their codes.
  EXPECT_NE(strLog.find("KeyPress:10,Shift"), std::string::npos) << strLog;
  EXPECT_NE(strLog.find("KeyPress:41,A"), std::string::npos) << strLog;

  ::SetForegroundWindow(m_hMain);
  ASSERT_TRUE(CAppDriver::WaitUntil([&] { return ::GetForegroundWindow() == m_hMain; }));
  CAppDriver::PressKey('S');
  // The typed S is now sent as well, bringing the count to six.
  ASSERT_TRUE(server.WaitForRecords(6));
  // Shift+A reaches the server as a single press carrying both codes, and the typed key follows as
  // a third press.
  EXPECT_EQ(server.KeyPresses(),
            (std::vector<std::string>{"KeyPress 41", "KeyPress 10 41", "KeyPress 53"}));
}

struct EditCase {
  const char* name;
  const char* tapline;
  // Index into the list, where 0 is the add item.
  int selection;     // the list item selected before the edit button
  const char* host;  // typed into the dialog, confirmed; null: the dialog is cancelled
  std::vector<std::string> items;  // after the add item
  // Expected selection after the dialog closes; the add item counts as 0 here too.
  int selected;
  const char* appended;  // what the file gains at its end
};

const char kTwo[] = "[CommProp01]\r\nHostName=alpha\r\n[CommProp02]\r\nHostName=beta\r\n";
// The empty CommProp04 section has no host name and gives no list item.
const char kGap[] =
    "[CommProp01]\r\nHostName=alpha\r\n[CommProp02]\r\nHostName=beta\r\n[CommProp04]\r\n";
// The new profile is written with every key; only the host name comes from the dialog.
const char kThird[] =
    "[CommProp03]\r\nIpVersion=0\r\nHostName=gamma\r\nPortNumber=50020\r\nConnWaitTime=10\r\n"
    "CommWaitTime=10\r\nPermitId=\r\n";

class EditButton : public DialogsFromTheWindow, public testing::WithParamInterface<EditCase> {};

TEST_P(EditButton, UpdatesTheListAfterTheConnectionSettings) {
  const EditCase& c = GetParam();
  Start(c.tapline);
  HWND hList = ::GetDlgItem(m_hMain, IDC_PROFILE);
  ::SendMessageA(hList, CB_SETCURSEL, static_cast<WPARAM>(c.selection), 0);
  ASSERT_TRUE(CAppDriver::PressButton(m_hMain, IDC_EDIT_PROFILE));
  HWND hDlg = WaitForDialog(kCommCaption);
  ASSERT_NE(hDlg, nullptr);
  ::SendMessageA(::GetDlgItem(hDlg, IDC_HOST_NAME), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(c.host != nullptr ? c.host : "typed, then cancelled"));
  ASSERT_TRUE(CAppDriver::PressButton(hDlg, c.host != nullptr ? IDOK : IDCANCEL));
  ASSERT_TRUE(WaitUntilGone(hDlg));

  // The list always starts with the add item, before the profiles.
  std::vector<std::string> expected = {kAddItem};
  expected.insert(expected.end(), c.items.begin(), c.items.end());
  EXPECT_TRUE(CAppDriver::WaitUntil([&] { return CAppDriver::ComboItems(hList) == expected; }))
      << CAppDriver::ComboItems(hList).size();
  EXPECT_EQ(::SendMessageA(hList, CB_GETCURSEL, 0, 0), c.selected);
  // The file is the original plus the new section; with the gap the new profile still becomes
  // CommProp03.
  EXPECT_EQ(File("Tapline.ini"), std::string(c.tapline) + c.appended);
}

INSTANTIATE_TEST_SUITE_P(
    App, EditButton,
    testing::Values(
        EditCase{"NewProfileIsAppendedAndSelected",
                 kTwo,
                 0,
                 "gamma",
                 {"alpha", "beta", "gamma"},
                 3,
                 kThird},
        EditCase{"AfterAGapTheNewProfileIsNumberThree",
                 kGap,
                 0,
                 "gamma",
                 {"alpha", "beta", "gamma"},
                 3,
                 kThird},
        EditCase{
            "CancelChangesNeitherListNorSelection", kTwo, 1, nullptr, {"alpha", "beta"}, 1, ""}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(DialogsFromTheWindow, EditingProfileTwoRenamesItemTwo) {
  Start(kTwo);
  HWND hList = ::GetDlgItem(m_hMain, IDC_PROFILE);
  ::SendMessageA(hList, CB_SETCURSEL, 2, 0);
  ASSERT_TRUE(CAppDriver::PressButton(m_hMain, IDC_EDIT_PROFILE));
  HWND hDlg = WaitForDialog(kCommCaption);
  ASSERT_NE(hDlg, nullptr);
  EXPECT_EQ(CAppDriver::BoxText(::GetDlgItem(hDlg, IDC_HOST_NAME)), "beta");
  ::SendMessageA(::GetDlgItem(hDlg, IDC_HOST_NAME), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>("renamed"));
  ASSERT_TRUE(CAppDriver::PressButton(hDlg, IDOK));
  ASSERT_TRUE(WaitUntilGone(hDlg));
  const std::vector<std::string> expected = {kAddItem, "alpha", "renamed"};
  EXPECT_TRUE(CAppDriver::WaitUntil([&] { return CAppDriver::ComboItems(hList) == expected; }));
  EXPECT_EQ(::SendMessageA(hList, CB_GETCURSEL, 0, 0), 2);
  // The rewritten section keeps its number and places HostName before the keys it gains, such as
  // IpVersion.
  EXPECT_NE(File("Tapline.ini").find("[CommProp02]\r\nHostName=renamed\r\nIpVersion=0\r\n"),
            std::string::npos)
      << File("Tapline.ini");
}

TEST_F(DialogsFromTheWindow, TwentyProfilesRefuseANewOneButStillEdit) {
  std::string strTapline;
  for (int n = 1; n <= 20; ++n) {
    char szSection[64];
    // %02d gives section names CommProp01 to CommProp20.
    snprintf(szSection, sizeof szSection, "[CommProp%02d]\r\nHostName=host%d\r\n", n, n);
    strTapline += szSection;
  }
  Start(strTapline);
  HWND hList = ::GetDlgItem(m_hMain, IDC_PROFILE);
  ::SendMessageA(hList, CB_SETCURSEL, 0, 0);
  ASSERT_TRUE(CAppDriver::PressButton(m_hMain, IDC_EDIT_PROFILE));
  HWND hBox = m_app.WaitForMessageBox();
  ASSERT_NE(hBox, nullptr);
  EXPECT_EQ(CAppDriver::MessageBoxText(hBox), "通信属性を登録できません。");
  // The refusal appears in place of the connection settings dialog, which never opens.
  EXPECT_EQ(m_app.FindWindowByCaption(kCommCaption), nullptr);
  ASSERT_TRUE(CAppDriver::PressButton(hBox, IDOK));
  ASSERT_TRUE(WaitUntilGone(hBox));

  ::SendMessageA(hList, CB_SETCURSEL, 20, 0);
  ASSERT_TRUE(CAppDriver::PressButton(m_hMain, IDC_EDIT_PROFILE));
  HWND hDlg = WaitForDialog(kCommCaption);
  ASSERT_NE(hDlg, nullptr);
  EXPECT_EQ(CAppDriver::BoxText(::GetDlgItem(hDlg, IDC_HOST_NAME)), "host20");
  ASSERT_TRUE(CAppDriver::PressButton(hDlg, IDCANCEL));
  ASSERT_TRUE(WaitUntilGone(hDlg));
  // Neither the refusal nor the cancelled edit changed the file.
  EXPECT_EQ(File("Tapline.ini"), strTapline);
}

}  // namespace
