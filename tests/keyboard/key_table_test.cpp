// The key table and the physical key map, checked against the keyboard's layout written
// out here with plain numbers, so that a slip in either shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "keyboard/KeyTable.h"

namespace keyboard {
namespace {

// FindKey must return the address of the entry in Keys() itself, and nullptr for ids inside the
// 1012 to 1120 range that are not keys, such as 1013 and the spacers 1114 and 1115.
TEST(KeyTable, HoldsEachOf104KeysOnce) {
  std::set<int> ids;
  for (const KeyDef& key : Keys()) ids.insert(key.id);
  EXPECT_EQ(ids.size(), 104u);
  EXPECT_EQ(ids.count(1114), 0u) << "spacers are not keys";
  EXPECT_EQ(ids.count(1115), 0u);
  for (const KeyDef& key : Keys()) {
    ASSERT_EQ(FindKey(key.id), &key);
    EXPECT_GE(key.id, 1012);
    EXPECT_LE(key.id, 1120);
  }
  EXPECT_EQ(FindKey(1013), nullptr);
  EXPECT_EQ(FindKey(1114), nullptr);
}

// Index 17 is the command key 1112, which closes the top row at y 24, and index 18 is 1086, which
// opens the row at y 38.
TEST(KeyTable, KeepsTemplateOrder) {
  const auto& keys = Keys();
  EXPECT_EQ(keys.front().id, 1012);
  EXPECT_EQ(keys[17].id, 1112);
  EXPECT_EQ(keys[18].id, 1086);
  EXPECT_EQ(keys.back().id, 1113);
  // Rows run top to bottom; the keypad Enter spanning two rows closes the template.
  for (size_t i = 1; i + 1 < keys.size(); ++i) {
    // The loop stops one short of the end because the last key, 1113 at y 82, sits above keys at y
    // 126.
    EXPECT_GE(keys[i].place.y, keys[i - 1].place.y) << keys[i].id;
  }
}

// The expected id, code, kind and rectangle of one key, written out apart from the table.
struct KeyCase {
  int id;
  int code;
  KeyKind kind;
  DialogRect place;
};

// The rows at y 60 and 82 are 21 high, so Enter 1083, 43 high, spans both. 1031 and 1096 share
// 0x09 and both Shifts share 0x10, so a code does not pick out one key. Command keys and keypad 5
// carry code 0.
TEST(KeyTable, CodesKindsAndPlaces) {
  const KeyCase cases[] = {
      {1012, 0x1B, KeyKind::kOrdinary, {5, 24, 28, 12}},
      {1026, 0x2C, KeyKind::kOrdinary, {377, 24, 28, 12}},
      {1027, 0x2D, KeyKind::kOrdinary, {408, 24, 23, 12}},
      {1029, 0x90, KeyKind::kLock, {458, 24, 56, 12}},
      {1112, 0x00, KeyKind::kCommand, {514, 24, 56, 12}},
      {1086, 0xF3, KeyKind::kOrdinary, {5, 38, 57, 21}},
      {1045, 0x30, KeyKind::kOrdinary, {314, 38, 28, 21}},
      {1041, 0xBD, KeyKind::kOrdinary, {342, 38, 28, 21}},
      {1044, 0xDC, KeyKind::kOrdinary, {398, 38, 28, 21}},
      {1096, 0x09, KeyKind::kOrdinary, {458, 38, 28, 21}},
      {1031, 0x09, KeyKind::kOrdinary, {5, 60, 57, 21}},
      {1083, 0x0D, KeyKind::kOrdinary, {399, 60, 55, 43}},
      {1046, 0x14, KeyKind::kLock, {5, 82, 57, 21}},
      {1061, 0x41, KeyKind::kOrdinary, {62, 82, 28, 21}},
      {1060, 0x10, KeyKind::kModifier, {5, 104, 57, 21}},
      {1084, 0x10, KeyKind::kModifier, {370, 104, 28, 21}},
      {1082, 0xE2, KeyKind::kOrdinary, {342, 104, 28, 21}},
      {1087, 0x11, KeyKind::kModifier, {62, 126, 28, 21}},
      {1088, 0x5B, KeyKind::kWinModifier, {90, 126, 28, 21}},
      {1089, 0x12, KeyKind::kModifier, {118, 126, 28, 21}},
      {1090, 0x20, KeyKind::kOrdinary, {174, 126, 112, 21}},
      {1120, 0xF2, KeyKind::kOrdinary, {314, 126, 28, 21}},
      {1091, 0x11, KeyKind::kModifier, {342, 126, 28, 21}},
      {1101, 0x24, KeyKind::kNumpad, {458, 60, 28, 21}},
      {1105, 0x00, KeyKind::kNumpad, {486, 82, 28, 21}},
      {1117, 0x00, KeyKind::kCommand, {514, 126, 28, 21}},
      {1116, 0x00, KeyKind::kCommand, {542, 126, 28, 21}},
      {1113, 0x0D, KeyKind::kOrdinary, {542, 82, 28, 43}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.id);
    const KeyDef* key = FindKey(c.id);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->code, c.code);
    EXPECT_EQ(key->kind, c.kind);
    EXPECT_EQ(key->place.x, c.place.x);
    EXPECT_EQ(key->place.y, c.place.y);
    EXPECT_EQ(key->place.width, c.place.width);
    EXPECT_EQ(key->place.height, c.place.height);
  }
}

TEST(KeyTable, LettersAndDigitsCarryTheirAsciiCodes) {
  // Letter ids follow the rows of the keyboard, not the alphabet.
  const int letters[26] = {1061, 1076, 1074, 1063, 1049, 1064, 1065, 1066, 1054,
                           1067, 1068, 1069, 1078, 1077, 1055, 1056, 1047, 1050,
                           1062, 1051, 1053, 1075, 1048, 1073, 1052, 1072};
  // letters[i] is the id of the key typing 'A' + i.
  for (int i = 0; i < 26; ++i) EXPECT_EQ(FindKey(letters[i])->code, 'A' + i) << letters[i];
  // Ids 1032 to 1040 carry '1' to '9'; '0' is 1045, checked above.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(FindKey(1031 + i)->code, '0' + i);
  // Ids 1014 to 1025 carry 0x70 to 0x7B.
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(FindKey(1013 + i)->code, 0x6F + i);
}

// Each pair shares a code and the modifier kind, 0x10 for 1060 and 1084 and 0x11 for 1087 and
// 1091; only the left key names its partner, and every other key holds 0.
TEST(KeyTable, OnlyLeftShiftAndLeftCtrlHavePartners) {
  for (const KeyDef& key : Keys()) {
    SCOPED_TRACE(key.id);
    if (key.id == 1060) {
      EXPECT_EQ(key.partner, 1084);
    } else if (key.id == 1087) {
      EXPECT_EQ(key.partner, 1091);
    } else {
      EXPECT_EQ(key.partner, 0);
    }
  }
}

// A right key maps to its left partner; the unpaired modifiers 1089 and 1088 and an ordinary key
// like 1061 map to themselves.
TEST(KeyTable, EitherKeyOfAPairActsOnTheLeftOne) {
  EXPECT_EQ(ActingKeyId(1060), 1060);
  EXPECT_EQ(ActingKeyId(1084), 1060);
  EXPECT_EQ(ActingKeyId(1087), 1087);
  EXPECT_EQ(ActingKeyId(1091), 1087);
  EXPECT_EQ(ActingKeyId(1089), 1089);
  EXPECT_EQ(ActingKeyId(1088), 1088);
  EXPECT_EQ(ActingKeyId(1061), 1061);
}

// Command keys count as sending, and only the two modifier kinds latch. Both lists are gathered in
// table order: two lock keys, and six latching keys that are both Shifts, both Ctrls, the
// kWinModifier key 1088 and 1089.
TEST(KeyTable, FlagsFollowTheKind) {
  EXPECT_TRUE(SendsOnPress(KeyKind::kOrdinary));
  EXPECT_TRUE(SendsOnPress(KeyKind::kLock));
  EXPECT_TRUE(SendsOnPress(KeyKind::kCommand));
  EXPECT_FALSE(SendsOnPress(KeyKind::kModifier));
  EXPECT_FALSE(SendsOnPress(KeyKind::kWinModifier));
  std::vector<int> locks, latching;
  for (const KeyDef& key : Keys()) {
    if (IsLockKey(key.kind)) locks.push_back(key.id);
    if (!SendsOnPress(key.kind)) latching.push_back(key.id);
  }
  EXPECT_EQ(locks, (std::vector<int>{1029, 1046}));
  EXPECT_EQ(latching, (std::vector<int>{1060, 1084, 1087, 1088, 1089, 1091}));
}

// The reset list has its own order, not the table's, since it opens with 1085, 1031 and 1096. The
// set comparison proves it holds exactly the keys that are neither keypad nor command, and each
// one needs a nonzero code to send.
TEST(ResetKeys, AreTheNinetyKeysOutsideKeypadAndCommandsInResetOrder) {
  const std::vector<int> expected = {
      1085, 1031, 1096, 1083, 1113, 1060, 1084, 1087, 1091, 1089, 1046, 1012, 1090, 1092, 1093,
      1095, 1094, 1026, 1027, 1028, 1045, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039, 1040,
      1061, 1076, 1074, 1063, 1049, 1064, 1065, 1066, 1054, 1067, 1068, 1069, 1078, 1077, 1055,
      1056, 1047, 1050, 1062, 1051, 1053, 1075, 1048, 1073, 1052, 1072, 1088, 1098, 1099, 1100,
      1097, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1029, 1071,
      1070, 1079, 1041, 1080, 1081, 1057, 1058, 1044, 1059, 1042, 1082, 1086, 1118, 1119, 1120};
  const auto& ids = ResetKeyIds();
  EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), expected);

  std::set<int> outside;
  for (const KeyDef& key : Keys()) {
    if (key.kind != KeyKind::kNumpad && key.kind != KeyKind::kCommand) outside.insert(key.id);
  }
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()), outside);
  for (int id : ids) EXPECT_NE(FindKey(id)->code, 0) << id << " would send no code";
}

