// The send-text window: a text typed or pasted into a box and sent to the server as key
// presses, one per character, with a bar and a line that follow the sending and say how it
// ended. The window edits, checks and shows; its owner carries the text and reports back.
#pragma once

#include <cstddef>
#include <string>

#include "controls/CustomButton.h"
#include "controls/CustomStatic.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"

// What the send-text window asks of its owner, on the window's thread.
class CTextSender {
 public:
  virtual ~CTextSender() = default;
  // Starts sending strText (in code page 932; every character of it is typable). False
  // when nothing started; the sender has then shown why with ShowOutcome, unless it
  // ignores the send as it ignores a click. Once started, the sender reports with
  // ShowProgress and ends with ShowOutcome.
  virtual bool StartSendingText(const std::string& strText) = 0;
  // Asks the sending in progress to stop after the key in flight.
  virtual void CancelSendingText() = 0;
};

// The send-text window's box. It takes at most the characters set, counted as the positions
// and the progress count them (a line end is one); what a change puts in beyond them is cut
// from the end of what it put in, as an edit box cuts what exceeds its own limit.
class CSendTextBox : public CEdit {
 public:
  // For the box just bound: its limit, and no text yet.
  void SetMaxChars(std::size_t nMaxChars);

 protected:
  // Text set with WM_SETTEXT, which a multi-line box does not report with EN_CHANGE.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // EN_CHANGE, which every edit by the user brings; the window gets it too.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  void KeepWithinLimit();

  std::size_t m_nMaxChars = 0;
  // The text after the last change, within the limit.
  std::string m_strText;
};

class CSendTextDlg : public CDialogEx {
 public:
  // The most characters the box takes, counted as the positions and the progress count
  // them: a line end is one.
  static constexpr int kMaxTextChars = 4096;

  explicit CSendTextDlg(CTextSender& sender);

  // What the counts of the window's lines count: the characters of the text.
  static constexpr char kCharacterUnit[] = "文字";

  // For the sender. nDone of nTotal characters have arrived.
  void ShowProgress(std::size_t nDone, std::size_t nTotal);
  // The sending has ended, or could not start, as pszText says (in red for a failure),
  // with nDone characters arrived; the text can be edited and sent again.
  void ShowOutcome(const char* pszText, bool bFailure, std::size_t nDone);

  CSendTextBox m_edText;
  CWnd m_progress;
  CCustomStatic m_stResult;
  CCustomButton m_btnSend;
  CCustomButton m_btnCancel;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Escape is dropped, as in the program's other windows. (Enter makes a new line in the
  // box and presses a button that has the focus.)
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The send button.
  void OnOK() override;
  // The cancel button (and the close box): stops a sending in progress, or else closes
  // the window.
  void OnCancel() override;

 private:
  void ShowLine(const char* pszText, bool bFailure);
  // While a text is sent it cannot be edited or sent again.
  void SetSending(bool bSending);

  CTextSender& m_sender;
  bool m_bSending = false;
};
