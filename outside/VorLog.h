// The log writer: appends records up to a configured level to one text file, a line each.
#pragma once

#include <memory>

class CVorLog {
 public:
  virtual ~CVorLog() = default;

  // The file that records are appended to; until it is set (or when it is empty) records
  // are dropped.
  virtual void SetFilePath(const char* path) = 0;
  // Records of level 1 up to this level are written; 0 writes nothing.
  virtual void SetLogLevel(const int& level) = 0;
  // true: when the file cannot be opened because its folder is missing, the folder (the
  // last part of the path only) is created and the file opened again.
  virtual void SetOption(const bool& createFolder) = 0;
  // From the first record after BeginRun to EndRun the file stays open, so the records of
  // one run cost one open. The argument is reserved and always 0.
  virtual void BeginRun(int reserved) = 0;
  virtual void EndRun() = 0;
  // Appends "yyyy/mm/dd hh:mm:ss.mmm [level] text" and CR LF, in local time. A control
  // byte inside the text is written visibly, CR, LF and tab as \r, \n and \t, any other
  // (and DEL) as \x and two hexadecimal digits, so a record stays one readable line.
  // A file that cannot be opened drops the record without a report. Safe to call from
  // several threads; the lines of concurrent calls do not mix.
  virtual void Write(const char* text, const int& level) = 0;
};

std::unique_ptr<CVorLog> CreateCVorLog();
