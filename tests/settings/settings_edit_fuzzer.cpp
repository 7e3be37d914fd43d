// A settings file of any bytes, then lookups and SetString with any sections, keys and
// values: lookups agree with each other, a refused SetString changes nothing, and after a
// save and a reload every stored value reads back and the file saves to the same bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "settings/IniFile.h"
#include "tests/support/MemoryFile.h"

namespace {

// A text as the engine's callers pass it: up to its first NUL.
std::string Text(FuzzedDataProvider& input, size_t nMaxLength) {
  return input.ConsumeRandomLengthString(nMaxLength).c_str();
}

void Check(bool bHolds) {
  if (!bHolds) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  FuzzedDataProvider input(pData, nSize);
  std::string strFile = input.ConsumeRandomLengthString(2048);
  CIniFile file(new CMemoryFile(strFile));
  Check(file.Load() && file.Save());
  std::string strSaved = strFile;
  std::map<std::pair<std::string, std::string>, std::string> stored;
  // A few changes per file, as a settings dialog makes; more would only cost time.
  for (int nChanges = 0; nChanges < 4 && input.remaining_bytes() > 0; ++nChanges) {
    const std::string strSection = Text(input, 300);
    const std::string strKey = Text(input, 300);
    const std::string strValue = Text(input, 1100);
    const char* pszSection = strSection.c_str();
    const char* pszKey = strKey.c_str();

    const char* pszFound = file.GetString(pszSection, pszKey, nullptr);
    const int nIndex = file.FindRecord(pszSection, pszKey);
    Check((pszFound != nullptr) == (nIndex >= 0));
    Check(file.HasSection(pszSection) == (file.FindRecord(pszSection, nullptr) >= 0));
    const int nDefault = 7;
    const int nValue = file.GetInt(pszSection, pszKey, &nDefault);
    Check(pszFound != nullptr || nValue == nDefault);
    const std::string strBefore = pszFound ? pszFound : "";

    const bool bStored = file.SetString(pszSection, pszKey, strValue.c_str()) != FALSE;
    pszFound = file.GetString(pszSection, pszKey, nullptr);
    if (bStored) {
      stored[{strSection, strKey}] = strValue;
      Check(pszFound && strValue == pszFound);
    } else {
      Check((pszFound ? pszFound : "") == strBefore);
    }
    // A refused SetString leaves the file as it was.
    Check(file.Save() && (bStored || strFile == strSaved));
    strSaved = strFile;
  }
  Check(file.Load());
  for (const auto& entry : stored) {
    const char* pszValue =
        file.GetString(entry.first.first.c_str(), entry.first.second.c_str(), "");
    Check(entry.second == pszValue);
  }
  Check(file.Save() && strFile == strSaved);
  return 0;
}
