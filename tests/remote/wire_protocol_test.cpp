/*
 * Checks how requests are framed and sent and how replies are read, all against a scripted link
 * that hands out prepared pieces. It also checks the saturating number parser. A request is its
 * length, a comma and the text that length counts. A reply comes back in the same form and is read
 * piece by piece until the announced length is met. The cases fix how each short, long, cut-off or
 * malformed reply ends the exchange: replied, lost, unreadable or no reply. They also fix the
 * result, payload and reply text it leaves behind.
 */
#include "remote/WireProtocol.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ScriptedLink.h"

namespace {

struct FrameCase {
  short nCommand;
  std::string strPayload;
  std::string strRequest;
};

// The length field counts the command, its comma and the payload: "3,9014" is 6 characters. An
// empty payload drops the second comma, as "1,8" and "2,-1" show. Command 0 is the exception: its
// "2,0," keeps the comma.
TEST(FrameRequest, BuildsBothFormsAndTheAuthenticationRequest) {
  const FrameCase cases[] = {
      {3, "9014", "6,3,9014"},
      {4, "41,0,0", "8,4,41,0,0"},
      {8, "1", "3,8,1"},
      {8, "", "1,8"},
      {0, "", "2,0,"},
      {0, "guest", "7,0,guest"},
      {12, "0123456789", "13,12,0123456789"},
      {-1, "", "2,-1"},
  };
  for (const FrameCase& c : cases) {
    char szRequest[kRequestSize];
    const int nLength = FrameRequest(c.nCommand, c.strPayload.c_str(), szRequest);
    EXPECT_EQ(c.strRequest, szRequest) << c.nCommand << " " << c.strPayload;
    EXPECT_EQ(static_cast<int>(c.strRequest.size()), nLength);
  }
}

TEST(FrameRequest, RefusesARequestBeyond255BytesAndWritesNothingPastTheBuffer) {
  // "251,4," and a 249-byte payload make 255 bytes.
  struct {
    size_t nPayload;
    int nLength;
  } const cases[] = {{249, 255}, {250, -1}, {2000, -1}};
  for (const auto& c : cases) {
    // The buffer runs 64 bytes past kRequestSize, filled with X, so any write beyond kRequestSize
    // shows.
    std::vector<char> buffer(kRequestSize + 64, 'X');
    const std::string strPayload(c.nPayload, 'A');
    EXPECT_EQ(c.nLength, FrameRequest(4, strPayload.c_str(), buffer.data())) << c.nPayload;
    for (size_t i = kRequestSize; i < buffer.size(); ++i) ASSERT_EQ('X', buffer[i]);
    if (c.nLength > 0) {
      EXPECT_EQ("251,4," + strPayload, std::string(buffer.data()));
    }
  }
}

TEST(SendRequest, SucceedsOnlyWhenTheWholeRequestIsTaken) {
  CScriptedLink link;
  EXPECT_TRUE(SendRequest(link, "6,3,9014", 8));
  EXPECT_EQ("6,3,9014", link.m_strSent);
  CScriptedLink shortLink;
  // The link takes only 5 of the 8 bytes, so the send fails.
  shortLink.m_nSendLimit = 5;
  EXPECT_FALSE(SendRequest(shortLink, "6,3,9014", 8));
}

struct ReplyCase {
  const char* pszName;
  std::vector<std::string> pieces;
  ExchangeEnd end;
  int nResult;
  std::string strPayload;
  std::string strReplyText;
};

TEST(ReadReply, FollowsTheLengthFieldThroughPiecesLineFeedsAndExtraFields) {
  // Two adjacent literals keep the NUL escape from being read together with the following 1 as one
  // octal escape. The length 4 keeps the NUL inside the string.
  const std::string strNulFirst(
      "\0"
      "1,0",
      4);
  const ExchangeEnd kReplied = ExchangeEnd::kReplied;
  // The scripted link stays connected when its pieces run out: the server has gone.
  const ExchangeEnd kLost = ExchangeEnd::kLost;
  const ExchangeEnd kUnreadable = ExchangeEnd::kUnreadable;
  // In "4,0,10\n" the length 4 counts "0,10", and one line feed after it is kept in the payload.
  // "5,0,1,2" stops the payload at the next comma. "9,0,12\n" brings only 5 of 9 bytes before the
  // pieces run out. "3,0,12\n" brings 4 bytes where 3 were announced.
  const ReplyCase cases[] = {
      {"whole reply with line feed", {"4,0,10\n"}, kReplied, 0, "10\n", "4,0,10\n"},
      {"in two pieces", {"4,0,", "10\n"}, kReplied, 0, "10\n", "4,0,10\n"},
      {"byte by byte", {"3", ",", "0", ",", "1"}, kReplied, 0, "1", "3,0,1"},
      {"without payload", {"1,0"}, kReplied, 0, "", "1,0"},
      // A line feed that came after the previous reply was complete counts on both sides.
      {"line feed of the previous reply first", {"\n4,0,10\n"}, kReplied, 0, "10\n", "\n4,0,10\n"},
      {"plus sign before the length", {"+1,0"}, kReplied, 0, "", "+1,0"},
      {"refused", {"1,1\n"}, kReplied, 1, "", "1,1\n"},
      {"payload with a comma", {"5,0,1,2"}, kReplied, 0, "1", "5,0,1,2"},
      {"length never completes", {"9,0,1", "2\n"}, kLost, -1, "", "9,0,12\n"},
      {"empty result field", {"2,,5"}, kReplied, -1, "5", "2,,5"},
      {"non-numeric result", {"1,x"}, kReplied, 0, "", "1,x"},
      {"result beyond int is no success",
       {"10,4294967296"},
       kReplied,
       INT_MAX,
       "",
       "10,4294967296"},
      {"no reply at all", {}, kLost, -1, "", ""},
      // No reply: whatever follows on the connection is out of step.
      {"more than announced", {"1,0,5"}, kUnreadable, -1, "", "1,0,5"},
      {"more than announced, in a later piece", {"3,0,", "12\n"}, kUnreadable, -1, "", "3,0,12\n"},
      {"NUL first", {strNulFirst}, kUnreadable, -1, "", ""},
      {"NUL later", {std::string("4,0,1\0", 6)}, kUnreadable, -1, "", "4,0,1"},
      {"letters for a length", {"abc,0,1"}, kUnreadable, -1, "", "abc,0,1"},
      {"negative length", {"-1,0"}, kUnreadable, -1, "", "-1,0"},
      {"length beyond int", {"99999999999,0"}, kUnreadable, -1, "", "99999999999,0"},
      {"length with a tail", {"4x,0,10"}, kUnreadable, -1, "", "4x,0,10"},
      {"no comma in sight", {"12345678901234567"}, kUnreadable, -1, "", "12345678901234567"},
  };
  for (const ReplyCase& c : cases) {
    CScriptedLink link(c.pieces);
    int nResult = 0;
    char szPayload[kReplySize];
    char szReply[kReplySize];
    // Filled with P so that a payload left unwritten would show; every case expects text that ends
    // in a NUL.
    std::memset(szPayload, 'P', sizeof(szPayload));
    EXPECT_EQ(c.end, ReadReply(link, &nResult, szPayload, szReply)) << c.pszName;
    EXPECT_EQ(c.nResult, nResult) << c.pszName;
    EXPECT_EQ(c.strPayload, szPayload) << c.pszName;
    EXPECT_EQ(c.strReplyText, szReply) << c.pszName;
  }
}

TEST(ReadReply, StopsAtTheFirstPieceWithANulByte) {
  CScriptedLink link({std::string("\0"
                                  "1,0",
                                  4),
                      "1,0"});
  int nResult = 0;
  char szPayload[kReplySize] = {};
  char szReply[kReplySize];
  EXPECT_EQ(ExchangeEnd::kUnreadable, ReadReply(link, &nResult, szPayload, szReply));
  EXPECT_EQ(-1, nResult);
  // The reader gives up on the first piece; the second, a valid reply, is never asked for.
  EXPECT_EQ(1, link.m_nReceiveCalls);
}

// A reply longer than the buffer is read to the end its length field announces, and no
// further: the next reply on the connection is read whole.
TEST(ReadReply, ReadsAndDropsTheRestOfAReplyLongerThanTheBuffer) {
  // The length 2998 counts "0," and 2996 letters. The reply text keeps its first kReplySize - 1
  // bytes, and the rest is read and dropped.
  const std::string strLong = "2998,0," + std::string(2996, 'A');
  CScriptedLink link({strLong, "4,0,10\n"});
  int nResult = 0;
  char szPayload[kReplySize] = {};
  char szReply[kReplySize];
  EXPECT_EQ(ExchangeEnd::kNoReply, ReadReply(link, &nResult, szPayload, szReply));
  EXPECT_EQ(-1, nResult);
  EXPECT_STREQ("", szPayload);
  EXPECT_EQ(strLong.substr(0, kReplySize - 1), szReply);

  // The next reply on the same link is read whole, so the drop took none of its bytes.
  EXPECT_EQ(ExchangeEnd::kReplied, ReadReply(link, &nResult, szPayload, szReply));
  EXPECT_EQ(0, nResult);
  EXPECT_STREQ("10\n", szPayload);
  EXPECT_STREQ("4,0,10\n", szReply);
}

TEST(ReadReply, OverlongReplyCutShortIsALostConnection) {
  // 9999 bytes are announced, but only 3002 follow before the pieces run out, so the connection
  // counts as lost.
  CScriptedLink link({"9999,0," + std::string(3000, 'A')});
  int nResult = 0;
  char szPayload[kReplySize] = {};
  char szReply[kReplySize];
  EXPECT_EQ(ExchangeEnd::kLost, ReadReply(link, &nResult, szPayload, szReply));
  EXPECT_EQ(-1, nResult);
  EXPECT_EQ(static_cast<size_t>(kReplySize - 1), std::strlen(szReply));
  EXPECT_STREQ("", szPayload);
}

// A connection that this side closed under the wait (the receive deadline, a disconnect)
// is given up, not lost.
TEST(ReadReply, ConnectionClosedOnThisSideIsNoReply) {
  CScriptedLink link({"9,0,1"});
  // When the link is marked closed on this side, a reply that stops short is no reply rather than
  // lost.
  link.m_bConnected = false;
  int nResult = 0;
  char szPayload[kReplySize] = {};
  char szReply[kReplySize];
  EXPECT_EQ(ExchangeEnd::kNoReply, ReadReply(link, &nResult, szPayload, szReply));
  EXPECT_EQ(-1, nResult);
}

// Leading blanks and a sign are taken, and reading stops at the first non-digit. Empty or letter
// text gives 0, and values beyond int are held at INT_MAX or INT_MIN.
TEST(ParseNumber, ConvertsLikeAtoiAndSaturates) {
  const struct {
    const char* pszText;
    int nValue;
  } cases[] = {{"0", 0},
               {"42", 42},
               {" \t-7x", -7},
               {"+3", 3},
               {"", 0},
               {"abc", 0},
               {"2147483647", INT_MAX},
               {"99999999999999999999", INT_MAX},
               {"-99999999999", INT_MIN}};
  for (const auto& c : cases) EXPECT_EQ(c.nValue, ParseNumber(c.pszText)) << c.pszText;
}

}  // namespace
