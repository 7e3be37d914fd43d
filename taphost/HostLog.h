// taphost's log: one line per event, with the local date and time, to standard error and,
// when asked, appended to a file. It never holds the identifier, and key presses only as
// counts unless the user asks for them.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

class CHostLog {
 public:
  // Lines go to pErr, when it is not null.
  explicit CHostLog(std::FILE* pErr);
  virtual ~CHostLog();
  CHostLog(const CHostLog&) = delete;
  CHostLog& operator=(const CHostLog&) = delete;

  // Appends the lines to this file as well; false when it cannot be opened.
  bool OpenFile(const std::string& strPath);
  // Writes "yyyy/mm/dd hh:mm:ss.mmm " and the text as one line. Safe to call from
  // several threads; their lines do not mix.
  void Write(const std::string& strText);

 protected:
  // Where each whole line (without its line end) goes; the tests read them here.
  virtual void WriteLine(const std::string& strLine);

 private:
  std::mutex m_mutex;
  std::FILE* m_pErr;
  std::FILE* m_pFile = nullptr;
};
