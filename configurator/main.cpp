// "Configure Orvanta 3D Halden.exe": the saver's settings dialog.
#include <windows.h>

#include <exception>
#include <string>

#include "config.h"

namespace {
// What escapes the message loop is shown the way the class library shows an exception: its
// message in a box with the program's title.
void ShowException(const char* message) {
  MessageBoxA(nullptr, message, "Configure Orvanta 3D Halden", MB_OK | MB_ICONERROR);
}
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    TZentraApp* ZentraApp = new TZentraApp();
    ZentraApp->CreateForm();
    ShowWindow(ZentraApp->Handle(), SW_SHOWNORMAL);
    UpdateWindow(ZentraApp->Handle());
    // The keyboard starts on the strip of tabs.
    SetFocus(ZentraApp->PageControl1.StripHandle());
    ZentraApp->Run();
  } catch (const std::exception& error) {
    ShowException(error.what());
  } catch (...) {
    ShowException("");
  }
  return 0;
}
