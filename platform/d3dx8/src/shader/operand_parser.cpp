/*
 * Turns the operand text of one shader statement into Operand values and floats. StatementCursor
 * walks the text, skipping spaces and reading lower-cased words. ParseRegister sorts a word by its
 * prefix and checks the number against that register file. ParseDestination adds a write mask, and
 * ParseSource adds negation and a swizzle; both refuse registers that may not be written or read.
 * Each parser returns an empty string or an error message and leaves the cursor just past what it
 * consumed, so the caller can go on matching commas.
 */
#include "operand_parser.h"

#include <cctype>
#include <charconv>

#include "d3dx8/shader_assembler.h"

namespace d3dx8 {
namespace {

using namespace shader_token;

// Six digits at most (999999), so number * 10 in ParseDigits and the sums in ParseConstantIndex
// stay well inside 32 bits.
constexpr std::uint32_t kMaxNumberDigits = 6;

bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int ComponentIndex(char c) {
  switch (c) {
    case 'x':
      return 0;
    case 'y':
      return 1;
    case 'z':
      return 2;
    case 'w':
      return 3;
    default:
      return -1;
  }
}

// Reads a decimal number that is all of `digits`. False when empty, too long or not digits.
bool ParseDigits(std::string_view digits, std::uint32_t& number) {
  if (digits.empty() || digits.size() > kMaxNumberDigits) return false;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  number = 0;
  for (char c : digits) number = number * 10 + static_cast<std::uint32_t>(c - '0');
  return true;
}

// Splits "od1" into prefix "od" and number 1.
bool SplitNumbered(std::string_view word, std::string_view prefix, std::uint32_t& number) {
  // The word must be longer than the prefix: "r" alone fails and "r12" gives 12.
  if (word.size() <= prefix.size() || word.substr(0, prefix.size()) != prefix) return false;
  return ParseDigits(word.substr(prefix.size()), number);
}

std::string ReadNumber(StatementCursor& cursor, std::uint32_t& number) {
  cursor.SkipSpaces();
  const std::string word = cursor.ReadWord();
  // Only plain decimal digits count, so "-1" and "0x10" fail here.
  if (!ParseDigits(word, number)) return "expected a number in the constant index";
  return {};
}

// c[ n ], c[ a0.x ], c[ a0.x + n ], c[ n + a0.x ]
std::string ParseConstantIndex(StatementCursor& cursor, bool addressRegisterAllowed, Operand& out) {
  out.type = kConst;
  out.number = 0;
  bool haveTerm = false;
  do {
    cursor.SkipSpaces();
    const std::size_t mark = cursor.position_;
    // ReadWord lower-cases, so "A0" matches too.
    const std::string word = cursor.ReadWord();
    if (word == "a0") {
      if (!addressRegisterAllowed) return "relative addressing needs vs.1.1";
      if (out.relative) return "a0.x used twice in one index";
      // Match skips spaces before '.', but ReadWord does not, so "a0. x" fails.
      if (!cursor.Match('.') || cursor.ReadWord() != "x") return "relative addressing must use a0.x";
      out.relative = true;
    } else {
      // Not a0: rewind so ReadNumber reads the same word again as a number.
      cursor.position_ = mark;
      std::uint32_t value = 0;
      if (std::string error = ReadNumber(cursor, value); !error.empty()) return error;
      // Numeric terms add up: c[2 + 3] addresses c5. The range is checked after each term.
      out.number += value;
      if (out.number >= kConstRegisters) return "constant register index out of range";
    }
    haveTerm = true;
  } while (cursor.Match('+'));
  if (!haveTerm || !cursor.Match(']')) return "expected ']' after the constant index";
  return {};
}

std::string ParseRegister(StatementCursor& cursor, bool addressRegisterAllowed, Operand& out) {
  cursor.SkipSpaces();
  const std::string word = cursor.ReadWord();
  if (word.empty()) return "expected a register";
  std::uint32_t n = 0;
  // ReadWord stops at '[', so "c[" arrives as the word "c". A plain "c5" is handled by
  // SplitNumbered below.
  if (word == "c" && cursor.Match('[')) return ParseConstantIndex(cursor, addressRegisterAllowed, out);
  if (word == "opos" || word == "ofog" || word == "opts") {
    out.type = kRasterOut;
    // opos is 0, ofog is 1 and opts is 2.
    out.number = word == "opos" ? 0 : word == "ofog" ? 1 : 2;
  } else if (SplitNumbered(word, "od", n)) {
    // Only od0 and od1 exist.
    if (n >= 2) return "colour output register out of range: " + word;
    out.type = kAttributeOut, out.number = n;
  } else if (SplitNumbered(word, "ot", n)) {
    if (n >= kTexCoordOutputs) return "texture coordinate output out of range: " + word;
    out.type = kTexCoordOut, out.number = n;
  } else if (SplitNumbered(word, "r", n)) {
    if (n >= kTempRegisters) return "temporary register out of range: " + word;
    out.type = kTemp, out.number = n;
  } else if (SplitNumbered(word, "v", n)) {
    if (n >= kInputRegisters) return "input register out of range: " + word;
    out.type = kInput, out.number = n;
  } else if (SplitNumbered(word, "c", n)) {
    if (n >= kConstRegisters) return "constant register out of range: " + word;
    out.type = kConst, out.number = n;
  } else if (word == "a0") {
    if (!addressRegisterAllowed) return "the address register needs vs.1.1";
    out.type = kAddress, out.number = 0;
  } else {
    return "unknown register '" + word + "'";
  }
  return {};
}

}  // namespace

void StatementCursor::SkipSpaces() {
  while (position_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[position_]))) ++position_;
}

