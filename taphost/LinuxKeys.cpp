// Backend= on Linux: XTest for an X11 session, uinput for a console or Wayland.
#include <unistd.h>

#include <cstdlib>

#include "taphost/KeyInjector.h"
#include "taphost/UinputKeys.h"
#include "taphost/XTestKeys.h"

namespace {

const char kUinputPath[] = "/dev/uinput";

}  // namespace

const char kKeyInjectorRule[] = "auto、xtest、uinput のどれかにしてください";

bool IsKeyInjectorName(const std::string& strName) {
  return strName == "auto" || strName == "xtest" || strName == "uinput";
}

std::unique_ptr<CKeyInjector> OpenKeyInjector(const std::string& strName, std::string* pError) {
  std::string strChosen = strName;
  if (strName == "auto") {
    const char* pszDisplay = std::getenv("DISPLAY");
    if (pszDisplay != nullptr && *pszDisplay != '\0') {
      strChosen = "xtest";
    } else if (access(kUinputPath, W_OK) == 0) {
      strChosen = "uinput";
    } else {
      *pError =
          "キーを押す方法がありません: DISPLAY がなく（X11 のセッションではない）、"
          "/dev/uinput にも書き込めません";
      return nullptr;
    }
  }
  if (strChosen == "xtest") return OpenXTestKeys(pError);
  return OpenUinputKeys(kUinputPath, pError);
}
