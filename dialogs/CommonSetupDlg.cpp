/*
 * Loads the common settings into the dialog, checks the log folder and writes the settings back.
 * OnInitDialog fills the level list before LoadSettings selects from it. The overrides CheckInput
 * and WriteAndSave call CheckLogFolder and SaveSettings. The choose button opens the folder
 * browser on the folder the box names and puts the chosen path into the box. All values live in
 * two sections of the Tapdeck file object, kCommPropSection and kKeyboardPropSection.
 */
#include "dialogs/CommonSetupDlg.h"

#include <shlobj.h>

#include <ctime>
#include <memory>

#include "controls/Colors.h"
#include "dialogs/SelectFolderDlg.h"
#include "framework/String.h"
#include "outside/VorFolder.h"
#include "remote/CommLogFile.h"
#include "resources/AppCaption.h"
#include "resources/resource.h"
#include "settings/SettingsKeys.h"

namespace {

const int kTextBufferSize = 4096;

// Whether the log can name its hourly files in the folder: a path that would not fit is
// refused by the log, which then writes nothing.
bool LogFilePathFits(const char* pszFolder) {
  // The path is built for the present local hour. Only whether it could be built is used, and
  // szPath is thrown away.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  char szPath[kLogPathSize];
  return BuildLogFilePath(pszFolder, local, szPath);
}

}  // namespace

BEGIN_MESSAGE_MAP(CCommonSetupDlg, CSettingsDlg)
ON_MESSAGE(WM_SHOWWINDOW, OnShowWindow)
ON_BN_CLICKED(IDC_SELECT_FOLDER, OnSelectFolder)
END_MESSAGE_MAP()

CCommonSetupDlg::CCommonSetupDlg()
    : CSettingsDlg(IDD_COMMON_SETUP, CTapdeckFile::GetInstance()),
      m_pCommonFile(CTapdeckFile::GetInstance()) {}

void CCommonSetupDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_COMMON_COMM_GROUP, m_stCommGroup);
  DDX_Control(pDX, IDC_RECV_WAIT_LABEL, m_stRecvWaitLabel);
  DDX_Control(pDX, IDC_RECV_WAIT, m_edRecvWait);
  DDX_Control(pDX, IDC_RECV_WAIT_RANGE, m_stRecvWaitRange);
  DDX_Control(pDX, IDC_LOG_DIR_LABEL, m_stLogDirLabel);
  DDX_Control(pDX, IDC_LOG_DIR, m_edLogDir);
  DDX_Control(pDX, IDC_SELECT_FOLDER, m_btnSelectFolder);
  DDX_Control(pDX, IDC_WRITE_LOG, m_btnWriteLog);
  DDX_Control(pDX, IDC_LOG_LEVEL, m_cbLogLevel);
  DDX_Control(pDX, IDC_COMMON_KEYBOARD_GROUP, m_stKeyboardGroup);
  DDX_Control(pDX, IDC_PERMIT_PHYSICAL, m_btnPermitPhysical);
  DDX_Control(pDX, IDC_PERMIT_BEEP, m_btnPermitBeep);
  CSettingsDlg::DoDataExchange(pDX);
}

BOOL CCommonSetupDlg::OnInitDialog() {
  CSettingsDlg::OnInitDialog();
  // The level list's items, level 0 first, so that an item's index is its level.
  for (UINT nId = IDS_LOG_LEVEL_NONE; nId <= IDS_LOG_LEVEL_ALL; ++nId) {
    CString item;
    item.LoadString(nId);
    m_cbLogLevel.AddString(item);
  }
  LoadSettings();
  return TRUE;
}

void CCommonSetupDlg::LoadSettings() {
  CCustomStatic* const labels[] = {&m_stRecvWaitLabel, &m_stRecvWaitRange, &m_stLogDirLabel};
  SetUpLook(labels, sizeof labels / sizeof labels[0]);
  // The button's colour setter only stores the colour, so the Invalidate is what shows it.
  m_btnSelectFolder.SetBackColor(colors::kPlainButtonFace);
  m_btnSelectFolder.Invalidate();

  CTapdeckFile& file = *m_pCommonFile;
  // Any non-zero stored value checks the box.
  m_btnWriteLog.SetCheck(file.GetInt(kCommPropSection, kWriteLogKey, &kWriteLogDefault) ? 1 : 0);
  m_btnPermitPhysical.SetCheck(
      file.GetInt(kKeyboardPropSection, kPermitPhysicalKey, &kPermitPhysicalDefault) ? 1 : 0);
  m_btnPermitBeep.SetCheck(
      file.GetInt(kKeyboardPropSection, kPermitBeepKey, &kPermitBeepDefault) ? 1 : 0);

  ShowNumber(m_edRecvWait, static_cast<unsigned>(file.GetInt(kCommPropSection, kRecvWaitTimeKey,
                                                             &kRecvWaitTimeDefault)));
  m_edRecvWait.LimitText(kRecvWaitTimeRange.MaxDigits());
  m_edLogDir.SetWindowText(file.GetString(kCommPropSection, kLogDirKey, kLogDirDefault));
  m_edLogDir.LimitText(kLogDirMaxLength);
  // A level above the list's last item selects nothing.
  const int nLevel = file.GetInt(kCommPropSection, kLogLevelKey, &kLogLevelDefault);
  // A negative level is shown as level 0, so a stored -3 selects the first item.
  m_cbLogLevel.SetCurSel(nLevel >= 0 ? nLevel : 0);
}

