#include "taphost/HostLog.h"

#include <chrono>
#include <ctime>

CHostLog::CHostLog(std::FILE* pErr) : m_pErr(pErr) {}

CHostLog::~CHostLog() {
  if (m_pFile != nullptr) std::fclose(m_pFile);
}

bool CHostLog::OpenFile(const std::string& strPath) {
  std::FILE* pFile = std::fopen(strPath.c_str(), "a");
  if (pFile == nullptr) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_pFile != nullptr) std::fclose(m_pFile);
  m_pFile = pFile;
  return true;
}

void CHostLog::Write(const std::string& strText) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const int nMilliseconds = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local = {};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  char szStamp[64];
  std::snprintf(szStamp, sizeof(szStamp), "%04d/%02d/%02d %02d:%02d:%02d.%03d ",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, nMilliseconds);
  std::lock_guard<std::mutex> lock(m_mutex);
  WriteLine(szStamp + strText);
}

void CHostLog::WriteLine(const std::string& strLine) {
  for (std::FILE* pStream : {m_pErr, m_pFile}) {
    if (pStream == nullptr) continue;
    std::fprintf(pStream, "%s\n", strLine.c_str());
    // Read while the server runs, by a person or by a test.
    std::fflush(pStream);
  }
}
