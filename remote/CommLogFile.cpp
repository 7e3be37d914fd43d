/*
 * Builds the operation log's file names and record texts and keeps one current CCommLogFile per
 * process. OpenLog and GetInstance hand out the current object under g_currentMutex, making one
 * when none exists, and CloseCurrent detaches it so the next OpenLog starts fresh; holders keep a
 * detached object alive through shared_ptr. Each Write helper formats a kLogRecordSize text and
 * passes it with a fixed level to the CVorLog writer, which drops records above its configured
 * level.
 */
#include "remote/CommLogFile.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/PathText.h"

namespace {

// Record levels, as numbered in the common settings: 1 title, 2 error, 4 summary, 5 detail.
constexpr int kLevelTitle = 1;
constexpr int kLevelError = 2;
constexpr int kLevelSummary = 4;
constexpr int kLevelDetail = 5;

std::mutex g_currentMutex;
std::shared_ptr<CCommLogFile> g_pCommLogFile;

}  // namespace

bool BuildLogFilePath(const char* folder, const std::tm& now, char* path) {
  const std::size_t length = std::strlen(folder);
  const char* separator = FindLastPathSeparator(folder);
  // No backslash is added for an empty folder or one whose last character is a separator:
  // "C:\logs" and "C:\logs\" both lead to "C:\logs\yyyymmdd_hh.log", and "" gives the bare name in
  // the current folder.
  const bool needsSeparator = length > 0 && separator != folder + length - 1;
  const int written = std::snprintf(
      path, kLogPathSize, "%s%s%04u%02u%02u_%02u%s", folder, needsSeparator ? "\\" : "",
      static_cast<unsigned>(now.tm_year + 1900), static_cast<unsigned>(now.tm_mon + 1),
      static_cast<unsigned>(now.tm_mday), static_cast<unsigned>(now.tm_hour), ".log");
  // snprintf returns the length the whole path would need, so a value of kLogPathSize or more
  // means the text was cut.
  if (written < 0 || static_cast<std::size_t>(written) >= kLogPathSize) {
    path[0] = '\0';
    return false;
  }
  return true;
}

void BuildAuthenticationSendText(const char* request, char* text) {
  static const char kPrefix[] = "Send:";
  std::snprintf(text, kLogRecordSize, "%s%s", kPrefix, request);
  // Points just past "Send:" (sizeof counts the terminator); the loop moves it past up to two
  // commas, so "Send:a,b,xyz" becomes "Send:a,b,***". With fewer than two commas it returns to the
  // start of the request, masking the whole request while the prefix stays readable.
  char* identifier = text + sizeof(kPrefix) - 1;
  for (int commas = 0; commas < 2; ++commas) {
    char* comma = std::strchr(identifier, ',');
    if (comma == nullptr) {
      identifier = text + sizeof(kPrefix) - 1;
      break;
    }
    identifier = comma + 1;
  }
  for (char* p = identifier; *p != '\0'; ++p) *p = '*';
}

std::shared_ptr<CCommLogFile> CCommLogFile::OpenLog(const char* folder, const int& level) {
  const std::time_t seconds = std::time(nullptr);
  std::tm now{};
#ifdef _WIN32
  localtime_s(&now, &seconds);
#else
  localtime_r(&seconds, &now);
#endif
  return OpenLog(folder, level, now);
}

std::shared_ptr<CCommLogFile> CCommLogFile::OpenLog(const char* folder, const int& level,
                                                    const std::tm& now) {
  std::lock_guard<std::mutex> lock(g_currentMutex);
  // When an object is already current, folder, level and now are ignored, so every caller shares
  // one file until CloseCurrent.
  if (g_pCommLogFile) return g_pCommLogFile;
  char path[kLogPathSize];
  // The result is not checked: a refused path leaves path empty, and a writer with an empty path
  // drops every record.
  BuildLogFilePath(folder, now, path);
  std::unique_ptr<CVorLog> writer = CreateCVorLog();
  writer->SetFilePath(path);
  writer->SetLogLevel(level);
  writer->SetOption(true);
  g_pCommLogFile = std::make_shared<CCommLogFile>(std::move(writer));
  return g_pCommLogFile;
}

