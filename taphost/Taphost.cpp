#include "taphost/Taphost.h"

#include <cstdarg>
#include <fstream>
#include <memory>
#include <string>

#include "base/SettingsPath.h"
#include "settings/SettingsKeys.h"
#include "taphost/HostServer.h"

namespace {

const char kUsage[] =
    "使い方: taphost [--settings DIR] [--listen ADDR] [--port N] [--backend NAME]\n"
    "               [--log FILE] [--log-keys]\n"
    "\n"
    "Tapdeck や tapline から届いたキーを、このコンピューターで押すキーボードサーバーです。\n"
    "\n"
    "  --settings DIR   Taphost.ini のフォルダ（既定: プログラムのフォルダ）\n"
    "  --listen ADDR    待ち受けるアドレス（Taphost.ini の ListenAddress に優先）\n"
    "  --port N         待ち受けるポート番号、0 から 65535（PortNumber に優先）\n"
#ifdef _WIN32
    "  --backend NAME   キーを押す方法: auto（Backend に優先）\n"
#else
    "  --backend NAME   キーを押す方法: auto、xtest、uinput（Backend に優先）\n"
#endif
    "  --log FILE       ログを標準エラー出力のほかにこのファイルにも追記する\n"
    "  --log-keys       押したキーもログに書く（既定では回数だけ。パスワードも書かれます）\n"
    "  --help           この説明を表示する\n"
    "\n"
    "ループバック（127.0.0.1、::1）のほかで待ち受けるには、Taphost.ini の PermitId に\n"
    "識別子が必要です。Ctrl+C で終了します。\n"
    "\n"
    "終了ステータス: 0 終了した、1 キーを押す準備か待ち受けができない、2 使い方か\n"
    "設定の誤り（識別子なしでループバックのほかで待ち受けようとした場合も）。\n";

// The settings engine ends a line at CR LF alone: in a file written with bare line feeds
// the keys would run together into one line and all be left at their defaults.
bool HasBareLineFeed(const std::string& strPath) {
  std::ifstream file(strPath, std::ios::binary);
  char chBefore = '\0';
  char ch;
  while (file.get(ch)) {
    if (ch == '\n' && chBefore != '\r') return true;
    chBefore = ch;
  }
  return false;
}

class CTaphost {
 public:
  CTaphost(std::FILE* pOut, std::FILE* pErr) : m_pOut(pOut), m_pErr(pErr), m_log(pErr) {}

  int Run(int argc, char** argv, const std::atomic<bool>& stop);

 private:
  int Fail(int nStatus, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
  int UsageError(const std::string& strMessage);
  int LoadSettings(const char* pszFolder);

  std::FILE* m_pOut;
  std::FILE* m_pErr;
  CHostLog m_log;
  HostServerConfig m_config;
};

int CTaphost::Fail(int nStatus, const char* pszFormat, ...) {
  std::fputs("taphost: ", m_pErr);
  va_list arguments;
  va_start(arguments, pszFormat);
  std::vfprintf(m_pErr, pszFormat, arguments);
  va_end(arguments);
  std::fputc('\n', m_pErr);
  return nStatus;
}

int CTaphost::UsageError(const std::string& strMessage) {
  return Fail(kExitSettings, "%s\n使い方は \"taphost --help\" で表示されます", strMessage.c_str());
}

int CTaphost::Run(int argc, char** argv, const std::atomic<bool>& stop) {
  // Command-line values by the key of Taphost.ini that they stand for.
  struct Override {
    const char* pszOption;
    const char* pszKey;
    const char* pszValue;
  } overrides[] = {{"--listen", kListenAddressKey, nullptr},
                   {"--port", kPortNumberKey, nullptr},
                   {"--backend", kBackendKey, nullptr}};
  const char* pszFolder = nullptr;
  const char* pszLogFile = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string strOption = argv[i];
    if (strOption == "--help" || strOption == "-h") {
      std::fputs(kUsage, m_pOut);
      return kExitDone;
    }
    if (strOption == "--log-keys") {
      m_config.bLogKeys = true;
      continue;
    }
    const char** ppszValue = strOption == "--settings" ? &pszFolder
                             : strOption == "--log"    ? &pszLogFile
                                                       : nullptr;
    for (Override& override : overrides) {
      if (strOption == override.pszOption) ppszValue = &override.pszValue;
    }
    if (ppszValue == nullptr) return UsageError("不明なオプションです: " + strOption);
    if (i + 1 == argc) return UsageError(strOption + " には値が必要です");
    *ppszValue = argv[++i];
  }

