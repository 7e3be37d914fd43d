// One combination of keys pressed together, as a key-press request carries it.
#pragma once

namespace keyboard {

// The most keys that one combination presses together.
constexpr int kMaxComboKeys = 8;

// Virtual-key codes in the order the keys go down: modifiers first, the key they modify
// last ("Shift", "A").
struct KeyCombo {
  int count = 0;
  int codes[kMaxComboKeys] = {};

  // Appends a key; false when the combination is full.
  bool Add(int code) {
    if (count == kMaxComboKeys) return false;
    codes[count++] = code;
    return true;
  }
};

}  // namespace keyboard