std::shared_ptr<CCommLogFile> CCommLogFile::GetInstance() {
  std::lock_guard<std::mutex> lock(g_currentMutex);
  // A writer with no file path drops every record, so this object writes nothing until
  // CloseCurrent and a later OpenLog replace it.
  if (!g_pCommLogFile) g_pCommLogFile = std::make_shared<CCommLogFile>(CreateCVorLog());
  return g_pCommLogFile;
}

void CCommLogFile::CloseCurrent() {
  std::shared_ptr<CCommLogFile> dropped;
  {
    std::lock_guard<std::mutex> lock(g_currentMutex);
    dropped.swap(g_pCommLogFile);
  }
  // A last reference is released here, outside the lock, as its writer closes its file.
}

CCommLogFile::CCommLogFile(std::unique_ptr<CVorLog> log) : m_pLog(std::move(log)) {}

CCommLogFile::~CCommLogFile() = default;

void CCommLogFile::BeginRun() { m_pLog->BeginRun(0); }

void CCommLogFile::EndRun() { m_pLog->EndRun(); }

void CCommLogFile::Write(const char* text, int level) { m_pLog->Write(text, level); }

void CCommLogFile::WriteSeparator() {
  Write("----------------------------------------", kLevelTitle);
}

void CCommLogFile::WriteConnected(const char* host, unsigned port) {
  char text[kLogRecordSize];
  std::snprintf(text, sizeof(text), "%s%s:%u", "Connected:", host, port);
  Write(text, kLevelSummary);
}

void CCommLogFile::WriteSend(const char* request) {
  char text[kLogRecordSize];
  std::snprintf(text, sizeof(text), "%s%s", "Send:", request);
  Write(text, kLevelSummary);
}

void CCommLogFile::WriteAuthenticationSend(const char* request) {
  char text[kLogRecordSize];
  BuildAuthenticationSendText(request, text);
  Write(text, kLevelSummary);
}

void CCommLogFile::WriteReceive(const char* reply) {
  char text[kLogRecordSize];
  std::snprintf(text, sizeof(text), "%s%s", "Receive:", reply);
  Write(text, kLevelSummary);
}

void CCommLogFile::WriteKeyState(int code, const char* name, char state) {
  char text[kLogRecordSize];
  // Codes print as at least two uppercase hex digits, so 0x1B gives "KeyState:1B,...". Key records
  // use detail level 5 and appear only when the configured level is 5.
  std::snprintf(text, sizeof(text), "%s%02X,%s,%c", "KeyState:", static_cast<unsigned>(code), name,
                state);
  Write(text, kLevelDetail);
}

void CCommLogFile::WriteKeyPress(int code, const char* name) {
  char text[kLogRecordSize];
  std::snprintf(text, sizeof(text), "%s%02X,%s", "KeyPress:", static_cast<unsigned>(code), name);
  Write(text, kLevelDetail);
}

void CCommLogFile::WriteShutDown(const char* payload) {
  char text[kLogRecordSize];
  std::snprintf(text, sizeof(text), "%s%s", "ShutDown:", payload);
  Write(text, kLevelDetail);
}

void CCommLogFile::WriteDisconnected(const char* host, unsigned port) {
  char text[kLogRecordSize];
  std::snprintf(text, sizeof(text), "%s%s:%u", "Disconnected:", host, port);
  Write(text, kLevelSummary);
}

void CCommLogFile::WriteException(unsigned long error) {
  char text[kLogRecordSize];
  std::snprintf(text, sizeof(text), "%s%lu", "Exception:", error);
  Write(text, kLevelError);
}
