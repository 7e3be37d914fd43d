/*
 * Checks the keyboard library object made by CreateCKeyboard and the remote keyboard naming built
 * on it. SetKeyCode selects a key and GetKeyText names it; SetKeyText selects a key by hex text;
 * GetKeyCode, GetCode, GetShiftCode and IsShiftKey report on the selected key. Further tests cover
 * CRemoteKeyboard's unshifted and shifted names, CKeyComboNamer carrying Shift on to later keys,
 * and BuildKeyNamesText joining names with '+' and cutting them at a buffer size. Each test makes
 * its own objects, so no state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "outside/Keyboard.h"
#include "remote/RemoteKeyboard.h"

namespace {

// Two uppercase hex digits of a code, for failure messages and for spotting a code the library
// left unnamed.
std::string Hex(int code) {
  char text[8];
  std::snprintf(text, sizeof(text), "%02X", static_cast<unsigned>(code));
  return text;
}

TEST(KeyboardLibrary, NamesTheKeysReadably) {
  struct Case {
    int code;
    const char* name;
  };
  // 0x07 has no name and comes back as its two hex digits, "07"; some punctuation keys carry both
  // their characters, e.g. 0xBD as "-=".
  const Case cases[] = {
      {0x41, "A"},      {0x5A, "Z"},        {0x30, "0"},    {0x39, "9"},        {0x70, "F1"},
      {0x74, "F5"},     {0x7B, "F12"},      {0x1B, "Esc"},  {0x0D, "Enter"},    {0x10, "Shift"},
      {0x11, "Ctrl"},   {0x12, "Alt"},      {0x5B, "Win"},  {0x09, "Tab"},      {0x08, "BS"},
      {0x20, "Space"},  {0x24, "Home"},     {0x21, "PgUp"}, {0x22, "PgDn"},     {0x60, "Num0"},
      {0x67, "Num7"},   {0x6E, "Num."},     {0x6F, "Num/"}, {0x14, "CapsLock"}, {0x90, "NumLock"},
      {0x1C, "Henkan"}, {0x1D, "Muhenkan"}, {0xF2, "Kana"}, {0xF3, "Hankaku"},  {0xBD, "-="},
      {0xE2, "\\_"},    {0x07, "07"},
  };
  auto keyboard = CreateCKeyboard();
  for (const Case& c : cases) {
    keyboard->SetKeyCode(c.code, 0);
    EXPECT_EQ(keyboard->GetKeyCode(), c.code);
    EXPECT_STREQ(keyboard->GetKeyText(), c.name) << Hex(c.code);
  }
}

TEST(KeyboardLibrary, EveryCodeOfTheOnScreenKeyboardHasAName) {
  const int codes[] = {
      0x1B, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x2C, 0x2D,
      0x2E, 0x90, 0xF3, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, 0xBD, 0xDE,
      0xDC, 0x08, 0x09, 0x6F, 0x6A, 0x6D, 0x51, 0x57, 0x45, 0x52, 0x54, 0x59, 0x55, 0x49, 0x4F,
      0x50, 0xC0, 0xDB, 0x0D, 0x67, 0x68, 0x69, 0x6B, 0x14, 0x41, 0x53, 0x44, 0x46, 0x47, 0x48,
      0x4A, 0x4B, 0x4C, 0xBB, 0xBA, 0xDD, 0x64, 0x65, 0x66, 0x10, 0x5A, 0x58, 0x43, 0x56, 0x42,
      0x4E, 0x4D, 0xBC, 0xBE, 0xBF, 0xE2, 0x26, 0x61, 0x62, 0x63, 0x11, 0x5B, 0x12, 0x1D, 0x20,
      0x1C, 0xF2, 0x25, 0x28, 0x27, 0x60, 0x6E, 0x24, 0x21, 0x23, 0x22,
  };
  auto keyboard = CreateCKeyboard();
  for (int code : codes) {
    keyboard->SetKeyCode(code, 0);
    const std::string name = keyboard->GetKeyText();
    // A name equal to the code's hex digits means the library fell back to the code, so it counts
    // as no name.
    EXPECT_NE(name, Hex(code)) << "no name for " << Hex(code);
    EXPECT_FALSE(name.empty());
    // Every character must lie from 0x21 to 0x7E, so a name holds no space or control byte.
    for (char c : name) EXPECT_TRUE(c > 0x20 && c < 0x7F) << Hex(code);
  }
}

TEST(KeyboardLibrary, KeyTextGivesTheCodeOfTwoHexDigits) {
  struct Case {
    const char* text;
    int code;
  };
  // Only the first two characters count: "9014" gives 0x90; lower case is read; one digit, empty
  // text or a non-hex character gives 0.
  const Case cases[] = {{"41", 0x41}, {"bd", 0xBD}, {"E2", 0xE2}, {"9014", 0x90},
                        {"Z1", 0},    {"1", 0},     {"", 0},      {"1G", 0}};
  auto keyboard = CreateCKeyboard();
  for (const Case& c : cases) {
    // Set to 0x41 first so a failed parse shows as 0 and not as the previous case's code.
    keyboard->SetKeyCode(0x41, 0);
    keyboard->SetKeyText(c.text, 0);
    EXPECT_EQ(keyboard->GetKeyCode(), c.code) << c.text;
  }
}

TEST(KeyboardLibrary, OnlyShiftShiftsAndCodesAreTheKeyCodes) {
  auto keyboard = CreateCKeyboard();
  // Of all codes 0 to 0xFF only 0x10 counts as Shift, and GetCode and GetShiftCode both equal the
  // key code, with no change under Shift.
  for (int code = 0; code <= 0xFF; ++code) {
    keyboard->SetKeyCode(code, 0);
    EXPECT_EQ(keyboard->IsShiftKey() != 0, code == 0x10) << Hex(code);
    EXPECT_EQ(keyboard->GetCode(), code);
    EXPECT_EQ(keyboard->GetShiftCode(), code);
  }
  // A code past 0xFF is not kept: the key code becomes 0.
  keyboard->SetKeyCode(256, 0);
  EXPECT_EQ(keyboard->GetKeyCode(), 0);
}

TEST(RemoteKeyboard, PunctuationKeysByUnshiftedOrShiftedCharacter) {
  struct Case {
    int code;
    const char* unshifted;
    const char* shifted;
  };
  // As printed on the key caps of a JIS keyboard; the yen sign is the backslash.
  const Case cases[] = {
      {0xBA, ":", "*"},  {0xBB, ";", "+"}, {0xBC, ",", "<"}, {0xBD, "-", "="},
      {0xBE, ".", ">"},  {0xBF, "/", "?"}, {0xC0, "@", "`"}, {0xDB, "[", "{"},
      {0xDC, "\\", "|"}, {0xDD, "]", "}"}, {0xDE, "^", "~"}, {0xE2, "\\", "_"},
  };
  CRemoteKeyboard keyboard;
  const int unshifted = 0;
  const int shifted = 1;
  for (const Case& c : cases) {
    keyboard.SetKeyCode(c.code, 0);
    // 0xDC and 0xE2 both give "\\" unshifted and differ only when shifted, "|" against "_".
    EXPECT_STREQ(keyboard.GetKeyName(&unshifted), c.unshifted) << Hex(c.code);
    EXPECT_STREQ(keyboard.GetKeyName(&shifted), c.shifted) << Hex(c.code);
  }
}

TEST(RemoteKeyboard, LettersIgnoreShiftOtherKeysUseTheLibraryText) {
  CRemoteKeyboard keyboard;
  const int flags[] = {0, 1};
  for (const int& flag : flags) {
    keyboard.SetKeyText("41", 0);
    EXPECT_STREQ(keyboard.GetKeyName(&flag), "A");
    keyboard.SetKeyCode(0x0D, 0);
    EXPECT_STREQ(keyboard.GetKeyName(&flag), "Enter");
    keyboard.SetKeyCode(0x31, 0);
    EXPECT_STREQ(keyboard.GetKeyName(&flag), "1");
    keyboard.SetKeyCode(0x7B, 0);
    EXPECT_STREQ(keyboard.GetKeyName(&flag), "F12");
  }
}

TEST(RemoteKeyboard, NameBufferIsReusedByTheNextCall) {
  CRemoteKeyboard keyboard;
  const int shift = 0;
  keyboard.SetKeyCode(0x41, 0);
  const char* first = keyboard.GetKeyName(&shift);
  keyboard.SetKeyCode(0xBD, 0);
  const char* second = keyboard.GetKeyName(&shift);
  // The same buffer comes back each call, so first now reads "-".
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "-");
}

TEST(KeyComboNamer, ShiftNamesAndCodesTheLaterKeys) {
  CKeyComboNamer namer;
  EXPECT_STREQ(namer.NameKey("BD"), "-");
  EXPECT_EQ(namer.GetLogCode(), 0xBD);
  EXPECT_STREQ(namer.NameKey("10"), "Shift");
  EXPECT_EQ(namer.GetLogCode(), 0x10);
  // Shift, once named, stays in effect for later punctuation: "BD" goes from "-" to "=".
  EXPECT_STREQ(namer.NameKey("BD"), "=");
  EXPECT_EQ(namer.GetLogCode(), 0xBD);
  EXPECT_STREQ(namer.NameKey(0xBA), "*");
}

TEST(KeyNamesText, NamesJoinedInPressOrder) {
  struct Case {
    std::vector<int> codes;
    const char* expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{0x41}, "A"},
      {{0x10, 0x41}, "Shift+A"},
      {{0x10, 0xBD}, "Shift+="},
      {{0xBD}, "-"},
      {{0xBD, 0x10, 0xBD}, "-+Shift+="},
      {{0x10, 0x11, 0xDC}, "Shift+Ctrl+|"},
      {{0x11, 0x12, 0x2E}, "Ctrl+Alt+Del"},
      {{0x10, 0x31}, "Shift+1"},
      {{0x14}, "CapsLock"},
      {{0x90}, "NumLock"},
      {{0x5B, 0x52}, "Win+R"},
  };
  for (const Case& c : cases) {
    // Preset to "stale" so an empty list must still write the empty string.
    char text[4096] = "stale";
    BuildKeyNamesText(c.codes.data(), c.codes.size(), text, sizeof(text));
    EXPECT_STREQ(text, c.expected);
  }
}

TEST(KeyNamesText, CutAtTheBufferSize) {
  const int codes[] = {0x10, 0x41, 0x0D};
  struct Case {
    std::size_t cap;
    const char* expected;
  };
  const Case cases[] = {
      {1, ""},        {3, "Sh"},       {6, "Shift"},         {7, "Shift+"},
      {8, "Shift+A"}, {9, "Shift+A+"}, {13, "Shift+A+Ente"}, {14, "Shift+A+Enter"}};
  for (const Case& c : cases) {
    std::vector<char> text(c.cap + 8, '#');
    // cap counts the terminator: "Shift+A+Enter" has 13 characters, so cap 13 keeps
    // "Shift+A+Ente", and the check below requires every byte at or past cap to stay '#'.
    BuildKeyNamesText(codes, 3, text.data(), c.cap);
    EXPECT_STREQ(text.data(), c.expected) << c.cap;
    for (std::size_t i = c.cap; i < text.size(); ++i) ASSERT_EQ(text[i], '#') << c.cap;
  }
  char untouched = '#';
  // With cap 0 the single byte stays '#': nothing is written.
  BuildKeyNamesText(codes, 3, &untouched, 0);
  EXPECT_EQ(untouched, '#');
}

}  // namespace
