// The book file format: little-endian conversions, records in file and
// memory form, record keys, and cluster lookups in whole, missing and
// damaged books.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "interface/startup.h"
#include "interface/opponent_settings.h"
#include "tests/book_fixture.h"
#include "tests/fen_board.h"

namespace {

using book_fixture::ReadBytes;
using book_fixture::WriteText;

TEST(BookFile, ConvertsLittleEndianWords) {
  const unsigned char* bytes = WriteInt32LE(0x01020304);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), std::string("\x04\x03\x02\x01", 4));
  bytes = WriteInt32LE(kBookVersionWord);
  // The explicit length of 4 keeps the zero bytes; a plain C string would end after the first
  // byte. The version word is therefore 0x00170001.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), std::string("\x01\x00\x17\x00", 4));
  const unsigned char key[8] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0xf1};
  EXPECT_EQ(ReadInt64LE(key), 0xf102030405060708ull);
  EXPECT_EQ(std::memcmp(WriteInt64LE(0xf102030405060708ull), key, 8), 0);
  // The last four bytes, 04 03 02 f1, have the top bit set once assembled, so this also covers a
  // negative result.
  EXPECT_EQ(ReadInt32LE(key + 4), i32(0xf1020304));
  const unsigned char one_and_a_half[4] = {0x00, 0x00, 0xc0, 0x3f};
  EXPECT_EQ(ReadFloatLE(one_and_a_half), 1.5f);
}

TEST(BookFile, RecordsRoundTripThroughTheirFileForm) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const BookFileRecord records[2] = {{0x1122334455667788ull, 0x8a000003, -0.25f}, {0xffeeddccbbaa9988ull, 0x7f, 12.0f}};
  EXPECT_EQ(WriteBookRecords(file, 2, records), 2);
  // A stream open for both directions must be repositioned between writing and reading.
  std::rewind(file);
  unsigned char bytes[32];
  ASSERT_EQ(std::fread(bytes, 1, 32, file), 32u);
  // A record takes 16 bytes: 8 for the key, 4 for the status and count, 4 for the score. The score
  // -0.25f is 0xbe800000, stored as 00 00 80 be.
  const unsigned char first[16] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,
                                   0x03, 0x00, 0x00, 0x8a, 0x00, 0x00, 0x80, 0xbe};
  EXPECT_EQ(std::memcmp(bytes, first, 16), 0);
  std::rewind(file);
  BookFileRecord back[3] = {};
  // A short file gives only the whole records it holds.
  EXPECT_EQ(ReadBookRecords(file, 3, back), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(back[i].key, records[i].key);
    EXPECT_EQ(back[i].status_count, records[i].status_count);
    EXPECT_EQ(back[i].learn_score, records[i].learn_score);
  }
  std::fclose(file);
}

// The top 16 bits of a record key come from the position before the move and the low 48 from the
// position after it, inverted when black moved. Here 0x9abc joins 0x567890abcdef for white and
// 0xa9876f543210 for black. Since the slot depends on the first part, all moves from one position
// fall into the same cluster.
TEST(BookFile, RecordKeysSeparateTheMoverAndShareTheSlot) {
  const u64 before = 0x9abc000011112222ull, after = 0x1234567890abcdefull;
  const u64 by_white = BookRecordKey(before, after, 1);
  const u64 by_black = BookRecordKey(before, after, 0);
  EXPECT_NE(by_white, by_black);
  EXPECT_EQ(by_white, 0x9abc567890abcdefull);
  EXPECT_EQ(by_black, 0x9abc000000000000ull | (~after & 0x0000ffffffffffffull));
  EXPECT_EQ(BookSlot(by_white), BookSlot(before));
  EXPECT_EQ(BookSlot(by_black), BookSlot(before));
}

class BookClusters : public ::testing::Test {
 protected:
  void TearDown() override {
    // A test that closes the book itself must reset the pointer to null, or it would be closed
    // twice.
    if (book) std::fclose(book);
  }
  // Opens the bytes as a book.
  void Open(const std::string& bytes) {
    WriteText(dir.File("b.bin"), bytes);
    book = std::fopen(dir.File("b.bin").c_str(), "rb");
    // A failed ASSERT returns only from this helper, not from the test that called it.
    ASSERT_NE(book, nullptr);
  }
  book_fixture::TempDir dir;
  FILE* book = nullptr;
};

