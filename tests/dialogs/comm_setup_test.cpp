// The connection settings dialog on Tapline.ini beside the test program, driven as a user
// would: what it shows, what confirming writes for a new or an existing profile, the keys,
// a failed save and the masked identifier box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/CommSetupDlg.h"
#include "resources/resource.h"
#include "settings/SettingsKeys.h"
#include "tests/support/AppDriver.h"
#include "tests/support/DialogRun.h"
#include "tests/support/SettingsFixture.h"

namespace {

// Profile 1 lacks four of the six keys, so the dialog shows defaults for them; profile 2 has all
// six but no MacAddress. Tests compare the file with this text byte for byte, so a save must keep
// its comment line, blank line and CRLF line ends.
const char kProfiles[] =
    "# two profiles\r\n"
    "[CommProp01]\r\nHostName=alpha\r\nPortNumber=50021\r\n"
    "\r\n"
    "[CommProp02]\r\nIpVersion=1\r\nHostName=サーバ\r\nPortNumber=50022\r\nConnWaitTime=5\r\n"
    "CommWaitTime=7\r\nPermitId=Secret42\r\n";

// Only BST_CHECKED counts, so an indeterminate state reads as unchecked.
bool Checked(const CDialogRun& run, int nId) {
  return ::SendMessageA(run.Item(nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Sets the whole text with WM_SETTEXT and sends no keystrokes, so the text reaches the box as a
// paste would.
void SetText(const CDialogRun& run, int nId, const std::string& strText) {
  ::SendMessageA(run.Item(nId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(strText.c_str()));
}

// Int passes -12345 as the default, a number no check expects, so a missing key fails its check
// instead of passing as a default.
class CommSetup : public SettingsFixture {
 protected:
  // The file's bytes as they are now, compared with kProfiles or with the settings object's
  // snapshot.
  std::string File() { return ReadFileBytes(Beside("Tapline.ini")); }
  int Int(const char* pszSection, const char* pszKey) {
    const int nMissing = -12345;
    return m_pComm->GetInt(pszSection, pszKey, &nMissing);
  }
};

// ---------------------------------------------------------------------------------------
// What the dialog shows

struct ShownCase {
  const char* name;
  int profile;
  bool ipv6;
  const char* host;
  const char* port;
  const char* connWait;
  const char* commWait;
  const char* permitId;
};

class CommSetupShows : public CommSetup, public testing::WithParamInterface<ShownCase> {};

TEST_P(CommSetupShows, TheProfileOrTheDefaultsAndCancelWritesNothing) {
  const ShownCase& c = GetParam();
  // Profile 3's port 65636 does not fit in 16 bits: 65636 - 65536 = 100, the port its case
  // expects. Profile 4 is left out so its case opens a new profile.
  Load("", std::string(kProfiles) +
               "[CommProp03]\r\nIpVersion=2\r\nPortNumber=65636\r\n"
               // A host name cut after the first byte of "一" (0x88 0xEA).
               "[CommProp05]\r\nHostName=サーバ\x88\r\nPortNumber=50025\r\n");
  // After Cancel, both the object and the file must still equal this snapshot, which also shows
  // the loaded file and the snapshot agree.
  const std::string strBefore = m_pComm->Snapshot();
  CCommSetupDlg dlg;
  // Picks the CommPropNN section to show; set before the dialog is run.
  dlg.m_nProfileNo = c.profile;
  CDialogRun run(dlg);
  ASSERT_NE(run.Window(), nullptr);
  EXPECT_EQ(TextOf(run.Window()), "遠隔キーボードクライアント通信設定");
  EXPECT_TRUE(run.WaitForFocus(IDC_HOST_NAME)) << "the host name box has the focus when shown";
  EXPECT_EQ(Checked(run, IDC_IPV6), c.ipv6);
  EXPECT_EQ(Checked(run, IDC_IPV4), !c.ipv6);
  EXPECT_EQ(TextOf(run.Item(IDC_HOST_NAME)), c.host);
  EXPECT_EQ(TextOf(run.Item(IDC_PORT)), c.port);
  EXPECT_EQ(TextOf(run.Item(IDC_CONN_WAIT)), c.connWait);
  EXPECT_EQ(TextOf(run.Item(IDC_COMM_WAIT)), c.commWait);
  EXPECT_EQ(TextOf(run.Item(IDC_PERMIT_ID)), c.permitId);
  CAppDriver::PressButton(run.Window(), IDCANCEL);
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(m_pComm->Snapshot(), strBefore);
  EXPECT_EQ(File(), strBefore);
}

// A new profile shows IPv4, localhost, port 50020, both waits 10 and an empty identifier; the cut
// host name is shown without its stray byte.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, CommSetupShows,
    testing::Values(
        ShownCase{"NewProfile", 4, false, "localhost", "50020", "10", "10", ""},
        ShownCase{"KeysMissing", 1, false, "alpha", "50021", "10", "10", ""},
        ShownCase{"EveryKey", 2, true, "サーバ", "50022", "5", "7", "Secret42"},
        // Any version but 0 connects over IPv6; the port as its readers take it, 16 bits.
        ShownCase{"OtherVersionAndAWidePort", 3, true, "localhost", "100", "10", "10", ""},
        ShownCase{"HostNameCutInACharacter", 5, false, "サーバ", "50025", "10", "10", ""}),
    [](const testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// What confirming writes

TEST_F(CommSetup, ANewProfileIsAppendedWithItsSixKeysInOrder) {
  Load("", kProfiles);
  CCommSetupDlg dlg;
  dlg.m_nProfileNo = 3;
  CDialogRun run(dlg);
  CAppDriver::PressButton(run.Window(), IDOK);
  ASSERT_EQ(run.Result(), IDOK);
  // The new section goes at the end of the file, after profile 2, with its keys in this fixed
  // order; no MacAddress line, as the box was left empty.
  EXPECT_EQ(File(), std::string(kProfiles) +
                        "[CommProp03]\r\nIpVersion=0\r\nHostName=localhost\r\nPortNumber=50020\r\n"
                        "ConnWaitTime=10\r\nCommWaitTime=10\r\nPermitId=\r\n");
  EXPECT_EQ(m_pComm->Snapshot(), File());
}

// The texts put in the three boxes and the numbers the save is expected to write for them.
struct SaveCase {
  const char* name;
  const char* port;
  const char* connWait;
  const char* commWait;
  int savedPort;
  int savedConnWait;
  int savedCommWait;
};

class CommSetupSaves : public CommSetup, public testing::WithParamInterface<SaveCase> {};

TEST_P(CommSetupSaves, TheBoxesBroughtIntoRange) {
  const SaveCase& c = GetParam();
  Load("", kProfiles);
  CCommSetupDlg dlg;
  dlg.m_nProfileNo = 2;
  CDialogRun run(dlg);
  SetText(run, IDC_HOST_NAME, "example.net");
  SetText(run, IDC_PORT, c.port);
  SetText(run, IDC_CONN_WAIT, c.connWait);
  SetText(run, IDC_COMM_WAIT, c.commWait);
  ::SendMessageA(run.Item(IDC_IPV4), BM_CLICK, 0, 0);
  CAppDriver::PressButton(run.Window(), IDOK);
  ASSERT_EQ(run.Result(), IDOK);

  EXPECT_EQ(m_pComm->Snapshot(), File());
  EXPECT_EQ(Int("CommProp02", kIpVersionKey), 0);
  EXPECT_STREQ(m_pComm->GetString("CommProp02", kHostNameKey, ""), "example.net");
  EXPECT_EQ(Int("CommProp02", kPortNumberKey), c.savedPort);
  EXPECT_EQ(Int("CommProp02", kConnWaitTimeKey), c.savedConnWait);
  EXPECT_EQ(Int("CommProp02", kCommWaitTimeKey), c.savedCommWait);
  EXPECT_STREQ(m_pComm->GetString("CommProp02", kPermitIdKey, ""), "Secret42");
  EXPECT_STREQ(m_pComm->GetString("CommProp01", kHostNameKey, ""), "alpha") << "others stay";
}

// Port is held to 49512..65535 and both waits to 0..60, an empty box counting as too low: port
// "100" saves 49512, "70000" saves 65535, a wait of "99" saves 60 and an empty wait 0.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, CommSetupSaves,
    testing::Values(SaveCase{"PortBelowTheRange", "100", "99", "", 49512, 60, 0},
                    SaveCase{"EmptyPort", "", "", "99", 49512, 0, 60},
                    SaveCase{"PortAboveTheRange", "70000", "0", "60", 65535, 0, 60},
                    SaveCase{"AtTheEdges", "49512", "60", "0", 49512, 60, 0},
                    SaveCase{"InRange", "65535", "3", "4", 65535, 3, 4}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The keys

TEST_F(CommSetup, EnterMovesAlongTheBoxesAndConfirmsOnTheOkButton) {
  Load("", kProfiles);
  CCommSetupDlg dlg;
  dlg.m_nProfileNo = 1;
  CDialogRun run(dlg);
  ASSERT_TRUE(run.WaitForFocus(IDC_HOST_NAME));
  // Enter moves the focus one box on, in this order, and confirms only once the OK button has the
  // focus.
  for (int nNext : {IDC_PORT, IDC_CONN_WAIT, IDC_COMM_WAIT, IDC_PERMIT_ID, IDC_MAC_ADDRESS, IDOK}) {
    run.PressKey(VK_RETURN);
    ASSERT_TRUE(run.WaitForFocus(nNext)) << nNext;
  }
  EXPECT_FALSE(run.Ended()) << "the OK button only got the focus";
  EXPECT_EQ(File(), kProfiles);
  run.PressKey(VK_RETURN);
  EXPECT_EQ(run.Result(), IDOK);
  // Profile 1 had no CommWaitTime before; finding 10 shows the defaults are written on confirm.
  EXPECT_EQ(Int("CommProp01", kCommWaitTimeKey), 10) << "all six keys written";
  EXPECT_EQ(m_pComm->Snapshot(), File());
}

TEST_F(CommSetup, EscapeChangesNothingAndEnterOnCancelCancels) {
  Load("", kProfiles);
  CCommSetupDlg dlg;
  dlg.m_nProfileNo = 2;
  CDialogRun run(dlg);
  SetText(run, IDC_PORT, "50099");
  // WM_NEXTDLGCTL with TRUE takes a control handle and moves the focus there; posting it keeps it
  // in order with the key presses that follow.
  for (int nId : {IDC_HOST_NAME, IDC_PORT, IDC_CONN_WAIT, IDC_COMM_WAIT, IDC_PERMIT_ID, IDC_IPV6}) {
    ::PostMessageA(run.Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(run.Item(nId)), TRUE);
    ASSERT_TRUE(run.WaitForFocus(nId));
    run.PressKey(VK_ESCAPE);
  }
  // Keys are handled in order, after posted messages: once a Tab after the last Escape has
  // moved the focus on, every Escape has been handled.
  const int nAfterLast =
      ::GetDlgCtrlID(::GetNextDlgTabItem(run.Window(), run.Item(IDC_IPV6), FALSE));
  run.PressKey(VK_TAB);
  ASSERT_TRUE(run.WaitForFocus(nAfterLast));
  EXPECT_FALSE(run.Ended());
  ::PostMessageA(run.Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(run.Item(IDCANCEL)), TRUE);
  ASSERT_TRUE(run.WaitForFocus(IDCANCEL));
  EXPECT_EQ(TextOf(run.Item(IDC_PORT)), "50099");
  EXPECT_EQ(TextOf(run.Item(IDC_HOST_NAME)), "サーバ");

  // Enter on Cancel ends with IDCANCEL, and the edited port 50099 is never written.
  run.PressKey(VK_RETURN);
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(File(), kProfiles);
  EXPECT_EQ(Int("CommProp02", kPortNumberKey), 50022);
}

// ---------------------------------------------------------------------------------------
// The MAC address: optional, checked for form, written only when given

TEST_F(CommSetup, MacAddressIsWrittenOnlyWhenGiven) {
  Load("", kProfiles);
  {
    // Profile 2 holds every key the dialog writes: confirmed unchanged, the file stays
    // byte for byte as it was.
    CCommSetupDlg dlg;
    dlg.m_nProfileNo = 2;
    CDialogRun run(dlg);
    EXPECT_EQ(TextOf(run.Item(IDC_MAC_ADDRESS)), "");
    CAppDriver::PressButton(run.Window(), IDOK);
    ASSERT_EQ(run.Result(), IDOK);
    EXPECT_EQ(File(), kProfiles);
  }
  {
    CCommSetupDlg dlg;
    dlg.m_nProfileNo = 2;
    CDialogRun run(dlg);
    SetText(run, IDC_MAC_ADDRESS, "01:23:45:67:89:ab");
    CAppDriver::PressButton(run.Window(), IDOK);
    ASSERT_EQ(run.Result(), IDOK);
    // Profile 2 is the last section, so its new MacAddress line lands at the very end of the file.
    EXPECT_EQ(File(), std::string(kProfiles) + "MacAddress=01:23:45:67:89:ab\r\n");
  }
  {
    // Shown again, and emptied: the profile has no address any more.
    CCommSetupDlg dlg;
    dlg.m_nProfileNo = 2;
    CDialogRun run(dlg);
    EXPECT_EQ(TextOf(run.Item(IDC_MAC_ADDRESS)), "01:23:45:67:89:ab");
    SetText(run, IDC_MAC_ADDRESS, "");
    CAppDriver::PressButton(run.Window(), IDOK);
    ASSERT_EQ(run.Result(), IDOK);
    // Emptying the box keeps the key with an empty value instead of removing the line.
    EXPECT_EQ(File(), std::string(kProfiles) + "MacAddress=\r\n");
  }
  EXPECT_EQ(m_pComm->Snapshot(), File());
}

TEST_F(CommSetup, MalformedMacAddressIsRefusedWithAMessage) {
  Load("", kProfiles);
  CCommSetupDlg dlg;
  dlg.m_nProfileNo = 1;
  CDialogRun run(dlg);
  ::PostMessageA(run.Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(run.Item(IDC_MAC_ADDRESS)),
                 TRUE);
  ASSERT_TRUE(run.WaitForFocus(IDC_MAC_ADDRESS));
  run.Type("01-23-45-67-89-ab-cd");
  // Twenty characters typed, seventeen kept: six two-digit pairs with five separators.
  EXPECT_TRUE(WaitFor([&] { return TextOf(run.Item(IDC_MAC_ADDRESS)) == "01-23-45-67-89-ab"; }))
      << "seventeen characters: " << TextOf(run.Item(IDC_MAC_ADDRESS));
  // Refused forms: five pairs, mixed separators, no separators, and letters that are not hex
  // digits.
  for (const char* pszBad : {"01-23-45-67-89", "01-23:45-67-89-AB", "0123456789AB", "pc-03"}) {
    SetText(run, IDC_MAC_ADDRESS, pszBad);
    CAppDriver::PressButton(run.Window(), IDOK);
    CDialogRun::MessageBoxSeen box = run.WaitForMessageBox();
    ASSERT_NE(box.hWnd, nullptr) << pszBad;
    EXPECT_EQ(box.text, "MACアドレスが不正です。");
    EXPECT_EQ(box.caption, "遠隔キーボードクライアント");
    EXPECT_TRUE(box.errorIcon);
    EXPECT_TRUE(box.ownedByDialog);
    CAppDriver::PressButton(box.hWnd, IDOK);
    // Waits until the message box is gone before checking that the focus has come back.
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box.hWnd); }));
    EXPECT_TRUE(run.WaitForFocus(IDC_MAC_ADDRESS)) << "back on the box to mend it";
    EXPECT_FALSE(run.Ended());
    EXPECT_EQ(File(), kProfiles) << "nothing written";
  }
  SetText(run, IDC_MAC_ADDRESS, "0a-1b-2c-3d-4e-5f");
  CAppDriver::PressButton(run.Window(), IDOK);
  ASSERT_EQ(run.Result(), IDOK);
  EXPECT_STREQ(m_pComm->GetString("CommProp01", kMacAddressKey, ""), "0a-1b-2c-3d-4e-5f");
}

// ---------------------------------------------------------------------------------------
// A failed save: the file locked by another program, or made read-only

class CommSetupFailedSave : public CommSetup, public testing::WithParamInterface<Unwritable> {};

TEST_P(CommSetupFailedSave, OfANewProfileLeavesNoSectionBehind) {
  Load("", kProfiles);
  const std::string strBefore = m_pComm->Snapshot();
  CCommSetupDlg dlg;
  dlg.m_nProfileNo = 3;
  CDialogRun run(dlg);
  SetText(run, IDC_HOST_NAME, "gamma");
  // The file is made unwritable only after the dialog is shown, so loading went through and only
  // the save fails.
  CUnwritableFile unwritable(Beside("Tapline.ini"), GetParam());
  ASSERT_TRUE(unwritable.Held());
  CAppDriver::PressButton(run.Window(), IDOK);
  CDialogRun::MessageBoxSeen box = run.WaitForMessageBox();
  ASSERT_NE(box.hWnd, nullptr);
  EXPECT_EQ(box.text, "設定ファイルの保存に失敗しました。");
  EXPECT_EQ(box.caption, "遠隔キーボードクライアント");
  EXPECT_TRUE(box.errorIcon);
  EXPECT_TRUE(box.ownedByDialog);
  CAppDriver::PressButton(box.hWnd, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box.hWnd); }));
  EXPECT_FALSE(run.Ended());
  // The failed save must also take the new section back out of the object, not just leave the file
  // alone.
  EXPECT_FALSE(m_pComm->HasSection("CommProp03"));
  EXPECT_EQ(m_pComm->Snapshot(), strBefore);

