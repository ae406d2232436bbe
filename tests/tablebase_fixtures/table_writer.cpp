/*
 * Packs table bytes into an in-memory compressed image and writes byte vectors to disk. Packing
 * goes over the data twice: the first pass cuts it into blocks, turns each into literal and match
 * symbols and counts them over the whole table; the second encodes each block with the one Huffman
 * code built from those counts, or keeps its plain bytes. The header can only be put together
 * after that, since it holds the stored size and check values of every block. Matches do not cross
 * a block's start, so a block decodes without its neighbours.
 */
#include "tests/tablebase_fixtures/table_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <queue>

#include "tablebases/compressed_format.h"
#include "tablebases/crc32.h"

namespace tb_fixtures {

// Must stay in ascending order, because Tokenise stops at the first distance that reaches before
// the block. A match symbol holds the index, not the distance, and the whole list goes into the
// file's directory.
const int pack_distances[24] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 24, 32, 48, 61, 62, 64, 96, 128, 256, 512, 1024, 4096};

namespace {

// Most significant bit first, as the engine's reader takes them.
struct BitWriter {
  std::vector<u8> bytes;
  u64 accumulator = 0;
  // Bits held in accumulator, 0 to 7 between calls; they are not in bytes until Flush.
  int pending = 0;
  // Writes the low `bits` bits of value; a width of 0 writes nothing, which callers use for
  // symbols without extra bits.
  void Put(u32 value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      accumulator = accumulator << 1 | ((value >> i) & 1);
      if (++pending == 8) {
        bytes.push_back(u8(accumulator));
        accumulator = 0;
        pending = 0;
      }
    }
  }
  // Pads the last byte with zero bits. On a byte boundary it adds nothing.
  void Flush() {
    if (pending) Put(0, 8 - pending);
  }
};

void PutBigEndian32(std::vector<u8>& out, u32 value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(u8(value >> shift));
}

// Huffman code lengths no longer than limit for the used symbols; a lone
// used symbol gets length 1.
std::vector<int> CodeLengths(const std::vector<u64>& frequency, int limit) {
  const int count = int(frequency.size());
  std::vector<u64> weight = frequency;
  for (;;) {
    std::vector<int> lengths(size_t(count), 0);
    using Item = std::pair<u64, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    std::vector<int> parent;
    for (int s = 0; s < count; ++s) {
      // Leaves take node numbers in symbol order, which lets the depth loop below find them again
      // with a plain counter.
      if (weight[size_t(s)]) {
        queue.push({weight[size_t(s)], int(parent.size())});
        parent.push_back(-1);
      }
    }
    const int leaves = int(parent.size());
    if (leaves == 0) return lengths;
    if (leaves == 1) {
      for (int s = 0; s < count; ++s)
        if (weight[size_t(s)]) lengths[size_t(s)] = 1;
      return lengths;
    }
    // Equal weights are ordered by node number, so the same counts give the same lengths on every
    // run.
    while (queue.size() > 1) {
      const Item a = queue.top();
      queue.pop();
      const Item b = queue.top();
      queue.pop();
      const int node = int(parent.size());
      parent.push_back(-1);
      parent[size_t(a.second)] = node;
      parent[size_t(b.second)] = node;
      queue.push({a.first + b.first, node});
    }
    int leaf = 0, longest = 0;
    for (int s = 0; s < count; ++s) {
      if (!weight[size_t(s)]) continue;
      int depth = 0;
      for (int n = leaf; parent[size_t(n)] >= 0; n = parent[size_t(n)]) ++depth;
      lengths[size_t(s)] = depth;
      longest = std::max(longest, depth);
      ++leaf;
    }
    if (longest <= limit) return lengths;
    // Halving narrows the ratios and so the depth: 1000 and 1 become 501 and 1. The added 1 keeps
    // a used symbol from dropping to 0 and losing its code.
    for (u64& w : weight)
      if (w) w = w / 2 + 1;
  }
}

// Canonical codes from the lengths, as the reader assigns them.
std::vector<u32> CanonicalCodes(const std::vector<int>& lengths) {
  int count[33] = {};
  for (int l : lengths) count[l]++;
  u32 next[33] = {};
  u32 code = 0;
  for (int l = 1; l <= 32; ++l) {
    // count[0] holds the unused symbols and must not shift the first code.
    code = (code + u32(l > 1 ? count[l - 1] : 0)) << 1;
    next[l] = code;
  }
  std::vector<u32> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s]) codes[s] = next[lengths[s]]++;
  return codes;
}

struct Symbol {
  // Below 256 a literal byte, from there 256 + 32 * distance index + length class.
  int code;         // 0..1023
  int extra_bits;   // of a long match
  u32 extra;
};

