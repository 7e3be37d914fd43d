#include "tapline/Tapline.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/SettingsPath.h"
#include "keyboard/CharTable.h"
#include "remote/KeySequenceRun.h"
#include "remote/OutcomeMeaning.h"
#include "remote/ProfileConnection.h"
#include "remote/RequestRun.h"
#include "remote/WakeOnLan.h"
#include "remote/WireProtocol.h"
#include "settings/SettingsKeys.h"
#include "tapline/JsonText.h"
#include "tapline/KeyNames.h"
#include "tapline/ParallelRuns.h"
#include "tapline/ReceiveDeadline.h"
#include "tapline/TargetList.h"

namespace {

const char kUsage[] =
    "使い方: tapline [--settings DIR] [--profile LIST] [--host NAME[:PORT]]... [--json]\n"
    "                COMMAND\n"
    "\n"
    "  type TEXT            TEXT を接続先のキーボードで入力する\n"
    "                       （\"type -\" は標準入力の文字列を入力する）\n"
    "  keys KEY...          キーの組み合わせを順に押す: keys Ctrl+Alt+Del、keys Win+R\n"
    "  state                接続先の NumLock と CapsLock の状態を表示する\n"
    "  power off|restart [--yes]\n"
    "                       接続先のコンピューターをシャットダウンまたは再起動する。\n"
    "                       端末では先に確認し、端末でないときは --yes が必要\n"
    "  wake                 接続先のコンピューターに起動信号（Wake-on-LAN）を送る\n"
    "\n"
    "  --settings DIR       Tapdeck.ini と Tapline.ini のフォルダ\n"
    "                       （既定: プログラムのフォルダ）\n"
    "  --profile LIST       Tapline.ini の接続先、1 から 20（既定: 1）。3-5 のような範囲\n"
    "                       と , でつないだ一覧（1,3-5）、または all（すべての接続先）\n"
    "  --host NAME[:PORT]   Tapline.ini にないコンピューター（ポートの既定は 50020、\n"
    "                       待機時間は既定値）。繰り返して指定でき、--profile と一緒\n"
    "                       に使えます\n"
    "  --permit-id-file FILE\n"
    "                       --host のコンピューターの操作許可識別子を FILE の 1 行目\n"
    "                       から読む\n"
    "                       （既定: 環境変数 TAPLINE_PERMIT_ID）\n"
    "  --json               接続先ごとに 1 行の JSON を標準出力に書く\n"
    "  --help               この説明を表示する\n"
    "\n"
    "複数の接続先では、コマンドをすべての接続先で同時に（同時に 16 接続まで）実行し、\n"
    "接続先の順に 1 行ずつ結果を表示します。\n"
    "\n"
    "TEXT に書けるのは英字、数字、空白、ASCII の記号、タブと改行（CR LF、LF、CR の\n"
    "それぞれが Enter 一つ）で、接続先の CapsLock に関わらず書いたとおりに入力され\n"
    "ます。それ以外の文字（かな、漢字、全角文字、その他の制御文字）を含む TEXT は、\n"
    "何も送信せずに拒否します。進み具合は改行を一文字と数えます。\n"
    "\n"
    "キーの組み合わせは、押す順にキー名を \"+\" でつないで書きます（Shift+A）。キー名\n"
    "はステータス行の名前と同じで、大文字と小文字を区別しません。英字と数字はその文\n"
    "字、記号のキーはそのキーのどちらかの文字で表します（\"\\\" は円記号のキー、\"_\" は\n"
    "右 Shift の左のキー、\"Shift++\" は Shift と \";+\" のキー）。キー名はキーを表し、\n"
    "文字は表しません: \"keys A\" は小文字の a を入力します。組み合わせは「組」で数え\n"
    "ます。使えるキー名:\n";

const char kExitText[] =
    "\n"
    "終了ステータス: 0 完了、1 接続先が拒否した（または power の確認に「いいえ」と\n"
    "答えた）、2 使い方、設定または TEXT の誤り（何も送信していません）、3 接続でき\n"
    "ない、または通信が切れた（メッセージが届いた数を示します）、130 Ctrl+C で中止\n"
    "した。複数の接続先では、そのうちいちばん大きい値です。\n";

// How a text and key combinations are counted in messages and the progress line, and
// the computers of a command.
const char kCharacterUnit[] = "文字";
const char kComboUnit[] = "組";
const char kComputerUnit[] = "台";

#ifdef _WIN32
const keyboard::TextCoding kTextCoding = keyboard::TextCoding::kShiftJis;
#else
const keyboard::TextCoding kTextCoding = keyboard::TextCoding::kUtf8;
#endif

const size_t kListWidth = 78;

// The environment variable that holds the identifier for the computers of --host.
const char kPermitIdVariable[] = "TAPLINE_PERMIT_ID";

// How the run on one computer ended: its word in the JSON lines and its exit status.
enum class RunEnd { kDone, kRefused, kUsage, kUnreachable, kLost, kNoReply, kCancelled };

struct RunEndRow {
  RunEnd end;
  const char* pszWord;
  int nStatus;
};

const RunEndRow kRunEnds[] = {
    {RunEnd::kDone, "done", kExitDone},
    {RunEnd::kRefused, "refused", kExitRefused},
    {RunEnd::kUsage, "usage", kExitUsage},
    {RunEnd::kUnreachable, "unreachable", kExitNoConnection},
    {RunEnd::kLost, "lost", kExitNoConnection},
    {RunEnd::kNoReply, "no-reply", kExitNoConnection},
    {RunEnd::kCancelled, "cancelled", kExitInterrupted},
};

const RunEndRow& RowOf(RunEnd end) {
  for (const RunEndRow& row : kRunEnds) {
    if (row.end == end) return row;
  }
  return kRunEnds[0];
}

enum class Command { kType, kKeys, kState, kPower, kWake };

// What the run on one computer reports.
struct RunReport {
  RunEnd end = RunEnd::kDone;
  OutcomeText text = OutcomeText::kNone;
  std::string strNote;    // in parentheses after the text
  bool bCounted = false;  // a run of keys: how many of them arrived
  size_t nSent = 0;
  size_t nTotal = 0;
  bool bStates = false;  // the lock-key states were read
  KeyStates states = {false, false};
  std::string strMac;  // the address woken

