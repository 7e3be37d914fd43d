#include "settings/IniFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Bytes that Load asks the file for at a time.
constexpr size_t kReadChunk = 64 * 1024;

bool HasLineBreak(const char* psz) { return strstr(psz, "\r\n") != nullptr; }

// The first byte ch in [p, pEnd), or null: memchr, eight bytes at a time, because the
// C runtime's memchr goes byte by byte on some systems (Wine's msvcrt) and loading
// scans every byte of the file.
const char* FindByte(const char* p, const char* pEnd, char ch) {
  constexpr uint64_t kLows = 0x0101010101010101;
  constexpr uint64_t kHighs = 0x8080808080808080;
  const uint64_t nPattern = kLows * static_cast<unsigned char>(ch);
  for (; pEnd - p >= 8; p += 8) {
    uint64_t nWord;
    memcpy(&nWord, p, 8);
    nWord ^= nPattern;  // a zero byte where ch was
    // The lowest bit set marks the first zero byte (bytes load little-endian).
    if (uint64_t nZeros = (nWord - kLows) & ~nWord & kHighs) return p + __builtin_ctzll(nZeros) / 8;
  }
  for (; p < pEnd; ++p) {
    if (*p == ch) return p;
  }
  return nullptr;
}

// Classifies one line read from the file, whose text the record already holds; a
// section header also changes the current section, that of the lines that follow.
// Lines that cannot be held as a key line, header or comment (too long, a NUL byte, a
// name over the limit) and lines of no known kind are written back as they were read.
// bMayHoldNul is false when the file holds no NUL byte at all.
void ClassifyRecord(CIniRecord& rec, bool bMayHoldNul, const char*& pSection, uint32_t& nSection) {
  const char* p = rec.m_pszLine;
  size_t n = rec.m_nLength;
  if (n == 0) {
    rec.m_szType[0] = ';';
  } else if (n <= kIniMaxLine && !(bMayHoldNul && FindByte(p, p + n, '\0'))) {
    const char* pEquals;
    if (p[0] == '#') {
      rec.m_szType[0] = '#';
    } else if (p[0] == '[' && p[n - 1] == ']' && n - 2 <= kIniMaxName) {
      pSection = p + 1;
      nSection = static_cast<uint32_t>(n - 2);
    } else if ((pEquals = FindByte(p, p + n, '=')) && pEquals != p &&
               static_cast<size_t>(pEquals - p) <= kIniMaxName) {
      rec.m_nKey = static_cast<uint32_t>(pEquals - p);
    }
  }
  rec.m_pSection = pSection;
  rec.m_nSection = nSection;
}

bool IsInSection(const CIniRecord& rec, const char* pszSection, size_t nSection) {
  return rec.m_nSection == nSection && memcmp(rec.m_pSection, pszSection, nSection) == 0;
}

// Gives the record a text of its own, ended with a NUL.
void SetOwnLine(CIniRecord& rec, const std::string& strLine) {
  std::unique_ptr<char[]> pLine(new char[strLine.size() + 1]);
  memcpy(pLine.get(), strLine.c_str(), strLine.size() + 1);
  rec.m_pszLine = pLine.get();
  rec.m_nLength = strLine.size();
  rec.m_pOwnLine = std::move(pLine);
}

}  // namespace

CVorBaseFile::CVorBaseFile(const char* pszPath) : m_pFile(CreateCVorFileFromFilePath(pszPath)) {}

CVorBaseFile::CVorBaseFile() : m_pFile(CreateCVorFile()) {}

CVorBaseFile::CVorBaseFile(CVorFile* pFile) : m_pFile(pFile) {}

CVorBaseFile::~CVorBaseFile() {
  delete m_pFile;
  m_pFile = nullptr;
}

BOOL CVorBaseFile::IsOpen() { return m_pFile->IsOpen(); }
BOOL CVorBaseFile::Open(int nMode) { return m_pFile->Open(nMode); }
BOOL CVorBaseFile::Close() { return m_pFile->Close(); }
int CVorBaseFile::Read(void* pBuffer, int* pnCount) { return m_pFile->Read(pBuffer, pnCount); }
int CVorBaseFile::Write(const void* pBuffer, int* pnCount) {
  return m_pFile->Write(pBuffer, pnCount);
}
int CVorBaseFile::SetLength(int* pnLength) { return m_pFile->SetLength(pnLength); }

CIniFile::CIniFile(const char* pszPath) : CVorBaseFile(pszPath) {}

