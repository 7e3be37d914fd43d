// The send-text window on its own, with a sender that only records, driven with real keys
// and clicks: editing (Enter, paste, the limit), the check before sending, what it hands
// to the sender, and its buttons while a text is sent and while none is.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/SendTextDlg.h"
#include "resources/resource.h"
#include "tests/dialogs/DialogRun.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0);

// Takes every text and reports a cancel at once as the end of the sending. Runs on the
// window's thread; the test reads it once the window has ended.
class CRecordingSender : public CTextSender {
 public:
  bool StartSendingText(const std::string& strText) override {
    m_texts.push_back(strText);
    return true;
  }
  void CancelSendingText() override {
    ++m_nCancels;
    m_pDlg->ShowOutcome("送信を中止しました", false, 0);
  }

  CSendTextDlg* m_pDlg = nullptr;
  std::vector<std::string> m_texts;
  int m_nCancels = 0;
};

class SendTextWindow : public testing::Test {
 protected:
  SendTextWindow() : m_dlg(m_sender) { m_sender.m_pDlg = &m_dlg; }

  CRecordingSender m_sender;
  CSendTextDlg m_dlg;
};

std::string Line(const CDialogRun& run) { return TextOf(run.Item(IDC_SEND_TEXT_RESULT)); }

bool ReadOnly(const CDialogRun& run) {
  return (::GetWindowLongA(run.Item(IDC_SEND_TEXT_BOX), GWL_STYLE) & ES_READONLY) != 0;
}

// Real key strokes with Ctrl held.
void PressWithCtrl(WORD vk) {
  INPUT in[4] = {};
  for (INPUT& one : in) one.type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[3].ki.wVk = VK_CONTROL;
  in[1].ki.wVk = in[2].ki.wVk = vk;
  in[2].ki.dwFlags = in[3].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(4, in, sizeof(INPUT));
}

bool PutOnClipboard(const std::string& strText) {
  if (!::OpenClipboard(nullptr)) return false;
  ::EmptyClipboard();
  HGLOBAL hText = ::GlobalAlloc(GMEM_MOVEABLE, strText.size() + 1);
  std::memcpy(::GlobalLock(hText), strText.c_str(), strText.size() + 1);
  ::GlobalUnlock(hText);
  const bool bSet = ::SetClipboardData(CF_TEXT, hText) != nullptr;
  ::CloseClipboard();
  return bSet;
}

TEST_F(SendTextWindow, EnterMakesANewLineAndSendHandsTheTextOver) {
  CDialogRun run(m_dlg);
  ASSERT_NE(run.Window(), nullptr);
  EXPECT_EQ(TextOf(run.Window()), "文字列を送信");
  ASSERT_TRUE(run.WaitForFocus(IDC_SEND_TEXT_BOX)) << "the box has the focus when shown";

  run.Type("ab");
  run.PressKey(VK_RETURN);
  run.Type("cd");
  ASSERT_TRUE(WaitFor([&] { return TextOf(run.Item(IDC_SEND_TEXT_BOX)) == "ab\r\ncd"; }))
      << TextOf(run.Item(IDC_SEND_TEXT_BOX));
  EXPECT_EQ(Line(run), "") << "Enter sent nothing";

  // A line end is one character: one Enter.
  run.Click(IDOK);
  ASSERT_TRUE(WaitFor([&] { return Line(run) == "送信中（0 / 5 文字）"; })) << Line(run);
  EXPECT_FALSE(::IsWindowEnabled(run.Item(IDOK)));
  EXPECT_TRUE(ReadOnly(run));

  // Cancel while sending stops the sending and keeps the window.
  run.Click(IDCANCEL);
  ASSERT_TRUE(WaitFor([&] { return Line(run) == "送信を中止しました"; })) << Line(run);
  EXPECT_TRUE(::IsWindowEnabled(run.Item(IDOK)));
  EXPECT_FALSE(ReadOnly(run));
  EXPECT_FALSE(run.Ended());

  // With nothing being sent, cancel closes it.
  run.Click(IDCANCEL);
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(m_sender.m_texts, std::vector<std::string>{"ab\r\ncd"});
  EXPECT_EQ(m_sender.m_nCancels, 1);
}

