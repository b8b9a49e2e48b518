// Constants of the RAR 2.0 compression format, shared by the decoder and the packer.
#pragma once

#include <cstdint>

namespace rar20 {

constexpr uint32_t kWindowSize = 1u << 20;
constexpr uint32_t kWindowMask = kWindowSize - 1;

constexpr int kMainSymbols = 298;
constexpr int kDistanceSymbols = 48;
constexpr int kRepeatLengthSymbols = 28;
constexpr int kPreCodeSymbols = 19;
constexpr int kAudioSymbols = 257;
constexpr int kLzTableSize = kMainSymbols + kDistanceSymbols + kRepeatLengthSymbols;  // 374
constexpr int kMaxAudioChannels = 4;
constexpr int kMaxTableSize = kMaxAudioChannels * kAudioSymbols;  // 1028
constexpr int kMaxCodeLength = 15;

// Main-table symbols.
constexpr int kRepeatLastMatch = 256;
constexpr int kFirstRecentDistance = 257;  // 257 to 260: latest to fourth-latest distance
constexpr int kFirstShortMatch = 261;      // 261 to 268
constexpr int kTableSwitch = 269;
constexpr int kFirstFullMatch = 270;  // 270 to 297
constexpr int kAudioTableSwitch = 256;

// Length bonuses by distance.
constexpr uint32_t kBonusDistance1 = 0x2000;
constexpr uint32_t kBonusDistance2 = 0x40000;
constexpr uint32_t kRecentBonusDistance = 0x101;

// The longest match the format can describe: a window flush keeps this much room free.
constexpr uint32_t kMaxMatchLength = 260;
constexpr uint32_t kFlushMargin = 270;

constexpr uint8_t kLengthBases[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                      24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
constexpr uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                     2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

constexpr uint8_t kDistanceBits[48] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                       7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14,
                                       15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};

struct DistanceBaseTable {
  uint32_t base[48];
  constexpr DistanceBaseTable() : base{} {
    uint32_t next = 0;
    for (int i = 0; i < 48; ++i) {
      base[i] = next;
      next += 1u << kDistanceBits[i];
    }
  }
};
constexpr DistanceBaseTable kDistanceBases{};

constexpr uint8_t kShortDistanceBases[8] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr uint8_t kShortDistanceBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

// Block flags of the archive format.
constexpr uint16_t kFileEncrypted = 0x0004;
constexpr uint16_t kFileSolid = 0x0010;
constexpr uint16_t kLongBlock = 0x8000;
constexpr uint16_t kArchiveSolid = 0x0008;
constexpr uint8_t kMethodStored = 0x30;

}  // namespace rar20
