// Stand-in launch library without the start export: the launcher must fall back to the system.
#include <windows.h>

extern "C" __declspec(dllexport) int __stdcall fgSomethingElse() { return 0; }
