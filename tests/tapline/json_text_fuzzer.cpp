// Feeds arbitrary bytes as a host name to the JSON text of tapline's lines: what comes out
// must be one JSON string of valid UTF-8, whose escapes give back the text it was made of.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tapline/JsonText.h"

namespace {

// Reads a JSON string literal back into its UTF-8 text; aborts on anything that is not
// one (or that holds bytes other than UTF-8).
std::string ReadJsonString(const std::string& strJson) {
  if (strJson.size() < 2 || strJson.front() != '"' || strJson.back() != '"') std::abort();
  std::string strText;
  for (size_t i = 1; i + 1 < strJson.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(strJson[i]);
    if (ch < 0x20 || ch == '"') std::abort();
    if (ch != '\\') {
      strText += static_cast<char>(ch);
      continue;
    }
    if (++i + 1 >= strJson.size()) std::abort();
    const char chEscape = strJson[i];
    if (chEscape == '"' || chEscape == '\\' || chEscape == '/') {
      strText += chEscape;
    } else if (chEscape == 'u' && i + 5 < strJson.size()) {
      const unsigned long nCode = std::strtoul(strJson.substr(i + 1, 4).c_str(), nullptr, 16);
      if (nCode >= 0x80) std::abort();
      strText += static_cast<char>(nCode);
      i += 4;
    } else {
      std::abort();
    }
  }
  return strText;
}

// Whether the bytes are UTF-8 throughout: no stray, overlong or cut-short sequences, no
// surrogates, nothing beyond U+10FFFF.
bool IsUtf8(const std::string& strText) {
  for (size_t i = 0; i < strText.size();) {
    const unsigned char ch = static_cast<unsigned char>(strText[i]);
    size_t nLength = ch < 0x80         ? 1
                     : (ch >> 5) == 6  ? 2
                     : (ch >> 4) == 14 ? 3
                     : (ch >> 3) == 30 ? 4
                                       : 0;
    if (nLength == 0 || i + nLength > strText.size()) return false;
    unsigned long nCode = nLength == 1 ? ch : ch & (0x7F >> nLength);
    for (size_t j = 1; j < nLength; ++j) {
      const unsigned char next = static_cast<unsigned char>(strText[i + j]);
      if ((next & 0xC0) != 0x80) return false;
      nCode = (nCode << 6) | (next & 0x3F);
    }
    const unsigned long anLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (nCode < anLeast[nLength] || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF)) {
      return false;
    }
    i += nLength;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::string strBytes(reinterpret_cast<const char*>(pData), nSize);
  const std::string strUtf8 = ProgramTextToUtf8(strBytes);
  if (!IsUtf8(strUtf8)) std::abort();
  // Text that already was UTF-8 is kept as it is.
  if (IsUtf8(strBytes) && strUtf8 != strBytes) std::abort();
  const std::string strJson = JsonString(strUtf8);
  if (!IsUtf8(strJson) || ReadJsonString(strJson) != strUtf8) std::abort();
  return 0;
}
