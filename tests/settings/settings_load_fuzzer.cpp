// Any bytes as a settings file: loading must not fail, and saving must give back the
// same bytes, with CR LF added to a last line that lacked it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/IniFile.h"
#include "tests/support/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::string strFile(reinterpret_cast<const char*>(pData), nSize);
  std::string strExpected = strFile;
  if (!strExpected.empty() &&
      (strExpected.size() < 2 || strExpected.compare(strExpected.size() - 2, 2, "\r\n"))) {
    strExpected += "\r\n";
  }
  CIniFile file(new CMemoryFile(strFile));
  if (!file.Load() || !file.Save() || strFile != strExpected) abort();
  // What was written reads back as the same records.
  if (!file.Load() || !file.Save() || strFile != strExpected) abort();
  return 0;
}
