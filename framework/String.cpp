/*
 * Loads resource strings into the ANSI code page, and trims text so that no double-byte character
 * is cut in half.
 */
#include "framework/String.h"

#include "framework/WinApp.h"

BOOL CString::LoadString(UINT nID) {
  // A pointer to the resource's UTF-16 text; length 0 when the string is missing.
  const wchar_t* pText = nullptr;
  // A buffer length of zero returns a read-only pointer into the resource instead of a copy; that
  // text has no terminator, so nChars bounds it.
  int nChars = ::LoadStringW(AfxGetResourceHandle(), nID, reinterpret_cast<LPWSTR>(&pText), 0);
  m_text.clear();
  if (nChars <= 0 || pText == nullptr) return FALSE;
  int nBytes = ::WideCharToMultiByte(CP_ACP, 0, pText, nChars, nullptr, 0, nullptr, nullptr);
  m_text.resize(static_cast<std::size_t>(nBytes));
  ::WideCharToMultiByte(CP_ACP, 0, pText, nChars, &m_text[0], nBytes, nullptr, nullptr);
  return TRUE;
}

std::string WholeCharacters(const char* text) {
  if (text == nullptr) return std::string();
  const char* p = text;
  while (*p != '\0') {
    if (!::IsDBCSLeadByte(static_cast<BYTE>(*p))) {
      ++p;
    } else if (p[1] != '\0') {
      p += 2;
    } else {
      break;
    }
  }
  return std::string(text, static_cast<std::size_t>(p - text));
}
