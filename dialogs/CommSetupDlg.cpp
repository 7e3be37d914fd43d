/*
 * Loads one connection profile into the dialog's boxes, checks the MAC address and writes the
 * profile back. OnInitDialog calls LoadProfile, and the overrides CheckInput and WriteAndSave
 * check the address and call SaveProfile. OnEnterKey and OnShowWindow steer the focus. Every read
 * and write names its section through ProfileSection, so m_nProfileNo must be set before the
 * dialog runs and kept while it is open.
 */
#include "dialogs/CommSetupDlg.h"

#include "remote/OutcomeMeaning.h"
#include "remote/WakeOnLan.h"
#include "resources/AppCaption.h"
#include "resources/resource.h"
#include "settings/SettingsKeys.h"

namespace {

const int kTextBufferSize = 4096;

}  // namespace

BEGIN_MESSAGE_MAP(CCommSetupDlg, CSettingsDlg)
ON_MESSAGE(WM_SHOWWINDOW, OnShowWindow)
END_MESSAGE_MAP()

CCommSetupDlg::CCommSetupDlg()
    : CSettingsDlg(IDD_COMM_SETUP, CTaplineFile::GetInstance()),
      m_pCommFile(CTaplineFile::GetInstance()),
      m_nProfileNo(0) {}

// Every call rewrites the same buffer of the file object from m_nProfileNo, so each read and write
// uses the section of the current profile number.
const char* CCommSetupDlg::ProfileSection() {
  FormatProfileSection(m_nProfileNo, m_pCommFile->m_szProfileSection,
                       sizeof m_pCommFile->m_szProfileSection);
  return m_pCommFile->m_szProfileSection;
}

void CCommSetupDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_COMM_LAN_GROUP, m_stLanGroup);
  DDX_Control(pDX, IDC_COMM_IP_GROUP, m_stIpGroup);
  DDX_Control(pDX, IDC_IPV4, m_btnIpv4);
  DDX_Control(pDX, IDC_IPV6, m_btnIpv6);
  DDX_Control(pDX, IDC_HOST_NAME_LABEL, m_stHostNameLabel);
  DDX_Control(pDX, IDC_HOST_NAME, m_edHostName);
  DDX_Control(pDX, IDC_PORT_LABEL, m_stPortLabel);
  DDX_Control(pDX, IDC_PORT, m_edPort);
  DDX_Control(pDX, IDC_PORT_RANGE, m_stPortRange);
  DDX_Control(pDX, IDC_CONN_WAIT_LABEL, m_stConnWaitLabel);
  DDX_Control(pDX, IDC_CONN_WAIT, m_edConnWait);
  DDX_Control(pDX, IDC_CONN_WAIT_UNIT, m_stConnWaitUnit);
  DDX_Control(pDX, IDC_COMM_WAIT_LABEL, m_stCommWaitLabel);
  DDX_Control(pDX, IDC_COMM_WAIT, m_edCommWait);
  DDX_Control(pDX, IDC_COMM_WAIT_UNIT, m_stCommWaitUnit);
  DDX_Control(pDX, IDC_PERMIT_ID_LABEL, m_stPermitIdLabel);
  DDX_Control(pDX, IDC_PERMIT_ID, m_edPermitId);
  DDX_Control(pDX, IDC_PERMIT_ID_HINT, m_stPermitIdHint);
  DDX_Control(pDX, IDC_MAC_ADDRESS_LABEL, m_stMacAddressLabel);
  DDX_Control(pDX, IDC_MAC_ADDRESS, m_edMacAddress);
  DDX_Control(pDX, IDC_MAC_ADDRESS_HINT, m_stMacAddressHint);
  CSettingsDlg::DoDataExchange(pDX);
}

BOOL CCommSetupDlg::OnInitDialog() {
  CSettingsDlg::OnInitDialog();
  LoadProfile();
  return TRUE;
}