CIniFile::CIniFile() {}

CIniFile::CIniFile(CVorFile* pFile) : CVorBaseFile(pFile) {}

CIniFile::~CIniFile() {
  if (IsOpen()) Close();
}

BOOL CIniFile::Load() {
  Lock lock(m_mutex);
  Clear();
  if (!Open(kVorFileOpenRead)) return FALSE;
  ReadText();
  Close();
  ParseText();
  return TRUE;
}

BOOL CIniFile::Save() {
  Lock lock(m_mutex);
  if (!Open(kVorFileOpenWrite)) return FALSE;
  int nLength = 0;
  if (SetLength(&nLength) != 0) {
    Close();
    return FALSE;
  }
  BOOL bOk = TRUE;
  for (const CIniRecord& rec : m_arrRecords) {
    if (!WriteBytes(rec.m_pszLine, rec.m_nLength)) {
      bOk = FALSE;
      break;
    }
  }
  // After a failed write the file keeps the failure and Close leaves the old file.
  if (!Close()) bOk = FALSE;
  return bOk;
}

void CIniFile::Clear() {
  Lock lock(m_mutex);
  m_arrRecords.clear();
  std::string().swap(m_strText);
}

int CIniFile::FindRecord(const char* pszSection, const char* pszKey) {
  Lock lock(m_mutex);
  if (!pszSection) return -1;
  size_t nSection = strlen(pszSection);
  size_t nKey = pszKey ? strlen(pszKey) : 0;
  for (size_t i = 0; i < m_arrRecords.size(); ++i) {
    const CIniRecord& rec = m_arrRecords[i];
    if (rec.m_szType[0] != '\0' || rec.m_nKey != nKey) continue;
    if (IsInSection(rec, pszSection, nSection) &&
        (nKey == 0 || memcmp(rec.m_pszLine, pszKey, nKey) == 0)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

BOOL CIniFile::HasSection(const char* pszSection) { return FindRecord(pszSection, nullptr) != -1; }

const char* CIniFile::GetString(const char* pszSection, const char* pszKey,
                                const char* pszDefault) {
  Lock lock(m_mutex);
  int nIndex = FindRecord(pszSection, pszKey);
  return nIndex < 0 ? pszDefault : m_arrRecords[nIndex].Value();
}

BOOL CIniFile::CopyString(const char* pszSection, const char* pszKey, const char* pszDefault,
                          char* pszOut, size_t nCapacity) {
  Lock lock(m_mutex);
  if (!pszOut || nCapacity == 0) return FALSE;
  const char* pszValue = GetString(pszSection, pszKey, pszDefault);
  if (!pszValue) pszValue = "";
  size_t nLength = strlen(pszValue);
  size_t nCopied = std::min(nLength, nCapacity - 1);
  memcpy(pszOut, pszValue, nCopied);
  pszOut[nCopied] = '\0';
  return nCopied == nLength;
}

int CIniFile::GetInt(const char* pszSection, const char* pszKey, const int* pnDefault) {
  Lock lock(m_mutex);
  int nIndex = FindRecord(pszSection, pszKey);
  if (nIndex < 0) return *pnDefault;
  // Leading white space, an optional sign, then digits; beyond the range of a 32-bit
  // integer the result stays at its nearest end.
  const char* p = m_arrRecords[nIndex].Value();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool bNegative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  long long nValue = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    nValue = std::min(nValue * 10 + (*p - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (bNegative) return static_cast<int>(-nValue);
  return static_cast<int>(std::min(nValue, static_cast<long long>(INT_MAX)));
}

BOOL CIniFile::SetString(const char* pszSection, const char* pszKey, const char* pszValue) {
  Lock lock(m_mutex);
  if (!pszSection || !pszKey || !pszValue || !*pszSection || !*pszKey) return FALSE;
  // Only what reads back as the same key line may be stored.
  size_t nKey = strlen(pszKey);
  if (strlen(pszSection) > kIniMaxName || nKey > kIniMaxName ||
      nKey + 1 + strlen(pszValue) > kIniMaxLine || HasLineBreak(pszSection) ||
      HasLineBreak(pszKey) || HasLineBreak(pszValue)) {
    return FALSE;
  }
  const std::string strLine = std::string(pszKey) + '=' + pszValue;
  int nIndex = FindRecord(pszSection, pszKey);
  if (nIndex >= 0) {
    SetOwnLine(m_arrRecords[nIndex], strLine);
    return TRUE;
  }
  CIniRecord rec;
  SetOwnLine(rec, strLine);
  rec.m_nKey = static_cast<uint32_t>(nKey);
  int nHeader = FindRecord(pszSection, nullptr);
  if (nHeader < 0) {
    CIniRecord header;
    SetOwnLine(header, std::string("[") + pszSection + ']');
    header.m_pSection = rec.m_pSection = header.m_pszLine + 1;
    header.m_nSection = rec.m_nSection = static_cast<uint32_t>(header.m_nLength - 2);
    m_arrRecords.reserve(m_arrRecords.size() + 2);
    m_arrRecords.push_back(std::move(header));
    m_arrRecords.push_back(std::move(rec));
    return TRUE;
  }
  rec.m_pSection = m_arrRecords[nHeader].m_pSection;
  rec.m_nSection = m_arrRecords[nHeader].m_nSection;
  // After the header's run of key lines and other lines, before the section's first
  // blank line or comment or the next section.
  size_t nAt = static_cast<size_t>(nHeader);
  while (nAt < m_arrRecords.size() && m_arrRecords[nAt].m_szType[0] == '\0' &&
         IsInSection(m_arrRecords[nAt], rec.m_pSection, rec.m_nSection)) {
    ++nAt;
  }
  m_arrRecords.insert(m_arrRecords.begin() + nAt, std::move(rec));
  return TRUE;
}

BOOL CIniFile::SetInt(const char* pszSection, const char* pszKey, const int* pnValue) {
  char szValue[256];
  snprintf(szValue, sizeof szValue, "%d", *pnValue);
  return SetString(pszSection, pszKey, szValue);
}

BOOL CIniFile::WriteLine(const char* pszLine) {
  Lock lock(m_mutex);
  if (!IsOpen()) return FALSE;
  return WriteBytes(pszLine, strlen(pszLine));
}

BOOL CIniFile::WriteBytes(const char* pData, size_t nLength) {
  constexpr size_t kChunk = 1 << 30;
  while (nLength > 0) {
    int nCount = static_cast<int>(std::min(nLength, kChunk));
    if (Write(pData, &nCount) != nCount) return FALSE;
    pData += nCount;
    nLength -= nCount;
  }
  int nCount = 2;
  return Write("\r\n", &nCount) == 2;
}

std::string CIniFile::Snapshot() {
  Lock lock(m_mutex);
  std::string strText;
  for (const CIniRecord& rec : m_arrRecords) {
    strText.append(rec.m_pszLine, rec.m_nLength);
    strText += "\r\n";
  }
  return strText;
}

void CIniFile::Restore(const std::string& strSnapshot) {
  Lock lock(m_mutex);
  Clear();
  m_strText = strSnapshot;
  ParseText();
}

void CIniFile::ReadText() {
  std::unique_ptr<char[]> pChunk(new char[kReadChunk]);
  for (;;) {
    int nCount = static_cast<int>(kReadChunk);
    int nRead = Read(pChunk.get(), &nCount);
    if (nRead <= 0) break;
    m_strText.append(pChunk.get(), static_cast<size_t>(nRead));
  }
}

void CIniFile::ParseText() {
  char* pBegin = &m_strText[0];
  char* pEnd = pBegin + m_strText.size();
  // Looked for once here: the lines need looking into for a NUL only when there is one.
  const bool bHasNul = FindByte(pBegin, pEnd, '\0') != nullptr;
  const char* pSection = "";
  uint32_t nSection = 0;
  for (char* pLine = pBegin; pLine < pEnd;) {
    // Only CR LF ends a line; a lone CR or LF belongs to it. The last line may lack
    // CR LF: the string's own NUL ends its text.
    char* pLineEnd = pEnd;
    char* pNext = pEnd;
    for (const char* p = pLine; (p = FindByte(p, pEnd, '\n')); ++p) {
      if (p > pLine && p[-1] == '\r') {
        pLineEnd = pLine + (p - 1 - pLine);
        pNext = pLineEnd + 2;
        *pLineEnd = '\0';
        break;
      }
    }
    m_arrRecords.emplace_back();
    CIniRecord& rec = m_arrRecords.back();
    rec.m_pszLine = pLine;
    rec.m_nLength = static_cast<size_t>(pLineEnd - pLine);
    ClassifyRecord(rec, bHasNul, pSection, nSection);
    pLine = pNext;
  }
}
