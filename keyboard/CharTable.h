// The character table: which keys of the JIS keyboard type each ASCII character, taken
// from the characters the key table records for every key, and a text turned into one key
// combination per character.
#pragma once

#include <cstddef>
#include <vector>

#include "keyboard/KeyCombo.h"

namespace keyboard {

// How the bytes of a text form its characters beyond ASCII: Shift-JIS (the program's code
// page 932) or UTF-8 (the usual Linux terminal).
enum class TextCoding { kShiftJis, kUtf8 };

// The first character of a text that no key types.
struct UntypableChar {
  // 1-based, counted as the text is typed: one for each character, a double-byte
  // character included, and one for each line end (CR LF, LF or CR).
  std::size_t position = 0;
  // The character as written, or "\xNN" for a control character or a byte that begins
  // no character of the coding.
  char name[16] = {};
};

// The keys that type the ASCII character ch: its key, after Shift where the key's shifted
// character is meant. Where two keys type the same character the first in the key table
// does, so '\' is typed on the yen key (Shift there gives '|'). With capsLockOn the
// letters take Shift the other way round, so that they arrive as written. False when no
// key types ch (control characters other than '\t' and '\n', bytes beyond ASCII).
bool CharToKeyCombo(char ch, bool capsLockOn, KeyCombo* combo);

// Where each character of text begins, counted as the text is typed: a line end (CR LF,
// LF or CR) is one character, and so is a character of the coding beyond ASCII; a byte
// that begins no character of the coding is one by itself.
std::vector<std::size_t> CharStarts(const char* text, std::size_t length, TextCoding coding);

// Replaces combos with one combination per character of text; CR LF, LF and CR each give
// one Enter. False when a character no key types is found: combos is then left empty and
// bad (if not null) names the first such character.
bool TextToKeyCombos(const char* text, std::size_t length, TextCoding coding, bool capsLockOn,
                     std::vector<KeyCombo>* combos, UntypableChar* bad);

}  // namespace keyboard
