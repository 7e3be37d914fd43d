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
#include "remote/ProfileConnection.h"
#include "remote/RequestRun.h"
#include "remote/WireProtocol.h"
#include "settings/SettingsKeys.h"
#include "tapline/KeyNames.h"
#include "tapline/ReceiveDeadline.h"

namespace {

const char kUsage[] =
    "usage: tapline [--settings DIR] [--profile N] COMMAND\n"
    "\n"
    "  type TEXT            type TEXT on the remote keyboard; \"type -\" types standard input\n"
    "  keys KEY...          press each combination in turn: keys Ctrl+Alt+Del, keys Win+R\n"
    "  state                print the remote NumLock and CapsLock states\n"
    "  power off|restart [--yes]\n"
    "                       shut down or restart the remote computer; asks first on a\n"
    "                       terminal, and needs --yes without one\n"
    "\n"
    "  --settings DIR       folder of Tapdeck.ini and Tapline.ini (default: the program's)\n"
    "  --profile N          connection profile N of Tapline.ini, 1 to 20 (default 1)\n"
    "  --help               print this text\n"
    "\n"
    "The text may hold letters, digits, space, the ASCII symbols, tabs and line ends (CR LF,\n"
    "LF or CR, one Enter each); it is typed as written, whatever the remote CapsLock. A text\n"
    "with anything else (kana, kanji, full-width forms, other control characters) is\n"
    "refused before anything is sent. Progress counts a line end as one character.\n"
    "\n"
    "A combination names its keys in the order they go down, joined by \"+\" (Shift+A).\n"
    "Keys are named as the status line names them, without regard to case: a letter or\n"
    "digit by itself, a punctuation key by either of its characters (\"\\\" is the yen key,\n"
    "\"_\" the key left of the right Shift, \"Shift++\" is Shift with the \";+\" key). The\n"
    "names name keys, not characters: \"keys A\" types a small a. Valid names:\n";

const char kExitText[] =
    "\n"
    "Exit status: 0 done; 1 refused by the server (or the power question answered no);\n"
    "2 bad usage, settings or text (nothing was sent); 3 no connection, or the connection\n"
    "was lost (the message says how much arrived).\n";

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
  int RequestFailure(const RequestOutcome& outcome, const char* pszRequest);
  int NoConnection();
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
  return Fail(kExitUsage, "%s\nsee \"tapline --help\"", strMessage.c_str());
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
      return UsageError("unknown option " + strOption);
    }
    if (i + 1 == argc) return UsageError(strOption + " needs a value");
    const char* pszValue = argv[++i];
    if (strOption == "--settings") {
      pszFolder = pszValue;
      continue;
    }
    char* pEnd = nullptr;
    const long nValue = std::strtol(pszValue, &pEnd, 10);
    if (*pszValue == '\0' || *pEnd != '\0' || nValue < 1 || nValue > kMaxProfiles) {
      return UsageError("--profile takes a number from 1 to " + std::to_string(kMaxProfiles));
    }
    nProfile = static_cast<int>(nValue);
  }
  if (i == argc) return UsageError("no command");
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
    if (arrArguments.size() != 1) return UsageError("type takes one text, or - for standard input");
  } else if (strCommand == "keys") {
    if (arrArguments.empty()) return UsageError("keys takes at least one combination");
  } else if (strCommand == "state") {
    if (!arrArguments.empty()) return UsageError("state takes no arguments");
  } else if (strCommand == "power") {
    if (!ParsePower(arrArguments, &nPowerKind, &bConfirmed)) {
      return UsageError("power takes off or restart, and --yes");
    }
  } else {
    return UsageError("unknown command " + strCommand);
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
    return Fail(kExitUsage, "cannot find the folder of the program for its settings files");
  }
  m_pCommon.reset(new CIniFile(strCommonPath.c_str()));
  if (!m_pCommon->Load()) {
    return Fail(kExitUsage, "cannot read the common settings file %s", strCommonPath.c_str());
  }
  m_pComm.reset(new CTaplineFile(strCommPath.c_str()));
  if (!m_pComm->Load()) {
    return Fail(kExitUsage, "cannot read the communication settings file %s", strCommPath.c_str());
  }
  m_pLink.reset(CreateCLinkwire());
  m_nProfile = nProfile;
  if (!ApplyProfile(*m_pComm, nProfile, *m_pLink, m_szPermitId)) {
    return Fail(kExitUsage, "%s has no profile %d (section %s)", kCommSettingsFileName, nProfile,
                m_pComm->m_szProfileSection);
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
    if (std::ferror(m_console.in)) return Fail(kExitUsage, "cannot read standard input");
  } else {
    strText = strArgument;
  }
  // Refused before anything is sent; CapsLock changes which keys, never how many.
  std::vector<keyboard::KeyCombo> combos;
  keyboard::UntypableChar bad;
  if (!keyboard::TextToKeyCombos(strText.data(), strText.size(), kTextCoding, false, &combos,
                                 &bad)) {
    return Fail(kExitUsage,
                "character %lu (\"%s\") cannot be typed: no key types it; nothing "
                "was sent",
                static_cast<unsigned long>(bad.position), bad.name);
  }
  const KeyComboMaker makeCombos = [&strText](bool bCapsLockOn,
                                              std::vector<keyboard::KeyCombo>* pCombos) {
    return keyboard::TextToKeyCombos(strText.data(), strText.size(), kTextCoding, bCapsLockOn,
                                     pCombos, nullptr);
  };
  return RunSequence(makeCombos, combos.size(), "characters");
}

