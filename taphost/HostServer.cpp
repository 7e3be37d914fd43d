#include "taphost/HostServer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "keyboard/KeyCombo.h"
#include "remote/RequestReader.h"
#include "remote/WireProtocol.h"

namespace {

// Waits are cut into slices this long, so that a stop and the idle time are seen soon.
const int kWaitSliceMs = 200;
// The longest request body taken: a whole request fits the client's request buffer.
const size_t kMaxBody = kRequestSize - 1;
// Bytes of a request not yet whole that a connection may hold: its length field, comma
// and body.
const size_t kMaxPending = kMaxBody + 5;

// Compares the identifier sent with the one set, looking at every byte whatever differs
// first, so that the time taken tells nothing of where they differ.
bool SameIdentifier(const std::string& strSent, const std::string& strSet) {
  const size_t nLength = std::max(strSent.size(), strSet.size());
  unsigned nDifference = strSent.size() == strSet.size() ? 0u : 1u;
  for (size_t i = 0; i < nLength; ++i) {
    const unsigned char chSent = i < strSent.size() ? static_cast<unsigned char>(strSent[i]) : 0;
    const unsigned char chSet = i < strSet.size() ? static_cast<unsigned char>(strSet[i]) : 0;
    nDifference |= static_cast<unsigned>(chSent ^ chSet);
  }
  return nDifference == 0;
}

std::string Hex(int nCode) {
  char szCode[8];
  std::snprintf(szCode, sizeof(szCode), "%02X", static_cast<unsigned>(nCode));
  return szCode;
}

const char* PowerName(int nKind) { return nKind == kPowerShutDown ? "シャットダウン" : "再起動"; }

}  // namespace

struct CHostServer::Connection {
  SOCKET hSocket;
  std::string strAddress;
  std::string strName;  // "#3 127.0.0.1", as the log names it
  bool bAuthenticated;
  int nKeyPresses = 0;
};

HostOpenResult CheckListenAddress(const HostSettings& settings) {
  SocketAddress address;
  if (!ResolveListenAddress(settings.strListenAddress.c_str(), settings.nPort, &address)) {
    return HostOpenResult::kBadAddress;
  }
  if (!IsLoopbackAddress(address.Get()) && settings.strPermitId.empty()) {
    return HostOpenResult::kNeedsPermitId;
  }
  return HostOpenResult::kListening;
}

CHostServer::CHostServer(const HostServerConfig& config, CKeyInjector& keys, CPowerSwitch& power,
                         CHostLog& log, Clock clock)
    : m_config(config), m_keys(keys), m_power(power), m_log(log), m_clock(std::move(clock)) {}

CHostServer::~CHostServer() {
  m_bStopping = true;
  ReapWorkers(true);
  if (m_hListen != INVALID_SOCKET) SocketClose(m_hListen);
}

HostOpenResult CHostServer::Open(int* pSocketError) {
  const HostSettings& settings = m_config.settings;
  const HostOpenResult result = CheckListenAddress(settings);
  if (result != HostOpenResult::kListening) return result;
  SocketAddress address;
  ResolveListenAddress(settings.strListenAddress.c_str(), settings.nPort, &address);
  m_hListen = OpenListener(address, m_config.limits.nMaxConnections, &m_nPort, pSocketError);
  if (m_hListen == INVALID_SOCKET) return HostOpenResult::kCannotListen;
  // A client that is gone before it is accepted must not leave accept waiting for the next.
  SocketSetNonBlocking(m_hListen, true);
  std::string strFrom = settings.allowFrom.LetsAllIn() ? "" : "、接続元を制限";
  m_log.Write("待ち受けを始めました: " + settings.strListenAddress + " ポート " +
              std::to_string(m_nPort) + "（キー入力: " + m_keys.Name() +
              "、識別子: " + (settings.strPermitId.empty() ? "なし" : "あり") +
              "、電源操作: " + (settings.bAllowPower ? "許可" : "拒否") + strFrom + "）");
  return HostOpenResult::kListening;
}

void CHostServer::Run(const std::atomic<bool>& stop) {
  while (!stop) {
    ReapWorkers(false);
    if (!WaitReadable(m_hListen, kWaitSliceMs)) continue;
    SocketAddress peer;
    peer.nLength = sizeof(peer.storage);
    const SOCKET hClient =
        accept(m_hListen, reinterpret_cast<sockaddr*>(&peer.storage), &peer.nLength);
    if (hClient == INVALID_SOCKET) continue;
    // On Windows a connection takes the listener's mode.
    SocketSetNonBlocking(hClient, false);
    const std::string strAddress = AddressText(peer.Get());
    if (!Admit(hClient, peer, strAddress)) continue;
    SocketSetNoDelay(hClient);
    std::shared_ptr<Connection> pConnection(
        new Connection{hClient, strAddress, "", m_config.settings.strPermitId.empty()});
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      pConnection->strName = "#" + std::to_string(++m_nConnections) + " " + strAddress;
    }
    m_log.Write("接続しました: " + pConnection->strName);
    std::shared_ptr<std::atomic<bool>> pDone(new std::atomic<bool>(false));
    m_workers.push_back({std::thread([this, pConnection, pDone] {
                           Serve(*pConnection);
                           *pDone = true;
                         }),
                         pDone});
  }
  m_bStopping = true;
  ReapWorkers(true);
  SocketClose(m_hListen);
  m_hListen = INVALID_SOCKET;
  m_log.Write("待ち受けを終えました");
}

