// The RAR 2.0 entry cipher: known answers computed from the algorithm by an independent
// transcription of it, and the properties the reader relies on.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "archive_crc32.h"
#include "rar20_cipher.h"

namespace {

using Block = std::array<unsigned char, 16>;

Block Hex(const char* hex) {
  Block b{};
  for (int i = 0; i < 16; ++i) {
    unsigned value = 0;
    std::sscanf(hex + 2 * i, "%2x", &value);
    b[i] = static_cast<unsigned char>(value);
  }
  return b;
}

Block Counting() {
  Block b{};
  for (int i = 0; i < 16; ++i) b[i] = static_cast<unsigned char>(i);
  return b;
}

struct KnownAnswer {
  const char* password;
  uint32_t keys[4];
  unsigned char substitution_head[4];
  const char* first_block;   // encryption of 00..0F right after the key set-up
  const char* second_block;  // the same block encrypted again with the advanced keys
};

const KnownAnswer kKnownAnswers[] = {
    {"plunkor315",
     {0xDF15A341, 0xB7654811, 0x24CBA20F, 0xF4E2801F},
     {249, 169, 89, 49},
     "6de5ed1304f8fbd47e2878b9f54f392d",
     "a78b84a5a1cf8380ca5ddc2a937a2e13"},
    // 16 characters: one block encrypted in the set-up.
    {"abcdefghijklmnop",
     {0x4C1C5CDC, 0x22DA0293, 0xA575B4C2, 0xE138AD56},
     {117, 18, 106, 241},
     "eb7ec7328c0ce2148a412602d578c4b3",
     "29e949e2d26d7cc9a8b9791d8afa6322"},
    // 17 characters: two blocks, the second the 17th character and zeros.
    {"abcdefghijklmnopq",
     {0xF4A1F9D3, 0x85BD24F2, 0xF3C670E1, 0xBFE65458},
     {65, 102, 45, 101},
     "4a129c741eaf90292aa3ac5b9f6388e3",
     "3488c93c8f15ea299a65ec7036fc4783"},
    // Odd length: the last character pairs with the terminating zero.
    {"x",
     {0x0EAEC4B0, 0xAC64ED6A, 0x17C8BFEA, 0x4B32E109},
     {162, 199, 87, 220},
     "2ed20a1dc38e129214d54971e052c214",
     "7335c1ccc4933c6d3967dd7054fa9442"},
};

TEST(Crc32, StandardCheckValue) {
  const char* text = "123456789";
  EXPECT_EQ(Crc32(reinterpret_cast<const unsigned char*>(text), 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
  // Folding in pieces of any length gives the same value as one pass.
  unsigned char bytes[100];
  for (int i = 0; i < 100; ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
  const uint32_t whole = Crc32(bytes, 100);
  for (size_t split : {1u, 7u, 8u, 9u, 63u}) {
    EXPECT_EQ(~Crc32Update(Crc32Update(0xFFFFFFFFu, bytes, split), bytes + split, 100 - split), whole);
  }
}

TEST(Rar20Cipher, KeySetUpAndEncryptionKnownAnswers) {
  for (const KnownAnswer& k : kKnownAnswers) {
    SCOPED_TRACE(k.password);
    Rar20Cipher cipher;
    cipher.CipherSetKeys(k.password);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cipher.KeyWord(i), k.keys[i]);
    EXPECT_EQ(0, std::memcmp(cipher.Substitution(), k.substitution_head, 4));
    Block block = Counting();
    cipher.CipherEncryptBlock(block.data());
    EXPECT_EQ(block, Hex(k.first_block));
    block = Counting();
    cipher.CipherEncryptBlock(block.data());
    EXPECT_EQ(block, Hex(k.second_block));
  }
}

TEST(Rar20Cipher, DecryptionInOrderGivesThePlaintextBack) {
  for (const KnownAnswer& k : kKnownAnswers) {
    SCOPED_TRACE(k.password);
    Rar20Cipher cipher;
    cipher.CipherSetKeys(k.password);
    Block first = Hex(k.first_block);
    Block second = Hex(k.second_block);
    cipher.CipherDecryptBlock(first.data());
    cipher.CipherDecryptBlock(second.data());
    EXPECT_EQ(first, Counting());
    EXPECT_EQ(second, Counting());
  }
}

TEST(Rar20Cipher, EncryptAndDecryptLeaveTheSameKeys) {
  Rar20Cipher encrypting;
  encrypting.CipherSetKeys("qrvlodex426");
  Rar20Cipher decrypting = encrypting;
  Block block = Counting();
  encrypting.CipherEncryptBlock(block.data());
  decrypting.CipherDecryptBlock(block.data());
  EXPECT_EQ(block, Counting());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(encrypting.KeyWord(i), decrypting.KeyWord(i));
}

// The key words depend on every ciphertext block before: decrypting out of order, or starting
// over within an entry without a new key set-up, gives these bytes (worked out from the cipher's
// definition by a separate transcription, which also gives the known answers above; encrypting
// each result from the same state gives the ciphertext back) and not the plaintext.
TEST(Rar20Cipher, OutOfOrderOrRestartedDecryptionGivesKnownWrongBytes) {
  const KnownAnswer& k = kKnownAnswers[0];

  Rar20Cipher skipping;
  skipping.CipherSetKeys(k.password);
  Block second = Hex(k.second_block);
  skipping.CipherDecryptBlock(second.data());  // the first block left out
  EXPECT_EQ(second, Hex("a4cebde3dc194231a21526b4d88e6ee7"));

  Rar20Cipher restarted;
  restarted.CipherSetKeys(k.password);
  Block first = Hex(k.first_block);
  second = Hex(k.second_block);
  restarted.CipherDecryptBlock(first.data());
  restarted.CipherDecryptBlock(second.data());
  ASSERT_EQ(first, Counting());
  ASSERT_EQ(second, Counting());
  // The same two blocks again, with the key words where the entry left them.
  first = Hex(k.first_block);
  second = Hex(k.second_block);
  restarted.CipherDecryptBlock(first.data());
  restarted.CipherDecryptBlock(second.data());
  EXPECT_EQ(first, Hex("7e70ddf8c0191a913e9f361d2ffe33cc"));
  EXPECT_EQ(second, Hex("d900888b8ce218f7ab0d84d562d09ff6"));

  // A new key set-up starts the entry over.
  restarted.CipherSetKeys(k.password);
  first = Hex(k.first_block);
  restarted.CipherDecryptBlock(first.data());
  EXPECT_EQ(first, Counting());
}

}  // namespace
