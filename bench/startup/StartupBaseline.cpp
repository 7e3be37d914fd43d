// The start-up bench's baseline: a bare program that shows Tapdeck's main dialog template,
// built with Tapdeck's resources (template, icon, manifest) and importing the same
// libraries, but doing nothing else.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include "linkwire/Linkwire.h"
#include "resources/resource.h"

namespace {

INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_CLOSE) ::EndDialog(hWnd, 0);
  return FALSE;
}

// Never called: their addresses make the program import the libraries Tapdeck imports.
[[gnu::used]] void* const kImported[] = {
    reinterpret_cast<void*>(&::InitCommonControlsEx), reinterpret_cast<void*>(&::ShellExecuteA),
    reinterpret_cast<void*>(&::GetStockObject), reinterpret_cast<void*>(&CreateCLinkwire)};

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  return static_cast<int>(
      ::DialogBoxParamA(hInstance, MAKEINTRESOURCEA(IDD_TAPDECK_DIALOG), nullptr, DialogProc, 0));
}