LRESULT CCommonSetupDlg::OnShowWindow(WPARAM wParam, LPARAM lParam) {
  LRESULT result = DefWindowProc(WM_SHOWWINDOW, wParam, lParam);
  // This runs after the default handling, so each time the dialog is shown the receive wait box
  // takes the focus.
  m_edRecvWait.SetFocus();
  return result;
}

BOOL CCommonSetupDlg::OnEnterKey(HWND hFocus) {
  // Each box or check box hands the focus on to the next; the last one to the OK button,
  // which is not pressed.
  const FocusStep chain[] = {
      {m_edRecvWait, m_btnSelectFolder},      {m_edLogDir, m_btnWriteLog},
      {m_btnWriteLog, m_cbLogLevel},          {m_cbLogLevel, m_btnPermitPhysical},
      {m_btnPermitPhysical, m_btnPermitBeep}, {m_btnPermitBeep, m_btnOk},
  };
  return MoveFocusAlong(hFocus, chain, sizeof(chain) / sizeof(chain[0]));
}

void CCommonSetupDlg::OnSelectFolder() {
  CSelectFolderDlg dlg(m_hWnd);
  lstrcpynA(dlg.m_szTitle, "ログ格納フォルダを選択してください。", sizeof dlg.m_szTitle);
  // Only file-system folders can be chosen. The flags also give an edit box for typing a name,
  // validation of a typed name and the newer browser style.
  dlg.m_nFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE | BIF_NEWDIALOGSTYLE;
  char szFolder[kTextBufferSize] = {};
  m_edLogDir.GetWindowText(szFolder, sizeof szFolder);
  // The browser starts on the folder the log would use: a relative folder lies in the
  // current folder, as the log takes it.
  char szStart[kTextBufferSize] = {};
  // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small. In
  // either case the box's text is used as typed.
  const DWORD nFull = ::GetFullPathNameA(szFolder, sizeof szStart, szStart, nullptr);
  if (nFull == 0 || nFull >= sizeof szStart) lstrcpynA(szStart, szFolder, sizeof szStart);
  // A cancelled browser, or a chosen item with no file-system path, leaves the box unchanged.
  if (dlg.Browse(szStart) != IDOK) return;
  m_edLogDir.SetWindowText(dlg.m_strFolder);
  m_edLogDir.SetFocus();
}

BOOL CCommonSetupDlg::CheckLogFolder() {
  char szFolder[kTextBufferSize] = {};
  m_edLogDir.GetWindowText(szFolder, sizeof szFolder);
  // An empty box stands for the default folder.
  if (szFolder[0] == '\0') return TRUE;
  // A folder that does not exist yet passes if it could be created, but the full log file path
  // must also fit.
  std::unique_ptr<CVorFolder> pFolder = CreateCVorFolderFromFolder(szFolder);
  if ((pFolder->Exists() || pFolder->CanCreate()) && LogFilePathFits(szFolder)) return TRUE;
  MessageBox("ログ格納フォルダが不正です。", kAppCaption, MB_ICONERROR);
  m_edLogDir.SetFocus();
  return FALSE;
}

BOOL CCommonSetupDlg::SaveSettings() {
  CTapdeckFile& file = *m_pCommonFile;
  const int nRecvWait = ReadNumber(m_edRecvWait, kRecvWaitTimeRange);
  if (!file.SetInt(kCommPropSection, kRecvWaitTimeKey, &nRecvWait)) return FALSE;
  char szFolder[kTextBufferSize] = {};
  m_edLogDir.GetWindowText(szFolder, sizeof szFolder);
  // An empty box saves the default folder name rather than an empty string, so the next
  // LoadSettings shows kLogDirDefault in the box.
  if (!file.SetString(kCommPropSection, kLogDirKey,
                      szFolder[0] != '\0' ? szFolder : kLogDirDefault))
    return FALSE;
  // No item selected (CB_ERR) saves level 0.
  const int nLevel = m_cbLogLevel.GetCurSel() >= 0 ? m_cbLogLevel.GetCurSel() : 0;
  if (!file.SetInt(kCommPropSection, kLogLevelKey, &nLevel)) return FALSE;
  const struct {
    const char* section;
    const char* key;
    CButton& box;
  } flags[] = {
      {kCommPropSection, kWriteLogKey, m_btnWriteLog},
      {kKeyboardPropSection, kPermitPhysicalKey, m_btnPermitPhysical},
      {kKeyboardPropSection, kPermitBeepKey, m_btnPermitBeep},
  };
  // Each check box is saved as 1 when checked and 0 otherwise, so an indeterminate state saves as
  // 0.
  for (const auto& flag : flags) {
    const int nValue = flag.box.GetCheck() == BST_CHECKED ? 1 : 0;
    // As with the other writes, a failure returns before Save and leaves earlier values set only
    // in the file object.
    if (!file.SetInt(flag.section, flag.key, &nValue)) return FALSE;
  }
  return file.Save();
}
