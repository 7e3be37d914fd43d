/*
 * Gives keys the names the log and status line show. CRemoteKeyboard forwards each CKeyboard call
 * to a library namer it owns and adds GetKeyName, which shortens letter and punctuation names to
 * one character. CKeyComboNamer makes each key current on one such object and names it with the
 * shift state gathered so far, so keys must come in press order. BuildKeyNamesText joins the names
 * of a code list with "+".
 */
#include "keyboard/RemoteKeyboard.h"

#include <cstdio>

namespace {

// These are the punctuation codes of the library table, whose text is the unshifted then the
// shifted character.
bool IsPunctuationKey(int code) {
  return (code >= 186 && code <= 192) || (code >= 219 && code <= 222) || code == 226;
}

bool IsLetterKey(int code) { return code >= 65 && code <= 90; }

}  // namespace

CRemoteKeyboard::CRemoteKeyboard() : m_pKeyboard(CreateCKeyboard()), m_szKeyName() {}

CRemoteKeyboard::~CRemoteKeyboard() = default;

int CRemoteKeyboard::GetKeyCode() { return m_pKeyboard->GetKeyCode(); }

int CRemoteKeyboard::GetCode() { return m_pKeyboard->GetCode(); }

int CRemoteKeyboard::GetShiftCode() { return m_pKeyboard->GetShiftCode(); }

int CRemoteKeyboard::IsShiftKey() { return m_pKeyboard->IsShiftKey(); }

void CRemoteKeyboard::SetKeyText(const char* hex2, const int& reserved) {
  m_pKeyboard->SetKeyText(hex2, reserved);
}

void CRemoteKeyboard::SetKeyCode(const int& vk, const int& reserved) {
  m_pKeyboard->SetKeyCode(vk, reserved);
}

const char* CRemoteKeyboard::GetKeyText() { return m_pKeyboard->GetKeyText(); }

const char* CRemoteKeyboard::GetKeyName(const int* pShift) {
  const int code = GetKeyCode();
  if (IsPunctuationKey(code)) {
    // The shifted character is the second one; a text too short for it gives no name.
    const char* text = GetKeyText();
    m_szKeyName[0] = *pShift != 0 && text[0] != '\0' ? text[1] : text[0];
    m_szKeyName[1] = '\0';
    return m_szKeyName;
  }
  if (IsLetterKey(code)) {
    // A letter key's code is its capital letter, 65 giving "A", so the low byte is printed
    // whatever the shift state.
    std::snprintf(m_szKeyName, sizeof(m_szKeyName), "%c", GetCode() & 0xFF);
    return m_szKeyName;
  }
  return GetKeyText();
}

const char* CKeyComboNamer::NameKey(int vk) {
  m_keyboard.SetKeyCode(vk, 0);
  return NameCurrentKey();
}

const char* CKeyComboNamer::NameKey(const char* hex2) {
  m_keyboard.SetKeyText(hex2, 0);
  return NameCurrentKey();
}

int CKeyComboNamer::GetLogCode() {
  return m_nShift != 0 ? m_keyboard.GetShiftCode() : m_keyboard.GetCode();
}

const char* CKeyComboNamer::NameCurrentKey() {
  // The Shift key names itself the same way whether or not it shifts, so asking before or
  // after naming it gives the same names.
  if (m_nShift == 0) m_nShift = m_keyboard.IsShiftKey();
  return m_keyboard.GetKeyName(&m_nShift);
}

void BuildKeyNamesText(const int* codes, std::size_t count, char* out, std::size_t cap) {
  // With no room even for the terminator nothing is written.
  if (cap == 0) return;
  out[0] = '\0';
  CKeyComboNamer namer;
  std::size_t length = 0;
  // snprintf returns the length it would have written, so a full or cut write leaves length at cap
  // - 1 or more and ends the loop: with cap 8, "Shift" makes length 5 and "+A" makes 7, so no
  // third name is tried.
  for (std::size_t i = 0; i < count && length + 1 < cap; ++i) {
    const char* name = namer.NameKey(codes[i]);
    const int written =
        std::snprintf(out + length, cap - length, "%s%s", length > 0 ? "+" : "", name);
    if (written < 0) break;
    length += static_cast<std::size_t>(written);
  }
}
