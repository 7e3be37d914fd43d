// The server's side of the protocol: requests taken off what a connection delivered, in
// whatever pieces, their parts, and the replies; read back with the client's own reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "remote/RequestReader.h"
#include "remote/WireProtocol.h"
#include "tests/support/ScriptedLink.h"

namespace {

// A request is a decimal body length, a comma, then exactly that many body bytes with no
// terminator: "6," is followed by the six bytes "3,9014". The trailing "7,0,gu" holds only four of
// its seven body bytes, so it stays pending.
TEST(RequestReader, TakesWholeRequestsInWhateverPiecesTheyCome) {
  // Two requests and the start of a third, fed one byte at a time.
  const std::string strStream = "6,3,901410,4,1041,0,02,0,7,0,gu";
  std::string strPending;
  std::vector<std::string> requests;
  std::vector<std::string> bodies;
  for (char ch : strStream) {
    strPending += ch;
    std::string strRequest;
    std::string strBody;
    // The loop runs until TakeRequest stops taking, since one call removes only the first whole
    // request from the front of strPending; 255 is the largest body length accepted.
    while (TakeRequest(&strPending, 255, &strRequest, &strBody) == RequestTake::kTaken) {
      requests.push_back(strRequest);
      bodies.push_back(strBody);
    }
  }
  EXPECT_EQ((std::vector<std::string>{"6,3,9014", "10,4,1041,0,0", "2,0,"}), requests);
  EXPECT_EQ((std::vector<std::string>{"3,9014", "4,1041,0,0", "0,"}), bodies);
  EXPECT_EQ("7,0,gu", strPending);
}

// A length of 255 is within the limit and waits for more bytes, while 256, a sign, an empty field,
// an embedded NUL or an overflowing number is malformed; digits with no comma yet ("123456") are
// only incomplete.
TEST(RequestReader, ALengthFieldThatIsNoNumberWithinTheLimitIsMalformed) {
  const struct {
    std::string strPending;
    RequestTake taken;
  } cases[] = {
      {"x,0,", RequestTake::kMalformed},
      {",3,9014", RequestTake::kMalformed},
      {"-1,3", RequestTake::kMalformed},
      {"256,", RequestTake::kMalformed},
      {"255,", RequestTake::kIncomplete},
      {"99999999999999999999,", RequestTake::kMalformed},
      {std::string("6\0,3,901", 8), RequestTake::kMalformed},
      {"6,3,90", RequestTake::kIncomplete},
      {"123456", RequestTake::kIncomplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strPending);
    std::string strPending = c.strPending;
    std::string strRequest;
    std::string strBody;
    EXPECT_EQ(c.taken, TakeRequest(&strPending, 255, &strRequest, &strBody));
    // Neither outcome may consume input, so the caller can keep or drop the bytes itself.
    EXPECT_EQ(c.strPending, strPending) << "nothing is taken off";
  }
}

// The command is the text before the first comma, or the whole body when there is none, and may be
// negative; text after the comma is the payload even when the command fails, as with "a,1" and
// "40000,1".
TEST(RequestReader, SplitsTheBodyIntoCommandAndPayload) {
  const struct {
    const char* pszBody;
    bool bParsed;
    int nCommand;
    const char* pszPayload;
  } cases[] = {
      {"0,", true, 0, ""},
      {"0,guest", true, 0, "guest"},
      {"8", true, 8, ""},
      {"4,1041,0,0", true, 4, "1041,0,0"},
      {"-7,x", true, -7, "x"},
      {"a,1", false, -1, "1"},
      {"", false, -1, ""},
      {"40000,1", false, -1, "1"},
      {"3x,9014", false, -1, "9014"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszBody);
    // Preset to 99 so the rows show that a failed split writes -1 rather than leaving the old
    // value.
    int nCommand = 99;
    std::string strPayload;
    EXPECT_EQ(c.bParsed, SplitRequestBody(c.pszBody, &nCommand, &strPayload));
    EXPECT_EQ(c.nCommand, nCommand);
    EXPECT_EQ(c.pszPayload, strPayload);
  }
}

// The key codes are two-digit hex pairs up to the first comma; an odd digit count, a non-hex
// digit, a space or an empty field fails.
TEST(RequestReader, ReadsTheKeyCodesOfAKeyPress) {
  const struct {
    const char* pszPayload;
    bool bParsed;
    std::vector<int> codes;
  } cases[] = {
      {"1041,0,0", true, {0x10, 0x41}},
      {"e2", true, {0xE2}},
      {"41", true, {0x41}},
      {"111241,0", true, {0x11, 0x12, 0x41}},
      {"", false, {}},
      {",0,0", false, {}},
      {"104,0,0", false, {}},
      {"4G,0,0", false, {}},
      {"10 41", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszPayload);
    // Prefilled so the rows show that the vector is replaced on success and emptied on failure.
    std::vector<int> codes = {1, 2, 3};
    EXPECT_EQ(c.bParsed, ParseKeyCodes(c.pszPayload, &codes));
    EXPECT_EQ(c.codes, codes);
  }
}

TEST(RequestReader, AnswersTheLockStatesAskedFor) {
  // Each two-character code gets one character: "90" answers with the first flag, "14" with the
  // second, any other code "0"; "901441" with both flags set gives "110".
  EXPECT_EQ("10", KeyStateReplyPayload("9014", true, false));
  EXPECT_EQ("01", KeyStateReplyPayload("9014", false, true));
  EXPECT_EQ("110", KeyStateReplyPayload("901441", true, true));
  EXPECT_EQ("1", KeyStateReplyPayload("149", true, true)) << "an odd byte at the end is no code";
  EXPECT_EQ("", KeyStateReplyPayload("", true, true));
}

// What the server frames, the client's reader takes whole, with its result and payload.
TEST(RequestReader, FramesRepliesThatTheClientReads) {
  // The reply length counts the result and, when there is a payload, the comma and the payload,
  // but not the closing newline: "0,10" makes "4,0,10\n".
  const struct {
    int nResult;
    const char* pszPayload;
    const char* pszReply;
  } cases[] = {{0, "", "1,0\n"}, {1, "", "1,1\n"}, {0, "10", "4,0,10\n"}, {0, "2", "3,0,2\n"}};
  for (const auto& c : cases) {
    const std::string strReply = FrameReply(c.nResult, c.pszPayload);
    EXPECT_EQ(c.pszReply, strReply);
    CScriptedLink link({strReply});
    int nResult = -1;
    char szPayload[kReplySize];
    char szText[kReplySize];
    ReadReply(link, &nResult, szPayload, szText);
    EXPECT_EQ(c.nResult, nResult);
    // The client's reader keeps the closing newline on a non-empty payload and leaves an empty
    // payload empty.
    EXPECT_EQ(std::string(c.pszPayload) + (c.pszPayload[0] != '\0' ? "\n" : ""), szPayload);
  }
}

}  // namespace
