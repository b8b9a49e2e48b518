/*
 * Holds one constant table entry per vs.1.x mnemonic: its opcode, how many sources follow the
 * destination, whether the first source must name a single component, and, for the matrix macros,
 * how many consecutive registers the second source covers. FindInstruction is a linear scan with
 * an exact name match, so callers must lower-case the mnemonic first.
 */
#include "instruction_table.h"

#include "d3dx8/shader_assembler.h"

namespace d3dx8 {
namespace {

using namespace shader_token;

// matrixRows is the second digit of each macro's name, so m4x3 reads three registers and m3x4
// reads four; nop alone takes no operands.
constexpr InstructionInfo kInstructions[] = {
    {"nop", kNop, 0, SourceKind::Vector, 0},   {"mov", kMov, 1, SourceKind::Vector, 0},
    {"add", kAdd, 2, SourceKind::Vector, 0},   {"sub", kSub, 2, SourceKind::Vector, 0},
    {"mad", kMad, 3, SourceKind::Vector, 0},   {"mul", kMul, 2, SourceKind::Vector, 0},
    {"rcp", kRcp, 1, SourceKind::Scalar, 0},   {"rsq", kRsq, 1, SourceKind::Scalar, 0},
    {"dp3", kDp3, 2, SourceKind::Vector, 0},   {"dp4", kDp4, 2, SourceKind::Vector, 0},
    {"min", kMin, 2, SourceKind::Vector, 0},   {"max", kMax, 2, SourceKind::Vector, 0},
    {"slt", kSlt, 2, SourceKind::Vector, 0},   {"sge", kSge, 2, SourceKind::Vector, 0},
    {"exp", kExp, 1, SourceKind::Scalar, 0},   {"log", kLog, 1, SourceKind::Scalar, 0},
    {"expp", kExpp, 1, SourceKind::Scalar, 0}, {"logp", kLogp, 1, SourceKind::Scalar, 0},
    {"lit", kLit, 1, SourceKind::Vector, 0},   {"dst", kDst, 2, SourceKind::Vector, 0},
    {"frc", kFrc, 1, SourceKind::Vector, 0},   {"m4x4", kM4x4, 2, SourceKind::Vector, 4},
    {"m4x3", kM4x3, 2, SourceKind::Vector, 3}, {"m3x4", kM3x4, 2, SourceKind::Vector, 4},
    {"m3x3", kM3x3, 2, SourceKind::Vector, 3}, {"m3x2", kM3x2, 2, SourceKind::Vector, 2},
};

}  // namespace

const InstructionInfo* FindInstruction(std::string_view lowerMnemonic) {
  for (const InstructionInfo& info : kInstructions) {
    // The match is exact, so "MOV" is not found.
    if (info.mnemonic == lowerMnemonic) return &info;
  }
  return nullptr;
}

}  // namespace d3dx8
