// The message pump of the test programs' own thread.
#pragma once

// Dispatches every message waiting for this thread.
void PumpMessages();
