// CString: a text in the ANSI code page, here only as far as the windows need one.
#pragma once

#include <windows.h>

#include <string>

// text without a lead byte that ends it alone, for the window functions that take 8-bit
// text: converting the text to UTF-16, the system would take the NUL after that byte for
// its second byte and read on past the end.
std::string WholeCharacters(const char* text);

class CString {
 public:
  CString() = default;
  CString(const char* text)
      : m_text(text != nullptr ? text : "") {}  // NOLINT: implicit like a literal

  // Loads string nID of the program's string table; FALSE when it is missing.
  BOOL LoadString(UINT nID);
  bool IsEmpty() const { return m_text.empty(); }
  int GetLength() const { return static_cast<int>(m_text.size()); }
  operator const char*() const { return m_text.c_str(); }

 private:
  std::string m_text;
};
