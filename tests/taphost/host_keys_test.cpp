// taphost's key table against the keys the program sends and the positions of the JIS
// keyboard, written out here with plain numbers, so that a slip in either shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/KeyTable.h"
#include "taphost/HostKeys.h"

namespace {

std::vector<const HostKey*> Keys(const std::vector<int>& codes) {
  std::vector<const HostKey*> keys;
  for (int nCode : codes) {
    const HostKey* pKey = FindHostKey(nCode);
    EXPECT_NE(nullptr, pKey) << std::hex << nCode;
    if (pKey != nullptr) keys.push_back(pKey);
  }
  return keys;
}

// Every code a key of the program sends, in either keypad mode, is a key taphost presses.
TEST(HostKeys, HoldEveryKeyTheProgramSends) {
  std::vector<int> codes;
  for (const keyboard::KeyDef& key : keyboard::Keys()) codes.push_back(key.code);
  for (const keyboard::NumpadKey& key : keyboard::NumpadKeys()) {
    codes.push_back(key.on.code);
    codes.push_back(key.off.code);
  }
  for (int nCode : codes) {
    if (nCode != 0) {
      EXPECT_NE(nullptr, FindHostKey(nCode)) << std::hex << nCode;
    }
  }
  for (int nCode : {0x00, 0x01, 0x0C, 0x15, 0x19, 0x5F, 0x6C, 0x7C, 0x87, 0xE0, 0xF0, 0xFF}) {
    EXPECT_EQ(nullptr, FindHostKey(nCode)) << std::hex << nCode;
  }
  // In code order, each once, so that the search finds each.
  const std::vector<HostKey>& all = HostKeys();
  for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].nCode, all[i].nCode);
  for (const HostKey& key : all) EXPECT_EQ(&key, FindHostKey(key.nCode));
}

// X keycodes (the Linux key code plus 8) of the jp layout, and the keys whose scan code
// SendInput sends with the extended flag.
TEST(HostKeys, PressTheKeyPositionsOfTheJisKeyboard) {
  const struct {
    int nCode;
    int nXKeycode;
    bool bExtended;
  } cases[] = {
      {0xF3, 49, false},   // 半角/全角 (TLDE)
      {0xF4, 49, false},   // the same key
      {0xBD, 20, false},   // - = (AE11)
      {0xDE, 21, false},   // ^ ~ (AE12)
      {0xDC, 132, false},  // yen | (AE13)
      {0xC0, 34, false},   // @ ` (AD11)
      {0xDB, 35, false},   // [ { (AD12)
      {0xDD, 51, false},   // ] } (BKSL)
      {0xBB, 47, false},   // ; + (AC10)
      {0xBA, 48, false},   // : * (AC11)
      {0xE2, 97, false},   // \ _ (AB11)
      {0x1C, 100, false},  // 変換 (HENK)
      {0x1D, 102, false},  // 無変換 (MUHE)
      {0xF2, 101, false},  // カタカナ/ひらがな (HKTG)
      {0x41, 38, false},  {0x5A, 52, false}, {0x31, 10, false}, {0x30, 19, false},
      {0x0D, 36, false},  {0x20, 65, false}, {0x14, 66, false}, {0x10, 50, false},
      {0xA1, 62, false},  {0x11, 37, false}, {0xA3, 105, true}, {0x12, 64, false},
      {0xA5, 108, true},  {0x5B, 133, true}, {0x25, 113, true}, {0x26, 111, true},
      {0x27, 114, true},  {0x28, 116, true}, {0x2D, 118, true}, {0x2E, 119, true},
      {0x24, 110, true},  {0x23, 115, true}, {0x21, 112, true}, {0x22, 117, true},
      {0x90, 77, true},   {0x6F, 106, true}, {0x6A, 63, false}, {0x60, 90, false},
      {0x69, 81, false},  {0x6E, 91, false}, {0x70, 67, false}, {0x7B, 96, false},
  };
  for (const auto& c : cases) {
    const HostKey* pKey = FindHostKey(c.nCode);
    ASSERT_NE(nullptr, pKey) << std::hex << c.nCode;
    EXPECT_EQ(c.nXKeycode, pKey->nEvdev + 8) << std::hex << c.nCode;
    EXPECT_EQ(c.bExtended, pKey->bExtended) << std::hex << c.nCode;
  }
}

TEST(HostKeys, PressCapsLockWithShiftOnLinux) {
  const struct {
    std::vector<int> codes;
    std::vector<int> order;
  } cases[] = {
      {{0x14}, {42, 58}},           {{0x10, 0x14}, {42, 58}}, {{0xA1, 0x14}, {54, 58}},
      {{0x11, 0x14}, {42, 29, 58}}, {{0x10, 0x41}, {42, 30}}, {{0x11, 0x12, 0x2E}, {29, 56, 111}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.order, EvdevPressOrder(Keys(c.codes)));
}

TEST(HostKeys, KnowTheCombinationsTheSystemActsOn) {
  const struct {
    std::vector<int> codes;
    bool bCtrlAltDel;
    bool bAltSysRq;
  } cases[] = {
      {{0x11, 0x12, 0x2E}, true, false},  {{0xA3, 0xA5, 0x2E}, true, false},
      {{0x12, 0x11, 0x6E}, true, false},  {{0x11, 0x2E}, false, false},
      {{0x11, 0x12, 0x08}, false, false}, {{0x12, 0x2C, 0x42}, false, true},
      {{0xA5, 0x2C}, false, true},        {{0x2C}, false, false},
      {{0x10, 0x2C}, false, false},
  };
  for (const auto& c : cases) {
    const std::vector<const HostKey*> keys = Keys(c.codes);
    EXPECT_EQ(c.bCtrlAltDel, IsCtrlAltDel(keys)) << std::hex << c.codes.back();
    EXPECT_EQ(c.bAltSysRq, IsAltSysRq(keys)) << std::hex << c.codes.back();
  }
}

}  // namespace
