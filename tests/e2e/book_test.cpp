// The opening book in whole runs: a book built at the console is played
// from at once, its records learn from the game when the program quits,
// and the one command of the README makes a book that later runs use.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

struct Record {
  std::uint32_t status_count;
  float learn;
};

std::uint32_t Word(const std::string& bytes, size_t at) {
  return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
}

// Every record of a book file, cluster by cluster.
std::vector<Record> Records(const std::string& bytes) {
  std::vector<Record> records;
  if (bytes.size() < 131076) return records;
  for (size_t slot = 0; slot < 32768; ++slot) {
    const std::int32_t at = std::int32_t(Word(bytes, 4 * slot));
    if (at < 1) continue;
    const std::uint32_t count = Word(bytes, size_t(at));
    for (std::uint32_t i = 0; i < count; ++i) {
      const size_t r = size_t(at) + 4 + 16 * i;
      Record record{Word(bytes, r + 8), 0};
      const std::uint32_t bits = Word(bytes, r + 12);
      std::memcpy(&record.learn, &bits, 4);
      records.push_back(record);
    }
  }
  return records;
}

TEST(BookGame, PlaysTheMarkedBookMoveAndLearnsFromTheGameAtQuit) {
  // Two book answers to 1. f3, both from games black won; e5 is marked.
  const std::string pgn =
      "[Site \"a\"]\n[Result \"0-1\"]\n\n1. f3 e5! 0-1\n\n"
      "[Site \"b\"]\n[Result \"0-1\"]\n\n1. f3 e6 0-1\n";
  const auto run = e2e::RunBatch({"ponder off", "sd 3", "book create games.pgn 10", "f3", "g4", "quit"},
                                 e2e::Options().File("games.pgn", pgn).Timeout(120s));
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("book contains 3 unique positions.\n"));
  EXPECT_THAT(run.out, HasSubstr("               book moves {e5}\n"));
  EXPECT_THAT(run.out, HasSubstr("               book   0.0s     50%    e5!\n"));
  EXPECT_THAT(run.out, HasSubstr("0-1 {Black mates}\n"));
  EXPECT_THAT(run.out, HasSubstr("Updating book database\n"));

  // The mate's score learns no more than the limit of 600, all of it on
  // the one book decision that had a choice: 6.0 in the record of e5
  // ("!" and black's win in its status), nothing elsewhere.
  const auto records = Records(run.File("book.bin"));
  ASSERT_EQ(records.size(), 3u);
  int learned = 0;
  for (const Record& r : records) {
    if (r.status_count >> 24 == 0x28) {
      EXPECT_EQ(r.learn, 6.0f);
      learned++;
    } else {
      EXPECT_EQ(r.learn, 0.0f) << std::hex << r.status_count;
    }
  }
  EXPECT_EQ(learned, 1);
}

TEST(BookGame, AResultAfterABookMoveLearnsOnce) {
  const std::string pgn =
      "[Site \"a\"]\n[Result \"0-1\"]\n\n1. f3 e5! 0-1\n\n"
      "[Site \"b\"]\n[Result \"0-1\"]\n\n1. f3 e6 0-1\n";
  // The program answers 1. f3 from the book and wins: 300, all of it on
  // its one book decision; the second result of the game learns nothing.
  const auto run = e2e::RunBatch(
      {"ponder off", "sd 3", "book create games.pgn 10", "f3", "result 0-1", "result 1-0", "quit"},
      e2e::Options().File("games.pgn", pgn).Timeout(120s));
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("               book   0.0s     50%    e5!\n"));
  const auto records = Records(run.File("book.bin"));
  ASSERT_EQ(records.size(), 3u);
  for (const Record& r : records) EXPECT_EQ(r.learn, r.status_count >> 24 == 0x28 ? 3.0f : 0.0f) << std::hex << r.status_count;
}

TEST(BookGame, TheReadmeCommandMakesABookTheNextRunPlaysFrom) {
  const char* const kEco = "/usr/share/pgn-extract/eco.pgn";
  if (!std::filesystem::exists(kEco)) GTEST_SKIP() << "pgn-extract is not installed";
  const auto built = e2e::RunBatch({}, e2e::Options().Args({std::string("book create ") + kEco + " 60", "quit"}));
  ASSERT_EQ(built.status, 0);
  EXPECT_THAT(built.out, HasSubstr("found 0 errors during parsing.\n"));
  ASSERT_TRUE(built.HasFile("book.bin"));

  // A new run in the same directory opens the book and plays from it.
  e2e::Options again;
  again.files = {{"book.bin", built.File("book.bin")}};
  const auto played = e2e::RunBatch({"ponder off", "sd 2", "go", "quit"}, again);
  EXPECT_EQ(played.status, 0);
  EXPECT_THAT(played.out, Not(HasSubstr("unable to open book file [" + played.dir.path() + "/book.bin]")));
  EXPECT_THAT(played.out, HasSubstr("               book moves {"));
  EXPECT_THAT(played.out, HasSubstr("               book   0.0s"));
}

}  // namespace
