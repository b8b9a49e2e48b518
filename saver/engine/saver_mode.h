#pragma once
#include <cstdint>

// The saver's run mode, chosen by its command line.
enum SaverMode : int32_t {
  Configure = 0,
  Preview = 1,
  Full = 2,
  Test = 3,
  ChangePassword = 4,
};
