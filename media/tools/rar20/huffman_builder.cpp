/*
 * Turns symbol frequencies into code lengths that stay within a limit, and then into canonical
 * codes. BuildCodeLengths gathers the used symbols and builds a plain Huffman tree over their
 * weights with HuffmanDepths. If the deepest leaf is past the limit, it halves every weight
 * (keeping it odd) and rebuilds, until the tree fits. BuildCanonicalCodes counts the lengths and
 * hands out consecutive codes per length in symbol order, so it must run on lengths that
 * BuildCodeLengths has finished.
 */
#include "huffman_builder.h"

#include <algorithm>
#include <queue>
#include <vector>

namespace {

// Plain Huffman depths; returns the deepest.
uint32_t HuffmanDepths(const std::vector<uint64_t>& weights, const std::vector<uint32_t>& symbols,
                       std::span<uint8_t> lengths) {
  // A leaf has left = -1 and keeps its symbol in right. An inner node keeps the indexes of its two
  // children in nodes.
  struct Node {
    uint64_t weight;
    int left, right;
  };
  std::vector<Node> nodes;
  using Item = std::pair<uint64_t, int>;
  // A min-heap on weight, so each merge takes the two lightest subtrees.
  std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
  for (size_t i = 0; i < symbols.size(); ++i) {
    nodes.push_back({weights[i], -1, static_cast<int>(symbols[i])});
    queue.push({weights[i], static_cast<int>(i)});
  }
  while (queue.size() > 1) {
    const Item a = queue.top();
    queue.pop();
    const Item b = queue.top();
    queue.pop();
    nodes.push_back({a.first + b.first, a.second, b.second});
    queue.push({a.first + b.first, static_cast<int>(nodes.size() - 1)});
  }
  uint32_t deepest = 0;
  // Walks the tree depth first from the root at depth 0, without recursion, and writes each leaf's
  // depth as its symbol's length.
  std::vector<std::pair<int, uint32_t>> stack{{queue.top().second, 0}};
  while (!stack.empty()) {
    const auto [index, depth] = stack.back();
    stack.pop_back();
    const Node& node = nodes[index];
    if (node.left < 0) {
      lengths[node.right] = static_cast<uint8_t>(depth);
      deepest = std::max(deepest, depth);
    } else {
      stack.push_back({node.left, depth + 1});
      stack.push_back({node.right, depth + 1});
    }
  }
  return deepest;
}

}  // namespace

void BuildCodeLengths(std::span<const uint32_t> frequencies, uint32_t max_length, std::span<uint8_t> lengths) {
  std::fill(lengths.begin(), lengths.end(), 0);
  std::vector<uint32_t> symbols;
  std::vector<uint64_t> weights;
  for (size_t i = 0; i < frequencies.size(); ++i) {
    if (frequencies[i] > 0) {
      symbols.push_back(static_cast<uint32_t>(i));
      weights.push_back(frequencies[i]);
    }
  }
  if (symbols.empty()) return;
  if (symbols.size() == 1) {
    lengths[symbols[0]] = 1;
    return;
  }
  // Flatten the weights until the deepest code fits.
  while (HuffmanDepths(weights, symbols, lengths) > max_length) {
    // (w >> 1) | 1 shrinks the gaps between weights without ever reaching zero. For example,
    // weights 1 and 1000 become 1 and 501, so rare symbols rise in the tree.
    for (uint64_t& w : weights) w = (w >> 1) | 1;
  }
}

void BuildCanonicalCodes(std::span<const uint8_t> lengths, std::span<uint16_t> codes) {
  uint32_t count[16] = {};
  for (uint8_t length : lengths) ++count[length & 15];
  count[0] = 0;
  uint32_t next[16] = {};
  uint32_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    // Lengths {1, 2, 2} give count[1] = 1 and count[2] = 2. Then next[1] = 0 and next[2] = (0 + 1)
    // << 1 = 2, so the codes are 0, 10 and 11.
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  for (size_t i = 0; i < lengths.size(); ++i) {
    codes[i] = lengths[i] != 0 ? static_cast<uint16_t>(next[lengths[i]]++) : 0;
  }
}