int CTapline::Keys(const std::vector<std::string>& arrCombos) {
  const CKeyNames names;
  std::vector<keyboard::KeyCombo> combos(arrCombos.size());
  for (size_t i = 0; i < arrCombos.size(); ++i) {
    std::string strError;
    if (!names.ParseCombo(arrCombos[i], &combos[i], &strError)) {
      return Fail(kExitUsage, "%s; nothing was sent\nvalid key names:\n%s", strError.c_str(),
                  names.List(kListWidth).c_str());
    }
  }
  const KeyComboMaker makeCombos = [&combos](bool, std::vector<keyboard::KeyCombo>* pCombos) {
    *pCombos = combos;
    return true;
  };
  return RunSequence(makeCombos, combos.size(), "key combinations");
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
  const unsigned long nDone = static_cast<unsigned long>(outcome.nDone);
  switch (outcome.end) {
    case KeySequenceEnd::kDone:
      return kExitDone;
    case KeySequenceEnd::kNoConnection:
      return NoConnection();
    case KeySequenceEnd::kRefused:
      if (outcome.nCommand == kCommandAuthenticate) {
        return Fail(kExitRefused, "the server refused the identifier of profile %d", m_nProfile);
      }
      if (outcome.nCommand == kCommandKeyState) {
        return Fail(kExitRefused, "the server refused the key-state request");
      }
      return Fail(kExitRefused, "the server refused a key press after %lu of %lu %s had arrived",
                  nDone, static_cast<unsigned long>(nTotal), pszUnit);
    default:
      return Fail(kExitNoConnection, "the connection was lost after %lu of %lu %s had arrived",
                  nDone, static_cast<unsigned long>(nTotal), pszUnit);
  }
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

int CTapline::RequestFailure(const RequestOutcome& outcome, const char* pszRequest) {
  switch (outcome.stage) {
    case RunStage::kConnect:
      return NoConnection();
    case RunStage::kAuthenticate:
      if (outcome.nResult != -1) {
        return Fail(kExitRefused, "the server refused the identifier of profile %d", m_nProfile);
      }
      break;
    case RunStage::kRequest:
      if (outcome.nResult != -1) {
        return Fail(kExitRefused, "the server refused the %s", pszRequest);
      }
      break;
  }
  return Fail(kExitNoConnection, "the connection was lost before the %s was answered", pszRequest);
}

int CTapline::NoConnection() {
  return Fail(kExitNoConnection, "cannot connect to %s port %u", m_pLink->GetHostName(),
              static_cast<unsigned>(m_pLink->GetPortNumber()));
}

int CTapline::State() {
  char szRequest[kRequestPayloadSize];
  BuildKeyStatePayload(szRequest);
  const RequestOutcome outcome = RunOne(kCommandKeyState, szRequest);
  if (outcome.stage != RunStage::kRequest || outcome.nResult != 0) {
    return RequestFailure(outcome, "key-state request");
  }
  const char* pszStates = outcome.szPayload;
  std::fprintf(m_console.out, "NumLock: %s\nCapsLock: %s\n", pszStates[0] == '1' ? "on" : "off",
               pszStates[0] != '\0' && pszStates[1] == '1' ? "on" : "off");
  return kExitDone;
}

int CTapline::Power(int nKind, bool bConfirmed) {
  const bool bShutDown = nKind == kPowerShutDown;
  if (!bConfirmed) {
    if (!m_console.inIsTerminal) {
      return Fail(kExitUsage, "power needs --yes when standard input is no terminal");
    }
    std::fprintf(m_console.err, "%s the computer of %s (profile %d)? [y/N] ",
                 bShutDown ? "Shut down" : "Restart", m_pLink->GetHostName(), m_nProfile);
    std::fflush(m_console.err);
    char szAnswer[16] = {};
    if (std::fgets(szAnswer, sizeof(szAnswer), m_console.in) == nullptr ||
        std::tolower(static_cast<unsigned char>(szAnswer[0])) != 'y') {
      return Fail(kExitRefused, "not confirmed; nothing was sent");
    }
  }
  char szRequest[kRequestPayloadSize];
  std::snprintf(szRequest, sizeof(szRequest), "%d", nKind);
  const RequestOutcome outcome = RunOne(kCommandPower, szRequest);
  if (outcome.stage != RunStage::kRequest || outcome.nResult != 0) {
    return RequestFailure(outcome, "power request");
  }
  if (ParseNumber(outcome.szPayload) != nKind) {
    return Fail(kExitRefused, "the server did not confirm the power request");
  }
  std::fprintf(m_console.out, "asked %s to %s\n", m_pLink->GetHostName(),
               bShutDown ? "shut down" : "restart");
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
