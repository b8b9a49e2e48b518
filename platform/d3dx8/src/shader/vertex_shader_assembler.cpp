// vs.1.0 / vs.1.1 assembler. The text is read statement by statement (one per line);
// comments run from ';' or "//" to the end of the line, or between "/*" and "*/".
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "d3dx8/shader_assembler.h"
#include "instruction_table.h"
#include "operand_parser.h"

namespace d3dx8 {
namespace {

using namespace shader_token;

std::uint32_t DestinationToken(const Operand& d) {
  // The register number sits in the low bits without a mask; ParseRegister's range checks keep it
  // inside that field.
  return kParameter | d.type << kRegisterTypeShift | d.mask << kWriteMaskShift | d.number;
}

std::uint32_t SourceToken(const Operand& s) {
  // For c[a0.x + n] the relative flag is set and n goes in the number field.
  return kParameter | s.type << kRegisterTypeShift | s.swizzle << kSwizzleShift | (s.negate ? kSourceNegate : 0) |
         (s.relative ? kRelativeAddress : 0) | s.number;
}

bool IsReplicate(const Operand& s) {
  // Replicate means all four 2-bit fields are equal: ".y" gives 0x55, while the default 0xE4
  // (x,y,z,w) does not replicate.
  const std::uint32_t first = s.swizzle & 3;
  return s.swizzle == (first | first << 2 | first << 4 | first << 6);
}

// Concatenates message parts (avoids a false -Wrestrict warning of GCC 12 on literal + string).
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

// ".xyz" for the mask 0x7.
std::string MaskText(std::uint32_t mask) {
  std::string text = ".";
  for (unsigned i = 0; i < 4; ++i) {
    // Example: 0x3 gives ".xy".
    if (mask & 1u << i) text.push_back("xyzw"[i]);
  }
  return text;
}

bool SameRegister(const Operand& a, const Operand& b) {
  // The relative flag must match too, so c[a0.x + 3] and c3 count as different registers.
  return a.type == b.type && a.number == b.number && a.relative == b.relative;
}

// Collects tokens, constants and error text into the caller's ShaderAssembly as statements arrive
// one at a time. Finish must be called once after the last statement to add the end token. An
// error does not stop the assembly, so later lines are still checked and reported, and Failed
// tells the caller to discard the output.
class Assembler {
 public:
  explicit Assembler(ShaderAssembly& out) : out_(out) {}

  void Statement(unsigned line, std::string_view text) {
    StatementCursor cursor(text);
    // Blank and comment-only lines are skipped and never count as the version.
    if (cursor.AtEnd()) return;
    const std::size_t start = cursor.position_;
    const std::string mnemonic = cursor.ReadWord();
    // The first non-empty statement is the version. It is read from the raw text, because ReadWord
    // stops at the '.' in "vs.1.1".
    if (!haveVersion_) {
      Version(line, text.substr(start));
      return;
    }
    if (mnemonic == "vs") {
      Error(line, "the version may only be given once");
      return;
    }
    if (mnemonic == "def") {
      Define(line, cursor);
      return;
    }
    // ReadWord has already lower-cased the mnemonic, as FindInstruction expects.
    const InstructionInfo* info = FindInstruction(mnemonic);
    if (info == nullptr) {
      Error(line, mnemonic.empty() ? "expected an instruction" : Join({"unknown instruction '", mnemonic, "'"}));
      return;
    }
    Instruction(line, *info, cursor);
  }

  void Finish() {
    // Version sets haveVersion_ even when the version is bad, so this fires only when no line held
    // any statement.
    if (!haveVersion_) Error(1, "missing version statement (vs.1.0 or vs.1.1)");
    // Appended even on failure; AssembleVertexShader clears the tokens afterward.
    out_.tokens.push_back(kEnd);
  }

  void Error(unsigned line, const std::string& message) {
    // Messages add up, one per line, such as "shader(3): error: bad swizzle".
    out_.errors += Join({"shader(", std::to_string(line), "): error: ", message, "\n"});
    failed_ = true;
  }

  bool Failed() const { return failed_; }

