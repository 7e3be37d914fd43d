#include "settings/IniFile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/TestFiles.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

using namespace std::string_literals;

namespace {

// A file in a scratch folder, loaded into an engine.
class IniFileTest : public testing::Test {
 protected:
  // Writes the bytes as the file and loads it.
  void LoadBytes(const std::string& strBytes) {
    WriteFileBytes(m_strPath, strBytes);
    ASSERT_TRUE(m_file.Load());
  }
  std::string SavedBytes() {
    EXPECT_TRUE(m_file.Save());
    return ReadFileBytes(m_strPath);
  }

  TempDir m_dir;
  std::string m_strPath = m_dir.File("Test.ini");
  CIniFile m_file{m_strPath.c_str()};
};

TEST_F(IniFileTest, MissingFileFailsAndEmptyFileLoadsNoRecords) {
  EXPECT_FALSE(m_file.Load());
  EXPECT_EQ(-1, m_file.FindRecord("", nullptr));

  LoadBytes("");
  EXPECT_EQ(-1, m_file.FindRecord("", nullptr));
  EXPECT_EQ("", SavedBytes());
}

TEST_F(IniFileTest, OnlyCrLfEndsALine) {
  LoadBytes("[S]\nk=v\r\na=1\rb=2\r\n[T]\r\nlast=x");
  // "[S]\nk=v" is one key line of the section above the first header.
  EXPECT_STREQ("v", m_file.GetString("", "[S]\nk", "-"));
  EXPECT_FALSE(m_file.HasSection("S"));
  EXPECT_STREQ("1\rb=2", m_file.GetString("", "a", "-"));
  // The last line needs no CR LF.
  EXPECT_STREQ("x", m_file.GetString("T", "last", "-"));
  EXPECT_EQ("[S]\nk=v\r\na=1\rb=2\r\n[T]\r\nlast=x\r\n", SavedBytes());
}

TEST_F(IniFileTest, ClassifiesLinesInOrderWithoutTrimming) {
  LoadBytes(
      "#a=b\r\n"     // 0 comment, not a key
      "[x=y]\r\n"    // 1 header of the section "x=y"
      ";k=1\r\n"     // 2 key ";k"
      " k = v \r\n"  // 3 key " k " with the value " v "
      "k=a=b\r\n"    // 4 value "a=b"
      "e=\r\n"       // 5 empty value
      "\r\n"         // 6 blank line
      "[a]b]\r\n"    // 7 header of the section "a]b"
      "[]\r\n"       // 8 header of the section ""
      "top=2\r\n");  // 9
  EXPECT_EQ(-1, m_file.FindRecord("", "#a"));
  EXPECT_EQ(1, m_file.FindRecord("x=y", nullptr));
  EXPECT_STREQ("1", m_file.GetString("x=y", ";k", "-"));
  EXPECT_STREQ(" v ", m_file.GetString("x=y", " k ", "-"));
  EXPECT_EQ(4, m_file.FindRecord("x=y", "k"));  // not " k "
  EXPECT_STREQ("a=b", m_file.GetString("x=y", "k", "-"));
  EXPECT_STREQ("", m_file.GetString("x=y", "e", "-"));
  EXPECT_EQ(7, m_file.FindRecord("a]b", nullptr));
  EXPECT_STREQ("2", m_file.GetString("", "top", "-"));
}

// Lines of every length up to a few eight-byte words, so that each byte the reading
// looks for (the LF of CR LF, the first '=', a NUL) falls at every place in a word.
TEST_F(IniFileTest, FindsLineEndsEqualsAndNulAtEveryOffset) {
  std::string strFile = "[S]\r\n";
  for (int n = 1; n <= 24; ++n) {
    std::string strKey = "k" + std::string(n - 1, 'x');
    std::string strValue = std::string(n % 9, 'v') + "=\n" + std::string(n, 'w') + "\r";
    strFile += strKey + "=" + strValue + "\r\n";
    strFile += "n" + std::string(n - 1, 'x') + '\0' + "=1\r\n";  // kept as read
  }
  LoadBytes(strFile);
  for (int n = 1; n <= 24; ++n) {
    std::string strKey = "k" + std::string(n - 1, 'x');
    std::string strValue = std::string(n % 9, 'v') + "=\n" + std::string(n, 'w') + "\r";
    EXPECT_EQ(strValue, m_file.GetString("S", strKey.c_str(), "-")) << n;
    EXPECT_STREQ("-", m_file.GetString("S", ("n" + std::string(n - 1, 'x')).c_str(), "-")) << n;
  }
  EXPECT_EQ(strFile, SavedBytes());
}

TEST_F(IniFileTest, LookupsSeeTheFirstOfDuplicatesAndCompareCase) {
  LoadBytes("[S]\r\nk=1\r\nk=2\r\n[T]\r\n[S]\r\nk=3\r\nm=4\r\n");
  EXPECT_STREQ("1", m_file.GetString("S", "k", "-"));
  EXPECT_STREQ("4", m_file.GetString("S", "m", "-"));
  EXPECT_EQ(0, m_file.FindRecord("S", nullptr));
  EXPECT_STREQ("-", m_file.GetString("s", "k", "-"));
  EXPECT_STREQ("-", m_file.GetString("S", "K", "-"));
  const char* pszDefault = "default";
  EXPECT_EQ(pszDefault, m_file.GetString("U", "k", pszDefault));
  EXPECT_TRUE(m_file.HasSection("T"));
  EXPECT_FALSE(m_file.HasSection("U"));
}

TEST_F(IniFileTest, GetIntReadsLeadingDecimalNumber) {
  struct Case {
    const char* pszValue;
    int nExpected;
  };
  const Case cases[] = {
      {"42", 42},
      {"  \t42", 42},
      {"-7", -7},
      {"+5", 5},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"0x10", 0},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"99999999999999999999", INT_MAX},
      {"-99999999999999999999", INT_MIN},
  };
  std::string strFile = "[N]\r\n";
  for (size_t i = 0; i < std::size(cases); ++i) {
    strFile += "k" + std::to_string(i) + "=" + cases[i].pszValue + "\r\n";
  }
  LoadBytes(strFile);
  const int nDefault = 77;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].nExpected, m_file.GetInt("N", ("k" + std::to_string(i)).c_str(), &nDefault))
        << cases[i].pszValue;
  }
  EXPECT_EQ(77, m_file.GetInt("N", "missing", &nDefault));
}