  // The text with its note, as messages show it.
  std::string Message() const { return AnnotatedText(OutcomeTextOf(text), strNote); }
};

// A run that Ctrl+C stopped before it sent its request.
RunReport CancelledReport() {
  RunReport report;
  report.end = RunEnd::kCancelled;
  report.text = OutcomeText::kTextCancelled;
  return report;
}

// One computer of the command, a profile or one named by --host, with its own connection.
struct Target {
  int nProfile = 0;      // 0: named by --host
  std::string strLabel;  // "接続先 3（pc-03）", "pc-09:50020"
  std::unique_ptr<CLinkwire> pLink;
  char szPermitId[kPermitIdSize] = {};
  WakeTarget wake;
  std::atomic<size_t> nSent{0};  // keys that have arrived so far
  // Set by its run once it has ended, under the command's lock.
  bool bEnded = false;
  RunReport report;
};

bool IsHelp(const std::string& strArgument) {
  return strArgument == "--help" || strArgument == "-h";
}

// A --profile value that can name more than one profile.
bool IsListForm(const std::string& strValue) {
  return strValue == "all" || strValue.find_first_of(",-") != std::string::npos;
}

// The arguments of power: one kind, off or restart, and --yes in any place.
bool ParsePower(const std::vector<std::string>& arrArguments, int* pKind, bool* pConfirmed) {
  for (const std::string& strArgument : arrArguments) {
    if (strArgument == "--yes") {
      *pConfirmed = true;
    } else if (*pKind == 0 && (strArgument == "off" || strArgument == "restart")) {
      *pKind = strArgument == "off" ? kPowerShutDown : kPowerRestart;
    } else {
      return false;
    }
  }
  return *pKind != 0;
}

// The progress of a run on a terminal: one line on standard error, rewritten in place,
// from half a second into the run, erased before a line goes to standard output and at
// the end.
class CProgressLine {
 public:
  CProgressLine(std::FILE* pErr, bool bShown) : m_pErr(pErr), m_bShown(bShown) {}
  ~CProgressLine() { Erase(); }
  CProgressLine(const CProgressLine&) = delete;
  CProgressLine& operator=(const CProgressLine&) = delete;

  // At most ten times a second, unless bLast: the count a run ended with.
  void Show(const std::string& strText, bool bLast = false) {
    if (!m_bShown || strText.empty()) return;
    const Clock::time_point now = Clock::now();
    if (now - m_start < std::chrono::milliseconds(500) || strText == m_strShown) return;
    if (now - m_last < std::chrono::milliseconds(100) && !bLast) return;
    m_last = now;
    // Rewritten in place; what a longer line before left over is blanked.
    const int nWidth = std::fprintf(m_pErr, "\r%s", strText.c_str());
    if (nWidth < m_nWidth) std::fprintf(m_pErr, "%*s", m_nWidth - nWidth, "");
    if (nWidth > m_nWidth) m_nWidth = nWidth;
    m_strShown = strText;
    std::fflush(m_pErr);
  }

  void Erase() {
    if (m_nWidth <= 0) return;
    std::fprintf(m_pErr, "\r%*s\r", m_nWidth, "");
    std::fflush(m_pErr);
    m_nWidth = 0;
    m_strShown.clear();
  }

