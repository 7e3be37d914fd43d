// The character table, checked by typing its key presses on a model of the JIS keyboard
// written out here by key code, so that the test does not restate the table.
#include "keyboard/CharTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace keyboard {
namespace {

constexpr int kShift = 0x10;

// What each key of a JIS keyboard types, alone and with Shift ('\0': nothing).
const std::map<int, std::string>& JisKeys() {
  static const std::map<int, std::string> keys = [] {
    std::map<int, std::string> built = {
        {0x31, "1!"}, {0x32, "2\""}, {0x33, "3#"},  {0x34, "4$"},   {0x35, "5%"},
        {0x36, "6&"}, {0x37, "7'"},  {0x38, "8("},  {0x39, "9)"},   {0x30, std::string("0\0", 2)},
        {0xBD, "-="}, {0xDE, "^~"},  {0xDC, "\\|"}, {0xC0, "@`"},   {0xDB, "[{"},
        {0xBB, ";+"}, {0xBA, ":*"},  {0xDD, "]}"},  {0xBC, ",<"},   {0xBE, ".>"},
        {0xBF, "/?"}, {0xE2, "\\_"}, {0x20, "  "},  {0x09, "\t\t"}, {0x0D, "\n\n"}};
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      built[letter] = std::string{static_cast<char>(letter - 'A' + 'a'), letter};
    }
    return built;
  }();
  return keys;
}

// Types a combination on the model: Shift and one key, or the key alone. With CapsLock on
// the letters come out the other way round. '\0' for anything a keyboard would not give.
char TypeOnJisKeyboard(const KeyCombo& combo, bool capsLockOn) {
  const bool shift = combo.count == 2 && combo.codes[0] == kShift;
  if (combo.count != (shift ? 2 : 1)) return '\0';
  const auto key = JisKeys().find(combo.codes[combo.count - 1]);
  if (key == JisKeys().end()) return '\0';
  const bool letter = key->first >= 'A' && key->first <= 'Z';
  return key->second[shift != (capsLockOn && letter) ? 1 : 0];
}

TEST(CharTable, EveryPrintableCharacterComesBackFromTheKeyboard) {
  std::string typable = "\t\n";
  for (int ch = 0x20; ch <= 0x7E; ++ch) typable += static_cast<char>(ch);
  for (const bool capsLockOn : {false, true}) {
    for (const char ch : typable) {
      SCOPED_TRACE(testing::Message()
                   << "char 0x" << std::hex << (ch & 0xFF) << " caps " << capsLockOn);
      KeyCombo combo;
      ASSERT_TRUE(CharToKeyCombo(ch, capsLockOn, &combo));
      EXPECT_EQ(TypeOnJisKeyboard(combo, capsLockOn), ch);
    }
  }
}

TEST(CharTable, KeysThatShareACharacter) {
  struct Case {
    char ch;
    bool capsLockOn;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {'\\', false, {0xDC}},  // the yen key, not the key left of the right Shift
      {'_', false, {kShift, 0xE2}},
      {'|', false, {kShift, 0xDC}},
      {' ', false, {0x20}},  // no Shift, though Shift+Space types it too
      {'0', false, {0x30}},
      {'a', false, {0x41}},
      {'A', false, {kShift, 0x41}},
      {'a', true, {kShift, 0x41}},
      {'A', true, {0x41}},
      {'1', true, {0x31}},  // CapsLock leaves everything but letters alone
      {'!', true, {kShift, 0x31}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ch << " caps " << c.capsLockOn);
    KeyCombo combo;
    ASSERT_TRUE(CharToKeyCombo(c.ch, c.capsLockOn, &combo));
    EXPECT_EQ(std::vector<int>(combo.codes, combo.codes + combo.count), c.codes);
  }
}

TEST(CharTable, NoKeyTypesControlCharactersOrBytesBeyondAscii) {
  for (int ch = 0; ch < 0x100; ++ch) {
    if (ch == '\t' || ch == '\n' || (ch >= 0x20 && ch <= 0x7E)) continue;
    KeyCombo combo;
    EXPECT_FALSE(CharToKeyCombo(static_cast<char>(ch), false, &combo)) << ch;
  }
}

std::string Typed(const std::vector<KeyCombo>& combos, bool capsLockOn) {
  std::string text;
  for (const KeyCombo& combo : combos) text += TypeOnJisKeyboard(combo, capsLockOn);
  return text;
}

