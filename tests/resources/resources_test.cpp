// The compiled resources as the program sees them: the main window built from its
// template, with every key at its place and caption, and the strings, icon and manifest.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "keyboard/KeyTable.h"
#include "resources/AppCaption.h"
#include "resources/resource.h"
#include "resources/version.h"

namespace {

// Answers TRUE only to WM_INITDIALOG, which lets the dialog manager give the default focus. Every
// other message gets FALSE and so falls to default dialog handling, so no program logic touches
// the controls and the window stays as the template built it.
INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The buffer is zeroed first, so a failed call or a null window yields an empty string; texts of
// 256 bytes or more come back cut short.
std::string WindowText(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

// Same pattern as WindowText with a 64-byte buffer, enough for the system class names compared
// here.
std::string ClassName(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof(name));
  return name;
}

// The main window's template as stored, for what the window system changes on creation
// (the font's character set, the combo box's scroll bar, the edit box's border).
class DialogTemplate {
 public:
  // Reads the template from the running test executable itself; when it is not found data_ stays
  // null and IsExtended reports false.
  DialogTemplate() {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDD_TAPDECK_DIALOG), RT_DIALOG);
    if (found != nullptr)
      data_ = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  }

  // An extended template begins with the words 1 and 0xFFFF; the offsets used below assume that
  // layout.
  bool IsExtended() const { return data_ != nullptr && Word(0) == 1 && Word(2) == 0xFFFF; }
  // Version 2 + signature 2 + help id 4 + extended style 4 + style 4 bytes puts the item count at
  // 16; the rectangle follows at 18 to 25, so the menu field starts at 26.
  int ItemCount() const { return Word(16); }

  // Header: version, signature, help id, extended style, style, item count, rectangle; then
  // menu, class and title, then the font.
  BYTE FontCharset() const { return data_[SkipString(SkipString(SkipString(26))) + 5]; }

  // Style of the item with this id, or 0 when there is none.
  DWORD ItemStyle(int id) const {
    // After menu, class and title come point size (2), weight (2), italic (1) and character set
    // (1), so +6 is the first byte of the face name.
    size_t at = SkipString(SkipString(SkipString(26))) + 6;
    at = SkipString(at);  // font face
    for (int i = 0; i < ItemCount(); ++i) {
      // Each item starts on a 4-byte boundary: for example 130 rounds up to 132, while 132 stays.
      at = (at + 3) & ~size_t{3};
      // Help id, extended style, style, rectangle, id; then class, title and extra data.
      DWORD style = Dword(at + 8);
      // Item layout: help id at 0, extended style at 4, style at 8, four 16-bit coordinates at 12
      // to 19, a 32-bit id at 20, then the class field at 24.
      DWORD item_id = Dword(at + 20);
      // Skips the class and title fields, each a string or an ordinal.
      at = SkipString(SkipString(at + 24));
      // Extra data is a byte count word followed by that many bytes, so an item with none advances
      // by 2.
      at += 2 + Word(at);
      // The cursor has already moved past this item, so the loop can go on; the first item with
      // the id wins.
      if (static_cast<int>(item_id) == id) return style;
    }
    // A missing id and a real style of 0 look the same to callers.
    return 0;
  }

 private:
  // Resource data is little-endian, so the low byte comes first.
  WORD Word(size_t at) const { return static_cast<WORD>(data_[at] | data_[at + 1] << 8); }
  // The low word comes first, as in Word.
  DWORD Dword(size_t at) const { return Word(at) | static_cast<DWORD>(Word(at + 2)) << 16; }
  // A name or ordinal field: 0 (none), 0xFFFF and an ordinal, or a terminated string.
  size_t SkipString(size_t at) const {
    // An ordinal field is the 0xFFFF marker plus one word, 4 bytes in all. An empty field is a
    // single zero word and advances by 2.
    if (Word(at) == 0xFFFF) return at + 4;
    while (Word(at) != 0) at += 2;
    return at + 2;
  }

  // Points into the loaded module's resource data, which lives as long as the module; nothing here
  // frees it.
  const BYTE* data_ = nullptr;
};

