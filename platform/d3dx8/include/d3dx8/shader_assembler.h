// Vertex shader assembler: vs.1.0 / vs.1.1 text into the Direct3D 8 shader token stream.
// Portable: no windows.h; the token values are defined here (they equal Direct3D 8's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3dx8 {

namespace shader_token {
inline constexpr std::uint32_t kVertexShaderVersion10 = 0xFFFE0100;
inline constexpr std::uint32_t kVertexShaderVersion11 = 0xFFFE0101;
inline constexpr std::uint32_t kEnd = 0x0000FFFF;
inline constexpr std::uint32_t kParameter = 0x80000000;  // set in every parameter token
inline constexpr std::uint32_t kRegisterTypeShift = 28;
inline constexpr std::uint32_t kWriteMaskShift = 16;  // destination: x 1, y 2, z 4, w 8
inline constexpr std::uint32_t kWriteMaskAll = 0x000F0000;
inline constexpr std::uint32_t kSwizzleShift = 16;  // source: 2 bits per component
inline constexpr std::uint32_t kSwizzleIdentity = 0x00E40000;
inline constexpr std::uint32_t kSourceNegate = 0x01000000;
inline constexpr std::uint32_t kRelativeAddress = 0x00002000;  // c[a0.x + n]
// Declaration token that loads constants: type 4 in bits 29-31, count in 25-28, register.
inline constexpr std::uint32_t kDeclarationConstant = 0x80000000;
inline constexpr std::uint32_t kDeclarationConstantCountShift = 25;

enum RegisterType : std::uint32_t {
  kTemp = 0,
  kInput = 1,
  kConst = 2,
  kAddress = 3,
  kRasterOut = 4,     // oPos 0, oFog 1, oPts 2
  kAttributeOut = 5,  // oD0, oD1
  kTexCoordOut = 6,   // oT0 .. oT7
};

enum Opcode : std::uint32_t {
  kNop = 0,
  kMov = 1,
  kAdd = 2,
  kSub = 3,
  kMad = 4,
  kMul = 5,
  kRcp = 6,
  kRsq = 7,
  kDp3 = 8,
  kDp4 = 9,
  kMin = 10,
  kMax = 11,
  kSlt = 12,
  kSge = 13,
  kExp = 14,
  kLog = 15,
  kLit = 16,
  kDst = 17,
  kFrc = 19,
  kM4x4 = 20,
  kM4x3 = 21,
  kM3x4 = 22,
  kM3x3 = 23,
  kM3x2 = 24,
  kExpp = 78,
  kLogp = 79,
};
}  // namespace shader_token

struct ShaderAssembly {
  std::vector<std::uint32_t> tokens;     // version, instructions, end token
  std::vector<std::uint32_t> constants;  // declaration tokens for the def statements
  std::string errors;                    // one line per error: "shader(LINE): error: ..."
};

// Register limits of vs.1.1.
inline constexpr unsigned kTempRegisters = 12;
inline constexpr unsigned kInputRegisters = 16;
inline constexpr unsigned kConstRegisters = 256;
inline constexpr unsigned kTexCoordOutputs = 8;

// Assembles the text (length bytes, or up to a zero byte). Returns true when the text is a
// valid shader; otherwise false with the errors, each naming its line.
bool AssembleVertexShader(const char* text, std::size_t length, ShaderAssembly& out);

}  // namespace d3dx8
