// Key codes and key texts of any value name a key, never past a buffer: the key namer
// (SetKeyCode, SetKeyText), the adapter's names in both shift states, the names of a
// combination, and the joined names text cut to any buffer size.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "keyboard/RemoteKeyboard.h"
#include "outside/Keyboard.h"

namespace {

void Check(bool bHolds) {
  if (!bHolds) abort();
}

// A name a record or the status line can show: printable ASCII, not empty.
void CheckName(const char* pszName, size_t nMaxLength) {
  Check(pszName != nullptr);
  const size_t nLength = strlen(pszName);
  Check(nLength > 0 && nLength <= nMaxLength);
  for (size_t i = 0; i < nLength; ++i) Check(pszName[i] > 0x20 && pszName[i] < 0x7F);
}

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  FuzzedDataProvider input(pData, nSize);
  const size_t nCapacity = input.ConsumeIntegralInRange<size_t>(0, 300);
  std::unique_ptr<CKeyboard> keyboard = CreateCKeyboard();
  CRemoteKeyboard remote;
  CKeyComboNamer combo;
  std::vector<int> codes;
  std::string strJoined;
  // A combination of a few keys is what the program names; more only costs time.
  for (int nKeys = 0; nKeys < 16 && input.remaining_bytes() > 0; ++nKeys) {
    const int nShift = input.ConsumeBool() ? 1 : 0;
    const char* pszComboName;
    if (input.ConsumeBool()) {
      const int nCode = input.ConsumeIntegral<int>();
      keyboard->SetKeyCode(nCode, 0);
      remote.SetKeyCode(nCode, 0);
      Check(keyboard->GetKeyCode() == (nCode >= 0 && nCode <= 0xFF ? nCode : 0));
      pszComboName = combo.NameKey(nCode);
      codes.push_back(nCode);
    } else {
      // Texts as short as one byte, so that reading past their end would show.
      const std::string strText = input.ConsumeRandomLengthString(4);
      std::unique_ptr<char[]> pText(new char[strText.size() + 1]);
      memcpy(pText.get(), strText.c_str(), strText.size() + 1);
      keyboard->SetKeyText(pText.get(), 0);
      remote.SetKeyText(pText.get(), 0);
      const int nHigh = HexValue(pText[0]);
      const int nLow = nHigh < 0 ? -1 : HexValue(pText[1]);
      Check(keyboard->GetKeyCode() == (nLow < 0 ? 0 : nHigh * 16 + nLow));
      pszComboName = combo.NameKey(pText.get());
      codes.push_back(keyboard->GetKeyCode());
    }
    CheckName(keyboard->GetKeyText(), 15);
    CheckName(remote.GetKeyName(&nShift), 19);
    Check(combo.GetLogCode() >= 0 && combo.GetLogCode() <= 0xFF);
    CheckName(pszComboName, 19);
    strJoined += (strJoined.empty() ? "" : "+") + std::string(pszComboName);
  }
  // The status line's text is the names joined by "+", cut to its buffer (one of exactly
  // that size, so that a byte past it would show).
  std::unique_ptr<char[]> pOut(new char[nCapacity]);
  BuildKeyNamesText(codes.data(), codes.size(), pOut.get(), nCapacity);
  if (nCapacity > 0) {
    const size_t nLength = strnlen(pOut.get(), nCapacity);
    Check(nLength < nCapacity && strJoined.compare(0, nLength, pOut.get()) == 0);
    Check(nLength == std::min(strJoined.size(), nCapacity - 1));
  }
  return 0;
}
