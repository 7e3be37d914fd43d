// The INI engine: one settings file held in memory as its list of lines, read whole,
// looked up by section and key, changed in memory and written back whole.
#pragma once

#include <cstddef>
#include <cstdint>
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

// One line of the file. Its text lies in the object's copy of the file, or in the
// record's own buffer once SetString has written it; both stay where they are while the
// record list grows.
class CIniRecord {
 public:
  char m_szType[5] = {};               // ";" blank line, "#" comment, "" anything else
  const char* m_pszLine = "";          // the line as written back, without its CR LF
  size_t m_nLength = 0;                // bytes of m_pszLine
  const char* m_pSection = "";         // the section the line belongs to (a header's own
  uint32_t m_nSection = 0;             // name): its first byte and its length
  uint32_t m_nKey = 0;                 // length of the key that begins a key line; 0 otherwise
  std::unique_ptr<char[]> m_pOwnLine;  // the text SetString gave the line

  // The value of a key line, the empty text for every other line.
  const char* Value() const { return m_nKey ? m_pszLine + m_nKey + 1 : m_pszLine + m_nLength; }
};

// Every operation takes the object's lock, so threads may share one object. GetString
// hands out a pointer into the records: a thread other than the one that changes the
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
  // Writes the text and CR LF.
  BOOL WriteLine(const char* pszLine);
  // The text that Save would write now, and the records set back to such a text: a caller
  // whose changes cannot be saved puts the records back as they were before it changed
  // them, so that memory and file agree again.
  std::string Snapshot();
  void Restore(const std::string& strSnapshot);

 private:
  BOOL WriteBytes(const char* pData, size_t nLength);
  // Reads the open file whole into m_strText.
  void ReadText();
  // Splits m_strText into the records, ending each line's text with a NUL in place.
  void ParseText();

  std::vector<CIniRecord> m_arrRecords;
  // The file as last loaded, each line's CR LF turned into a NUL and an LF.
  std::string m_strText;
  // Recursive: SetInt goes through SetString, CopyString through GetString.
  std::recursive_mutex m_mutex;
};