 private:
  typedef std::chrono::steady_clock Clock;

  std::FILE* m_pErr;
  const bool m_bShown;
  const Clock::time_point m_start = Clock::now();
  Clock::time_point m_last;
  std::string m_strShown;
  int m_nWidth = 0;
};

// What a run asks of the command: the receive deadline and, for key presses, progress
// and Ctrl+C.
class CTaplineSink : public CKeySequenceSink {
 public:
  CTaplineSink(CReceiveDeadline& deadline, std::atomic<size_t>& nSent,
               const CInterruption& interruption)
      : m_deadline(deadline), m_nSent(nSent), m_interruption(interruption) {}
  void ArmReceiveDeadline(unsigned nMilliseconds) override { m_deadline.Arm(nMilliseconds); }
  void DisarmReceiveDeadline() override { m_deadline.Disarm(); }
  void OnKeysDone(size_t nDone, size_t) override { m_nSent = nDone; }
  bool CancelRequested() override { return m_interruption.Requested(); }

 private:
  CReceiveDeadline& m_deadline;
  std::atomic<size_t>& m_nSent;
  const CInterruption& m_interruption;
};

class CTapline {
 public:
  explicit CTapline(const TaplineConsole& console)
      : m_console(console),
        m_interruption(console.pInterruption != nullptr ? *console.pInterruption
                                                        : m_noInterruption) {}
  CTapline(const CTapline&) = delete;
  CTapline& operator=(const CTapline&) = delete;

  int Run(int argc, char** argv);

