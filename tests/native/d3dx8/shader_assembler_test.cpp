// The vs.1.x assembler: the car shader's tokens, every instruction, operand forms, comments
// and the errors with their line numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "car_shader_text.h"
#include "d3dx8/shader_assembler.h"

namespace {

using Tokens = std::vector<std::uint32_t>;

// The return value is dropped; the tests read the tokens and the error text instead.
d3dx8::ShaderAssembly Assemble(const std::string& text) {
  d3dx8::ShaderAssembly out;
  d3dx8::AssembleVertexShader(text.data(), text.size(), out);
  return out;
}

// The tokens of the single instruction in "vs.1.1\n" + line.
Tokens InstructionTokens(const std::string& line) {
  // The version token is stripped from the front and the end token from the back, leaving the one
  // instruction.
  const d3dx8::ShaderAssembly out = Assemble("vs.1.1\n" + line + "\n");
  EXPECT_TRUE(out.errors.empty()) << line << ": " << out.errors;
  // A failed assembly leaves no tokens, so fewer than two gives an empty run and the caller's size
  // check fails instead of reading out of range.
  if (out.tokens.size() < 2) return {};
  return Tokens(out.tokens.begin() + 1, out.tokens.end() - 1);
}

TEST(ShaderAssembler, CarShaderAssemblesToTheExpectedTokens) {
  // The same length is passed to the assembler, so the text must be exactly these bytes.
  ASSERT_EQ(362u, std::strlen(kCarShaderText));
  d3dx8::ShaderAssembly out;
  ASSERT_TRUE(d3dx8::AssembleVertexShader(kCarShaderText, std::strlen(kCarShaderText), out)) << out.errors;
  EXPECT_TRUE(out.errors.empty());
  EXPECT_TRUE(out.constants.empty());
  // Register tokens set bit 31 and carry the register type in bits 28 to 30, a write mask in bits
  // 16 to 19 or a swizzle of 2 bits per component in bits 16 to 23, negation as 0x01000000 and the
  // index in the low bits: 0xA0E40004 is c4 read as .xyzw.
  const Tokens& t = out.tokens;
  // 22 instructions, 15 of them 4 tokens long, 6 of them 3 tokens long and the mad 5 tokens long,
  // make 83; the version and end tokens bring it to 85.
  ASSERT_EQ(85u, t.size());
  // 0xFFFE0100 is the vertex shader version 1.0 and 0x0000FFFF the end token.
  EXPECT_EQ(0xFFFE0100u, t.front());
  EXPECT_EQ(0x0000FFFFu, t.back());
  // m4x4 oPos, v0, c4
  EXPECT_EQ((Tokens{0x14, 0xC00F0000, 0x90E40000, 0xA0E40004}), Tokens(t.begin() + 1, t.begin() + 5));
  // m3x3 r1, v3, c8: the macro's own write mask .xyz
  EXPECT_EQ((Tokens{0x17, 0x80070001, 0x90E40003, 0xA0E40008}), Tokens(t.begin() + 9, t.begin() + 13));
  // add r3, -r0, c2
  EXPECT_EQ((Tokens{0x02, 0x800F0003, 0x81E40000, 0xA0E40002}), Tokens(t.begin() + 13, t.begin() + 17));
  // rsq r3.w, r3.w
  EXPECT_EQ((Tokens{0x07, 0x80080003, 0x80FF0003}), Tokens(t.begin() + 21, t.begin() + 24));
}

TEST(ShaderAssembler, CarShaderOutputsAndMacros) {
  const Tokens t = Assemble(kCarShaderText).tokens;
  // std::search finds each instruction as a run anywhere in the stream, so the order of the checks
  // does not matter.
  auto contains = [&](const Tokens& run) { return std::search(t.begin(), t.end(), run.begin(), run.end()) != t.end(); };
  // The .xyz mask is 0x7, and the .xyz source repeats its last component, x y z z: 0 + 1 x 4 + 2 x
  // 16 + 2 x 64 = 0xA4.
  EXPECT_TRUE(contains({0x05, 0x80070004, 0x80A40004, 0xA0FF0001}));              // mul r4.xyz, r4.xyz, c1.w
  EXPECT_TRUE(contains({0x01, 0xD0080000, 0xA0FF0010}));                          // mov oD0.w, c16.w
  EXPECT_TRUE(contains({0x01, 0xD0070000, 0x80A40004}));                          // mov oD0.xyz, r4.xyz
  EXPECT_TRUE(contains({0x01, 0xE00F0000, 0x90E40007}));                          // mov oT0, v7
  EXPECT_TRUE(contains({0x04, 0x800F0002, 0x80E40002, 0x80E40001, 0x81E40003}));  // mad r2, r2, r1, -r3
  EXPECT_TRUE(contains({0x01, 0xE00F0001, 0x80E40002}));                          // mov oT1, r2
}

// Each case gives the opcode and 1 + operand count tokens; the last case shows instructions and
// registers are read whatever their case.
TEST(ShaderAssembler, EveryInstructionHasItsOpcodeAndOperandCount) {
  const struct {
    const char* text;
    std::uint32_t opcode;
    std::size_t tokens;
  } cases[] = {
      {"nop", 0, 1},
      {"mov r0, v0", 1, 3},
      {"add r0, r1, r2", 2, 4},
      {"sub r0, r1, c0", 3, 4},
      {"mad r0, v0, c0, r1", 4, 5},
      {"mul r0, r1, r2", 5, 4},
      {"rcp r0.x, r1.y", 6, 3},
      {"rsq r0, v0.x", 7, 3},
      {"dp3 r0, v0, c1", 8, 4},
      {"dp4 oPos.x, v0, c4", 9, 4},
      {"min r0, r1, r2", 10, 4},
      {"max r0, r1, c2", 11, 4},
      {"slt r0, r1, r2", 12, 4},
      {"sge r0, r1, r2", 13, 4},
      {"exp r0, r1.z", 14, 3},
      {"log r0, r1.x", 15, 3},
      {"lit r0, r1", 16, 3},
      {"dst r0, r1, r2", 17, 4},
      {"frc r0.xy, r1", 19, 3},
      {"m4x4 r0, v0, c0", 20, 4},
      {"m4x3 r0.xyz, v0, c0", 21, 4},
      {"m3x4 r0, v0, c0", 22, 4},
      {"m3x3 r0.xyz, v0, c0", 23, 4},
      {"m3x2 r0.xy, v0, c0", 24, 4},
      {"expp r0, r1.w", 78, 3},
      {"logp r0, r1.w", 79, 3},
      {"MOV R0, V0", 1, 3},
  };
  // ASSERT ends the test at the first wrong count, so t[0] is never read from an empty run.
  for (const auto& c : cases) {
    const Tokens t = InstructionTokens(c.text);
    ASSERT_EQ(c.tokens, t.size()) << c.text;
    EXPECT_EQ(c.opcode, t[0]) << c.text;
  }
}

TEST(ShaderAssembler, OperandForms) {
  const struct {
    const char* text;
    Tokens expected;
  } cases[] = {
      // registers of every kind
      {"mov oFog.x, r11.w", {1, 0xC0010001, 0x80FF000B}},
      {"mov oPts.x, v15.x", {1, 0xC0010002, 0x90000000 | 15}},
      {"mov oD1, c255", {1, 0xD00F0001, 0xA0E400FF}},
      {"mov oT7, v1", {1, 0xE00F0007, 0x90E40001}},
      // masks and swizzles; a short swizzle repeats its last component
      {"mov r0.xw, r1.yx", {1, 0x80090000, 0x80010001}},
      {"mov r0.yz, -r1.wzyx", {1, 0x80060000, 0x811B0001}},
      {"mov r0, r1.zw", {1, 0x800F0000, 0x80FE0001}},
      // a scalar source without a component reads w
      {"rcp r0, r1", {6, 0x800F0000, 0x80FF0001}},
      // address register and relative constants (vs.1.1)
      {"mov a0.x, r1.x", {1, 0xB0010000, 0x80000001}},
      {"mov r0, c[a0.x]", {1, 0x800F0000, 0xA0E42000}},
      {"mov r0, c[a0.x + 5]", {1, 0x800F0000, 0xA0E42005}},
      {"mov r0, -c[ 7 + a0.x ].x", {1, 0x800F0000, 0xA1002007}},
      {"mov r0, c[12]", {1, 0x800F0000, 0xA0E4000C}},
      // the same constant twice is one read
      {"mad r0, c3, c3.x, r1", {4, 0x800F0000, 0xA0E40003, 0xA0000003, 0x80E40001}},
  };
  // Swizzles take 2 bits per component, x in bits 16 and 17: .yx repeats x to y x x x = 0x01, and
  // .wzyx is 3 + 2 x 4 + 1 x 16 = 0x1B. Relative addressing adds 0x2000 to the constant index, as
  // in 0xA0E42005 for c[a0.x + 5].
  for (const auto& c : cases) EXPECT_EQ(c.expected, InstructionTokens(c.text)) << c.text;
}

// Macros with fewer than four rows write one component per row: without a mask in the text
// that mask is written (Direct3D refuses any other); those with four rows keep theirs.
TEST(ShaderAssembler, MatrixMacrosWriteTheMaskOfTheirRows) {
  const struct {
    const char* text;
    std::uint32_t destination;
  } cases[] = {
      {"m3x3 r1, v3, c8", 0x80070001},      {"m3x3 r1.xyz, v3, c8", 0x80070001}, {"m4x3 r2, v0, c4", 0x80070002},
      {"m4x3 oT0.xyz, v0, c4", 0xE0070000}, {"m3x2 oT1, v7, c20", 0xE0030001},   {"m3x2 r0.xy, v0, c0", 0x80030000},
      {"m4x4 oPos, v0, c4", 0xC00F0000},    {"m3x4 r0, v0, c0", 0x800F0000},     {"m4x4 r0.xyz, v0, c4", 0x80070000},
  };
  // Mask 0x7 is .xyz and 0x3 is .xy: m3x3 and m4x3 get three components and m3x2 two, while m4x4
  // and m3x4 keep .xyzw unless the text narrows it.
  for (const auto& c : cases) {
    const Tokens t = InstructionTokens(c.text);
    ASSERT_EQ(4u, t.size()) << c.text;
    EXPECT_EQ(c.destination, t[1]) << c.text;
  }
}

TEST(ShaderAssembler, CommentsBlankLinesAndLineEndingsChangeNothing) {
  const std::string plain = "vs.1.1\nmov r0, v0\nadd oPos, r0, c0\n";
  const std::string noisy =
      "; the header\r\n"
      "\r\n"
      "  VS.1.1   // version\r\n"
      "/* a block\n comment */ mov r0, v0 ; copy\n"
      "\t\n"
      "add oPos, r0, c0 // last";
  // The noisy text uses every comment form, CRLF endings, a line of only a tab, an upper-case
  // version and no final newline, and must give the same tokens.
  const d3dx8::ShaderAssembly a = Assemble(plain), b = Assemble(noisy);
  EXPECT_TRUE(b.errors.empty()) << b.errors;
  EXPECT_EQ(a.tokens, b.tokens);
  // The text ends at a zero byte.
  std::string withZero = plain;
  // The size passed includes the zero byte and the text after it, which must not change the
  // tokens.
  withZero.push_back('\0');
  withZero += "garbage here";
  EXPECT_EQ(a.tokens, Assemble(withZero).tokens);
}

TEST(ShaderAssembler, DefGoesToTheDeclarationConstants) {
  const d3dx8::ShaderAssembly out = Assemble("vs.1.1\ndef c5, 1.0, -0.5, 2, 0.25\nmov oPos, c5\n");
  ASSERT_TRUE(out.errors.empty()) << out.errors;
  const float values[4] = {1.0f, -0.5f, 2.0f, 0.25f};
  // A declaration token naming c5, then the bits of the four floats; the def adds nothing to the
  // instruction tokens, which hold only the mov.
  Tokens expected = {0x82000005};
  for (float v : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    expected.push_back(bits);
  }
  EXPECT_EQ(expected, out.constants);
  // 0xFFFE0101 is the version token for vs.1.1.
  EXPECT_EQ((Tokens{0xFFFE0101, 1, 0xC00F0000, 0xA0E40005, 0xFFFF}), out.tokens);
}

// Lines count from 1 and blank lines count too: r12 after two blank lines is reported as
// shader(4). Every failure must leave no tokens. c253 fails for m4x4 because its four rows would
// need c253 to c256, one past c255.
TEST(ShaderAssembler, ErrorsNameTheirLine) {
  const struct {
    std::string text;
    std::string expected;  // a part of the error text
  } cases[] = {
      {"vs.1.1\nmov r0, v0\nmvo r1, r0\n", "shader(3): error: unknown instruction 'mvo'"},
      {"vs.1.1\n\n\nmov r12, v0\n", "shader(4): error: temporary register out of range"},
      {"vs.1.1\nadd r0, r1\n", "shader(2): error: 'add' needs 3 operands"},
      {"vs.1.1\nmul r0, c1, c2\n", "shader(2): error: more than one constant register"},
      {"vs.1.1\nadd r0, v1, v2\n", "shader(2): error: more than one input register"},
      {"vs.1.1\nrsq r0, r1.xy\n", "shader(2): error: 'rsq' needs a single-component source"},
      {"vs.1.0\nmov a0.x, r0.x\n", "shader(2): error: the address register needs vs.1.1"},
      {"vs.1.0\nmov r0, c[a0.x]\n", "shader(2): error: relative addressing needs vs.1.1"},
      {"vs.1.1\nmov a0, r0\n", "shader(2): error: the address register is written only by"},
      {"vs.1.1\nmov r0, oPos\n", "shader(2): error: an output register cannot be read"},
      {"vs.1.1\nmov v0, r0\n", "shader(2): error: an input or constant register cannot be written"},
      {"vs.1.1\nmov r0.yx, r1\n", "shader(2): error: bad write mask"},
      {"vs.1.1\nmov r0, r1.xq\n", "shader(2): error: bad swizzle"},
      {"vs.1.1\nm4x4 r0, r0, c0\n", "shader(2): error: the destination of a matrix instruction"},
      {"vs.1.1\nm4x4 r0, v0, c253\n", "shader(2): error: the matrix runs past the last register"},
      {"vs.1.1\nm4x4 r0, v0, -c0\n", "shader(2): error: the matrix operand takes no swizzle"},
      {"vs.1.1\nm3x3 r0.xyzw, v0, c0\n", "shader(2): error: 'm3x3' writes .xyz only"},
      {"vs.1.1\nm4x3 r0.xy, v0, c0\n", "shader(2): error: 'm4x3' writes .xyz only"},
      {"vs.1.1\nm3x2 r0.xyz, v0, c0\n", "shader(2): error: 'm3x2' writes .xy only"},
      {"vs.1.1\nmov r0, c[a0.y]\n", "shader(2): error: relative addressing must use a0.x"},
      {"vs.1.1\nmov r0, c[a0.x + ]\n", "shader(2): error: expected a number in the constant index"},
      {"vs.1.1\nmov r0, c[3\n", "shader(2): error: expected ']'"},
      {"vs.1.1\nmov r0, r1 r2\n", "shader(2): error: unexpected text after the operands"},
      {"vs.1.1\ndef c0, 1, 2, 3\n", "shader(2): error: def needs four values"},
      {"vs.1.1\ndef r0, 1, 2, 3, 4\n", "shader(2): error: def needs a constant register"},
      {"mov r0, v0\n", "shader(1): error: expected the version"},
      {"; nothing but a comment\n", "shader(1): error: missing version"},
      {"vs.2.0\nmov r0, v0\n", "shader(1): error: expected the version"},
      {"vs.1.1\nvs.1.1\n", "shader(2): error: the version may only be given once"},
      {"vs.1.1\nmov r0, v0 /* open\n", "error: comment not closed"},
      {"vs.1.1\nmov r99999999999, v0\n", "shader(2): error: unknown register"},
  };
  for (const auto& c : cases) {
    const d3dx8::ShaderAssembly out = Assemble(c.text);
    EXPECT_NE(std::string::npos, out.errors.find(c.expected)) << c.text << "\n got: " << out.errors;
    EXPECT_TRUE(out.tokens.empty()) << c.text;
  }
}

// A bad line does not stop assembly: both bad lines are reported and the good line between them is
// not.
TEST(ShaderAssembler, ReportsEveryBadLine) {
  const d3dx8::ShaderAssembly out = Assemble("vs.1.1\nfoo\nmov r0, v0\nbar r0\n");
  EXPECT_NE(std::string::npos, out.errors.find("shader(2)"));
  EXPECT_NE(std::string::npos, out.errors.find("shader(4)"));
  EXPECT_EQ(std::string::npos, out.errors.find("shader(3)"));
}

}  // namespace
