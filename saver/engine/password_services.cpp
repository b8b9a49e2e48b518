// The Windows 9x screen-saver password check and the password change of the /a mode.
#include "registry_values.h"
#include "saver_application.h"

namespace {
using PwdChangePasswordFunction = DWORD(WINAPI*)(LPCSTR provider, HWND parent, DWORD reserved1, DWORD reserved2);
}  // namespace

void SaverApplication::SetUpPasswordHook() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof(version);
  GetVersionExA(&version);
  // isWindows9x is set in every mode before the early return; the hook needs Full mode, Windows 9x
  // and a non-zero ScreenSaveUsePassword.
  isWindows9x = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 1 : 0;
  if (mode != Full || isWindows9x == 0) return;

  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  uint32_t usePassword = 0;
  const bool read = QueryRegistryDword(key, "ScreenSaveUsePassword", usePassword);
  RegCloseKey(key);
  if (!read || usePassword == 0) return;

  // The library stays loaded in passwordLibrary; when it fails to load, verifyPassword is not
  // assigned here.
  passwordLibrary = LoadLibraryA("PASSWORD.CPL");
  if (passwordLibrary != nullptr) {
    verifyPassword = reinterpret_cast<VerifyScreenSavePwdFunction>(
        reinterpret_cast<void*>(GetProcAddress(passwordLibrary, "VerifyScreenSavePwd")));
  }
}

void SaverApplication::RunPasswordChange() {
  // MPR.DLL is loaded only for this call and freed afterwards; the dialog's parent is parentWindow
  // and its result is ignored.
  HMODULE library = LoadLibraryA("MPR.DLL");
  if (library == nullptr) return;
  auto changePassword = reinterpret_cast<PwdChangePasswordFunction>(
      reinterpret_cast<void*>(GetProcAddress(library, "PwdChangePasswordA")));
  if (changePassword != nullptr) changePassword("SCRSAVE", parentWindow, 0, 0);
  FreeLibrary(library);
}