// The code and caption of one keypad key with NumLock on and with it off.
struct NumpadCase {
  int id;
  int on_code;
  const char* on_caption;
  int off_code;
  const char* off_caption;
};

// NumpadKeys() must list the eleven keys in this order, and FindNumpadKey must return pointers
// into that list. Keypad 5 has code 0 and an empty caption when NumLock is off.
TEST(Numpad, BothModesOfEachKey) {
  // Shift-JIS: 0x824F is the full-width "0", 0x81A8..0x81AB are the arrows.
  const NumpadCase cases[] = {
      {1110, 0x60, "\x82\x4F", 0x2D, "Ins"},
      {1107, 0x61, "\x82\x50", 0x23, "End"},
      {1108, 0x62, "\x82\x51", 0x28, "\x81\xAB"},
      {1109, 0x63, "\x82\x52", 0x22, "PgDn"},
      {1104, 0x64, "\x82\x53", 0x25, "\x81\xA9"},
      {1105, 0x65, "\x82\x54", 0x00, ""},
      {1106, 0x66, "\x82\x55", 0x27, "\x81\xA8"},
      {1101, 0x67, "\x82\x56", 0x24, "Home"},
      {1102, 0x68, "\x82\x57", 0x26, "\x81\xAA"},
      {1103, 0x69, "\x82\x58", 0x21, "PgUp"},
      {1111, 0x6E, ".", 0x2E, "Del"},
  };
  const auto& keys = NumpadKeys();
  ASSERT_EQ(keys.size(), std::size(cases));
  for (size_t i = 0; i < keys.size(); ++i) {
    const NumpadCase& c = cases[i];
    SCOPED_TRACE(c.id);
    EXPECT_EQ(keys[i].id, c.id) << "keypad keys are applied in this order";
    EXPECT_EQ(FindNumpadKey(c.id), &keys[i]);
    EXPECT_EQ(keys[i].on.code, c.on_code);
    EXPECT_STREQ(keys[i].on.caption, c.on_caption);
    EXPECT_EQ(keys[i].off.code, c.off_code);
    EXPECT_STREQ(keys[i].off.caption, c.off_caption);
    // A reset leaves the keypad in its NumLock-off mode.
    ASSERT_NE(FindKey(c.id), nullptr);
    EXPECT_EQ(FindKey(c.id)->kind, KeyKind::kNumpad);
    // For example, 1101 carries 0x24 in the table, its NumLock-off code, and not 0x67.
    EXPECT_EQ(FindKey(c.id)->code, c.off_code);
  }
  EXPECT_EQ(FindNumpadKey(1099), nullptr) << "keypad + does not follow NumLock";
}