 private:
  void Version(unsigned line, std::string_view text) {
    std::string version;
    for (char c : text) {
      // Drops spaces, tabs and CR and lower-cases ASCII, so "VS.1.1" and "vs . 1 . 1" are both
      // accepted.
      if (c != ' ' && c != '\t' && c != '\r') version.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    }
    if (version == "vs.1.0" || version == "vs_1_0") {
      minor_ = 0;
    } else if (version == "vs.1.1" || version == "vs_1_1") {
      minor_ = 1;
    } else {
      Error(line, "expected the version vs.1.0 or vs.1.1 before any instruction");
      haveVersion_ = true;  // report that once; go on checking the rest
      failed_ = true;
      // With the 1.1 token, and minor_ still at its default of 1, the rest of the text is checked
      // under the vs.1.1 rules.
      out_.tokens.push_back(kVertexShaderVersion11);
      return;
    }
    haveVersion_ = true;
    out_.tokens.push_back(minor_ == 0 ? kVertexShaderVersion10 : kVertexShaderVersion11);
  }

  // def cN, x, y, z, w: a constant loaded through the shader declaration.
  void Define(unsigned line, StatementCursor& cursor) {
    Operand target;
    std::string error = ParseSource(cursor, false, target);
    // The target must be a plain cN: no minus, no swizzle and no a0-relative index.
    // addressRegisterAllowed is false, so a0 is refused as well.
    if (error.empty() && (target.type != kConst || target.relative || target.swizzleLength != 0 || target.negate)) {
      error = "def needs a constant register";
    }
    float values[4] = {0, 0, 0, 0};
    for (float& value : values) {
      if (!error.empty()) break;
      // Each of the four values must follow a comma: "def c0, 1, 0, 0, 1".
      if (!cursor.Match(',')) error = "def needs four values";
      if (error.empty()) error = ParseFloat(cursor, value);
    }
    if (error.empty() && !cursor.AtEnd()) error = "unexpected text after the statement";
    if (!error.empty()) {
      Error(line, error);
      return;
    }
    // Constants go into their own stream: one declaration token that holds a count of 1 and the
    // register number, then the four floats.
    out_.constants.push_back(kDeclarationConstant | 1u << kDeclarationConstantCountShift | target.number);
    for (float value : values) {
      std::uint32_t bits;
      // memcpy copies the float's bits into the token unchanged.
      std::memcpy(&bits, &value, sizeof bits);
      out_.constants.push_back(bits);
    }
  }

  void Instruction(unsigned line, const InstructionInfo& info, StatementCursor& cursor) {
    const bool addressAllowed = minor_ >= 1;
    // At most the opcode, one destination and three sources, which is five tokens; the unused
    // entries start at zero.
    std::uint32_t tokens[5] = {info.opcode};
    unsigned count = 1;
    Operand destination;
    Operand sources[3];
    std::string error;
    // nop reads no operands, so any text after it fails the AtEnd check below.
    if (info.opcode != kNop) {
      error = ParseDestination(cursor, addressAllowed, destination);
      for (unsigned i = 0; error.empty() && i < info.sourceCount; ++i) {
        if (!cursor.Match(',')) {
          // For example "'mad' needs 4 operands".
          error = Join({"'", info.mnemonic, "' needs ", std::to_string(info.sourceCount + 1), " operands"});
        } else {
          error = ParseSource(cursor, addressAllowed, sources[i]);
        }
      }
    }
    if (error.empty() && !cursor.AtEnd()) error = "unexpected text after the operands";
    // CheckRules may change the destination mask and the first source's swizzle, so it must run
    // before the tokens are built.
    if (error.empty()) error = CheckRules(info, destination, sources);
    if (!error.empty()) {
      Error(line, error);
      return;
    }
    if (info.opcode != kNop) {
      tokens[count++] = DestinationToken(destination);
      for (unsigned i = 0; i < info.sourceCount; ++i) tokens[count++] = SourceToken(sources[i]);
    }
    // Tokens are appended only when the whole statement is valid.
    out_.tokens.insert(out_.tokens.end(), tokens, tokens + count);
  }

