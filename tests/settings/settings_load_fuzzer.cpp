// Any bytes as a settings file: loading must not fail, and saving must give back the
// same bytes, with CR LF added to a last line that lacked it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "settings/IniFile.h"

namespace {

std::string ReadAll(const std::string& strPath) {
  std::string strBytes;
  FILE* pFile = fopen(strPath.c_str(), "rb");
  if (!pFile) abort();
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pFile)) > 0) strBytes.append(buffer, n);
  fclose(pFile);
  return strBytes;
}

void WriteAll(const std::string& strPath, const uint8_t* pData, size_t nSize) {
  FILE* pFile = fopen(strPath.c_str(), "wb");
  if (!pFile || fwrite(pData, 1, nSize, pFile) != nSize || fclose(pFile) != 0) abort();
}

}  // namespace

// In memory-backed /dev/shm, so that the flush of every save costs nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static const std::string s_strPath =
      "/dev/shm/tapdeck-settings-fuzz-" + std::to_string(getpid()) + ".ini";
  std::string strInput(reinterpret_cast<const char*>(pData), nSize);
  WriteAll(s_strPath, pData, nSize);

  std::string strExpected = strInput;
  if (!strExpected.empty() &&
      (strExpected.size() < 2 || strExpected.compare(strExpected.size() - 2, 2, "\r\n"))) {
    strExpected += "\r\n";
  }
  {
    CIniFile file(s_strPath.c_str());
    if (!file.Load() || !file.Save()) abort();
    if (ReadAll(s_strPath) != strExpected) abort();
    // What was written reads back as the same records.
    if (!file.Load() || !file.Save()) abort();
    if (ReadAll(s_strPath) != strExpected) abort();
  }
  remove(s_strPath.c_str());
  return 0;
}