// The length code of a match of `length` bytes.
Symbol MatchSymbol(int distance_index, int length) {
  if (length <= 15) return {256 + distance_index * 32 + (length - 1), 0, 0};
  int m = 1;
  while ((1 << (m + 1)) + 14 <= length) ++m;
  return {256 + distance_index * 32 + 14 + m, m, u32(length - (1 << m) - 14)};
}

// Greedy: takes the longest match at each place. A match may run into its own output, so distance
// 1 repeats a single byte.
std::vector<Symbol> Tokenise(const u8* data, int length, int max_match) {
  std::vector<Symbol> symbols;
  for (int at = 0; at < length;) {
    int best = 0, best_index = 0;
    for (int i = 0; i < 24; ++i) {
      const int back = pack_distances[i];
      if (back > at) break;
      int run = 0;
      const int limit = std::min(length - at, max_match);
      while (run < limit && data[at + run] == data[at + run - back]) ++run;
      // Strictly longer, so on a tie the shortest distance wins.
      if (run > best) {
        best = run;
        best_index = i;
      }
    }
    if (best >= 3) {
      symbols.push_back(MatchSymbol(best_index, best));
      at += best;
    } else {
      symbols.push_back({data[at], 0, 0});
      ++at;
    }
  }
  return symbols;
}

// The short form: a 0 bit, the width, then each length with a run of
// following zero lengths after a 0.
void PutShortLengths(BitWriter& bits, const std::vector<int>& lengths) {
  const bool all_zero = std::all_of(lengths.begin(), lengths.end(), [](int l) { return l == 0; });
  bits.Put(all_zero, 1);
  if (all_zero) return;
  int width = 1;
  for (int l : lengths)
    while ((1 << width) <= l) ++width;
  bits.Put(u32(width), 5);
  for (size_t s = 0; s < lengths.size();) {
    bits.Put(u32(lengths[s]), width);
    if (lengths[s++] != 0) continue;
    int run = 0;
    while (run < 15 && s + size_t(run) < lengths.size() && lengths[s + size_t(run)] == 0) ++run;
    bits.Put(u32(run), 4);
    s += size_t(run);
  }
}

// The long form: runs of two or more equal lengths become a run symbol
// (32 + length) of code A and a count of code B.
void PutLongLengths(BitWriter& bits, const std::vector<int>& lengths) {
  struct Item {
    int a;
    int b = -1;
    int b_extra_bits = 0;
    u32 b_extra = 0;
  };
  std::vector<Item> items;
  for (size_t s = 0; s < lengths.size();) {
    size_t run = 1;
    while (s + run < lengths.size() && lengths[s + run] == lengths[s]) ++run;
    if (run >= 2) {
      // Runs of 2 to 33 are a direct count. Longer ones use 32 + j with j extra bits: a run of 100
      // gives r = 98, j = 6 and extra 98 - 64 - 31 = 3.
      const int r = int(run) - 2;
      Item item{32 + lengths[s]};
      if (r < 32) {
        item.b = r;
      } else {
        int j = 0;
        while ((1 << (j + 1)) + 31 <= r) ++j;
        item.b = 32 + j;
        item.b_extra_bits = j;
        item.b_extra = u32(r - (1 << j) - 31);
      }
      items.push_back(item);
      s += run;
    } else {
      items.push_back({lengths[s]});
      ++s;
    }
  }
  std::vector<u64> freq_a(64, 0), freq_b(64, 0);
  for (const Item& item : items) {
    freq_a[size_t(item.a)]++;
    if (item.b >= 0) freq_b[size_t(item.b)]++;
  }
  const std::vector<int> len_a = CodeLengths(freq_a, 15), len_b = CodeLengths(freq_b, 15);
  // The lengths of code A and then of code B, 64 each, go out as one list ahead of the items they
  // encode.
  std::vector<int> meta(len_a);
  meta.insert(meta.end(), len_b.begin(), len_b.end());
  bits.Put(0, 1);
  PutShortLengths(bits, meta);
  const std::vector<u32> code_a = CanonicalCodes(len_a), code_b = CanonicalCodes(len_b);
  const auto put = [&](const std::vector<int>& len, const std::vector<u32>& code, int s) {
    // A code of one symbol consumes no bits.
    const int used = int(std::count_if(len.begin(), len.end(), [](int l) { return l != 0; }));
    if (used > 1) bits.Put(code[size_t(s)], len[size_t(s)]);
  };
  for (const Item& item : items) {
    put(len_a, code_a, item.a);
    if (item.b >= 0) {
      put(len_b, code_b, item.b);
      bits.Put(item.b_extra, item.b_extra_bits);
    }
  }
}

}  // namespace

