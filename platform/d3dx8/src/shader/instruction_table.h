// The vs.1.x instructions: mnemonic, opcode and operand shape.
#pragma once

#include <cstdint>
#include <string_view>

namespace d3dx8 {

enum class SourceKind {
  Vector,  // any swizzle
  Scalar,  // one component: a replicate swizzle (w when none is given)
};

struct InstructionInfo {
  std::string_view mnemonic;
  std::uint32_t opcode;
  unsigned sourceCount;  // operands after the destination
  SourceKind firstSource;
  unsigned matrixRows;  // macros m4x4 etc.: registers read from the second source, 0 otherwise
};

// Looks the mnemonic up (lower case). nullptr when there is no such instruction.
const InstructionInfo* FindInstruction(std::string_view lowerMnemonic);

}  // namespace d3dx8
