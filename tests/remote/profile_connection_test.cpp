// A connection profile of Tapline.ini given to the TCP client: every key of the profile,
// the defaults of the keys it lacks, and a missing profile, which changes nothing.
#include "remote/ProfileConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "remote/RequestRun.h"
#include "settings/SettingsKeys.h"

namespace {

struct ProfileCase {
  const char* name;
  int profile;
  int ipVersion;
  const char* host;
  unsigned short port;
  int connWait;
  int commWait;
  const char* permitId;
};

class ProfileConnection : public testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileConnection, IsWhatTheClientIsGiven) {
  const ProfileCase& c = GetParam();
  CTaplineFile comm;
  const char* const keys[][2] = {{kIpVersionKey, "1"},      {kHostNameKey, "::1"},
                                 {kPortNumberKey, "50123"}, {kConnWaitTimeKey, "7"},
                                 {kCommWaitTimeKey, "12"},  {kPermitIdKey, "Id-6"}};
  for (const auto& key : keys) ASSERT_TRUE(comm.SetString("CommProp01", key[0], key[1]));
  ASSERT_TRUE(comm.SetString("CommProp02", "Other", "x"));

  // What the client held before, which a missing profile leaves.
  std::unique_ptr<CLinkwire> link(CreateCLinkwire());
  link->SetIpVersion(1);
  link->SetHostName("before");
  link->SetPortNumber(49999);
  link->SetConnWaitTime(3);
  link->SetCommWaitTime(4);
  char szPermitId[kPermitIdSize] = "before";

  EXPECT_EQ(ApplyProfile(comm, c.profile, *link, szPermitId), c.profile != 3);
  EXPECT_EQ(link->GetIpVersion(), c.ipVersion);
  EXPECT_STREQ(link->GetHostName(), c.host);
  EXPECT_EQ(link->GetPortNumber(), c.port);
  EXPECT_EQ(link->GetConnWaitTime(), c.connWait);
  EXPECT_EQ(link->GetCommWaitTime(), c.commWait);
  EXPECT_STREQ(szPermitId, c.permitId);
}

INSTANTIATE_TEST_SUITE_P(
    Remote, ProfileConnection,
    testing::Values(ProfileCase{"EveryKey", 1, 1, "::1", 50123, 7, 12, "Id-6"},
                    ProfileCase{"NoKeyOfItsOwn", 2, 0, "localhost", 50020, 10, 10, ""},
                    ProfileCase{"Missing", 3, 1, "before", 49999, 3, 4, "before"}),
    [](const testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

}  // namespace
