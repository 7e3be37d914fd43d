// File access used by the settings engine: one file, opened whole for reading or
// written whole through a temporary file that replaces the old one only when complete.
#pragma once

#include "base/wintypes.h"

// Open modes.
constexpr int kVorFileOpenRead = 4;    // an existing file, from its first byte
constexpr int kVorFileOpenWrite = 11;  // a new content that replaces the file on Close

class CVorFile {
 public:
  virtual ~CVorFile() {}
  // Non-zero while the file is open.
  virtual BOOL IsOpen() = 0;
  // Non-zero on success. Reading fails for a missing file. Writing fails for a read-only
  // file; it goes to a temporary file beside the target (for a symbolic link, beside the
  // file the link points to), which Close puts in the target's place.
  virtual BOOL Open(int nMode) = 0;
  // Ends the open. After writing, non-zero only when every byte reached the disk and the
  // new file, with the old one's attributes (or mode), replaced it; on any failure the
  // old file stays as it was.
  virtual BOOL Close() = 0;
  // Stores up to *pnCount bytes; returns how many, 0 at the end of the file or on error.
  virtual int Read(void* pBuffer, int* pnCount) = 0;
  // Returns *pnCount when every byte was taken, 0 on failure (Close then keeps the old
  // file).
  virtual int Write(const void* pBuffer, int* pnCount) = 0;
  // Cuts the file being written to *pnLength bytes and goes on writing there; 0 on
  // success, -1 on failure.
  virtual int SetLength(int* pnLength) = 0;
};

// The file at pszPath (an ANSI path). The caller owns the object.
CVorFile* CreateCVorFileFromFilePath(const char* pszPath);
// An object bound to no file: every Open fails.
CVorFile* CreateCVorFile();
