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
static_assert(kIniMaxName < UINT16_MAX, "a record holds name lengths in 16 bits");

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

// One line of the file. Its text lies in the object's copy of the file, or in a text of
// its own once SetString has written it; both stay where they are while the record list
// grows. Records own nothing, so dropping them all costs nothing.
class CIniRecord {
 public:
  const char* m_pszLine = "";   // the line as written back, without its CR LF
  const char* m_pSection = "";  // the section the line belongs to (a header's own name)
  size_t m_nLength = 0;         // bytes of m_pszLine
  uint16_t m_nSection = 0;      // bytes of the section's name
  uint16_t m_nKey = 0;          // length of the key that begins a key line; 0 otherwise
  int32_t m_nOwnLine = -1;      // the text SetString gave the line, -1 for a line as loaded
  char m_szType[5] = {};        // ";" blank line, "#" comment, "" anything else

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
  // section or key, or for texts that would not read back as that section's key line:
  // beyond the limits, a line break, a key that begins with '#' or holds '=', a line
  // that reads as a section header.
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
  // Gives the record the line as its text, in a text of its own.
  void SetOwnLine(CIniRecord& rec, const std::string& strLine);
  // Reads the open file whole into m_pText.
  void ReadText();
  // Splits m_pText into the records, ending each line's text with a NUL in place.
  void ParseText();

  std::vector<CIniRecord> m_arrRecords;
  std::vector<std::unique_ptr<char[]>> m_arrOwnLines;
  // The file as last loaded, each line's CR LF turned into a NUL and an LF, and a NUL
  // after its last byte. It keeps its capacity between loads, so loading the file again
  // allocates nothing.
  std::unique_ptr<char[]> m_pText;
  size_t m_nText = 0;
  size_t m_nTextCapacity = 0;
  // Recursive: SetInt goes through SetString, CopyString through GetString.
  std::recursive_mutex m_mutex;
};
