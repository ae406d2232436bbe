// Block 0 with a real (temporary) game-history file for the command tests:
// lines run through the interpreter with their output captured, and moves
// played the way the game loop records them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fen_fixture.h"
#include "commands/command.h"
#include "interface/engine_state.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "position/make_move.h"
#include "position/move_text.h"

class GameRecordFixture : public FenFixture {
 protected:
  void SetUp() override {
    FenFixture::SetUp();
    saved_record = game_record_file;
    game_record_file = std::tmpfile();
    ASSERT_NE(game_record_file, nullptr);
    ClearGameRecord();
    record_first_move = 1;
    protocol_mode = search_active = ponder_active = 0;
    command_source = stdin;
  }

  void TearDown() override {
    if (game_record_file) std::fclose(game_record_file);
    game_record_file = saved_record;
    FenFixture::TearDown();
  }

  // Runs a line through the interpreter; out receives what it printed.
  int Run(const std::string& line, std::string* out = nullptr) {
    std::snprintf(input_line, kInputLineSize, "%s", line.c_str());
    testing::internal::CaptureStdout();
    const int result = ExecuteCommand(block);
    const std::string printed = testing::internal::GetCapturedStdout();
    if (out) *out = printed;
    return result;
  }
  void Quiet(const std::string& line) { Run(line); }
  std::string Printed(const std::string& line) {
    std::string out;
    EXPECT_EQ(Run(line, &out), 1) << line;
    return out;
  }

  // What the game loop does with a move: record, play, turn.
  void Play(const std::string& text) {
    char work[kMoveTextSize];
    std::snprintf(work, sizeof work, "%s", text.c_str());
    const MoveWord move = ParseMoveText(block, work, 0, side_to_move, 1, 0);
    ASSERT_NE(move, 0u) << text << " in " << CurrentFen();
    WriteGameHistorySlot(GameHistorySlotIndex(game_move_number, side_to_move), MoveToSAN(block, move, 0, side_to_move));
    PlayMoveAtRoot(block, move, side_to_move);
    side_to_move ^= 1;
    if (side_to_move == kWhite) game_move_number++;
  }

 private:
  FILE* saved_record = nullptr;
};
