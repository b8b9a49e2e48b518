#pragma once
// Direct3D 8 values that mingw-w64's d3d8 headers leave out, each with the number Direct3D 8 gives it.
#include <d3d8.h>

#ifndef D3DSGR_NO_CALIBRATION
#define D3DSGR_NO_CALIBRATION 0x00000000L
#endif
#ifndef D3DSGR_CALIBRATE
#define D3DSGR_CALIBRATE 0x00000001L
#endif