 private:
  int Fail(int nStatus, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
  int UsageError(const std::string& strMessage);
  int PrintHelp();
  int LoadSettings(const char* pszFolder, bool bProfiles);
  int AddProfiles(const std::set<int>& profiles, bool bAll);
  int AddHosts(const std::vector<HostArgument>& hosts, const char* pszPermitIdFile);
  int PrepareType(const std::string& strText);
  int PrepareKeys(const std::vector<std::string>& arrCombos);
  int PrepareWake();
  int Confirm();

  // Runs the command on every computer and reports each; returns the exit status.
  int RunAll();
  RunReport RunOn(Target& target);
  RunReport RunSequence(Target& target);
  RunReport RunState(Target& target);
  RunReport RunPower(Target& target);
  RequestOutcome RunOne(Target& target, short nCommand, const char* pszRequest);
  // A failed request in the words of the program's status line, with a note: the host
  // and port of a connection that could not be made, the computer of a refused
  // authentication, else strNote (how far a run of keys went, or nothing).
  RunReport FailureReport(const Target& target, short nCommand, int nResult, ExchangeEnd end,
                          const std::string& strNote);
  // Closes the target's open connection with its "Disconnected:" record, as the program
  // does.
  void CloseConnection(Target& target);

  void Report(const Target& target);
  std::string ProgressText();

  const TaplineConsole& m_console;
  CInterruption m_noInterruption;
  CInterruption& m_interruption;
  std::unique_ptr<CIniFile> m_pCommon;
  std::unique_ptr<CTaplineFile> m_pComm;
  std::vector<std::unique_ptr<Target>> m_targets;
  // One line or JSON object for each computer, rather than the messages of one.
  bool m_bLines = false;
  bool m_bJson = false;

  // The command and what it sends to each computer.
  Command m_command = Command::kState;
  KeyComboMaker m_makeCombos;
  size_t m_nKeys = 0;
  const char* m_pszUnit = kCharacterUnit;
  std::string m_strText;
  std::vector<keyboard::KeyCombo> m_combos;
  int m_nPowerKind = 0;

  std::mutex m_mutex;
  std::condition_variable m_ended;
};

int CTapline::Fail(int nStatus, const char* pszFormat, ...) {
  std::fputs("tapline: ", m_console.err);
  va_list arguments;
  va_start(arguments, pszFormat);
  std::vfprintf(m_console.err, pszFormat, arguments);
  va_end(arguments);
  std::fputc('\n', m_console.err);
  return nStatus;
}

int CTapline::UsageError(const std::string& strMessage) {
  return Fail(kExitUsage, "%s\n使い方は \"tapline --help\" で表示されます", strMessage.c_str());
}

int CTapline::PrintHelp() {
  std::fprintf(m_console.out, "%s%s\n%s", kUsage, CKeyNames().List(kListWidth).c_str(), kExitText);
  return kExitDone;
}

int CTapline::Run(int argc, char** argv) {
  const char* pszFolder = nullptr;
  const char* pszPermitIdFile = nullptr;
  std::set<int> profiles;
  bool bAllProfiles = false;
  bool bProfileNamed = false;
  std::vector<HostArgument> hosts;
  // Options that name computers; a list form counts as many.
  int nNamings = 0;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    const std::string strOption = argv[i];
    if (IsHelp(strOption)) return PrintHelp();
    if (strOption == "--json") {
      m_bJson = true;
      continue;
    }
    if (strOption == "--permit-id") {
      return UsageError("識別子はコマンド行に書けません（プロセスの一覧に見えるため）。環境変数 " +
                        std::string(kPermitIdVariable) +
                        " か --permit-id-file FILE で指定してください");
    }
    if (strOption != "--settings" && strOption != "--profile" && strOption != "--host" &&
        strOption != "--permit-id-file") {
      return UsageError("不明なオプションです: " + strOption);
    }
    if (i + 1 == argc) return UsageError(strOption + " には値が必要です");
    const char* pszValue = argv[++i];
    if (strOption == "--settings") {
      pszFolder = pszValue;
    } else if (strOption == "--permit-id-file") {
      pszPermitIdFile = pszValue;
    } else if (strOption == "--profile") {
      if (!ParseProfileList(pszValue, &profiles, &bAllProfiles)) {
        return UsageError("--profile には " + std::to_string(kProfileRange.nMin) + " から " +
                          std::to_string(kProfileRange.nMax) +
                          " の番号、3-5 のような範囲、それらを , でつないだもの、または all "
                          "を指定してください");
      }
      bProfileNamed = true;
      nNamings += IsListForm(pszValue) ? 2 : 1;
    } else {
      HostArgument host;
      if (!ParseHostArgument(pszValue, static_cast<unsigned short>(kPortNumberDefault), &host)) {
        return UsageError("--host には NAME か NAME:PORT を指定してください（PORT は " +
                          std::to_string(kAddressablePortRange.nMin) + " から " +
                          std::to_string(kAddressablePortRange.nMax) + "）");
      }
      hosts.push_back(host);
      ++nNamings;
    }
  }
  if (pszPermitIdFile != nullptr && hosts.empty()) {
    return UsageError("--permit-id-file は --host と一緒に指定してください");
  }
  m_bLines = m_bJson || nNamings > 1;
  if (i == argc) return UsageError("コマンドがありません");
  const std::string strCommand = argv[i];
  const std::vector<std::string> arrArguments(argv + i + 1, argv + argc);
  bool bConfirmed = false;
  // Only the text of "type" is taken as it stands.
  if (strCommand != "type") {
    for (const std::string& strArgument : arrArguments) {
      if (IsHelp(strArgument)) return PrintHelp();
    }
  }
  if (strCommand == "type") {
    m_command = Command::kType;
    if (arrArguments.size() != 1) {
      return UsageError("type には文字列を一つ、または標準入力を表す - を指定してください");
    }
  } else if (strCommand == "keys") {
    m_command = Command::kKeys;
    if (arrArguments.empty()) {
      return UsageError("keys にはキーの組み合わせを一つ以上指定してください");
    }
  } else if (strCommand == "state") {
    m_command = Command::kState;
    if (!arrArguments.empty()) return UsageError("state に引数は指定できません");
  } else if (strCommand == "power") {
    m_command = Command::kPower;
    if (!ParsePower(arrArguments, &m_nPowerKind, &bConfirmed)) {
      return UsageError("power には off か restart と、必要なら --yes を指定してください");
    }
  } else if (strCommand == "wake") {
    m_command = Command::kWake;
    if (!arrArguments.empty()) return UsageError("wake に引数は指定できません");
  } else {
    return UsageError("不明なコマンドです: " + strCommand);
  }

