// Test stand-in for the system's "MPR.DLL": PwdChangePasswordA records its arguments in a file
// beside the test program, since the library is unloaded right after the call.
#include <windows.h>

#include <cstdio>

extern "C" __declspec(dllexport) DWORD WINAPI
    PwdChangePasswordA(LPCSTR provider, HWND parent, DWORD reserved1, DWORD reserved2) {
  FILE* record = std::fopen("mpr_standin_record.txt", "w");
  if (record != nullptr) {
    std::fprintf(record, "%s %lld %lu %lu", provider != nullptr ? provider : "(null)",
                 static_cast<long long>(reinterpret_cast<INT_PTR>(parent)), reserved1, reserved2);
    std::fclose(record);
  }
  return 0;
}
