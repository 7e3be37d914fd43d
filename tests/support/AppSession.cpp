/*
 * Starts a reference server with the permit ID added to its options. It writes Tapdeck.ini as
 * given and a Tapline.ini whose profile 1 points at the server's loopback port with that ID. Start
 * then launches the program and waits for its window, which Status and Face read.
 */
#include "tests/support/AppSession.h"

#include <cstdio>
#include <utility>

#include "resources/resource.h"
#include "tests/support/Pixels.h"

namespace {

std::vector<std::string> WithPermitId(std::vector<std::string> options, const char* pszPermitId) {
  options.push_back("--permit-id");
  options.push_back(pszPermitId);
  return options;
}

}  // namespace

CAppSession::CAppSession(std::vector<std::string> serverOptions, const std::string& strTapdeck,
                         const char* pszPermitId)
    : m_server(WithPermitId(std::move(serverOptions), pszPermitId)) {
  char szTapline[256];
  std::snprintf(szTapline, sizeof(szTapline),
                "[CommProp01]\r\nIpVersion=0\r\nHostName=127.0.0.1\r\nPortNumber=%u\r\n"
                "ConnWaitTime=10\r\nCommWaitTime=10\r\nPermitId=%s\r\n",
                static_cast<unsigned>(m_server.Port()), pszPermitId);
  m_app.WriteFile("Tapdeck.ini", strTapdeck);
  m_app.WriteFile("Tapline.ini", szTapline);
}

bool CAppSession::Start() {
  // Port 0 means the server did not come up.
  if (m_server.Port() == 0 || !m_app.Launch()) return false;
  m_hMain = m_app.WaitForMainWindow();
  return m_hMain != nullptr;
}

std::string CAppSession::Status() const { return CAppDriver::WindowText(Item(IDC_STATUS)); }

COLORREF CAppSession::Face(int nId) const {
  // One pixel near the lower edge, away from the caption.
  const Image shot = CaptureScreen(Item(nId));
  return shot.At(2, shot.height - 3);
}

bool CAppSession::WaitFace(int nId, COLORREF cr) const {
  return CAppDriver::WaitUntil([&] { return Face(nId) == cr; }, 5000);
}