// One incoming code, the table key it drives and the action taken.
struct PhysicalCase {
  int vk;
  int key_id;
  PhysicalAction action;
};

// FindPhysicalKey maps an incoming code to a table key and an action. Codes outside 0 to 0xFF,
// such as -1 and 0x100, give nullptr just as unmapped codes do.
TEST(PhysicalMap, SpecialRows) {
  const PhysicalCase cases[] = {
      // Crosswise: the key delivered as F2 clicks the key sending F3, and back.
      {0xF2, 1086, PhysicalAction::kPressKey},
      {0xF3, 1120, PhysicalAction::kPressKey},
      // Navigation keys and their keypad digits drive the same keypad key.
      {0x21, 1103, PhysicalAction::kPressKey},
      {0x69, 1103, PhysicalAction::kPressKey},
      {0x22, 1109, PhysicalAction::kPressKey},
      {0x63, 1109, PhysicalAction::kPressKey},
      {0x23, 1107, PhysicalAction::kPressKey},
      {0x61, 1107, PhysicalAction::kPressKey},
      {0x24, 1101, PhysicalAction::kPressKey},
      {0x67, 1101, PhysicalAction::kPressKey},
      {0x65, 1105, PhysicalAction::kPressKey},
      {0x6E, 1111, PhysicalAction::kPressKey},
      // Arrows, Ins and Del go to the main block, Tab and Enter likewise.
      {0x25, 1092, PhysicalAction::kPressKey},
      {0x26, 1093, PhysicalAction::kPressKey},
      {0x2D, 1027, PhysicalAction::kPressKey},
      {0x2E, 1028, PhysicalAction::kPressKey},
      {0x09, 1031, PhysicalAction::kPressKey},
      {0x0D, 1083, PhysicalAction::kPressKey},
      {0x10, 1060, PhysicalAction::kShift},
      {0x11, 1087, PhysicalAction::kCtrl},
      {0x14, 1046, PhysicalAction::kLockKey},
      {0x90, 1029, PhysicalAction::kLockKey},
  };
  for (const PhysicalCase& c : cases) {
    SCOPED_TRACE(c.vk);
    const PhysicalKey* key = FindPhysicalKey(c.vk);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->key_id, c.key_id);
    EXPECT_EQ(key->action, c.action);
  }
  // Alt comes as a system key and has its own rule; these are not forwarded at all.
  for (int vk : {0x12, 0x6C, 0x5C, 0x5D, 0x91, 0xE5, 0x00, 0xFF, -1, 0x100}) {
    EXPECT_EQ(FindPhysicalKey(vk), nullptr) << vk;
  }
}

