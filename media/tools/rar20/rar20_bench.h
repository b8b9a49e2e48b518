// Packs a fixed corpus made at run time and compares size and extraction speed with zlib.
#pragma once

int RunArchiveBenchmark();
