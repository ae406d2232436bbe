/*
 * Tests the aligned allocator and its registry, the array that pairs each raw block with the
 * aligned pointer handed out. The cases cover alignment and bookkeeping, resizing in place of an
 * existing entry, requests that fail and are retried, a full registry, and pointers the registry
 * does not hold, which must end the process. The registry is global, so the fixture empties it
 * around each test and the expected counts start from zero.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/aligned_alloc.h"

namespace {

bool IsAligned(const void* pointer, int alignment) {
  return reinterpret_cast<std::uintptr_t>(pointer) % std::uintptr_t(alignment) == 0;
}

// Each test starts with an empty registry, as the program does.
class AlignedAllocTest : public ::testing::Test {
 protected:
  void SetUp() override { Release(); }
  void TearDown() override { Release(); }
  // Frees the raw pointers, since the aligned ones may lie inside their blocks where free would
  // not accept them. Entries of failed requests hold no block, and free ignores null.
  static void Release() {
    for (int i = 0; i < aligned_block_count; i++) std::free(aligned_blocks[i].raw);
    aligned_block_count = 0;
  }
};

// Runs 25 combinations and keeps all blocks alive, so each allocation must append exactly one
// entry and the newest is at expected_count - 1.
TEST_F(AlignedAllocTest, BlocksAreAlignedAndRecorded) {
  const int alignments[] = {kTransTableAlignment, kPawnTableAlignment, kSearchBlockAlignment, 1, 8};
  const std::size_t sizes[] = {1, 16, 2047, 2048, 100000};
  int expected_count = 0;
  for (int alignment : alignments) {
    for (std::size_t size : sizes) {
      void* block = nullptr;
      AlignedMalloc(&block, alignment, size);
      ASSERT_NE(block, nullptr);
      EXPECT_TRUE(IsAligned(block, alignment)) << alignment << " " << size;
      std::memset(block, 0xa5, size);  // the whole size is usable
      expected_count++;
      ASSERT_EQ(aligned_block_count, expected_count);
      const AlignedBlockPair& pair = aligned_blocks[expected_count - 1];
      EXPECT_EQ(pair.aligned, block);
      const auto raw = reinterpret_cast<std::uintptr_t>(pair.raw);
      const auto aligned = reinterpret_cast<std::uintptr_t>(pair.aligned);
      EXPECT_GE(aligned, raw);
      // The padding skipped must be smaller than the alignment: with alignment 8 the aligned
      // pointer lies 0 to 7 bytes after the raw one.
      EXPECT_LT(aligned - raw, std::uintptr_t(alignment));
    }
  }
}

TEST_F(AlignedAllocTest, TypedPointersNeedNoCasts) {
  struct Entry {
    std::uint64_t word[2];
  };
  Entry* table = nullptr;
  AlignedMalloc(&table, kTransTableAlignment, 1024 * sizeof(Entry));
  ASSERT_NE(table, nullptr);
  // Writing the last element touches the end of the 16384 bytes asked for; after the resize the
  // same is done at the end of 65536.
  table[1023].word[1] = 7;
  AlignedRemalloc(&table, kTransTableAlignment, 4096 * sizeof(Entry));
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(IsAligned(table, kTransTableAlignment));
  table[4095].word[1] = 7;
  EXPECT_EQ(aligned_block_count, 1);
}

// Resizes the middle of three blocks, first up and then down. Its entry must be updated in slot 1;
// one that was removed and appended again would change the count or the order of its neighbours.
TEST_F(AlignedAllocTest, ResizingTwiceKeepsOneEntry) {
  void *block0, *trans, *pawn;
  AlignedMalloc(&block0, kSearchBlockAlignment, 50000);
  AlignedMalloc(&trans, kTransTableAlignment, 1 << 16);
  AlignedMalloc(&pawn, kPawnTableAlignment, 1 << 12);
  ASSERT_EQ(aligned_block_count, 3);

  AlignedRemalloc(&trans, kTransTableAlignment, 1 << 20);
  ASSERT_NE(trans, nullptr);
  EXPECT_TRUE(IsAligned(trans, kTransTableAlignment));
  std::memset(trans, 0, 1 << 20);
  AlignedRemalloc(&trans, kTransTableAlignment, 1 << 10);
  ASSERT_NE(trans, nullptr);
  EXPECT_TRUE(IsAligned(trans, kTransTableAlignment));

  EXPECT_EQ(aligned_block_count, 3);
  EXPECT_EQ(aligned_blocks[0].aligned, block0);
  EXPECT_EQ(aligned_blocks[1].aligned, trans);
  EXPECT_EQ(aligned_blocks[2].aligned, pawn);
}

TEST_F(AlignedAllocTest, FailedAllocationIsReportedAndCanBeRetried) {
  // Starts from a non-null value, so the null check proves that the failed call wrote the pointer.
  void* trans = reinterpret_cast<void*>(1);
  AlignedMalloc(&trans, kTransTableAlignment, SIZE_MAX - 8);  // the padding would wrap
  EXPECT_EQ(trans, nullptr);
  void* pawn = nullptr;
  AlignedMalloc(&pawn, kPawnTableAlignment, 4096);
  ASSERT_NE(pawn, nullptr);

  // A later resize of the missing table (the hash command) allocates it.
  AlignedRemalloc(&trans, kTransTableAlignment, 1 << 16);
  ASSERT_NE(trans, nullptr);
  EXPECT_TRUE(IsAligned(trans, kTransTableAlignment));
  // The failed request still took slot 0, ahead of the pawn block, and the retry with a null
  // pointer filled that slot instead of adding a third.
  EXPECT_EQ(aligned_block_count, 2);
  EXPECT_EQ(aligned_blocks[0].aligned, trans);
  EXPECT_EQ(aligned_blocks[1].aligned, pawn);
}

TEST_F(AlignedAllocTest, FailedResizeLeavesNullAndCanBeRetried) {
  void* trans = nullptr;
  AlignedMalloc(&trans, kTransTableAlignment, 4096);
  ASSERT_NE(trans, nullptr);
  // Unlike the test above, the entry held a real block before the failure. The resize must leave
  // null in the pointer yet keep the entry, or the next call would find nothing to resize and end
  // the process.
  AlignedRemalloc(&trans, kTransTableAlignment, SIZE_MAX);
  EXPECT_EQ(trans, nullptr);
  AlignedRemalloc(&trans, kTransTableAlignment, 8192);
  ASSERT_NE(trans, nullptr);
  std::memset(trans, 0, 8192);
  EXPECT_EQ(aligned_block_count, 1);
}

TEST_F(AlignedAllocTest, MemoryTheSystemRefusesIsReported) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer ends the process on such a request";
#else
  void* table = reinterpret_cast<void*>(1);
  // 2^60 bytes plus padding does not wrap a 64-bit size, so here the refusal has to come from the
  // system allocator and not from the overflow check.
  AlignedMalloc(&table, kTransTableAlignment, std::size_t(1) << 60);
  EXPECT_EQ(table, nullptr);
#endif
}

// Each pass overwrites the same pointer, but the registry still holds the blocks, so the fixture
// can free them. The request beyond capacity must give null and leave the count as it was.
TEST_F(AlignedAllocTest, FullRegistryRefuses) {
  void* block = nullptr;
  for (int i = 0; i < kAlignedBlockCapacity; i++) {
    AlignedMalloc(&block, kPawnTableAlignment, 32);
    ASSERT_NE(block, nullptr);
  }
  AlignedMalloc(&block, kPawnTableAlignment, 32);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(aligned_block_count, kAlignedBlockCapacity);
}

TEST_F(AlignedAllocTest, UnknownPointerEndsTheProcess) {
  // One valid entry makes sure the search runs over a filled registry and still rejects an address
  // it never handed out.
  void* known = nullptr;
  AlignedMalloc(&known, kTransTableAlignment, 64);
  char local[128];
  void* unknown = local + 64;
  // The message goes to standard output; send it where the check looks.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        AlignedRemalloc(&unknown, kTransTableAlignment, 64);
      },
      ::testing::ExitedWithCode(1), "ERROR  AlignedRemalloc\\(\\) given an invalid pointer");
}

// A null pointer is accepted only when an entry with a null block exists, as after a failed
// allocation; with no entries it is invalid too. The exit happens in the death test's child
// process, so the test run goes on.
TEST_F(AlignedAllocTest, EmptyRegistryEndsTheProcess) {
  void* pointer = nullptr;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        AlignedRemalloc(&pointer, kTransTableAlignment, 64);
      },
      ::testing::ExitedWithCode(1), "given an invalid pointer");
}

}  // namespace
