// The server's side of the text protocol: whole requests taken off the bytes that a
// connection has delivered, their command and payload, the key codes of a key press, and
// the reply that answers each. Both keyboard servers (the reference server and taphost)
// read and answer with these.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class RequestTake {
  kTaken,       // one whole request was taken off the front
  kIncomplete,  // more bytes are needed
  kMalformed,   // the length field is no number within the limit: the framing is lost
};

// Takes one whole request "L,body" off the front of *pPending: *pRequest receives it as it
// arrived, *pBody the L bytes after the comma. A length field of more than nMaxBody bytes
// is malformed.
RequestTake TakeRequest(std::string* pPending, std::size_t nMaxBody, std::string* pRequest,
                        std::string* pBody);

// Splits a request body "C" or "C,P" into its command code and payload; false when C is no
// number of a 16-bit code (*pCommand is then -1).
bool SplitRequestBody(const std::string& strBody, int* pCommand, std::string* pPayload);

// The key codes of a key-press payload: the hexadecimal pairs before its first comma (the
// fields after it are not looked at). False when that field is empty, of odd length or
// holds a character that is no hexadecimal digit.
bool ParseKeyCodes(const std::string& strPayload, std::vector<int>* pCodes);

// The reply payload of a key-state request: for each two-character code asked for, '1'
// when it is NumLock ("90") or CapsLock ("14") and that lock is on, else '0'.
std::string KeyStateReplyPayload(const std::string& strPayload, bool bNumLockOn, bool bCapsLockOn);

// The reply "L,R" or "L,R,P" and a line feed.
std::string FrameReply(int nResult, const std::string& strPayload);
