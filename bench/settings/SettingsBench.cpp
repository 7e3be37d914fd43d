// Load and Save of a 10,000-line settings file against reading the same bytes with plain
// stdio (whole, and line by line keeping each line) and writing them (flushed to disk
// like Save's), as ratios of medians.
// Usage: settings_bench [folder]   (default: the current folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "settings/IniFile.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int kLines = 10000;
constexpr int kRuns = 21;

std::string MakeFile() {
  std::string strFile;
  for (int i = 0; i < kLines; ++i) {
    if (i % 50 == 0) {
      strFile += "[Section" + std::to_string(i / 50) + "]\r\n";
    } else if (i % 50 == 49) {
      strFile += "\r\n";
    } else if (i % 10 == 0) {
      strFile += "# \x83\x52\x83\x81\x83\x93\x83\x67 " + std::to_string(i) + "\r\n";
    } else {
      strFile += "Key" + std::to_string(i) + "=value \x95\x5C " + std::to_string(i * 7) + "\r\n";
    }
  }
  return strFile;
}

template <class F>
double MedianMicroseconds(F run) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    run();
    std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    times.push_back(elapsed.count());
  }
  std::sort(times.begin(), times.end());
  return times[kRuns / 2];
}

bool StdioRead(const std::string& strPath, std::string& strOut) {
  FILE* pFile = fopen(strPath.c_str(), "rb");
  if (!pFile) return false;
  char buffer[65536];
  size_t n;
  strOut.clear();
  while ((n = fread(buffer, 1, sizeof buffer, pFile)) > 0) strOut.append(buffer, n);
  fclose(pFile);
  return true;
}

// The usual stdio way to go through a text file: line by line, each kept.
bool StdioReadLines(const std::string& strPath, std::vector<std::string>& lines) {
  FILE* pFile = fopen(strPath.c_str(), "rb");
  if (!pFile) return false;
  char szLine[1024];
  lines.clear();
  while (fgets(szLine, sizeof szLine, pFile)) lines.emplace_back(szLine);
  fclose(pFile);
  return true;
}

bool StdioWrite(const std::string& strPath, const std::string& strBytes) {
  FILE* pFile = fopen(strPath.c_str(), "wb");
  if (!pFile) return false;
  bool bOk =
      fwrite(strBytes.data(), 1, strBytes.size(), pFile) == strBytes.size() && fflush(pFile) == 0;
#ifdef _WIN32
  bOk = bOk && _commit(_fileno(pFile)) == 0;
#else
  bOk = bOk && fsync(fileno(pFile)) == 0;
#endif
  return fclose(pFile) == 0 && bOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::string strFolder = argc > 1 ? std::string(argv[1]) + "/" : std::string();
  std::string strIni = strFolder + "settings_bench.ini";
  std::string strRaw = strFolder + "settings_bench.raw";
  const std::string strFile = MakeFile();
  if (!StdioWrite(strIni, strFile)) {
    fprintf(stderr, "settings_bench: cannot write %s\n", strIni.c_str());
    return 1;
  }

  std::string strRead;
  bool bOk = true;
  CIniFile file(strIni.c_str());
  double dStdioRead = MedianMicroseconds([&] { bOk &= StdioRead(strIni, strRead); });
  std::vector<std::string> lines;
  double dStdioLines = MedianMicroseconds([&] { bOk &= StdioReadLines(strIni, lines); });
  double dLoad = MedianMicroseconds([&] { bOk &= file.Load() != FALSE; });
  double dStdioWrite = MedianMicroseconds([&] { bOk &= StdioWrite(strRaw, strFile); });
  double dSave = MedianMicroseconds([&] { bOk &= file.Save() != FALSE; });
  bOk &= StdioRead(strIni, strRead) && strRead == strFile;
  remove(strIni.c_str());
  remove(strRaw.c_str());
  if (!bOk) {
    fprintf(stderr, "settings_bench: a load or save failed\n");
    return 1;
  }

  printf("settings file: %d lines, %zu bytes; medians of %d runs\n", kLines, strFile.size(), kRuns);
  printf("load / stdio read whole    ratio %5.2f   (%8.1f us / %8.1f us)\n", dLoad / dStdioRead,
         dLoad, dStdioRead);
  printf("load / stdio read lines    ratio %5.2f   (%8.1f us / %8.1f us)\n", dLoad / dStdioLines,
         dLoad, dStdioLines);
  printf("save / stdio write, flush  ratio %5.2f   (%8.1f us / %8.1f us)\n", dSave / dStdioWrite,
         dSave, dStdioWrite);
  return 0;
}