bool StatementCursor::AtEnd() {
  // Trailing spaces count as the end.
  SkipSpaces();
  return position_ >= text_.size();
}

bool StatementCursor::Match(char c) {
  SkipSpaces();
  if (position_ < text_.size() && text_[position_] == c) {
    ++position_;
    return true;
  }
  return false;
}

std::string StatementCursor::ReadWord() {
  std::string word;
  // Leading spaces are not skipped, so callers call SkipSpaces or Match first when spaces may come
  // before the word.
  while (position_ < text_.size() && IsWordCharacter(text_[position_])) {
    word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text_[position_]))));
    ++position_;
  }
  return word;
}

std::string ParseDestination(StatementCursor& cursor, bool addressRegisterAllowed, Operand& out) {
  // Reset, so fields from an earlier use of out do not carry over.
  out = Operand{};
  if (std::string error = ParseRegister(cursor, addressRegisterAllowed, out); !error.empty()) return error;
  if (out.type == kInput || out.type == kConst) return "an input or constant register cannot be written";
  if (out.relative) return "a destination cannot use relative addressing";
  if (cursor.Match('.')) {
    const std::string letters = cursor.ReadWord();
    if (letters.empty() || letters.size() > 4) return "bad write mask";
    out.mask = 0;
    out.maskGiven = true;
    int last = -1;
    for (char c : letters) {
      const int index = ComponentIndex(c);
      // Letters must be strictly increasing: ".xz" gives 0x5, while ".zx" and ".xx" fail. An
      // unknown letter gives -1, which is never above last, so it fails as well.
      if (index <= last) return "bad write mask '." + letters + "'";
      out.mask |= 1u << index;
      last = index;
    }
  }
  return {};
}

std::string ParseSource(StatementCursor& cursor, bool addressRegisterAllowed, Operand& out) {
  out = Operand{};
  // Only a leading '-' is taken; "+r0" fails as an unknown register.
  out.negate = cursor.Match('-');
  if (std::string error = ParseRegister(cursor, addressRegisterAllowed, out); !error.empty()) return error;
  if (out.type == kRasterOut || out.type == kAttributeOut || out.type == kTexCoordOut) {
    return "an output register cannot be read";
  }
  if (out.type == kAddress) return "the address register can only be read as c[a0.x]";
  if (cursor.Match('.')) {
    const std::string letters = cursor.ReadWord();
    if (letters.empty() || letters.size() > 4) return "bad swizzle";
    out.swizzle = 0;
    int index = 0;
    for (unsigned i = 0; i < 4; ++i) {
      if (i < letters.size()) {
        index = ComponentIndex(letters[i]);
        if (index < 0) return "bad swizzle '." + letters + "'";
      }
      // A short swizzle repeats its last letter: ".xy" is x,y,y,y, which is 0 | 1<<2 | 1<<4 | 1<<6
      // = 0x54, and ".w" is 0xFF.
      out.swizzle |= static_cast<std::uint32_t>(index) << (2 * i);  // the last one repeats
    }
    // Records how many letters were written, so later checks can tell "none given" from an
    // explicit ".xyzw".
    out.swizzleLength = static_cast<unsigned>(letters.size());
  }
  return {};
}

std::string ParseFloat(StatementCursor& cursor, float& out) {
  cursor.SkipSpaces();
  const std::string_view rest = cursor.Rest();
  std::size_t skip = 0;
  if (!rest.empty() && rest[0] == '+') skip = 1;  // from_chars takes no leading '+'
  const char* begin = rest.data() + skip;
  // from_chars does not look at the locale and stops at the first character that cannot be part of
  // the number, such as the next ','.
  const auto [end, error] = std::from_chars(begin, rest.data() + rest.size(), out);
  if (error != std::errc()) return "expected a number";
  // end is measured from rest.data(), so the skipped '+' is consumed too.
  cursor.position_ += static_cast<std::size_t>(end - rest.data());
  return {};
}

}  // namespace d3dx8
