// The common settings dialog on Tapdeck.ini beside the test program, driven as a user
// would: what it shows, what confirming writes, the log folder check, the keys, a failed
// save and the folder browser.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "dialogs/CommonSetupDlg.h"
#include "resources/resource.h"
#include "settings/SettingsKeys.h"
#include "tests/support/AppDriver.h"
#include "tests/support/DialogRun.h"
#include "tests/support/SettingsFixture.h"

namespace {

// Expected caption of every message box the dialog raises, whether for the folder check or for a
// failed save.
const char kCaption[] = "遠隔キーボードクライアント";
const char kSaveFailed[] = "設定ファイルの保存に失敗しました。";
const char kBadFolder[] = "ログ格納フォルダが不正です。";

// Sets every key the dialog shows to a value other than its default, plus BeepFreq, which the
// dialog does not show; tests that must leave the file alone compare against these exact bytes.
const char kFullFile[] =
    "[CommProp]\r\nRecvWaitTime=25\r\nLogDir=ログ\\\r\nWriteLog=1\r\nLogLevel=6\r\n"
    "[KeyboardProp]\r\nPermitPhysical=1\r\nPermitBeep=1\r\nBeepFreq=800\r\n";

// Only BST_CHECKED counts, so an indeterminate box reads as unchecked.
bool Checked(const CDialogRun& run, int nId) {
  return ::SendMessageA(run.Item(nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected; ShownCase and SaveCase use -1
// in that sense.
int Selection(const CDialogRun& run) {
  return static_cast<int>(::SendMessageA(run.Item(IDC_LOG_LEVEL), CB_GETCURSEL, 0, 0));
}

// WM_SETTEXT replaces the whole text at once without keystrokes, so nothing already in the box is
// kept.
void SetText(const CDialogRun& run, int nId, const std::string& strText) {
  ::SendMessageA(run.Item(nId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(strText.c_str()));
}

class CommonSetup : public SettingsFixture {
 protected:
  // Reads an integer key from the in-memory records, not from the file.
  int Int(const char* pszSection, const char* pszKey) {
    // A value no key is given in these tests, so a missing key shows up as -12345 instead of
    // passing as a plausible default.
    const int nMissing = -12345;
    return m_pCommon->GetInt(pszSection, pszKey, &nMissing);
  }
  // Raw bytes of Tapdeck.ini beside the test program, so comparisons include CRLF line ends,
  // section order and key order.
  std::string File() { return ReadFileBytes(Beside("Tapdeck.ini")); }
};

// ---------------------------------------------------------------------------------------
// What the dialog shows

struct ShownCase {
  // Becomes the suffix of the test name through the lambda in INSTANTIATE_TEST_SUITE_P.
  const char* name;
  const char* file;
  // Expected text of the wait box, and likewise the folder box below.
  const char* wait;
  const char* folder;
  bool writeLog;
  int level;  // -1: no item selected
  bool physical;
  bool beep;
};

class CommonSetupShows : public CommonSetup, public testing::WithParamInterface<ShownCase> {};

TEST_P(CommonSetupShows, TheFileOrTheDefaultsAndCancelWritesNothing) {
  const ShownCase& c = GetParam();
  // The dialog reads its values from what Load put in place, so each case starts from its own
  // file.
  Load(c.file, "");
  CCommonSetupDlg dlg;
  CDialogRun run(dlg);
  ASSERT_NE(run.Window(), nullptr);
  // The dialog's own caption is kCaption with a further suffix.
  EXPECT_EQ(TextOf(run.Window()), "遠隔キーボードクライアント共通設定");
  EXPECT_TRUE(run.WaitForFocus(IDC_RECV_WAIT)) << "the wait box has the focus when shown";
  EXPECT_EQ(TextOf(run.Item(IDC_RECV_WAIT)), c.wait);
  EXPECT_EQ(TextOf(run.Item(IDC_LOG_DIR)), c.folder);
  EXPECT_EQ(Checked(run, IDC_WRITE_LOG), c.writeLog);
  EXPECT_EQ(Selection(run), c.level);
  EXPECT_EQ(Checked(run, IDC_PERMIT_PHYSICAL), c.physical);
  EXPECT_EQ(Checked(run, IDC_PERMIT_BEEP), c.beep);
  // Seven items, indexes 0 to 6, so a stored level of 6 selects the last item and 9 has no item to
  // select.
  EXPECT_EQ(CAppDriver::ComboItems(run.Item(IDC_LOG_LEVEL)),
            (std::vector<std::string>{"記録なし", "タイトル", "エラー", "警告", "概要", "詳細",
                                      "全記録"}));

  // Cancel must leave both the file bytes and the in-memory records exactly as they were.
  const std::string strBefore = m_pCommon->Snapshot();
  CAppDriver::PressButton(run.Window(), IDCANCEL);
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(File(), c.file);
  EXPECT_EQ(m_pCommon->Snapshot(), strBefore);
}

// Worked cases: with no keys the box shows 10, ../log/ and item 4; LogLevel=9 leaves the list with
// no selection (-1), while LogLevel=-2 selects item 0, so only the low end is pulled into the
// list.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, CommonSetupShows,
    testing::Values(ShownCase{"KeysMissing", "", "10", "../log/", false, 4, false, false},
                    ShownCase{"FromTheFile", kFullFile, "25", "ログ\\", true, 6, true, true},
                    ShownCase{"LevelAboveTheList", "[CommProp]\r\nLogLevel=9\r\n", "10", "../log/",
                              false, -1, false, false},
                    ShownCase{"NegativeLevel", "[CommProp]\r\nLogLevel=-2\r\n", "10", "../log/",
                              false, 0, false, false}),
    [](const testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// What confirming writes

TEST_F(CommonSetup, AnEmptyFileGetsBothSectionsWithTheSixKeysInOrder) {
  Load("", "");
  CCommonSetupDlg dlg;
  CDialogRun run(dlg);
  CAppDriver::PressButton(run.Window(), IDOK);
  ASSERT_EQ(run.Result(), IDOK);
  // Even with every value at its default, confirming writes the four CommProp keys in the order
  // RecvWaitTime, LogDir, LogLevel, WriteLog, then the keyboard section with its two keys.
  EXPECT_EQ(File(),
            "[CommProp]\r\nRecvWaitTime=10\r\nLogDir=../log/\r\nLogLevel=4\r\nWriteLog=0\r\n"
            "[KeyboardProp]\r\nPermitPhysical=0\r\nPermitBeep=0\r\n");
}

// One case types a wait and a folder, picks a level and confirms; the saved fields give what the
// records must hold afterwards.
struct SaveCase {
  const char* name;
  const char* wait;    // typed into the wait box
  const char* folder;  // into the folder box; "<new>" a new folder in an existing one
  int level;           // selected, or -1 to leave the file's 9 as it shows
  // What the wait box's text becomes in the records after being brought into range.
  int savedWait;
  const char* savedFolder;  // null: as typed
  int savedLevel;
};

class CommonSetupSaves : public CommonSetup, public testing::WithParamInterface<SaveCase> {};

TEST_P(CommonSetupSaves, TheBoxesBroughtIntoRange) {
  const SaveCase& c = GetParam();
  // The starting file holds a wait of 5, a level of 9 beyond the list, and BeepFreq, which the
  // dialog never shows.
  Load("[CommProp]\r\nRecvWaitTime=5\r\nLogLevel=9\r\n[KeyboardProp]\r\nBeepFreq=800\r\n", "");
  std::string strFolder = c.folder;
  // The parent folder is made here but the last part of the path is not, and the check still lets
  // the dialog close with IDOK.
  if (strFolder == "<new>") strFolder = MakeFolder("logs") + "\\new\\";
  CCommonSetupDlg dlg;
  CDialogRun run(dlg);
  SetText(run, IDC_RECV_WAIT, c.wait);
  SetText(run, IDC_LOG_DIR, strFolder);
  // A level of -1 skips the selection, so the list keeps showing no item for the file's 9.
  if (c.level >= 0) ::SendMessageA(run.Item(IDC_LOG_LEVEL), CB_SETCURSEL, c.level, 0);
  // The log on, the physical keyboard on.
  ::SendMessageA(run.Item(IDC_WRITE_LOG), BM_CLICK, 0, 0);
  ::SendMessageA(run.Item(IDC_PERMIT_PHYSICAL), BM_CLICK, 0, 0);
  // The two BM_CLICKs above turn the log and the physical keyboard on, starting from their unset
  // state.
  CAppDriver::PressButton(run.Window(), IDOK);
  ASSERT_EQ(run.Result(), IDOK);

  // Memory and file hold the same.
  const std::string strSaved = File();
  // What is written to the file and what the records hold must match byte for byte.
  EXPECT_EQ(m_pCommon->Snapshot(), strSaved);
  EXPECT_EQ(Int(kCommPropSection, kRecvWaitTimeKey), c.savedWait);
  EXPECT_STREQ(m_pCommon->GetString(kCommPropSection, kLogDirKey, "-"),
               c.savedFolder != nullptr ? c.savedFolder : strFolder.c_str());
  EXPECT_EQ(Int(kCommPropSection, kLogLevelKey), c.savedLevel);
  EXPECT_EQ(Int(kCommPropSection, kWriteLogKey), 1);
  EXPECT_EQ(Int(kKeyboardPropSection, kPermitPhysicalKey), 1);
  // PermitBeep was never clicked and was absent from the file, so it is saved as 0.
  EXPECT_EQ(Int(kKeyboardPropSection, kPermitBeepKey), 0);
  // BeepFreq is not on the dialog, yet the save must carry it through unchanged.
  EXPECT_EQ(Int(kKeyboardPropSection, kBeepFreqKey), 800) << "other keys stay";
}

// Worked values: 2000 is saved as 1440, the top of the range; an empty wait is saved as 0; 37
// stays 37; an empty folder is saved as ../log/; and a level with no selection is saved as 0.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, CommonSetupSaves,
    testing::Values(SaveCase{"WaitAboveTheRange", "2000", "../log/", 2, 1440, nullptr, 2},
                    SaveCase{"EmptyWaitIsNoLimit", "", "../log/", 0, 0, nullptr, 0},
                    SaveCase{"WaitInRange", "37", "../log/", 6, 37, nullptr, 6},
                    SaveCase{"EmptyFolderIsTheDefault", "10", "", 4, 10, "../log/", 4},
                    SaveCase{"NewFolderInAnExistingOne", "10", "<new>", 4, 10, nullptr, 4},
                    SaveCase{"LevelAboveTheListSavesZero", "10", "../log/", -1, 10, nullptr, 0}),
    [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The log folder check

enum class BadFolder { kParentMissing, kFileOfThatName, kTooDeepForTheLog };

struct FolderCase {
  const char* name;
  BadFolder kind;
};

// Each case builds a path the folder check must refuse before anything is saved.
class CommonSetupRefuses : public CommonSetup, public testing::WithParamInterface<FolderCase> {
 protected:
  std::string MakeBadFolder(BadFolder kind) {
    switch (kind) {
      case BadFolder::kParentMissing:
        // Neither missing nor deeper exists, so the parent of the named folder is absent.
        return m_strScratch + "\\missing\\deeper";
      case BadFolder::kFileOfThatName:
        // The path exists, but as a file rather than a folder.
        WriteBytes(m_strScratch + "\\file.txt", "x");
        return m_strScratch + "\\file.txt";
      // The name is 245 minus the scratch length long, so scratch, one separator and the name come
      // to 246 characters; with a 60-character scratch path that is 185 'a's.
      case BadFolder::kTooDeepForTheLog:
        // It exists, but the log's hourly file names would not fit in a path beside it.
        return MakeFolder(std::string(246 - m_strScratch.size() - 1, 'a').c_str());
    }
    // Only reached for a value outside the enum; the switch covers all three.
    return "";
  }
};

TEST_P(CommonSetupRefuses, AFolderTheLogCannotUse) {
  Load(kFullFile, "");
  const std::string strFolder = MakeBadFolder(GetParam().kind);
  // Taken before the dialog opens, so the refusal can be shown to write nothing to memory.
  const std::string strBefore = m_pCommon->Snapshot();
  CCommonSetupDlg dlg;
  CDialogRun run(dlg);
  // A valid wait is set as well, so a refused folder must also keep the good wait from being
  // saved.
  SetText(run, IDC_RECV_WAIT, "99");
  SetText(run, IDC_LOG_DIR, strFolder);
  CAppDriver::PressButton(run.Window(), IDOK);

  CDialogRun::MessageBoxSeen box = run.WaitForMessageBox();
  ASSERT_NE(box.hWnd, nullptr);
  EXPECT_EQ(box.text, kBadFolder);
  EXPECT_EQ(box.caption, kCaption);
  EXPECT_TRUE(box.errorIcon);
  // The box must belong to the dialog, not float free of it.
  EXPECT_TRUE(box.ownedByDialog);
  CAppDriver::PressButton(box.hWnd, IDOK);
  // After the box is dismissed, focus returns to the folder box so the user can correct it.
  EXPECT_TRUE(run.WaitForFocus(IDC_LOG_DIR));
  // The dialog stays open after the refusal; only Cancel below ends it.
  EXPECT_FALSE(run.Ended());
  EXPECT_EQ(m_pCommon->Snapshot(), strBefore) << "nothing written";
  EXPECT_EQ(File(), kFullFile);
  CAppDriver::PressButton(run.Window(), IDCANCEL);
  EXPECT_EQ(run.Result(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, CommonSetupRefuses,
    testing::Values(FolderCase{"ParentMissing", BadFolder::kParentMissing},
                    FolderCase{"AFileOfThatName", BadFolder::kFileOfThatName},
                    FolderCase{"TooDeepForTheLog", BadFolder::kTooDeepForTheLog}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The keys

TEST_F(CommonSetup, EnterMovesAlongTheChainAndConfirmsOnTheOkButton) {
  Load(kFullFile, "");
  CCommonSetupDlg dlg;
  CDialogRun run(dlg);
  ASSERT_TRUE(run.WaitForFocus(IDC_RECV_WAIT));
  // The focused wait box must have its whole text selected, because one Backspace has to clear all
  // of 25; otherwise the saved wait at the end would be 230, not 30.
  run.PressKey(VK_BACK);
  run.Type("30");
  run.PressKey(VK_RETURN);
  // Enter in the wait box skips the folder box and goes straight to the choose button.
  ASSERT_TRUE(run.WaitForFocus(IDC_SELECT_FOLDER));
  // On the choose button Enter opens the folder browser.
  run.PressKey(VK_RETURN);
  HWND hBrowser = run.WaitForOtherDialog();
  ASSERT_NE(hBrowser, nullptr);
  CAppDriver::PressButton(hBrowser, IDCANCEL);
  // The browser must be gone before focus is moved, or the next message would reach a disabled
  // dialog.
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(hBrowser); }));

  ::PostMessageA(run.Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(run.Item(IDC_LOG_DIR)),
                 TRUE);
  // WM_NEXTDLGCTL with TRUE treats wParam as the control's handle; it is posted, so it runs in
  // order with the keys after it.
  ASSERT_TRUE(run.WaitForFocus(IDC_LOG_DIR));
  // From the folder box, each Enter moves one step along this chain.
  for (int nNext : {IDC_WRITE_LOG, IDC_LOG_LEVEL, IDC_PERMIT_PHYSICAL, IDC_PERMIT_BEEP, IDOK}) {
    run.PressKey(VK_RETURN);
    ASSERT_TRUE(run.WaitForFocus(nNext)) << nNext;
  }
  // Reaching OK by Enter only moves the focus there; nothing is saved yet.
  EXPECT_FALSE(run.Ended()) << "the OK button only got the focus";
  EXPECT_EQ(File(), kFullFile);
  // Enter on OK, now that it holds the focus, confirms the dialog and saves.
  run.PressKey(VK_RETURN);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(Int(kCommPropSection, kRecvWaitTimeKey), 30);
  EXPECT_EQ(File(), m_pCommon->Snapshot()) << "confirmed and saved";
}

TEST_F(CommonSetup, EscapeChangesNothingAndEnterOnCancelCancels) {
  Load(kFullFile, "");
  CCommonSetupDlg dlg;
  CDialogRun run(dlg);
  SetText(run, IDC_RECV_WAIT, "7");
  // Escape is tried in each of these controls in turn, the last being OK, and it must neither
  // close the dialog nor undo an edit.
  for (int nId : {IDC_RECV_WAIT, IDC_LOG_DIR, IDC_LOG_LEVEL, IDC_PERMIT_BEEP, IDOK}) {
    ::PostMessageA(run.Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(run.Item(nId)), TRUE);
    ASSERT_TRUE(run.WaitForFocus(nId));
    run.PressKey(VK_ESCAPE);
  }
  // Keys are handled in order: once the last one is through, so are the Escapes.
  run.PressKey(VK_TAB);
  // Tab from OK lands on Cancel, which proves every Escape before it has been handled.
  ASSERT_TRUE(run.WaitForFocus(IDCANCEL));
  EXPECT_FALSE(run.Ended());
  EXPECT_EQ(TextOf(run.Item(IDC_RECV_WAIT)), "7");
  // Still the file's LogLevel=6, so Escape in the list did not change the selection.
  EXPECT_EQ(Selection(run), 6);
  EXPECT_TRUE(Checked(run, IDC_PERMIT_BEEP));

  // Enter on the focused Cancel button cancels rather than confirms.
  run.PressKey(VK_RETURN);
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(File(), kFullFile);
  // The typed 7 never reached the records, which still hold the file's 25.
  EXPECT_EQ(Int(kCommPropSection, kRecvWaitTimeKey), 25);
}

// ---------------------------------------------------------------------------------------
// A failed save: the file locked by another program, or made read-only

class CommonSetupFailedSave : public CommonSetup, public testing::WithParamInterface<Unwritable> {};

TEST_P(CommonSetupFailedSave, TakesTheRecordsBackAndKeepsTheDialogOpen) {
  // No keyboard section yet: the failed save must not leave one behind in memory.
  const std::string strFile = "[CommProp]\r\nRecvWaitTime=25\r\n";
  Load(strFile, "");
  const std::string strBefore = m_pCommon->Snapshot();
  // A real folder, so the folder check passes and only the save itself can fail.
  const std::string strFolder = MakeFolder("logs");
  CCommonSetupDlg dlg;
  CDialogRun run(dlg);
  SetText(run, IDC_RECV_WAIT, "99");
  SetText(run, IDC_LOG_DIR, strFolder);
  ::SendMessageA(run.Item(IDC_PERMIT_BEEP), BM_CLICK, 0, 0);

  // Made unwritable only after the boxes are set, so only pressing OK meets the locked file.
  CUnwritableFile unwritable(Beside("Tapdeck.ini"), GetParam());
  ASSERT_TRUE(unwritable.Held());
  CAppDriver::PressButton(run.Window(), IDOK);
  CDialogRun::MessageBoxSeen box = run.WaitForMessageBox();
  ASSERT_NE(box.hWnd, nullptr);
  EXPECT_EQ(box.text, kSaveFailed);
  EXPECT_EQ(box.caption, kCaption);
  EXPECT_TRUE(box.errorIcon);
  EXPECT_TRUE(box.ownedByDialog);
  CAppDriver::PressButton(box.hWnd, IDOK);
  // The message box must be gone before the state checks, since the dialog handles its result only
  // after the box closes.
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box.hWnd); }));
  EXPECT_FALSE(run.Ended());
  EXPECT_EQ(m_pCommon->Snapshot(), strBefore) << "the records are as before";
  // The file must still hold the bytes it had before the attempt.
  unwritable.ExpectUntouched(strFile);
  unwritable.Release();

  // Nothing was kept from the failed attempt; the same values save once the file can be
  // replaced.
  CAppDriver::PressButton(run.Window(), IDOK);
  // A second OK with the same boxes now succeeds, so the failed attempt left no half-applied state
  // in the dialog.
  ASSERT_EQ(run.Result(), IDOK);
  EXPECT_EQ(Int(kCommPropSection, kRecvWaitTimeKey), 99);
  // The beep box clicked before the failure still counts in the successful save.
  EXPECT_EQ(Int(kKeyboardPropSection, kPermitBeepKey), 1);
  EXPECT_EQ(m_pCommon->Snapshot(), File());
}

TEST_P(CommonSetupFailedSave, CancelAfterwardsLeavesWhatTheFileHolds) {
  Load(kFullFile, "");
  const std::string strBefore = m_pCommon->Snapshot();
  CCommonSetupDlg dlg;
  CDialogRun run(dlg);
  SetText(run, IDC_RECV_WAIT, "1");
  // Wait 1 is typed, and the save of it is made to fail.
  CUnwritableFile unwritable(Beside("Tapdeck.ini"), GetParam());
  ASSERT_TRUE(unwritable.Held());
  CAppDriver::PressButton(run.Window(), IDOK);
  CDialogRun::MessageBoxSeen box = run.WaitForMessageBox();
  ASSERT_NE(box.hWnd, nullptr);
  EXPECT_EQ(box.text, kSaveFailed);
  CAppDriver::PressButton(box.hWnd, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(box.hWnd); }));
  CAppDriver::PressButton(run.Window(), IDCANCEL);
  EXPECT_EQ(run.Result(), IDCANCEL);
  unwritable.ExpectUntouched(kFullFile);
  unwritable.Release();
  // Cancelling after the failure leaves the records holding the file's 25, not the typed 1.
  EXPECT_EQ(Int(kCommPropSection, kRecvWaitTimeKey), 25);
  EXPECT_EQ(m_pCommon->Snapshot(), strBefore);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, CommonSetupFailedSave, testing::ValuesIn(kUnwritableWays),
                         UnwritableName);

// ---------------------------------------------------------------------------------------
// The folder browser

struct BrowseCase {
  const char* name;
  // Relative to the current folder, which CCurrentFolder sets to the scratch folder.
  bool relative;  // the box holds the folder relative to the current folder
  // True: the browser is closed with OK; false: with Cancel.
  bool confirm;
};

// The process's current folder for the life of the object.
class CCurrentFolder {
 public:
  // Stores the current folder in m_szPrevious, then switches; the destructor switches back.
  explicit CCurrentFolder(const std::string& strFolder) {
    ::GetCurrentDirectoryA(MAX_PATH, m_szPrevious);
    ::SetCurrentDirectoryA(strFolder.c_str());
  }
  ~CCurrentFolder() { ::SetCurrentDirectoryA(m_szPrevious); }
  // Copying is disabled so that no two objects restore the folder twice.
  CCurrentFolder(const CCurrentFolder&) = delete;
  CCurrentFolder& operator=(const CCurrentFolder&) = delete;

 private:
  // Holds the folder that was current before construction; it can hold at most MAX_PATH
  // characters.
  char m_szPrevious[MAX_PATH] = {};
};

class CommonSetupBrowses : public CommonSetup, public testing::WithParamInterface<BrowseCase> {};

TEST_P(CommonSetupBrowses, StartsOnTheBoxsFolderAndPutsTheChoiceInTheBox) {
  const BrowseCase& c = GetParam();
  Load(kFullFile, "");
  const std::string strFolder = MakeFolder("chosen");
  CCurrentFolder current(m_strScratch);
  // In the relative case the box holds .\chosen\, which resolves against the scratch folder made
  // current above.
  const std::string strInBox = c.relative ? std::string(".\\chosen\\") : strFolder;
  // Wine's browser selects a folder made moments before only once the shell has parsed
  // its path in the process; the folders a user picks are older than that.
  wchar_t szWide[MAX_PATH] = {};
  ::MultiByteToWideChar(CP_ACP, 0, strFolder.c_str(), -1, szWide, MAX_PATH);
  PIDLIST_ABSOLUTE pidl = nullptr;
  // The parsed PIDL itself is not needed; it is freed at once, since only the parse matters.
  ASSERT_EQ(::SHParseDisplayName(szWide, nullptr, &pidl, 0, nullptr), S_OK);
  ::CoTaskMemFree(pidl);
  CCommonSetupDlg dlg;
  CDialogRun run(dlg);
  SetText(run, IDC_LOG_DIR, strInBox);
  run.Click(IDC_SELECT_FOLDER);
  HWND hBrowser = run.WaitForOtherDialog();
  ASSERT_NE(hBrowser, nullptr);
  // The status text follows the selection: the start folder once it is selected.
  auto showsStartFolder = [&] {
    // Walks the browser's direct children in z-order, looking for a static control.
    for (HWND hChild = ::GetWindow(hBrowser, GW_CHILD); hChild != nullptr;
         hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
      // The status text shows the absolute folder even when the box held a relative path.
      if (CAppDriver::ClassName(hChild) == "Static" && TextOf(hChild) == strFolder) return true;
    }
    return false;
  };
  EXPECT_TRUE(WaitFor(showsStartFolder));
  // Closes the browser with OK or Cancel, depending on the case.
  CAppDriver::PressButton(hBrowser, c.confirm ? IDOK : IDCANCEL);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(hBrowser); }));
  if (c.confirm) {
    // Confirming puts the absolute folder into the box, replacing any relative text.
    EXPECT_TRUE(WaitFor([&] { return TextOf(run.Item(IDC_LOG_DIR)) == strFolder; }));
    EXPECT_TRUE(run.WaitForFocus(IDC_LOG_DIR));
  } else {
    // A cancelled browser leaves the box exactly as typed.
    EXPECT_EQ(TextOf(run.Item(IDC_LOG_DIR)), strInBox);
  }
  CAppDriver::PressButton(run.Window(), IDCANCEL);
  EXPECT_EQ(run.Result(), IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, CommonSetupBrowses,
                         testing::Values(BrowseCase{"Confirmed", false, true},
                                         BrowseCase{"Cancelled", false, false},
                                         BrowseCase{"RelativeFolderConfirmed", true, true}),
                         [](const testing::TestParamInfo<BrowseCase>& info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------
// The look

TEST_F(CommonSetup, SnowWhiteFaceBlackLabelsAndColouredButtons) {
  Load(kFullFile, "");
  CCommonSetupDlg dlg;
  COLORREF background = 0;
  std::vector<COLORREF> faces;
  std::vector<bool> blackText;
  {
    // The braces end run's life before the checks below, while dlg outlives it so its label member
    // can still be read.
    CDialogRun run(dlg);
    HDC hdc = ::GetDC(run.Window());
    // WM_CTLCOLORDLG is sent directly to ask the dialog for the brush it paints its background
    // with.
    HBRUSH hBrush = reinterpret_cast<HBRUSH>(
        ::SendMessageA(run.Window(), WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(hdc),
                       reinterpret_cast<LPARAM>(run.Window())));
    ::ReleaseDC(run.Window(), hdc);
    LOGBRUSH lb = {};
    ::GetObjectA(hBrush, sizeof lb, &lb);
    background = lb.lbColor;
    // Inside each control, clear of its frame and its text; and the labels' text.
    for (int nId : {IDC_RECV_WAIT_LABEL, IDC_RECV_WAIT_RANGE, IDC_LOG_DIR_LABEL}) {
      // Pixel (0,0) of the repainted label is its face; the black-text check scans the whole
      // image.
      const Image label = Repainted(run.Item(nId));
      faces.push_back(label.At(0, 0));
      blackText.push_back(label.Contains(RGB(0, 0, 0)));
    }
    for (int nId : {IDC_SELECT_FOLDER, IDOK, IDCANCEL}) {
      // (3,3) lies inside the button, clear of its frame and its caption.
      faces.push_back(Repainted(run.Item(nId)).At(3, 3));
    }
  }
  EXPECT_EQ(background, RGB(255, 250, 250));
  const COLORREF snow = RGB(255, 250, 250);
  const COLORREF plain = RGB(252, 252, 252);
  // In order: the three labels in snow, the choose button plain, OK pink, Cancel plain.
  EXPECT_EQ(faces, (std::vector<COLORREF>{snow, snow, snow, plain, RGB(255, 213, 234), plain}));
  EXPECT_EQ(blackText, std::vector<bool>(3, true));
  // The wait label's text colour is also read straight from the dialog's member.
  EXPECT_EQ(dlg.m_stRecvWaitLabel.m_crText, RGB(0, 0, 0));
}

}  // namespace