bool CHostServer::Admit(SOCKET hClient, const SocketAddress& peer, const std::string& strAddress) {
  const char* pszRefusal = nullptr;
  if (!m_config.settings.allowFrom.Allows(peer.Get())) {
    pszRefusal = "AllowFrom にないアドレスからの接続を閉じました: ";
  } else if (IsLockedOut(strAddress)) {
    pszRefusal = "認証の失敗が続いたアドレスからの接続を閉じました: ";
  } else {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nOpen < m_config.limits.nMaxConnections) {
      ++m_nOpen;
      return true;
    }
    pszRefusal = "接続数が上限に達しているので接続を閉じました: ";
  }
  m_log.Write(pszRefusal + strAddress);
  SocketClose(hClient);
  return false;
}

void CHostServer::Serve(Connection& connection) {
  std::string strPending;
  TimePoint lastRequest = m_clock();
  while (!m_bStopping) {
    if (m_clock() - lastRequest >= m_config.limits.idle) {
      m_log.Write("要求のないまま時間が過ぎたので接続を閉じました: " + connection.strName);
      break;
    }
    if (!WaitReadable(connection.hSocket, kWaitSliceMs)) continue;
    char achData[512];
    const int nCount = static_cast<int>(recv(connection.hSocket, achData, sizeof(achData), 0));
    if (nCount <= 0) break;
    strPending.append(achData, static_cast<size_t>(nCount));
    std::string strRequest;
    std::string strBody;
    RequestTake taken = RequestTake::kIncomplete;
    bool bOpen = true;
    while (bOpen && (taken = TakeRequest(&strPending, kMaxBody, &strRequest, &strBody)) ==
                        RequestTake::kTaken) {
      lastRequest = m_clock();
      bOpen = Answer(connection, strBody);
    }
    if (!bOpen) break;
    if (taken == RequestTake::kMalformed || strPending.size() > kMaxPending) {
      m_log.Write("形式の正しくない要求が届いたので接続を閉じました: " + connection.strName);
      break;
    }
  }
  SocketClose(connection.hSocket);
  m_log.Write("切断しました: " + connection.strName + "（キー押下 " +
              std::to_string(connection.nKeyPresses) + " 回）");
  std::lock_guard<std::mutex> lock(m_mutex);
  --m_nOpen;
}

bool CHostServer::Answer(Connection& connection, const std::string& strBody) {
  int nCommand = -1;
  std::string strPayload;
  if (!SplitRequestBody(strBody, &nCommand, &strPayload)) {
    m_log.Write("形式の正しくない要求を拒否しました: " + connection.strName);
    return Reply(connection, 1);
  }
  if (nCommand == kCommandAuthenticate) return Authenticate(connection, strPayload);
  const bool bKnown =
      nCommand == kCommandKeyState || nCommand == kCommandKeyPress || nCommand == kCommandPower;
  if (!bKnown) {
    m_log.Write("不明なコマンドの要求を拒否しました: " + connection.strName + " コマンド " +
                std::to_string(nCommand));
    return Reply(connection, 1);
  }
  if (!connection.bAuthenticated) {
    m_log.Write("認証の前の要求を拒否しました: " + connection.strName);
    return Reply(connection, 1);
  }
  if (nCommand == kCommandKeyPress) return PressKeys(connection, strPayload);
  if (nCommand == kCommandPower) return SwitchPower(connection, strPayload);
  LockStates locks;
  bool bRead;
  {
    std::lock_guard<std::mutex> lock(m_keysMutex);
    bRead = m_keys.ReadLocks(&locks);
  }
  if (!bRead) {
    m_log.Write("NumLock と CapsLock の状態を読めませんでした: " + connection.strName);
    return Reply(connection, 1);
  }
  return Reply(connection, 0, KeyStateReplyPayload(strPayload, locks.bNumLock, locks.bCapsLock));
}