class MainDialog : public testing::Test {
 protected:
  // The dialog is created once, modeless and without a parent, and every test in the fixture
  // shares it; on failure dialog_ stays null.
  static void SetUpTestSuite() {
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TAPDECK_DIALOG),
                                 nullptr, QuietDialogProc, 0);
  }
  // Destroys the dialog shared by the whole suite once all its tests have run.
  static void TearDownTestSuite() { DestroyWindow(dialog_); }

  // A null dialog fails each test at once and reports the creation error code.
  void SetUp() override { ASSERT_NE(dialog_, nullptr) << GetLastError(); }

  // Returns null for an id the template lacks; the style readers then report 0, so flag checks
  // fail instead of crashing.
  static HWND Item(int id) { return GetDlgItem(dialog_, id); }
  static LONG Style(int id) { return GetWindowLongA(Item(id), GWL_STYLE); }
  static LONG ExStyle(int id) { return GetWindowLongA(Item(id), GWL_EXSTYLE); }

  // Where a control of the template lands in the dialog's client area. The dialog manager
  // converts the position and the size each on its own, so they are mapped apart here.
  static void ExpectPlace(int id, int x, int y, int width, int height) {
    SCOPED_TRACE(id);
    // right and bottom carry the width and height here, so MapDialogRect scales them as lengths.
    // With x 4 and width 29, the right edge is mapped(4) + mapped(29), which can differ by
    // rounding from mapped(33).
    RECT units = {x, y, width, height};
    ASSERT_TRUE(MapDialogRect(dialog_, &units));
    RECT expected = {units.left, units.top, units.left + units.right, units.top + units.bottom};
    RECT actual;
    ASSERT_TRUE(GetWindowRect(Item(id), &actual));
    // GetWindowRect gives screen coordinates; mapping both corners from the screen puts them in
    // the dialog's client coordinates.
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
  }

  // Shared by every test of the fixture, set in SetUpTestSuite.
  static HWND dialog_;
};

HWND MainDialog::dialog_ = nullptr;

// The A-suffix calls below return text in the active code page, so the byte comparisons of the
// Japanese texts hold only under it.
TEST_F(MainDialog, RunsInCodePage932) { EXPECT_EQ(GetACP(), 932u); }

