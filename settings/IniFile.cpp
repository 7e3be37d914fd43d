#include "settings/IniFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Bytes that ReadLine takes from the file at a time.
constexpr size_t kReadAhead = 64 * 1024;

bool HasLineBreak(const char* psz) { return strstr(psz, "\r\n") != nullptr; }

// Fills a record from one line read from the file; a section header also changes
// strSection, the section of the lines that follow. Lines that cannot be held in the
// fields (too long, a NUL byte, a name over the limit) and lines of no known kind keep
// their text as read, so that they are written back unchanged.
void FillRecord(CIniRecord& rec, const std::string& strLine, std::string& strSection) {
  size_t nEquals;
  if (strLine.empty()) {
    rec.m_szType[0] = ';';
  } else if (strLine.size() > kIniMaxLine || strLine.find('\0') != std::string::npos) {
    rec.m_strLine = strLine;
  } else if (strLine[0] == '#') {
    rec.m_szType[0] = '#';
    rec.m_strValue.assign(strLine, 1);
  } else if (strLine[0] == '[' && strLine.back() == ']' && strLine.size() - 2 <= kIniMaxName) {
    strSection.assign(strLine, 1, strLine.size() - 2);
  } else if ((nEquals = strLine.find('=')) != std::string::npos && nEquals != 0 &&
             nEquals <= kIniMaxName) {
    rec.m_strKey.assign(strLine, 0, nEquals);
    rec.m_strValue.assign(strLine, nEquals + 1);
  } else {
    rec.m_strLine = strLine;
  }
  rec.m_strSection = strSection;
}

// The text that Save writes for a record, without its CR LF.
void FormatRecord(const CIniRecord& rec, std::string& strOut) {
  if (!rec.m_strLine.empty()) {
    strOut = rec.m_strLine;
  } else if (rec.m_szType[0] == ';') {
    strOut.clear();
  } else if (rec.m_szType[0] == '#') {
    strOut = rec.m_szType;
    strOut += rec.m_strValue;
  } else if (rec.m_strKey.empty()) {
    strOut = '[';
    strOut += rec.m_strSection;
    strOut += ']';
  } else {
    strOut = rec.m_strKey;
    strOut += '=';
    strOut += rec.m_strValue;
  }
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
  m_readAhead.clear();
  m_nReadAt = 0;
  std::string strSection;
  std::string strLine;
  while (ReadLine(strLine) > 0) {
    m_arrRecords.push_back(std::make_unique<CIniRecord>());
    FillRecord(*m_arrRecords.back(), strLine, strSection);
  }
  std::vector<char>().swap(m_readAhead);
  m_nReadAt = 0;
  Close();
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
  std::string strLine;
  for (const auto& pRecord : m_arrRecords) {
    FormatRecord(*pRecord, strLine);
    if (!WriteBytes(strLine.data(), strLine.size())) {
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
}

int CIniFile::FindRecord(const char* pszSection, const char* pszKey) {
  Lock lock(m_mutex);
  if (!pszSection) return -1;
  for (size_t i = 0; i < m_arrRecords.size(); ++i) {
    const CIniRecord& rec = *m_arrRecords[i];
    if (rec.m_szType[0] != '\0') continue;
    if (rec.m_strSection != pszSection) continue;
    if (pszKey ? rec.m_strKey == pszKey : rec.m_strKey.empty()) {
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
  return nIndex < 0 ? pszDefault : m_arrRecords[nIndex]->m_strValue.c_str();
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
  const char* p = m_arrRecords[nIndex]->m_strValue.c_str();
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
  int nIndex = FindRecord(pszSection, pszKey);
  if (nIndex >= 0) {
    m_arrRecords[nIndex]->m_strValue = pszValue;
    return TRUE;
  }
  auto pRecord = std::make_unique<CIniRecord>();
  pRecord->m_strSection = pszSection;
  pRecord->m_strKey = pszKey;
  pRecord->m_strValue = pszValue;
  int nHeader = FindRecord(pszSection, nullptr);
  if (nHeader < 0) {
    auto pHeader = std::make_unique<CIniRecord>();
    pHeader->m_strSection = pszSection;
    m_arrRecords.reserve(m_arrRecords.size() + 2);
    m_arrRecords.push_back(std::move(pHeader));
    m_arrRecords.push_back(std::move(pRecord));
    return TRUE;
  }
  // After the header's run of key lines and other lines, before the section's first
  // blank line or comment or the next section.
  size_t nAt = static_cast<size_t>(nHeader);
  while (nAt < m_arrRecords.size() && m_arrRecords[nAt]->m_szType[0] == '\0' &&
         m_arrRecords[nAt]->m_strSection == pszSection) {
    ++nAt;
  }
  m_arrRecords.insert(m_arrRecords.begin() + nAt, std::move(pRecord));
  return TRUE;
}

BOOL CIniFile::SetInt(const char* pszSection, const char* pszKey, const int* pnValue) {
  char szValue[256];
  snprintf(szValue, sizeof szValue, "%d", *pnValue);
  return SetString(pszSection, pszKey, szValue);
}

int CIniFile::ReadLine(std::string& strLine) {
  Lock lock(m_mutex);
  strLine.clear();
  if (!IsOpen()) return 0;
  for (;;) {
    if (m_nReadAt == m_readAhead.size()) {
      m_readAhead.resize(kReadAhead);
      int nCount = static_cast<int>(kReadAhead);
      int nRead = Read(m_readAhead.data(), &nCount);
      m_readAhead.resize(static_cast<size_t>(std::max(nRead, 0)));
      m_nReadAt = 0;
      if (m_readAhead.empty()) break;
    }
    const char* pBegin = m_readAhead.data() + m_nReadAt;
    const char* pEnd = m_readAhead.data() + m_readAhead.size();
    const char* pFeed = static_cast<const char*>(memchr(pBegin, '\n', pEnd - pBegin));
    if (!pFeed) {
      strLine.append(pBegin, pEnd);
      m_nReadAt = m_readAhead.size();
      continue;
    }
    strLine.append(pBegin, pFeed);
    m_nReadAt += pFeed - pBegin + 1;
    // Only CR LF ends a line; the count includes the CR, so an empty line gives 1.
    if (!strLine.empty() && strLine.back() == '\r') {
      strLine.pop_back();
      return static_cast<int>(std::min<size_t>(strLine.size() + 1, INT_MAX));
    }
    strLine.push_back('\n');
  }
  return static_cast<int>(std::min<size_t>(strLine.size(), INT_MAX));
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
