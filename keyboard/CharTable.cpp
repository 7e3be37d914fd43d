/*
 * Turns text into key combinations. A 128-entry table, built once from the key table, gives each
 * ASCII character its key and whether it needs Shift. Text is walked one typed character at a
 * time: CR LF counts as one, and Shift-JIS or UTF-8 sequences are measured, so the first untypable
 * character can be reported by position and name.
 */
#include "keyboard/CharTable.h"

#include <array>
#include <cstdio>

#include "keyboard/KeyTable.h"
#include "resources/resource.h"

namespace keyboard {
namespace {

struct CharKeys {
  int code = 0;  // 0: no key types the character
  bool shift = false;
};

typedef std::array<CharKeys, 128> CharKeysTable;

// Built once from the key table: first every key's own character, then the shifted ones,
// so that a character a key types alone never takes Shift.
const CharKeysTable& Table() {
  static const CharKeysTable table = [] {
    CharKeysTable built{};
    for (const bool shift : {false, true}) {
      for (const KeyDef& key : Keys()) {
        const unsigned char ch =
            static_cast<unsigned char>(shift ? key.typed.shifted : key.typed.plain);
        // A filled slot is kept, so the first key in table order wins and the shifted pass never
        // overrides a character some key types alone.
        if (ch != 0 && ch < built.size() && built[ch].code == 0) built[ch] = {key.code, shift};
      }
    }
    return built;
  }();
  return table;
}

bool IsLetter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// Bytes of the character beyond ASCII that begins text[0] (length bytes left), or 0 when
// the bytes form no character of the coding.
std::size_t WideCharLength(const unsigned char* text, std::size_t length, TextCoding coding) {
  const unsigned char lead = text[0];
  if (coding == TextCoding::kShiftJis) {
    if (InRange(lead, 0xA1, 0xDF)) return 1;  // half-width katakana
    const bool isLead = InRange(lead, 0x81, 0x9F) || InRange(lead, 0xE0, 0xFC);
    // A lead byte with no trail byte after it, at the text's end, forms no character.
    const bool hasTrail =
        length > 1 && (InRange(text[1], 0x40, 0x7E) || InRange(text[1], 0x80, 0xFC));
    return isLead && hasTrail ? 2 : 0;
  }
  // The lead byte gives the length: C2-DF two bytes, E0-EF three, F0-F4 four. Other leads begin
  // nothing. Only the continuation bytes (80-BF) are checked after that.
  std::size_t size = InRange(lead, 0xC2, 0xDF)   ? 2
                     : InRange(lead, 0xE0, 0xEF) ? 3
                     : InRange(lead, 0xF0, 0xF4) ? 4
                                                 : 0;
  if (size > length) return 0;
  for (std::size_t i = 1; i < size; ++i) {
    if (!InRange(text[i], 0x80, 0xBF)) return 0;
  }
  return size;
}

// Bytes of the character that begins text[0] (length bytes left), as CharStarts counts.
std::size_t CharLength(const unsigned char* text, std::size_t length, TextCoding coding) {
  if (text[0] == '\r') return length > 1 && text[1] == '\n' ? 2 : 1;
  if (text[0] < 0x80) return 1;
  const std::size_t size = WideCharLength(text, length, coding);
  return size != 0 ? size : 1;
}

void NameUntypable(const unsigned char* text, std::size_t length, TextCoding coding,
                   UntypableChar* bad) {
  // Control characters and broken sequences print their first byte, so 0x1B gives "\x1B". A valid
  // sequence of at most four bytes is copied as written and fits the 16-byte name.
  const std::size_t size = text[0] < 0x80 ? 0 : WideCharLength(text, length, coding);
  if (size == 0) {
    std::snprintf(bad->name, sizeof(bad->name), "\\x%02X", text[0]);
  } else {
    std::snprintf(bad->name, sizeof(bad->name), "%.*s", static_cast<int>(size),
                  reinterpret_cast<const char*>(text));
  }
}

}  // namespace

bool CharToKeyCombo(char ch, bool capsLockOn, KeyCombo* combo) {
  const unsigned char index = static_cast<unsigned char>(ch);
  if (index >= Table().size() || Table()[index].code == 0) return false;
  const CharKeys& keys = Table()[index];
  *combo = KeyCombo();
  // Shift goes in when exactly one of two things holds: the character is a shifted one, or Caps
  // Lock is on and it is a letter. Under Caps Lock, a letter's Shift is therefore inverted.
  if (keys.shift != (capsLockOn && IsLetter(ch))) combo->Add(FindKey(IDC_KEY_LSHIFT)->code);
  combo->Add(keys.code);
  return true;
}

std::vector<std::size_t> CharStarts(const char* text, std::size_t length, TextCoding coding) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  std::vector<std::size_t> starts;
  // CharLength is never below 1, so the loop always advances and ends at length.
  for (std::size_t i = 0; i < length; i += CharLength(bytes + i, length - i, coding)) {
    starts.push_back(i);
  }
  return starts;
}

bool TextToKeyCombos(const char* text, std::size_t length, TextCoding coding, bool capsLockOn,
                     std::vector<KeyCombo>* combos, UntypableChar* bad) {
  combos->clear();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < length) {
    const std::size_t size = CharLength(bytes + i, length - i, coding);
    // Every line end types one Enter.
    const char ch = bytes[i] == '\r' ? '\n' : static_cast<char>(bytes[i]);
    KeyCombo combo;
    if (!CharToKeyCombo(ch, capsLockOn, &combo)) {
      if (bad != nullptr) {
        // This is the number of characters already converted plus one, so it counts typed
        // characters, not bytes.
        bad->position = combos->size() + 1;
        NameUntypable(bytes + i, length - i, coding, bad);
      }
      combos->clear();
      return false;
    }
    combos->push_back(combo);
    i += size;
  }
  return true;
}

}  // namespace keyboard
