/*
 * Runs a test keyboard server that serves one connection at a time, answers each complete request
 * with a framed reply and records what it saw. RunKeyServer opens the record files, the listener
 * and the optional port file, then accepts until the run's deadline. Each accepted socket goes to
 * a CSession: Serve reads bytes and splits them into requests with TakeRequest, Answer handles
 * each one, and Reply sends the result. The lock states, both record files and the key-press count
 * belong to RunKeyServer and are shared by reference with every session, so they carry over
 * between connections. Reply applies the misbehaviour options, which can delay, hold, drop, cut or
 * corrupt a reply.
 */
#include "server/KeyServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "linkwire/ListenSocket.h"
#include "remote/RequestReader.h"

namespace {

typedef std::chrono::steady_clock Clock;

// Printed after the message for any bad option.
const char kUsage[] =
    "usage: keyserver [--host ADDR] [--port N] [--port-file FILE] [--log FILE]\n"
    "  [--requests FILE] [--permit-id ID] [--numlock 0|1] [--capslock 0|1] [--toggle-locks]\n"
    "  [--refuse-keys] [--refuse-keys-from N] [--max-seconds N] [--allow-nonlocal]\n"
    "  misbehaviour: [--misbehave-on CMD] [--close-at-once] [--delay-ms N]\n"
    "  [--hold-until FILE] [--silent]\n"
    "  [--split] [--bad-length] [--close-mid-reply] [--huge-reply] [--garbage]\n"
    "  [--never-read]\n";

// The most one recv reads and the most request text kept pending; a longer pending tail ends the
// connection as a bad request.
const size_t kMaxRequest = 1024;
// Waits for a socket to be readable are cut into slices this long, so that the time limit
// is kept.
const int kWaitSliceMs = 200;

// A well-formed reply of 1 MiB, its length field included, with no line end.
std::string HugeReply() {
  const size_t nSize = 1 << 20;
  // The length field has as many digits as the size itself.
  const std::string strLength = std::to_string(nSize - std::to_string(nSize).size() - 1);
  // With nSize 1048576 (seven digits) the field is 1048568. That is the count of bytes after its
  // comma: "0," and 1048566 'x' bytes, for 1048576 bytes in all.
  return strLength + ",0," + std::string(nSize - strLength.size() - 3, 'x');
}

// Every byte value but NUL, from 0xFF down: no reply, with commas, control bytes and a
// line feed among them.
std::string Garbage() {
  std::string strBytes;
  for (int nByte = 0xFF; nByte > 0; --nByte) strBytes += static_cast<char>(nByte);
  return strBytes;
}

// Accepts only a whole base-10 number within [nMin, nMax]. For example, "12x", "" and "70000" for
// a port are rejected, and *pValue is then left untouched.
bool ParseInt(const char* pszText, int nMin, int nMax, int* pValue) {
  char* pEnd = nullptr;
  const long nValue = std::strtol(pszText, &pEnd, 10);
  // strtol skips leading white space and takes a sign. A value beyond long comes back clamped, so
  // the range test rejects it too.
  if (*pszText == '\0' || *pEnd != '\0' || nValue < nMin || nValue > nMax) return false;
  *pValue = static_cast<int>(nValue);
  return true;
}

// Owns one optional output file. An empty path opens nothing, and then Write does nothing and
// ReportFailure returns false. A given path is opened for writing at construction, which empties
// any earlier content, and is closed by the destructor.
class CRecordFile {
 public:
  explicit CRecordFile(const std::string& strPath)
      : m_strPath(strPath), m_pFile(strPath.empty() ? nullptr : std::fopen(strPath.c_str(), "w")) {}
  ~CRecordFile() {
    if (m_pFile != nullptr) std::fclose(m_pFile);
  }
  // True, after a message on stderr, when the file was asked for and could not be opened.
  bool ReportFailure() const {
    if (m_strPath.empty() || m_pFile != nullptr) return false;
    std::fprintf(stderr, "keyserver: cannot write %s\n", m_strPath.c_str());
    return true;
  }
  // Flushed at once: a test reads the file while the server runs.
  void Write(const std::string& strLine) {
    if (m_pFile == nullptr) return;
    std::fprintf(m_pFile, "%s\n", strLine.c_str());
    std::fflush(m_pFile);
  }

