// The message pump of the test programs' own thread.
#pragma once

// Dispatches every message waiting for this thread.
void PumpMessages();

// Takes every WM_QUIT off this thread's queue (closing a main window posts one), so that no
// later message loop of the test program ends on it.
void DropQuitMessages();
