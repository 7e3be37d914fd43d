#include "settings/IniFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The first size of the loaded text.
constexpr size_t kReadChunk = 64 * 1024;
// The most that Load asks the file for in one read.
constexpr size_t kMaxRead = 1 << 30;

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

// What reading makes of one line. A header that cannot be held (too long, or a NUL byte
// in it) is a header still: the lines below it are not in the section above it.
enum class LineKind { kBlank, kComment, kHeader, kUnreadableHeader, kKey, kOther };

// Classifies the line [p, p + n) by the reading rules; for a key line *pnKey is the
// length of its key. Lines that cannot be held as a key line or comment (too long, a NUL
// byte, a key over the limit) and lines of no known kind are other lines, written back as
// they were read. bMayHoldNul is false when the file holds no NUL byte at all.
LineKind ClassifyLine(const char* p, size_t n, bool bMayHoldNul, size_t* pnKey) {
  if (n == 0) return LineKind::kBlank;
  const bool bReadable = n <= kIniMaxLine && !(bMayHoldNul && FindByte(p, p + n, '\0'));
  if (p[0] == '#') return bReadable ? LineKind::kComment : LineKind::kOther;
  if (p[0] == '[' && p[n - 1] == ']') {
    return bReadable && n - 2 <= kIniMaxName ? LineKind::kHeader : LineKind::kUnreadableHeader;
  }
  const char* pEquals = bReadable ? FindByte(p, p + n, '=') : nullptr;
  if (!pEquals || pEquals == p || static_cast<size_t>(pEquals - p) > kIniMaxName) {
    return LineKind::kOther;
  }
  *pnKey = static_cast<size_t>(pEquals - p);
  return LineKind::kKey;
}

// The section length given to the lines under a header that could not be read: longer
// than any name a lookup accepts, so no lookup finds them.
constexpr uint16_t kNoSection = kIniMaxName + 1;

// Fills in the kind and section of a record read from the file, whose text it already
// holds; a section header also changes the current section, that of the lines after it.
void ClassifyRecord(CIniRecord& rec, bool bMayHoldNul, const char*& pSection, uint16_t& nSection) {
  size_t nKey = 0;
  switch (ClassifyLine(rec.m_pszLine, rec.m_nLength, bMayHoldNul, &nKey)) {
    case LineKind::kBlank:
      rec.m_szType[0] = ';';
      break;
    case LineKind::kComment:
      rec.m_szType[0] = '#';
      break;
    case LineKind::kHeader:
      pSection = rec.m_pszLine + 1;
      nSection = static_cast<uint16_t>(rec.m_nLength - 2);
      break;
    case LineKind::kUnreadableHeader:
      pSection = "";
      nSection = kNoSection;
      break;
    case LineKind::kKey:
      rec.m_nKey = static_cast<uint16_t>(nKey);
      break;
    case LineKind::kOther:
      break;
  }
  rec.m_pSection = pSection;
  rec.m_nSection = nSection;
}

// Whether strLine, written as a line, reads back as a line of that kind, for a key line
// with a key of nKey bytes.
bool ReadsBackAs(const std::string& strLine, LineKind kind, size_t nKey) {
  size_t nReadKey = 0;
  return !HasLineBreak(strLine.c_str()) &&
         ClassifyLine(strLine.data(), strLine.size(), false, &nReadKey) == kind && nReadKey == nKey;
}

bool IsInSection(const CIniRecord& rec, const char* pszSection, size_t nSection) {
  return rec.m_nSection == nSection && memcmp(rec.m_pSection, pszSection, nSection) == 0;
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
  // The record array and the text keep their capacity for the next Load.
  m_arrRecords.clear();
  m_arrOwnLines.clear();
  m_nText = 0;
}

