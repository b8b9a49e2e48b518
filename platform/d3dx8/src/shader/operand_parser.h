// Reading the operands of one statement: registers with masks, swizzles, negation and
// relative constant addressing, and plain numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace d3dx8 {

// Walks one statement's text.
class StatementCursor {
 public:
  explicit StatementCursor(std::string_view text) : text_(text) {}
  void SkipSpaces();
  bool AtEnd();
  bool Match(char c);  // skips spaces first
  // Letters, digits and '_', lower-cased.
  std::string ReadWord();
  std::string_view Rest() const { return text_.substr(position_); }

  std::string_view text_;
  std::size_t position_ = 0;
};

struct Operand {
  std::uint32_t type = 0;
  std::uint32_t number = 0;
  bool relative = false;  // c[a0.x + number]
  bool negate = false;
  std::uint32_t swizzle = 0xE4;  // 2 bits per component, x in the low bits
  unsigned swizzleLength = 0;    // components written in the text (0 = none given)
  std::uint32_t mask = 0xF;      // destination write mask
  bool maskGiven = false;        // a mask was written in the text
};

// Both return an empty string on success, else the error text.
std::string ParseDestination(StatementCursor& cursor, bool addressRegisterAllowed, Operand& out);
std::string ParseSource(StatementCursor& cursor, bool addressRegisterAllowed, Operand& out);
std::string ParseFloat(StatementCursor& cursor, float& out);

}  // namespace d3dx8
