// Tapdeck.exe from the start of its process until its window shows, and its peak memory
// once it is up; against startup_baseline.exe, a bare program that shows the same dialog
// template with the same libraries and manifest. Both start from one folder in turn, the
// order turning from round to round; each round prints both and their ratios, the end the
// ratios' minimum and median over the rounds. Not a test: it asserts nothing.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/BenchStats.h"
#include "tests/support/OwnFolder.h"

namespace {

const int kRounds = 9;
const DWORD kWaitMs = 30000;
// How long a program runs after its window shows before its peak memory is read.
const DWORD kSettleMs = 1000;

const char* const kPrograms[] = {"startup_baseline.exe", "Tapdeck.exe"};

struct Start {
  double dMs;
  double dPeakMiB;
};

LONGLONG Now() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return now.QuadPart;
}

bool HasVisibleDialog(DWORD nProcessId) {
  struct Search {
    DWORD nProcessId;
    bool bFound;
  } search{nProcessId, false};
  ::EnumWindows(
      [](HWND hWnd, LPARAM lParam) -> BOOL {
        Search* pSearch = reinterpret_cast<Search*>(lParam);
        DWORD nProcessId = 0;
        ::GetWindowThreadProcessId(hWnd, &nProcessId);
        char szClass[16] = {};
        ::GetClassNameA(hWnd, szClass, sizeof(szClass));
        if (nProcessId == pSearch->nProcessId && ::IsWindowVisible(hWnd) &&
            std::string(szClass) == "#32770") {
          pSearch->bFound = true;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.bFound;
}

// Starts the program in the folder, times it until its window shows, reads its peak
// memory once it has settled, and ends it.
bool StartOnce(const std::string& strFolder, const char* pszProgram, Start* pStart) {
  const std::string strExe = strFolder + "\\" + pszProgram;
  std::string strCommand = "\"" + strExe + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  const LONGLONG nStartAt = Now();
  if (!::CreateProcessA(strExe.c_str(), &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr,
                        strFolder.c_str(), &startup, &process)) {
    return false;
  }
  bool bShown = false;
  LONGLONG nShownAt = 0;
  for (DWORD nStart = ::GetTickCount(); ::GetTickCount() - nStart < kWaitMs; ::Sleep(1)) {
    if (HasVisibleDialog(process.dwProcessId)) {
      nShownAt = Now();
      bShown = true;
      break;
    }
  }
  PROCESS_MEMORY_COUNTERS memory = {};
  if (bShown) {
    ::Sleep(kSettleMs);
    bShown = ::GetProcessMemoryInfo(process.hProcess, &memory, sizeof(memory)) != FALSE;
  }
  ::TerminateProcess(process.hProcess, 0);
  ::WaitForSingleObject(process.hProcess, kWaitMs);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  pStart->dMs =
      static_cast<double>(nShownAt - nStartAt) * 1000.0 / static_cast<double>(frequency.QuadPart);
  pStart->dPeakMiB = static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
  return bShown;
}

void WriteFile(const std::string& strPath, const char* pszContent) {
  std::ofstream(strPath, std::ios::binary) << pszContent;
}

// A folder with both programs, the library and the default settings files.
std::string MakeFolder() {
  char szTemp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, szTemp);
  const std::string strFolder =
      std::string(szTemp) + "startup_bench-" + std::to_string(::GetCurrentProcessId());
  ::CreateDirectoryA(strFolder.c_str(), nullptr);
  for (const char* pszFile : {"Tapdeck.exe", "startup_baseline.exe", "Linkwire.dll"}) {
    ::CopyFileA((OwnFolder() + pszFile).c_str(), (strFolder + "\\" + pszFile).c_str(), FALSE);
  }
  WriteFile(strFolder + "\\Tapdeck.ini",
            "[CommProp]\r\nRecvWaitTime=10\r\nLogDir=../log/\r\nWriteLog=0\r\nLogLevel=4\r\n\r\n"
            "[KeyboardProp]\r\nPermitPhysical=0\r\nPermitBeep=0\r\n");
  WriteFile(strFolder + "\\Tapline.ini",
            "[CommProp01]\r\nIpVersion=0\r\nHostName=localhost\r\nPortNumber=50020\r\n"
            "ConnWaitTime=10\r\nCommWaitTime=10\r\nPermitId=\r\n");
  return strFolder;
}

void RemoveFolder(const std::string& strFolder) {
  for (const char* pszFile :
       {"Tapdeck.exe", "startup_baseline.exe", "Linkwire.dll", "Tapdeck.ini", "Tapline.ini"}) {
    ::DeleteFileA((strFolder + "\\" + pszFile).c_str());
  }
  ::RemoveDirectoryA(strFolder.c_str());
}

int Bench(const std::string& strFolder) {
  // Once each first, so that both start from a warm file cache.
  Start start;
  for (const char* pszProgram : kPrograms) {
    if (!StartOnce(strFolder, pszProgram, &start)) {
      std::fprintf(stderr, "startup_bench: %s did not show its window\n", pszProgram);
      return 1;
    }
  }
  std::printf("startup_bench: process start until the window shows (ms), peak memory (MiB)\n");
  std::printf("round  baseline ms  tapdeck ms  ratio  baseline MiB  tapdeck MiB  ratio\n");
  std::vector<double> timeRatios;
  std::vector<double> memoryRatios;
  for (int round = 0; round < kRounds; ++round) {
    Start starts[2];
    for (int k = 0; k < 2; ++k) {
      const int nProgram = (k + round) % 2;
      if (!StartOnce(strFolder, kPrograms[nProgram], &starts[nProgram])) {
        std::fprintf(stderr, "startup_bench: %s did not show its window\n", kPrograms[nProgram]);
        return 1;
      }
    }
    timeRatios.push_back(starts[1].dMs / starts[0].dMs);
    memoryRatios.push_back(starts[1].dPeakMiB / starts[0].dPeakMiB);
    std::printf("%5d  %11.1f  %10.1f  %5.2f  %12.1f  %11.1f  %5.2f\n", round + 1, starts[0].dMs,
                starts[1].dMs, timeRatios.back(), starts[0].dPeakMiB, starts[1].dPeakMiB,
                memoryRatios.back());
    std::fflush(stdout);
  }
  std::printf(
      "ratio tapdeck/baseline: time min %.2f, median %.2f; peak memory min %.2f, "
      "median %.2f\n",
      Min(timeRatios), Median(timeRatios), Min(memoryRatios), Median(memoryRatios));
  return 0;
}

}  // namespace

int main() {
  const std::string strFolder = MakeFolder();
  const int nResult = Bench(strFolder);
  RemoveFolder(strFolder);
  return nResult;
}
