// Test tool: writes table bytes as a plain file or in the compressed
// format that the engine reads (own Huffman code, greedy matches over a
// fixed set of distances, raw blocks where packing does not pay).
#pragma once

#include <string>
#include <vector>

#include "position/types.h"

namespace tb_fixtures {

struct PackOptions {
  // Blocks stored raw whatever packing would give (block numbers).
  std::vector<int> raw_blocks;
  // Every block raw.
  bool all_raw = false;
  // Longest match; shorter limits give more symbols (and longer codes).
  int max_match = 1 << 18;
};

// The 24 match distances the packer uses.
extern const int pack_distances[24];

std::vector<u8> PackTableBytes(const std::vector<u8>& data, const PackOptions& options = {});

// 1 when the file was written.
bool WriteFileBytes(const std::string& path, const std::vector<u8>& bytes);

}  // namespace tb_fixtures
