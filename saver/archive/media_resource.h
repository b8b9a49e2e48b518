// The saver's embedded media archives: resources of type "MediaData" in its own program file.
#pragma once

#include "archive_reader.h"

// Fills view with the bytes of the "MediaData" resource whose numeric id is the low 16 bits of
// id, in the running program's module, at offset 0. A missing resource gives an empty view.
// The bytes belong to the module and are never freed.
void LoadMediaResource(MemoryArchive* view, unsigned int id);
