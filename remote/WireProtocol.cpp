#include "remote/WireProtocol.h"

#include <algorithm>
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

// The longest length field that can still become readable: a number of ten digits, with a
// sign and the line feed of the previous reply before it.
constexpr int kLongestLengthField = 16;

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

enum class LengthField { kPending, kReadable, kUnreadable };

// Reads the length field at the start of a reply: white space (a line feed left by the
// previous reply among it), an optional plus sign and decimal digits, ended by a comma.
// When it is readable, *pnExpected is the size of the whole reply without a final line
// feed.
LengthField ReadLengthField(const char* pszText, long long* pnExpected) {
  const char* p = pszText;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '+') ++p;
  const char* pDigits = p;
  long long nValue = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    if (nValue <= INT_MAX) nValue = nValue * 10 + (*p - '0');
  }
  if (*p == '\0') {
    return p - pszText < kLongestLengthField ? LengthField::kPending : LengthField::kUnreadable;
  }
  if (*p != ',' || p == pDigits || nValue > INT_MAX) return LengthField::kUnreadable;
  *pnExpected = (p - pszText) + 1 + nValue;
  return LengthField::kReadable;
}

// Reads and drops the last nRemaining bytes of a reply too long for the reply buffer.
ExchangeEnd DropRest(CLinkwire& link, long long nRemaining) {
  char achScrap[4096];
  while (nRemaining > 0) {
    const int nCount =
        link.Receive(achScrap, static_cast<int>(std::min<long long>(sizeof(achScrap), nRemaining)));
    if (nCount <= 0) return EndedConnection(link);
    nRemaining -= nCount;
  }
  return ExchangeEnd::kNoReply;
}

}  // namespace

ExchangeEnd EndedConnection(CLinkwire& link) {
  return link.IsConnected() ? ExchangeEnd::kLost : ExchangeEnd::kNoReply;
}

ExchangeEnd ReadReply(CLinkwire& link, int* pResult, char* pszPayload, char* pszReplyText) {
  *pResult = -1;
  pszPayload[0] = '\0';
  std::memset(pszReplyText, 0, kReplySize);
  int nReceived = 0;
  long long nExpected = 0;
  for (;;) {
    // Only a reply with a readable length field fills the buffer (the field is short).
    if (nReceived == kReplySize - 1) return DropRest(link, nExpected - nReceived);
    const int nCount = link.Receive(pszReplyText + nReceived, kReplySize - 1 - nReceived);
    if (nCount <= 0) return EndedConnection(link);
    // A reply is text: a NUL byte is no part of one.
    if (std::memchr(pszReplyText + nReceived, '\0', static_cast<size_t>(nCount)) != nullptr) {
      return ExchangeEnd::kUnreadable;
    }
    nReceived += nCount;
    switch (ReadLengthField(pszReplyText, &nExpected)) {
      case LengthField::kPending:
        continue;
      case LengthField::kUnreadable:
        return ExchangeEnd::kUnreadable;
      case LengthField::kReadable:
        break;
    }
    const int nActual = pszReplyText[nReceived - 1] == '\n' ? nReceived - 1 : nReceived;
    // More than the length field announced: the bytes after the reply are no reply.
    if (nActual > nExpected) return ExchangeEnd::kUnreadable;
    if (nActual == nExpected) {
      char aszFields[3][kReplySize];
      SplitFields(pszReplyText, aszFields);
      if (aszFields[1][0] != '\0') *pResult = ParseNumber(aszFields[1]);
      std::memcpy(pszPayload, aszFields[2], std::strlen(aszFields[2]) + 1);
      return ExchangeEnd::kReplied;
    }
  }
}