TEST(TextToKeyCombos, EachLineEndIsOneEnter) {
  struct Case {
    std::string text;
    std::string typed;
  };
  const Case cases[] = {
      {"a\r\nb\nc\rd", "a\nb\nc\nd"},
      {"\r\r\n\n\r", "\n\n\n\n"},
      {"x\r", "x\n"},
      {"Tab\there, \"quoted\" & {braced} ~user_1@host:~/$ ls *.txt | grep -v '^#'",
       "Tab\there, \"quoted\" & {braced} ~user_1@host:~/$ ls *.txt | grep -v '^#'"},
      {"", ""},
  };
  for (const bool capsLockOn : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      std::vector<KeyCombo> combos(3);
      ASSERT_TRUE(TextToKeyCombos(c.text.data(), c.text.size(), TextCoding::kShiftJis, capsLockOn,
                                  &combos, nullptr));
      EXPECT_EQ(Typed(combos, capsLockOn), c.typed);
    }
  }
}

TEST(TextToKeyCombos, RefusesTheFirstUntypableCharacterByPositionAndName) {
  struct Case {
    std::string text;
    TextCoding coding;
    size_t position;
    const char* name;
  };
  const Case cases[] = {
      {"ab\x82\xA0"
       "c\x82\xA2",
       TextCoding::kShiftJis, 3, "\x82\xA0"},               // hiragana a
      {"\x8A\xBF", TextCoding::kShiftJis, 1, "\x8A\xBF"},   // a kanji
      {"x\x82\x60", TextCoding::kShiftJis, 2, "\x82\x60"},  // full-width A
      {"\xB1", TextCoding::kShiftJis, 1, "\xB1"},           // half-width katakana
      {"ok\x82", TextCoding::kShiftJis, 3, "\\x82"},        // a lead byte alone
      {"\x80", TextCoding::kShiftJis, 1, "\\x80"},
      // The second byte of a Shift-JIS character may be '\\': the character is named whole.
      {"\x95\x5C", TextCoding::kShiftJis, 1, "\x95\x5C"},
      {"ab\xE3\x81\x82", TextCoding::kUtf8, 3, "\xE3\x81\x82"},
      {"\xC3(", TextCoding::kUtf8, 1, "\\xC3"},
      {"\xE3\x81", TextCoding::kUtf8, 1, "\\xE3"},
      {"a\r\nb\x01", TextCoding::kShiftJis, 4, "\\x01"},  // the line end counts once
      {"del\x7F", TextCoding::kUtf8, 4, "\\x7F"},
      {std::string("nul\0", 4), TextCoding::kShiftJis, 4, "\\x00"},
      {"\x1B[A", TextCoding::kShiftJis, 1, "\\x1B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<KeyCombo> combos(2);
    UntypableChar bad;
    EXPECT_FALSE(TextToKeyCombos(c.text.data(), c.text.size(), c.coding, false, &combos, &bad));
    EXPECT_TRUE(combos.empty()) << "nothing of the text is kept for sending";
    EXPECT_EQ(bad.position, c.position);
    EXPECT_STREQ(bad.name, c.name);
  }
}

// The box of the send-text window counts its limit with these, as the positions and the
// progress count characters.
TEST(CharStarts, CountsALineEndAndADoubleByteCharacterAsOne) {
  struct Case {
    std::string text;
    TextCoding coding;
    std::vector<size_t> starts;
  };
  const Case cases[] = {
      {"", TextCoding::kShiftJis, {}},
      {"a\r\nb\nc\rd", TextCoding::kShiftJis, {0, 1, 3, 4, 5, 6, 7}},
      {"\r\r\n\n", TextCoding::kShiftJis, {0, 1, 3}},
      {"x\x83\x54y", TextCoding::kShiftJis, {0, 1, 3}},  // "サ" between two letters
      {"\x95\x5C\\", TextCoding::kShiftJis, {0, 2}},     // a trail byte that reads as '\'
      {"\xB1\xB2", TextCoding::kShiftJis, {0, 1}},       // half-width katakana
      {"ok\x83", TextCoding::kShiftJis, {0, 1, 2}},      // a lead byte alone at the end
      {"\x83\r\n", TextCoding::kShiftJis, {0, 1}},       // a lead byte before a line end
      {"a\xE3\x81\x82z", TextCoding::kUtf8, {0, 1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CharStarts(c.text.data(), c.text.size(), c.coding), c.starts);
  }
}

}  // namespace
}  // namespace keyboard
