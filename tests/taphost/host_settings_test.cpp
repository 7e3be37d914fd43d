// Taphost.ini's [Server] through the settings engine, every value checked, and AllowFrom's
// addresses and prefixes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "linkwire/ListenSocket.h"
#include "settings/IniFile.h"
#include "taphost/HostSettings.h"
#include "tests/support/MemoryFile.h"
#include "tests/support/SocketsStarted.h"

namespace {

// The settings read from a file with these lines after "[Server]"; false and the bad key
// when a value is refused.
bool Read(const std::string& strLines, HostSettings* pSettings, std::string* pBadKey) {
  std::string strContent = "# comment\r\n[Server]\r\n" + strLines;
  CIniFile file(new CMemoryFile(strContent));
  EXPECT_TRUE(file.Load());
  std::string strBadValue;
  return ReadHostSettings(file, pSettings, pBadKey, &strBadValue);
}

TEST(HostSettings, AreTheDefaultsWhereTheFileSaysNothing) {
  HostSettings settings;
  std::string strBadKey;
  ASSERT_TRUE(Read("", &settings, &strBadKey));
  EXPECT_EQ("127.0.0.1", settings.strListenAddress);
  EXPECT_EQ(50020, settings.nPort);
  EXPECT_EQ("", settings.strPermitId);
  EXPECT_TRUE(settings.allowFrom.LetsAllIn());
  EXPECT_FALSE(settings.bAllowPower);
  EXPECT_EQ("auto", settings.strBackend);
}

TEST(HostSettings, TakesEveryKeyOfTheSection) {
  HostSettings settings;
  std::string strBadKey;
  ASSERT_TRUE(
      Read("ListenAddress=0.0.0.0\r\nPortNumber= 50123 \r\nPermitId=Guest2024\r\n"
           "AllowFrom=192.168.1.0/24, ::1\r\nAllowPower=1\r\n[Other]\r\nPortNumber=1\r\n",
           &settings, &strBadKey));
  EXPECT_EQ("0.0.0.0", settings.strListenAddress);
  EXPECT_EQ(50123, settings.nPort);
  EXPECT_EQ("Guest2024", settings.strPermitId);
  EXPECT_FALSE(settings.allowFrom.LetsAllIn());
  EXPECT_TRUE(settings.bAllowPower);
}

TEST(HostSettings, RefusesEachValueOutOfItsRange) {
  const struct {
    const char* pszLine;
    const char* pszKey;
  } cases[] = {
      {"ListenAddress=localhost", "ListenAddress"},
      {"ListenAddress=", "ListenAddress"},
      {"ListenAddress=192.168.1.300", "ListenAddress"},
      {"PortNumber=65536", "PortNumber"},
      {"PortNumber=-1", "PortNumber"},
      {"PortNumber=5002O", "PortNumber"},
      {"PortNumber=", "PortNumber"},
      {"PortNumber=0x50", "PortNumber"},
      {"PermitId=abcdefghij0123456789X", "PermitId"},
      {"PermitId=pass word", "PermitId"},
      {"PermitId=p\xE4sswd", "PermitId"},
      {"AllowFrom=192.168.1.0/33", "AllowFrom"},
      {"AllowFrom=192.168.1.0/", "AllowFrom"},
      {"AllowFrom=my-laptop", "AllowFrom"},
      {"AllowFrom=10.0.0.1,", "AllowFrom"},
      {"AllowFrom=::1/129", "AllowFrom"},
      {"AllowPower=yes", "AllowPower"},
      {"AllowPower=2", "AllowPower"},
      {"Backend=sendkeys", "Backend"},
      {"Backend=", "Backend"},
  };
  for (const auto& c : cases) {
    HostSettings settings;
    std::string strBadKey;
    EXPECT_FALSE(Read(std::string(c.pszLine) + "\r\n", &settings, &strBadKey)) << c.pszLine;
    EXPECT_EQ(c.pszKey, strBadKey) << c.pszLine;
    EXPECT_NE("", HostSettingRule(c.pszKey));
  }
  EXPECT_TRUE(IsSecretSetting("PermitId"));
  EXPECT_FALSE(IsSecretSetting("PortNumber"));
}

TEST(HostSettings, TakeCommandLineValuesByTheirKeys) {
  HostSettings settings;
  EXPECT_TRUE(SetHostSetting("ListenAddress", "::", &settings));
  EXPECT_EQ("::", settings.strListenAddress);
  EXPECT_TRUE(SetHostSetting("PortNumber", "0", &settings));
  EXPECT_EQ(0, settings.nPort);
  EXPECT_TRUE(SetHostSetting("Backend", "auto", &settings));
  EXPECT_FALSE(SetHostSetting("PortNumber", "99999", &settings));
  EXPECT_EQ(0, settings.nPort) << "a refused value changes nothing";
  EXPECT_FALSE(SetHostSetting("NoSuchKey", "1", &settings));
}

#ifndef _WIN32
TEST(HostSettings, NameTheLinuxBackends) {
  HostSettings settings;
  for (const char* pszName : {"auto", "xtest", "uinput"}) {
    EXPECT_TRUE(SetHostSetting("Backend", pszName, &settings)) << pszName;
    EXPECT_EQ(pszName, settings.strBackend);
  }
  EXPECT_FALSE(SetHostSetting("Backend", "XTest", &settings));
}
#endif

SocketAddress Address(const char* pszText) {
  SocketAddress address;
  EXPECT_TRUE(ResolveListenAddress(pszText, 0, &address)) << pszText;
  return address;
}

TEST(AddressFilter, LetsInTheAddressesAndPrefixesItLists) {
  CAddressFilter filter;
  std::string strBad;
  ASSERT_TRUE(filter.Parse(" 192.168.1.0/24 ,10.1.2.3,2001:db8::/32,172.16.0.0/12, ::1", &strBad));
  const struct {
    const char* pszAddress;
    bool bAllowed;
  } cases[] = {
      {"192.168.1.0", true},
      {"192.168.1.255", true},
      {"192.168.2.1", false},
      {"10.1.2.3", true},
      {"10.1.2.4", false},
      {"172.31.255.255", true},
      {"172.32.0.0", false},
      {"2001:db8:ffff::1", true},
      {"2001:db9::1", false},
      {"::1", true},
      {"::2", false},
      {"127.0.0.1", false},
      // IPv4 clients of a listener on "::".
      {"::ffff:192.168.1.7", true},
      {"::ffff:192.168.3.7", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.bAllowed, filter.Allows(Address(c.pszAddress).Get())) << c.pszAddress;
  }
}

TEST(AddressFilter, MasksTheBitsOfAPrefixThatDoNotCount) {
  CAddressFilter filter;
  std::string strBad;
  ASSERT_TRUE(filter.Parse("192.168.1.77/23, 0.0.0.0/0", &strBad));
  EXPECT_TRUE(filter.Allows(Address("8.8.8.8").Get()));
  EXPECT_FALSE(filter.Allows(Address("::1").Get())) << "an IPv4 range lets in no IPv6 address";
  ASSERT_TRUE(filter.Parse("192.168.1.77/23", &strBad));
  EXPECT_TRUE(filter.Allows(Address("192.168.0.1").Get()));
  EXPECT_FALSE(filter.Allows(Address("192.168.2.1").Get()));
  ASSERT_TRUE(filter.Parse("10.0.0.0/7", &strBad));
  EXPECT_TRUE(filter.Allows(Address("11.255.0.1").Get()));
  EXPECT_FALSE(filter.Allows(Address("12.0.0.1").Get()));
}

TEST(AddressFilter, NamesTheEntryItCannotReadAndKeepsWhatItHad) {
  CAddressFilter filter;
  std::string strBad;
  ASSERT_TRUE(filter.Parse("10.0.0.1", &strBad));
  const struct {
    const char* pszText;
    const char* pszBad;
  } cases[] = {
      {"10.0.0.2, host.example", "host.example"}, {"10.0.0.2,,10.0.0.3", ""},
      {"10.0.0.0/8/8", "10.0.0.0/8/8"},           {"10.0.0.0/+8", "10.0.0.0/+8"},
      {"fe80::1%eth0", "fe80::1%eth0"},           {"1.2.3", "1.2.3"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(filter.Parse(c.pszText, &strBad)) << c.pszText;
    EXPECT_EQ(c.pszBad, strBad);
  }
  EXPECT_TRUE(filter.Allows(Address("10.0.0.1").Get()));
  EXPECT_FALSE(filter.Allows(Address("10.0.0.2").Get()));
  ASSERT_TRUE(filter.Parse("  ", &strBad));
  EXPECT_TRUE(filter.LetsAllIn());
}

}  // namespace