TEST_F(SendTextWindow, TwoQuickClicksOnCancelStopTheSendingAndThenClose) {
  CDialogRun run(m_dlg);
  ASSERT_TRUE(run.WaitForFocus(IDC_SEND_TEXT_BOX));
  run.Type("ab");
  run.Click(IDOK);
  ASSERT_TRUE(WaitFor([&] { return Line(run) == "送信中（0 / 2 文字）"; })) << Line(run);
  run.Click(IDCANCEL, 2);
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(m_sender.m_nCancels, 1);
  EXPECT_EQ(m_sender.m_texts, std::vector<std::string>{"ab"});
}

TEST_F(SendTextWindow, PasteTakesTabsAndLineEndsUpToTheLimit) {
  const std::string strPasted = "x\ty\r\n" + std::string(5000, 'a');
  ASSERT_TRUE(PutOnClipboard(strPasted));
  CDialogRun run(m_dlg);
  ASSERT_TRUE(run.WaitForFocus(IDC_SEND_TEXT_BOX));
  run.Click(IDC_SEND_TEXT_BOX);
  PressWithCtrl('V');
  const std::string strKept = strPasted.substr(0, CSendTextDlg::kMaxTextChars);
  ASSERT_TRUE(WaitFor([&] {
    return ::GetWindowTextLengthA(run.Item(IDC_SEND_TEXT_BOX)) == CSendTextDlg::kMaxTextChars;
  })) << ::GetWindowTextLengthA(run.Item(IDC_SEND_TEXT_BOX));
  run.Click(IDOK);
  // CR LF is one character of the count.
  ASSERT_TRUE(WaitFor([&] { return Line(run) == "送信中（0 / 4095 文字）"; })) << Line(run);
  run.Click(IDCANCEL);
  ASSERT_TRUE(WaitFor([&] { return ::IsWindowEnabled(run.Item(IDOK)) != FALSE; }));
  run.Click(IDCANCEL);
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(m_sender.m_texts, std::vector<std::string>{strKept});
}

TEST_F(SendTextWindow, TextThatNoKeyTypesIsRefusedAndKept) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"abかな", "送信できない文字があります: 3文字目の「か」"},
      {"a\r\nb\x01z", "送信できない文字があります: 4文字目の「\\x01」"},
      {"Ｔｅｘｔ", "送信できない文字があります: 1文字目の「Ｔ」"},
  };
  CDialogRun run(m_dlg);
  ASSERT_NE(run.Window(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ::SendMessageA(run.Item(IDC_SEND_TEXT_BOX), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text));
    run.Click(IDOK);
    ASSERT_TRUE(WaitFor([&] { return Line(run) == c.line; })) << Line(run);
    EXPECT_TRUE(WaitFor([&] { return Repainted(run.Item(IDC_SEND_TEXT_RESULT)).Contains(kRed); }));
    EXPECT_EQ(TextOf(run.Item(IDC_SEND_TEXT_BOX)), c.text);
    EXPECT_TRUE(::IsWindowEnabled(run.Item(IDOK)));
  }
  run.Click(IDCANCEL);
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_TRUE(m_sender.m_texts.empty()) << "nothing was handed over";
}

TEST_F(SendTextWindow, EscapeDoesNothingAndEnterOnCancelCancels) {
  CDialogRun run(m_dlg);
  ASSERT_TRUE(run.WaitForFocus(IDC_SEND_TEXT_BOX));
  run.Type("a");
  run.PressKey(VK_ESCAPE);
  // Keys after Escape still reach the box: the window is open.
  run.Type("b");
  ASSERT_TRUE(WaitFor([&] { return TextOf(run.Item(IDC_SEND_TEXT_BOX)) == "ab"; }))
      << TextOf(run.Item(IDC_SEND_TEXT_BOX));
  EXPECT_FALSE(run.Ended());

  // Tab goes from the box to the send button and on to cancel, where Enter cancels.
  run.PressKey(VK_TAB);
  ASSERT_TRUE(run.WaitForFocus(IDOK));
  run.PressKey(VK_TAB);
  ASSERT_TRUE(run.WaitForFocus(IDCANCEL));
  run.PressKey(VK_RETURN);
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_TRUE(m_sender.m_texts.empty());
}

}  // namespace
