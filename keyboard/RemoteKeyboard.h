// Key names for the operation log and the status line: a key namer that adds one-character
// names for the letter and punctuation keys to those of the library it wraps.
#pragma once

#include <cstddef>
#include <memory>

#include "outside/Keyboard.h"

class CRemoteKeyboard : public CKeyboard {
 public:
  // Makes a library object of its own, which it releases when it is destroyed.
  CRemoteKeyboard();
  ~CRemoteKeyboard() override;
  CRemoteKeyboard(const CRemoteKeyboard&) = delete;
  CRemoteKeyboard& operator=(const CRemoteKeyboard&) = delete;

  int GetKeyCode() override;
  int GetCode() override;
  int GetShiftCode() override;
  int IsShiftKey() override;
  void SetKeyText(const char* hex2, const int& reserved) override;
  void SetKeyCode(const int& vk, const int& reserved) override;
  const char* GetKeyText() override;

  // The name of the current key: a punctuation key by the first character of its library
  // text, or by the second when *pShift is nonzero; a letter key by the low byte of
  // GetCode; any other key by the library text itself. The text is valid until the next
  // call on this object, and a letter or punctuation name is overwritten by the next one.
  const char* GetKeyName(const int* pShift);

 private:
  std::unique_ptr<CKeyboard> m_pKeyboard;
  char m_szKeyName[20];
};

// Names the keys of one combination in press order. After a key that shifts the keys
// after it (Shift), every later key is named and coded in its shifted form.
class CKeyComboNamer {
 public:
  // Makes vk (or the code of two hexadecimal digits) the current key and returns its name,
  // valid until the next call.
  const char* NameKey(int vk);
  const char* NameKey(const char* hex2);
  // The code that the log records for the key named last.
  int GetLogCode();

 private:
  const char* NameCurrentKey();

  CRemoteKeyboard m_keyboard;
  int m_nShift = 0;
};

// Writes into out (cap bytes) the names of the keys codes[0..count) joined by "+", as the
// status line shows a key press ("Shift+A"). A text longer than cap - 1 bytes is cut.
void BuildKeyNamesText(const int* codes, std::size_t count, char* out, std::size_t cap);
