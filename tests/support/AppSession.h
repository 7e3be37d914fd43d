// Tapdeck.exe run against a reference server of its own: the server, the program in a
// fresh folder whose Tapline.ini holds one profile for that server, and what tests read
// off the running window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/AppDriver.h"
#include "tests/support/KeyServerProcess.h"

class CAppSession {
 public:
  // The server takes serverOptions and checks the identifier pszPermitId, which profile 1
  // sends; strTapdeck is the program's Tapdeck.ini.
  CAppSession(std::vector<std::string> serverOptions, const std::string& strTapdeck,
              const char* pszPermitId);

  // Starts the program; false when the server or the window did not come up.
  bool Start();

  CAppDriver& App() { return m_app; }
  CKeyServerProcess& Server() { return m_server; }
  const CKeyServerProcess& Server() const { return m_server; }
  HWND Main() const { return m_hMain; }
  HWND Item(int nId) const { return ::GetDlgItem(m_hMain, nId); }

  std::string Status() const;
  // The face colour of a key, away from its caption, as the screen shows it.
  COLORREF Face(int nId) const;
  bool WaitFace(int nId, COLORREF cr) const;

 private:
  CKeyServerProcess m_server;
  CAppDriver m_app;
  HWND m_hMain = nullptr;
};
