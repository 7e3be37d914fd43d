// The operation log: names the hourly log file, configures the writer, and writes the
// records of the request worker, each with its level.
#pragma once

#include <cstddef>
#include <ctime>
#include <memory>

#include "outside/VorLog.h"

// Log file paths are built in a buffer of this size.
constexpr std::size_t kLogPathSize = 260;
// Record texts are built in buffers of this size; a longer text is cut to its first 1023
// bytes, so a record is shortened rather than lost.
constexpr std::size_t kLogRecordSize = 1024;

// Writes into path (kLogPathSize bytes) the log file of folder for the local time now: the
// folder, a backslash unless the folder text is empty or already ends in '\\' or '/', and
// "yyyymmdd_hh.log". A path that would not fit is refused: path is left empty and the
// result is false (a cut folder would put the log somewhere the user never chose).
bool BuildLogFilePath(const char* folder, const std::tm& now, char* path);

// Writes into text (kLogRecordSize bytes) the "Send:" record text of an authentication
// request. Everything after the request's second comma is the identifier and is written
// as asterisks, one per byte, so the identifier never reaches the log; a text without two
// commas is masked whole.
void BuildAuthenticationSendText(const char* request, char* text);

// One log object serves a run of the request worker or a disconnect; the current one is
// shared by both threads through OpenLog, GetInstance and CloseCurrent, which are safe to
// call from any thread. A holder keeps its object alive after it stops being current, and
// the last holder releases it with its writer.
class CCommLogFile {
 public:
  // The current log object if there is one (the arguments are then ignored); otherwise a
  // new one that writes records up to level into the log file of folder for the hour of
  // now (default: the local time of the call) and becomes current. A run keeps its file
  // name: a run begun at 09:59 writes to the 09 file after 10:00.
  static std::shared_ptr<CCommLogFile> OpenLog(const char* folder, const int& level);
  static std::shared_ptr<CCommLogFile> OpenLog(const char* folder, const int& level,
                                               const std::tm& now);
  // The current log object; when there is none, a new one that writes nothing becomes
  // current.
  static std::shared_ptr<CCommLogFile> GetInstance();
  // Ends the sharing of the current log object; the next OpenLog makes a fresh one.
  static void CloseCurrent();

  explicit CCommLogFile(std::unique_ptr<CVorLog> log);
  virtual ~CCommLogFile();
  CCommLogFile(const CCommLogFile&) = delete;
  CCommLogFile& operator=(const CCommLogFile&) = delete;

  void BeginRun();
  void EndRun();
  void Write(const char* text, int level);

  void WriteSeparator();
  void WriteConnected(const char* host, unsigned port);
  void WriteSend(const char* request);
  void WriteAuthenticationSend(const char* request);
  void WriteReceive(const char* reply);
  void WriteKeyState(int code, const char* name, char state);
  void WriteKeyPress(int code, const char* name);
  void WriteShutDown(const char* payload);
  void WriteDisconnected(const char* host, unsigned port);
  void WriteException(unsigned long error);

 private:
  std::unique_ptr<CVorLog> m_pLog;
};
