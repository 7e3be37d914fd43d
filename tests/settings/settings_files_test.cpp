/*
 * Checks how the two settings files beside the test program are loaded, how profile section names
 * are formed, and how setting ranges clamp values. The load test deletes both files first, so the
 * first load fails but still returns the shared instance. It then writes the files and loads again
 * through that same instance. Profile sections are counted by formatting CommProp01, CommProp02
 * and so on into the instance's own buffer until one is missing, and a save then writes that
 * missing section.
 */
#include "settings/SettingsFiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "settings/SettingsKeys.h"
#include "tests/support/TestFiles.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// The path of a file beside this test program.
std::string BesideProgram(const char* pszName) {
  // The buffer is zero-filled and readlink is given one byte less than its size, so the path it
  // reads always stays NUL-terminated.
  char szProgram[4096] = {};
#ifdef _WIN32
  GetModuleFileNameA(nullptr, szProgram, sizeof szProgram);
#else
  EXPECT_GT(readlink("/proc/self/exe", szProgram, sizeof szProgram - 1), 0);
#endif
  std::string strPath = szProgram;
  // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so only the bare name is
  // returned.
  return strPath.substr(0, strPath.find_last_of("\\/") + 1) + pszName;
}

// The program is alone in its folder, so the files beside it are its own.
TEST(SettingsFilesTest, LoadsTheFilesBesideTheProgram) {
  const std::string strCommon = BesideProgram(kCommonSettingsFileName);
  const std::string strComm = BesideProgram(kCommSettingsFileName);
  std::remove(strCommon.c_str());
  std::remove(strComm.c_str());

  // With neither file present, the load reports failure but still creates the instance that later
  // loads reuse.
  CTapdeckFile* pCommon = nullptr;
  EXPECT_FALSE(LoadCommonSettingsFile(pCommon));
  ASSERT_NE(nullptr, pCommon);
  EXPECT_EQ(pCommon, CTapdeckFile::GetInstance());

  WriteFileBytes(strCommon, "[CommProp]\r\nRecvWaitTime=25\r\nLogDir=\x83\x8D\x83\x4F\\\r\n");
  CTapdeckFile* pAgain = nullptr;
  EXPECT_TRUE(LoadCommonSettingsFile(pAgain));
  EXPECT_EQ(pCommon, pAgain);
  EXPECT_EQ(25, pCommon->GetInt(kCommPropSection, kRecvWaitTimeKey, &kRecvWaitTimeDefault));
  EXPECT_STREQ("\x83\x8D\x83\x4F\\",
               pCommon->GetString(kCommPropSection, kLogDirKey, kLogDirDefault));
  EXPECT_EQ(kLogLevelDefault, pCommon->GetInt(kCommPropSection, kLogLevelKey, &kLogLevelDefault));

  WriteFileBytes(strComm, "[CommProp01]\r\n[CommProp02]\r\nPortNumber=50021\r\n[CommProp04]\r\n");
  CTaplineFile* pComm = nullptr;
  ASSERT_TRUE(LoadCommSettingsFile(pComm));
  EXPECT_EQ(pComm, CTaplineFile::GetInstance());
  // The section buffer must be all zero before the loop below fills it.
  EXPECT_EQ(std::string(sizeof pComm->m_szProfileSection, '\0'),
            std::string(pComm->m_szProfileSection, sizeof pComm->m_szProfileSection));
  int nProfiles = 0;
  for (int n = 1; n <= kMaxProfiles; ++n) {
    ASSERT_TRUE(
        FormatProfileSection(n, pComm->m_szProfileSection, sizeof pComm->m_szProfileSection));
    // The count stops at the first gap. CommProp03 is missing, so CommProp04 is never reached and
    // the buffer keeps "CommProp03".
    if (!pComm->HasSection(pComm->m_szProfileSection)) break;
    nProfiles = n;
  }
  EXPECT_EQ(2, nProfiles);
  EXPECT_STREQ("CommProp03", pComm->m_szProfileSection);
  EXPECT_EQ(50021, pComm->GetInt("CommProp02", kPortNumberKey, &kPortNumberDefault));
  EXPECT_EQ(kPortNumberDefault, pComm->GetInt("CommProp01", kPortNumberKey, &kPortNumberDefault));

  // A save replaces the file beside the program.
  ASSERT_TRUE(pComm->SetString(pComm->m_szProfileSection, kHostNameKey, "example"));
  // CommProp03 did not exist, so SetString adds it as a new section after the last one,
  // CommProp04.
  ASSERT_TRUE(pComm->Save());
  EXPECT_EQ(
      "[CommProp01]\r\n[CommProp02]\r\nPortNumber=50021\r\n[CommProp04]\r\n"
      "[CommProp03]\r\nHostName=example\r\n",
      ReadFileBytes(strComm));

  std::remove(strCommon.c_str());
  std::remove(strComm.c_str());
}

TEST(ProfileSection, TwoDigitsAtLeastAndNeverPastTheBuffer) {
  struct Case {
    int n;
    size_t cap;
    bool fits;
    const char* expected;
  };
  const Case cases[] = {{1, 16, true, "CommProp01"},    {20, 16, true, "CommProp20"},
                        {100, 16, true, "CommProp100"}, {7, 11, true, "CommProp07"},
                        {7, 10, false, "CommProp0"},    {7, 1, false, ""}};
  for (const Case& c : cases) {
    char sz[16];
    std::memset(sz, '#', sizeof(sz));
    EXPECT_EQ(FormatProfileSection(c.n, sz, c.cap), c.fits) << c.n << " " << c.cap;
    EXPECT_STREQ(sz, c.expected);
    // Bytes from cap onward must keep their '#'. With cap 10, "CommProp07" is cut to nine
    // characters plus a NUL, and the call returns false.
    for (size_t i = c.cap; i < sizeof(sz); ++i) EXPECT_EQ(sz[i], '#') << c.cap;
  }
}

}  // namespace

TEST(SettingRange, ValuesOutsideTakeTheNearestEndAndBoxesTakeTheLongestValue) {
  const struct {
    const SettingRange& range;
    long long value;
    int clamped;
  } cases[] = {
      {kPortNumberRange, 50020, 50020},
      {kPortNumberRange, 80, 49512},
      {kPortNumberRange, 65536, 65535},
      {kRecvWaitTimeRange, -5, 0},
      {kRecvWaitTimeRange, 1441, 1440},
      {kConnWaitTimeRange, 60, 60},
      {kCommWaitTimeRange, 1LL << 40, 60},
      {kLogLevelRange, 7, 6},
      {kProfileRange, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.range.Clamp(c.value), c.clamped) << c.value;
    // A value is in range exactly when clamping leaves it unchanged. For example, 80 becomes
    // 49512, so 80 is outside the range.
    EXPECT_EQ(c.range.Contains(c.value), c.value == c.clamped) << c.value;
  }
  // 65535, the upper end of the port range, has 5 digits.
  EXPECT_EQ(kPortNumberRange.MaxDigits(), 5);
  EXPECT_EQ(kRecvWaitTimeRange.MaxDigits(), 4);
  EXPECT_EQ(kConnWaitTimeRange.MaxDigits(), 2);
  EXPECT_EQ(kLogLevelRange.MaxDigits(), 1);
}
