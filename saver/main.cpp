// The saver program: the global managers, the one application object and the program entry.
#include <windows.h>

#include "saver_application.h"

namespace {
// Until the scene lands the saver runs its base behaviour in the mode its command line asks for.
class BaseSaver : public SaverApplication {
 public:
  void SetDefaults() override { forceWindowed = false; }
};

BaseSaver application;
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  ActivateKeyboardLayout(LoadKeyboardLayoutA("00000409", 0), 0);
  application.CreateSaver(instance);
  application.RunSaver();
  return 0;
}
