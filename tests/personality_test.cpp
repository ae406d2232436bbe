// The personality command: listing, setting, saving and loading the terms
// of the term table, and what loading a file may and may not touch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "evaluation/king_safety.h"
#include "evaluation/terms.h"
#include "evaluation/weights.h"
#include "commands/command.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "position/board.h"
#include "tests/fen_board.h"
#include "tests/scratch_dir.h"
#include "tests/text_file.h"

namespace {

// Every value of every term, to compare and to restore.
std::vector<int> AllTermValues() {
  // The values come in table order with nothing to mark where a term begins, so the vector is of
  // use only to SetAllTermValues, which walks the table in the same way.
  std::vector<int> values;
  for (const EvalTerm& term : eval_term_table) {
    if (!term.storage) continue;
    // A term counts as one value when its value_count is 1 or less, so single values need no case
    // of their own.
    for (int i = 0; i < (term.value_count > 1 ? term.value_count : 1); ++i) values.push_back(term.storage[i]);
  }
  return values;
}

// The vector must come from AllTermValues. Its length is not checked, and a shorter one would be
// read past its end.
void SetAllTermValues(const std::vector<int>& values) {
  size_t at = 0;
  for (const EvalTerm& term : eval_term_table) {
    if (!term.storage) continue;
    for (int i = 0; i < (term.value_count > 1 ? term.value_count : 1); ++i) term.storage[i] = values[at++];
  }
}


// Runs in a directory of its own, with every term restored afterwards.
class Personality : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateCommandWords();
    saved_values_ = AllTermValues();
    saved_verbosity_ = verbosity_mask;
    // The tests compare printed text, so the verbosity must not depend on what ran before.
    verbosity_mask = kDefaultVerbosity;
    search_active = ponder_active = 0;
    ASSERT_TRUE(dir_.Enter("/tmp/tamrik-personality-XXXXXX"));
  }
  void TearDown() override {
    SetAllTermValues(saved_values_);
    // SetAllTermValues writes to the storage directly, without the command that rebuilds dependent
    // tables, so this table has to be filled again from the restored values.
    FillShelterTropismPenalty();
    verbosity_mask = saved_verbosity_;
    search_active = 0;
    dir_.Leave();
  }
  // Feeds the line through input_line, as if it had been typed, and returns what the command
  // printed. The result code is checked here, so callers that expect a refusal pass it as the last
  // argument.
  static std::string Run(const std::string& line, SearchBlock* block = nullptr, int expected = kCommandDone) {
    std::snprintf(input_line, kInputLineSize, "%s", line.c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExecuteCommand(block), expected) << line;
    return testing::internal::GetCapturedStdout();
  }

  std::vector<int> saved_values_;
  int saved_verbosity_ = 0;
  ScratchDir dir_;
};

TEST_F(Personality, SaveThenChangeThenLoadRestoresEveryValue) {
  // The ending .tpf is added when it is missing and not doubled when it is there, so both saves
  // write the same file.
  EXPECT_EQ(Run("personality save p"), "saving to file \"p.tpf\"\n");
  const std::string saved = FileText("p.tpf");
  EXPECT_EQ(Run("personality save p.tpf"), "saving to file \"p.tpf\"\n");
  EXPECT_EQ(FileText("p.tpf"), saved);

  const std::vector<std::string> lines = [&] {
    std::vector<std::string> result;
    std::istringstream in(saved);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
  }();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "# Tamrik v23.1 ZW personality file");
  EXPECT_EQ(lines.back(), "exit");
  // One line per term, the slots in order.
  int terms = 0;
  // Counts the slots that have both a label and storage. Headings and empty slots get no line, and
  // the 2 added below stands for the title and the closing "exit".
  for (const EvalTerm& term : eval_term_table) terms += term.label && term.storage;
  EXPECT_EQ(int(lines.size()), terms + 2);
  EXPECT_EQ(lines[1], "personality   1       1");
  EXPECT_NE(saved.find("\npersonality  21      90\n"), std::string::npos);
  EXPECT_NE(saved.find("\npersonality   6 0 125 125 300 300 400 400 500 \n"), std::string::npos);
  EXPECT_NE(saved.find("\npersonality  11 -100 100 \n"), std::string::npos);

  // Change every value, then load the file back.
  const std::vector<int> before = AllTermValues();
  std::vector<int> changed = before;
  // Every value is moved, so a term missing from the file or loaded into the wrong slot shows up
  // in the comparison.
  for (int& v : changed) v += 3;
  SetAllTermValues(changed);
  const std::string out = Run("personality load p");
  // The 31 characters are the first line with its line break. Whatever else loading prints is left
  // open.
  EXPECT_EQ(out.substr(0, 31), "Loading personality file p.tpf\n");
  EXPECT_EQ(AllTermValues(), before);
}

