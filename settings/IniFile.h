// The INI engine: one settings file held in memory as its list of lines, read whole,
// looked up by section and key, changed in memory and written back whole.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/wintypes.h"
#include "outside/VorFile.h"

// Longest line that reading and writing keep as a key line, section header or comment
// (bytes before CR LF); longer lines are kept as they stand.
constexpr size_t kIniMaxLine = 1021;
constexpr size_t kIniMaxName = 255;    // section names and keys
constexpr size_t kIniMaxValue = 4095;  // values

// A CVorFile that hands every operation to the file it holds, which it owns.
class CVorBaseFile : public CVorFile {
 public:
  explicit CVorBaseFile(const char* pszPath);
  CVorBaseFile();
  explicit CVorBaseFile(CVorFile* pFile);  // takes ownership
  ~CVorBaseFile() override;
  CVorBaseFile(const CVorBaseFile&) = delete;
  CVorBaseFile& operator=(const CVorBaseFile&) = delete;

  BOOL IsOpen() override;
  BOOL Open(int nMode) override;
  BOOL Close() override;
  int Read(void* pBuffer, int* pnCount) override;
  int Write(const void* pBuffer, int* pnCount) override;
  int SetLength(int* pnLength) override;

 protected:
  CVorFile* m_pFile;
};

// One line of the file.
class CIniRecord {
 public:
  virtual ~CIniRecord() {}

  char m_szType[5] = {};     // ";" blank line, "#" comment, "" anything else
  std::string m_strSection;  // the section the line belongs to (a header's own name)
  std::string m_strKey;      // key of a key line, empty otherwise
  std::string m_strValue;    // value of a key line, text after '#' of a comment
  std::string m_strLine;     // a line kept as it was read; empty for the kinds above
};

// Every operation takes the object's lock, so threads may share one object. GetString
// hands out a pointer into the list: a thread other than the one that changes the
// object reads text with CopyString instead.
class CIniFile : public CVorBaseFile {
 public:
  explicit CIniFile(const char* pszPath);
  CIniFile();
  explicit CIniFile(CVorFile* pFile);  // takes ownership
  ~CIniFile() override;

  // Replaces the records with the lines of the file; 0 when the file cannot be opened.
  BOOL Load();
  // Writes every record; non-zero only when the whole file was replaced.
  BOOL Save();
  void Clear();
  // Index of the first record of the section with the key (with a null key: with an
  // empty key, such as the header), skipping blank lines and comments; -1 if none.
  int FindRecord(const char* pszSection, const char* pszKey);
  BOOL HasSection(const char* pszSection);
  // The stored value, or pszDefault itself; valid until the object changes.
  const char* GetString(const char* pszSection, const char* pszKey, const char* pszDefault);
  // Copies the value (or the default) into pszOut; FALSE when it had to be cut to fit.
  BOOL CopyString(const char* pszSection, const char* pszKey, const char* pszDefault, char* pszOut,
                  size_t nCapacity);
  int GetInt(const char* pszSection, const char* pszKey, const int* pnDefault);
  // Changes the first matching key or inserts a new one; 0 and no change for an empty
  // section or key, texts beyond the limits, or a key line longer than a line.
  BOOL SetString(const char* pszSection, const char* pszKey, const char* pszValue);
  BOOL SetInt(const char* pszSection, const char* pszKey, const int* pnValue);
  // Reads one line without its CR LF into strLine; returns the bytes read for it, the
  // CR included (an empty line gives 1), 0 at the end of the file.
  int ReadLine(std::string& strLine);
  // Writes the text and CR LF.
  BOOL WriteLine(const char* pszLine);

 private:
  BOOL WriteBytes(const char* pData, size_t nLength);

  std::vector<std::unique_ptr<CIniRecord>> m_arrRecords;
  // Bytes read from the open file and not yet handed out by ReadLine.
  std::vector<char> m_readAhead;
  size_t m_nReadAt = 0;
  // Recursive: SetInt goes through SetString, CopyString through GetString.
  std::recursive_mutex m_mutex;
};
