#include "tapline/JsonText.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifndef _WIN32
// The length of the UTF-8 character at p (n bytes left), or 0 when the bytes there form
// none: no overlong forms, no surrogates, nothing beyond U+10FFFF.
size_t Utf8CharLength(const unsigned char* p, size_t n) {
  if (p[0] < 0x80) return 1;
  size_t nLength = 0;
  unsigned long nCode = 0;
  if (p[0] >= 0xC2 && p[0] <= 0xDF) {
    nLength = 2;
    nCode = p[0] & 0x1F;
  } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
    nLength = 3;
    nCode = p[0] & 0x0F;
  } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
    nLength = 4;
    nCode = p[0] & 0x07;
  } else {
    return 0;
  }
  if (n < nLength) return 0;
  for (size_t i = 1; i < nLength; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    nCode = (nCode << 6) | (p[i] & 0x3F);
  }
  const unsigned long anLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (nCode < anLeast[nLength] || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF)) {
    return 0;
  }
  return nLength;
}
#endif

}  // namespace

std::string ProgramTextToUtf8(const std::string& strText) {
#ifdef _WIN32
  // The texts of the program and its settings are in code page 932.
  const UINT kCodePage = 932;
  if (strText.empty()) return "";
  const int nChars = static_cast<int>(strText.size());
  const int nWide = MultiByteToWideChar(kCodePage, 0, strText.data(), nChars, nullptr, 0);
  std::wstring strWide(static_cast<size_t>(nWide), L'\0');
  MultiByteToWideChar(kCodePage, 0, strText.data(), nChars, &strWide[0], nWide);
  const int nBytes =
      WideCharToMultiByte(CP_UTF8, 0, strWide.data(), nWide, nullptr, 0, nullptr, nullptr);
  std::string strUtf8(static_cast<size_t>(nBytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, strWide.data(), nWide, &strUtf8[0], nBytes, nullptr, nullptr);
  return strUtf8;
#else
  static const char kReplacement[] = "\xEF\xBF\xBD";
  std::string strUtf8;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(strText.data());
  size_t nLeft = strText.size();
  while (nLeft > 0) {
    const size_t nLength = Utf8CharLength(p, nLeft);
    if (nLength == 0) {
      strUtf8 += kReplacement;
      ++p;
      --nLeft;
    } else {
      strUtf8.append(reinterpret_cast<const char*>(p), nLength);
      p += nLength;
      nLeft -= nLength;
    }
  }
  return strUtf8;
#endif
}

std::string JsonString(const std::string& strUtf8) {
  std::string strJson = "\"";
  for (const char ch : strUtf8) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      strJson += '\\';
      strJson += ch;
    } else if (byte < 0x20 || byte == 0x7F) {
      char szEscape[8];
      std::snprintf(szEscape, sizeof(szEscape), "\\u%04X", byte);
      strJson += szEscape;
    } else {
      strJson += ch;
    }
  }
  return strJson + "\"";
}
