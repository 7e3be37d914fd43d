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
  shortLink.m_nSendLimit = 5;
  EXPECT_FALSE(SendRequest(shortLink, "6,3,9014", 8));
}

struct ReplyCase {
  const char* pszName;
  std::vector<std::string> pieces;
  int nResult;
  std::string strPayload;
  std::string strReplyText;
};

TEST(ReadReply, FollowsTheLengthFieldThroughPiecesLineFeedsAndExtraFields) {
  const std::string strNulFirst(
      "\0"
      "1,0",
      4);
  const ReplyCase cases[] = {
      {"whole reply with line feed", {"4,0,10\n"}, 0, "10\n", "4,0,10\n"},
      {"in two pieces", {"4,0,", "10\n"}, 0, "10\n", "4,0,10\n"},
      {"byte by byte", {"3", ",", "0", ",", "1"}, 0, "1", "3,0,1"},
      {"without payload", {"1,0"}, 0, "", "1,0"},
      // A line feed that came after the previous reply was complete counts on both sides.
      {"line feed of the previous reply first", {"\n4,0,10\n"}, 0, "10\n", "\n4,0,10\n"},
      {"refused", {"1,1\n"}, 1, "", "1,1\n"},
      {"payload with a comma", {"5,0,1,2"}, 0, "1", "5,0,1,2"},
      {"length never completes", {"9,0,1", "2\n"}, -1, "", "9,0,12\n"},
      {"more than announced", {"1,0,5"}, -1, "", "1,0,5"},
      {"empty result field", {"2,,5"}, -1, "5", "2,,5"},
      {"non-numeric result", {"1,x"}, 0, "", "1,x"},
      {"result beyond int is no success", {"10,4294967296"}, INT_MAX, "", "10,4294967296"},
      {"no reply at all", {}, -1, "", ""},
      {"NUL first", {strNulFirst}, -1, "", ""},
  };
  for (const ReplyCase& c : cases) {
    CScriptedLink link(c.pieces);
    int nResult = 0;
    char szPayload[kReplySize];
    char szReply[kReplySize];
    std::memset(szPayload, 'P', sizeof(szPayload));
    ReadReply(link, &nResult, szPayload, szReply);
    EXPECT_EQ(c.nResult, nResult) << c.pszName;
    EXPECT_EQ(c.strPayload, szPayload) << c.pszName;
    EXPECT_EQ(c.strReplyText, szReply) << c.pszName;
  }
}

TEST(ReadReply, StopsAtTheFirstEmptyPieceOrNulByte) {
  CScriptedLink link({std::string("\0"
                                  "1,0",
                                  4),
                      "1,0"});
  int nResult = 0;
  char szPayload[kReplySize] = {};
  char szReply[kReplySize];
  ReadReply(link, &nResult, szPayload, szReply);
  EXPECT_EQ(-1, nResult);
  EXPECT_EQ(1, link.m_nReceiveCalls);
}

TEST(ReadReply, StopsWithAFullBufferAndKeepsItTerminated) {
  CScriptedLink link({"9999,0," + std::string(3000, 'A')});
  int nResult = 0;
  char szPayload[kReplySize] = {};
  char szReply[kReplySize];
  ReadReply(link, &nResult, szPayload, szReply);
  EXPECT_EQ(-1, nResult);
  EXPECT_EQ(static_cast<size_t>(kReplySize - 1), std::strlen(szReply));
  EXPECT_EQ(kReplySize - 1, link.m_nLargestOffer);
  EXPECT_STREQ("", szPayload);
}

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
