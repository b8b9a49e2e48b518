// Code lengths of limited length from symbol frequencies, and the canonical codes the RAR 2.0
// decoder assigns to them (by length, then by symbol).
#pragma once

#include <cstdint>
#include <span>

// lengths[i] = 0 for a symbol of frequency 0. A single used symbol gets length 1.
void BuildCodeLengths(std::span<const uint32_t> frequencies, uint32_t max_length, std::span<uint8_t> lengths);
void BuildCanonicalCodes(std::span<const uint8_t> lengths, std::span<uint16_t> codes);
