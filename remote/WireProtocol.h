// The client's side of the text protocol with the keyboard server: framing a request,
// sending it, and reading the one reply that answers it.
#pragma once

#include "base/wintypes.h"
#include "linkwire/Linkwire.h"

// Command codes of the protocol, and the one the client uses for "nothing pending".
constexpr short kCommandAuthenticate = 0;
constexpr short kCommandKeyState = 3;
constexpr short kCommandKeyPress = 4;
constexpr short kCommandPower = 8;
constexpr short kCommandNone = 9;

// Kinds of a power request, as its payload and the server's reply name them.
constexpr short kPowerShutDown = 1;
constexpr short kPowerRestart = 2;

// Buffer sizes: a request is built in kRequestSize bytes (at most 255 sent), a reply is
// collected in kReplySize bytes (at most 1023 received, always NUL-terminated).
const int kRequestSize = 256;
const int kReplySize = 1024;

// Writes "L,C,P" (or "L,C" for an empty payload of a command other than 0) into
// pszRequest (kRequestSize bytes) and returns its length, or -1 when the request would
// not fit; nothing is written past the buffer and a request is never cut short.
int FrameRequest(short nCommand, const char* pszPayload, char* pszRequest);

// Hands the whole request to Send in one call; TRUE only when all of it was taken.
BOOL SendRequest(CLinkwire& link, const char* pszRequest, int nLength);

// How an exchange of a request and its reply ended.
enum class ExchangeEnd {
  kReplied,  // a whole reply came; its result field tells whether the request was carried out
  // No whole reply, and the connection is as it was: the wait was given up on this side
  // (the receive deadline or a disconnect closed the connection under it), the request
  // could not be sent whole, or the reply was longer than the reply buffer (the rest of it,
  // as long as its length field says, was read and dropped).
  kNoReply,
  kLost,        // the server closed or reset the connection
  kUnreadable,  // the bytes that came are no reply: the connection is out of step
};

// How an exchange ends when the connection ends under it: lost while this side still holds
// the connection, given up (kNoReply) once this side has closed it.
ExchangeEnd EndedConnection(CLinkwire& link);

// Receives one reply: until it is complete, the connection ends, or it shows itself to be
// no reply. *pResult is the reply's result field of a complete reply, else -1. pszPayload
// (kReplySize bytes) receives field 2 of a complete reply (with a final line feed, if one
// was sent), else stays empty; pszReplyText (kReplySize bytes) receives what was received,
// complete or not, up to the size of the buffer. A reply longer than that buffer is read
// to its announced end and dropped, so that no later request is answered by its bytes.
ExchangeEnd ReadReply(CLinkwire& link, int* pResult, char* pszPayload, char* pszReplyText);

// Converts like atoi, except that values beyond int saturate instead of wrapping.
int ParseNumber(const char* pszText);
