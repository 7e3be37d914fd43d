// Feeds arbitrary bytes, cut into arbitrary pieces, to the server's request reader, as a
// connection would deliver them, and takes every request apart as a server does.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "remote/RequestReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const size_t kMaxBody = 255;
  std::string strPending;
  for (size_t i = 0; i < nSize;) {
    // Each piece is a length byte (1 to 256) followed by up to that many bytes.
    const size_t nLength = std::min<size_t>(pData[i] + 1u, nSize - i - 1);
    ++i;
    strPending.append(reinterpret_cast<const char*>(pData + i), nLength);
    i += nLength;
    std::string strRequest;
    std::string strBody;
    RequestTake taken;
    while ((taken = TakeRequest(&strPending, kMaxBody, &strRequest, &strBody)) ==
           RequestTake::kTaken) {
      if (strBody.size() > kMaxBody || strRequest.size() < strBody.size() + 2) std::abort();
      int nCommand = 0;
      std::string strPayload;
      if (!SplitRequestBody(strBody, &nCommand, &strPayload) && nCommand != -1) std::abort();
      std::vector<int> codes;
      if (ParseKeyCodes(strPayload, &codes)) {
        for (int nCode : codes) {
          if (nCode < 0 || nCode > 0xFF) std::abort();
        }
      }
      const std::string strState = KeyStateReplyPayload(strPayload, true, false);
      if (strState.size() != strPayload.size() / 2) std::abort();
      FrameReply(nCommand, strPayload);
    }
    if (taken == RequestTake::kMalformed) return 0;
  }
  return 0;
}
