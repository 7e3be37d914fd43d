// A CLinkwire test double: Receive hands out scripted pieces one per call (0 once they
// are used up, as for a closed connection), and Send keeps what it is given.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "linkwire/Linkwire.h"

class CScriptedLink : public CLinkwire {
 public:
  explicit CScriptedLink(std::vector<std::string> pieces = {}) : m_pieces(std::move(pieces)) {}

  std::string m_strSent;
  int m_nSendLimit = -1;  // at most this many bytes taken by Send, -1 for all
  int m_nReceiveCalls = 0;
  int m_nLargestOffer = 0;   // the largest capacity offered to Receive
  bool m_bConnected = true;  // as IsConnected reports it; Receive and Send do not look

  SOCKET GetSocket() override { return 1; }
  int GetIpVersion() override { return 0; }
  const char* GetHostName() override { return ""; }
  unsigned short GetPortNumber() override { return 0; }
  int GetConnWaitTime() override { return 0; }
  int GetCommWaitTime() override { return 0; }
  void SetIpVersion(const int&) override {}
  void SetHostName(const char*) override {}
  void SetPortNumber(const unsigned short&) override {}
  void SetConnWaitTime(const int&) override {}
  void SetCommWaitTime(const int&) override {}
  int IsConnected() override { return m_bConnected ? 1 : 0; }
  int Connect() override { return 1; }
  int Disconnect() override { return 1; }
  // A piece longer than the space offered is handed out in parts, like a socket would.
  int Receive(char* pBuffer, const int& nCapacity) override {
    ++m_nReceiveCalls;
    m_nLargestOffer = std::max(m_nLargestOffer, nCapacity);
    if (m_nNext == m_pieces.size()) return 0;
    std::string& strPiece = m_pieces[m_nNext];
    const size_t nCount = std::min(strPiece.size(), static_cast<size_t>(nCapacity));
    std::memcpy(pBuffer, strPiece.data(), nCount);
    strPiece.erase(0, nCount);
    if (strPiece.empty()) ++m_nNext;
    return static_cast<int>(nCount);
  }
  int Send(const char* pData, const int& nLength) override {
    const int nTaken = m_nSendLimit < 0 ? nLength : std::min(nLength, m_nSendLimit);
    m_strSent.append(pData, static_cast<size_t>(nTaken));
    return nTaken;
  }
  unsigned int GetLocalAddress() override { return 0; }
  unsigned int GetHostAddress() override { return 0; }
  unsigned int ResolveAddress(const char*) override { return 0; }

 private:
  std::vector<std::string> m_pieces;
  size_t m_nNext = 0;
};
