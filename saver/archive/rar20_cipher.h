// The RAR 2.0 entry cipher: a 16-byte block cipher of 32 rounds keyed from a password, whose
// key words change after every block with that block's ciphertext.
#pragma once

#include <cstdint>

class Rar20Cipher {
 public:
  static constexpr int kBlockSize = 16;

  // Keys the cipher for one entry (password: NUL-terminated, 1 to 255 characters used).
  void CipherSetKeys(const char* password);
  // Decrypt or encrypt one 16-byte block in place; both advance the key words.
  void CipherDecryptBlock(unsigned char* block);
  void CipherEncryptBlock(unsigned char* block);

  uint32_t KeyWord(int index) const { return key_[index & 3]; }
  const unsigned char* Substitution() const { return substitution_; }

 private:
  void DeriveLegacyKeys(const char* password, int length);
  void CipherMixKeys(const unsigned char* bytes);
  void Rounds(uint32_t (&words)[4], bool decrypt) const;
  uint32_t Substitute32(uint32_t value) const;

  uint32_t key_[4] = {};
  unsigned char substitution_[256] = {};
  // Keys of the format's older ciphers, derived as the format does; nothing here reads them.
  uint32_t legacy_crc_halves_[2] = {};
  uint32_t legacy_sums_[2] = {};
  unsigned char legacy_byte_sums_[3] = {};
};
