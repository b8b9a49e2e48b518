/*
 * Implements the RAR 2.0 entry cipher keyed from a password. CipherSetKeys derives the legacy
 * sums, then starts from fixed key words and a fixed substitution table, shuffles the table using
 * CRC-table bytes of password byte pairs, and encrypts the zero-padded password block by block so
 * the key words reach their keyed state. Each block, decrypted or encrypted, runs 32 rounds
 * through Rounds and Substitute32, then CipherMixKeys folds that block's ciphertext into the key
 * words. Blocks must therefore be fed in stream order, and decryption matches encryption only when
 * both see the same sequence of ciphertext blocks.
 */
#include "rar20_cipher.h"

#include <cstring>

#include "archive_crc32.h"

namespace {

// The format's initial substitution table.
constexpr unsigned char kInitialSubstitution[256] = {
    215, 19,  149, 35,  73,  197, 192, 205, 249, 28,  16,  119, 48,  221, 2,   42,  232, 1,   177, 233, 14,  88,
    219, 25,  223, 195, 244, 90,  87,  239, 153, 137, 255, 199, 147, 70,  92,  66,  246, 13,  216, 40,  62,  29,
    217, 230, 86,  6,   71,  24,  171, 196, 101, 113, 218, 123, 93,  91,  163, 178, 202, 67,  44,  235, 107, 250,
    75,  234, 49,  167, 125, 211, 83,  114, 157, 144, 32,  193, 143, 36,  158, 124, 247, 187, 89,  214, 141, 47,
    121, 228, 61,  130, 213, 194, 174, 251, 97,  110, 54,  229, 115, 57,  152, 94,  105, 243, 212, 55,  209, 245,
    63,  11,  164, 200, 31,  156, 81,  176, 227, 21,  76,  99,  139, 188, 127, 17,  248, 51,  207, 120, 189, 210,
    8,   226, 41,  72,  183, 203, 135, 165, 166, 60,  98,  7,   122, 38,  155, 170, 69,  172, 252, 238, 39,  134,
    59,  128, 236, 27,  240, 80,  131, 3,   85,  206, 145, 79,  154, 142, 159, 220, 201, 133, 74,  64,  20,  129,
    224, 185, 138, 103, 173, 182, 43,  34,  254, 82,  198, 151, 231, 180, 58,  10,  118, 26,  102, 12,  50,  132,
    22,  191, 136, 111, 162, 179, 45,  4,   148, 108, 161, 56,  78,  126, 242, 222, 15,  175, 146, 23,  33,  241,
    181, 190, 77,  225, 0,   46,  169, 186, 68,  95,  237, 65,  53,  208, 253, 168, 9,   18,  100, 52,  116, 184,
    160, 96,  109, 37,  30,  106, 140, 104, 150, 5,   204, 117, 112, 84};

// Starting key words; CipherSetKeys copies them into key_ before the password changes them.
constexpr uint32_t kInitialKeys[4] = {0xD3A3B879u, 0x3F6D12F7u, 0x7515A235u, 0xA4E7F123u};
constexpr int kRounds = 32;
// Caps the counted password length at 255, so the 256-byte padded copy still holds index i + 1 for
// the last pair (i is at most 254).
constexpr int kMaxPassword = 255;

// bits must lie in 1..31 to avoid a shift by 32; the callers use 11 and 17.
uint32_t RotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

// Little-endian: the bytes 01 02 03 04 load as 0x04030201.
uint32_t LoadWord(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void StoreWord(unsigned char* bytes, uint32_t value) {
  bytes[0] = static_cast<unsigned char>(value);
  bytes[1] = static_cast<unsigned char>(value >> 8);
  bytes[2] = static_cast<unsigned char>(value >> 16);
  bytes[3] = static_cast<unsigned char>(value >> 24);
}

}  // namespace

void Rar20Cipher::DeriveLegacyKeys(const char* password, int length) {
  const auto& crc_table = BuildCrcTable().entries[0];
  const uint32_t crc = Crc32(reinterpret_cast<const unsigned char*>(password), length);
  legacy_crc_halves_[0] = crc & 0xFFFF;
  legacy_crc_halves_[1] = crc >> 16;
  legacy_sums_[0] = legacy_sums_[1] = 0;
  legacy_byte_sums_[0] = legacy_byte_sums_[1] = legacy_byte_sums_[2] = 0;
  for (int i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(password[i]);
    legacy_sums_[0] ^= c ^ crc_table[c];
    legacy_sums_[1] += c + crc_table[c];
    legacy_byte_sums_[0] = static_cast<unsigned char>(legacy_byte_sums_[0] + c);
    legacy_byte_sums_[1] ^= c;
    const unsigned char sum = static_cast<unsigned char>(legacy_byte_sums_[2] + c);
    // Rotates the running byte sum left by one bit, so a sum of 0x81 becomes 0x03.
    legacy_byte_sums_[2] = static_cast<unsigned char>((sum << 1) | (sum >> 7));
  }
}

void Rar20Cipher::CipherSetKeys(const char* password) {
  int length = 0;
  while (length < kMaxPassword && password[length] != '\0') ++length;
  DeriveLegacyKeys(password, length);

  std::memcpy(key_, kInitialKeys, sizeof(key_));
  // Zero-filled so that an odd-length password pairs its last byte with 0, and whole 16-byte
  // blocks can be encrypted past its end.
  unsigned char padded[256] = {};
  std::memcpy(padded, password, length);
  std::memcpy(substitution_, kInitialSubstitution, sizeof(substitution_));

  const auto& crc_table = BuildCrcTable().entries[0];
  for (int j = 0; j < 256; ++j) {
    for (int i = 0; i < length; i += 2) {
      unsigned n2 = crc_table[(padded[i + 1] + j) & 0xFF] & 0xFF;
      unsigned n1 = crc_table[(padded[i] - j) & 0xFF] & 0xFF;
      // Steps n1 up to n2 modulo 256, swapping each slot with one a growing distance k ahead; when
      // n1 already equals n2, nothing moves.
      for (unsigned k = 1; n1 != n2; n1 = (n1 + 1) & 0xFF, ++k) {
        const unsigned other = (n1 + i + k) & 0xFF;
        const unsigned char held = substitution_[n1];
        substitution_[n1] = substitution_[other];
        substitution_[other] = held;
      }
    }
  }
  // The encrypted bytes are discarded; only the key words advanced by CipherMixKeys matter. A
  // 5-byte password encrypts one block, a 17-byte one two blocks (i = 0 and 16).
  for (int i = 0; i < length; i += kBlockSize) CipherEncryptBlock(padded + i);
}

uint32_t Rar20Cipher::Substitute32(uint32_t value) const {
  return static_cast<uint32_t>(substitution_[value & 0xFF]) |
         static_cast<uint32_t>(substitution_[(value >> 8) & 0xFF]) << 8 |
         static_cast<uint32_t>(substitution_[(value >> 16) & 0xFF]) << 16 |
         static_cast<uint32_t>(substitution_[value >> 24]) << 24;
}

void Rar20Cipher::Rounds(uint32_t (&words)[4], bool decrypt) const {
  uint32_t a = words[0], b = words[1], c = words[2], d = words[3];
  for (int step = 0; step < kRounds; ++step) {
    // Decryption applies the round keys in reverse order, from round 31 down to 0, undoing
    // encryption's 0 to 31.
    const int round = decrypt ? kRounds - 1 - step : step;
    const uint32_t key = key_[round & 3];
    const uint32_t ta = a ^ Substitute32((c + RotateLeft(d, 11)) ^ key);
    const uint32_t tb = b ^ Substitute32((d ^ RotateLeft(c, 17)) + key);
    a = c;
    b = d;
    c = ta;
    d = tb;
  }
  // The halves come out swapped and whitened with the key words, mirroring the xor applied to the
  // input in the block functions.
  words[0] = c ^ key_[0];
  words[1] = d ^ key_[1];
  words[2] = a ^ key_[2];
  words[3] = b ^ key_[3];
}

void Rar20Cipher::CipherEncryptBlock(unsigned char* block) {
  uint32_t words[4];
  for (int n = 0; n < 4; ++n) words[n] = LoadWord(block + 4 * n) ^ key_[n];
  Rounds(words, false);
  for (int n = 0; n < 4; ++n) StoreWord(block + 4 * n, words[n]);
  CipherMixKeys(block);
}

void Rar20Cipher::CipherDecryptBlock(unsigned char* block) {
  unsigned char ciphertext[kBlockSize];
  // The ciphertext is saved before the in-place decryption because the key words must be mixed
  // with ciphertext, just as encryption mixes with its output.
  std::memcpy(ciphertext, block, kBlockSize);
  uint32_t words[4];
  for (int n = 0; n < 4; ++n) words[n] = LoadWord(block + 4 * n) ^ key_[n];
  Rounds(words, true);
  for (int n = 0; n < 4; ++n) StoreWord(block + 4 * n, words[n]);
  CipherMixKeys(ciphertext);
}

void Rar20Cipher::CipherMixKeys(const unsigned char* bytes) {
  const auto& crc_table = BuildCrcTable().entries[0];
  // Byte n feeds key word n mod 4, so each word takes four CRC-table entries per block.
  for (int n = 0; n < kBlockSize; ++n) key_[n & 3] ^= crc_table[bytes[n]];
}
