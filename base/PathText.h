// Path texts in the ANSI code page. In Shift-JIS the second byte of a double-byte
// character may be 0x5C, the backslash, so a separator is found by walking the text
// character by character, never by looking at single bytes.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

// Returns the last path separator ('\\' or '/') of path, or null when it has none.
inline const char* FindLastPathSeparator(const char* path) {
  const char* last = nullptr;
  for (const char* p = path; *p != '\0'; ++p) {
#ifdef _WIN32
    if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != '\0') {
      ++p;
      continue;
    }
#endif
    if (*p == '\\' || *p == '/') last = p;
  }
  return last;
}
