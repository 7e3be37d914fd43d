// Path texts of any bytes: the separator search finds the last separator or none, the
// path beside the program and the log file path fit their buffers or are refused, and
// nothing is written past a buffer (each one exactly as large as the functions are told).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "base/PathText.h"
#include "remote/CommLogFile.h"

namespace {

void Check(bool bHolds) {
  if (!bHolds) abort();
}

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  FuzzedDataProvider input(pData, nSize);
  std::tm now{};
  now.tm_year = input.ConsumeIntegralInRange(-1900, 8099);
  now.tm_mon = input.ConsumeIntegralInRange(0, 11);
  now.tm_mday = input.ConsumeIntegralInRange(1, 31);
  now.tm_hour = input.ConsumeIntegralInRange(0, 23);
  const std::string strName = input.ConsumeRandomLengthString(300);
  const std::string strFolder = input.ConsumeRandomLengthString(600);
  const char* pszFolder = strFolder.c_str();
  const size_t nFolder = strlen(pszFolder);

  // In this build a path is single-byte text: the last separator byte, or none.
  const char* pSeparator = FindLastPathSeparator(pszFolder);
  const char* pLast = nullptr;
  for (const char* p = pszFolder; *p != '\0'; ++p) {
    if (IsSeparator(*p)) pLast = p;
  }
  Check(pSeparator == pLast);

  std::unique_ptr<char[]> pPath(new char[kLogPathSize]);
  const char kName[] = "yyyymmdd_hh.log";
  const bool bSeparated = nFolder == 0 || IsSeparator(pszFolder[nFolder - 1]);
  const size_t nWhole = nFolder + (bSeparated ? 0 : 1) + sizeof(kName) - 1;
  if (BuildLogFilePath(pszFolder, now, pPath.get())) {
    Check(nWhole < kLogPathSize && strlen(pPath.get()) == nWhole);
    Check(strncmp(pPath.get(), pszFolder, nFolder) == 0);
    Check(bSeparated || pPath[nFolder] == '\\');
    Check(strcmp(pPath.get() + nWhole - 4, ".log") == 0 && pPath[nWhole - 7] == '_');
  } else {
    Check(nWhole >= kLogPathSize && pPath[0] == '\0');
  }

  std::unique_ptr<char[]> pBeside(new char[kMaxPathText]);
  const char* pszName = strName.c_str();
  if (PathBesideProgram(pszName, pBeside.get())) {
    const size_t nLength = strlen(pBeside.get());
    const size_t nNameLength = strlen(pszName);
    Check(nLength < kMaxPathText && nLength > nNameLength);
    Check(strcmp(pBeside.get() + nLength - nNameLength, pszName) == 0);
    Check(IsSeparator(pBeside[nLength - nNameLength - 1]));
  }
  return 0;
}
