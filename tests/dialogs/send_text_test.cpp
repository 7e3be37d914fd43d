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
#include "tests/support/DialogRun.h"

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

// The box's whole text, however long.
std::string BoxText(const CDialogRun& run) {
  const HWND hBox = run.Item(IDC_SEND_TEXT_BOX);
  std::string strText(static_cast<std::size_t>(::GetWindowTextLengthA(hBox)) + 1, '\0');
  strText.resize(static_cast<std::size_t>(
      ::GetWindowTextA(hBox, &strText[0], static_cast<int>(strText.size()))));
  return strText;
}

// A long text in short: its runs of one character or of line ends, such as "<,CRLF*93,z,b*4000,>".
std::string Runs(const std::string& strText) {
  std::string strRuns;
  for (std::size_t i = 0; i < strText.size();) {
    const bool bLineEnd = strText.compare(i, 2, "\r\n") == 0;
    const std::size_t nUnit = bLineEnd ? 2 : 1;
    std::size_t nCount = 0;
    const std::string strUnit = strText.substr(i, nUnit);
    while (i < strText.size() && strText.compare(i, nUnit, strUnit) == 0) {
      i += nUnit;
      ++nCount;
    }
    if (!strRuns.empty()) strRuns += ',';
    strRuns += bLineEnd ? "CRLF" : strUnit;
    if (nCount > 1) strRuns += "*" + std::to_string(nCount);
  }
  return strRuns;
}

std::string Repeat(const std::string& strPart, int nTimes) {
  std::string strText;
  for (int i = 0; i < nTimes; ++i) strText += strPart;
  return strText;
}

// A real key, alone or with Ctrl held.
struct Stroke {
  WORD vk;
  bool ctrl;
};

const Stroke kPaste = {'V', true};

struct LimitCase {
  const char* name;
  std::string before;     // in the box before the strokes
  std::string clipboard;  // what Ctrl+V pastes
  std::vector<Stroke> strokes;
  std::string after;  // the box's text after them, as it is handed over
  const char* line;   // while it is sent
};

// The limit counts characters as the positions and the progress count do, a line end as
// one: what fits is taken whole, and what a paste or a key puts in beyond it is cut from
// the end of what it put in.
TEST(SendTextBox, TheLimitCountsALineEndAsOneCharacter) {
  const std::string strFull = Repeat("abc\r\n", 1024);  // 4,096 characters, 5,120 bytes
  const std::string strMiddle = "<" + std::string(4000, 'b') + ">";
  const std::string strAlmost(4095, 'c');
  const LimitCase cases[] = {
      {"WholeTextOfTheLimit", "", strFull, {kPaste}, strFull, "送信中（0 / 4096 文字）"},
      {"PasteBeyondTheLimit",
       "",
       "x\ty\r\n" + std::string(5000, 'a'),
       {kPaste},
       "x\ty\r\n" + std::string(4092, 'a'),
       "送信中（0 / 4096 文字）"},
      // The caret stays after what the paste kept: a letter typed there is refused at the
      // limit and taken after a backspace.
      {"PasteIntoTheMiddle",
       strMiddle,
       Repeat("\r\n", 200),
       {{VK_HOME, true}, {VK_RIGHT, false}, kPaste, {'Z', false}, {VK_BACK, false}, {'Z', false}},
       "<" + Repeat("\r\n", 93) + "z" + strMiddle.substr(1),
       "送信中（0 / 4096 文字）"},
      {"EnterAsTheLastCharacter",
       strAlmost,
       "",
       {{VK_END, true}, {VK_RETURN, false}, {VK_RETURN, false}, {'D', false}},
       strAlmost + "\r\n",
       "送信中（0 / 4096 文字）"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingSender sender;
    CSendTextDlg dlg(sender);
    sender.m_pDlg = &dlg;
    if (!c.clipboard.empty()) {
      ASSERT_TRUE(PutOnClipboard(c.clipboard));
    }
    CDialogRun run(dlg);
    ASSERT_TRUE(run.WaitForFocus(IDC_SEND_TEXT_BOX));
    ::SendMessageA(run.Item(IDC_SEND_TEXT_BOX), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(c.before.c_str()));
    for (const Stroke& stroke : c.strokes) {
      if (stroke.ctrl) {
        run.PressWithCtrl(stroke.vk);
      } else {
        run.PressKey(stroke.vk);
      }
    }
    // The click comes after the strokes: what it sends is what they left.
    run.Click(IDOK);
    ASSERT_TRUE(WaitFor([&] { return Line(run) == c.line; })) << Line(run);
    EXPECT_EQ(Runs(BoxText(run)), Runs(c.after));
    run.Click(IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowEnabled(run.Item(IDOK)) != FALSE; }));
    run.Click(IDCANCEL);
    EXPECT_EQ(run.Result(), IDCANCEL);
    ASSERT_EQ(sender.m_texts.size(), 1u);
    EXPECT_EQ(Runs(sender.m_texts[0]), Runs(c.after));
  }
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