  // Without a computer named, profile 1.
  if (!bProfileNamed && hosts.empty()) profiles.insert(1);
  int nStatus = LoadSettings(pszFolder, bProfileNamed || hosts.empty());
  if (nStatus == kExitDone) nStatus = AddProfiles(profiles, bAllProfiles);
  if (nStatus == kExitDone) nStatus = AddHosts(hosts, pszPermitIdFile);
  if (nStatus != kExitDone) return nStatus;
  if (m_command == Command::kType) nStatus = PrepareType(arrArguments[0]);
  if (m_command == Command::kKeys) nStatus = PrepareKeys(arrArguments);
  if (m_command == Command::kWake) nStatus = PrepareWake();
  if (m_command == Command::kPower && !bConfirmed) nStatus = Confirm();
  if (nStatus != kExitDone) return nStatus;
  return RunAll();
}

int CTapline::LoadSettings(const char* pszFolder, bool bProfiles) {
  std::string strCommonPath;
  std::string strCommPath;
  if (!SettingsFilePath(pszFolder, kCommonSettingsFileName, &strCommonPath) ||
      !SettingsFilePath(pszFolder, kCommSettingsFileName, &strCommPath)) {
    return Fail(kExitUsage, "設定ファイルを探すプログラムのフォルダが分かりません");
  }
  m_pCommon.reset(new CIniFile(strCommonPath.c_str()));
  if (!m_pCommon->Load()) {
    return Fail(kExitUsage, "共通設定ファイルの読み込みに失敗しました: %s", strCommonPath.c_str());
  }
  if (!bProfiles) return kExitDone;
  m_pComm.reset(new CTaplineFile(strCommPath.c_str()));
  if (!m_pComm->Load()) {
    return Fail(kExitUsage, "通信設定ファイルの読み込みに失敗しました: %s", strCommPath.c_str());
  }
  return kExitDone;
}

int CTapline::AddProfiles(const std::set<int>& profiles, bool bAll) {
  std::set<int> named = profiles;
  if (bAll) {
    char szSection[32];
    for (int n = kProfileRange.nMin; n <= kProfileRange.nMax; ++n) {
      if (FormatProfileSection(n, szSection, sizeof(szSection)) && m_pComm->HasSection(szSection)) {
        named.insert(n);
      }
    }
    if (named.empty()) return Fail(kExitUsage, "%s に接続先がありません", kCommSettingsFileName);
  }
  for (const int nProfile : named) {
    std::unique_ptr<Target> pTarget(new Target);
    pTarget->nProfile = nProfile;
    pTarget->pLink.reset(CreateCLinkwire());
    if (!ApplyProfile(*m_pComm, nProfile, *pTarget->pLink, pTarget->szPermitId)) {
      return Fail(kExitUsage, "%s に接続先 %d がありません（セクション %s）", kCommSettingsFileName,
                  nProfile, m_pComm->m_szProfileSection);
    }
    pTarget->strLabel =
        "接続先 " + std::to_string(nProfile) + "（" + pTarget->pLink->GetHostName() + "）";
    m_targets.push_back(std::move(pTarget));
  }
  return kExitDone;
}

int CTapline::AddHosts(const std::vector<HostArgument>& hosts, const char* pszPermitIdFile) {
  if (hosts.empty()) return kExitDone;
  // Never from the command line, where every user of the computer can read it.
  std::string strPermitId;
  if (pszPermitIdFile != nullptr) {
    std::FILE* pFile = std::fopen(pszPermitIdFile, "rb");
    if (pFile == nullptr) {
      return Fail(kExitUsage, "操作許可識別子のファイルを読み込めません: %s", pszPermitIdFile);
    }
    int ch = 0;
    while ((ch = std::fgetc(pFile)) != EOF && ch != '\r' && ch != '\n') {
      strPermitId += static_cast<char>(ch);
    }
    const bool bRead = !std::ferror(pFile);
    std::fclose(pFile);
    if (!bRead) {
      return Fail(kExitUsage, "操作許可識別子のファイルを読み込めません: %s", pszPermitIdFile);
    }
  } else if (const char* pszValue = std::getenv(kPermitIdVariable)) {
    strPermitId = pszValue;
  }
  if (strPermitId.size() >= static_cast<size_t>(kPermitIdSize)) {
    return Fail(kExitUsage, "操作許可識別子が長すぎます（%d バイトまで）", kPermitIdSize - 1);
  }
  for (const HostArgument& host : hosts) {
    std::unique_ptr<Target> pTarget(new Target);
    pTarget->strLabel = HostArgumentText(host);
    pTarget->pLink.reset(CreateCLinkwire());
    CLinkwire& link = *pTarget->pLink;
    link.SetIpVersion(host.bIpv6 ? 1 : kIpVersionDefault);
    link.SetHostName(host.strName.c_str());
    link.SetPortNumber(host.nPort);
    link.SetConnWaitTime(kConnWaitTimeDefault);
    link.SetCommWaitTime(kCommWaitTimeDefault);
    std::memcpy(pTarget->szPermitId, strPermitId.c_str(), strPermitId.size() + 1);
    m_targets.push_back(std::move(pTarget));
  }
  return kExitDone;
}

int CTapline::PrepareType(const std::string& strArgument) {
  if (strArgument == "-") {
    char achBuffer[4096];
    size_t nRead = 0;
    while ((nRead = std::fread(achBuffer, 1, sizeof(achBuffer), m_console.in)) > 0) {
      m_strText.append(achBuffer, nRead);
    }
    if (std::ferror(m_console.in)) return Fail(kExitUsage, "標準入力を読み込めません");
  } else {
    m_strText = strArgument;
  }
  // Refused before anything is sent; CapsLock changes which keys, never how many.
  keyboard::UntypableChar bad;
  if (!keyboard::TextToKeyCombos(m_strText.data(), m_strText.size(), kTextCoding, false, &m_combos,
                                 &bad)) {
    return Fail(kExitUsage, "%s。何も送信していません",
                UntypableText(bad.position, bad.name).c_str());
  }
  m_nKeys = m_combos.size();
  m_pszUnit = kCharacterUnit;
  const std::string& strText = m_strText;
  m_makeCombos = [&strText](bool bCapsLockOn, std::vector<keyboard::KeyCombo>* pCombos) {
    return keyboard::TextToKeyCombos(strText.data(), strText.size(), kTextCoding, bCapsLockOn,
                                     pCombos, nullptr);
  };
  return kExitDone;
}

int CTapline::PrepareKeys(const std::vector<std::string>& arrCombos) {
  const CKeyNames names;
  m_combos.resize(arrCombos.size());
  for (size_t i = 0; i < arrCombos.size(); ++i) {
    std::string strError;
    if (!names.ParseCombo(arrCombos[i], &m_combos[i], &strError)) {
      return Fail(kExitUsage, "%s。何も送信していません\n使えるキー名:\n%s", strError.c_str(),
                  names.List(kListWidth).c_str());
    }
  }
  m_nKeys = m_combos.size();
  m_pszUnit = kComboUnit;
  const std::vector<keyboard::KeyCombo>& combos = m_combos;
  m_makeCombos = [&combos](bool, std::vector<keyboard::KeyCombo>* pCombos) {
    *pCombos = combos;
    return true;
  };
  return kExitDone;
}

int CTapline::PrepareWake() {
  int nStatus = kExitDone;
  for (const std::unique_ptr<Target>& pTarget : m_targets) {
    // A computer named by --host has no MAC address.
    const WakeCheck check = pTarget->nProfile == 0
                                ? WakeCheck::kNoMacAddress
                                : ReadWakeTarget(*m_pComm, pTarget->nProfile, &pTarget->wake);
    if (check == WakeCheck::kReady) continue;
    nStatus = Fail(kExitUsage, "%s: %s。何も送信していません", pTarget->strLabel.c_str(),
                   AnnotatedText(OutcomeTextOf(MeanWake(check, false).text), "").c_str());
  }
  return nStatus;
}

int CTapline::Confirm() {
  if (!m_console.inIsTerminal) {
    return Fail(kExitUsage, "標準入力が端末でないときは power に --yes が必要です");
  }
  const char* pszVerb = m_nPowerKind == kPowerShutDown ? "シャットダウン" : "再起動";
  if (m_targets.size() == 1) {
    std::fprintf(m_console.err, "%sを%sしますか？ [y/N] ", m_targets[0]->strLabel.c_str(), pszVerb);
  } else {
    std::fprintf(m_console.err, "%sする接続先:\n", pszVerb);
    for (const std::unique_ptr<Target>& pTarget : m_targets) {
      std::fprintf(m_console.err, "  %s\n", pTarget->strLabel.c_str());
    }
    std::fprintf(m_console.err, "この %lu %sを%sしますか？ [y/N] ",
                 static_cast<unsigned long>(m_targets.size()), kComputerUnit, pszVerb);
  }
  std::fflush(m_console.err);
  char szAnswer[16] = {};
  if (std::fgets(szAnswer, sizeof(szAnswer), m_console.in) == nullptr ||
      std::tolower(static_cast<unsigned char>(szAnswer[0])) != 'y') {
    return Fail(kExitRefused, "確認されなかったので何も送信していません");
  }
  return kExitDone;
}

int CTapline::RunAll() {
  m_interruption.BeginSending();
  const size_t nTargets = m_targets.size();
  int nStatus = kExitDone;
  CProgressLine progress(m_console.err, m_console.errIsTerminal);
  CParallelRuns runs(nTargets, kMaxConnectionsAtOnce, [this](size_t i) {
    Target& target = *m_targets[i];
    const RunReport report = RunOn(target);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      target.report = report;
      target.bEnded = true;
    }
    m_ended.notify_one();
  });
  // Reported in order, each as soon as it and every one before it have ended.
  for (size_t nReported = 0; nReported < nTargets;) {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_ended.wait_for(lock, std::chrono::milliseconds(100),
                       [&] { return m_targets[nReported]->bEnded; });
    }
    while (nReported < nTargets) {
      const Target& target = *m_targets[nReported];
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!target.bEnded) break;
      }
      progress.Show(ProgressText(), true);
      progress.Erase();
      Report(target);
      nStatus = std::max(nStatus, RowOf(target.report.end).nStatus);
      ++nReported;
    }
    if (nReported < nTargets) progress.Show(ProgressText());
  }
  return nStatus;
}