  CAppDriver::PressButton(run.Window(), IDCANCEL);
  EXPECT_EQ(run.Result(), IDCANCEL);
  // The file's bytes must still be kProfiles, checked while it is still held unwritable.
  unwritable.ExpectUntouched(kProfiles);
  unwritable.Release();
  EXPECT_EQ(m_pComm->Snapshot(), strBefore);
}

// One run for each way in kUnwritableWays of making the file unwritable, each named by
// UnwritableName.
INSTANTIATE_TEST_SUITE_P(Dialogs, CommSetupFailedSave, testing::ValuesIn(kUnwritableWays),
                         UnwritableName);

// ---------------------------------------------------------------------------------------
// The identifier box: a password box with the letters-and-digits filter

TEST_F(CommSetup, TypedIdentifierShowsMaskedAndIsSavedAsTyped) {
  Load("", kProfiles);
  CCommSetupDlg dlg;
  dlg.m_nProfileNo = 1;
  CDialogRun run(dlg);
  HWND hBox = run.Item(IDC_PERMIT_ID);
  EXPECT_TRUE(::GetWindowLongA(hBox, GWL_STYLE) & ES_PASSWORD);
  // The empty box's pixels, the baseline showing that typed text draws something.
  const std::vector<COLORREF> empty = Repainted(hBox).pixels;

  // Typed while the box has the focus, read once it has handed the focus on (no caret).
  auto typeAndLook = [&](const char* pszKeys, const char* pszExpected) {
    ::PostMessageA(run.Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hBox), TRUE);
    EXPECT_TRUE(run.WaitForFocus(IDC_PERMIT_ID));
    run.Type(pszKeys);
    EXPECT_TRUE(WaitFor([&] { return TextOf(hBox) == pszExpected; })) << TextOf(hBox);
    run.PressKey(VK_RETURN);
    EXPECT_TRUE(run.WaitForFocus(IDC_MAC_ADDRESS));
    // Captured once the focus is on the MAC box, so no caret changes the pixels between runs.
    return Repainted(hBox).pixels;
  };
  // The focus selects the whole text, so each typing replaces it. Spaces and symbols are
  // not taken.
  const std::vector<COLORREF> abc = typeAndLook("a b-c", "abc");
  const std::vector<COLORREF> xyz = typeAndLook("x.y z", "xyz");
  EXPECT_NE(abc, empty) << "something is shown";
  // Equal images for "abc" and "xyz" show the mask hides which characters were typed.
  EXPECT_EQ(abc, xyz) << "three characters show alike, whatever they are";
  const std::vector<COLORREF> four = typeAndLook("wxyz", "wxyz");
  EXPECT_NE(four, xyz);

  // From the MAC box one Enter reaches OK and a second confirms.
  run.PressKey(VK_RETURN);
  ASSERT_TRUE(run.WaitForFocus(IDOK));
  run.PressKey(VK_RETURN);
  ASSERT_EQ(run.Result(), IDOK);
  EXPECT_STREQ(m_pComm->GetString("CommProp01", kPermitIdKey, ""), "wxyz");
  // The file holds the identifier as typed, not masked.
  EXPECT_NE(File().find("\r\nPermitId=wxyz\r\n"), std::string::npos);
}

TEST_F(CommSetup, IdentifierBoxTakesTwentyCharacters) {
  Load("", kProfiles);
  CCommSetupDlg dlg;
  dlg.m_nProfileNo = 1;
  CDialogRun run(dlg);
  ::PostMessageA(run.Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(run.Item(IDC_PERMIT_ID)),
                 TRUE);
  ASSERT_TRUE(run.WaitForFocus(IDC_PERMIT_ID));
  // Twenty-three characters typed; the box keeps the first twenty.
  run.Type("abcdefghij0123456789klm");
  run.PressKey(VK_RETURN);
  ASSERT_TRUE(run.WaitForFocus(IDC_MAC_ADDRESS));
  EXPECT_EQ(TextOf(run.Item(IDC_PERMIT_ID)), "abcdefghij0123456789");
}

}  // namespace
