// The dialog templates as the window system builds them: caption, size, font and
// styles of each dialog, and every control in template order (which is the tab order)
// with its class, styles, place, size and text.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/support/DialogRun.h"

namespace {

// Answers only WM_INITDIALOG, with TRUE so the dialog manager sets the default focus; every other
// message gets default dialog handling, so the controls are exactly as the system builds them from
// the template.
INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The zeroed 64-byte buffer means a failed GetClassNameA gives an empty string, and a longer class
// name comes back cut short.
std::string ClassOf(HWND hWnd) {
  char szClass[64] = {};
  ::GetClassNameA(hWnd, szClass, sizeof szClass);
  return szClass;
}

// One expected control. x, y, width and height are dialog units, converted with MapDialogRect
// before they are compared. A null text means the control's text is not checked.
struct Item {
  int id;
  const char* cls;
  DWORD style;  // the control's own style bits and WS_TABSTOP, WS_GROUP
  int x, y, width, height;
  const char* text;
};

// The name becomes the test's suffix. width and height are the client area in dialog units. The
// items are listed in template order and compared one by one with the child windows in the order
// GW_HWNDNEXT walks them.
struct Template {
  const char* name;
  int id;
  const char* caption;
  int width, height;
  std::vector<Item> items;
};

// The styles that a template sets for a control, as far as the window system keeps them.
const DWORD kItemStyleMask = 0xFFFF | WS_TABSTOP | WS_GROUP;

// A group box carries neither WS_TABSTOP nor WS_GROUP, and the masked compare requires both to be
// clear.
const DWORD kGroupBox = BS_GROUPBOX;
const DWORD kLabel = SS_LEFT | WS_GROUP;
const DWORD kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP;
const DWORD kOwnerDraw = BS_OWNERDRAW | WS_TABSTOP;
const DWORD kNumberBox = ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP;

// Each entry given to testing::Values in INSTANTIATE_TEST_SUITE_P runs IsBuiltAsSpecified once as
// its own test.
class DialogTemplate : public testing::TestWithParam<Template> {};

TEST_P(DialogTemplate, IsBuiltAsSpecified) {
  const Template& t = GetParam();
  // Created modeless, with no parent and no message loop: the call returns once WM_INITDIALOG is
  // handled, and the test reads the windows directly.
  HWND hDlg = ::CreateDialogParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(t.id), nullptr,
                                   QuietDialogProc, 0);
  ASSERT_NE(hDlg, nullptr);
  EXPECT_EQ(TextOf(hDlg), t.caption);
  const DWORD style = static_cast<DWORD>(::GetWindowLongA(hDlg, GWL_STYLE));
  // Each required bit is checked on its own, and the hex bit printed on failure names the one that
  // is missing.
  for (DWORD bit : {DWORD{WS_POPUP}, DWORD{WS_CAPTION}, DWORD{WS_SYSMENU}}) {
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  }
  // The dialog cannot be resized, minimised or maximised, and it is not shown on creation.
  EXPECT_EQ(style & (WS_VISIBLE | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
  EXPECT_TRUE(::GetWindowLongA(hDlg, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  // MapDialogRect turns dialog units into pixels with the dialog's own font. Since the template
  // size is the client area, only right and bottom are compared; the client rectangle's left and
  // top are zero.
  RECT size = {0, 0, t.width, t.height};
  ::MapDialogRect(hDlg, &size);
  RECT client;
  ::GetClientRect(hDlg, &client);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);
  LOGFONTA lf = {};
  ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(hDlg, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  EXPECT_STREQ(lf.lfFaceName, "Meiryo UI");
  HDC hdc = ::GetDC(hDlg);
  // A negative height is the character height without internal leading. For 9 points at 96 pixels
  // per inch, MulDiv(9, 96, 72) is 12, so lfHeight must be -12.
  EXPECT_EQ(lf.lfHeight, -::MulDiv(9, ::GetDeviceCaps(hdc, LOGPIXELSY), 72));
  ::ReleaseDC(hDlg, hdc);

  std::vector<HWND> children;
  for (HWND h = ::GetWindow(hDlg, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    children.push_back(h);
  }
  // The count must match before children[i] is indexed; ASSERT ends the test here otherwise.
  ASSERT_EQ(children.size(), t.items.size());
  for (size_t i = 0; i < t.items.size(); ++i) {
    const Item& item = t.items[i];
    HWND hItem = children[i];
    SCOPED_TRACE(item.id);
    EXPECT_EQ(::GetDlgCtrlID(hItem), item.id);
    EXPECT_EQ(ClassOf(hItem), item.cls);
    // The mask drops bits such as WS_CHILD and WS_VISIBLE. A label compares equal to kLabel only
    // if WS_TABSTOP is clear and WS_GROUP is set.
    EXPECT_EQ(::GetWindowLongA(hItem, GWL_STYLE) & kItemStyleMask, item.style);
    if (item.text != nullptr) {
      EXPECT_EQ(TextOf(hItem), item.text);
    }
    // The dialog manager converts place and size each on its own.
    RECT units = {item.x, item.y, item.width, item.height};
    ::MapDialogRect(hDlg, &units);
    // GetWindowRect gives screen coordinates; mapping both corners from the screen (null) to the
    // dialog gives client coordinates, the space the template positions use.
    RECT actual;
    ::GetWindowRect(hItem, &actual);
    ::MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_EQ(actual.left, units.left);
    EXPECT_EQ(actual.top, units.top);
    // An icon control takes the size of its icon.
    if ((item.style & SS_TYPEMASK) == SS_ICON && item.cls == std::string("Static")) continue;
    // units.right holds the converted width, not a right edge, because x, y, width and height were
    // mapped each on its own.
    EXPECT_EQ(actual.right - actual.left, units.right);
    // A drop-down list keeps the height of its closed box; its list is the rest.
    if (item.cls != std::string("ComboBox")) {
      EXPECT_EQ(actual.bottom - actual.top, units.bottom);
    }
  }
  ::DestroyWindow(hDlg);
}

// The lambda names each test after Template::name, for example the SendText entry as
// IsBuiltAsSpecified/SendText. Names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogTemplate,
    testing::Values(
        Template{"AboutBox",
                 IDD_ABOUTBOX,
                 "アプリ情報",
                 219,
                 62,
                 {
                     {IDC_ABOUT_ICON, "Static", SS_ICON, 9, 8, 20, 20, nullptr},
                     {IDC_ABOUT_TITLE, "Static", SS_LEFT | SS_NOPREFIX | WS_GROUP, 36, 10, 132, 18,
                      "遠隔キーボードクライアント\nver 2.0.1"},
                     {IDC_ABOUT_COPYRIGHT, "Static", kLabel, 36, 35, 168, 8, nullptr},
                     {IDC_ABOUT_WEB_ADDRESS, "Static", SS_LEFT | SS_NOTIFY | WS_GROUP, 36, 45, 168,
                      8, nullptr},
                     {IDOK, "Button", kOwnerDraw | WS_GROUP, 172, 8, 38, 17, "閉じる"},
                 }},
        Template{
            "CommonSettings",
            IDD_COMMON_SETUP,
            "遠隔キーボードクライアント共通設定",
            287,
            143,
            {
                {IDC_COMMON_COMM_GROUP, "Button", kGroupBox, 14, 10, 259, 65, "通信共通設定"},
                {IDC_RECV_WAIT_LABEL, "Static", kLabel, 25, 23, 54, 8, "強制中断待機時間"},
                {IDC_RECV_WAIT, "Edit", kNumberBox, 83, 22, 27, 14, ""},
                {IDC_RECV_WAIT_RANGE, "Static", kLabel, 113, 23, 48, 8, "分（0～1440）"},
                {IDC_LOG_DIR_LABEL, "Static", kLabel, 25, 41, 44, 8, "ログ格納フォルダ"},
                {IDC_SELECT_FOLDER, "Button", kOwnerDraw, 237, 40, 26, 14, "選択"},
                {IDC_LOG_DIR, "Edit", ES_AUTOHSCROLL | WS_TABSTOP, 83, 40, 152, 14, ""},
                {IDC_WRITE_LOG, "Button", kCheckBox, 84, 58, 55, 10, "ログを記録する"},
                {IDC_LOG_LEVEL, "ComboBox", CBS_DROPDOWNLIST | WS_TABSTOP, 189, 58, 46, 87,
                 nullptr},
                {IDC_COMMON_KEYBOARD_GROUP, "Button", kGroupBox, 14, 77, 260, 41, "キーボード設定"},
                {IDC_PERMIT_PHYSICAL, "Button", kCheckBox, 25, 88, 103, 10,
                 "物理キーボードの使用を許可する"},
                {IDC_PERMIT_BEEP, "Button", kCheckBox, 25, 100, 88, 10, "キー押下時に音を出力する"},
                {IDOK, "Button", kOwnerDraw, 170, 122, 50, 16, "設定"},
                {IDCANCEL, "Button", kOwnerDraw, 224, 122, 50, 16, "キャンセル"},
            }},
        Template{
            "ConnectionSettings",
            IDD_COMM_SETUP,
            "遠隔キーボードクライアント通信設定",
            307,
            156,
            {
                {IDC_COMM_LAN_GROUP, "Button", kGroupBox, 14, 10, 278, 119, "有線/無線LAN通信設定"},
                {IDC_COMM_IP_GROUP, "Button", kGroupBox, 23, 23, 43, 39, "IPバージョン"},
                {IDC_IPV4, "Button", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 30, 34, 30, 10,
                 "IPv4"},
                {IDC_IPV6, "Button", BS_AUTORADIOBUTTON, 30, 47, 30, 10, "IPv6"},
                {IDC_HOST_NAME_LABEL, "Static", kLabel, 74, 23, 23, 8, "ホスト名"},
                {IDC_HOST_NAME, "Edit", ES_AUTOHSCROLL | WS_TABSTOP, 126, 22, 99, 14, ""},
                {IDC_PORT_LABEL, "Static", kLabel, 74, 40, 30, 8, "ポート番号"},
                {IDC_PORT, "Edit", kNumberBox, 126, 39, 33, 14, ""},
                {IDC_PORT_RANGE, "Static", kLabel, 162, 40, 61, 8, "（49512～65535）"},
                {IDC_CONN_WAIT_LABEL, "Static", kLabel, 74, 57, 41, 8, "接続待機時間"},
                {IDC_CONN_WAIT, "Edit", kNumberBox, 126, 56, 19, 14, ""},
                {IDC_CONN_WAIT_UNIT, "Static", kLabel, 150, 57, 40, 8, "秒（0～60）"},
                {IDC_COMM_WAIT_LABEL, "Static", kLabel, 74, 74, 41, 8, "応答待機時間"},
                {IDC_COMM_WAIT, "Edit", kNumberBox, 126, 73, 19, 14, ""},
                {IDC_COMM_WAIT_UNIT, "Static", kLabel, 150, 74, 40, 8, "秒（0～60）"},
                {IDC_PERMIT_ID_LABEL, "Static", kLabel, 74, 91, 48, 8, "操作許可識別子"},
                // A password box: the identifier is a secret.
                {IDC_PERMIT_ID, "Edit", ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP, 126, 90, 99, 14,
                 ""},
                {IDC_PERMIT_ID_HINT, "Static", kLabel, 228, 91, 59, 8, "（英数20文字まで）"},
                {IDC_MAC_ADDRESS_LABEL, "Static", kLabel, 74, 108, 41, 8, "MACアドレス"},
                {IDC_MAC_ADDRESS, "Edit", ES_AUTOHSCROLL | WS_TABSTOP, 126, 107, 99, 14, ""},
                {IDC_MAC_ADDRESS_HINT, "Static", kLabel, 228, 108, 59, 8, "（起動信号用、任意）"},
                {IDOK, "Button", kOwnerDraw, 188, 133, 50, 18, "設定"},
                {IDCANCEL, "Button", kOwnerDraw, 242, 133, 50, 18, "キャンセル"},
            }},
        Template{"SendText",
                 IDD_SEND_TEXT,
                 "文字列を送信",
                 300,
                 174,
                 {
                     // Enter in the box makes a new line instead of pressing a button.
                     {IDC_SEND_TEXT_BOX, "Edit",
                      ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_TABSTOP,
                      7, 7, 286, 112, ""},
                     {IDC_SEND_TEXT_PROGRESS, "msctls_progress32", 0, 7, 124, 286, 9, nullptr},
                     {IDC_SEND_TEXT_RESULT, "Static", SS_LEFT | SS_NOPREFIX, 7, 137, 286, 12, ""},
                     {IDOK, "Button", kOwnerDraw, 189, 153, 50, 16, "送信"},
                     {IDCANCEL, "Button", kOwnerDraw, 243, 153, 50, 16, "キャンセル"},
                 }}),
    [](const testing::TestParamInfo<Template>& info) { return std::string(info.param.name); });

}  // namespace
