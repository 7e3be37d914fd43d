#include "taphost/HostSettings.h"

#include <cstdlib>
#include <cstring>

#include "linkwire/ListenSocket.h"
#include "settings/SettingsKeys.h"
#include "taphost/KeyInjector.h"

namespace {

std::string Trim(const std::string& strText) {
  const size_t nStart = strText.find_first_not_of(" \t");
  if (nStart == std::string::npos) return "";
  return strText.substr(nStart, strText.find_last_not_of(" \t") - nStart + 1);
}

bool IsDigits(const std::string& strText) {
  return !strText.empty() && strText.find_first_not_of("0123456789") == std::string::npos;
}

bool SetListenAddress(const std::string& strValue, HostSettings* pSettings) {
  SocketAddress address;
  if (!ResolveListenAddress(strValue.c_str(), 0, &address)) return false;
  pSettings->strListenAddress = strValue;
  return true;
}

bool SetPort(const std::string& strValue, HostSettings* pSettings) {
  if (!IsDigits(strValue) || strValue.size() > static_cast<size_t>(kListenPortRange.MaxDigits()) ||
      !kListenPortRange.Contains(std::atol(strValue.c_str()))) {
    return false;
  }
  pSettings->nPort = static_cast<unsigned short>(std::atol(strValue.c_str()));
  return true;
}

bool SetPermitId(const std::string& strValue, HostSettings* pSettings) {
  if (strValue.size() > static_cast<size_t>(kPermitIdMaxLength)) return false;
  for (char ch : strValue) {
    const bool bAlnum =
        (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    if (!bAlnum) return false;
  }
  pSettings->strPermitId = strValue;
  return true;
}

bool SetAllowFrom(const std::string& strValue, HostSettings* pSettings) {
  std::string strBad;
  return pSettings->allowFrom.Parse(strValue, &strBad);
}

bool SetAllowPower(const std::string& strValue, HostSettings* pSettings) {
  if (strValue != "0" && strValue != "1") return false;
  pSettings->bAllowPower = strValue == "1";
  return true;
}

bool SetBackend(const std::string& strValue, HostSettings* pSettings) {
  if (!IsKeyInjectorName(strValue)) return false;
  pSettings->strBackend = strValue;
  return true;
}

struct SettingRule {
  const char* pszKey;
  std::string strDefault;
  bool (*pSet)(const std::string&, HostSettings*);
  std::string strRule;
};

const SettingRule kRules[] = {
    {kListenAddressKey, kListenAddressDefault, SetListenAddress,
     "数字で書いたアドレスにしてください（127.0.0.1、::1、すべてのアドレスなら 0.0.0.0 か ::）"},
    {kPortNumberKey, std::to_string(kPortNumberDefault), SetPort,
     std::to_string(kListenPortRange.nMin) + " から " + std::to_string(kListenPortRange.nMax) +
         " の番号にしてください"},
    {kPermitIdKey, kPermitIdDefault, SetPermitId,
     "英字と数字だけで " + std::to_string(kPermitIdMaxLength) + " 文字までにしてください"},
    {kAllowFromKey, kAllowFromDefault, SetAllowFrom,
     "アドレスかプレフィックス（192.168.1.0/24 など）をコンマで区切って書いてください"},
    {kAllowPowerKey, std::to_string(kAllowPowerDefault), SetAllowPower, "0 か 1 にしてください"},
    {kBackendKey, kBackendDefault, SetBackend, kKeyInjectorRule},
};

const SettingRule* FindRule(const char* pszKey) {
  for (const SettingRule& rule : kRules) {
    if (std::strcmp(rule.pszKey, pszKey) == 0) return &rule;
  }
  return nullptr;
}

}  // namespace

bool SetHostSetting(const char* pszKey, const std::string& strValue, HostSettings* pSettings) {
  const SettingRule* pRule = FindRule(pszKey);
  return pRule != nullptr && pRule->pSet(Trim(strValue), pSettings);
}

std::string HostSettingRule(const char* pszKey) {
  const SettingRule* pRule = FindRule(pszKey);
  return pRule != nullptr ? pRule->strRule : "";
}

bool IsSecretSetting(const char* pszKey) { return std::strcmp(pszKey, kPermitIdKey) == 0; }

bool ReadHostSettings(CIniFile& file, HostSettings* pSettings, std::string* pBadKey,
                      std::string* pBadValue) {
  for (const SettingRule& rule : kRules) {
    char szValue[kIniMaxValue + 1];
    file.CopyString(kServerSection, rule.pszKey, rule.strDefault.c_str(), szValue, sizeof(szValue));
    if (!rule.pSet(Trim(szValue), pSettings)) {
      *pBadKey = rule.pszKey;
      *pBadValue = szValue;
      return false;
    }
  }
  return true;
}