TEST_F(MainDialog, WindowFrameAndSize) {
  EXPECT_EQ(WindowText(dialog_), "遠隔キーボードクライアント");
  // Also checks that the caption equals kAppCaption from AppCaption.h.
  EXPECT_EQ(WindowText(dialog_), kAppCaption) << "the program's message boxes use the same";
  DWORD style = GetWindowLongA(dialog_, GWL_STYLE);
  // Each required bit is checked on its own, so a failure prints the missing bit in hex.
  const DWORD bits[] = {WS_POPUP, WS_VISIBLE, WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX};
  for (DWORD bit : bits) {
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  }
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
  EXPECT_TRUE(GetWindowLongA(dialog_, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);

  // The template's client size in dialog units; only right and bottom are compared because a
  // client rectangle always starts at 0,0.
  RECT expected = {0, 0, 574, 150};
  MapDialogRect(dialog_, &expected);
  RECT client;
  GetClientRect(dialog_, &client);
  EXPECT_EQ(client.right, expected.right);
  EXPECT_EQ(client.bottom, expected.bottom);
}

TEST_F(MainDialog, FontIsShiftJisMeiryoUi) {
  // WM_GETFONT returns the font the dialog manager created from the template's font entry.
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog_, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTA face = {};
  // GetObjectA returns the bytes written, 0 on failure.
  ASSERT_TRUE(GetObjectA(font, sizeof(face), &face));
  EXPECT_STREQ(face.lfFaceName, "Meiryo UI");
  DialogTemplate stored;
  // FontCharset and ItemStyle read offsets of the extended layout only.
  ASSERT_TRUE(stored.IsExtended());
  EXPECT_EQ(stored.FontCharset(), SHIFTJIS_CHARSET);
  // Five bar controls, 104 keys and two spacers, and nothing else.
  EXPECT_EQ(stored.ItemCount(), 111);
  EXPECT_EQ(stored.ItemStyle(IDC_STATUS) & WS_VSCROLL, 0u);
}

TEST_F(MainDialog, ConnectionBar) {
  EXPECT_EQ(ClassName(Item(IDC_CONNECT)), "Button");
  EXPECT_EQ(Style(IDC_CONNECT) & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_TRUE(Style(IDC_CONNECT) & WS_TABSTOP);
  EXPECT_EQ(WindowText(Item(IDC_CONNECT)), "");
  ExpectPlace(IDC_CONNECT, 4, 4, 29, 12);

  EXPECT_EQ(ClassName(Item(IDC_PROFILE)), "ComboBox");
  // The low two style bits hold the combo box type, so masking with 3 isolates it.
  EXPECT_EQ(Style(IDC_PROFILE) & 3, CBS_DROPDOWNLIST);
  EXPECT_TRUE(DialogTemplate().ItemStyle(IDC_PROFILE) & WS_VSCROLL);
  EXPECT_TRUE(Style(IDC_PROFILE) & WS_TABSTOP);
  // The template carries no list items: the program inserts the first one itself.
  EXPECT_EQ(SendMessageA(Item(IDC_PROFILE), CB_GETCOUNT, 0, 0), 0);

  EXPECT_EQ(ClassName(Item(IDC_EDIT_PROFILE)), "Button");
  EXPECT_EQ(Style(IDC_EDIT_PROFILE) & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_TRUE(Style(IDC_EDIT_PROFILE) & WS_TABSTOP);
  EXPECT_EQ(WindowText(Item(IDC_EDIT_PROFILE)), "編集");
  ExpectPlace(IDC_EDIT_PROFILE, 148, 4, 28, 12);

  EXPECT_EQ(ClassName(Item(IDC_FOCUS_HOLDER)), "Edit");
  // The edit is hidden, yet it is still checked for a tab stop.
  EXPECT_FALSE(IsWindowVisible(Item(IDC_FOCUS_HOLDER)));
  EXPECT_TRUE(DialogTemplate().ItemStyle(IDC_FOCUS_HOLDER) & WS_BORDER);
  EXPECT_TRUE(Style(IDC_FOCUS_HOLDER) & WS_TABSTOP);
  EXPECT_TRUE(Style(IDC_FOCUS_HOLDER) & ES_AUTOHSCROLL);
  ExpectPlace(IDC_FOCUS_HOLDER, 178, 4, 10, 12);

  EXPECT_EQ(ClassName(Item(IDC_STATUS)), "Static");
  EXPECT_EQ(Style(IDC_STATUS) & SS_TYPEMASK, SS_LEFT);
  EXPECT_TRUE(ExStyle(IDC_STATUS) & WS_EX_STATICEDGE);
  ExpectPlace(IDC_STATUS, 376, 4, 194, 12);
}

TEST_F(MainDialog, EveryKeyAndSpacerIsANotifyingStaticAtItsPlace) {
  struct Spacer {
    int id;
    keyboard::DialogRect place;
  };
  // The two spacers are listed here with their dialog-unit rectangles. Every key's id and place
  // come from KeyTable, so the table and the template must agree.
  std::vector<Spacer> controls = {{IDC_SPACER_LEFT, {5, 126, 57, 21}},
                                  {IDC_SPACER_RIGHT, {426, 104, 28, 21}}};
  for (const keyboard::KeyDef& key : keyboard::Keys()) controls.push_back({key.id, key.place});
  for (const Spacer& c : controls) {
    SCOPED_TRACE(c.id);
    // Stops this test at the first missing control, since the checks after it would query a null
    // window.
    ASSERT_NE(Item(c.id), nullptr);
    EXPECT_EQ(ClassName(Item(c.id)), "Static");
    EXPECT_TRUE(IsWindowVisible(Item(c.id)));
    EXPECT_EQ(Style(c.id) & SS_TYPEMASK, SS_CENTER);
    // SS_NOTIFY makes the static send click notifications to the dialog.
    EXPECT_TRUE(Style(c.id) & SS_NOTIFY);
    EXPECT_TRUE(Style(c.id) & WS_GROUP);
    // Both extended bits must be present; the mask ignores any others.
    EXPECT_EQ(ExStyle(c.id) & (WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME),
              WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME);
    ExpectPlace(c.id, c.place.x, c.place.y, c.place.width, c.place.height);
  }
  EXPECT_EQ(WindowText(Item(IDC_SPACER_LEFT)), "");
  EXPECT_EQ(WindowText(Item(IDC_SPACER_RIGHT)), "");
}

TEST_F(MainDialog, KeyCaptions) {
  const struct {
    int id;
    const char* caption;
  } cases[] = {
      {1012, "ESC"},
      {1026, "PrtSc"},
      {1029, "NumLock"},
      {1112, "キー状態更新"},
      {1086, "半角/全角"},
      {1032, "！\n１"},
      {1033, "”\n２"},
      {1038, "’\n７"},
      {1045, "\n０"},
      {1041, "＝\n－"},
      {1042, "～\n^"},
      {1044, "|\n￥"},
      {1097, "／"},
      {1100, "－"},
      {1047, "Ｑ"},
      {1057, "`\n@"},
      {1058, "{\n["},
      {1083, "Enter"},
      {1046, "CapsLock"},
      {1070, "＋\n；"},
      {1071, "＊\n："},
      {1059, "}\n]"},
      {1060, "Shift"},
      {1082, "＿\n￥"},
      {1093, "↑"},
      {1087, "Ctrl"},
      {1088, "■"},
      {1118, "無変換"},
      {1090, ""},
      {1119, "変換"},
      {1120, "カタカナ\nひらがな"},
      {1095, "→"},
      {1111, "．"},
      {1117, "再起動"},
      {1116, "電源\nOFF"},
      {1113, "Enter"},
  };
  // A caption with a line feed shows on two lines; 1090 expects no text, and 1045 starts with an
  // empty first line.
  for (const auto& c : cases) EXPECT_EQ(WindowText(Item(c.id)), c.caption) << c.id;
}

TEST_F(MainDialog, KeypadShowsItsNumLockOnCaptions) {
  // Each keypad key must show its NumLock-on caption as stored in the keyboard table, except the
  // decimal key.
  for (const keyboard::NumpadKey& key : keyboard::NumpadKeys()) {
    // The decimal key shows the full-width point; NumLock on later writes the ASCII one.
    std::string expected = key.id == IDC_KEY_NUM_DECIMAL ? "．" : key.on.caption;
    EXPECT_EQ(WindowText(Item(key.id)), expected) << key.id;
  }
}

TEST(Strings, SystemMenuAndProfileListTexts) {
  const struct {
    UINT id;
    const char* text;
  } cases[] = {{IDS_MENU_ABOUT, "アプリ情報(&A)"},
               {IDS_MENU_COMMON_SETUP, "共通設定(&U)"},
               {IDS_MENU_HELP, "ヘルプ(&H)"},
               {IDS_ADD_PROFILE, "（接続先を追加する）"},
               {IDS_MENU_WAKE, "起動信号を送信(&W)"}};
  for (const auto& c : cases) {
    char text[128] = {};
    // LoadStringA returns the characters copied and 0 when the id has no string; longer strings
    // would be cut at 127 bytes.
    EXPECT_GT(LoadStringA(GetModuleHandleA(nullptr), c.id, text, sizeof(text)), 0) << c.id;
    EXPECT_STREQ(text, c.text) << c.id;
  }
}

TEST(Icon, LoadsInBothSizes) {
  HINSTANCE module = GetModuleHandleA(nullptr);
  EXPECT_NE(LoadIconA(module, MAKEINTRESOURCEA(IDR_MAINFRAME)), nullptr);
  // Asks explicitly for the 16 by 16 image, which LoadIconA alone would not select.
  HANDLE small = LoadImageA(module, MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON, 16, 16, 0);
  EXPECT_NE(small, nullptr);
  // An icon from LoadImageA without LR_SHARED must be destroyed, unlike the shared one LoadIconA
  // returns.
  DestroyIcon(static_cast<HICON>(small));
}

TEST(Manifest, RunsAsInvokerDpiAwareWithCommonControls6) {
  HMODULE module = GetModuleHandleA(nullptr);
  // Resource type 24 is RT_MANIFEST and id 1 is the manifest a process uses on start.
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(found, nullptr);
  const char* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  // The manifest is not terminated, so its length comes from SizeofResource.
  std::string manifest(data, SizeofResource(module, found));
  // Plain substring searches, so attribute order, spacing and quoting must match exactly.
  EXPECT_NE(manifest.find("level=\"asInvoker\" uiAccess=\"false\""), std::string::npos);
  EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
            std::string::npos);
}

// The numbers and the texts of the version come from one definition and must agree.
TEST(Version, JapaneseDescriptionAndNumbers) {
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
  DWORD size = GetFileVersionInfoSizeA(path, nullptr);
  // A size of 0 means the executable has no version resource.
  ASSERT_GT(size, 0u);
  std::string block(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, &block[0]));
  void* value = nullptr;
  UINT length = 0;
  // The root path "\\" yields the fixed VS_FIXEDFILEINFO block.
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  // MAKELONG takes the low word first. Version 1.2.3 gives MS 0x00010002 and LS 0x00030000, with
  // the fourth number always 0.
  EXPECT_EQ(fixed->dwFileVersionMS,
            static_cast<DWORD>(MAKELONG(TAPDECK_VERSION_MINOR, TAPDECK_VERSION_MAJOR)));
  EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(0, TAPDECK_VERSION_PATCH)));
  EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  // The translation table holds pairs of language and code page words, so 4 bytes means exactly
  // one pair.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(static_cast<const WORD*>(value)[0], 0x0411);
  EXPECT_EQ(static_cast<const WORD*>(value)[1], 932);
  // The block name joins the pair in hex: 0411 is the language and 03a4 is 932.
  ASSERT_TRUE(
      VerQueryValueA(block.data(), "\\StringFileInfo\\041103a4\\FileDescription", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "遠隔キーボードクライアント");
  ASSERT_TRUE(
      VerQueryValueA(block.data(), "\\StringFileInfo\\041103a4\\ProductName", &value, &length));
  EXPECT_STREQ(static_cast<const char*>(value), "Tapdeck");
  char text[32];
  // The text form built from the same three numbers; both version strings must match it.
  snprintf(text, sizeof(text), "%d.%d.%d", TAPDECK_VERSION_MAJOR, TAPDECK_VERSION_MINOR,
           TAPDECK_VERSION_PATCH);
  for (const char* name : {"FileVersion", "ProductVersion"}) {
    ASSERT_TRUE(VerQueryValueA(block.data(),
                               (std::string("\\StringFileInfo\\041103a4\\") + name).c_str(), &value,
                               &length));
    EXPECT_STREQ(static_cast<const char*>(value), text) << name;
  }
}

}  // namespace
