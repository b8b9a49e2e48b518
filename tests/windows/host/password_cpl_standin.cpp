// Test stand-in for the system's "PASSWORD.CPL": VerifyScreenSavePwd refuses the first call and
// accepts every later one. While it runs it sends a click to its owner window, as a click on
// another monitor's window would arrive during the real dialog, and keeps what that returned.
#include <windows.h>

namespace {
int calls = 0;
HWND lastOwner = nullptr;
LRESULT nestedResult = -1;
}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND owner) {
  ++calls;
  lastOwner = owner;
  nestedResult = SendMessageA(owner, WM_LBUTTONDOWN, 0, 0);
  return calls > 1 ? TRUE : FALSE;
}

extern "C" __declspec(dllexport) int StandInCalls() { return calls; }
extern "C" __declspec(dllexport) HWND StandInLastOwner() { return lastOwner; }
extern "C" __declspec(dllexport) LRESULT StandInNestedResult() { return nestedResult; }
