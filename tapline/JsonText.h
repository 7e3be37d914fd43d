// Texts for tapline's JSON lines: valid JSON in UTF-8, whatever bytes a host name holds.
#pragma once

#include <string>

// The program's text (Shift-JIS on Windows, UTF-8 elsewhere) in UTF-8. Bytes that form
// no character come out as U+FFFD (natively) or as the code page's own replacement
// (on Windows): never as bytes that are not UTF-8.
std::string ProgramTextToUtf8(const std::string& strText);

// A JSON string of UTF-8 text, quotes included: the quote, the backslash and the control
// characters (and DEL) escaped, everything else as it stands.
std::string JsonString(const std::string& strUtf8);
