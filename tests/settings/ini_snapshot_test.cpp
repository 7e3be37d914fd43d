// Changes taken back: a snapshot of the records, changes that insert keys and a whole
// section, and the records restored from the snapshot.
#include <string>

#include "gtest/gtest.h"
#include "settings/IniFile.h"
#include "tests/support/TestFiles.h"

using namespace std::string_literals;

namespace {

TEST(IniSnapshotTest, RestoreTakesBackChangesAndInsertions) {
  TempDir dir;
  const std::string strPath = dir.File("Test.ini");
  // Shift-JIS, a NUL, an over-long line and a last line without CR LF.
  const std::string strFile =
      "#\x83\x52\x83\x81\x83\x93\x83\x67\r\n"
      "[A]\r\n"
      "x=1\r\n"
      "nul\0byte=1\r\n"
      "\r\n"
      "[\x90\xDD\x92\xE8]\r\n"
      "\x95\x5C=\x83\x65\x83\x58\x83\x67\\\r\n"s +
      std::string(2000, 'L') + "=long\r\n" + "last=line"s;
  WriteFileBytes(strPath, strFile);
  CIniFile file(strPath.c_str());
  ASSERT_TRUE(file.Load());
  ASSERT_TRUE(file.Save());
  const std::string strSaved = ReadFileBytes(strPath);
  EXPECT_EQ(strFile + "\r\n", strSaved);

  const std::string strSnapshot = file.Snapshot();
  EXPECT_EQ(strSaved, strSnapshot) << "a snapshot is what Save writes";

  ASSERT_TRUE(file.SetString("A", "x", "2"));
  ASSERT_TRUE(file.SetString("A", "y", "new key"));
  ASSERT_TRUE(file.SetString("\x90\xDD\x92\xE8", "\x95\x5C", "changed"));
  ASSERT_TRUE(file.SetString("New", "z", "new section"));
  file.Restore(strSnapshot);

  EXPECT_STREQ("1", file.GetString("A", "x", ""));
  EXPECT_EQ(-1, file.FindRecord("A", "y"));
  EXPECT_STREQ("\x83\x65\x83\x58\x83\x67\\", file.GetString("\x90\xDD\x92\xE8", "\x95\x5C", ""));
  EXPECT_FALSE(file.HasSection("New"));
  EXPECT_STREQ("line", file.GetString("\x90\xDD\x92\xE8", "last", ""));
  EXPECT_EQ(strSnapshot, file.Snapshot());
  ASSERT_TRUE(file.Save());
  EXPECT_EQ(strSaved, ReadFileBytes(strPath));

  // The restored records take changes like loaded ones: a new key of A goes after the
  // section's last line before its blank line.
  ASSERT_TRUE(file.SetString("A", "y", "after"));
  ASSERT_TRUE(file.Save());
  const std::size_t nAt = strFile.find("nul\0byte=1\r\n"s) + 12;
  EXPECT_EQ(strFile.substr(0, nAt) + "y=after\r\n" + strFile.substr(nAt) + "\r\n",
            ReadFileBytes(strPath));
}

}  // namespace
