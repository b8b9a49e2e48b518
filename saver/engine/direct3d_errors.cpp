/*
 * Maps a status code to its fixed English message by a linear search of a table, falling back to a
 * generic message, and joins the message's lines with line feeds into the caller's 512-byte
 * buffer.
 */
#include "direct3d_errors.h"

#include <cstring>

namespace {
struct ErrorMessage {
  uint32_t code;
  const char* lines[5];
};

// Each entry holds up to five lines; the unused ones are null, which ends the joining loop.
constexpr ErrorMessage kMessages[] = {
    {0x82000001u,
     {"Could not initialize Direct3D. You may", "want to check that the latest version of",
      "DirectX is correctly installed on your", "system."}},
    {0x82000003u, {"Could not find any compatible Direct3D", "devices."}},
    {0x82000004u,
     {"This program cannot run in a desktop", "window with the current display settings.",
      "Please change your desktop settings to a", "16- or 32-bit display mode and re-run this", "program."}},
    {0x82000005u, {"No hardware-accelerated Direct3D devices", "were found."}},
    {0x82000006u,
     {"This program requires functionality that is", "not available on your Direct3D hardware", "accelerator."}},
    {0x82000007u, {"Your Direct3D hardware accelerator cannot", "render into a window."}},
    {0x82000008u,
     {"Your Direct3D hardware accelerator cannot", "render into a window with the current",
      "desktop display settings."}},
    {0x82000009u,
     {"This program requires functionality that is", "not available on your Direct3D hardware",
      "accelerator with the current desktop display", "settings."}},
    {0x8200000Au, {"A D3D object has a non-zero reference", "count (meaning things were not properly", "cleaned up."}},
    {0x8200000Bu, {"Could not load required media."}},
    {0x8200000Cu, {"Could not reset the Direct3D device."}},
    {0x8007000Eu, {"Not enough memory."}},
    {0x8876017Cu, {"Not enough video memory."}},
};

constexpr ErrorMessage kGenericMessage = {0, {"Generic application error."}};
}  // namespace

void FormatDirect3DError(int32_t code, char (&text)[kDirect3DErrorTextSize]) {
  const ErrorMessage* message = &kGenericMessage;
  for (const ErrorMessage& candidate : kMessages) {
    // The comparison is done on unsigned values, so a negative int32_t code matches the entry with
    // the same bits.
    if (candidate.code == static_cast<uint32_t>(code)) message = &candidate;
  }
  size_t used = 0;
  text[0] = '\0';
  for (const char* line : message->lines) {
    if (line == nullptr) break;
    const size_t separator = used > 0 ? 1 : 0;
    const size_t length = std::strlen(line);
    // The check leaves room for the separator and the terminating zero; a line that would not fit
    // is dropped with every line after it, so the text holds only whole lines, e.g. 40 used plus 1
    // plus 41 gives 82, far under 512.
    if (used + separator + length >= sizeof(text)) break;
    if (separator != 0) text[used++] = '\n';
    std::memcpy(text + used, line, length);
    used += length;
    text[used] = '\0';
  }
}
