// The program's two settings files, one object each, loaded once at start-up and kept
// until the process ends.
#pragma once

#include "settings/IniFile.h"

// Tapdeck.ini: the common settings.
class CTapdeckFile : public CIniFile {
 public:
  // The object, created on first use (then bound to no file) if start-up has not.
  static CTapdeckFile* GetInstance();

  using CIniFile::CIniFile;
};

// Tapline.ini: the connection profiles.
class CTaplineFile : public CIniFile {
 public:
  static CTaplineFile* GetInstance();

  using CIniFile::CIniFile;

  // Section of the profile being read or written, passed as the section argument.
  char m_szProfileSection[512] = {};
};

// Creates the object on the file beside the executable unless it exists, stores it in
// pFile and loads it; FALSE when the file cannot be read.
BOOL LoadCommonSettingsFile(CTapdeckFile*& pFile);  // "Tapdeck.ini"
BOOL LoadCommSettingsFile(CTaplineFile*& pFile);    // "Tapline.ini"
