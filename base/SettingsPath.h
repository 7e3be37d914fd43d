// Where a settings file is: in a folder given on a command line, or beside the program.
#pragma once

#include <string>

// The path of the file pszName in pszFolder, or beside the program when pszFolder is
// null; false when the program's own folder cannot be had.
bool SettingsFilePath(const char* pszFolder, const char* pszName, std::string* pPath);
