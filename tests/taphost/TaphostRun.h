// taphost and tapline of the build (taphost.exe and tapline.exe under Wine) as a user runs
// them: taphost listening on a free loopback port with its log in a file, tapline with
// settings files that point at it.
#pragma once

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OwnFolder.h"

#ifdef _WIN32
const char kTaphostProgram[] = "taphost.exe";
const char kTaplineProgram[] = "tapline.exe";
#else
const char kTaphostProgram[] = "taphost";
const char kTaplineProgram[] = "tapline";
#endif

class CTaphostRun {
 public:
  // Writes Taphost.ini with these lines under [Server] into strFolder and starts taphost
  // there on port 0 with these options added; Port() is 0 when it did not come to listen.
  CTaphostRun(const std::string& strFolder, const std::string& strServerLines,
              const std::vector<std::string>& options = {})
      : m_strFolder(strFolder), m_strLog(strFolder + "/taphost.log") {
    std::ofstream(strFolder + "/Taphost.ini", std::ios::binary) << "[Server]\r\n" << strServerLines;
    std::vector<std::string> arguments = {"--settings", strFolder, "--port",
                                          "0",          "--log",   m_strLog};
    arguments.insert(arguments.end(), options.begin(), options.end());
    m_pProcess.reset(new CChildProcess(OwnFolder() + kTaphostProgram, arguments, strFolder));
    // A new process under Wine takes a few seconds to start.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const std::string kListening = "待ち受けを始めました: ";
    const std::string kPort = "ポート ";
    while (std::chrono::steady_clock::now() < deadline && !m_pProcess->HasEnded()) {
      const std::string strLog = ReadFileBytes(m_strLog);
      const size_t nAt = strLog.find(kListening);
      const size_t nPort = nAt == std::string::npos ? nAt : strLog.find(kPort, nAt);
      if (nPort != std::string::npos) {
        m_nPort = static_cast<unsigned short>(std::atoi(strLog.c_str() + nPort + kPort.size()));
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Tapline.ini's profile 1 points at it.
    std::ofstream(strFolder + "/Tapdeck.ini", std::ios::binary) << "[CommProp]\r\n";
    std::ofstream(strFolder + "/Tapline.ini", std::ios::binary)
        << "[CommProp01]\r\nHostName=127.0.0.1\r\nPortNumber=" << m_nPort << "\r\n";
  }

  unsigned short Port() const { return m_nPort; }
  CChildProcess& Process() { return *m_pProcess; }
  // The log file so far, line ends as LF.
  std::string Log() const {
    std::string strText;
    for (const char ch : ReadFileBytes(m_strLog)) {
      if (ch != '\r') strText += ch;
    }
    return strText;
  }
  // tapline started with the settings that point at taphost and these arguments.
  std::unique_ptr<CChildProcess> StartTapline(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"--settings", m_strFolder};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return std::unique_ptr<CChildProcess>(
        new CChildProcess(OwnFolder() + kTaplineProgram, all, m_strFolder));
  }

 private:
  const std::string m_strFolder;
  const std::string m_strLog;
  std::unique_ptr<CChildProcess> m_pProcess;
  unsigned short m_nPort = 0;
};