 private:
  const std::string m_strPath;
  std::FILE* m_pFile;
};

// The key codes of a key-press payload as "10 41"; false when it holds no such list.
bool DecodeKeyCodes(const std::string& strPayload, std::string* pDecoded) {
  std::vector<int> codes;
  if (!ParseKeyCodes(strPayload, &codes)) return false;
  for (int nCode : codes) {
    char szCode[4];
    // Two upper-case hex digits per code, so codes 144 and 20 give "90 14". Results are appended
    // to *pDecoded, which callers pass empty.
    std::snprintf(szCode, sizeof(szCode), "%02X", nCode);
    if (!pDecoded->empty()) *pDecoded += ' ';
    *pDecoded += szCode;
  }
  return true;
}

// The lock states the server reports, '0' or '1' each; they outlive a connection.
struct LockStates {
  // Compared with '1' only, so any other value reads as off.
  char chNumLock;
  char chCapsLock;
};

// A request as one readable line: bytes outside printable ASCII, and the backslash, as
// \xNN.
std::string EscapeRequest(const std::string& strRequest) {
  std::string strLine;
  for (unsigned char ch : strRequest) {
    // For example, a\b followed by a line feed becomes a\x5Cb\x0A.
    if (ch >= 0x20 && ch < 0x7F && ch != '\\') {
      strLine += static_cast<char>(ch);
    } else {
      char szEscape[8];
      std::snprintf(szEscape, sizeof(szEscape), "\\x%02X", ch);
      strLine += szEscape;
    }
  }
  return strLine;
}

// Serves one accepted connection. It holds references to the run's options, lock states, record
// files and key-press count, so it must not outlive RunKeyServer's locals. Serve sets the deadline
// that Reply's hold waits on, so Answer must run only from Serve.
class CSession {
 public:
  CSession(const KeyServerOptions& options, LockStates& locks, CRecordFile& record,
           CRecordFile& requests, int& nKeyPresses, SOCKET hSocket)
      : m_options(options),
        m_locks(locks),
        m_record(record),
        m_requests(requests),
        m_nKeyPresses(nKeyPresses),
        m_hSocket(hSocket) {}

  // Serves requests until the client closes, a reply ends the connection, or the time
  // limit passes.
  void Serve(Clock::time_point deadline) {
    m_deadline = deadline;
    std::string strPending;
    while (Clock::now() < deadline) {
      // A timed-out wait only rechecks the deadline, so a client that sends nothing is kept until
      // the run ends.
      if (!WaitReadable(m_hSocket, kWaitSliceMs)) continue;
      char achData[kMaxRequest];
      const int nCount = static_cast<int>(recv(m_hSocket, achData, sizeof(achData), 0));
      // Zero is an orderly close by the client and a negative count is an error; both end the
      // session.
      if (nCount <= 0) return;
      strPending.append(achData, static_cast<size_t>(nCount));
      std::string strRequest;
      std::string strBody;
      RequestTake taken;
      // Several requests in one read are answered in order. A partial request stays in strPending
      // for the next recv.
      while ((taken = TakeRequest(&strPending, kMaxRequest, &strRequest, &strBody)) ==
             RequestTake::kTaken) {
        if (m_options.m_onRequest) m_options.m_onRequest(strRequest);
        m_requests.Write(EscapeRequest(strRequest));
        if (!Answer(strBody)) return;
      }
      // Each recv adds at most kMaxRequest bytes, so a leftover above that size is a request that
      // cannot complete within the limit.
      if (taken == RequestTake::kMalformed || strPending.size() > kMaxRequest) {
        m_record.Write("Bad request");
        return;
      }
    }
  }

