// The key namer that stands in for the outside keyboard library: names, codes and the
// current key.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "outside/Keyboard.h"

namespace {

// Formats a key code as uppercase hex with at least two digits, so 0x07 gives "07" and 0xBD gives
// "BD". The tests use it both in failure messages and as the name the namer falls back to for a
// code it has no name for.
std::string Hex(int code) {
  char text[8];
  std::snprintf(text, sizeof(text), "%02X", static_cast<unsigned>(code));
  return text;
}

// Each case sets a code, then checks that the code reads back unchanged and that the name matches.
// The last case, 0x07, expects "07", which is the hex fallback for a code with no name of its own.
TEST(KeyboardLibrary, NamesTheKeysReadably) {
  struct Case {
    int code;
    const char* name;
  };
  const Case cases[] = {
      {0x41, "A"},      {0x5A, "Z"},        {0x30, "0"},    {0x39, "9"},        {0x70, "F1"},
      {0x74, "F5"},     {0x7B, "F12"},      {0x1B, "Esc"},  {0x0D, "Enter"},    {0x10, "Shift"},
      {0x11, "Ctrl"},   {0x12, "Alt"},      {0x5B, "Win"},  {0x09, "Tab"},      {0x08, "BS"},
      {0x20, "Space"},  {0x24, "Home"},     {0x21, "PgUp"}, {0x22, "PgDn"},     {0x60, "Num0"},
      {0x67, "Num7"},   {0x6E, "Num."},     {0x6F, "Num/"}, {0x14, "CapsLock"}, {0x90, "NumLock"},
      {0x1C, "Henkan"}, {0x1D, "Muhenkan"}, {0xF2, "Kana"}, {0xF3, "Hankaku"},  {0xBD, "-="},
      {0xE2, "\\_"},    {0x07, "07"},
  };
  // One keyboard object serves every case, so each SetKeyCode must fully replace the key set
  // before it.
  auto keyboard = CreateCKeyboard();
  for (const Case& c : cases) {
    keyboard->SetKeyCode(c.code, 0);
    EXPECT_EQ(keyboard->GetKeyCode(), c.code);
    EXPECT_STREQ(keyboard->GetKeyText(), c.name) << Hex(c.code);
  }
}

// A code counts as named when its name is not the two-digit hex fallback, is not empty, and holds
// only printable ASCII other than space. That is why the space bar must read "Space" and not " ".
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
    EXPECT_NE(name, Hex(code)) << "no name for " << Hex(code);
    EXPECT_FALSE(name.empty());
    // The range 0x21..0x7E shuts out spaces and control bytes. Where char is signed, a byte of
    // 0x80 or above is negative, so it fails c > 0x20 as well.
    for (char c : name) EXPECT_TRUE(c > 0x20 && c < 0x7F) << Hex(code);
  }
}

// SetKeyText reads two hex digits at the start, in either case, and ignores what follows, so
// "9014" gives 0x90. With fewer than two digits, or a non-hex one among the first two, the code
// becomes 0: "1", "" and "1G" all give 0.
TEST(KeyboardLibrary, KeyTextGivesTheCodeOfTwoHexDigits) {
  struct Case {
    const char* text;
    int code;
  };
  const Case cases[] = {{"41", 0x41}, {"bd", 0xBD}, {"E2", 0xE2}, {"9014", 0x90},
                        {"Z1", 0},    {"1", 0},     {"", 0},      {"1G", 0}};
  auto keyboard = CreateCKeyboard();
  for (const Case& c : cases) {
    // Setting 0x41 before each case shows that a failed parse writes 0 and does not leave the
    // earlier code in place.
    keyboard->SetKeyCode(0x41, 0);
    keyboard->SetKeyText(c.text, 0);
    EXPECT_EQ(keyboard->GetKeyCode(), c.code) << c.text;
  }
}

// Across all codes 0..0xFF, only 0x10 (Shift) reports IsShiftKey. GetCode and GetShiftCode both
// return the plain key code for every one.
TEST(KeyboardLibrary, OnlyShiftShiftsAndCodesAreTheKeyCodes) {
  auto keyboard = CreateCKeyboard();
  for (int code = 0; code <= 0xFF; ++code) {
    keyboard->SetKeyCode(code, 0);
    EXPECT_EQ(keyboard->IsShiftKey() != 0, code == 0x10) << Hex(code);
    EXPECT_EQ(keyboard->GetCode(), code);
    EXPECT_EQ(keyboard->GetShiftCode(), code);
  }
  // 256 lies outside the one-byte range, and the key code then reads back as 0.
  keyboard->SetKeyCode(256, 0);
  EXPECT_EQ(keyboard->GetKeyCode(), 0);
}

}  // namespace
