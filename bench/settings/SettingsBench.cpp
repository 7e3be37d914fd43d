// Load and Save of settings files of 1,000, 10,000 and 100,000 lines, against reading the
// same bytes whole with plain stdio and writing them (flushed to disk like Save's). Each
// round measures every size, in an order that turns from round to round, baseline and
// subject one after the other; the report gives each round's ratios, then their min and
// median, and how Load grows from one size to the next (linear growth is 10).
// Usage: settings_bench [folder] [rounds]   (defaults: the current folder, 11 rounds)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchStats.h"
#include "settings/IniFile.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int kSizes[] = {1000, 10000, 100000};
constexpr int kSizeCount = sizeof(kSizes) / sizeof(kSizes[0]);
// Loads of each size in a round: as many lines for each size.
constexpr int kLinesPerRound = 1000000;

typedef std::chrono::steady_clock Clock;

std::string MakeFile(int nLines) {
  std::string strFile;
  for (int i = 0; i < nLines; ++i) {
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
double Microseconds(F run) {
  const Clock::time_point start = Clock::now();
  run();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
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

struct Times {
  double dRead, dLoad, dWrite, dSave;
};

struct Size {
  int nLines;
  std::string strFile;
  std::string strIni;
  std::string strRaw;
  std::vector<Times> rounds;
};

void PrintSummary(const char* pszWhat, const std::vector<double>& ratios) {
  printf("  %-34s min %6.2f   median %6.2f\n", pszWhat, Min(ratios), Median(ratios));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string strFolder = argc > 1 ? std::string(argv[1]) + "/" : std::string();
  const int nRounds = argc > 2 ? std::max(1, atoi(argv[2])) : 11;
  std::vector<Size> sizes;
  for (int nLines : kSizes) {
    const std::string strName = strFolder + "settings_bench_" + std::to_string(nLines);
    sizes.push_back({nLines, MakeFile(nLines), strName + ".ini", strName + ".raw", {}});
    if (!StdioWrite(sizes.back().strIni, sizes.back().strFile)) {
      fprintf(stderr, "settings_bench: cannot write %s\n", sizes.back().strIni.c_str());
      return 1;
    }
  }

  bool bOk = true;
  std::string strRead;
  for (int nRound = 0; nRound < nRounds; ++nRound) {
    for (int i = 0; i < kSizeCount; ++i) {
      Size& size = sizes[(nRound + i) % kSizeCount];
      // Loads after the first, which finds the object new: Load's own cost, and whatever
      // it allocates or frees each time.
      CIniFile file(size.strIni.c_str());
      bOk &= file.Load() != FALSE;
      std::vector<double> read, load, write, save;
      const int nRuns = kLinesPerRound / size.nLines;
      for (int nRun = 0; nRun < nRuns; ++nRun) {
        read.push_back(Microseconds([&] { bOk &= StdioRead(size.strIni, strRead); }));
      }
      for (int nRun = 0; nRun < nRuns; ++nRun) {
        load.push_back(Microseconds([&] { bOk &= file.Load() != FALSE; }));
      }
      // A flush to the disk costs the same for every size: a few runs are enough.
      for (int nRun = 0; nRun < 3; ++nRun) {
        write.push_back(Microseconds([&] { bOk &= StdioWrite(size.strRaw, size.strFile); }));
        save.push_back(Microseconds([&] { bOk &= file.Save() != FALSE; }));
      }
      size.rounds.push_back({Median(read), Median(load), Median(write), Median(save)});
    }
  }
  for (const Size& size : sizes) {
    bOk &= StdioRead(size.strIni, strRead) && strRead == size.strFile;
    remove(size.strIni.c_str());
    remove(size.strRaw.c_str());
  }
  if (!bOk) {
    fprintf(stderr, "settings_bench: a load or save failed\n");
    return 1;
  }

  printf("settings_bench: %d rounds; each time is the median of a round's runs\n", nRounds);
  for (int nRound = 0; nRound < nRounds; ++nRound) {
    printf("round %2d:", nRound + 1);
    for (const Size& size : sizes) {
      const Times& t = size.rounds[nRound];
      printf("  %6d lines load/read %5.2f save/write %5.2f", size.nLines, t.dLoad / t.dRead,
             t.dSave / t.dWrite);
    }
    printf("\n");
  }
  printf("summary of the rounds (times in microseconds are medians):\n");
  for (const Size& size : sizes) {
    std::vector<double> load, read, save, write, loadRatio, saveRatio;
    for (const Times& t : size.rounds) {
      load.push_back(t.dLoad);
      read.push_back(t.dRead);
      save.push_back(t.dSave);
      write.push_back(t.dWrite);
      loadRatio.push_back(t.dLoad / t.dRead);
      saveRatio.push_back(t.dSave / t.dWrite);
    }
    printf(" %d lines, %zu bytes: load %.1f, stdio read %.1f, save %.1f, stdio write %.1f\n",
           size.nLines, size.strFile.size(), Median(load), Median(read), Median(save),
           Median(write));
    PrintSummary("load / stdio read whole", loadRatio);
    PrintSummary("save / stdio write and flush", saveRatio);
  }
  printf(" growth of load with ten times the lines (linear is 10):\n");
  for (int i = 1; i < kSizeCount; ++i) {
    std::vector<double> growth;
    for (int nRound = 0; nRound < nRounds; ++nRound) {
      growth.push_back(sizes[i].rounds[nRound].dLoad / sizes[i - 1].rounds[nRound].dLoad);
    }
    const std::string strWhat =
        std::to_string(kSizes[i]) + " lines / " + std::to_string(kSizes[i - 1]) + " lines";
    PrintSummary(strWhat.c_str(), growth);
  }
  return 0;
}
