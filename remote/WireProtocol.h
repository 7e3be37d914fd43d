// The client's side of the text protocol with the keyboard server: framing a request,
// sending it, and reading the one reply that answers it.
#pragma once

#include "base/wintypes.h"
#include "linkwire/Linkwire.h"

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

// Receives until the reply is complete, the connection ends or the buffer is full.
// *pResult is the reply's result field of a complete reply, else -1. pszPayload
// (kReplySize bytes) receives field 2 of a complete reply (with a final line feed, if
// one was sent), else stays empty; pszReplyText (kReplySize bytes) receives everything
// that was received, complete or not.
void ReadReply(CLinkwire& link, int* pResult, char* pszPayload, char* pszReplyText);

// Converts like atoi, except that values beyond int saturate instead of wrapping.
int ParseNumber(const char* pszText);
