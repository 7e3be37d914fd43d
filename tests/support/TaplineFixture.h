// The tapline tests' fixture: tapline run in-process against reference servers on
// loopback, with settings files and a log folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tapline/Tapline.h"
#include "tests/support/FileBytes.h"
#include "tests/support/KeyServerProcess.h"
#include "tests/support/LogTestFolder.h"

typedef std::vector<std::string> Lines;

// Rewinds first because the position is at the end after the program wrote. It then reads
// 4096-byte chunks until fread returns 0.
inline std::string ReadAll(std::FILE* pFile) {
  std::string strText;
  std::rewind(pFile);
  char achBuffer[4096];
  size_t nRead = 0;
  while ((nRead = std::fread(achBuffer, 1, sizeof(achBuffer), pFile)) > 0) {
    strText.append(achBuffer, nRead);
  }
  return strText;
}

struct Result {
  int status;
  std::string out;
  std::string err;
};

// SetUp makes the log folder and a default Tapdeck.ini. A test may rewrite it, call StartServer to
// write Tapline.ini for a new server, and then call Run.
class Tapline : public LogTestFolder {
 protected:
  void SetUp() override {
    LogTestFolder::SetUp();
    std::filesystem::create_directories(m_folder / "log");
    WriteCommon("");
  }

  void TearDown() override {
    // The server is stopped and its folder removed before the test folder is deleted.
    m_server.reset();
    LogTestFolder::TearDown();
  }

  // Tapdeck.ini with logging into the test's folder and these lines besides.
  void WriteCommon(const std::string& strMore) {
    // generic_string gives forward slashes, and a '/' ends LogDir.
    std::ofstream(m_folder / "Tapdeck.ini", std::ios::binary)
        << "[CommProp]\r\nWriteLog=1\r\nLogLevel=6\r\nLogDir="
        << (m_folder / "log").generic_string() << "/\r\n"
        << strMore;
  }

  // Tapline.ini with one profile for the server (or the given port).
  void WriteProfiles(const std::string& strProfiles) {
    std::ofstream(m_folder / "Tapline.ini", std::ios::binary) << strProfiles;
  }

  std::string Profile(int nNumber, unsigned short nPort, const char* pszPermitId = "") {
    char szSection[64];
    // The section number is two digits: 1 gives "[CommProp01]".
    std::snprintf(szSection, sizeof(szSection), "[CommProp%02d]\r\n", nNumber);
    return std::string(szSection) + "HostName=127.0.0.1\r\nPortNumber=" + std::to_string(nPort) +
           "\r\nConnWaitTime=5\r\nCommWaitTime=5\r\nPermitId=" + pszPermitId + "\r\n";
  }

  void StartServer(const Lines& options, const char* pszPermitId = "") {
    m_server.reset(new CKeyServerProcess(options));
    // Port 0 means the server did not start; the assertion returns from this function before any
    // profile is written.
    ASSERT_NE(0, m_server->Port());
    WriteProfiles(Profile(1, m_server->Port(), pszPermitId));
  }

  // Runs tapline with --settings and these arguments; standard input holds strIn.
  Result Run(const Lines& arguments, const std::string& strIn = "", bool bTerminal = false) {
    // The first element stands for the program name.
    Lines all = {"tapline", "--settings", m_folder.string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunBare(all, strIn, bTerminal);
  }

  Result RunBare(Lines all, const std::string& strIn = "", bool bTerminal = false,
                 CInterruption* pInterruption = nullptr) {
    std::vector<char*> argv;
    // argv has no closing nullptr; its size is passed as the count. It points into all, which
    // lives until RunTapline returns.
    for (std::string& strArgument : all) argv.push_back(&strArgument[0]);
    std::FILE* pIn = std::tmpfile();
    std::FILE* pOut = std::tmpfile();
    std::FILE* pErr = std::tmpfile();
    // Standard input is written first, then rewound so that the program reads it from the start.
    std::fwrite(strIn.data(), 1, strIn.size(), pIn);
    std::rewind(pIn);
    // bTerminal fills two console fields at once.
    const TaplineConsole console = {pIn, pOut, pErr, bTerminal, bTerminal, pInterruption};
    Result result;
    result.status = RunTapline(static_cast<int>(argv.size()), argv.data(), console);
    result.out = ReadAll(pOut);
    result.err = ReadAll(pErr);
    for (std::FILE* pFile : {pIn, pOut, pErr}) std::fclose(pFile);
    return result;
  }

  // Everything the log folder holds, as one text.
  std::string LogText() const {
    std::string strText;
    // The files are joined in directory-iteration order, which is unspecified.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder / "log")) {
      strText += ReadFileBytes(entry.path());
    }
    return strText;
  }

  std::unique_ptr<CKeyServerProcess> m_server;
};
