// The key namer: names Windows virtual-key codes of the Japanese (JIS) keyboard in short
// ASCII texts. An object has one current key, which the setters choose.
#pragma once

#include <memory>

class CKeyboard {
 public:
  virtual ~CKeyboard() = default;

  // The virtual-key code of the current key.
  virtual int GetKeyCode() = 0;
  // The code logged for the current key: its virtual-key code, so that for a letter key the
  // low byte is the letter itself.
  virtual int GetCode() = 0;
  // The code logged while keys are named in their shifted form: also the virtual-key code,
  // since the server receives that code whatever the shift state.
  virtual int GetShiftCode() = 0;
  // Nonzero for the Shift key, which makes the keys after it be named in their shifted form.
  virtual int IsShiftKey() = 0;
  // Makes current the key whose code is the two hexadecimal digits of hex2; text that does
  // not start with two hexadecimal digits makes the code 0 current. The second argument
  // is reserved and always 0.
  virtual void SetKeyText(const char* hex2, const int& reserved) = 0;
  // Makes current the key with code vk (0 to 255; others make the code 0 current). The
  // second argument is reserved and always 0.
  virtual void SetKeyCode(const int& vk, const int& reserved) = 0;
  // The name of the current key, valid until the next call on the object: a letter or
  // digit key by its character; a punctuation key by its unshifted and then its shifted
  // character (";+"); another key by a short name ("Enter", "F5", "Num7"); a code without
  // a key by its two hexadecimal digits.
  virtual const char* GetKeyText() = 0;
};

std::unique_ptr<CKeyboard> CreateCKeyboard();