std::vector<u8> PackTableBytes(const std::vector<u8>& data, const PackOptions& options) {
  const int block_count = std::max<int>(1, int((data.size() + kTbBlockSize - 1) / kTbBlockSize));
  std::vector<std::vector<Symbol>> tokens{size_t(block_count)};
  std::vector<u64> frequency(kTbBlockSymbols, 0);
  const auto block_length = [&](int b) {
    return int(std::min<size_t>(kTbBlockSize, data.size() - size_t(b) * kTbBlockSize));
  };
  for (int b = 0; b < block_count; ++b) {
    tokens[size_t(b)] = Tokenise(data.data() + size_t(b) * kTbBlockSize, block_length(b), options.max_match);
    // Blocks that end up raw are counted too, as that is not known yet; any symbol a block emits
    // therefore has a code.
    for (const Symbol& s : tokens[size_t(b)]) frequency[size_t(s.code)]++;
  }
  const std::vector<int> lengths = CodeLengths(frequency, 24);
  const std::vector<u32> codes = CanonicalCodes(lengths);
  const int used = int(std::count_if(lengths.begin(), lengths.end(), [](int l) { return l != 0; }));

  std::vector<std::vector<u8>> blocks{size_t(block_count)};
  for (int b = 0; b < block_count; ++b) {
    const u8* start = data.data() + size_t(b) * kTbBlockSize;
    const int length = block_length(b);
    const bool forced = options.all_raw || std::find(options.raw_blocks.begin(), options.raw_blocks.end(), b) !=
                                               options.raw_blocks.end();
    BitWriter bits;
    if (!forced) {
      for (const Symbol& s : tokens[size_t(b)]) {
        // With one used symbol the code costs no bits, but a match's extra bits are still written.
        if (used > 1) bits.Put(codes[size_t(s.code)], lengths[size_t(s.code)]);
        bits.Put(s.extra, s.extra_bits);
      }
      bits.Flush();
      // An empty bit stream still needs one byte to be a block.
      if (bits.bytes.empty()) bits.bytes.push_back(0);
    }
    // Packed bytes are kept only when smaller, so a stored size equal to the block's length occurs
    // only for raw blocks. No other mark of a raw block is written.
    if (forced || int(bits.bytes.size()) >= length)
      blocks[size_t(b)].assign(start, start + length);
    else
      blocks[size_t(b)] = bits.bytes;
  }

  BitWriter directory;
  // The mask turns a full 8192 bytes into 0, which keeps the value within its bit width.
  for (int b = 0; b < block_count; ++b) directory.Put(u32(blocks[size_t(b)].size() & 8191), kTbBlockLog2);
  directory.Put(u32(block_length(block_count - 1) & 8191), kTbBlockLog2);
  for (int d : pack_distances) directory.Put(u32(d), kTbBlockLog2);
  directory.Flush();
  BitWriter code_lengths;
  PutLongLengths(code_lengths, lengths);
  code_lengths.Flush();

  std::vector<u8> out(tb_compressed_banner, tb_compressed_banner + 64);
  // 80 is the 64-byte banner plus 16 bytes of fixed fields; each block adds two 4-byte check
  // values, and the last 4 are the header's own.
  const u32 header_size = u32(80 + 8 * block_count + directory.bytes.size() + code_lengths.bytes.size() + 4);
  PutBigEndian32(out, header_size);
  out.push_back(0);
  out.push_back(0);
  out.push_back(kTbBlockLog2);
  out.push_back(kTbMatchDistances);
  PutBigEndian32(out, u32(block_count));
  for (u8 byte : {0x00, 0x40, 0x01, 0xF5}) out.push_back(byte);
  for (int b = 0; b < block_count; ++b) {
    // First the check value of the block's unpacked bytes, then that of its stored bytes.
    PutBigEndian32(out, UpdateCrc32(data.data() + size_t(b) * kTbBlockSize, size_t(block_length(b)), 0));
    PutBigEndian32(out, UpdateCrc32(blocks[size_t(b)].data(), blocks[size_t(b)].size(), 0));
  }
  out.insert(out.end(), directory.bytes.begin(), directory.bytes.end());
  out.insert(out.end(), code_lengths.bytes.begin(), code_lengths.bytes.end());
  // Covers all bytes so far, banner included, so it must come after every other header field and
  // before the blocks.
  PutBigEndian32(out, UpdateCrc32(out.data(), out.size(), 0));
  for (const std::vector<u8>& block : blocks) out.insert(out.end(), block.begin(), block.end());
  return out;
}

bool WriteFileBytes(const std::string& path, const std::vector<u8>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write. Its result counts
  // because buffered bytes may only reach the disk there.
  return std::fclose(file) == 0 && ok;
}

}  // namespace tb_fixtures