  std::string CheckRules(const InstructionInfo& info, Operand& destination, Operand* sources) const {
    if (info.opcode == kNop) return {};
    // A mask of 1 is .x only, as in "mov a0.x, r0.x".
    if (destination.type == kAddress && (info.opcode != kMov || destination.mask != 1)) {
      return "the address register is written only by 'mov a0.x, ...'";
    }
    if (info.firstSource == SourceKind::Scalar) {
      if (sources[0].swizzleLength == 0) {
        // So "rcp r0, r1" reads r1.w.
        sources[0].swizzle = 0xFF;  // w when no component is named
      } else if (!IsReplicate(sources[0])) {
        return Join({"'", info.mnemonic, "' needs a single-component source (.x, .y, .z or .w)"});
      }
    }
    if (info.matrixRows != 0) {
      const Operand& matrix = sources[1];
      if (matrix.negate || matrix.swizzleLength != 0) return "the matrix operand takes no swizzle or negation";
      // Example: "m4x4 r0, v0, c4" reads c4 through c7, so it needs 4 + 4 <= kConstRegisters. Any
      // other type here is an input, since ParseSource refuses outputs and a0.
      const std::uint32_t limit = matrix.type == kConst  ? kConstRegisters
                                  : matrix.type == kTemp ? kTempRegisters
                                                         : kInputRegisters;
      if (matrix.number + info.matrixRows > limit) return "the matrix runs past the last register";
      // Only a temp can be both, because inputs and constants cannot be written.
      if (SameRegister(destination, sources[0]) && destination.type == kTemp) {
        return "the destination of a matrix instruction cannot be its vector operand";
      }
      // A macro with fewer than four rows writes one component per row, and Direct3D requires
      // exactly that write mask (m4x3 and m3x3 .xyz, m3x2 .xy); a validating runtime refuses
      // any other. Without a mask in the text the macro's own is written.
      const std::uint32_t rowsMask = (1u << info.matrixRows) - 1;
      // Example: m3x2 with no mask gets rowsMask 0x3, which is .xy. m4x4 has a rowsMask of 0xF and
      // takes any mask.
      if (info.matrixRows < 4 && !destination.maskGiven) {
        destination.mask = rowsMask;
      } else if (info.matrixRows < 4 && destination.mask != rowsMask) {
        return Join({"'", info.mnemonic, "' writes ", MaskText(rowsMask), " only"});
      }
    }
    // Each instruction reads at most one constant and one input register.
    const Operand* constant = nullptr;
    const Operand* input = nullptr;
    // Reading the same register twice counts once: "add r0, c1, c1" passes, while "add r0, c1, c2"
    // fails. For a matrix macro only its first register is compared.
    for (unsigned i = 0; i < info.sourceCount; ++i) {
      const Operand& s = sources[i];
      const Operand** seen = s.type == kConst ? &constant : s.type == kInput ? &input : nullptr;
      if (seen == nullptr) continue;
      if (*seen != nullptr && !SameRegister(**seen, s)) {
        return s.type == kConst ? "more than one constant register read in one instruction"
                                : "more than one input register read in one instruction";
      }
      *seen = &s;
    }
    return {};
  }

  ShaderAssembly& out_;
  bool haveVersion_ = false;
  bool failed_ = false;
  // Stays at 1 after a bad version, so later statements may use a0.
  unsigned minor_ = 1;
};

}  // namespace

bool AssembleVertexShader(const char* text, std::size_t length, ShaderAssembly& out) {
  // Resets the output, so nothing from an earlier call remains.
  out = ShaderAssembly{};
  if (text == nullptr) length = 0;
  // The text ends at the first NUL within length, so a length that counts a terminator still
  // works.
  if (const void* zero = length > 0 ? std::memchr(text, 0, length) : nullptr) {
    length = static_cast<std::size_t>(static_cast<const char*>(zero) - text);
  }
  Assembler assembler(out);
  unsigned line = 1;
  bool inBlockComment = false;
  std::string statement;
  std::size_t i = 0;
  // The pass at i == length reads a made-up '\n', so a last line without a newline is still
  // assembled.
  while (i <= length) {
    const char c = i < length ? text[i] : '\n';
    const char next = i + 1 < length ? text[i + 1] : '\0';
    if (inBlockComment) {
      if (c == '*' && next == '/') {
        inBlockComment = false;
        i += 2;
        continue;
      }
      if (c == '\n') {
        assembler.Statement(line, statement);
        statement.clear();
        ++line;
      }
      ++i;
      continue;
    }
    if (c == '/' && next == '*') {
      inBlockComment = true;
      i += 2;
      continue;
    }
    if (c == ';' || (c == '/' && next == '/')) {
      while (i < length && text[i] != '\n') ++i;  // to the end of the line
      continue;
    }
    if (c == '\n') {
      assembler.Statement(line, statement);
      statement.clear();
      ++line;
      ++i;
      continue;
    }
    // CR becomes a space, so CRLF text reads like LF text.
    statement.push_back(c == '\r' ? ' ' : c);
    ++i;
  }
  // line has already moved past the last line with the final made-up newline, so line - 1 is the
  // last line.
  if (inBlockComment) assembler.Error(line - 1, "comment not closed");
  assembler.Finish();
  if (assembler.Failed()) {
    // On failure the tokens and constants are emptied, but errors are kept.
    out.tokens.clear();
    out.constants.clear();
    return false;
  }
  return true;
}

}  // namespace d3dx8