int CIniFile::FindRecord(const char* pszSection, const char* pszKey) {
  Lock lock(m_mutex);
  if (!pszSection) return -1;
  size_t nSection = strlen(pszSection);
  // No header names a longer section; the lines under a header that could not be read
  // have one longer than this.
  if (nSection > kIniMaxName) return -1;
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
  // Only what reads back as the same section and key line may be stored: a key that
  // begins with '#' or holds '=', a line that would read as a header, texts beyond the
  // limits or a line break are refused.
  const size_t nKey = strlen(pszKey);
  const std::string strLine = std::string(pszKey) + '=' + pszValue;
  const std::string strHeader = std::string("[") + pszSection + ']';
  if (!ReadsBackAs(strLine, LineKind::kKey, nKey) ||
      !ReadsBackAs(strHeader, LineKind::kHeader, 0)) {
    return FALSE;
  }
  int nIndex = FindRecord(pszSection, pszKey);
  if (nIndex >= 0) {
    SetOwnLine(m_arrRecords[nIndex], strLine);
    return TRUE;
  }
  CIniRecord rec;
  SetOwnLine(rec, strLine);
  rec.m_nKey = static_cast<uint16_t>(nKey);
  int nHeader = FindRecord(pszSection, nullptr);
  if (nHeader < 0) {
    CIniRecord header;
    SetOwnLine(header, strHeader);
    header.m_pSection = rec.m_pSection = header.m_pszLine + 1;
    header.m_nSection = rec.m_nSection = static_cast<uint16_t>(header.m_nLength - 2);
    m_arrRecords.reserve(m_arrRecords.size() + 2);
    m_arrRecords.push_back(header);
    m_arrRecords.push_back(rec);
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
  m_arrRecords.insert(m_arrRecords.begin() + nAt, rec);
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
  if (m_nTextCapacity < strSnapshot.size() + 1) {
    m_pText.reset(new char[strSnapshot.size() + 1]);
    m_nTextCapacity = strSnapshot.size() + 1;
  }
  memcpy(m_pText.get(), strSnapshot.data(), strSnapshot.size());
  m_nText = strSnapshot.size();
  m_pText[m_nText] = '\0';
  ParseText();
}

void CIniFile::SetOwnLine(CIniRecord& rec, const std::string& strLine) {
  std::unique_ptr<char[]> pLine(new char[strLine.size() + 1]);
  memcpy(pLine.get(), strLine.c_str(), strLine.size() + 1);
  rec.m_pszLine = pLine.get();
  rec.m_nLength = strLine.size();
  if (rec.m_nOwnLine < 0) {
    rec.m_nOwnLine = static_cast<int32_t>(m_arrOwnLines.size());
    m_arrOwnLines.push_back(std::move(pLine));
  } else {
    m_arrOwnLines[rec.m_nOwnLine] = std::move(pLine);
  }
}

void CIniFile::ReadText() {
  m_nText = 0;
  for (;;) {
    // Room for at least one more byte and the NUL after the last: a full text doubles.
    if (m_nTextCapacity - m_nText < 2) {
      const size_t nCapacity = std::max(2 * m_nTextCapacity, kReadChunk);
      std::unique_ptr<char[]> pText(new char[nCapacity]);
      if (m_nText > 0) memcpy(pText.get(), m_pText.get(), m_nText);
      m_pText = std::move(pText);
      m_nTextCapacity = nCapacity;
    }
    int nCount = static_cast<int>(std::min(m_nTextCapacity - 1 - m_nText, kMaxRead));
    const int nRead = Read(m_pText.get() + m_nText, &nCount);
    if (nRead <= 0) break;
    m_nText += std::min(static_cast<size_t>(nRead), static_cast<size_t>(nCount));
  }
  m_pText[m_nText] = '\0';
}

void CIniFile::ParseText() {
  char* pBegin = m_pText.get();
  char* pEnd = pBegin + m_nText;
  // Looked for once here: the lines need looking into for a NUL only when there is one.
  const bool bHasNul = FindByte(pBegin, pEnd, '\0') != nullptr;
  const char* pSection = "";
  uint16_t nSection = 0;
  for (char* pLine = pBegin; pLine < pEnd;) {
    // Only CR LF ends a line; a lone CR or LF belongs to it. The last line may lack
    // CR LF: the NUL after the text ends it.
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
