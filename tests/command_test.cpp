/*
 * Feeds lines to the command interpreter and checks which entry of command_table a line selects,
 * how it is split into words, and what ExecuteCommand returns. Run goes the whole way through
 * input_line, while Selected stops after FindCommand and so runs no command. The tests rely on the
 * results 1 for a line that was dealt with, 0 for an unknown command and 2 for one refused during
 * a search. Both helpers overwrite the shared input_line, so the outcome of one call lasts only
 * until the next.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/command_table.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "search/search_block.h"

namespace {

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The split writes into command_words, so the buffers must exist before a test runs its first
    // line.
    AllocateCommandWords();
    search_active = ponder_active = protocol_mode = 0;
    input_line_from_user = 0;
  }
  void TearDown() override { search_active = ponder_active = protocol_mode = 0; }

  static int Run(const std::string& line) {
    std::snprintf(input_line, sizeof input_line, "%s", line.c_str());
    return ExecuteCommand(nullptr);
  }
  // The 1-based number of the test that the line selects, 0 for none.
  static int Selected(const std::string& line) {
    std::snprintf(input_line, sizeof input_line, "%s", line.c_str());
    // A full FEN board has 7 slashes, which must stay inside the first word; with 6 or fewer a
    // slash separates words as a space does. The count is taken on the line before it is split.
    const char* delimiters = CountCharInString(input_line, '/') > 6 ? " \t;=" : " \t;=/";
    word_count = SplitIntoWords(input_line, command_words, delimiters);
    const CommandEntry* entry = FindCommand();
    return entry ? int(entry - command_table) + 1 : 0;
  }
};

TEST_F(CommandTest, TableHasTheFullOrderedList) {
  ASSERT_EQ(command_table_size, 130);
  EXPECT_STREQ(command_table[0].word, ".");
  EXPECT_STREQ(command_table[18].word, "white");
  EXPECT_EQ(command_table[18].match, kMatchWhole);
  EXPECT_STREQ(command_table[126].word, "white");
  EXPECT_EQ(command_table[126].match, kMatchAbbreviable);
  EXPECT_STREQ(command_table[129].word, "?");
}

TEST_F(CommandTest, TypedWordSelectsTheFirstFittingTest) {
  struct Case {
    const char* line;
    int test;  // 1-based, 0 = no command
  };
  // Table order decides between words that share a beginning. "w", "wh" and "whi" stop at entry
  // 125. "whit" fails entry 19, which wants the whole word, does not fit 125 either, and reaches
  // 127. "hashp" is longer than "hash" and so goes on to 52.
  const Case cases[] = {
      {"ha", 50},          // "hard" comes before "hash"
      {"hash", 51},        {"hash=64M", 51},    {"hashp", 52},  {"hashp 1M", 52},
      {"whit", 127},       // the first "white" must be typed whole
      {"white", 19},       {"w", 125},          {"wh", 125},    {"whi", 125},
      {"ed", 0},           // "edit" refuses the bare "ed"
      {"edi", 36},         {"edit", 36},        {"e", 33},
      {"sta", 0},          // "st" must be whole
      {"st 5", 112},       {"reada", 96},       {"read", 95},   {"rea", 95},
      {"bench", 11},       {"bench1", 12},      {"bench-", 13}, {"bench-1", 13},
      {"bench2", 14},      {"bench-2", 15},     {"bench+", 16}, {"bench+2", 17},
      {"xx create yy", 24},
      {"book create x", 23}, // earlier tests win over the second-word test
      {"book", 23},        {"bookw", 22},       {"boo", 80},    // only "bookpath" fits 'boo'
      {"??", 0},           {"?", 130},          {".", 1},
      {"a", 2},            {"b", 9},            {"d", 29},      {"m", 48},
      {"p", 78},           {"s", 64},           {"t", 35},  {"ti", 35},
      {"q", 39},           {"f", 44},           {"fla", 0},     {"flag", 43},
      {"perf", 82},        {"perft", 83},       {"mt", 66},     {"tim", 117},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 106},
      {"4k/5ppp/////PPP/3K/ w", 106},
      {"a/b/c", 2},        // few slashes: '/' separates, 'a' is "accepted"
      {"xyzzy", 0},        {"e4", 0},           {"Nf3", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Selected(c.line), c.test) << "line '" << c.line << "'";
}

TEST_F(CommandTest, SlashCountDecidesWhetherSlashSeparates) {
  Selected("a/b/c");
  ASSERT_EQ(word_count, 3);
  EXPECT_STREQ(command_words[2], "c");

  Selected("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  ASSERT_EQ(word_count, 6);
  EXPECT_STREQ(command_words[0], "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
  EXPECT_STREQ(command_words[5], "1");

  // A run of separators counts as one, so the semicolon with its tab and the double space make no
  // empty words.
  Selected("hash=64M;\tsd  5 ");
  ASSERT_EQ(word_count, 4);
  EXPECT_STREQ(command_words[0], "hash");
  EXPECT_STREQ(command_words[1], "64M");
  EXPECT_STREQ(command_words[3], "5");
}

TEST_F(CommandTest, SplitEmptiesStaleWordsAndKeepsTheLine) {
  const char line[] = "  one two  ";
  // Five words first, then two: without the emptying, "c", "d" and "e" would still stand behind
  // the words of the second line.
  SplitIntoWords("a b c d e", command_words, " ");
  EXPECT_EQ(SplitIntoWords(line, command_words, " "), 2);
  EXPECT_STREQ(line, "  one two  ");
  EXPECT_STREQ(command_words[0], "one");
  EXPECT_STREQ(command_words[1], "two");
  for (int i = 2; i < kMaxCommandWords; i++) ASSERT_EQ(command_words[i][0], 0) << i;
  EXPECT_EQ(SplitIntoWords(" ;; ", command_words, " ;"), 0);
}

TEST_F(CommandTest, SplitMayReadFromOneOfItsOwnWordBuffers) {
  SplitIntoWords("x y z", command_words, " ");
  // The source is itself a word buffer that the split overwrites, so the split must not depend on
  // the source staying intact while it works.
  std::strcpy(command_words[1], "p;q");
  EXPECT_EQ(SplitIntoWords(command_words[1], command_words, ";"), 2);
  EXPECT_STREQ(command_words[0], "p");
  EXPECT_STREQ(command_words[1], "q");
}

TEST_F(CommandTest, LongTokensAndTooManyTokensAreCut) {
  const std::string long_token(300, 'x');
  // The surplus of a long token is dropped and not carried into the next word, so the count stays
  // 2.
  EXPECT_EQ(SplitIntoWords((long_token + " tail").c_str(), command_words, " "), 2);
  EXPECT_EQ(std::string(command_words[0]), std::string(kCommandWordSize - 1, 'x'));
  EXPECT_STREQ(command_words[1], "tail");

  std::string many;
  for (int i = 0; i < 600; i++) {
    char word[16];
    std::snprintf(word, sizeof word, "w%d ", i);
    many += word;
  }
  // The 600 words take 2890 characters. They have to fit in the input line so that the limit on
  // words is what cuts them; the last one kept is w511, the 512th.
  ASSERT_LT(many.size(), size_t(kInputLineSize));
  EXPECT_EQ(SplitIntoWords(many.c_str(), command_words, " "), kMaxCommandWords);
  EXPECT_STREQ(command_words[kMaxCommandWords - 1], "w511");
}

TEST_F(CommandTest, LineLongerThanTheBufferIsCutNotOverrun) {
  const std::string huge = "ab " + std::string(5000, 'c');
  EXPECT_EQ(SplitIntoWords(huge.c_str(), command_words, " "), 2);
  EXPECT_EQ(std::strlen(command_words[1]), size_t(kCommandWordSize - 1));

  // An input_line filled to its last byte without a terminator.
  std::memset(input_line, 'z', sizeof input_line);
  // With no terminator in the buffer, ExecuteCommand has to stop at the buffer's size by itself;
  // the z's form one word that fits no command.
  EXPECT_EQ(ExecuteCommand(nullptr), 0);
  EXPECT_EQ(word_count, 1);
}

TEST_F(CommandTest, AbbreviationAndCharacterCount) {
  EXPECT_TRUE(AbbreviationFits("hash", "ha"));
  EXPECT_TRUE(AbbreviationFits("hash", "hash"));
  EXPECT_FALSE(AbbreviationFits("hash", "hashp"));
  EXPECT_FALSE(AbbreviationFits("hash", "hx"));
  EXPECT_EQ(CountCharInString("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", '/'), 7);
  EXPECT_EQ(CountCharInString("", '/'), 0);
}

TEST_F(CommandTest, ResultsOfLinesThatRunNoCommand) {
  EXPECT_EQ(Run(""), 1);
  EXPECT_EQ(Run("   \t "), 1);
  EXPECT_EQ(Run("# note"), 1);
  EXPECT_EQ(Run("#"), 1);
  EXPECT_EQ(Run("?"), 1);
  EXPECT_EQ(Run("??"), 0);
  EXPECT_EQ(Run("sta"), 0);
  EXPECT_EQ(Run("ed"), 0);
  EXPECT_EQ(Run("e4"), 0);
}

TEST_F(CommandTest, IdleCommandsRefuseWhileASearchRuns) {
  // Either flag alone must block the idle commands, so each is set by itself and cleared at the
  // end of its round.
  for (int* flag : {&search_active, &ponder_active}) {
    *flag = 1;
    EXPECT_EQ(Run("undo"), 2);
    EXPECT_EQ(Run("perft 3"), 2);
    EXPECT_EQ(Run("setboard 8/8/8/8/8/8/8/K6k w"), 2);
    EXPECT_EQ(Run("8/8/8/8/8/8/8/K6k w"), 2);
    // The benchmark searches on the game's block: never inside a search.
    for (const char* bench : {"bench", "bench1", "bench-1", "bench2", "bench-2", "bench+1", "bench+2"})
      EXPECT_EQ(Run(bench), 2) << bench;
    // Commands that read the game position, wait for input or switch the
    // log the search threads write into wait as well; other forms of
    // "log" and the display settings still run.
    for (const char* line : {"savepos", "savepos *", "debug", "help", "tt", "score", "log off", "log on"})
      EXPECT_EQ(Run(line), 2) << line;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run("log 0"), 1);
    EXPECT_EQ(Run("display notime"), 1);
    EXPECT_EQ(Run("display time"), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Run("time 100"), 2);  // idle outside protocol mode only
    protocol_mode = 1;
    EXPECT_NE(Run("time 100"), 2);
    protocol_mode = 0;
    testing::internal::CaptureStdout();
    EXPECT_NE(Run("sd 10"), 2);
    testing::internal::GetCapturedStdout();
    *flag = 0;
  }
}

TEST_F(CommandTest, ShellEscapeRunsOnlyForTheUsersOwnLines) {
  char path[] = "/tmp/tamrik_escape_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // The command deletes the file made above, so the file's presence shows whether a shell ran,
  // whatever was printed.
  const std::string touch = "!rm -f " + std::string(path);

  // A line from a file the program read on its own: refused, nothing runs.
  testing::internal::CaptureStdout();
  EXPECT_EQ(Run(touch), 1);
  const std::string refusal = testing::internal::GetCapturedStdout();
  EXPECT_NE(refusal.find("ERROR"), std::string::npos);
  EXPECT_EQ(access(path, F_OK), 0);

  // Protocol mode ignores the escape silently, even for typed lines.
  protocol_mode = 1;
  input_line_from_user = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(Run(touch), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(access(path, F_OK), 0);
  EXPECT_EQ(input_line_from_user, 0);  // consumed by the call
  protocol_mode = 0;

  // The flag covers one line and the previous call used it up, so it has to be set again.
  input_line_from_user = 1;
  EXPECT_EQ(Run(touch), 1);
  EXPECT_NE(access(path, F_OK), 0);
  std::remove(path);
}

TEST_F(CommandTest, EndDuringASearchOnlyAsksItToStop) {
  search_active = 1;
  stop_requested = 0;
  exit_requested = 0;
  // The process has to live on while a search runs, so the command sets both request flags and
  // returns. They are cleared below because TearDown leaves them alone.
  EXPECT_EQ(Run("end"), 1);
  EXPECT_EQ(stop_requested.load(), 1);
  EXPECT_EQ(exit_requested, 1);
  stop_requested = 0;
  exit_requested = 0;
}

TEST_F(CommandTest, QuitWhileIdleEndsTheProcess) {
  // EXPECT_EXIT runs the statement in a child process, so the test program survives. SetUp has
  // cleared both search flags, so the command exits and does not merely ask a search to stop.
  EXPECT_EXIT(Run("q"), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(Run("end"), testing::ExitedWithCode(0), "");
}

}  // namespace
