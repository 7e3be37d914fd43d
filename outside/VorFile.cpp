#include "outside/VorFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace {

constexpr size_t kBufferSize = 64 * 1024;

// The calls that differ between Windows and POSIX.
bool FlushToDisk(FILE* pStream) {
  if (fflush(pStream) != 0) return false;
#ifdef _WIN32
  return _commit(_fileno(pStream)) == 0;
#else
  return fsync(fileno(pStream)) == 0;
#endif
}

bool CutFile(FILE* pStream, int nLength) {
#ifdef _WIN32
  return _chsize(_fileno(pStream), nLength) == 0;
#else
  return ftruncate(fileno(pStream), nLength) == 0;
#endif
}

bool ReplaceFileWith(const char* pszTarget, const char* pszNew) {
#ifdef _WIN32
  return MoveFileExA(pszNew, pszTarget, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return rename(pszNew, pszTarget) == 0;
#endif
}

// The file that a save replaces: the path itself, or for a symbolic link the file it
// points to, so that the link stays a link. False when the path names a link that leads
// nowhere, or cannot be looked at.
bool FindSaveTarget(const std::string& strPath, std::string* pTarget) {
#ifdef _WIN32
  HANDLE hFile =
      CreateFileA(strPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) {
    const DWORD nError = GetLastError();
    // Nothing there yet: the save makes the file. A link whose target is missing is there.
    *pTarget = strPath;
    return (nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND) &&
           GetFileAttributesA(strPath.c_str()) == INVALID_FILE_ATTRIBUTES;
  }
  char szFinal[1024];
  const DWORD nLength = GetFinalPathNameByHandleA(hFile, szFinal, sizeof(szFinal),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(hFile);
  if (nLength == 0 || nLength >= sizeof(szFinal)) {
    // Without the final path only a file that is no link may be replaced by name.
    *pTarget = strPath;
    const DWORD nAttributes = GetFileAttributesA(strPath.c_str());
    return nAttributes != INVALID_FILE_ATTRIBUTES && !(nAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  }
  // "\\?\C:\dir\file" names an ordinary path "C:\dir\file".
  const char* pszFinal = szFinal;
  if (strncmp(pszFinal, "\\\\?\\", 4) == 0 && pszFinal[5] == ':') pszFinal += 4;
  *pTarget = pszFinal;
  return true;
#else
  char* pszReal = realpath(strPath.c_str(), nullptr);
  if (pszReal) {
    *pTarget = pszReal;
    free(pszReal);
    return true;
  }
  // Nothing there yet: the save makes the file. A link whose target is missing is there.
  struct stat link;
  *pTarget = strPath;
  return errno == ENOENT && lstat(strPath.c_str(), &link) != 0;
#endif
}

// What a save keeps of the file it replaces: its attributes (Windows) or its mode.
struct FileKeep {
#ifdef _WIN32
  DWORD nAttributes = FILE_ATTRIBUTE_NORMAL;
#else
  mode_t nMode = 0;
  bool bExists = false;
#endif
};

// Reads what a save keeps of the target; false when the target is read-only, which a
// save must not replace. (Under Wine, as for root on POSIX, replacing a read-only file
// by renaming over it succeeds, so the attribute or mode is looked at here.)
bool MayReplace(const std::string& strTarget, FileKeep* pKeep) {
#ifdef _WIN32
  const DWORD nAttributes = GetFileAttributesA(strTarget.c_str());
  if (nAttributes == INVALID_FILE_ATTRIBUTES) return true;
  if (nAttributes & FILE_ATTRIBUTE_READONLY) return false;
  const DWORD nKept = nAttributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  pKeep->nAttributes = nKept ? nKept : FILE_ATTRIBUTE_NORMAL;
  return true;
#else
  struct stat target;
  if (stat(strTarget.c_str(), &target) != 0) return errno == ENOENT;
  // A file that no one may write is read-only for root too.
  if (access(strTarget.c_str(), W_OK) != 0 || !(target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
    return false;
  }
  pKeep->nMode = target.st_mode & 07777;
  pKeep->bExists = true;
  return true;
#endif
}

// Gives the new file what the old one had.
bool KeepWhatTheFileHad(const char* pszPath, const FileKeep& keep) {
#ifdef _WIN32
  return SetFileAttributesA(pszPath, keep.nAttributes) != 0;
#else
  return !keep.bExists || chmod(pszPath, keep.nMode) == 0;
#endif
}

// A file on disk, read and written through one buffer so that callers may move a
// byte at a time.
class CDiskFile : public CVorFile {
 public:
  explicit CDiskFile(const char* pszPath) : m_strPath(pszPath ? pszPath : "") {}

  ~CDiskFile() override {
    m_bFailed = true;  // an unfinished write never replaces the file
    Close();
  }

  BOOL IsOpen() override { return m_pStream != nullptr; }

  BOOL Open(int nMode) override {
    if (m_pStream || m_strPath.empty()) return FALSE;
    if (nMode == kVorFileOpenRead) {
      m_pStream = fopen(m_strPath.c_str(), "rb");
    } else if (nMode == kVorFileOpenWrite) {
      // The new content goes beside the file it replaces, which keeps its attributes.
      m_keep = FileKeep();
      if (!FindSaveTarget(m_strPath, &m_strTarget) || !MayReplace(m_strTarget, &m_keep)) {
        return FALSE;
      }
      m_strTempPath = m_strTarget + ".tmp";
      m_pStream = fopen(m_strTempPath.c_str(), "wb");
    } else {
      return FALSE;
    }
    if (!m_pStream) return FALSE;
    setvbuf(m_pStream, nullptr, _IONBF, 0);
    m_bWriting = nMode == kVorFileOpenWrite;
    m_bFailed = false;
    m_buffer.resize(kBufferSize);
    m_nBegin = m_nEnd = 0;
    return TRUE;
  }

  BOOL Close() override {
    if (!m_pStream) return FALSE;
    if (!m_bWriting) {
      fclose(m_pStream);
      m_pStream = nullptr;
      return TRUE;
    }
    bool bOk = !m_bFailed && FlushBuffer() && FlushToDisk(m_pStream);
    bOk = fclose(m_pStream) == 0 && bOk;
    m_pStream = nullptr;
    bOk = bOk && KeepWhatTheFileHad(m_strTempPath.c_str(), m_keep) &&
          ReplaceFileWith(m_strTarget.c_str(), m_strTempPath.c_str());
    if (!bOk) remove(m_strTempPath.c_str());
    return bOk ? TRUE : FALSE;
  }

  int Read(void* pBuffer, int* pnCount) override {
    if (!m_pStream || m_bWriting || *pnCount <= 0) return 0;
    char* pOut = static_cast<char*>(pBuffer);
    size_t nWanted = static_cast<size_t>(*pnCount);
    size_t nDone = 0;
    while (nDone < nWanted) {
      if (m_nBegin == m_nEnd && nWanted - nDone >= m_buffer.size()) {
        // A read as large as the buffer goes straight to the caller's memory.
        size_t n = fread(pOut + nDone, 1, nWanted - nDone, m_pStream);
        if (n == 0) break;
        nDone += n;
        continue;
      }
      if (m_nBegin == m_nEnd) {
        m_nBegin = 0;
        m_nEnd = fread(m_buffer.data(), 1, m_buffer.size(), m_pStream);
        if (m_nEnd == 0) break;
      }
      size_t n = std::min(nWanted - nDone, m_nEnd - m_nBegin);
      memcpy(pOut + nDone, m_buffer.data() + m_nBegin, n);
      m_nBegin += n;
      nDone += n;
    }
    return static_cast<int>(nDone);
  }

  int Write(const void* pBuffer, int* pnCount) override {
    if (!m_pStream || !m_bWriting || m_bFailed || *pnCount < 0) return 0;
    const char* pIn = static_cast<const char*>(pBuffer);
    size_t nLeft = static_cast<size_t>(*pnCount);
    while (nLeft > 0) {
      if (m_nEnd == m_buffer.size() && !FlushBuffer()) return 0;
      size_t n = std::min(nLeft, m_buffer.size() - m_nEnd);
      memcpy(m_buffer.data() + m_nEnd, pIn, n);
      m_nEnd += n;
      pIn += n;
      nLeft -= n;
    }
    return *pnCount;
  }

  int SetLength(int* pnLength) override {
    if (!m_pStream || !m_bWriting || m_bFailed || *pnLength < 0) return -1;
    if (!FlushBuffer() || !CutFile(m_pStream, *pnLength) ||
        fseek(m_pStream, *pnLength, SEEK_SET) != 0) {
      m_bFailed = true;
      return -1;
    }
    return 0;
  }

 private:
  // Hands the bytes gathered for writing to the file; a short write fails the file.
  bool FlushBuffer() {
    if (m_bFailed) return false;
    if (m_nEnd > 0 && fwrite(m_buffer.data(), 1, m_nEnd, m_pStream) != m_nEnd) {
      m_bFailed = true;
      return false;
    }
    m_nEnd = 0;
    return true;
  }

  std::string m_strPath;
  std::string m_strTarget;  // while writing: the file that Close replaces
  std::string m_strTempPath;
  FileKeep m_keep;
  FILE* m_pStream = nullptr;
  bool m_bWriting = false;
  bool m_bFailed = false;
  std::vector<char> m_buffer;
  size_t m_nBegin = 0;  // reading: next byte to hand out
  size_t m_nEnd = 0;    // reading: end of the bytes read; writing: bytes gathered
};

}  // namespace

CVorFile* CreateCVorFileFromFilePath(const char* pszPath) { return new CDiskFile(pszPath); }

CVorFile* CreateCVorFile() { return new CDiskFile(nullptr); }
