// A file read whole into memory.
#pragma once

#include <vector>

// True with every byte of the file in `bytes` (an empty file gives no bytes); false, with no
// bytes, when the file cannot be opened or read whole. Other programs may read it meanwhile.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes);