TEST_F(BookClusters, FindsTheRecordsOfASlot) {
  const u64 position = 0x4000123412341234ull;
  const u64 key = BookRecordKey(position, 0x1111222233334444ull, 1);
  const u64 other = BookRecordKey(0x0000111111111111ull, 0x5555ull, 0);
  book_fixture::WriteBook(dir.File("b.bin"), {{key, 0x80000002, 0.5f}, {other, 0x20000001, 0.0f}});
  book = std::fopen(dir.File("b.bin").c_str(), "rb");
  ASSERT_NE(book, nullptr);
  long offset = -1;
  ASSERT_EQ(ReadBookCluster(book, position, &offset), 1);
  // The 20 bytes are the other cluster: a 4-byte count and one 16-byte record.
  EXPECT_EQ(offset, kBookIndexBytes + 20);   // the other slot's cluster comes first
  // The search runs over cluster_read_buffer as the last ReadBookCluster left it, so the count
  // passed must come from that read.
  EXPECT_EQ(FindBookRecord(1, key), 0);
  EXPECT_EQ(cluster_read_buffer[0].learn_score, 0.5f);
  // Flipping the lowest bit keeps the slot but changes the key, so sharing a cluster is not enough
  // for a match.
  EXPECT_EQ(FindBookRecord(1, key ^ 1), -1);
  // A slot without a cluster.
  EXPECT_EQ(ReadBookCluster(book, 0x7fff000000000000ull, &offset), 0);
  EXPECT_EQ(offset, 0);
}

TEST_F(BookClusters, ADamagedBookGivesNoMoves) {
  const u64 position = 0x0002000000000000ull;   // slot 1
  // Builds a book whose only used index entry, slot 1 at byte 4, points just past the index. The
  // stored count and the number of records really present are given separately so that they can
  // disagree.
  auto with_cluster = [](i32 count, int records) {
    std::string bytes(size_t(kBookIndexBytes), '\xff');
    std::memcpy(&bytes[4], WriteInt32LE(i32(kBookIndexBytes)), 4);
    bytes.append(reinterpret_cast<const char*>(WriteInt32LE(count)), 4);
    bytes.append(size_t(16 * records), '\x01');
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Slot 1's entry needs bytes 4 to 7, so a 6-byte file cuts it in half. The second case promises
  // 5 records, 80 bytes, but holds 32.
  const std::vector<Case> cases = {
      {"index cut short", std::string(6, '\xff')},
      {"cluster cut short", with_cluster(5, 2)},
      {"cluster claims too many", with_cluster(kBookClusterCapacity + 1000, 3)},
      {"negative count", with_cluster(-2, 0)},
  };
  for (const Case& c : cases) {
    Open(c.bytes);
    // Starting at -1 shows that the failing read itself sets the offset to 0.
    long offset = -1;
    testing::internal::CaptureStdout();
    // Damage gives -1, which callers can tell from the 0 of a slot without a cluster.
    EXPECT_EQ(ReadBookCluster(book, position, &offset), -1) << c.name;
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR!  book file damaged"), std::string::npos) << c.name;
    EXPECT_EQ(offset, 0) << c.name;
    // Open overwrites the pointer without closing it, so each round must close its own stream.
    std::fclose(book);
    book = nullptr;
  }
}

TEST_F(BookClusters, StartUpDropsDamagedBooks) {
  FILE* const saved[4] = {opening_book, starter_book, normal_starter_book, computer_starter_book};
  const std::string saved_dir = book_dir;
  SetPathSetting(book_dir, dir.path().c_str());
  book_fixture::WriteBook(dir.File("book.bin"), {});
  std::string pointing_outside = ReadBytes(dir.File("book.bin"));
  // Byte 8 is the entry of slot 2, now pointing far beyond the end of the file. The size is
  // unchanged, so start-up has to look at the index entries to notice.
  std::memcpy(&pointing_outside[8], WriteInt32LE(1 << 30), 4);
  WriteText(dir.File("books.bin"), pointing_outside);
  WriteText(dir.File("bookc.bin"), "short");
  testing::internal::CaptureStdout();
  OpenBookFiles();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(opening_book, nullptr);
  EXPECT_EQ(normal_starter_book, nullptr);
  EXPECT_EQ(starter_book, nullptr);
  EXPECT_EQ(computer_starter_book, nullptr);
  EXPECT_NE(printed.find("books.bin] is damaged, not used"), std::string::npos) << printed;
  EXPECT_NE(printed.find("bookc.bin] is damaged, not used"), std::string::npos) << printed;
  // The streams opened here must be closed before the saved pointers return, since closing works
  // on these same globals. The checks above are all EXPECTs, so a failure still reaches this
  // clean-up.
  CloseBookFiles();
  opening_book = saved[0];
  starter_book = saved[1];
  normal_starter_book = saved[2];
  computer_starter_book = saved[3];
  SetPathSetting(book_dir, saved_dir.c_str());
}

}  // namespace