 private:
  // Records the request and replies to it; false when the connection is to be closed.
  bool Answer(const std::string& strBody) {
    // nResult starts at 1 and strReply empty. Each branch that does not set them answers with
    // result 1 and no payload, as for an unknown command.
    int nCommand = -1;
    std::string strPayload;
    SplitRequestBody(strBody, &nCommand, &strPayload);
    int nResult = 1;
    std::string strReply;
    if (nCommand == 0) {
      // An exact byte compare of the payload with --permit-id; no reply payload either way.
      nResult = strPayload == m_options.m_strPermitId ? 0 : 1;
      m_record.Write(nResult == 0 ? "Auth ok" : "Auth refused");
    } else if (nCommand == 3) {
      m_record.Write("KeyState " + strPayload);
      strReply =
          KeyStateReplyPayload(strPayload, m_locks.chNumLock == '1', m_locks.chCapsLock == '1');
      nResult = 0;
    } else if (nCommand == 4) {
      std::string strCodes;
      if (DecodeKeyCodes(strPayload, &strCodes)) {
        m_record.Write("KeyPress " + strCodes);
        // Counted before the refusal test, even when the press is refused. With --refuse-keys-from
        // 3, the first two presses get 0, and the third and every later one, on any connection,
        // gets 1.
        ++m_nKeyPresses;
        const bool bRefused =
            m_options.m_bRefuseKeys ||
            (m_options.m_nRefuseKeysFrom > 0 && m_nKeyPresses >= m_options.m_nRefuseKeysFrom);
        nResult = bRefused ? 1 : 0;
        // Only an accepted press can switch a lock.
        if (nResult == 0 && m_options.m_bToggleLocks) ToggleLocks(strCodes);
      } else {
        // A payload with no key-code list is not counted, cannot switch a lock and keeps result 1.
        m_record.Write("KeyPress bad " + strPayload);
      }
    } else if (nCommand == 8) {
      m_record.Write("Power " + strPayload);
      // Only "1" or "2" succeed, echoed back as the payload; anything else gets result 1 and no
      // payload.
      if (strPayload == "1" || strPayload == "2") {
        nResult = 0;
        strReply = strPayload;
      }
    } else {
      m_record.Write("Unknown " + strBody);
    }
    return Reply(nCommand, nResult, strReply);
  }

  // Switches each lock whose key is among the pressed codes ("10 90").
  void ToggleLocks(const std::string& strCodes) {
    // Codes sit three characters apart. A code that appears twice switches its lock twice, so "90
    // 14 90" leaves NumLock as it was and flips CapsLock.
    for (size_t i = 0; i < strCodes.size(); i += 3) {
      const std::string strCode = strCodes.substr(i, 2);
      char* pchLock = strCode == "90"   ? &m_locks.chNumLock
                      : strCode == "14" ? &m_locks.chCapsLock
                                        : nullptr;
      if (pchLock != nullptr) *pchLock = *pchLock == '1' ? '0' : '1';
    }
  }

  bool Reply(int nCommand, int nResult, const std::string& strPayload) {
    std::string strReply = FrameReply(nResult, strPayload);
    // The default m_nMisbehaveOn of -1 applies misbehaviour to every command; --misbehave-on N
    // limits it to command N.
    const bool bMisbehave = m_options.m_nMisbehaveOn < 0 || m_options.m_nMisbehaveOn == nCommand;
    // Rewritten before the other options, so a bad length also goes out with --split,
    // --close-mid-reply or after a delay.
    if (bMisbehave && m_options.m_bBadLength) {
      // The length field announces five bytes more than follow.
      const std::string strText = strReply.substr(strReply.find(',') + 1);
      strReply = std::to_string(strText.size() - 1 + 5) + "," + strText;
    }
    if (!bMisbehave) return SendAll(m_hSocket, strReply.data(), strReply.size());
    if (m_options.m_nDelayMs > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(m_options.m_nDelayMs));
    }
    if (!m_options.m_strHoldUntil.empty()) HoldUntilFileExists();
    // Returns true, so the connection stays open with no reply, and the client is left waiting.
    if (m_options.m_bSilent) return true;
    // --huge-reply wins over --garbage, and both win over --close-mid-reply and --split.
    if (m_options.m_bHugeReply || m_options.m_bGarbage) {
      const std::string strBytes = m_options.m_bHugeReply ? HugeReply() : Garbage();
      return SendAll(m_hSocket, strBytes.data(), strBytes.size());
    }
    if (m_options.m_bCloseMidReply) {
      // Half, rounded down: a 9-byte reply sends 4 bytes. Returning false makes Serve return, and
      // RunKeyServer then closes the socket.
      SendAll(m_hSocket, strReply.data(), strReply.size() / 2);
      return false;
    }
    if (m_options.m_bSplit) {
      for (char ch : strReply) {
        if (!SendAll(m_hSocket, &ch, 1)) return false;
        // The 10 ms gap, with Nagle off in RunKeyServer, lets each byte reach the client on its
        // own.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return true;
    }
    return SendAll(m_hSocket, strReply.data(), strReply.size());
  }

