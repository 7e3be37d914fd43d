// Path texts in the ANSI code page. In Shift-JIS the second byte of a double-byte
// character may be 0x5C, the backslash, so a separator is found by walking the text
// character by character, never by looking at single bytes.
#pragma once

#include <cstddef>

// The longest path, terminator included, that the program builds.
constexpr std::size_t kMaxPathText = 260;

// Returns the last path separator ('\\' or '/') of path, or null when it has none.
const char* FindLastPathSeparator(const char* path);

// Writes the path of the file pszName in the folder of the running program into
// pszPath (kMaxPathText bytes); false when the program's path cannot be had or the
// result would not fit.
bool PathBesideProgram(const char* pszName, char* pszPath);
