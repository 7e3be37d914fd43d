/*
 * Names the keys of the library: one CKeyNamer object holds the current code, which SetKeyText or
 * SetKeyCode chooses and every getter reads. GetKeyText looks the code up in a fixed table first
 * and otherwise builds the name by rule into a buffer of the object, so its text changes with the
 * next call. CreateCKeyboard hands out a new namer owned by the caller.
 */
#include "outside/Keyboard.h"

#include <cstdio>

namespace {

constexpr int kShift = 0x10;

struct KeyName {
  int code;
  const char* name;
};

// Keys other than letters, digits, function keys and the numeric pad, which are named by
// rule. Punctuation keys give their unshifted then their shifted character as printed on
// a JIS keyboard; the yen key is written with the backslash, its single-byte form.
constexpr KeyName kKeyNames[] = {
    {0x08, "BS"},       {0x09, "Tab"},      {0x0C, "Clear"},   {0x0D, "Enter"},
    {0x10, "Shift"},    {0x11, "Ctrl"},     {0x12, "Alt"},     {0x13, "Pause"},
    {0x14, "CapsLock"}, {0x15, "Kana"},     {0x19, "Kanji"},   {0x1B, "Esc"},
    {0x1C, "Henkan"},   {0x1D, "Muhenkan"}, {0x20, "Space"},   {0x21, "PgUp"},
    {0x22, "PgDn"},     {0x23, "End"},      {0x24, "Home"},    {0x25, "Left"},
    {0x26, "Up"},       {0x27, "Right"},    {0x28, "Down"},    {0x2C, "PrtSc"},
    {0x2D, "Ins"},      {0x2E, "Del"},      {0x5B, "Win"},     {0x5C, "RWin"},
    {0x5D, "Apps"},     {0x6A, "Num*"},     {0x6B, "Num+"},    {0x6D, "Num-"},
    {0x6E, "Num."},     {0x6F, "Num/"},     {0x90, "NumLock"}, {0x91, "ScrollLock"},
    {0xA0, "LShift"},   {0xA1, "RShift"},   {0xA2, "LCtrl"},   {0xA3, "RCtrl"},
    {0xA4, "LAlt"},     {0xA5, "RAlt"},     {0xBA, ":*"},      {0xBB, ";+"},
    {0xBC, ",<"},       {0xBD, "-="},       {0xBE, ".>"},      {0xBF, "/?"},
    {0xC0, "@`"},       {0xDB, "[{"},       {0xDC, "\\|"},     {0xDD, "]}"},
    {0xDE, "^~"},       {0xE2, "\\_"},      {0xF0, "Eisu"},    {0xF2, "Kana"},
    {0xF3, "Hankaku"},  {0xF4, "Hankaku"},
};

// The value of one hexadecimal digit of either case; -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

class CKeyNamer : public CKeyboard {
 public:
  int GetKeyCode() override { return m_nCode; }
  int GetCode() override { return m_nCode; }
  int GetShiftCode() override { return m_nCode; }
  // Only the generic Shift code counts: the left and right Shift codes of the table do not shift
  // later keys.
  int IsShiftKey() override { return m_nCode == kShift; }

  void SetKeyText(const char* hex2, const int&) override {
    const int high = HexDigit(hex2[0]);
    // The second character is read only after a valid first one, so an empty text is never read
    // past its end; "1b" gives 27 and "G1" gives 0.
    const int low = high < 0 ? -1 : HexDigit(hex2[1]);
    m_nCode = low < 0 ? 0 : high * 16 + low;
  }

  void SetKeyCode(const int& vk, const int&) override { m_nCode = vk >= 0 && vk <= 0xFF ? vk : 0; }

  const char* GetKeyText() override {
    // The table is searched first, so its names win over the rules below.
    for (const KeyName& key : kKeyNames) {
      if (key.code == m_nCode) return key.name;
    }
    // Digits and capitals are their own character codes, so the name is the character, 0x41 giving
    // "A".
    if ((m_nCode >= '0' && m_nCode <= '9') || (m_nCode >= 'A' && m_nCode <= 'Z')) {
      std::snprintf(m_szText, sizeof(m_szText), "%c", m_nCode);
    } else if (m_nCode >= 0x60 && m_nCode <= 0x69) {
      std::snprintf(m_szText, sizeof(m_szText), "Num%d", m_nCode - 0x60);
    } else if (m_nCode >= 0x70 && m_nCode <= 0x87) {
      // 0x70 is F1, so 0x87 is F24.
      std::snprintf(m_szText, sizeof(m_szText), "F%d", m_nCode - 0x70 + 1);
    } else {
      // Any other code, 0xFF included, is printed as two hexadecimal digits, such as "07".
      std::snprintf(m_szText, sizeof(m_szText), "%02X", static_cast<unsigned>(m_nCode));
    }
    return m_szText;
  }

 private:
  int m_nCode = 0;
  char m_szText[16] = {};
};

}  // namespace

std::unique_ptr<CKeyboard> CreateCKeyboard() { return std::make_unique<CKeyNamer>(); }
