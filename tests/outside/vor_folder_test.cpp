// The folder checks against real folders and files, from a scratch folder that is also the
// current folder, so that relative texts are judged where the file functions find them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "outside/VorFolder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

// <scratch>/folder/sub, <scratch>/file; the scratch folder is the current folder.
class VorFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    m_previous = fs::current_path();
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    m_root = fs::temp_directory_path() / (std::string("vorfolder_") + test->name());
    fs::remove_all(m_root);
    fs::create_directories(m_root / "folder" / "sub");
    std::ofstream(m_root / "file") << "not a folder";
    fs::current_path(m_root);
  }

  void TearDown() override {
    fs::current_path(m_previous);
    fs::remove_all(m_root);
  }

  static void Expect(const std::string& strFolder, bool bExists, bool bCanCreate) {
    std::unique_ptr<CVorFolder> pFolder = CreateCVorFolderFromFolder(strFolder.c_str());
    EXPECT_EQ(pFolder->Exists(), bExists) << '"' << strFolder << '"';
    EXPECT_EQ(pFolder->CanCreate(), bCanCreate) << '"' << strFolder << '"';
  }

  fs::path m_root;
  fs::path m_previous;
};

struct FolderCase {
  const char* folder;
  bool exists;
  bool canCreate;
};

TEST_F(VorFolderTest, JudgesRelativeTextsFromTheCurrentFolder) {
  const FolderCase cases[] = {
      {"folder", true, false},
      {"folder/", true, false},
      {"folder//", true, false},
      {"folder/sub/", true, false},
      {"./folder", true, false},
      {"", true, false},  // the current folder
      {".", true, false},
      {"new", false, true},
      {"folder/new", false, true},
      {"folder/new/", false, true},
      {"missing/new", false, false},  // only the last part is ever created
      {"file", false, false},         // a file is no folder, and blocks one of its name
      {"file/", false, false},
      {"file/new", false, false},
  };
  for (const FolderCase& c : cases) Expect(c.folder, c.exists, c.canCreate);

  // The parent of the scratch folder, reached through "..".
  const std::string strUp = "../" + m_root.filename().string();
  Expect(strUp + "/folder", true, false);
  Expect(strUp + "/new/", false, true);
}

TEST_F(VorFolderTest, JudgesAbsoluteTextsAndRoots) {
  const std::string strRoot = m_root.generic_string();
  Expect(strRoot + "/folder", true, false);
  Expect(strRoot + "/folder/new", false, true);
  Expect(strRoot + "/missing/new", false, false);
  Expect("/", true, false);
}

#ifdef _WIN32
TEST_F(VorFolderTest, BackslashesAndDriveRoots) {
  Expect("folder\\sub\\", true, false);
  Expect("folder\\new", false, true);
  Expect("file\\new", false, false);
  Expect("C:\\", true, false);
  Expect(m_root.string() + "\\folder\\new\\", false, true);
}

// "ソ" is 0x83 0x5C in Shift-JIS: its second byte is no separator, so it is neither cut
// from the end nor taken for the end of a parent.
TEST_F(VorFolderTest, ShiftJisTrailByteIsNoSeparator) {
  ASSERT_EQ(::GetACP(), 932u);
  ASSERT_TRUE(::CreateDirectoryA("\x83\x5C", nullptr));
  Expect("\x83\x5C", true, false);
  Expect("\x83\x5C\\", true, false);
  Expect("\x83\x5C\\new", false, true);
  Expect("\x83\x5C\x83\x5C", false, true);
}
#endif

}  // namespace
