#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "interface/command.h"
#include "interface/engine_state.h"
#include "interface/opponent_settings.h"
#include "interface/protocol.h"
#include "interface/thinking_output.h"
#include "search/search_block.h"
#include "search/threads.h"

namespace {

class AnnounceTest : public ::testing::Test {
 protected:
  void SetUp() override { Defaults(); }
  void TearDown() override { Defaults(); }
  static void Defaults() {
    kibitz_level = 0;
    server_channel = 0;
    server_channel_name[0] = 0;
    post_thinking = 0;
    ponder_pick_active = 0;
  }
  static std::string Announce(int kind, int side, int depth, int time, int value, u64 nodes, u32 hits,
                              const char* text) {
    testing::internal::CaptureStdout();
    AnnounceSearchResult(kind, side, depth, time, value, nodes, hits, text);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(AnnounceTest, LevelDecidesWhichServerLinesAppear) {
  struct Case {
    int level, kind, side, value;
    u64 nodes;
    u32 hits;
    const char* expected;
  } const cases[] = {
      {0, 1, 1, 3, 0, 0, ""},
      {1, 1, 1, 3, 0, 0, "kibitz mate in 3 moves.\n\n"},
      {1, 1, 0, -2, 0, 0, "kibitz mated in 2 moves.\n\n"},
      {1, 2, 1, 50, 200000, 0, ""},
      {2, 2, 1, 50, 200000, 3, "kibitz ply=7; eval=+0.50; nps=200K; time=1.00; egtb=3\n"},
      {3, 2, 0, 50, 100, 0, "kibitz ply=7; eval=-0.50; nps=100; time=1.00; egtb=0\nkibitz e4 e5\n"},
      {2, 3, 1, 50, 200000, 0, ""},
      {3, 3, 1, 50, 5000, 0, ""},  // small searches are not sent
      {3, 3, 1, 50, 5001, 0, "kibitz e4 e5\n"},
      {3, 4, 1, 0, 0, 0, ""},
      {4, 4, 1, 0, 0, 0, "kibitz e4 e5\n"},
      {4, 5, 1, 50, 200000, 0, ""},
      {5, 5, 1, 50, 200000, 0, "kibitz d7-> 200K/s 1.00 +0.50 e4 e5 \n"},
      {5, 5, 1, 50, 200000, 2, "kibitz d7-> 200K/s 1.00 +0.50 e4 e5 egtb=2\n"},
      {5, 5, 1, 50, 5000, 0, ""},
      {5, 6, 1, 50, 200000, 0, ""},
      {6, 6, 1, 50, 200000, 0, "kibitz d7+ 200K/s 1.00 >(+0.50) e4 e5 <re-searching>\n"},
      {6, 6, 0, 50, 200000, 0, "kibitz d7+ 200K/s 1.00 <(-0.50) e4 e5 <re-searching>\n"},
      {16 + 1, 1, 1, 3, 0, 0, "whisper mate in 3 moves.\n\n"},
  };
  for (const Case& c : cases) {
    kibitz_level = c.level;
    EXPECT_EQ(Announce(c.kind, c.side, 7, 100, c.value, c.nodes, c.hits, "e4 e5"), c.expected)
        << "level " << c.level << " kind " << c.kind;
  }
}

TEST_F(AnnounceTest, ChannelTurnsAnnouncementsIntoTells) {
  kibitz_level = 1;
  server_channel = 182;
  EXPECT_EQ(Announce(1, 1, 0, 0, 4, 0, 0, ""), "tell 182 mate in 4 moves.\n\n");
  std::strcpy(server_channel_name, "duel");
  EXPECT_EQ(Announce(1, 1, 0, 0, 4, 0, 0, ""), "tell 182 (duel)  mate in 4 moves.\n\n");
}

TEST_F(AnnounceTest, ProtocolPostLineShowsWhitesView) {
  post_thinking = 1;
  EXPECT_EQ(Announce(5, 1, 9, 1234, 31, 987654, 0, "Nf3 d5"), "\t 9     31    1234 987654 Nf3 d5\n");
  EXPECT_EQ(Announce(6, 0, 12, 5, 31, 7, 0, "Nf3"), "\t12    -31       5      7 Nf3\n");
  // The mate announcement has no protocol line.
  EXPECT_EQ(Announce(1, 1, 0, 0, 3, 0, 0, "x"), "");
  // A book text loses its ten-character label.
  EXPECT_EQ(Announce(4, 1, 0, 0, 0, 0, 0, "book move e4 d4"), "\t 0      0       0      0 e4 d4\n");
}

TEST_F(AnnounceTest, SilentWhilePickingAPonderMove) {
  kibitz_level = 6;
  post_thinking = 1;
  ponder_pick_active = 1;
  EXPECT_EQ(Announce(5, 1, 9, 100, 31, 987654, 0, "Nf3 d5"), "");
}

// A root block whose move lists are laid out by hand.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage_ = std::make_unique<unsigned char[]>(sizeof(SearchBlock));
    block_ = ConstructSearchBlock(storage_.get());
    saved_count_ = root_candidate_count;
  }
  void TearDown() override {
    root_candidate_count = saved_count_;
    for (auto& entry : root_candidates) entry = {};
    thread_limit = 0;
  }
  // Lays out consecutive lists for plies 1.. with the given entries (0 = taken).
  static void Lists(SearchBlock* block, int first_ply, std::initializer_list<std::initializer_list<MoveWord>> plies) {
    MoveWord* at = block->move_buffer;
    block->list_end[first_ply - 1] = at;
    int ply = first_ply;
    for (const auto& list : plies) {
      for (MoveWord m : list) *at++ = m;
      block->list_end[ply++] = at;
    }
  }
  static std::string Show(SearchBlock* block, int first_ply, int indent, int last_ply) {
    testing::internal::CaptureStdout();
    DisplaySearchProgress(block, first_ply, indent, last_ply);
    return testing::internal::GetCapturedStdout();
  }
  std::unique_ptr<unsigned char[]> storage_;
  SearchBlock* block_ = nullptr;
  int saved_count_ = 0;
};

TEST_F(ProgressTest, RootLineCountsMovesLeftPerPly) {
  root_candidate_count = 3;
  root_candidates[0].search_flags = kRootHandedOut;
  Lists(block_, 1, {{0}, {11, 0, 12}, {0, 0, 0, 13}});
  EXPECT_EQ(Show(block_, 1, 0, 3), "1:2/3  2:2/3  3:1/4  \n");
}

TEST_F(ProgressTest, EveryEighthPlyBreaksTheLine) {
  root_candidate_count = 1;
  Lists(block_, 1, {{1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}});
  EXPECT_EQ(Show(block_, 1, 0, 9), "1:1/1  2:1/1  3:1/1  4:1/1  5:1/1  6:1/1  7:1/1  8:1/1  \n9:1/1  \n");
}

TEST_F(ProgressTest, PliesNoSearchReachedShowEmptyLists) {
  root_candidate_count = 0;
  Lists(block_, 1, {{}, {5}});
  block_->list_end[3] = block_->list_end[1];  // behind the list before it
  EXPECT_EQ(Show(block_, 1, 0, 4), "1:0/0  2:1/1  3:0/0  4:0/0  \n");
}

TEST_F(ProgressTest, WorkersFollowTheRootLineUnderTheSplitPly) {
  thread_limit = 2;
  root_candidate_count = 2;
  auto worker_storage = std::make_unique<unsigned char[]>(sizeof(SearchBlock));
  SearchBlock* worker = ConstructSearchBlock(worker_storage.get());
  worker->owner_thread = 1;
  Lists(worker, 3, {{7, 0}});
  Lists(block_, 1, {{1, 1}, {2, 2, 0}, {3}});
  block_->worker_count = 2;
  block_->split_ply = 2;
  block_->child_block[1] = worker;
  // The root line stops at the split ply; the worker shows only its ply,
  // indented by the root line's length less six.
  EXPECT_EQ(Show(block_, 1, 0, 5), "1:2/2  2:2/3  \n        [p 1] 3:1/2  \n");
}

class NoiseTest : public ::testing::Test {
 protected:
  void SetUp() override { AllocateCommandWords(); }
  void TearDown() override { output_node_threshold = 200000; }
  static std::string Run(const char* line) {
    std::snprintf(input_line, sizeof input_line, "%s", line);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExecuteCommand(nullptr), 1);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(NoiseTest, SetsTheNodeCountBeforeThinkingOutput) {
  EXPECT_EQ(Run("noise 0"), "noise level set to 0.\n");
  EXPECT_EQ(output_node_threshold, 0);
  EXPECT_EQ(Run("noi 5000"), "noise level set to 5000.\n");
  EXPECT_EQ(output_node_threshold, 5000);
  EXPECT_EQ(Run("noise"), "usage:  noise <n>\n");
  EXPECT_EQ(output_node_threshold, 5000);
}

}  // namespace
