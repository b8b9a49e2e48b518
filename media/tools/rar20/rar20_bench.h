// Packs a fixed corpus made at run time and compares size and extraction speed with zlib.
#pragma once

int RunArchiveBenchmark();

// Times look-ups of a kept entry alone and while another thread prepares an archive, the
// preparation of an archive whose entries exceed what is kept, and how soon a stopped
// preparation ends.
int RunPreparationBenchmark();
