// The standard controls, as objects bound to the controls of a dialog template.
#pragma once

#include "framework/String.h"
#include "framework/Wnd.h"

class CButton : public CWnd {
 public:
  // The state of a check box or radio button: BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE.
  int GetCheck() { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
  // Paints an owner-draw button; reached through the parent's WM_DRAWITEM.
  virtual void DrawItem(LPDRAWITEMSTRUCT pDIS);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CStatic : public CWnd {};

class CEdit : public CWnd {
 public:
  void LimitText(int nChars) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
  void SetSel(int nStart, int nEnd) { SendMessage(EM_SETSEL, static_cast<WPARAM>(nStart), nEnd); }
  // Puts text in place of the selection, the caret after it; the box keeps nothing to undo.
  void ReplaceSel(const char* text) {
    SendMessage(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  }
};

class CComboBox : public CWnd {
 public:
  // The item shows text without a lead byte that ends it alone (WholeCharacters).
  int AddString(const char* text) {
    return static_cast<int>(
        SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WholeCharacters(text).c_str())));
  }
  int InsertString(int nIndex, const char* text) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex),
                                        reinterpret_cast<LPARAM>(WholeCharacters(text).c_str())));
  }
  int DeleteString(int nIndex) {
    return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(nIndex)));
  }
  int GetCount() { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  int SetCurSel(int nIndex) {
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nIndex)));
  }
  // Copies item nIndex into buffer (which must hold GetLBTextLen + 1 bytes); CB_ERR if none.
  int GetLBTextLen(int nIndex) {
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)));
  }
  int GetLBText(int nIndex, char* buffer) {
    return static_cast<int>(
        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(buffer)));
  }
};
