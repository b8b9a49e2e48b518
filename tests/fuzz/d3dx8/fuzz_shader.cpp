// Any text as vertex shader source.
#include <cstddef>
#include <cstdint>

#include "d3dx8/shader_assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  d3dx8::ShaderAssembly out;
  const bool ok = d3dx8::AssembleVertexShader(reinterpret_cast<const char*>(data), size, out);
  // Success gives a version and an end token and no errors; failure gives errors and no tokens.
  if (ok && (out.tokens.size() < 2 || !out.errors.empty() || out.tokens.back() != 0x0000FFFF)) __builtin_trap();
  if (!ok && (out.errors.empty() || !out.tokens.empty())) __builtin_trap();
  return 0;
}