void CCommSetupDlg::LoadProfile() {
  CCustomStatic* const labels[] = {&m_stHostNameLabel,   &m_stPortLabel,     &m_stPortRange,
                                   &m_stConnWaitLabel,   &m_stConnWaitUnit,  &m_stCommWaitLabel,
                                   &m_stCommWaitUnit,    &m_stPermitIdLabel, &m_stPermitIdHint,
                                   &m_stMacAddressLabel, &m_stMacAddressHint};
  SetUpLook(labels, sizeof labels / sizeof labels[0]);

  CTaplineFile& file = *m_pCommFile;
  // Every value other than 0 connects over IPv6, so the dialog shows it as IPv6.
  const bool bIpv6 = file.GetInt(ProfileSection(), kIpVersionKey, &kIpVersionDefault) != 0;
  (bIpv6 ? m_btnIpv6 : m_btnIpv4).SetCheck(BST_CHECKED);

  m_edHostName.SetWindowText(file.GetString(ProfileSection(), kHostNameKey, kHostNameDefault));
  m_edHostName.LimitText(kHostNameMaxLength);
  // The port as its readers take it: the low 16 bits.
  ShowNumber(m_edPort,
             static_cast<unsigned>(
                 file.GetInt(ProfileSection(), kPortNumberKey, &kPortNumberDefault) & 0xFFFF));
  // With the low 16 bits taken, a stored 70000 shows as 4464 and -1 as 65535. The box then takes
  // at most kPortNumberRange.MaxDigits() characters.
  m_edPort.LimitText(kPortNumberRange.MaxDigits());
  ShowNumber(m_edConnWait, static_cast<unsigned>(file.GetInt(ProfileSection(), kConnWaitTimeKey,
                                                             &kConnWaitTimeDefault)));
  m_edConnWait.LimitText(kConnWaitTimeRange.MaxDigits());
  ShowNumber(m_edCommWait, static_cast<unsigned>(file.GetInt(ProfileSection(), kCommWaitTimeKey,
                                                             &kCommWaitTimeDefault)));
  m_edCommWait.LimitText(kCommWaitTimeRange.MaxDigits());
  // Strings are shown as stored. A length limit set after SetWindowText applies only to what is
  // typed afterwards, so a longer stored value is not cut.
  m_edPermitId.SetWindowText(file.GetString(ProfileSection(), kPermitIdKey, kPermitIdDefault));
  m_edPermitId.LimitText(kPermitIdMaxLength);
  m_edMacAddress.SetWindowText(
      file.GetString(ProfileSection(), kMacAddressKey, kMacAddressDefault));
  m_edMacAddress.LimitText(kMacAddressMaxLength);

  // Typed input: ASCII letters and digits only.
  m_edPermitId.m_nFilterMode = 1;
  m_edPermitId.m_bFilterOn = TRUE;
  m_edPermitId.m_bAllowUpper = TRUE;
  m_edPermitId.m_bAllowLower = TRUE;
  m_edPermitId.m_bAcceptAll = FALSE;
  m_edPermitId.m_bAllowSpace = FALSE;
  // With m_bAlnumOnly set, control codes also pass, so backspace and the clipboard shortcuts keep
  // working in the permit ID box.
  m_edPermitId.m_bAlnumOnly = TRUE;
}

LRESULT CCommSetupDlg::OnShowWindow(WPARAM wParam, LPARAM lParam) {
  LRESULT result = DefWindowProc(WM_SHOWWINDOW, wParam, lParam);
  // This runs after the default handling, so each time the dialog is shown the host name box takes
  // the focus.
  m_edHostName.SetFocus();
  return result;
}

BOOL CCommSetupDlg::OnEnterKey(HWND hFocus) {
  // Each box hands the focus on to the next; the last one to the OK button, which is not
  // pressed.
  const FocusStep chain[] = {
      {m_edHostName, m_edPort},     {m_edPort, m_edConnWait},       {m_edConnWait, m_edCommWait},
      {m_edCommWait, m_edPermitId}, {m_edPermitId, m_edMacAddress}, {m_edMacAddress, m_btnOk},
  };
  return MoveFocusAlong(hFocus, chain, sizeof(chain) / sizeof(chain[0]));
}

BOOL CCommSetupDlg::CheckInput() {
  char szText[kTextBufferSize] = {};
  // Text longer than the buffer is cut to kTextBufferSize - 1 characters before parsing.
  m_edMacAddress.GetWindowText(szText, sizeof szText);
  MacAddress mac;
  // An empty box passes because the address is optional. The parsed value in mac is not kept; only
  // whether the text parses matters.
  if (szText[0] == '\0' || ParseMacAddress(szText, &mac)) return TRUE;
  MessageBox(OutcomeTextOf(OutcomeText::kBadMacAddress), kAppCaption, MB_ICONERROR);
  m_edMacAddress.SetFocus();
  return FALSE;
}

BOOL CCommSetupDlg::SaveProfile() {
  CTaplineFile& file = *m_pCommFile;
  // IPv6 is saved as 1 and IPv4 as 0. A stored value such as 2, which the dialog shows as IPv6, is
  // therefore saved back as 1.
  const int nIpVersion = m_btnIpv6.GetCheck() == BST_CHECKED ? 1 : 0;
  // A failed write stops the save at once. Values written before it stay changed in the file
  // object, and Save is not reached.
  if (!file.SetInt(ProfileSection(), kIpVersionKey, &nIpVersion)) return FALSE;
  char szText[kTextBufferSize] = {};
  m_edHostName.GetWindowText(szText, sizeof szText);
  if (!file.SetString(ProfileSection(), kHostNameKey, szText)) return FALSE;
  // ReadNumber gets each key's range, the same range that set the box's length in LoadProfile.
  const int nPort = ReadNumber(m_edPort, kPortNumberRange);
  if (!file.SetInt(ProfileSection(), kPortNumberKey, &nPort)) return FALSE;
  const int nConnWait = ReadNumber(m_edConnWait, kConnWaitTimeRange);
  if (!file.SetInt(ProfileSection(), kConnWaitTimeKey, &nConnWait)) return FALSE;
  const int nCommWait = ReadNumber(m_edCommWait, kCommWaitTimeRange);
  if (!file.SetInt(ProfileSection(), kCommWaitTimeKey, &nCommWait)) return FALSE;
  m_edPermitId.GetWindowText(szText, sizeof szText);
  if (!file.SetString(ProfileSection(), kPermitIdKey, szText)) return FALSE;
  // Written when given, or emptied when the profile had one: a profile that never had
  // one saves exactly as before.
  m_edMacAddress.GetWindowText(szText, sizeof szText);
  // A result of 0 or more means the key exists in this section. Clearing the box of a profile that
  // has a MAC address writes an empty string, while a profile without one gets no new key.
  if (szText[0] != '\0' || file.FindRecord(ProfileSection(), kMacAddressKey) >= 0) {
    if (!file.SetString(ProfileSection(), kMacAddressKey, szText)) return FALSE;
  }
  // Save runs only after every value has been set without failure.
  return file.Save();
}
