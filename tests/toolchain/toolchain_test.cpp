// The set-up every other test relies on: the Windows program runs with the ANSI code
// page 932 and Japanese literals are stored as Shift-JIS.
#include <gtest/gtest.h>

#include <cstring>

#ifdef _WIN32
#include <windows.h>

TEST(Toolchain, AnsiCodePageIs932) { EXPECT_EQ(GetACP(), 932u); }

TEST(Toolchain, JapaneseLiteralsAreShiftJis) {
  // "ソ" and "表" end in the byte 0x5C, which must not be taken for a backslash.
  const char* text = "ソ表";
  ASSERT_EQ(std::strlen(text), 4u);
  EXPECT_EQ(0, std::memcmp(text, "\x83\x5C\x95\x5C", 4));
  EXPECT_TRUE(IsDBCSLeadByte(static_cast<BYTE>(text[0])));
}
#else
TEST(Toolchain, NativeBuildRunsUnderSanitizers) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  SUCCEED();
  return;
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
  SUCCEED();
#else
  FAIL() << "the native build must run under AddressSanitizer";
#endif
}
#endif
