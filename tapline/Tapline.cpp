#include "tapline/Tapline.h"

#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/PathText.h"
#include "keyboard/CharTable.h"
#include "remote/KeySequenceRun.h"
#include "remote/OutcomeMeaning.h"
#include "remote/ProfileConnection.h"
#include "remote/RequestRun.h"
#include "remote/WireProtocol.h"
#include "settings/SettingsKeys.h"
#include "tapline/KeyNames.h"
#include "tapline/ReceiveDeadline.h"

namespace {

const char kUsage[] =
    "使い方: tapline [--settings DIR] [--profile N] COMMAND\n"
    "\n"
    "  type TEXT            TEXT を接続先のキーボードで入力する\n"
    "                       （\"type -\" は標準入力の文字列を入力する）\n"
    "  keys KEY...          キーの組み合わせを順に押す: keys Ctrl+Alt+Del、keys Win+R\n"
    "  state                接続先の NumLock と CapsLock の状態を表示する\n"
    "  power off|restart [--yes]\n"
    "                       接続先のコンピューターをシャットダウンまたは再起動する。\n"
    "                       端末では先に確認し、端末でないときは --yes が必要\n"
    "\n"
    "  --settings DIR       Tapdeck.ini と Tapline.ini のフォルダ\n"
    "                       （既定: プログラムのフォルダ）\n"
    "  --profile N          Tapline.ini の接続先 N、1 から 20（既定: 1）\n"
    "  --help               この説明を表示する\n"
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
    "ない、または通信が切れた（メッセージが届いた数を示します）。\n";

// How a text and key combinations are counted in messages and the progress line.
const char kCharacterUnit[] = "文字";
const char kComboUnit[] = "組";

#ifdef _WIN32
const keyboard::TextCoding kTextCoding = keyboard::TextCoding::kShiftJis;
const char kPathSeparator = '\\';
#else
const keyboard::TextCoding kTextCoding = keyboard::TextCoding::kUtf8;
const char kPathSeparator = '/';
#endif

const size_t kListWidth = 78;

bool IsHelp(const std::string& strArgument) {
  return strArgument == "--help" || strArgument == "-h";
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

// The path of a settings file in pszFolder, or beside the program when it is null.
bool SettingsPath(const char* pszFolder, const char* pszName, std::string* pPath) {
  if (pszFolder == nullptr) {
    char szPath[kMaxPathText];
    if (!PathBesideProgram(pszName, szPath)) return false;
    *pPath = szPath;
    return true;
  }
  *pPath = pszFolder;
  // Found character by character: a Shift-JIS trail byte may be a backslash.
  const char* pSeparator = FindLastPathSeparator(pszFolder);
  if (!pPath->empty() && (pSeparator == nullptr || pSeparator[1] != '\0')) {
    *pPath += kPathSeparator;
  }
  *pPath += pszName;
  return true;
}

// The progress of a long text on a terminal: one line on standard error, rewritten in
// place, from half a second into the run, and erased at its end.
class CProgressLine {
 public:
  CProgressLine(std::FILE* pErr, bool bShown, const char* pszUnit)
      : m_pErr(pErr), m_bShown(bShown), m_pszUnit(pszUnit) {}
  ~CProgressLine() {
    if (m_nWidth > 0) std::fprintf(m_pErr, "\r%*s\r", m_nWidth, "");
  }
  CProgressLine(const CProgressLine&) = delete;
  CProgressLine& operator=(const CProgressLine&) = delete;

  void Show(size_t nDone, size_t nTotal) {
    if (!m_bShown) return;
    const Clock::time_point now = Clock::now();
    if (now - m_start < std::chrono::milliseconds(500)) return;
    if (now - m_last < std::chrono::milliseconds(100) && nDone < nTotal) return;
    m_last = now;
    const int nWidth = std::fprintf(m_pErr, "\r%lu / %lu %s", static_cast<unsigned long>(nDone),
                                    static_cast<unsigned long>(nTotal), m_pszUnit);
    if (nWidth > m_nWidth) m_nWidth = nWidth;
    std::fflush(m_pErr);
  }

 private:
  typedef std::chrono::steady_clock Clock;

  std::FILE* m_pErr;
  const bool m_bShown;
  const char* m_pszUnit;
  const Clock::time_point m_start = Clock::now();
  Clock::time_point m_last;
  int m_nWidth = 0;
};

// What a run asks of the command: the receive deadline and, for key presses, progress.
class CTaplineSink : public CKeySequenceSink {
 public:
  CTaplineSink(CReceiveDeadline& deadline, CProgressLine* pProgress)
      : m_deadline(deadline), m_pProgress(pProgress) {}
  void ArmReceiveDeadline(unsigned nMilliseconds) override { m_deadline.Arm(nMilliseconds); }
  void DisarmReceiveDeadline() override { m_deadline.Disarm(); }
  void OnKeysDone(size_t nDone, size_t nTotal) override {
    if (m_pProgress != nullptr) m_pProgress->Show(nDone, nTotal);
  }
  bool CancelRequested() override { return false; }

 private:
  CReceiveDeadline& m_deadline;
  CProgressLine* m_pProgress;
};

class CTapline {
 public:
  explicit CTapline(const TaplineConsole& console) : m_console(console) {}
  ~CTapline() { CloseConnection(); }
  CTapline(const CTapline&) = delete;
  CTapline& operator=(const CTapline&) = delete;

  int Run(int argc, char** argv);

 private:
  int Fail(int nStatus, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
  int UsageError(const std::string& strMessage);
  int PrintHelp();
  int LoadSettings(const char* pszFolder, int nProfile);
  int Type(const std::string& strText);
  int Keys(const std::vector<std::string>& arrCombos);
  int State();
  int Power(int nKind, bool bConfirmed);
  int RunSequence(const KeyComboMaker& makeCombos, size_t nTotal, const char* pszUnit);
  RequestOutcome RunOne(short nCommand, const char* pszRequest);
  // Reports a failed request in the words of the program's status line, with a note: the
  // host and port of a connection that could not be made, the profile of a refused
  // authentication, else strNote (how far a run of keys went, or nothing). Returns the
  // exit status.
  int ReportFailure(short nCommand, int nResult, ExchangeEnd end, const std::string& strNote);
  // Closes an open connection with its "Disconnected:" record, as the program does.
  void CloseConnection();

  const TaplineConsole& m_console;
  std::unique_ptr<CIniFile> m_pCommon;
  std::unique_ptr<CTaplineFile> m_pComm;
  std::unique_ptr<CLinkwire> m_pLink;
  char m_szPermitId[kPermitIdSize] = {};
  int m_nProfile = 1;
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
  int nProfile = 1;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    const std::string strOption = argv[i];
    if (IsHelp(strOption)) return PrintHelp();
    if (strOption != "--settings" && strOption != "--profile") {
      return UsageError("不明なオプションです: " + strOption);
    }
    if (i + 1 == argc) return UsageError(strOption + " には値が必要です");
    const char* pszValue = argv[++i];
    if (strOption == "--settings") {
      pszFolder = pszValue;
      continue;
    }
    char* pEnd = nullptr;
    const long nValue = std::strtol(pszValue, &pEnd, 10);
    if (*pszValue == '\0' || *pEnd != '\0' || !kProfileRange.Contains(nValue)) {
      return UsageError("--profile には " + std::to_string(kProfileRange.nMin) + " から " +
                        std::to_string(kProfileRange.nMax) + " の番号を指定してください");
    }
    nProfile = static_cast<int>(nValue);
  }
  if (i == argc) return UsageError("コマンドがありません");
  const std::string strCommand = argv[i];
  const std::vector<std::string> arrArguments(argv + i + 1, argv + argc);
  int nPowerKind = 0;
  bool bConfirmed = false;
  // Only the text of "type" is taken as it stands.
  if (strCommand != "type") {
    for (const std::string& strArgument : arrArguments) {
      if (IsHelp(strArgument)) return PrintHelp();
    }
  }
  if (strCommand == "type") {
    if (arrArguments.size() != 1) {
      return UsageError("type には文字列を一つ、または標準入力を表す - を指定してください");
    }
  } else if (strCommand == "keys") {
    if (arrArguments.empty()) {
      return UsageError("keys にはキーの組み合わせを一つ以上指定してください");
    }
  } else if (strCommand == "state") {
    if (!arrArguments.empty()) return UsageError("state に引数は指定できません");
  } else if (strCommand == "power") {
    if (!ParsePower(arrArguments, &nPowerKind, &bConfirmed)) {
      return UsageError("power には off か restart と、必要なら --yes を指定してください");
    }
  } else {
    return UsageError("不明なコマンドです: " + strCommand);
  }

  const int nStatus = LoadSettings(pszFolder, nProfile);
  if (nStatus != kExitDone) return nStatus;
  if (strCommand == "type") return Type(arrArguments[0]);
  if (strCommand == "keys") return Keys(arrArguments);
  if (strCommand == "state") return State();
  return Power(nPowerKind, bConfirmed);
}

int CTapline::LoadSettings(const char* pszFolder, int nProfile) {
  std::string strCommonPath;
  std::string strCommPath;
  if (!SettingsPath(pszFolder, kCommonSettingsFileName, &strCommonPath) ||
      !SettingsPath(pszFolder, kCommSettingsFileName, &strCommPath)) {
    return Fail(kExitUsage, "設定ファイルを探すプログラムのフォルダが分かりません");
  }
  m_pCommon.reset(new CIniFile(strCommonPath.c_str()));
  if (!m_pCommon->Load()) {
    return Fail(kExitUsage, "共通設定ファイルの読み込みに失敗しました: %s", strCommonPath.c_str());
  }
  m_pComm.reset(new CTaplineFile(strCommPath.c_str()));
  if (!m_pComm->Load()) {
    return Fail(kExitUsage, "通信設定ファイルの読み込みに失敗しました: %s", strCommPath.c_str());
  }
  m_pLink.reset(CreateCLinkwire());
  m_nProfile = nProfile;
  if (!ApplyProfile(*m_pComm, nProfile, *m_pLink, m_szPermitId)) {
    return Fail(kExitUsage, "%s に接続先 %d がありません（セクション %s）", kCommSettingsFileName,
                nProfile, m_pComm->m_szProfileSection);
  }
  return kExitDone;
}

int CTapline::Type(const std::string& strArgument) {
  std::string strText;
  if (strArgument == "-") {
    char achBuffer[4096];
    size_t nRead = 0;
    while ((nRead = std::fread(achBuffer, 1, sizeof(achBuffer), m_console.in)) > 0) {
      strText.append(achBuffer, nRead);
    }
    if (std::ferror(m_console.in)) return Fail(kExitUsage, "標準入力を読み込めません");
  } else {
    strText = strArgument;
  }
  // Refused before anything is sent; CapsLock changes which keys, never how many.
  std::vector<keyboard::KeyCombo> combos;
  keyboard::UntypableChar bad;
  if (!keyboard::TextToKeyCombos(strText.data(), strText.size(), kTextCoding, false, &combos,
                                 &bad)) {
    return Fail(kExitUsage, "%s。何も送信していません",
                UntypableText(bad.position, bad.name).c_str());
  }
  const KeyComboMaker makeCombos = [&strText](bool bCapsLockOn,
                                              std::vector<keyboard::KeyCombo>* pCombos) {
    return keyboard::TextToKeyCombos(strText.data(), strText.size(), kTextCoding, bCapsLockOn,
                                     pCombos, nullptr);
  };
  return RunSequence(makeCombos, combos.size(), kCharacterUnit);
}

int CTapline::Keys(const std::vector<std::string>& arrCombos) {
  const CKeyNames names;
  std::vector<keyboard::KeyCombo> combos(arrCombos.size());
  for (size_t i = 0; i < arrCombos.size(); ++i) {
    std::string strError;
    if (!names.ParseCombo(arrCombos[i], &combos[i], &strError)) {
      return Fail(kExitUsage, "%s。何も送信していません\n使えるキー名:\n%s", strError.c_str(),
                  names.List(kListWidth).c_str());
    }
  }
  const KeyComboMaker makeCombos = [&combos](bool, std::vector<keyboard::KeyCombo>* pCombos) {
    *pCombos = combos;
    return true;
  };
  return RunSequence(makeCombos, combos.size(), kComboUnit);
}

int CTapline::RunSequence(const KeyComboMaker& makeCombos, size_t nTotal, const char* pszUnit) {
  KeySequenceJob job;
  std::memcpy(job.szPermitId, m_szPermitId, sizeof(job.szPermitId));
  job.makeCombos = makeCombos;
  KeySequenceOutcome outcome;
  {
    CProgressLine progress(m_console.err, m_console.errIsTerminal, pszUnit);
    CReceiveDeadline deadline([this] { CloseConnection(); });
    CTaplineSink sink(deadline, &progress);
    RunKeySequence(job, *m_pLink, *m_pCommon, sink, &outcome);
  }
  if (outcome.end == KeySequenceEnd::kDone) return kExitDone;
  char szCount[64];
  std::snprintf(szCount, sizeof(szCount), "%lu / %lu %s", static_cast<unsigned long>(outcome.nDone),
                static_cast<unsigned long>(nTotal), pszUnit);
  return ReportFailure(outcome.nCommand, outcome.nResult, outcome.exchange, szCount);
}

RequestOutcome CTapline::RunOne(short nCommand, const char* pszRequest) {
  RequestJob job;
  job.nCommand = nCommand;
  std::snprintf(job.szRequest, sizeof(job.szRequest), "%s", pszRequest);
  std::memcpy(job.szPermitId, m_szPermitId, sizeof(job.szPermitId));
  RequestOutcome outcome;
  CReceiveDeadline deadline([this] { CloseConnection(); });
  CTaplineSink sink(deadline, nullptr);
  RunRequest(job, *m_pLink, *m_pCommon, sink, &outcome);
  return outcome;
}

int CTapline::ReportFailure(short nCommand, int nResult, ExchangeEnd end,
                            const std::string& strNote) {
  const OutcomeMeaning meaning = MeanOutcome(nCommand, nResult, end, "", false);
  std::string strShownNote = strNote;
  if (meaning.text == OutcomeText::kConnectFailed) {
    strShownNote = std::string(m_pLink->GetHostName()) + " ポート " +
                   std::to_string(static_cast<unsigned>(m_pLink->GetPortNumber()));
  } else if (meaning.text == OutcomeText::kAuthenticationFailed && end == ExchangeEnd::kReplied) {
    strShownNote = "接続先 " + std::to_string(m_nProfile);
  }
  // Refused by the server, or without an answer from it.
  const int nStatus = end == ExchangeEnd::kReplied ? kExitRefused : kExitNoConnection;
  return Fail(nStatus, "%s", AnnotatedText(OutcomeTextOf(meaning.text), strShownNote).c_str());
}

int CTapline::State() {
  char szRequest[kRequestPayloadSize];
  BuildKeyStatePayload(szRequest);
  const RequestOutcome outcome = RunOne(kCommandKeyState, szRequest);
  if (outcome.stage != RunStage::kRequest || outcome.nResult != 0) {
    return ReportFailure(outcome.ReportedCommand(kCommandKeyState), outcome.nResult, outcome.end,
                         "");
  }
  const KeyStates states = ReadKeyStatePayload(outcome.szPayload);
  std::fprintf(m_console.out, "NumLock: %s\nCapsLock: %s\n", states.bNumLockOn ? "オン" : "オフ",
               states.bCapsLockOn ? "オン" : "オフ");
  return kExitDone;
}

int CTapline::Power(int nKind, bool bConfirmed) {
  const bool bShutDown = nKind == kPowerShutDown;
  if (!bConfirmed) {
    if (!m_console.inIsTerminal) {
      return Fail(kExitUsage, "標準入力が端末でないときは power に --yes が必要です");
    }
    std::fprintf(m_console.err, "接続先 %d（%s）を%sしますか？ [y/N] ", m_nProfile,
                 m_pLink->GetHostName(), bShutDown ? "シャットダウン" : "再起動");
    std::fflush(m_console.err);
    char szAnswer[16] = {};
    if (std::fgets(szAnswer, sizeof(szAnswer), m_console.in) == nullptr ||
        std::tolower(static_cast<unsigned char>(szAnswer[0])) != 'y') {
      return Fail(kExitRefused, "確認されなかったので何も送信していません");
    }
  }
  char szRequest[kRequestPayloadSize];
  std::snprintf(szRequest, sizeof(szRequest), "%d", nKind);
  const RequestOutcome outcome = RunOne(kCommandPower, szRequest);
  if (outcome.stage != RunStage::kRequest || outcome.nResult != 0) {
    return ReportFailure(outcome.ReportedCommand(kCommandPower), outcome.nResult, outcome.end, "");
  }
  // Accepted only as the kind that was asked for.
  if (ParseNumber(outcome.szPayload) != nKind) {
    return Fail(kExitRefused, "%s",
                AnnotatedText(OutcomeTextOf(OutcomeText::kPowerNotAccepted), "").c_str());
  }
  const OutcomeMeaning meaning =
      MeanOutcome(kCommandPower, outcome.nResult, outcome.end, outcome.szPayload, false);
  std::fprintf(m_console.out, "%s\n",
               AnnotatedText(OutcomeTextOf(meaning.text), m_pLink->GetHostName()).c_str());
  return kExitDone;
}

void CTapline::CloseConnection() {
  if (!m_pLink || !m_pLink->IsConnected()) return;
  LogDisconnect(*m_pCommon, *m_pLink);
  m_pLink->Disconnect();
}

}  // namespace

int RunTapline(int argc, char** argv, const TaplineConsole& console) {
  CTapline tapline(console);
  return tapline.Run(argc, argv);
}
