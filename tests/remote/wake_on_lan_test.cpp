// Wake-on-LAN: the MAC address forms, the magic packet, a profile's wake settings and the
// packet as a UDP listener on loopback receives it.
#include "remote/WakeOnLan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "settings/SettingsFiles.h"
#include "tests/support/MemoryFile.h"
#include "tests/support/UdpListener.h"

namespace {

// The fixed address for the tests below; its hyphenated upper-case form is "01-23-45-67-89-AB".
const MacAddress kMac = {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}};

// Builds the expected packet on its own: six 0xFF bytes, then the six address bytes sixteen times,
// 6 + 16 × 6 = 102 bytes.
std::string PacketOf(const MacAddress& mac) {
  std::string strPacket(6, '\xFF');
  for (int i = 0; i < 16; ++i) strPacket.append(reinterpret_cast<const char*>(mac.bytes), 6);
  return strPacket;
}

TEST(MacAddress, ReadsBothFormsInEitherCaseAndNothingElse) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Six pairs joined all by hyphens or all by colons are read in any case. Refused are mixed
  // separators, a short or long pair, spaces, no separators, dots, a non-hex digit, misplaced
  // separators and empty text.
  const Case cases[] = {
      {"01-23-45-67-89-AB", true},
      {"01:23:45:67:89:ab", true},
      {"01-23-45-67-89-aB", true},
      {"01:23-45:67:89:AB", false},
      {"01-23-45-67-89-A", false},
      {"01-23-45-67-89-ABC", false},
      {"01-23-45-67-89-AB ", false},
      {" 01-23-45-67-89-AB", false},
      {"0123456789AB", false},
      {"01.23.45.67.89.AB", false},
      {"01-23-45-67-89-AG", false},
      {"01-23-45-67-8-9AB", false},
      {"", false},
      {"-----------------", false},
  };
  for (const Case& c : cases) {
    MacAddress mac = {};
    EXPECT_EQ(ParseMacAddress(c.text, &mac), c.valid) << c.text;
    if (c.valid) {
      // Every accepted form prints back hyphenated and in upper case.
      EXPECT_EQ(FormatMacAddress(mac), "01-23-45-67-89-AB") << c.text;
    }
  }
}

TEST(MacAddress, MagicPacketIsSixFfBytesAndTheAddressSixteenTimes) {
  unsigned char packet[kMagicPacketSize];
  BuildMagicPacket(kMac, packet);
  EXPECT_EQ(kMagicPacketSize, 102u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(packet), sizeof(packet)), PacketOf(kMac));
}

class WakeSettings : public ::testing::Test {
 protected:
  // Wraps the profile lines in an in-memory settings file whose section CommProp01 holds profile
  // 1, then reads profile 1 from it.
  WakeCheck Read(const std::string& strProfile, WakeTarget* pTarget) {
    m_strFile = "[CommProp01]\r\nHostName=pc\r\n" + strProfile;
    m_file.reset(new CTaplineFile(new CMemoryFile(m_strFile)));
    EXPECT_TRUE(m_file->Load());
    return ReadWakeTarget(*m_file, 1, pTarget);
  }

  std::string m_strFile;
  std::unique_ptr<CTaplineFile> m_file;
};

TEST_F(WakeSettings, ChecksTheAddressAndDestinationWithTheirDefaults) {
  struct Case {
    const char* profile;
    WakeCheck check;
  };
  // An absent or empty MacAddress means no address, and a short one is bad. A host name, an empty
  // WakeAddress and ports 0 and 65536 are bad destinations. IPv4 and IPv6 literals are accepted.
  const Case cases[] = {
      {"", WakeCheck::kNoMacAddress},
      {"MacAddress=\r\n", WakeCheck::kNoMacAddress},
      {"MacAddress=01-23-45-67-89\r\n", WakeCheck::kBadMacAddress},
      {"MacAddress=01:23:45:67:89:ab\r\n", WakeCheck::kReady},
      {"MacAddress=01:23:45:67:89:ab\r\nWakeAddress=192.168.10.255\r\nWakePort=7\r\n",
       WakeCheck::kReady},
      {"MacAddress=01:23:45:67:89:ab\r\nWakeAddress=ff02::1\r\n", WakeCheck::kReady},
      {"MacAddress=01:23:45:67:89:ab\r\nWakeAddress=pc-03.example\r\n", WakeCheck::kBadDestination},
      {"MacAddress=01:23:45:67:89:ab\r\nWakeAddress=\r\n", WakeCheck::kBadDestination},
      {"MacAddress=01:23:45:67:89:ab\r\nWakePort=0\r\n", WakeCheck::kBadDestination},
      {"MacAddress=01:23:45:67:89:ab\r\nWakePort=65536\r\n", WakeCheck::kBadDestination},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    WakeTarget target;
    EXPECT_EQ(Read(c.profile, &target), c.check);
  }
  WakeTarget target;
  ASSERT_EQ(Read("MacAddress=01:23:45:67:89:ab\r\n", &target), WakeCheck::kReady);
  EXPECT_EQ(target.strAddress, "255.255.255.255");
  EXPECT_EQ(target.nPort, 9);
  EXPECT_EQ(FormatMacAddress(target.mac), "01-23-45-67-89-AB");
  // A profile that is not in the file has no address to wake.
  EXPECT_EQ(ReadWakeTarget(*m_file, 2, &target), WakeCheck::kNoMacAddress);
  // Reading profile 2 selected the section CommProp02, which the file lacks.
  EXPECT_STREQ(m_file->m_szProfileSection, "CommProp02");
}

TEST(WakeOnLan, AListenerOnLoopbackReceivesTheExactPacket) {
  CUdpListener listener;
  ASSERT_NE(listener.Port(), 0);
  WakeTarget target;
  target.mac = kMac;
  target.strAddress = "127.0.0.1";
  // Sent to the listener's own loopback port, so the received bytes can be compared whole.
  target.nPort = listener.Port();
  ASSERT_TRUE(SendMagicPacket(target));
  EXPECT_EQ(listener.Receive(), PacketOf(kMac));
}

}  // namespace