TEST_F(Personality, FilesNamedByAPath) {
  ASSERT_EQ(mkdir("sub", 0755), 0);
  EXPECT_EQ(Run("personality save sub/p"), "saving to file \"sub/p.tpf\"\n");
  // Changed after the save, so the value can only come back if the file was really read.
  bad_trade_bonus += 7;
  const int changed = bad_trade_bonus;
  // Saved under a relative path and loaded under the absolute one, so both forms must lead to the
  // same file.
  EXPECT_EQ(Run("personality load " + dir_.path() + "/sub/p"), "Loading personality file " + dir_.path() + "/sub/p.tpf\n");
  EXPECT_EQ(bad_trade_bonus, changed - 7);
}

TEST_F(Personality, DevicesKeepTheirNamesAndFailedWritesAreReported) {
  // "/dev/null.tpf" would be a new file in /dev.
  std::remove("/dev/null.tpf");
  // A device name gets no ending. The stat call below makes sure that no file with the ending was
  // created beside it.
  EXPECT_EQ(Run("personality save /dev/null"), "saving to file \"/dev/null\"\n");
  struct stat status;
  EXPECT_NE(stat("/dev/null.tpf", &status), 0);
  std::remove("/dev/null.tpf");
  // This device can be opened, but writing to it fails as if the disk were full. The error must
  // therefore be noticed at the write or the close, not at the open.
  EXPECT_EQ(Run("personality save /dev/full"),
            "saving to file \"/dev/full\"\nERROR.  unable to write /dev/full (No space left on device).\n");
}

TEST_F(Personality, SetFormsAndTheirChecks) {
  struct Case {
    const char* line;
    const char* out;
    int slot;
    std::vector<int> values;   // the term's values afterwards
  } cases[] = {
      {"personality 21 40", "", 21, {40}},
      {"personality 21", "", 21, {0}},   // a missing value is 0
      {"p 38 -7", "", 38, {-7}},
      {"personality 21 1 2", "this eval term requires exactly 1 value.\n", 21, {0}},
      {"personality 22 3 4", "", 22, {3, 4}},
      {"personality 22 9", "this eval term (wtm bonus                             [22]) requires exactly 2 values, found 1.\n",
       22, {3, 4}},
      {"personality 54 1 2 3", "this eval term (knight mobility                       [54]) requires exactly 4 values, found 3.\n",
       54, {1, 2, 3, 4}},
      {"personality 54 5 6 7 8", "", 54, {5, 6, 7, 8}},
      {"personality 300 5", "ERROR.  evaluation term 300 is not defined\n", 54, {5, 6, 7, 8}},
      {"personality -1 5", "ERROR.  evaluation term -1 is not defined\n", 54, {5, 6, 7, 8}},
      {"personality 10 5", "ERROR.  evaluation term 10 is not defined\n", 54, {5, 6, 7, 8}},   // a heading
      {"personality 7 5", "ERROR.  evaluation term 7 is not defined\n", 54, {5, 6, 7, 8}},    // an empty slot
  };
  // The cases run in order on the same terms, so a refused line must show the values left by an
  // earlier one: "22 9" still finds 3 and 4.
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.out) << c.line;
    const int* storage = eval_term_table[c.slot].storage;
    EXPECT_EQ(std::vector<int>(storage, storage + c.values.size()), c.values) << c.line;
  }
}

TEST_F(Personality, ASetRebuildsWhatDependsOnTheTerms) {
  // The king-safety matrix follows the shield vector at once: with no
  // shelter penalty left every row equals the first.
  Run("personality 94 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  // Compares each row with the first and not with fixed numbers, so the check holds whatever the
  // tropism part of the matrix contains.
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j) ASSERT_EQ(shelter_tropism_penalty[i][j], shelter_tropism_penalty[0][j]) << i << " " << j;
  EXPECT_EQ(shelter_tropism_penalty[15][15], 360);

  // Weights that other code divides by or indexes with stay usable.
  Run("personality 5 99");
  // A depth of 99 is cut down to the number of margins there are, since the prune depth picks a
  // margin from that table.
  EXPECT_EQ(prune_depth, kPruneMarginSlots);
  Run("personality 11 0 0");
  // A pawn value of 0 is not taken over as it stands, because other code divides by it.
  EXPECT_NE(piece_value_pairs[kPawn][kWhite], 0);

  // The game position counts its material with the piece values: a new
  // queen value is counted at once, so a capture takes off what it added.
  auto block = testing_board::NewBlock();
  testing_board::SetUpFen(block.get(), "4k3/8/8/8/8/8/8/3QK3 w - -");
  // The values are given with black's first, as in the listing. The block is passed because its
  // material has to be counted again with the new queen value.
  Run("personality 15 -900 900", block.get());
  // A single white queen is the only material on the board, so the balance equals its value.
  EXPECT_EQ(block->position.material_balance, 900);
}