TEST_F(IniFileTest, SetStringChangesOrInsertsAtItsPlace) {
  struct Case {
    const char* pszName;
    const char* pszBefore;
    const char* pszSection;
    const char* pszKey;
    const char* pszValue;
    const char* pszAfter;
  };
  const Case cases[] = {
      {"first of two keys changes", "[A]\r\nx=1\r\n\r\nx=2\r\n", "A", "x", "9",
       "[A]\r\nx=9\r\n\r\nx=2\r\n"},
      {"new key before the blank line", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "z", "3",
       "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
      {"new section at the end", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "C", "w", "4",
       "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n"},
      {"before a comment after the header", "[A]\r\n#c\r\nx=1\r\n", "A", "z", "3",
       "[A]\r\nz=3\r\n#c\r\nx=1\r\n"},
      {"after the first occurrence", "[A]\r\nx=1\r\n[B]\r\n[A]\r\ny=2\r\n", "A", "z", "3",
       "[A]\r\nx=1\r\nz=3\r\n[B]\r\n[A]\r\ny=2\r\n"},
      {"after other lines", "[A]\r\nfoo\r\n\r\n", "A", "z", "3", "[A]\r\nfoo\r\nz=3\r\n\r\n"},
      {"at the end of the last section", "[A]\r\nx=1", "A", "z", "3", "[A]\r\nx=1\r\nz=3\r\n"},
      {"empty value", "", "A", "z", "", "[A]\r\nz=\r\n"},
      {"double-byte text", "", "\x83\x65", "\x95\x5C", "\x83\x58\x83\x67",
       "[\x83\x65]\r\n\x95\x5C=\x83\x58\x83\x67\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    LoadBytes(c.pszBefore);
    EXPECT_TRUE(m_file.SetString(c.pszSection, c.pszKey, c.pszValue));
    EXPECT_STREQ(c.pszValue, m_file.GetString(c.pszSection, c.pszKey, nullptr));
    EXPECT_EQ(c.pszAfter, SavedBytes());
  }
}

TEST_F(IniFileTest, SetStringRefusesWhatWouldNotReadBack) {
  const std::string strBefore = "[A]\r\nx=1\r\n";
  LoadBytes(strBefore);
  const std::string strLongName(kIniMaxName + 1, 'n');
  const std::string strValueFits(kIniMaxLine - 2, 'v');  // "x=" and the value
  const std::string strValueTooLong(kIniMaxLine - 1, 'v');
  struct Case {
    const char* pszWhy;
    std::string strSection, strKey, strValue;
  };
  const Case refused[] = {
      {"empty section", "", "x", "2"},
      {"empty key", "A", "", "2"},
      {"section too long", strLongName, "x", "2"},
      {"key too long", "A", strLongName, "2"},
      {"line too long", "A", "x", strValueTooLong},
      {"line break in the value", "A", "x", "1\r\n[B]"},
      {"line break in the key", "A", "k\r\nj", "2"},
      {"line break in the section", "A\r\nB", "k", "2"},
      {"reads as a comment", "A", "#k", "2"},
      {"reads as a comment in a new section", "B", "#", ""},
      {"key holds '='", "A", "k=j", "2"},
      {"key ends in '='", "A", "x=", "2"},
      {"reads as a section header", "A", "[k", "j]"},
      {"reads as a section header in a new section", "B", "[", "]"},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(m_file.SetString(c.strSection.c_str(), c.strKey.c_str(), c.strValue.c_str()))
        << c.pszWhy;
  }
  EXPECT_EQ(strBefore, SavedBytes());

  // What reading takes for a key line is stored, and reads back after a reload.
  const Case stored[] = {
      {"longest line", "A", "x", strValueFits},
      {"'[' without a closing ']'", "A", "[k", "j"},
      {"']' closing the key, not the line", "A", "[k]", ""},
      {"'#' after the first byte", "A", "k#", "#"},
      {"';' has no meaning", "A", ";k", "1"},
      {"brackets in a section name", "[B]", "k", "1"},
      {"lone CR and LF", "C\r", "\nk\r", "\rv\n\r"},
  };
  for (const Case& c : stored) {
    EXPECT_TRUE(m_file.SetString(c.strSection.c_str(), c.strKey.c_str(), c.strValue.c_str()))
        << c.pszWhy;
  }
  EXPECT_TRUE(m_file.Save());
  EXPECT_TRUE(m_file.Load());
  for (const Case& c : stored) {
    EXPECT_EQ(c.strValue, m_file.GetString(c.strSection.c_str(), c.strKey.c_str(), "-"))
        << c.pszWhy;
  }
}

TEST_F(IniFileTest, SetIntWritesDecimal) {
  LoadBytes("");
  const int values[] = {0, -5, INT_MAX, INT_MIN};
  for (int nValue : values) {
    ASSERT_TRUE(m_file.SetInt("N", "k", &nValue));
    const int nDefault = 1;
    EXPECT_EQ(nValue, m_file.GetInt("N", "k", &nDefault));
  }
  EXPECT_EQ("[N]\r\nk=-2147483648\r\n", SavedBytes());
}

TEST_F(IniFileTest, RoundTripKeepsEveryByte) {
  const std::string strFile =
      "; comment-like key=1\r\n"
      "\r\n"
      "#\x83\x52\x83\x81\x83\x93\x83\x67 comment\r\n"
      "[\x90\xDD\x92\xE8]\r\n"
      "\x95\x5C=\x83\x65\x83\x58\x83\x67\\\r\n"
      "unknown line\r\n"
      "=value without key\r\n"
      "lone\nfeed and lone\rreturn\r\n"
      "nul\0byte=1\r\n"
      "\r\n"
      "\r\n"
      "[]\r\n"
      "  spaced  =  value  \r\n"
      "\t\r\n"s;
  LoadBytes(strFile);
  EXPECT_STREQ("\x83\x65\x83\x58\x83\x67\\", m_file.GetString("\x90\xDD\x92\xE8", "\x95\x5C", ""));
  EXPECT_EQ(strFile, SavedBytes());

  // A change touches only its own line.
  ASSERT_TRUE(m_file.SetString("\x90\xDD\x92\xE8", "\x95\x5C", "new"));
  std::string strChanged = strFile;
  strChanged.replace(strChanged.find("\x83\x65\x83\x58\x83\x67\\"), 7, "new");
  EXPECT_EQ(strChanged, SavedBytes());
}

TEST_F(IniFileTest, OverLongLinesAreKeptAsTheyStand) {
  const std::string strKeyFits = std::string(kIniMaxName, 'k');
  const std::string strKeyLong = std::string(kIniMaxName + 1, 'k');
  const std::string strLineFits = "a=" + std::string(kIniMaxLine - 2, 'v');
  const std::string strLineLong = "b=" + std::string(kIniMaxLine - 1, 'v');
  const std::string strHuge = "c=" + std::string(200000, '\x83');
  const std::string strHeaderLong = "[" + std::string(kIniMaxName + 1, 's') + "]";
  const std::string strFile = "[S]\r\n" + strKeyFits + "=1\r\n" + strKeyLong + "=2\r\n" +
                              strLineFits + "\r\n" + strLineLong + "\r\n" + strHuge + "\r\n" +
                              strHeaderLong + "\r\nafter=3\r\n";
  LoadBytes(strFile);
  EXPECT_STREQ("1", m_file.GetString("S", strKeyFits.c_str(), "-"));
  EXPECT_EQ(strLineFits.substr(2), m_file.GetString("S", "a", "-"));
  // Lines beyond the limits are not looked into; the lines after them still are.
  EXPECT_STREQ("-", m_file.GetString("S", strKeyLong.c_str(), "-"));
  EXPECT_STREQ("-", m_file.GetString("S", "b", "-"));
  EXPECT_STREQ("-", m_file.GetString("S", "c", "-"));
  EXPECT_FALSE(m_file.HasSection(strHeaderLong.substr(1, kIniMaxName + 1).c_str()));
  // The lines under a header too long to read belong to no section a lookup can name,
  // not to the section above it.
  EXPECT_STREQ("-", m_file.GetString("S", "after", "-"));
  EXPECT_EQ(strFile, SavedBytes());
}

// A header that cannot be read (too long for a line or a name, or holding a NUL) still
// ends the section above it: the keys under it are found in no section, and a new key of
// the section above goes before it.
TEST_F(IniFileTest, KeysUnderAnUnreadableHeaderBelongToNoSection) {
  const std::string headers[] = {
      "[S\0T]"s,
      "[k=" + std::string(kIniMaxName, 'S') + "]",
      "[S]" + std::string(kIniMaxLine, ']'),
      "[" + std::string(kIniMaxLine, '\0') + "]",
  };
  for (const std::string& strHeader : headers) {
    SCOPED_TRACE(strHeader.size());
    const std::string strFile = "[S]\r\na=1\r\n" + strHeader + "\r\nb=2\r\n[T]\r\nc=3\r\n";
    LoadBytes(strFile);
    EXPECT_STREQ("1", m_file.GetString("S", "a", "-"));
    EXPECT_STREQ("-", m_file.GetString("S", "b", "-"));
    EXPECT_STREQ("-", m_file.GetString("", "b", "-"));
    EXPECT_STREQ("-", m_file.GetString("S", "[k", "-"));
    EXPECT_STREQ("3", m_file.GetString("T", "c", "-"));
    EXPECT_EQ(strFile, SavedBytes());
    ASSERT_TRUE(m_file.SetString("S", "b", "new"));
    EXPECT_EQ("[S]\r\na=1\r\nb=new\r\n" + strHeader + "\r\nb=2\r\n[T]\r\nc=3\r\n", SavedBytes());
  }
}

TEST_F(IniFileTest, CopyStringCutsToTheBuffer) {
  LoadBytes("[S]\r\nk=abcdef\r\n");
  char szOut[4] = "xyz";
  EXPECT_FALSE(m_file.CopyString("S", "k", "", szOut, sizeof szOut));
  EXPECT_STREQ("abc", szOut);
  char szWhole[16];
  EXPECT_TRUE(m_file.CopyString("S", "k", "", szWhole, sizeof szWhole));
  EXPECT_STREQ("abcdef", szWhole);
  EXPECT_TRUE(m_file.CopyString("S", "missing", "dflt", szWhole, sizeof szWhole));
  EXPECT_STREQ("dflt", szWhole);
  EXPECT_FALSE(m_file.CopyString("S", "k", "", szWhole, 0));
}

// A save that cannot create its temporary file leaves the old file and says so.
TEST_F(IniFileTest, FailedSaveLeavesTheOldFile) {
  const std::string strOld = "#keep\r\n[S]\r\nk=old\r\n";
  LoadBytes(strOld);
  std::filesystem::create_directory(m_strPath + ".tmp");
  ASSERT_TRUE(m_file.SetString("S", "k", "new"));
  EXPECT_FALSE(m_file.Save());
  EXPECT_EQ(strOld, ReadFileBytes(m_strPath));
  // The records keep the change, and a later save that can write it succeeds.
  EXPECT_STREQ("new", m_file.GetString("S", "k", ""));
  std::filesystem::remove(m_strPath + ".tmp");
  EXPECT_EQ("#keep\r\n[S]\r\nk=new\r\n", SavedBytes());
}

// A file the user made read-only is neither replaced nor changed by a save; once it is
// writable again, the same records save.
TEST_F(IniFileTest, SaveRefusesAReadOnlyFile) {
  const std::string strOld = "[S]\r\nk=old\r\n";
  LoadBytes(strOld);
  SetAttributes(m_strPath, kReadOnly);
  const FileAttributes nBefore = AttributesOf(m_strPath);
  ASSERT_TRUE(m_file.SetString("S", "k", "new"));
  EXPECT_FALSE(m_file.Save());
  EXPECT_EQ(strOld, ReadFileBytes(m_strPath));
  EXPECT_EQ(nBefore, AttributesOf(m_strPath));
  EXPECT_FALSE(std::filesystem::exists(m_strPath + ".tmp"));

  SetAttributes(m_strPath, kWritable);
  EXPECT_EQ("[S]\r\nk=new\r\n", SavedBytes());
}

// The new file takes the attributes (Windows) or the mode of the file it replaces.
TEST_F(IniFileTest, SaveKeepsTheFilesAttributes) {
#ifdef _WIN32
  const FileAttributes attributes[] = {
      FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, FILE_ATTRIBUTE_NORMAL};
#else
  const FileAttributes attributes[] = {0600, 0640, 0604, 0664};
#endif
  for (FileAttributes nAttributes : attributes) {
    SCOPED_TRACE(nAttributes);
    LoadBytes("[S]\r\nk=old\r\n");
    SetAttributes(m_strPath, nAttributes);
    const FileAttributes nBefore = AttributesOf(m_strPath);
    ASSERT_TRUE(m_file.SetString("S", "k", std::to_string(nAttributes).c_str()));
    EXPECT_EQ("[S]\r\nk=" + std::to_string(nAttributes) + "\r\n", SavedBytes());
    EXPECT_EQ(nBefore, AttributesOf(m_strPath));
    SetAttributes(m_strPath, kWritable);
  }
}

// A save through a symbolic link writes the file that the link points to, with the
// temporary file beside that file, and the link stays a link.
TEST(IniFileLinkTest, SaveWritesTheFileTheLinkPointsTo) {
  TempDir dir;
  const std::string strLinks = dir.File("links");
  const std::string strFiles = dir.File("files");
  std::filesystem::create_directory(strLinks);
  std::filesystem::create_directory(strFiles);
  const std::string strTarget = (std::filesystem::path(strFiles) / "Target.ini").string();
  const std::string strLink = (std::filesystem::path(strLinks) / "Test.ini").string();
  WriteFileBytes(strTarget, "[S]\r\nk=old\r\n");
  if (!MakeSymbolicLink(strLinks, "Test.ini", "../files/Target.ini")) {
    GTEST_SKIP() << "no symbolic links here";
  }
  CIniFile file(strLink.c_str());
  ASSERT_TRUE(file.Load());
  ASSERT_TRUE(file.SetString("S", "k", "new"));

  // Where the temporary file goes: a folder in its place beside the target stops the
  // save, one beside the link does not.
  std::filesystem::create_directory(strTarget + ".tmp");
  EXPECT_FALSE(file.Save());
  EXPECT_EQ("[S]\r\nk=old\r\n", ReadFileBytes(strTarget));
  std::filesystem::remove(strTarget + ".tmp");
  std::filesystem::create_directory(strLink + ".tmp");
  EXPECT_TRUE(file.Save());
  EXPECT_EQ("[S]\r\nk=new\r\n", ReadFileBytes(strTarget));
  EXPECT_EQ("[S]\r\nk=new\r\n", ReadFileBytes(strLink));
  EXPECT_FALSE(std::filesystem::exists(strTarget + ".tmp"));
#ifdef _WIN32
  // The folder must not outlive the test: a later run may get the same process id.
  EXPECT_TRUE(RemoveSymbolicLink(strLinks, "Test.ini"));
#else
  EXPECT_TRUE(std::filesystem::is_symlink(strLink));

  // A link whose file is gone is left as it is.
  std::filesystem::remove(strTarget);
  EXPECT_FALSE(file.Save());
  EXPECT_TRUE(std::filesystem::is_symlink(strLink));
  EXPECT_FALSE(std::filesystem::exists(strTarget));
#endif
}

// An in-memory file that fails its n-th Write or its Close, to see that Save stops at
// the first failure and reports it.
class CFailingFile : public CVorFile {
 public:
  CFailingFile(int nFailingWrite, bool bCloseFails, std::string& strWritten)
      : m_nFailingWrite(nFailingWrite), m_bCloseFails(bCloseFails), m_strWritten(strWritten) {}
  BOOL IsOpen() override { return m_bOpen; }
  BOOL Open(int nMode) override {
    m_bOpen = nMode == kVorFileOpenWrite;
    return m_bOpen;
  }
  BOOL Close() override {
    m_bOpen = false;
    return !m_bCloseFails;
  }
  int Read(void*, int*) override { return 0; }
  int Write(const void* pBuffer, int* pnCount) override {
    EXPECT_TRUE(m_bOpen);
    if (++m_nWrites == m_nFailingWrite) return 0;
    m_strWritten.append(static_cast<const char*>(pBuffer), *pnCount);
    return *pnCount;
  }
  int SetLength(int* pnLength) override { return *pnLength == 0 ? 0 : -1; }

 private:
  int m_nFailingWrite;
  bool m_bCloseFails;
  std::string& m_strWritten;
  bool m_bOpen = false;
  int m_nWrites = 0;
};

TEST(IniFileSaveTest, StopsAtTheFirstFailure) {
  struct Case {
    int nFailingWrite;
    bool bCloseFails;
    BOOL bResult;
    const char* pszWritten;
  };
  const Case cases[] = {
      {0, false, TRUE, "[S]\r\na=1\r\nb=2\r\n"},
      {1, false, FALSE, ""},
      {4, false, FALSE, "[S]\r\na=1"},
      {0, true, FALSE, "[S]\r\na=1\r\nb=2\r\n"},
  };
  for (const Case& c : cases) {
    std::string strWritten;
    CIniFile file(new CFailingFile(c.nFailingWrite, c.bCloseFails, strWritten));
    ASSERT_TRUE(file.SetString("S", "a", "1"));
    ASSERT_TRUE(file.SetString("S", "b", "2"));
    EXPECT_EQ(c.bResult, file.Save()) << c.nFailingWrite << c.bCloseFails;
    EXPECT_EQ(c.pszWritten, strWritten);
    EXPECT_FALSE(file.IsOpen());
  }
}

// A file to read that hands out at most nChunk bytes per Read and fails after nFailAt
// bytes, to see lines split across reads and a read failing half-way.
class CChunkedFile : public CVorFile {
 public:
  CChunkedFile(std::string strContent, size_t nChunk, size_t nFailAt)
      : m_strContent(std::move(strContent)), m_nChunk(nChunk), m_nFailAt(nFailAt) {}
  BOOL IsOpen() override { return m_bOpen; }
  BOOL Open(int nMode) override {
    m_bOpen = nMode == kVorFileOpenRead;
    m_nAt = 0;
    return m_bOpen;
  }
  BOOL Close() override {
    m_bOpen = false;
    return TRUE;
  }
  int Read(void* pBuffer, int* pnCount) override {
    size_t nEnd = std::min(m_strContent.size(), m_nFailAt);
    size_t n = std::min({static_cast<size_t>(*pnCount), m_nChunk, nEnd - m_nAt});
    memcpy(pBuffer, m_strContent.data() + m_nAt, n);
    m_nAt += n;
    return static_cast<int>(n);
  }
  int Write(const void*, int*) override { return 0; }
  int SetLength(int*) override { return -1; }

 private:
  std::string m_strContent;
  size_t m_nChunk;
  size_t m_nFailAt;
  bool m_bOpen = false;
  size_t m_nAt = 0;
};

TEST(IniFileLoadTest, LinesSplitAcrossReadsAndAFailingRead) {
  const std::string strFile = "[S]\r\na=1\r\n\r\nb=x\ry\n\r\nc=3";
  for (size_t nChunk : {1, 2, 3, 7}) {
    CIniFile file(new CChunkedFile(strFile, nChunk, strFile.size()));
    ASSERT_TRUE(file.Load()) << nChunk;
    EXPECT_STREQ("1", file.GetString("S", "a", "-")) << nChunk;
    EXPECT_EQ(3, file.FindRecord("S", "b")) << nChunk;
    EXPECT_STREQ("x\ry\n", file.GetString("S", "b", "-")) << nChunk;
    EXPECT_STREQ("3", file.GetString("S", "c", "-")) << nChunk;
  }
  // A read that fails ends the file there; the lines before it stay.
  CIniFile file(new CChunkedFile(strFile, 4, 10));
  EXPECT_TRUE(file.Load());
  EXPECT_STREQ("1", file.GetString("S", "a", "-"));
  EXPECT_STREQ("-", file.GetString("S", "b", "-"));
}

#ifndef _WIN32
// The disk fills up half-way through a save: a file size limit makes the writes of the
// temporary file fail after its first bytes.
TEST_F(IniFileTest, SaveFailingPartWayLeavesTheOldFile) {
  std::string strOld = "[S]\r\n";
  for (int i = 0; i < 10000; ++i) strOld += "key" + std::to_string(i) + "=value\r\n";
  LoadBytes(strOld);
  ASSERT_TRUE(m_file.SetString("S", "key0", "changed"));

  rlimit old;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
  rlimit limited = old;
  limited.rlim_cur = 4096;
  void (*pOldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
  BOOL bSaved = m_file.Save();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, pOldHandler);

  EXPECT_FALSE(bSaved);
  EXPECT_EQ(strOld, ReadFileBytes(m_strPath));
  EXPECT_FALSE(std::filesystem::exists(m_strPath + ".tmp"));
}
#endif

}  // namespace
