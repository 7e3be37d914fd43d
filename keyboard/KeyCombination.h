// The keys latched for the next key press, and what a click on a key does with them: the
// modifiers wait in the combination until a key completes it, and the whole combination
// then goes out as one key-press request. No window code: the main window applies the
// steps to its key controls.
#pragma once

#include <cstddef>
#include <vector>

namespace keyboard {

// The payload of a key-press request for these key codes: each code as two upper-case
// hexadecimal digits in the order the keys go down, then ",0," and the press option
// ("1041,0,0"). Cut to fit cap bytes; each key takes two and the tail at most eight, so
// 512 bytes hold any combination.
void FormatKeyPressRequest(const int* codes, std::size_t count, short option, char* out,
                           std::size_t cap);

// The Windows key, which latches like a modifier but can also be sent alone.
constexpr int kWinKeyCode = 0x5B;

// A key as a click finds it (the fields of its key control).
struct PressedKey {
  int id;
  int code;
  bool enabled;
  bool latched;
  bool sendOnPress;
  bool lockKey;
};

// What a click on a key does.
struct PressStep {
  bool accepted = false;  // false: ignored (a disabled key; a latched key but the Windows key)
  bool latch = false;     // the key is newly latched and joins the combination
  bool send = false;      // the combination is sent now
};

class KeyCombination {
 public:
  // Decides a click on key; when the click latches the key, the key joins the combination.
  // A latched Windows key clicked again sends what is latched; the Windows key also sends
  // at once when other keys are latched before it.
  PressStep Press(const PressedKey& key);
  // Takes out the first entry of the key, if any; the others keep their order.
  void Remove(int id);
  void Clear();

  bool IsEmpty() const { return m_keys.empty(); }
  std::size_t Size() const { return m_keys.size(); }
  // The control id of the entry at i, in click order.
  int IdAt(std::size_t i) const { return m_keys[i].id; }
  // Whether the last key is a lock key; false with no key.
  bool LastIsLockKey() const;

  // The key-press payload of the keys in click order (FormatKeyPressRequest).
  void FormatRequest(short nOption, char* out, std::size_t cap) const;
  // The keys' names joined by "+" as the status line shows a key press ("Shift+A"), cut to
  // fit cap bytes. With no key out is left as it was.
  void FormatNames(char* out, std::size_t cap) const;

 private:
  // The keys' codes in click order.
  std::vector<int> Codes() const;

  struct Entry {
    int id;
    int code;
    bool lockKey;
  };
  std::vector<Entry> m_keys;
};

}  // namespace keyboard
