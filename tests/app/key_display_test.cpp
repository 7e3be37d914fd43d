// The keys' display state on the main window in the test's own process: the reset, the
// keypad's two meanings and the release of a sent combination with its names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/TapdeckDlg.h"
#include "controls/ControlLook.h"
#include "resources/resource.h"
#include "tests/support/ScriptedTapdeckDlg.h"

namespace {

const COLORREF kIdleFace = RGB(255, 250, 250);
const COLORREF kLatchedFace = RGB(255, 255, 0);

void RunScript(const std::function<void(CScriptedDlg&)>& script) {
  CScriptedDlg dlg;
  dlg.m_script = script;
  ASSERT_EQ(dlg.DoModal(), IDOK);
}

// Latches the keys as presses would, in this order.
void Latch(CScriptedDlg& d, const std::vector<int>& ids) {
  for (int id : ids) {
    CKeyButton* pKey = d.GetKey(id);
    // Only the pressed key goes into m_arrPressedKeys, as a plain press; the last field marks it
    // as a lock key, which is what ReleaseLatchedKeys reports when it comes last.
    d.m_arrPressedKeys.Press({id, pKey->m_nVirtKey, true, false, false, pKey->m_bLockKey != FALSE});
    pKey->m_bLatched = TRUE;
    pKey->SetBackColor(kLatchedFace);
    // The partner, the other Shift or Ctrl, is latched and painted but never added to the list, so
    // the checks below show that a release clears partners as well.
    if (pKey->m_pPartner != nullptr) {
      pKey->m_pPartner->m_bLatched = TRUE;
      pKey->m_pPartner->SetBackColor(kLatchedFace);
    }
  }
}

TEST(KeyDisplay, ReleaseNamesTheKeysInPressOrderAndReportsALastLockKey) {
  struct Case {
    std::vector<int> keys;
    bool names;  // a buffer is given
    const char* expected;
    BOOL lockKeyLast;
  };
  // The return value follows only the last key: Shift then CapsLock gives TRUE, CapsLock then A
  // gives FALSE, and no keys give "" and FALSE. A null buffer leaves szNames as initialised.
  const Case cases[] = {
      {{}, true, "", FALSE},
      {{IDC_KEY_LSHIFT, IDC_KEY_A}, true, "Shift+A", FALSE},
      {{IDC_KEY_LSHIFT, IDC_KEY_CAPSLOCK}, true, "Shift+CapsLock", TRUE},
      {{IDC_KEY_CAPSLOCK, IDC_KEY_A}, true, "CapsLock+A", FALSE},
      {{IDC_KEY_LCTRL, IDC_KEY_ALT, IDC_KEY_A}, false, "", FALSE},
  };
  RunScript([&](CScriptedDlg& d) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.expected);
      Latch(d, c.keys);
      char szNames[CTapdeckDlg::kKeyNamesSize] = {};
      EXPECT_EQ(d.ReleaseLatchedKeys(c.names ? szNames : nullptr), c.lockKeyLast);
      EXPECT_STREQ(szNames, c.expected);
      // All cases run one after another in one dialog, so each release must leave the list empty
      // and every listed key idle for the next case.
      EXPECT_TRUE(d.m_arrPressedKeys.IsEmpty());
      for (int id : {IDC_KEY_LSHIFT, IDC_KEY_RSHIFT, IDC_KEY_LCTRL, IDC_KEY_RCTRL, IDC_KEY_ALT,
                     IDC_KEY_A, IDC_KEY_CAPSLOCK}) {
        EXPECT_FALSE(d.GetKey(id)->m_bLatched) << id << " and the partners are released";
        EXPECT_EQ(d.GetKey(id)->m_crBack, kIdleFace) << id;
      }
    }
  });
}

TEST(KeyDisplay, ResetReturnsTheKeyboardToIdleAndLeavesTheKeyStateKey) {
  RunScript([&](CScriptedDlg& d) {
    // NumLock is switched on first, so the reset has to bring the keypad back to its navigation
    // meaning: 7 shows "Home" and sends 0x24.
    d.ApplyNumLockState('1');
    Latch(d, {IDC_KEY_LSHIFT, IDC_KEY_A});
    // Clearing Esc's code shows that the reset assigns the key codes again, giving 0x1B back.
    d.GetKey(IDC_KEY_ESC)->m_nVirtKey = 0;
    d.m_stStatus.SetWindowText("old");
    d.m_bCapsLockOn = true;
    // The state-refresh key's face and the CapsLock flag get values that the reset must leave
    // alone.
    CKeyButton* pKeyState = d.GetKey(IDC_KEY_STATE_REFRESH);
    pKeyState->SetBackColor(RGB(1, 2, 3));

    d.ResetKeyDisplay();
    EXPECT_EQ(GetWindowTextString(d.m_stStatus), "");
    EXPECT_EQ(d.m_stStatus.m_crBack, RGB(248, 248, 255));
    EXPECT_TRUE(d.m_arrPressedKeys.IsEmpty());
    EXPECT_FALSE(d.GetKey(IDC_KEY_A)->m_bLatched);
    EXPECT_EQ(d.GetKey(IDC_KEY_ESC)->m_nVirtKey, 0x1B);
    EXPECT_EQ(d.GetKey(IDC_KEY_LSHIFT)->m_pPartner, d.GetKey(IDC_KEY_RSHIFT));
    EXPECT_EQ(d.GetKey(IDC_KEY_LCTRL)->m_pPartner, d.GetKey(IDC_KEY_RCTRL));
    EXPECT_FALSE(d.GetKey(IDC_KEY_WIN)->m_bSendOnPress) << "the Windows key latches";
    EXPECT_TRUE(d.GetKey(IDC_KEY_CAPSLOCK)->m_bLockKey);
    EXPECT_TRUE(d.GetKey(IDC_KEY_NUMLOCK)->m_bLockKey);
    EXPECT_FALSE(d.m_bNumLockOn);
    EXPECT_EQ(GetWindowTextString(*d.GetKey(IDC_KEY_NUM_7)), "Home");
    EXPECT_EQ(d.GetKey(IDC_KEY_NUM_7)->m_nVirtKey, 0x24);
    EXPECT_EQ(d.GetKey(IDC_KEY_POWER_OFF)->m_crBack, RGB(240, 128, 128));
    EXPECT_EQ(d.GetKey(IDC_KEY_RESTART)->m_crBack, RGB(245, 222, 179));
    EXPECT_FALSE(d.GetKey(IDC_KEY_RESTART)->m_bEnabled);
    EXPECT_EQ(pKeyState->m_crBack, RGB(1, 2, 3)) << "not the reset's";
    EXPECT_TRUE(d.m_bCapsLockOn) << "not the reset's";
  });
}

TEST(KeyDisplay, AnyStateButOneMeansNumLockOff) {
  RunScript([&](CScriptedDlg& d) {
    // On and off states alternate so that each off state follows an on one; every value but '1',
    // '\0' included, means off.
    for (char c : {'1', 'x', '1', '0', '1', '\0'}) {
      d.ApplyNumLockState(c);
      const bool bOn = c == '1';
      EXPECT_EQ(d.m_bNumLockOn, bOn) << c;
      EXPECT_EQ(GetWindowTextString(*d.GetKey(IDC_KEY_NUM_DECIMAL)), bOn ? "." : "Del") << c;
      // Key 5 has no navigation meaning, so it is disabled while NumLock is off.
      EXPECT_EQ(d.GetKey(IDC_KEY_NUM_5)->m_bEnabled, bOn ? TRUE : FALSE) << c;
    }
  });
}

}  // namespace
