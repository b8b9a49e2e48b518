#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int32_t kErrorNoDirect3D = static_cast<int32_t>(0x82000001u);
inline constexpr int32_t kErrorNoCompatibleDevices = static_cast<int32_t>(0x82000003u);
inline constexpr size_t kDirect3DErrorTextSize = 512;

// The framework's fixed message for a status code, its lines joined with line feeds (none after
// the last line). Codes without a message of their own give "Generic application error.".
void FormatDirect3DError(int32_t code, char (&text)[kDirect3DErrorTextSize]);
