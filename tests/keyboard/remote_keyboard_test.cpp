// Key naming: the one-character names of the letter and punctuation keys, the names of a
// combination after Shift, and the status line's text of a key press.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "keyboard/RemoteKeyboard.h"

namespace {

// Formats a code as two uppercase hex digits for failure messages, e.g. 0xE2 gives "E2".
std::string Hex(int code) {
  char text[8];
  std::snprintf(text, sizeof(text), "%02X", static_cast<unsigned>(code));
  return text;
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
  // GetKeyName takes a pointer to a shift flag: 0 asks for the unshifted character and 1 for the
  // shifted one, as each case's pair shows, e.g. 0xBD gives "-" and "=".
  const int unshifted = 0;
  const int shifted = 1;
  for (const Case& c : cases) {
    // One object is changed in place, so each name must come from the code just set and not from
    // an earlier case.
    keyboard.SetKeyCode(c.code, 0);
    EXPECT_STREQ(keyboard.GetKeyName(&unshifted), c.unshifted) << Hex(c.code);
    EXPECT_STREQ(keyboard.GetKeyName(&shifted), c.shifted) << Hex(c.code);
  }
}

TEST(RemoteKeyboard, LettersIgnoreShiftOtherKeysUseTheLibraryText) {
  CRemoteKeyboard keyboard;
  const int flags[] = {0, 1};
  for (const int& flag : flags) {
    // Selects the key by the hex text of its code, 0x41 here; the letter stays "A" under either
    // flag, and Enter, 1 and F12 also keep one name under both flags.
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
  // GetKeyName hands back one buffer each time, so first now reads "-": a caller must copy a name
  // before asking for the next.
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "-");
}

TEST(KeyComboNamer, ShiftNamesAndCodesTheLaterKeys) {
  CKeyComboNamer namer;
  // NameKey takes hex text or an int code; after "10" (Shift) it names later punctuation by the
  // shifted character, so "BD" turns from "-" into "=", and GetLogCode gives the code of the key
  // just named.
  EXPECT_STREQ(namer.NameKey("BD"), "-");
  EXPECT_EQ(namer.GetLogCode(), 0xBD);
  EXPECT_STREQ(namer.NameKey("10"), "Shift");
  EXPECT_EQ(namer.GetLogCode(), 0x10);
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
    // The preset text shows that even an empty code list overwrites the buffer with an empty
    // string.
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
    // The full text "Shift+A+Enter" is 13 characters and cap counts the terminator, so cap 13
    // keeps 12 characters; the '#' bytes from cap on must stay untouched.
    BuildKeyNamesText(codes, 3, text.data(), c.cap);
    EXPECT_STREQ(text.data(), c.expected) << c.cap;
    for (std::size_t i = c.cap; i < text.size(); ++i) ASSERT_EQ(text[i], '#') << c.cap;
  }
  char untouched = '#';
  // A cap of zero writes nothing, not even the terminator.
  BuildKeyNamesText(codes, 3, &untouched, 0);
  EXPECT_EQ(untouched, '#');
}

}  // namespace