TEST_F(Personality, LoadedFilesRunTheirLinesUpToExit) {
  // The lines cover text after the values, a Windows line ending, an undefined term and an unknown
  // command. None of them may stop the lines that follow.
  WriteFile("notes.tpf",
            "# a comment line\n"
            "personality 21 40 -> bad trade, noted\n"
            "personality 38 12\r\n"
            "personality 300 1\n"
            "zzz is no command\n"
            "exit\n"
            "personality 36 99 99\n");
  const std::string out = Run("personality load notes");
  // The undefined term is reported and the unknown command is passed over in silence, so one error
  // line is expected.
  EXPECT_EQ(out, "Loading personality file notes.tpf\nERROR.  evaluation term 300 is not defined\n");
  EXPECT_EQ(bad_trade_bonus, 40);
  EXPECT_EQ(pawn_can_promote, 12);
  // Nothing after "exit" runs.
  EXPECT_NE(eval_term_table[36].storage[0], 99);

  // An unreadable file says no more than its name.
  EXPECT_EQ(Run("personality load missing"), "Loading personality file missing.tpf\n");
}

TEST_F(Personality, FilesMayLoadOthersButNotThemselves) {
  WriteFile("inner.tpf", "personality 38 11\nexit\n");
  // The settings after each nested load show that the outer file goes on, both after the inner
  // file ends and after the refused load of itself.
  WriteFile("outer.tpf", "personality load inner\npersonality 21 41\npersonality load outer\npersonality 36 5 6\nexit\n");
  const std::string out = Run("personality load outer");
  // The "Loading" line is printed before the check for a file already being loaded, so it appears
  // a second time for the outer file.
  EXPECT_EQ(out,
            "Loading personality file outer.tpf\n"
            "Loading personality file inner.tpf\n"
            "Loading personality file outer.tpf\n"
            "ERROR.  personality file outer.tpf is already being loaded; not loaded again.\n");
  // The inner file's "exit" ended that file only.
  EXPECT_EQ(pawn_can_promote, 11);
  EXPECT_EQ(bad_trade_bonus, 41);
  EXPECT_EQ(eval_term_table[36].storage[0], 5);
  EXPECT_EQ(eval_term_table[36].storage[1], 6);
}

TEST_F(Personality, TermsChangeOnlyWhileNoSearchRuns) {
  search_active = 1;
  Run("personality 21 40", nullptr, kCommandNeedsIdle);
  // Written by the test itself, so a file is there to load and the refusal can't be due to a
  // missing one.
  WriteFile("q.tpf", "personality 21 41\nexit\n");
  Run("personality load q", nullptr, kCommandNeedsIdle);
  // 90 is the value the term starts with, so neither the direct set nor the load got through.
  EXPECT_EQ(bad_trade_bonus, 90);
  // Showing and saving them is harmless.
  EXPECT_NE(Run("personality list").find(" 21  bad trade bonus/penalty"), std::string::npos);
  EXPECT_EQ(Run("personality save q"), "saving to file \"q.tpf\"\n");
  search_active = 0;
}

TEST_F(Personality, ListingLayouts) {
  const std::string out = Run("personality list");
  const char* expected[] = {
      "\n==================================================\n"
      "=         search options                         =\n"
      "==================================================\n"
      "  1  check extension                             1\n",
      "  6  prune margin                         \n     0 125 125 300 300 400 400 500 \n",
      " 11  pawn value                               -100 (btm)     100 (wtm)\n",
      " 22  wtm bonus                                   5 (mg)       8 (eg)\n",
      // Black's rows of a rank table.
      " 33  passed pawn [rank]                   \n"
      "    ----------- Middlegame -----------       ------------- Endgame -----------\n"
      "      0 200 120  80  20   0   0   0   |     |    0 234 140  95  24   2   2   0 \n",
      // White's grids of a piece/square table, rank 8 on top.
      "      0   0   0 -12 -12   0   0   0   |  2  |    0   0   0 -12 -12   0   0   0 \n",
      "113  development not castled                    20\n\n",
  };
  // Each text is searched for anywhere in the listing, so the test fixes the layout of each kind
  // of term without fixing the whole output.
  for (const char* text : expected) EXPECT_NE(out.find(text), std::string::npos) << text;
  // The listing closes with an empty line.
  EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
}

}  // namespace