// Each mapped code in 0 to 0xFF must drive a real key that is not a command key. Outside the
// listed set the target key carries the code itself. The set holds the rows that point elsewhere:
// 0x67 drives 1101, whose table code is 0x24.
TEST(PhysicalMap, OtherRowsDriveTheKeyCarryingThePhysicalCode) {
  const std::set<int> elsewhere = {0x09, 0x0D, 0x25, 0x26, 0x27, 0x28, 0x2D, 0x2E, 0x60, 0x61, 0x62,
                                   0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6E, 0xF2, 0xF3};
  int rows = 0;
  for (int vk = 0; vk < 0x100; ++vk) {
    const PhysicalKey* key = FindPhysicalKey(vk);
    if (key == nullptr) continue;
    ++rows;
    SCOPED_TRACE(vk);
    ASSERT_NE(FindKey(key->key_id), nullptr);
    EXPECT_NE(FindKey(key->key_id)->kind, KeyKind::kCommand);
    if (elsewhere.count(vk) == 0) {
      EXPECT_EQ(FindKey(key->key_id)->code, vk);
    }
  }
  // Exactly 100 of the 256 codes are mapped.
  EXPECT_EQ(rows, 100);
}

// Every code from 0 to 0xFF is checked against the ranges, so adding or dropping a code on either
// side fails here. 0x6C lies between two ranges and is not swallowed.
TEST(PhysicalMap, KeyDownIsSwallowedForTheMappedKeysOnly) {
  // 08, 10-11, 1B-1D, 20-28, 2C-2E, 30-39, 41-5B, 60-6B, 6D-7B, BA-C0, DB-DE, E2, F2, F3.
  const int ranges[][2] = {{0x08, 0x08}, {0x10, 0x11}, {0x1B, 0x1D}, {0x20, 0x28}, {0x2C, 0x2E},
                           {0x30, 0x39}, {0x41, 0x5B}, {0x60, 0x6B}, {0x6D, 0x7B}, {0xBA, 0xC0},
                           {0xDB, 0xDE}, {0xE2, 0xE2}, {0xF2, 0xF3}};
  for (int vk = 0; vk < 0x100; ++vk) {
    bool listed = std::any_of(std::begin(ranges), std::end(ranges),
                              [vk](const int* r) { return vk >= r[0] && vk <= r[1]; });
    EXPECT_EQ(IsConsumedOnKeyDown(vk), listed) << vk;
  }
}

}  // namespace
}  // namespace keyboard
