// Keys named on the command line as the status line names them ("Ctrl", "Del", "F5", "A",
// "@"), and combinations of them joined by "+" ("Ctrl+Alt+Del").
#pragma once

#include <string>
#include <vector>

#include "keyboard/KeyCombo.h"

class CKeyNames {
 public:
  // Every key of the on-screen keyboard (the keypad in both of its modes) by the names
  // that key naming gives its code: a punctuation key by either of its characters.
  // Where two keys share a name the first in the key table keeps it ("\" is the yen key).
  CKeyNames();

  // The code of the key with this name, compared without regard to case; 0 when none.
  int Find(const std::string& strName) const;

  // Reads a combination: names joined by "+", in the order the keys go down; a "+" where
  // a name is expected is the name of the key that types it ("Shift++"). False, with the
  // reason in *pError, for an empty or unknown name or too many keys.
  bool ParseCombo(const std::string& strText, keyboard::KeyCombo* pCombo,
                  std::string* pError) const;

  // All names in key table order, lines of at most nWidth characters.
  std::string List(size_t nWidth) const;

 private:
  struct Name {
    std::string text;
    int code;
  };
  std::vector<Name> m_names;
};
