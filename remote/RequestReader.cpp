#include "remote/RequestReader.h"

#include <cstdlib>

namespace {

// A whole text that strtol reads as a number within the range (a NUL byte ends no text).
bool ParseWhole(const std::string& strText, long nMin, long nMax, long* pValue) {
  if (strText.find('\0') != std::string::npos) return false;
  char* pEnd = nullptr;
  const long nValue = std::strtol(strText.c_str(), &pEnd, 10);
  if (strText.empty() || *pEnd != '\0' || nValue < nMin || nValue > nMax) return false;
  *pValue = nValue;
  return true;
}

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

}  // namespace

RequestTake TakeRequest(std::string* pPending, std::size_t nMaxBody, std::string* pRequest,
                        std::string* pBody) {
  const std::size_t nComma = pPending->find(',');
  if (nComma == std::string::npos) return RequestTake::kIncomplete;
  long nLength = 0;
  if (!ParseWhole(pPending->substr(0, nComma), 0, static_cast<long>(nMaxBody), &nLength)) {
    return RequestTake::kMalformed;
  }
  const std::size_t nEnd = nComma + 1 + static_cast<std::size_t>(nLength);
  if (pPending->size() < nEnd) return RequestTake::kIncomplete;
  *pRequest = pPending->substr(0, nEnd);
  *pBody = pPending->substr(nComma + 1, static_cast<std::size_t>(nLength));
  pPending->erase(0, nEnd);
  return RequestTake::kTaken;
}

bool SplitRequestBody(const std::string& strBody, int* pCommand, std::string* pPayload) {
  const std::size_t nComma = strBody.find(',');
  *pPayload = nComma == std::string::npos ? "" : strBody.substr(nComma + 1);
  long nCommand = -1;
  const bool bParsed = ParseWhole(strBody.substr(0, nComma), -32768, 32767, &nCommand);
  *pCommand = bParsed ? static_cast<int>(nCommand) : -1;
  return bParsed;
}

bool ParseKeyCodes(const std::string& strPayload, std::vector<int>* pCodes) {
  const std::string strCodes = strPayload.substr(0, strPayload.find(','));
  pCodes->clear();
  if (strCodes.empty() || strCodes.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < strCodes.size(); i += 2) {
    const int nHigh = HexDigit(strCodes[i]);
    const int nLow = HexDigit(strCodes[i + 1]);
    if (nHigh < 0 || nLow < 0) {
      pCodes->clear();
      return false;
    }
    pCodes->push_back(nHigh * 16 + nLow);
  }
  return true;
}

std::string KeyStateReplyPayload(const std::string& strPayload, bool bNumLockOn, bool bCapsLockOn) {
  std::string strReply;
  for (std::size_t i = 0; i + 1 < strPayload.size(); i += 2) {
    const std::string strCode = strPayload.substr(i, 2);
    const bool bOn = (strCode == "90" && bNumLockOn) || (strCode == "14" && bCapsLockOn);
    strReply += bOn ? '1' : '0';
  }
  return strReply;
}

std::string FrameReply(int nResult, const std::string& strPayload) {
  std::string strText = std::to_string(nResult);
  if (!strPayload.empty()) strText += "," + strPayload;
  return std::to_string(strText.size()) + "," + strText + "\n";
}