bool CHostServer::Authenticate(Connection& connection, const std::string& strPermitId) {
  // A locked-out address is refused even the right identifier on a connection that it
  // opened before.
  const bool bLockedOut = IsLockedOut(connection.strAddress);
  if (!bLockedOut && SameIdentifier(strPermitId, m_config.settings.strPermitId)) {
    connection.bAuthenticated = true;
    m_log.Write("認証しました: " + connection.strName);
    return Reply(connection, 0);
  }
  connection.bAuthenticated = false;
  m_log.Write("認証に失敗しました: " + connection.strName);
  if (!bLockedOut && CountFailure(connection.strAddress)) {
    m_log.Write("認証に続けて失敗したアドレスをしばらく拒否します: " + connection.strAddress +
                "（" + std::to_string(m_config.limits.lockout.count()) + " 秒間）");
  }
  // Each try costs a connection.
  Reply(connection, 1);
  return false;
}

bool CHostServer::PressKeys(Connection& connection, const std::string& strPayload) {
  std::vector<int> codes;
  if (!ParseKeyCodes(strPayload, &codes) ||
      codes.size() > static_cast<size_t>(keyboard::kMaxComboKeys)) {
    m_log.Write("形式の正しくないキー押下要求を拒否しました: " + connection.strName);
    return Reply(connection, 1);
  }
  std::vector<const HostKey*> keys;
  for (int nCode : codes) {
    const HostKey* pKey = FindHostKey(nCode);
    if (pKey == nullptr) {
      m_log.Write("不明なキーコードのキー押下要求を拒否しました: " + connection.strName + " " +
                  Hex(nCode));
      return Reply(connection, 1);
    }
    keys.push_back(pKey);
  }
  const char* pszRefusal = m_keys.Refusal(keys, m_config.settings.bAllowPower);
  if (pszRefusal != nullptr) {
    m_log.Write(std::string(pszRefusal) + ": " + connection.strName);
    return Reply(connection, 1);
  }
  bool bPressed;
  {
    std::lock_guard<std::mutex> lock(m_keysMutex);
    bPressed = m_keys.Press(keys);
  }
  if (!bPressed) {
    m_log.Write("キーを押せませんでした: " + connection.strName);
    return Reply(connection, 1);
  }
  ++connection.nKeyPresses;
  if (m_config.bLogKeys) {
    std::string strCodes;
    for (int nCode : codes) strCodes += " " + Hex(nCode);
    m_log.Write("キー押下: " + connection.strName + strCodes);
  }
  return Reply(connection, 0);
}

bool CHostServer::SwitchPower(Connection& connection, const std::string& strPayload) {
  const int nKind = strPayload == "1" ? kPowerShutDown : strPayload == "2" ? kPowerRestart : 0;
  if (nKind == 0) {
    m_log.Write("形式の正しくない電源操作要求を拒否しました: " + connection.strName);
    return Reply(connection, 1);
  }
  if (!m_config.settings.bAllowPower) {
    m_log.Write("電源操作要求を拒否しました（AllowPower=0）: " + connection.strName + " " +
                PowerName(nKind));
    return Reply(connection, 1);
  }
  m_log.Write("電源操作要求を受け付けました: " + connection.strName + " " + PowerName(nKind));
  std::string strError;
  if (!m_power.Switch(nKind, &strError)) {
    m_log.Write("電源操作に失敗しました: " + strError);
    return Reply(connection, 1);
  }
  return Reply(connection, 0, strPayload);
}

bool CHostServer::Reply(Connection& connection, int nResult, const std::string& strPayload) {
  const std::string strReply = FrameReply(nResult, strPayload);
  return SendAll(connection.hSocket, strReply.data(), strReply.size());
}

bool CHostServer::IsLockedOut(const std::string& strAddress) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const auto it = m_failures.find(strAddress);
  if (it == m_failures.end() || !it->second.bLocked) return false;
  if (m_clock() < it->second.lockedUntil) return true;
  m_failures.erase(it);
  return false;
}

bool CHostServer::CountFailure(const std::string& strAddress) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const TimePoint now = m_clock();
  // Addresses whose failures have all left the window are forgotten, so that the records
  // stay as few as the addresses that failed lately.
  for (auto it = m_failures.begin(); it != m_failures.end();) {
    Failures& failures = it->second;
    while (!failures.times.empty() &&
           now - failures.times.front() >= m_config.limits.failureWindow) {
      failures.times.pop_front();
    }
    const bool bForgotten =
        failures.times.empty() && (!failures.bLocked || now >= failures.lockedUntil);
    it = bForgotten ? m_failures.erase(it) : std::next(it);
  }
  Failures& failures = m_failures[strAddress];
  failures.times.push_back(now);
  if (static_cast<int>(failures.times.size()) < m_config.limits.nMaxFailures) return false;
  failures.times.clear();
  failures.bLocked = true;
  failures.lockedUntil = now + m_config.limits.lockout;
  return true;
}

void CHostServer::ReapWorkers(bool bAll) {
  for (auto it = m_workers.begin(); it != m_workers.end();) {
    if (bAll || *it->pDone) {
      it->thread.join();
      it = m_workers.erase(it);
    } else {
      ++it;
    }
  }
}