std::string CTapline::ProgressText() {
  const bool bCounted = m_command == Command::kType || m_command == Command::kKeys;
  size_t nSent = 0;
  size_t nEnded = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::unique_ptr<Target>& pTarget : m_targets) {
      nSent += pTarget->nSent;
      if (pTarget->bEnded) ++nEnded;
    }
  }
  if (!m_bLines) return bCounted ? CountNote(nSent, m_nKeys, m_pszUnit) : "";
  std::string strText = "終了 " + CountNote(nEnded, m_targets.size(), kComputerUnit);
  if (bCounted) strText += "（" + CountNote(nSent, m_nKeys * m_targets.size(), m_pszUnit) + "）";
  return strText;
}

void CTapline::Report(const Target& target) {
  const RunReport& report = target.report;
  const int nStatus = RowOf(report.end).nStatus;
  if (m_bJson) {
    std::string strLine = "{\"profile\":";
    strLine += target.nProfile != 0 ? std::to_string(target.nProfile) : "null";
    strLine += ",\"host\":" + JsonString(ProgramTextToUtf8(target.pLink->GetHostName()));
    strLine += ",\"port\":" + std::to_string(static_cast<unsigned>(target.pLink->GetPortNumber()));
    strLine += ",\"exit\":" + std::to_string(nStatus);
    strLine += ",\"outcome\":" + JsonString(RowOf(report.end).pszWord);
    strLine += ",\"message\":" +
               JsonString(ProgramTextToUtf8(AnnotatedText(OutcomeTextOf(report.text), "")));
    if (report.bCounted) {
      strLine += ",\"sent\":" + std::to_string(report.nSent);
      strLine += ",\"total\":" + std::to_string(report.nTotal);
    }
    if (report.bStates) {
      strLine += std::string(",\"numlock\":") + (report.states.bNumLockOn ? "true" : "false");
      strLine += std::string(",\"capslock\":") + (report.states.bCapsLockOn ? "true" : "false");
    }
    if (!report.strMac.empty()) strLine += ",\"mac\":" + JsonString(report.strMac);
    std::fprintf(m_console.out, "%s}\n", strLine.c_str());
  } else if (m_bLines) {
    std::string strBody = report.Message();
    if (report.bStates) {
      strBody = std::string("NumLock: ") + (report.states.bNumLockOn ? "オン" : "オフ") +
                "、CapsLock: " + (report.states.bCapsLockOn ? "オン" : "オフ");
    }
    std::fprintf(m_console.out, "%s: %s\n", target.strLabel.c_str(), strBody.c_str());
  } else if (nStatus != kExitDone) {
    Fail(nStatus, "%s", report.Message().c_str());
  } else if (report.bStates) {
    std::fprintf(m_console.out, "NumLock: %s\nCapsLock: %s\n",
                 report.states.bNumLockOn ? "オン" : "オフ",
                 report.states.bCapsLockOn ? "オン" : "オフ");
  } else if (!report.bCounted) {
    // What a power request or a wake did.
    std::fprintf(m_console.out, "%s\n", report.Message().c_str());
  }
  std::fflush(m_console.out);
}

