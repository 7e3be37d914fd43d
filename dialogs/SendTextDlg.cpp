#include "dialogs/SendTextDlg.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "controls/Colors.h"
#include "controls/ControlLook.h"
#include "keyboard/CharTable.h"
#include "remote/OutcomeMeaning.h"
#include "resources/resource.h"

void CSendTextBox::SetMaxChars(std::size_t nMaxChars) {
  m_nMaxChars = nMaxChars;
  m_strText.clear();
  // The box's own limit counts a line end (CR LF) as two, and may count a double-byte
  // character as two: it lets in twice the characters, and KeepWithinLimit counts them.
  LimitText(static_cast<int>(2 * nMaxChars));
}

LRESULT CSendTextBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
  if (message == WM_SETTEXT) KeepWithinLimit();
  return result;
}

BOOL CSendTextBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
  if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) KeepWithinLimit();
  return FALSE;
}

void CSendTextBox::KeepWithinLimit() {
  const std::string strText = GetWindowTextString(*this);
  const std::vector<std::size_t> starts =
      keyboard::CharStarts(strText.data(), strText.size(), keyboard::TextCoding::kShiftJis);
  const std::size_t nChars = starts.size();
  if (nChars <= m_nMaxChars) {
    m_strText = strText;
    return;
  }
  // The change lies between the bytes it left as they were at the start and at the end.
  const std::size_t nShorter = std::min(strText.size(), m_strText.size());
  std::size_t nSameStart = 0;
  while (nSameStart < nShorter && strText[nSameStart] == m_strText[nSameStart]) ++nSameStart;
  std::size_t nSameEnd = 0;
  while (nSameEnd < nShorter - nSameStart &&
         strText[strText.size() - 1 - nSameEnd] == m_strText[m_strText.size() - 1 - nSameEnd]) {
    ++nSameEnd;
  }
  // In characters: the first that the change touches, and the first after it.
  const std::size_t nFirst = static_cast<std::size_t>(
      std::upper_bound(starts.begin(), starts.end(), nSameStart) - starts.begin() - 1);
  const std::size_t nAfter = static_cast<std::size_t>(
      std::lower_bound(starts.begin(), starts.end(), strText.size() - nSameEnd) - starts.begin());
  const std::size_t nCut = std::min(nChars - m_nMaxChars, nAfter - nFirst);
  const std::size_t nCutFrom = starts[nAfter - nCut];
  const std::size_t nCutTo = nAfter < nChars ? starts[nAfter] : strText.size();

  // The caret stays where the change ended: the text after it goes in first, then the
  // text before it at its start.
  SetWindowText(strText.substr(nCutTo).c_str());
  SetSel(0, 0);
  ReplaceSel(strText.substr(0, nCutFrom).c_str());
  m_strText = GetWindowTextString(*this);
}

CSendTextDlg::CSendTextDlg(CTextSender& sender) : CDialogEx(IDD_SEND_TEXT), m_sender(sender) {}

void CSendTextDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEND_TEXT_BOX, m_edText);
  DDX_Control(pDX, IDC_SEND_TEXT_PROGRESS, m_progress);
  DDX_Control(pDX, IDC_SEND_TEXT_RESULT, m_stResult);
  DDX_Control(pDX, IDOK, m_btnSend);
  DDX_Control(pDX, IDCANCEL, m_btnCancel);
}

BOOL CSendTextDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  SetBackgroundColor(colors::kSettingsFace);
  m_stResult.SetFormat(DT_LEFT | DT_SINGLELINE);
  m_stResult.SetBackColor(colors::kSettingsFace);
  m_stResult.SetTextColor(colors::kBlack);
  m_stResult.Invalidate();
  m_btnSend.SetBackColor(colors::kConfirmButtonFace);
  m_btnSend.Invalidate();
  m_btnCancel.SetBackColor(colors::kPlainButtonFace);
  m_btnCancel.Invalidate();
  m_edText.SetMaxChars(kMaxTextChars);
  // The system puts the focus in the box, the first control.
  return TRUE;
}

BOOL CSendTextDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) return TRUE;
  return CDialogEx::PreTranslateMessage(pMsg);
}

void CSendTextDlg::OnOK() {
  if (m_bSending) return;
  std::string strText(static_cast<std::size_t>(m_edText.GetWindowTextLength()) + 1, '\0');
  strText.resize(static_cast<std::size_t>(
      m_edText.GetWindowText(&strText[0], static_cast<int>(strText.size()))));
  if (strText.empty()) return;

  // Checked before anything is sent; CapsLock changes which keys go, never how many.
  std::vector<keyboard::KeyCombo> combos;
  keyboard::UntypableChar bad;
  if (!keyboard::TextToKeyCombos(strText.data(), strText.size(), keyboard::TextCoding::kShiftJis,
                                 false, &combos, &bad)) {
    ShowLine(UntypableText(bad.position, bad.name).c_str(), true);
    return;
  }
  if (!m_sender.StartSendingText(strText)) return;
  SetSending(true);
  ShowProgress(0, combos.size());
}

void CSendTextDlg::OnCancel() {
  if (m_bSending) {
    m_sender.CancelSendingText();
    return;
  }
  CDialogEx::OnCancel();
}

void CSendTextDlg::ShowProgress(std::size_t nDone, std::size_t nTotal) {
  m_progress.SendMessage(PBM_SETRANGE32, 0, static_cast<LPARAM>(nTotal));
  m_progress.SendMessage(PBM_SETPOS, nDone);
  ShowLine(CountedText("送信中", nDone, nTotal, kCharacterUnit).c_str(), false);
}

void CSendTextDlg::ShowOutcome(const char* pszText, bool bFailure, std::size_t nDone) {
  m_progress.SendMessage(PBM_SETPOS, nDone);
  ShowLine(pszText, bFailure);
  SetSending(false);
}

void CSendTextDlg::ShowLine(const char* pszText, bool bFailure) {
  m_stResult.SetTextColor(bFailure ? colors::kFailureText : colors::kBlack);
  m_stResult.SetWindowText(pszText);
  m_stResult.Invalidate();
}

void CSendTextDlg::SetSending(bool bSending) {
  m_bSending = bSending;
  m_edText.SendMessage(EM_SETREADONLY, bSending);
  // The focus must not stay on a button that cannot be pressed.
  if (bSending && ::GetFocus() == m_btnSend.m_hWnd) m_btnCancel.SetFocus();
  m_btnSend.EnableWindow(!bSending);
}
