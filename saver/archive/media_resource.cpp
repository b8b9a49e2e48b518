/*
 * Points a MemoryArchive view at a "MediaData" resource of the running module; the view stays
 * empty when the resource cannot be found, loaded or locked, or has no bytes.
 */
#include "media_resource.h"

#include <windows.h>

void LoadMediaResource(MemoryArchive* view, unsigned int id) {
  *view = MemoryArchive{};
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id & 0xFFFF), "MediaData");
  if (resource == nullptr) return;
  HGLOBAL loaded = LoadResource(module, resource);
  if (loaded == nullptr) return;
  const DWORD size = SizeofResource(module, resource);
  const void* bytes = LockResource(loaded);
  if (bytes == nullptr || size == 0) return;
  view->data = static_cast<const unsigned char*>(bytes);
  view->size = size;
  view->offset = 0;
}