RunReport CTapline::RunOn(Target& target) {
  RunReport report;
  if (m_interruption.Requested()) {
    // Not begun: nothing of it was sent.
    report = CancelledReport();
  } else {
    switch (m_command) {
      case Command::kType:
      case Command::kKeys:
        return RunSequence(target);
      case Command::kState:
        return RunState(target);
      case Command::kPower:
        return RunPower(target);
      case Command::kWake: {
        const OutcomeMeaning meaning = MeanWake(WakeCheck::kReady, SendMagicPacket(target.wake));
        report.end = meaning.bFailure ? RunEnd::kUnreachable : RunEnd::kDone;
        report.text = meaning.text;
        report.strMac = FormatMacAddress(target.wake.mac);
        report.strNote = report.strMac;
        return report;
      }
    }
  }
  if (m_command == Command::kType || m_command == Command::kKeys) {
    report.bCounted = true;
    report.nTotal = m_nKeys;
    report.strNote = CountNote(0, m_nKeys, m_pszUnit);
  }
  return report;
}

RunReport CTapline::RunSequence(Target& target) {
  KeySequenceJob job;
  std::memcpy(job.szPermitId, target.szPermitId, sizeof(job.szPermitId));
  job.makeCombos = m_makeCombos;
  KeySequenceOutcome outcome;
  {
    CReceiveDeadline deadline([this, &target] { CloseConnection(target); });
    CTaplineSink sink(deadline, target.nSent, m_interruption);
    RunKeySequence(job, *target.pLink, *m_pCommon, sink, &outcome);
  }
  CloseConnection(target);
  const std::string strCount = CountNote(outcome.nDone, m_nKeys, m_pszUnit);
  RunReport report;
  switch (outcome.end) {
    case KeySequenceEnd::kDone:
      report.text = OutcomeText::kTextSent;
      report.strNote = strCount;
      break;
    case KeySequenceEnd::kCancelled:
      report.end = RunEnd::kCancelled;
      report.text = OutcomeText::kTextCancelled;
      report.strNote = strCount;
      break;
    case KeySequenceEnd::kNoKeys:
      report.end = RunEnd::kUsage;
      report.text = OutcomeText::kUntypable;
      break;
    case KeySequenceEnd::kFailed:
      report = FailureReport(target, outcome.nCommand, outcome.nResult, outcome.exchange, strCount);
      break;
  }
  report.bCounted = true;
  report.nSent = outcome.nDone;
  report.nTotal = m_nKeys;
  return report;
}