  const int nStatus = LoadSettings(pszFolder);
  if (nStatus != kExitDone) return nStatus;
  HostSettings& settings = m_config.settings;
  for (const Override& override : overrides) {
    if (override.pszValue != nullptr &&
        !SetHostSetting(override.pszKey, override.pszValue, &settings)) {
      return UsageError(std::string(override.pszOption) + " の値が正しくありません（" +
                        override.pszValue + "）: " + HostSettingRule(override.pszKey));
    }
  }
  if (CheckListenAddress(settings) == HostOpenResult::kNeedsPermitId) {
    return Fail(kExitSettings,
                "%s はループバックのアドレスではありません。ほかのコンピューターから接続を受ける"
                "には、%s の %s に識別子を設定してください",
                settings.strListenAddress.c_str(), kHostSettingsFileName, kPermitIdKey);
  }
  if (pszLogFile != nullptr && !m_log.OpenFile(pszLogFile)) {
    return Fail(kExitSettings, "ログファイルに書き込めません: %s", pszLogFile);
  }

  std::string strError;
  const std::unique_ptr<CKeyInjector> pKeys = OpenKeyInjector(settings.strBackend, &strError);
  if (!pKeys) return Fail(kExitCannotStart, "%s", strError.c_str());
  const std::unique_ptr<CPowerSwitch> pPower = CreateSystemPowerSwitch();
  CHostServer server(m_config, *pKeys, *pPower, m_log);
  int nSocketError = 0;
  if (server.Open(&nSocketError) != HostOpenResult::kListening) {
    return Fail(kExitCannotStart, "%s のポート %u で待ち受けられません（エラー %d）",
                settings.strListenAddress.c_str(), static_cast<unsigned>(settings.nPort),
                nSocketError);
  }
  server.Run(stop);
  return kExitDone;
}

int CTaphost::LoadSettings(const char* pszFolder) {
  std::string strPath;
  if (!SettingsFilePath(pszFolder, kHostSettingsFileName, &strPath)) {
    return Fail(kExitSettings, "設定ファイルを探すプログラムのフォルダが分かりません");
  }
  CIniFile file(strPath.c_str());
  if (!file.Load()) {
    return Fail(kExitSettings, "設定ファイルの読み込みに失敗しました: %s", strPath.c_str());
  }
  if (HasBareLineFeed(strPath)) {
    return Fail(kExitSettings, "%s の行末が CR LF ではありません。行末を CR LF にしてください",
                strPath.c_str());
  }
  std::string strKey;
  std::string strValue;
  if (!ReadHostSettings(file, &m_config.settings, &strKey, &strValue)) {
    const std::string strShown = IsSecretSetting(strKey.c_str()) ? "" : "（" + strValue + "）";
    return Fail(kExitSettings, "%s の %s の値が正しくありません%s: %s", strPath.c_str(),
                strKey.c_str(), strShown.c_str(), HostSettingRule(strKey.c_str()).c_str());
  }
  return kExitDone;
}

}  // namespace

int RunTaphost(int argc, char** argv, std::FILE* pOut, std::FILE* pErr,
               const std::atomic<bool>& stop) {
  if (!SocketStartup()) return kExitCannotStart;
  const int nStatus = CTaphost(pOut, pErr).Run(argc, argv, stop);
  SocketCleanup();
  return nStatus;
}
