// Feeds arbitrary byte streams, cut into arbitrary pieces, to the reply reader, and
// arbitrary payloads to the request framer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "remote/WireProtocol.h"
#include "tests/support/ScriptedLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  // Each piece is a length byte (1 to 256) followed by up to that many bytes.
  std::vector<std::string> pieces;
  for (size_t i = 0; i < nSize;) {
    const size_t nLength = std::min<size_t>(pData[i] + 1u, nSize - i - 1);
    ++i;
    if (nLength == 0) break;
    pieces.emplace_back(reinterpret_cast<const char*>(pData + i), nLength);
    i += nLength;
  }
  CScriptedLink link(pieces);
  // Heap buffers of exactly the documented size, so that a write past them is caught.
  std::unique_ptr<char[]> payload(new char[kReplySize]);
  std::unique_ptr<char[]> reply(new char[kReplySize]);
  int nResult = 0;
  ReadReply(link, &nResult, payload.get(), reply.get());
  if (std::strlen(reply.get()) >= static_cast<size_t>(kReplySize)) std::abort();
  if (std::strlen(payload.get()) >= static_cast<size_t>(kReplySize)) std::abort();

  const std::string strPayload(reinterpret_cast<const char*>(pData), nSize);
  std::unique_ptr<char[]> request(new char[kRequestSize]);
  const int nLength = FrameRequest(static_cast<short>(nSize), strPayload.c_str(), request.get());
  if (nLength != -1 && static_cast<size_t>(nLength) != std::strlen(request.get())) std::abort();
  return 0;
}
