#include "tapline/KeyNames.h"

#include <algorithm>
#include <cctype>

#include "keyboard/KeyTable.h"
#include "keyboard/RemoteKeyboard.h"

namespace {

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

CKeyNames::CKeyNames() {
  std::vector<int> codes;
  for (const keyboard::KeyDef& key : keyboard::Keys()) codes.push_back(key.code);
  for (const keyboard::NumpadKey& key : keyboard::NumpadKeys()) codes.push_back(key.on.code);
  CRemoteKeyboard namer;
  for (const int code : codes) {
    if (code == 0) continue;
    namer.SetKeyCode(code, 0);
    for (const int nShift : {0, 1}) {
      const std::string strName = namer.GetKeyName(&nShift);
      if (!strName.empty() && Find(strName) == 0) m_names.push_back({strName, code});
    }
  }
}

int CKeyNames::Find(const std::string& strName) const {
  for (const Name& name : m_names) {
    if (SameName(name.text, strName)) return name.code;
  }
  return 0;
}

bool CKeyNames::ParseCombo(const std::string& strText, keyboard::KeyCombo* pCombo,
                           std::string* pError) const {
  *pCombo = keyboard::KeyCombo();
  size_t nPos = 0;
  while (true) {
    // A name runs up to the next "+", except that a "+" in its place is itself a name.
    const size_t nEnd = strText.compare(nPos, 1, "+") == 0
                            ? nPos + 1
                            : std::min(strText.find('+', nPos), strText.size());
    const std::string strName = strText.substr(nPos, nEnd - nPos);
    if (strName.empty()) {
      *pError = "「" + strText + "」にキー名のない所があります";
      return false;
    }
    const int nCode = Find(strName);
    if (nCode == 0) {
      *pError = "不明なキー名です: 「" + strName + "」";
      return false;
    }
    if (!pCombo->Add(nCode)) {
      *pError = "「" + strText + "」は一度に押すキーが " + std::to_string(keyboard::kMaxComboKeys) +
                " 個を超えています";
      return false;
    }
    if (nEnd == strText.size()) return true;
    if (strText[nEnd] != '+') {
      *pError = "「" + strText + "」のキー名が「+」でつながっていません";
      return false;
    }
    nPos = nEnd + 1;
  }
}

std::string CKeyNames::List(size_t nWidth) const {
  std::string strList;
  size_t nLine = 0;
  for (const Name& name : m_names) {
    if (nLine > 0 && nLine + 1 + name.text.size() > nWidth) {
      strList += '\n';
      nLine = 0;
    }
    if (nLine > 0) {
      strList += ' ';
      ++nLine;
    }
    strList += name.text;
    nLine += name.text.size();
  }
  return strList;
}
