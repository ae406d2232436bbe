// Book files for tests: a directory of their own, a structure check of a
// whole book file, its records by key, a writer of hand-made books and
// the record key of a move in a position.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "position/make_move.h"
#include "search/search_block.h"

namespace book_fixture {

// A fresh directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/tamrik-book-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline u32 Word(const std::string& bytes, size_t at) {
  return u32(u8(bytes[at])) | u32(u8(bytes[at + 1])) << 8 | u32(u8(bytes[at + 2])) << 16 | u32(u8(bytes[at + 3])) << 24;
}

struct BookContents {
  std::string error;                       // empty when the structure holds
  std::map<u64, BookFileRecord> records;   // every record by key
  int clusters = 0;
};

// Every index entry points at a cluster of its slot, the clusters follow
// the index in ascending slot order, keys ascend within a cluster, the
// size is the index, the clusters and the version word, and the version
// bytes are 01 00 17 00.
inline BookContents ReadBook(const std::string& path) {
  BookContents book;
  const std::string bytes = ReadBytes(path);
  auto fail = [&](const std::string& why) {
    book.error = why;
    return book;
  };
  if (bytes.size() < size_t(kBookIndexBytes) + 4) return fail("shorter than the index");
  size_t expected_size = size_t(kBookIndexBytes) + 4;
  size_t next_cluster = size_t(kBookIndexBytes);
  for (int slot = 0; slot < kBookSlots; ++slot) {
    const i32 at = i32(Word(bytes, size_t(4 * slot)));
    if (at == -1) continue;
    if (at < 1) return fail("index entry " + std::to_string(slot) + " is " + std::to_string(at));
    if (size_t(at) != next_cluster) return fail("cluster of slot " + std::to_string(slot) + " out of order");
    const u32 count = Word(bytes, size_t(at));
    if (size_t(at) + 4 + 16 * size_t(count) > bytes.size() - 4) return fail("cluster past the end");
    u64 previous = 0;
    for (u32 i = 0; i < count; ++i) {
      const size_t r = size_t(at) + 4 + 16 * i;
      BookFileRecord record;
      record.key = u64(Word(bytes, r)) | u64(Word(bytes, r + 4)) << 32;
      record.status_count = Word(bytes, r + 8);
      const u32 bits = Word(bytes, r + 12);
      std::memcpy(&record.learn_score, &bits, 4);
      if (BookSlot(record.key) != slot) return fail("record of another slot in slot " + std::to_string(slot));
      if (i > 0 && record.key <= previous) return fail("keys not ascending in slot " + std::to_string(slot));
      previous = record.key;
      book.records[record.key] = record;
    }
    expected_size += 4 + 16 * size_t(count);
    next_cluster = size_t(at) + 4 + 16 * size_t(count);
    book.clusters++;
  }
  if (bytes.size() != expected_size) return fail("size " + std::to_string(bytes.size()) + ", expected " +
                                                 std::to_string(expected_size));
  if (bytes.substr(bytes.size() - 4) != std::string("\x01\x00\x17\x00", 4)) return fail("version bytes");
  return book;
}

// Writes a book holding exactly these records (any order).
inline void WriteBook(const std::string& path, std::vector<BookFileRecord> records) {
  std::sort(records.begin(), records.end(), [](const BookFileRecord& a, const BookFileRecord& b) { return a.key < b.key; });
  std::vector<i32> index(kBookSlots, -1);
  std::string body;
  for (size_t i = 0; i < records.size();) {
    const int slot = BookSlot(records[i].key);
    size_t j = i;
    while (j < records.size() && BookSlot(records[j].key) == slot) ++j;
    index[size_t(slot)] = i32(kBookIndexBytes + body.size());
    body.append(reinterpret_cast<const char*>(WriteInt32LE(i32(j - i))), 4);
    for (; i < j; ++i) {
      body.append(reinterpret_cast<const char*>(WriteInt64LE(records[i].key)), 8);
      body.append(reinterpret_cast<const char*>(WriteInt32LE(i32(records[i].status_count))), 4);
      u32 bits;
      std::memcpy(&bits, &records[i].learn_score, 4);
      body.append(reinterpret_cast<const char*>(WriteInt32LE(i32(bits))), 4);
    }
  }
  std::string bytes;
  for (i32 entry : index) bytes.append(reinterpret_cast<const char*>(WriteInt32LE(entry)), 4);
  bytes += body;
  bytes.append(reinterpret_cast<const char*>(WriteInt32LE(kBookVersionWord)), 4);
  WriteText(path, bytes);
}

// The record key of side's move in the block's position at ply 0.
inline u64 KeyOfMove(SearchBlock* block, MoveWord move, int side) {
  const u64 before = block->position.hash_key;
  PlayMove(block, 0, move, side);
  const u64 after = block->position.hash_key;
  TakeBackMove(block, 0, move, side);
  return BookRecordKey(before, after, side == kWhite);
}

}  // namespace book_fixture
