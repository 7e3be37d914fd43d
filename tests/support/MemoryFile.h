// A file held in memory, for the fuzz targets: the engine reads and writes it as it would
// a file on disk, without the disk's cost (a save on disk flushes to it).
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "outside/VorFile.h"

class CMemoryFile : public CVorFile {
 public:
  // strContent is the file: reading gives its bytes, a completed save replaces them.
  explicit CMemoryFile(std::string& strContent) : m_strContent(strContent) {}

  BOOL IsOpen() override { return m_nMode != 0; }

  BOOL Open(int nMode) override {
    if (m_nMode != 0 || (nMode != kVorFileOpenRead && nMode != kVorFileOpenWrite)) return FALSE;
    m_nMode = nMode;
    m_nAt = 0;
    m_strWritten.clear();
    return TRUE;
  }

  BOOL Close() override {
    if (m_nMode == 0) return FALSE;
    if (m_nMode == kVorFileOpenWrite) m_strContent.swap(m_strWritten);
    m_nMode = 0;
    return TRUE;
  }

  int Read(void* pBuffer, int* pnCount) override {
    if (m_nMode != kVorFileOpenRead || *pnCount <= 0) return 0;
    const size_t n = std::min(static_cast<size_t>(*pnCount), m_strContent.size() - m_nAt);
    memcpy(pBuffer, m_strContent.data() + m_nAt, n);
    m_nAt += n;
    return static_cast<int>(n);
  }

  int Write(const void* pBuffer, int* pnCount) override {
    if (m_nMode != kVorFileOpenWrite || *pnCount < 0) return 0;
    m_strWritten.append(static_cast<const char*>(pBuffer), static_cast<size_t>(*pnCount));
    return *pnCount;
  }

  int SetLength(int* pnLength) override {
    if (m_nMode != kVorFileOpenWrite || *pnLength < 0) return -1;
    m_strWritten.resize(static_cast<size_t>(*pnLength));
    return 0;
  }

 private:
  std::string& m_strContent;
  std::string m_strWritten;
  int m_nMode = 0;
  size_t m_nAt = 0;
};