  // Polled, within the server's time limit.
  void HoldUntilFileExists() const {
    // At the deadline it returns without the file, and the reply still goes out.
    while (Clock::now() < m_deadline) {
      std::FILE* pFile = std::fopen(m_options.m_strHoldUntil.c_str(), "rb");
      if (pFile != nullptr) {
        std::fclose(pFile);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  const KeyServerOptions& m_options;
  // Set by Serve; it bounds HoldUntilFileExists.
  Clock::time_point m_deadline;
  LockStates& m_locks;
  CRecordFile& m_record;
  CRecordFile& m_requests;
  int& m_nKeyPresses;  // of the server's run, over all its connections
  SOCKET m_hSocket;
};

// Opens the listening socket on the given loopback address; INVALID_SOCKET on failure.
SOCKET Listen(const KeyServerOptions& options, unsigned short* pPort) {
  SocketAddress address;
  if (!ResolveListenAddress(options.m_strHost.c_str(), options.m_nPort, &address)) {
    std::fprintf(stderr, "keyserver: %s is no numeric address\n", options.m_strHost.c_str());
    return INVALID_SOCKET;
  }
  // --allow-nonlocal only lifts this check; the host must still resolve as a numeric address.
  if (!options.m_bAllowNonLocal && !IsLoopbackAddress(address.Get())) {
    std::fprintf(stderr, "keyserver: %s is not a loopback address (see --allow-nonlocal)\n",
                 options.m_strHost.c_str());
    return INVALID_SOCKET;
  }
  int nError = 0;
  // *pPort receives the port actually bound, which is the one to publish when --port 0 is used.
  const SOCKET hListen = OpenListener(address, 4, pPort, &nError);
  if (hListen == INVALID_SOCKET) {
    std::fprintf(stderr, "keyserver: cannot listen on %s port %u (error %d)\n",
                 options.m_strHost.c_str(), options.m_nPort, nError);
  }
  return hListen;
}

// Written under a temporary name and renamed, so that a reader never sees half of it.
bool WritePortFile(const std::string& strPath, unsigned short nPort) {
  // The temporary file sits beside the target, so the rename stays within one directory.
  const std::string strTemp = strPath + ".tmp";
  std::FILE* pFile = std::fopen(strTemp.c_str(), "w");
  if (pFile == nullptr) return false;
  std::fprintf(pFile, "%u\n", nPort);
  if (std::fclose(pFile) != 0) return false;
  return std::rename(strTemp.c_str(), strPath.c_str()) == 0;
}

}  // namespace

// Options may come in any order, and a repeated one takes its last value. The first bad option
// prints the usage and stops parsing.
bool ParseKeyServerOptions(int argc, char** argv, KeyServerOptions* pOptions) {
  for (int i = 1; i < argc; ++i) {
    const std::string strOption = argv[i];
    // With no following argument, a value option falls through to the flag branch, so a trailing
    // "--port" is reported as a bad option.
    const char* pszValue = i + 1 < argc ? argv[i + 1] : nullptr;
    int nValue = 0;
    bool bOk = true;
    bool bTakesValue = true;
    if (strOption == "--host" && pszValue != nullptr) {
      pOptions->m_strHost = pszValue;
    } else if (strOption == "--port" && pszValue != nullptr) {
      bOk = ParseInt(pszValue, 0, 65535, &nValue);
      pOptions->m_nPort = static_cast<unsigned short>(nValue);
    } else if (strOption == "--port-file" && pszValue != nullptr) {
      pOptions->m_strPortFile = pszValue;
    } else if (strOption == "--log" && pszValue != nullptr) {
      pOptions->m_strLogFile = pszValue;
    } else if (strOption == "--requests" && pszValue != nullptr) {
      pOptions->m_strRequestFile = pszValue;
    } else if (strOption == "--permit-id" && pszValue != nullptr) {
      pOptions->m_strPermitId = pszValue;
    } else if ((strOption == "--numlock" || strOption == "--capslock") && pszValue != nullptr) {
      // Stored as the character '0' or '1', which is the form LockStates and KeyStateReplyPayload
      // expect.
      bOk = ParseInt(pszValue, 0, 1, &nValue);
      (strOption == "--numlock" ? pOptions->m_chNumLock : pOptions->m_chCapsLock) =
          static_cast<char>('0' + nValue);
    } else if (strOption == "--refuse-keys-from" && pszValue != nullptr) {
      bOk = ParseInt(pszValue, 1, 1000000000, &pOptions->m_nRefuseKeysFrom);
    } else if (strOption == "--max-seconds" && pszValue != nullptr) {
      bOk = ParseInt(pszValue, 1, 86400, &pOptions->m_nMaxSeconds);
    } else if (strOption == "--misbehave-on" && pszValue != nullptr) {
      bOk = ParseInt(pszValue, 0, 32767, &pOptions->m_nMisbehaveOn);
    } else if (strOption == "--delay-ms" && pszValue != nullptr) {
      bOk = ParseInt(pszValue, 0, 600000, &pOptions->m_nDelayMs);
    } else if (strOption == "--hold-until" && pszValue != nullptr) {
      pOptions->m_strHoldUntil = pszValue;
    } else {
      bTakesValue = false;
      if (strOption == "--allow-nonlocal") {
        pOptions->m_bAllowNonLocal = true;
      } else if (strOption == "--toggle-locks") {
        pOptions->m_bToggleLocks = true;
      } else if (strOption == "--refuse-keys") {
        pOptions->m_bRefuseKeys = true;
      } else if (strOption == "--close-at-once") {
        pOptions->m_bCloseAtOnce = true;
      } else if (strOption == "--silent") {
        pOptions->m_bSilent = true;
      } else if (strOption == "--split") {
        pOptions->m_bSplit = true;
      } else if (strOption == "--bad-length") {
        pOptions->m_bBadLength = true;
      } else if (strOption == "--close-mid-reply") {
        pOptions->m_bCloseMidReply = true;
      } else if (strOption == "--huge-reply") {
        pOptions->m_bHugeReply = true;
      } else if (strOption == "--garbage") {
        pOptions->m_bGarbage = true;
      } else if (strOption == "--never-read") {
        pOptions->m_bNeverRead = true;
      } else {
        bOk = false;
      }
    }
    if (!bOk) {
      std::fprintf(stderr, "keyserver: bad option %s\n%s", strOption.c_str(), kUsage);
      return false;
    }
    // Skips the value just used, so it is not read as an option.
    if (bTakesValue) ++i;
  }
  return true;
}

// Setup failures return 1 after a message, and main returns 2 for a bad command line. Reaching the
// deadline returns 0.
int RunKeyServer(const KeyServerOptions& options) {
  if (!SocketStartup()) return 1;
  CRecordFile record(options.m_strLogFile);
  CRecordFile requests(options.m_strRequestFile);
  if (record.ReportFailure() || requests.ReportFailure()) return 1;
  unsigned short nPort = 0;
  const SOCKET hListen = Listen(options, &nPort);
  if (hListen == INVALID_SOCKET) return 1;
  if (!options.m_strPortFile.empty() && !WritePortFile(options.m_strPortFile, nPort)) {
    std::fprintf(stderr, "keyserver: cannot write %s\n", options.m_strPortFile.c_str());
    SocketClose(hListen);
    return 1;
  }
  // Lock states are set once per run and persist across connections, including any switched by
  // --toggle-locks.
  LockStates locks = {options.m_chNumLock, options.m_chCapsLock};
  // One deadline for the whole run; sessions get the same one, so a long connection still ends on
  // time.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(options.m_nMaxSeconds);
  int nKeyPresses = 0;
  std::vector<SOCKET> unread;  // with --never-read: every connection, open until the end
  while (Clock::now() < deadline) {
    // A sliced wait keeps the loop checking the deadline while no client connects.
    if (!WaitReadable(hListen, kWaitSliceMs)) continue;
    const SOCKET hClient = accept(hListen, nullptr, nullptr);
    if (hClient == INVALID_SOCKET) continue;
    if (options.m_bCloseAtOnce) {
      record.Write("Closed at once");
      SocketClose(hClient);
      continue;
    }
    if (options.m_bNeverRead) {
      record.Write("Connected, never read");
      // These sockets are never read or answered, so a client's sends can fill the buffers and
      // stall.
      unread.push_back(hClient);
      continue;
    }
    // Replies go out at once, also when sent in pieces.
    SocketSetNoDelay(hClient);
    record.Write("Connected");
    // Serve blocks the accept loop, so a second client waits until the first connection ends.
    CSession(options, locks, record, requests, nKeyPresses, hClient).Serve(deadline);
    record.Write("Closed");
    SocketClose(hClient);
  }
  // Connections kept under --never-read are closed only when the run ends.
  for (SOCKET hClient : unread) SocketClose(hClient);
  SocketClose(hListen);
  SocketCleanup();
  return 0;
}
