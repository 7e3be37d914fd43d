#include "remote/WireProtocol.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

int FrameRequest(short nCommand, const char* pszPayload, char* pszRequest) {
  // Everything after the length field and its comma; bounded by the request buffer
  // since the whole message must fit there.
  char szBody[kRequestSize];
  int nBodyLength;
  if (pszPayload[0] == '\0' && nCommand != 0) {
    nBodyLength = std::snprintf(szBody, sizeof(szBody), "%d", nCommand);
  } else {
    nBodyLength = std::snprintf(szBody, sizeof(szBody), "%d%c%s", nCommand, ',', pszPayload);
  }
  if (nBodyLength < 0 || nBodyLength >= kRequestSize) return -1;
  const int nLength = std::snprintf(pszRequest, kRequestSize, "%d%c%s", nBodyLength, ',', szBody);
  if (nLength < 0 || nLength >= kRequestSize) {
    pszRequest[0] = '\0';
    return -1;
  }
  return nLength;
}

BOOL SendRequest(CLinkwire& link, const char* pszRequest, int nLength) {
  return link.Send(pszRequest, nLength) == nLength;
}

int ParseNumber(const char* pszText) {
  while (std::isspace(static_cast<unsigned char>(*pszText))) ++pszText;
  bool bNegative = false;
  if (*pszText == '+' || *pszText == '-') bNegative = *pszText++ == '-';
  long long nValue = 0;
  while (std::isdigit(static_cast<unsigned char>(*pszText))) {
    if (nValue <= INT_MAX) nValue = nValue * 10 + (*pszText - '0');
    ++pszText;
  }
  if (bNegative) nValue = -nValue;
  if (nValue > INT_MAX) return INT_MAX;
  if (nValue < INT_MIN) return INT_MIN;
  return static_cast<int>(nValue);
}

namespace {

// Splits pszText at its commas into the first three fields (each at most kReplySize
// bytes, as the text itself); text after a third comma is dropped.
void SplitFields(const char* pszText, char (*pFields)[kReplySize]) {
  for (int i = 0; i < 3; ++i) pFields[i][0] = '\0';
  int nField = 0;
  int nPos = 0;
  for (const char* p = pszText; *p != '\0'; ++p) {
    if (*p == ',') {
      pFields[nField][nPos] = '\0';
      if (++nField == 3) return;
      nPos = 0;
      continue;
    }
    pFields[nField][nPos++] = *p;
  }
  pFields[nField][nPos] = '\0';
}

}  // namespace

void ReadReply(CLinkwire& link, int* pResult, char* pszPayload, char* pszReplyText) {
  *pResult = -1;
  pszPayload[0] = '\0';
  std::memset(pszReplyText, 0, kReplySize);
  char aszFields[3][kReplySize];
  int nReceived = 0;
  while (nReceived < kReplySize - 1) {
    const int nCapacity = kReplySize - 1 - nReceived;
    const int nCount = link.Receive(pszReplyText + nReceived, nCapacity);
    if (nCount <= 0 || pszReplyText[0] == '\0') return;
    nReceived += nCount;
    SplitFields(pszReplyText, aszFields);
    const long long nExpected =
        static_cast<long long>(std::strlen(aszFields[0])) + 1 + ParseNumber(aszFields[0]);
    const int nActual = pszReplyText[nReceived - 1] == '\n' ? nReceived - 1 : nReceived;
    if (nExpected == nActual) {
      if (aszFields[1][0] != '\0') *pResult = ParseNumber(aszFields[1]);
      std::memcpy(pszPayload, aszFields[2], std::strlen(aszFields[2]) + 1);
      return;
    }
  }
}