RequestOutcome CTapline::RunOne(Target& target, short nCommand, const char* pszRequest) {
  RequestJob job;
  job.nCommand = nCommand;
  std::snprintf(job.szRequest, sizeof(job.szRequest), "%s", pszRequest);
  std::memcpy(job.szPermitId, target.szPermitId, sizeof(job.szPermitId));
  RequestOutcome outcome;
  {
    CReceiveDeadline deadline([this, &target] { CloseConnection(target); });
    CTaplineSink sink(deadline, target.nSent, m_interruption);
    RunRequest(job, *target.pLink, *m_pCommon, sink, &outcome);
  }
  CloseConnection(target);
  return outcome;
}

RunReport CTapline::FailureReport(const Target& target, short nCommand, int nResult,
                                  ExchangeEnd end, const std::string& strNote) {
  const OutcomeMeaning meaning = MeanOutcome(nCommand, nResult, end, "", false);
  RunReport report;
  report.text = meaning.text;
  report.strNote = strNote;
  if (meaning.text == OutcomeText::kConnectFailed) {
    report.strNote = std::string(target.pLink->GetHostName()) + " ポート " +
                     std::to_string(static_cast<unsigned>(target.pLink->GetPortNumber()));
  } else if (meaning.text == OutcomeText::kAuthenticationFailed && end == ExchangeEnd::kReplied) {
    report.strNote =
        target.nProfile != 0 ? "接続先 " + std::to_string(target.nProfile) : target.strLabel;
  }
  // Refused by the server, or without an answer from it.
  if (nCommand == kCommandNone) {
    report.end = RunEnd::kUnreachable;
  } else if (end == ExchangeEnd::kReplied) {
    report.end = RunEnd::kRefused;
  } else {
    report.end = end == ExchangeEnd::kLost ? RunEnd::kLost : RunEnd::kNoReply;
  }
  return report;
}

RunReport CTapline::RunState(Target& target) {
  char szRequest[kRequestPayloadSize];
  BuildKeyStatePayload(szRequest);
  const RequestOutcome outcome = RunOne(target, kCommandKeyState, szRequest);
  if (outcome.stage == RunStage::kCancelled) return CancelledReport();
  if (outcome.stage != RunStage::kRequest || outcome.nResult != 0) {
    return FailureReport(target, outcome.ReportedCommand(kCommandKeyState), outcome.nResult,
                         outcome.end, "");
  }
  RunReport report;
  report.bStates = true;
  report.states = ReadKeyStatePayload(outcome.szPayload);
  return report;
}

RunReport CTapline::RunPower(Target& target) {
  char szRequest[kRequestPayloadSize];
  std::snprintf(szRequest, sizeof(szRequest), "%d", m_nPowerKind);
  const RequestOutcome outcome = RunOne(target, kCommandPower, szRequest);
  if (outcome.stage == RunStage::kCancelled) return CancelledReport();
  if (outcome.stage != RunStage::kRequest || outcome.nResult != 0) {
    return FailureReport(target, outcome.ReportedCommand(kCommandPower), outcome.nResult,
                         outcome.end, "");
  }
  RunReport report;
  // Accepted only as the kind that was asked for.
  if (ParseNumber(outcome.szPayload) != m_nPowerKind) {
    report.end = RunEnd::kRefused;
    report.text = OutcomeText::kPowerNotAccepted;
    return report;
  }
  report.text =
      MeanOutcome(kCommandPower, outcome.nResult, outcome.end, outcome.szPayload, false).text;
  report.strNote = target.pLink->GetHostName();
  return report;
}

void CTapline::CloseConnection(Target& target) {
  if (!target.pLink->IsConnected()) return;
  LogDisconnect(*m_pCommon, *target.pLink);
  target.pLink->Disconnect();
}

}  // namespace

int RunTapline(int argc, char** argv, const TaplineConsole& console) {
  CTapline tapline(console);
  return tapline.Run(argc, argv);
}
